// Very long texts in a model: an annotation of one word of megabytes, a
// molecule name of millions of characters. The pages show them in part and
// at once, and the texts stay in the file exactly as they were.

#include "modeler/alias/cpa_edit.h"
#include "modeler/association/cai_edit.h"
#include "modeler/browser/long_text.h"
#include "modeler/browser/tes_text_edit.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/details/tes_details_mli.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/example_entity_pages.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/sql_trace.h"
#include "modeler/transformation/trn_edit.h"

#include "ui_tes_details_mli.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

namespace {

constexpr int kMiB = 1 << 20;
constexpr int kShown = tes::long_text::kShownAnnotationLength;
// The pages take well under a second for each of these texts in the release
// build (long_text_bench has the figures); the bound only catches a return
// of the layout that took minutes.
constexpr double kGenerousSeconds = 20.0;

double secondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  QApplication::processEvents();
  return timer.elapsed() / 1000.0;
}

QString wordsOf(int length) {
  QString text;
  while (text.size() < length) text += QStringLiteral("kinase cascade ");
  text.truncate(length);
  return text;
}

QString plainOf(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

// --- cuts between characters

// A shortened name or annotation never ends in half a character: not half of
// a surrogate pair (a face, a letter beyond the first plane), not a letter
// without the accent that follows it. Names count characters (code points,
// as SQLite counts them for the lists), annotations UTF-16 units.
TEST(LongTextCut, FallsBetweenCharacters) {
  const QString face = QString::fromUtf8("\U0001F600");
  const QString ellipsis(QChar(0x2026));
  const struct {
    const char* name;
    QString text;
    QString shown;
  } names[] = {
      {"199 letters and a face: 200 characters, whole", QString(199, 'a') + face, QString(199, 'a') + face},
      {"a face as the 200th of 201", QString(199, 'a') + face + "b", QString(199, 'a') + face + ellipsis},
      {"a face as the 201st", QString(200, 'a') + face, QString(200, 'a') + ellipsis},
      {"Greek letters", QString(190, 'a') + QString::fromUtf8("\u03B1\u03B2\u03B3\u03B4\u03B5").repeated(3),
       QString(190, 'a') + QString::fromUtf8("\u03B1\u03B2\u03B3\u03B4\u03B5\u03B1\u03B2\u03B3\u03B4\u03B5") +
           ellipsis},
      {"an accent as the 201st", QString(199, 'a') + QString::fromUtf8("e\u0301"), QString(199, 'a') + ellipsis},
      {"a flag of two characters across the cut", QString(199, 'a') + QString::fromUtf8("\U0001F1E9\U0001F1EA"),
       QString(199, 'a') + ellipsis},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tes::long_text::shortName(c.text), c.shown);
  }
  // An annotation shown in part: its limit falls inside a face.
  const QString annotation = QString(kShown - 1, 'a') + face.repeated(3);
  const tes::long_text::Excerpt excerpt = tes::long_text::plainExcerpt(annotation);
  EXPECT_TRUE(excerpt.shortened);
  EXPECT_EQ(excerpt.shown, QString(kShown - 1, 'a'));
  EXPECT_EQ(excerpt.length, kShown + 5);
}

// --- the annotation editor of the model summary

