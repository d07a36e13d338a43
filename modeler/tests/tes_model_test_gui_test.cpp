/*
 * Checks a dialog that shows a model's test report and copies it to the clipboard. The report
 * comes from a receptor model built in memory, so the expected text is whatever getTestReport()
 * returns rather than a fixed string. Each test builds its own dialog, finds widgets by object
 * name and clicks them with simulated mouse events. The clipboard is shared by the whole
 * application, so the tests that copy first put a known text on it.
 */
#include "modeler/model_test/tes_model_test_gui.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/model_builder.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// A missing widget is recorded as a failure but does not stop the test, and null is returned.
template <typename Widget>
Widget* child(QWidget& dialog, const char* name) {
  auto* widget = dialog.findChild<Widget*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

QString receptorReport() {
  TesModel model;
  tes::test::buildReceptorModel(model);
  return model.getTestReport();
}

TEST(TesModelTestGui, ShowsTheReportAsPlainTextUnderItsHeading) {
  const QString report = receptorReport();
  TesModelTestGui dialog(report, nullptr);
  EXPECT_EQ(dialog.objectName(), "TesModelTestGuiClass");
  EXPECT_EQ(dialog.windowTitle(), "TesModelTestGui");
  EXPECT_EQ(dialog.size(), QSize(729, 482));
  auto* label = child<QLabel>(dialog, "label");
  ASSERT_NE(label, nullptr);
  QTextDocument heading;
  // The label holds rich text, so a QTextDocument strips the markup before the wording is
  // compared; the styling is checked on the raw text.
  heading.setHtml(label->text());
  EXPECT_EQ(heading.toPlainText(), "Test Output for Tessura Model Database API");
  EXPECT_TRUE(label->text().contains("font-weight:600") && label->text().contains("font-style:italic"));
  EXPECT_EQ(child<QPushButton>(dialog, "pushButton_copyToClipboard")->text(), "Copy To Clipboard");
  EXPECT_EQ(child<QPushButton>(dialog, "pushButton_close")->text(), "Close");
  auto* layout = child<QGridLayout>(dialog, "gridLayout");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->spacing(), 6);
  EXPECT_EQ(layout->contentsMargins(), QMargins(11, 11, 11, 11));

  // Tabs, runs of spaces and blank lines of the report reach the browser unchanged.
  EXPECT_EQ(child<QTextBrowser>(dialog, "textBrowser")->toPlainText(), report);
}

TEST(TesModelTestGui, CopyPutsTheWholeReportOnTheClipboardOnce) {
  const QString report = receptorReport();
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText("before", QClipboard::Clipboard);
  TesModelTestGui dialog(report, nullptr);
  dialog.show();
  // The spy starts after "before" was set, so the count of 1 covers the click alone.
  QSignalSpy changes(clipboard, &QClipboard::dataChanged);
  QTest::mouseClick(child<QPushButton>(dialog, "pushButton_copyToClipboard"), Qt::LeftButton);
  EXPECT_EQ(clipboard->text(QClipboard::Clipboard), report);
  EXPECT_EQ(changes.count(), 1);
}

TEST(TesModelTestGui, CopyWithAnEmptyBrowserLeavesTheClipboardAlone) {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText("keep me", QClipboard::Clipboard);
  TesModelTestGui dialog(QString(), nullptr);
  dialog.show();
  QTest::mouseClick(child<QPushButton>(dialog, "pushButton_copyToClipboard"), Qt::LeftButton);
  EXPECT_EQ(clipboard->text(QClipboard::Clipboard), "keep me");
}

TEST(TesModelTestGui, CloseButtonClosesTheDialog) {
  TesModelTestGui dialog("report", nullptr);
  dialog.show();
  // Waiting for exposure makes sure the later invisibility is the result of the click.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::mouseClick(child<QPushButton>(dialog, "pushButton_close"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
