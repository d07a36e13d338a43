// The compiled help collection holds every page the program opens, each with
// real content, and every picture and link its pages refer to.
#include "modeler/shell/tes_help_pages.h"

#include <QFile>
#include <QHelpEngineCore>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QString kNamespace = QLatin1String(tes::help::kNamespace);
const QString kDocRoot = QStringLiteral("qthelp://") + kNamespace + QStringLiteral("/doc/");

// A chapter explains a whole page: far more than a title and a sentence.
constexpr int kChapterMinWords = 300;

class HelpCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy: the engine may write into its collection file.
    for (const char* name : {"tes.qhc", "tes.qch"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(TES_HELP_DIR "/") + name, dir_.filePath(name))) << name;
    engine_ = std::make_unique<QHelpEngineCore>(dir_.filePath("tes.qhc"));
    ASSERT_TRUE(engine_->setupData()) << engine_->error().toStdString();
    ASSERT_TRUE(engine_->registeredDocumentations().contains(kNamespace));
  }

  QByteArray page(const QString& name) const { return engine_->fileData(QUrl(kDocRoot + name)); }

  static int wordCount(const QByteArray& html) {
    const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(html)).toPlainText();
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
  }

  // Attribute values (src or href) in a page, in order of appearance.
  static QStringList attributeValues(const QByteArray& html, const QString& attribute) {
    QStringList values;
    const QRegularExpression pattern(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(attribute),
                                     QRegularExpression::CaseInsensitiveOption);
    auto matches = pattern.globalMatch(QString::fromUtf8(html));
    while (matches.hasNext()) values << matches.next().captured(1);
    return values;
  }

  QList<QUrl> htmlPages() const { return engine_->files(kNamespace, QString(), QStringLiteral("html")); }

  // The places a page can be opened at, as the help window's browser reads them.
  static QSet<QString> anchorNames(const QByteArray& html) {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(html));
    QSet<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
      for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
        for (const QString& name : fragment.fragment().charFormat().anchorNames()) names.insert(name);
    return names;
  }

  // The addresses the contents tree and the keywords of the project file lead to.
  static QList<QUrl> projectReferences() {
    QFile project(QStringLiteral(TES_HELP_DIR "/tes.qhp"));
    if (!project.open(QIODevice::ReadOnly)) return {};
    QList<QUrl> references;
    QXmlStreamReader reader(&project);
    while (!reader.atEnd()) {
      if (reader.readNext() != QXmlStreamReader::StartElement) continue;
      const QString ref = reader.attributes().value(QStringLiteral("ref")).toString();
      if (!ref.isEmpty()) references << QUrl(kDocRoot + ref);
    }
    return reader.hasError() ? QList<QUrl>() : references;
  }

  QTemporaryDir dir_;
  std::unique_ptr<QHelpEngineCore> engine_;
};

TEST_F(HelpCollection, EveryPageTheProgramOpensIsAChapterOfItsOwn) {
  const QString contents = QLatin1String(tes::help::kContents);
  const QByteArray toc = page(contents);
  ASSERT_FALSE(toc.isEmpty());
  const QStringList tocLinks = attributeValues(toc, QStringLiteral("href"));
  QSet<QString> titles;
  for (const char* name : tes::help::kOpenedPages) {
    const QString pageName = QLatin1String(name);
    SCOPED_TRACE(pageName.toStdString());
    const QByteArray html = page(pageName);
    ASSERT_FALSE(html.isEmpty()) << "missing from the collection";
    if (pageName == contents) continue;
    EXPECT_GE(wordCount(html), kChapterMinWords);
    EXPECT_TRUE(tocLinks.contains(pageName)) << "not reached from the contents";
    const QString title = QTextDocumentFragment::fromHtml(QString::fromUtf8(html)).toPlainText().section('\n', 0, 0);
    EXPECT_FALSE(titles.contains(title)) << "two pages share the heading " << title.toStdString();
    titles.insert(title);
  }
}

TEST_F(HelpCollection, EveryPictureAndLinkOfEveryPageIsInTheCollection) {
  const QList<QUrl> pages = htmlPages();
  ASSERT_GE(pages.size(), int(std::size(tes::help::kOpenedPages)));
  int pictures = 0;
  for (const QUrl& url : pages) {
    SCOPED_TRACE(url.toString().toStdString());
    const QByteArray html = engine_->fileData(url);
    for (const QString& source : attributeValues(html, QStringLiteral("src"))) {
      const QByteArray image = engine_->fileData(url.resolved(QUrl(source)));
      EXPECT_TRUE(image.startsWith("\x89PNG")) << "picture " << source.toStdString() << " is no PNG in the collection";
      ++pictures;
    }
    for (const QString& link : attributeValues(html, QStringLiteral("href"))) {
      const QUrl target = url.resolved(QUrl(link));
      EXPECT_FALSE(engine_->fileData(target.adjusted(QUrl::RemoveFragment)).isEmpty())
          << "link " << link.toStdString() << " leads nowhere";
    }
  }
  // The chapters show the real pages: a collection without pictures lost them.
  EXPECT_GE(pictures, int(std::size(tes::help::kOpenedPages)));
}

// A link or contents entry that names a place in a page must find it there:
// otherwise the page opens at its top, far from what the entry promised.
TEST_F(HelpCollection, EveryPlaceThatALinkOrTheContentsNameIsInItsPage) {
  QList<QUrl> targets = projectReferences();
  ASSERT_FALSE(targets.isEmpty()) << "the project file of the collection was not read";
  for (const QUrl& url : htmlPages())
    for (const QString& link : attributeValues(engine_->fileData(url), QStringLiteral("href")))
      targets << url.resolved(QUrl(link));
  for (const QUrl& target : targets) {
    SCOPED_TRACE(target.toString().toStdString());
    const QByteArray html = engine_->fileData(target.adjusted(QUrl::RemoveFragment));
    if (html.isEmpty()) {
      ADD_FAILURE() << "leads to no page of the collection";
      continue;
    }
    if (target.hasFragment()) {
      EXPECT_TRUE(anchorNames(html).contains(target.fragment())) << "names no place of its page";
    }
  }
}

}  // namespace