TEST(LongTextEditor, ShowsTextsUpToTheBoundWholeAndLongerOnesInPartWithANote) {
  TesTextEdit editor;
  editor.resize(430, 600);
  editor.show();
  auto* note = editor.findChild<QLabel*>("label_shortened");
  ASSERT_NE(note, nullptr);
  struct Case {
    const char* what;
    QString html;
    bool shortened;
    QString shownText;
  };
  const QString markup = QStringLiteral("<b>x</b> ").repeated(4000);  // 36,000 characters of HTML, 8,000 of text
  const Case cases[] = {
      {"a short rich text", "<p>short <b>note</b></p>", false, "short note"},
      {"text at the bound", QString(kShown, 'w'), false, QString(kShown, 'w')},
      {"much markup, little text", markup, false, plainOf(markup)},
      {"one word of 1 MiB", QString(kMiB, 'a'), true, QString(kShown, 'a')},
      {"1 MiB of words", "<p>" + wordsOf(kMiB) + "</p>", true, wordsOf(kShown)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double seconds = secondsOf([&] { editor.setHtml(c.html); });
    EXPECT_LT(seconds, kGenerousSeconds);
    EXPECT_EQ(editor.isShortened(), c.shortened);
    EXPECT_EQ(editor.textEdit()->toPlainText(), c.shownText);
    EXPECT_EQ(note->isVisible(), c.shortened);
    if (c.shortened) {
      EXPECT_EQ(note->text(), "Only the first 20,000 of the annotation's 1,048,576 characters are shown. The whole "
                              "annotation is kept in the model; it is too long to edit here.");
    }
    // What is stored is the text as given, not the part shown nor the
    // editor's own HTML of it (which carries this machine's fonts).
    EXPECT_EQ(editor.html(), c.html);
    // Editing: a text shown in part stays read-only, its tools off; an
    // edited one is stored as the editor's HTML.
    editor.setEditable(true);
    EXPECT_EQ(editor.textEdit()->isReadOnly(), c.shortened);
    EXPECT_EQ(editor.findChild<QFrame*>("frame_tools")->isEnabled(), !c.shortened);
    if (!c.shortened) {
      editor.textEdit()->moveCursor(QTextCursor::End);
      QTest::keyClicks(editor.textEdit(), "!");
      EXPECT_EQ(editor.html(), editor.textEdit()->document()->toHtml());
      EXPECT_TRUE(editor.textEdit()->toPlainText().endsWith('!'));
    }
    editor.setEditable(false);
    EXPECT_TRUE(editor.textEdit()->isReadOnly());
  }
  editor.clear();
  EXPECT_FALSE(editor.isShortened());
  EXPECT_FALSE(note->isVisible());
  EXPECT_TRUE(editor.findChild<QFrame*>("frame_tools")->isEnabled());
}

TEST(LongTextEditor, KeepsTheFormatOfThePartShownAndShowsTenMebibytesAtOnce) {
  TesTextEdit editor;
  editor.resize(430, 600);
  editor.show();
  editor.setHtml("<p><b>Bold start</b> " + wordsOf(kMiB) + "</p>");
  ASSERT_TRUE(editor.isShortened());
  QTextCursor cursor(editor.textEdit()->document());
  cursor.setPosition(2);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  cursor.setPosition(kShown - 2);
  EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);

  const QString tenMebibytes(10 * kMiB, 'a');
  EXPECT_LT(secondsOf([&] { editor.setHtml(tenMebibytes); }), kGenerousSeconds);
  EXPECT_TRUE(editor.isShortened());
  EXPECT_EQ(editor.html(), tenMebibytes);
}

TEST(LongTextEditor, CountsAndShowsATextWithoutTagsAsReadingItWholeDoes) {
  // Such a text is read in pieces; white space, surrogate pairs and control
  // characters around where a piece would end must come out as they do when
  // the whole text is read.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString nbsp(QChar(0xA0));
  struct Case {
    const char* what;
    QString html;
  };
  const Case cases[] = {
      {"one word", QString(70000, 'a')},
      {"words", wordsOf(200000)},
      {"runs of white space across every piece end",
       QStringLiteral("ab \n\t  \r cd").repeated(20000) + QStringLiteral("   ")},
      {"leading white space and no two plain characters together",
       QStringLiteral("  ") + QStringLiteral("a ").repeated(60000)},
      {"white space that collapses under the bound", "x" + QString(70000, ' ') + "y"},
      {"surrogate pairs, no-break spaces and separators",
       (emoji + "z" + nbsp + QChar(0x2029) + "q" + QChar(0x2028) + QChar(0xFEFF) + QChar(0x7f)).repeated(12000)},
      {"a pair split at the piece length", QString(65535, 'a') + emoji.repeated(5000)},
  };
  TesTextEdit editor;
  editor.resize(430, 600);
  editor.show();
  auto* note = editor.findChild<QLabel*>("label_shortened");
  ASSERT_NE(note, nullptr);
  const QLocale english(QLocale::English);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTextDocument whole;
    whole.setHtml(c.html);
    const int length = whole.characterCount() - 1;
    editor.setHtml(c.html);
    EXPECT_EQ(editor.isShortened(), length > kShown);
    EXPECT_EQ(editor.html(), c.html);
    if (length > kShown) {
      EXPECT_EQ(note->text(), QStringLiteral("Only the first 20,000 of the annotation's %1 characters are shown. The "
                                             "whole annotation is kept in the model; it is too long to edit here.")
                                  .arg(english.toString(length)));
    }
    QTextCursor expected(&whole);
    expected.setPosition(std::min(length, kShown), QTextCursor::KeepAnchor);
    QTextCursor shown(editor.textEdit()->document());
    shown.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    EXPECT_EQ(shown.selectedText(), expected.selectedText());
  }
}

