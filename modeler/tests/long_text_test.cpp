// Very long texts in a model: an annotation of one word of megabytes, a
// molecule name of millions of characters. The pages show them in part and
// at once, and the texts stay in the file exactly as they were.

#include "modeler/browser/long_text.h"
#include "modeler/browser/tes_text_edit.h"
#include "modeler/details/tes_details_mli.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/model_file_fixture.h"

#include "ui_tes_details_mli.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>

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
      // What is stored is the text as given, not the part shown.
      EXPECT_EQ(editor.html(), c.html);
    } else {
      EXPECT_EQ(editor.html(), editor.textEdit()->document()->toHtml());
    }
    // Editing: a text shown in part stays read-only, its tools off.
    editor.setEditable(true);
    EXPECT_EQ(editor.textEdit()->isReadOnly(), c.shortened);
    EXPECT_EQ(editor.findChild<QFrame*>("frame_tools")->isEnabled(), !c.shortened);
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
      run("insert into mol (orvixId, shortName) values (?, ?)", {"mol-000001", longName});
      run("insert into mol (orvixId, shortName) values (?, ?)", {"mol-000002", "B"});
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
            "The name has 8,000,000 characters; it is shown shortened here and whole in its editor page.");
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

}  // namespace