// --- the interaction's property panel

TEST(LongTextInteractionPanel, ShowsALongAnnotationInPartAndLeavesTheInteractionsTextAlone) {
  TesDetailsMli panel(true, nullptr);
  panel.resize(600, 430);
  panel.show();
  QTextEdit* annotation = panel.form()->textEdit_mliAnnotation;
  QLabel* note = panel.form()->label_mliAnnotationShortened;

  SdcMli longOne;
  const QString word(kMiB, 'a');
  longOne.setProperty(SdcKey::annotation, word);
  EXPECT_LT(secondsOf([&] { panel.setSdc(&longOne); }), kGenerousSeconds);
  EXPECT_EQ(annotation->toPlainText(), QString(kShown, 'a'));
  EXPECT_TRUE(annotation->isReadOnly());
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), "Only the first 20,000 of the annotation's 1,048,576 characters are shown. The whole "
                          "annotation is kept in the model; it is too long to edit here.");
  EXPECT_EQ(longOne.getProperty(SdcKey::annotation), word);

  SdcMli shortOne;
  shortOne.setProperty(SdcKey::annotation, QStringLiteral("binds EGF"));
  panel.setSdc(&shortOne);
  EXPECT_FALSE(annotation->isReadOnly());
  EXPECT_FALSE(note->isVisible());
  annotation->moveCursor(QTextCursor::End);
  QTest::keyClicks(annotation, " tightly");
  EXPECT_EQ(shortOne.getProperty(SdcKey::annotation), "binds EGF tightly");
  EXPECT_EQ(longOne.getProperty(SdcKey::annotation), word);

  SdcMli tenMebibytes;
  tenMebibytes.setProperty(SdcKey::annotation, QString(10 * kMiB, 'b'));
  EXPECT_LT(secondsOf([&] { panel.setSdc(&tenMebibytes); }), kGenerousSeconds);
  EXPECT_EQ(tenMebibytes.getProperty(SdcKey::annotation).size(), 10 * kMiB);
}

// --- a model file with long texts, opened and saved through the main window

class LongTextModel : public tes::test::ModelFileTest {
 protected:
  // The model file: a molecule with an 8 MB name beside a plain one, and a
  // model annotation of one 1 MiB word.
  QString writeModel() {
    const QString path = modelFile("long.dbf");
    bool ok = false;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("longText"));
      db.setDatabaseName(path);
      ok = db.open();
      QSqlQuery query(db);
      const auto run = [&](const QString& sql, const QVariantList& values) {
        ok = ok && query.prepare(sql);
        for (const QVariant& value : values) query.addBindValue(value);
        ok = ok && query.exec();
      };
      run("insert into mol (orvixId, shortName, diffCoeff) values (?, ?, '0')", {"mol-000001", longName});
      run("insert into mol (orvixId, shortName, diffCoeff) values (?, ?, '0')", {"mol-000002", "B"});
      run("insert into modelMeta (keyName, valueContent) values (?, ?)", {"0", "long texts"});
      run("insert into modelMeta (keyName, valueContent) values (?, ?)", {"1", annotation});
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("longText"));
    EXPECT_TRUE(ok);
    return path;
  }
  QString stored(const QString& key) {
    return Tes::dbModel->modGetInfo(key.toInt());
  }
  ModelSummary* summary() { return window->page(ModelSummaryPage)->toModelSummary(); }

  const QString annotation = QString(kMiB, 'a');
  const QString longName = QString(8000000, 'M');
};

TEST_F(LongTextModel, OpensAtOnceShowsTheTextsInPartAndSavesThemByteForByte) {
  const QString path = writeModel();
  makeWindow();
  window->resize(1440, 900);
  window->show();
  EXPECT_LT(secondsOf([&] { openThroughDialog(path); }), kGenerousSeconds);
  ASSERT_NE(summary(), nullptr);
  ASSERT_EQ(window->getCurrentPage(), summary());

  auto* note = summary()->findChild<QLabel*>("label_shortened");
  EXPECT_TRUE(note->isVisible());
  const QStandardItem* molecules = summary()->summaryModel()->item(0);
  ASSERT_EQ(molecules->rowCount(), 2);
  const QStandardItem* row = molecules->child(0);
  EXPECT_EQ(row->text(), QString(tes::long_text::kShownNameLength, 'M') + QChar(0x2026) + " (TessID:mol-000001)");
  EXPECT_EQ(row->toolTip(),
            "The name has 8,000,000 characters; it is shown shortened here and in its editor page.");
  EXPECT_EQ(molecules->child(1)->text(), "B (TessID:mol-000002)");
  EXPECT_TRUE(molecules->child(1)->toolTip().isEmpty());

  // Every return to the summary rebuilds it.
  QAction* model = window->findChild<QAction*>("actionModel");
  ASSERT_NE(model, nullptr);
  for (int i = 0; i < 2; ++i) EXPECT_LT(secondsOf([&] { model->trigger(); }), kGenerousSeconds);

  // Editing the name stores it and leaves the annotation as it was.
  auto* edit = summary()->findChild<QPushButton*>("pushButton_editControl");
  edit->click();
  ASSERT_EQ(edit->text(), "Save");
  EXPECT_TRUE(summary()->findChild<TesTextEdit*>()->textEdit()->isReadOnly());
  auto* name = summary()->findChild<QLineEdit*>("lineEdit_ModelName");
  name->setText("renamed");
  edit->click();
  EXPECT_EQ(edit->text(), "Edit");
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(stored("0"), "renamed");
  EXPECT_EQ(stored("1"), annotation);
  EXPECT_EQ(Tes::dbModel->molHashInfo("mol-000001").value(TesDbField::shortName), longName);
}

// --- the model name: kept whole whatever the field holds, refused when typed past the limit

TEST_F(LongTextModel, AModelNameLongerThanTheFieldIsSavedUnchangedAndOneTypedPastTheLimitIsRefused) {
  const QString path = modelFile("name.dbf");
  const QString longName(40000, 'N');
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("longName"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    ASSERT_TRUE(query.prepare("insert into modelMeta (keyName, valueContent) values ('0', ?)"));
    query.addBindValue(longName);
    ASSERT_TRUE(query.exec());
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("longName"));
  makeWindow();
  window->resize(1440, 900);
  window->show();
  openThroughDialog(path);
  ASSERT_EQ(window->getCurrentPage(), summary());
  auto* name = summary()->findChild<QLineEdit*>("lineEdit_ModelName");
  auto* edit = summary()->findChild<QPushButton*>("pushButton_editControl");
  EXPECT_EQ(name->text(), QString(tes::long_text::kShownNameLength, 'N') + QChar(0x2026));
  EXPECT_EQ(name->toolTip(), "The name has 40,000 characters; only its beginning is shown. The whole name is kept in "
                             "the model; it is too long to edit here.");

  // Saved without a change: the whole name goes back.
  edit->click();
  ASSERT_EQ(edit->text(), "Save");
  EXPECT_TRUE(name->isReadOnly());
  edit->click();
  EXPECT_EQ(edit->text(), "Edit");
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(stored("0"), longName);

  // A name typed or pasted past the limit is refused, and the page keeps editing.
  const int limit = tes::long_text::kEditableNameLength;
  ASSERT_TRUE(Tes::dbModel->modSetInfo(0, "short"));
  summary()->refresh();
  edit->click();
  ASSERT_FALSE(name->isReadOnly());
  name->setText(QString(limit, 'x'));
  name->end(false);
  QTest::keyClick(name, Qt::Key_Y);
  ASSERT_EQ(name->text().size(), limit + 1);
  edit->click();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text, "The model name is longer than 32,767 characters. Shorten it and save again.");
  EXPECT_EQ(edit->text(), "Save");
  EXPECT_EQ(stored("0"), "short");
  name->selectAll();
  QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);  // nothing to paste: the field empties
  QApplication::clipboard()->setText(QString(2 * limit, 'p'));
  QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
  edit->click();
  EXPECT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(stored("0"), "short");
  // At the limit it is stored.
  QTest::keyClick(name, Qt::Key_Backspace);
  ASSERT_EQ(name->text().size(), limit);
  edit->click();
  EXPECT_EQ(edit->text(), "Edit");
  EXPECT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(stored("0"), QString(limit, 'p'));
}

// --- the summary of a model whose every entity has an annotation

// The summary is shown at every open and return: its rows read the names
// (cut to what a row shows) and rates they show, never an entity's
// annotation. An alias row, whose name the lists do not give, still tells
// the whole name's length.
TEST_F(LongTextModel, TheSummaryReadsNoAnnotationAndTellsTheLengthOfAnAliasName) {
  const QString path = dir.filePath(QStringLiteral("summary.dbf"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  makeWindow();
  openThroughDialog(path);
  ASSERT_EQ(window->getCurrentPage(), summary());
  QSqlQuery write(Tes::dbModel->connection());
  for (const char* table : {"mol", "mcp", "bst", "mli", "cpx", "cpxAlias", "cxi", "cad", "trn"})
    ASSERT_TRUE(write.exec(QStringLiteral("update %1 set annotation = 'note of ' || orvixId").arg(table)));
  ASSERT_TRUE(write.prepare("update cpxAlias set alias = ? where orvixId = 'cpx-000004'"));
  write.addBindValue(QString(300, 'L'));
  ASSERT_TRUE(write.exec());

  tes::test::SqlTrace trace(Tes::dbModel->connection());
  ASSERT_TRUE(trace.isActive());
  window->findChild<QAction*>("actionModel")->trigger();
  static const QRegularExpression annotationRead(QStringLiteral(R"(^\s*select\b.*\bannotation\b)"),
                                                 QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::DotMatchesEverythingOption);
  for (const QString& sql : trace.statements()) EXPECT_FALSE(annotationRead.match(sql).hasMatch()) << sql.toStdString();

  int aliasRows = 0;
  QList<const QStandardItem*> rows{summary()->summaryModel()->invisibleRootItem()};
  while (!rows.isEmpty()) {
    const QStandardItem* row = rows.takeFirst();
    for (int r = 0; r < row->rowCount(); ++r) rows << row->child(r);
    if (!row->text().contains("(TessID:cpx-000004)")) continue;
    ++aliasRows;
    EXPECT_TRUE(row->text().startsWith(QString(tes::long_text::kShownNameLength, 'L') + QChar(0x2026) + " (TessID:"))
        << row->text().toStdString();
    EXPECT_EQ(row->toolTip(), "The name has 300 characters; it is shown shortened here and whole in its editor page.");
  }
  EXPECT_GT(aliasRows, 0);
}

// --- every editor page, with a 10 MiB annotation and an 8 MB name in its entity

using PageCase = tes::test::ExampleEntityPage;
const auto& kPages = tes::test::kExampleEntityPages;

class LongTextPages : public tes::test::ModelFileTest, public ::testing::WithParamInterface<int> {
 protected:
  // The example model with the long texts in one entity.
  QString writeModel(const PageCase& c) {
    const QString path = dir.filePath(QStringLiteral("%1.dbf").arg(QLatin1String(c.name)));
    EXPECT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    bool ok = false;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("longPage"));
      db.setDatabaseName(path);
      QSqlQuery query(db);
      ok = db.open() && query.prepare(QStringLiteral("update %1 set %2 = ?, annotation = ? where orvixId = ?")
                                          .arg(QLatin1String(c.table), QLatin1String(c.nameColumn)));
      query.addBindValue(name);
      query.addBindValue(annotation);
      query.addBindValue(QLatin1String(c.id));
      ok = ok && query.exec() && query.numRowsAffected() == 1;
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("longPage"));
    EXPECT_TRUE(ok);
    return path;
  }
  // The entity's name and annotation as the file holds them.
  QStringList storedTexts(const PageCase& c) {
    QSqlQuery query(Tes::dbModel->connection());
    query.prepare(QStringLiteral("select %2, annotation from %1 where orvixId = ?")
                      .arg(QLatin1String(c.table), QLatin1String(c.nameColumn)));
    query.addBindValue(QLatin1String(c.id));
    if (!query.exec() || !query.next()) return {};
    return {query.value(0).toString(), query.value(1).toString()};
  }

  const QString name = QString(8000000, 'N');
  const QString annotation = QString(10 * kMiB, 'a');
};

TEST_P(LongTextPages, OpensAtOnceShowsTheTextsShortenedAndSavesThemByteForByte) {
  const QString note = "Only the first 20,000 of the annotation's 10,485,760 characters are shown. The whole "
                       "annotation is kept in the model; it is too long to edit here.";
  const QString shownName = QString(tes::long_text::kShownNameLength, 'N') + QChar(0x2026);
  {
    const PageCase& c = kPages[GetParam()];
    const QString path = writeModel(c);
    makeWindow();
    window->resize(1440, 900);
    window->show();
    openThroughDialog(path);
    TesWidget* page = nullptr;
    EXPECT_LT(secondsOf([&] { page = c.open(*window); }), kGenerousSeconds);
    ASSERT_NE(page, nullptr);

    // The annotation: its beginning, read-only, with the note under it.
    int annotations = 0;
    for (QTextEdit* edit : page->findChildren<QTextEdit*>()) {
      if (edit->toPlainText() != QString(kShown, 'a')) continue;
      ++annotations;
      EXPECT_TRUE(edit->isVisibleTo(page)) << edit->objectName().toStdString();
      EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
    }
    EXPECT_EQ(annotations, 1);
    int notes = 0;
    for (QLabel* label : page->findChildren<QLabel*>())
      if (label->text() == note && label->isVisibleTo(page)) ++notes;
    EXPECT_EQ(notes, 1);
    // The name: shortened, read-only, its length in the tool tip.
    int names = 0;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
      if (edit->text() != shownName) continue;
      ++names;
      EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
      EXPECT_EQ(edit->toolTip(), "The name has 8,000,000 characters; only its beginning is shown. The whole name is "
                                 "kept in the model; it is too long to edit here.");
    }
    EXPECT_EQ(names, 1);
    // No field holds a cut copy of either text.
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
      EXPECT_LT(edit->text().size(), 1000) << edit->objectName().toStdString();

    EXPECT_TRUE(page->saveData(false));
    for (const tes::Prompter::Message& message : prompter.messages()) ADD_FAILURE() << message.text.toStdString();
    const QStringList stored = storedTexts(c);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_TRUE(stored[0] == name) << "name of " << stored[0].size() << " characters";
    EXPECT_TRUE(stored[1] == annotation) << "annotation of " << stored[1].size() << " characters";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEditorPage, LongTextPages, ::testing::Range(0, int(std::size(kPages))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kPages[info.param].name); });

using PageTextReadsOnClick = tes::test::ModelFileTest;

// Every read of a text of megabytes costs its conversion and copies: a page
// reads the annotation of the entity it opens once.
class PageTextReads : public tes::test::ModelFileTest, public ::testing::WithParamInterface<int> {
 protected:
  // The statements that select annotations from the entity's table (by its
  // id or, as the lookup of an interaction by its site pair, otherwise).
  static int annotationReads(const QStringList& statements, const PageCase& c) {
    static const QRegularExpression select(QStringLiteral(R"(^\s*select\s+(.+?)\s+from\s+(\w+)\b)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression annotationColumn(QStringLiteral(R"(\bannotation\b|\*)"));
    // A quoted text (a glob pattern's '*') names no column.
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    int reads = 0;
    for (const QString& sql : statements) {
      const QRegularExpressionMatch match = select.match(sql);
      if (match.hasMatch() && match.captured(2) == QLatin1String(c.table) &&
          match.captured(1).remove(quoted).contains(annotationColumn))
        ++reads;
    }
    return reads;
  }
};

TEST_P(PageTextReads, APageReadsTheAnnotationOfItsEntityOnce) {
  const PageCase& c = kPages[GetParam()];
  const QString path = dir.filePath(QStringLiteral("%1.dbf").arg(QLatin1String(c.name)));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  makeWindow();
  openThroughDialog(path);
  // The page exists before the trace: building a page reads no entity.
  c.open(*window);
  tes::test::SqlTrace trace(Tes::dbModel->connection());
  ASSERT_TRUE(trace.isActive());
  ASSERT_NE(c.open(*window), nullptr);
  EXPECT_EQ(annotationReads(trace.statements(), c), 1) << trace.statements().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryEditorPage, PageTextReads, ::testing::Range(0, int(std::size(kPages))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kPages[info.param].name); });

// Nor does a page read any other entity's annotation when it opens: the
// molecules and complexes it draws read theirs when a click shows them, and
// its lists and pictures none (the molecule's page edits its components' and
// sites' annotations with its own).
TEST_P(PageTextReads, APageReadsNoAnnotationOfAnotherKindOfEntity) {
  const PageCase& c = kPages[GetParam()];
  const QString path = dir.filePath(QStringLiteral("%1.dbf").arg(QLatin1String(c.name)));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  makeWindow();
  openThroughDialog(path);
  c.open(*window);
  tes::test::SqlTrace trace(Tes::dbModel->connection());
  ASSERT_TRUE(trace.isActive());
  ASSERT_NE(c.open(*window), nullptr);
  const bool moleculePage = std::string(c.table) == "mol" || std::string(c.table) == "mcp" ||
                            std::string(c.table) == "bst";
  const QStringList ownTables = moleculePage ? QStringList{"mol", "mcp", "bst"} : QStringList{c.table};
  for (const char* table : {"mol", "mcp", "bst", "mli", "cpx", "cpxAlias", "cxi", "cad", "trn"}) {
    if (ownTables.contains(table)) continue;
    const PageCase other{"", table, "", "", {}};
    EXPECT_EQ(annotationReads(trace.statements(), other), 0) << table;
  }
}

// A molecule drawn on the interaction page and one in a complex on the
// complex page show their stored annotations when clicked, read then.
TEST_F(PageTextReadsOnClick, ADrawnMoleculeShowsItsAnnotationWhenClicked) {
  const QString path = dir.filePath(QStringLiteral("click.dbf"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  makeWindow();
  openThroughDialog(path);
  QSqlQuery write(Tes::dbModel->connection());
  ASSERT_TRUE(write.exec("update mol set annotation = 'note of ' || orvixId"));

  MliEdit* interaction = window->showMliEdit();
  interaction->loadMli(QStringLiteral("mli-000001"), QStringLiteral("mol-000001"));
  CpxEdit* complex = window->showCpxEdit();
  complex->loadCpx(QStringLiteral("cps-000003"));
  struct Case {
    const char* page;
    TesWidget* widget;
    std::function<void(Sdc*)> click;
    QList<SdcMol*> molecules;
  };
  const Case cases[] = {
      {"interaction", interaction, [&](Sdc* mol) { interaction->highlightSdc(mol); },
       interaction->getSdcMli()->getListSdcMol()},
      {"complex", complex, [&](Sdc* mol) { complex->slot_showDetails(mol); }, complex->getSdcCpx()->getListSdcMol()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(c.molecules.size(), 2);
    for (SdcMol* mol : c.molecules) {
      c.click(mol);
      const QString note = "note of " + mol->getOrvixId();
      int shown = 0;
      for (QTextEdit* edit : c.widget->findChildren<QTextEdit*>())
        if (edit->isVisibleTo(c.widget) && edit->toPlainText() == note) ++shown;
      EXPECT_EQ(shown, 1) << mol->getOrvixId().toStdString();
    }
  }
}

// The same for the name: the page reads its entity's long name once, to show
// and store it; the side lists, their icons and previews read only the
// beginning of a name they show. Counted by what the statements hand over:
// each select the page ran is run again on a connection of its own, and
// every cell that holds the whole name is a read of it.
class PageNameReads : public LongTextPages {
 protected:
  // The statements that handed the whole name over, once per cell.
  QStringList wholeNameReads(const QStringList& statements, const QString& path) {
    QStringList reads;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nameReads"));
      db.setDatabaseName(path);
      db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
      EXPECT_TRUE(db.open());
      for (const QString& sql : statements) {
        if (!sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive)) continue;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        EXPECT_TRUE(query.exec(sql)) << sql.left(300).toStdString();
        while (query.next())
          for (int column = 0; column < query.record().count(); ++column)
            if (query.value(column).toString() == name) reads << sql.left(300);
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nameReads"));
    return reads;
  }
};

TEST_P(PageNameReads, APageReadsTheLongNameOfItsEntityOnce) {
  const PageCase& c = kPages[GetParam()];
  const QString path = writeModel(c);
  makeWindow();
  openThroughDialog(path);
  c.open(*window);
  tes::test::SqlTrace trace(Tes::dbModel->connection());
  ASSERT_TRUE(trace.isActive());
  ASSERT_NE(c.open(*window), nullptr);
  const QStringList reads = wholeNameReads(trace.statements(), path);
  EXPECT_EQ(reads.size(), 1) << reads.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryEditorPage, PageNameReads, ::testing::Range(0, int(std::size(kPages))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kPages[info.param].name); });

}  // namespace
