#include "modeler/shell/tes_help_dialog.h"

#include "modeler/shell/tes_help_browser.h"
#include "modeler/tests/shell_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

const QString kNamespace = QStringLiteral("qthelp://org.orvanex.netwright/doc/");

// The collection the build makes, copied so the engine may write into it.
class HelpCollection {
 public:
  HelpCollection() {
    for (const char* name : {"tes.qhc", "tes.qch"})
      QFile::copy(QStringLiteral(TES_HELP_DIR "/") + name, dir_.filePath(name));
  }
  QString path() const { return dir_.filePath("tes.qhc"); }
  QString dir() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

QString shownText(TesHelpDialog& dialog) { return dialog.findChild<TesHelpBrowser*>("textBrowser")->toPlainText(); }

TEST(TesHelpDialog, AMissingCollectionLeavesAnEmptyWindowThatFindsNoPage) {
  tes::test::DiagnosticCapture capture;
  TesHelpDialog dialog(nullptr);
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  EXPECT_EQ(dialog.windowTitle(), "Help");
  EXPECT_FALSE(dialog.setHelpCollection("/nonexistent/tes.qhc"));
  EXPECT_FALSE(dialog.showPage(kNamespace + "index.html", false));
  EXPECT_EQ(shownText(dialog), "");
  EXPECT_NE(dialog.findChild<QTreeView*>("treeView"), nullptr);
  EXPECT_EQ(dialog.helpNamespace(), "");
}

TEST(TesHelpDialog, ShowsCollectionPagesAndKeepsItsPageForAnUnknownOne) {
  HelpCollection collection;
  TesHelpDialog dialog(nullptr);
  ASSERT_TRUE(dialog.setHelpCollection(collection.path()));
  EXPECT_EQ(dialog.helpNamespace(), "org.orvanex.netwright");
  EXPECT_TRUE(dialog.findChild<QTreeView*>("treeView")->isHidden());
  ASSERT_TRUE(dialog.showPage(kNamespace + "index.html", true));
  EXPECT_TRUE(shownText(dialog).startsWith("Netwright")) << shownText(dialog).toStdString();
  EXPECT_FALSE(dialog.showPage(kNamespace + "nothing.html", false));
  EXPECT_TRUE(shownText(dialog).startsWith("Netwright"));

  // Previous and next walk the browser's history.
  ASSERT_TRUE(dialog.showPage(kNamespace + "ar01s07.html", false));
  EXPECT_TRUE(shownText(dialog).startsWith("Molecule editor"));
  dialog.show();
  QTest::mouseClick(dialog.findChild<QToolButton*>("toolButton_prev"), Qt::LeftButton);
  EXPECT_TRUE(shownText(dialog).startsWith("Netwright"));
  QTest::mouseClick(dialog.findChild<QToolButton*>("toolButton_prev"), Qt::LeftButton);
  EXPECT_TRUE(shownText(dialog).startsWith("Netwright"));
  QTest::mouseClick(dialog.findChild<QToolButton*>("toolButton_next"), Qt::LeftButton);
  EXPECT_TRUE(shownText(dialog).startsWith("Molecule editor"));
  QTest::mouseClick(dialog.findChild<QToolButton*>("toolButton_first"), Qt::LeftButton);
  EXPECT_TRUE(shownText(dialog).startsWith("Netwright"));
}

TEST(TesHelpDialog, TheBrowserLoadsNothingButTheCollections) {
  HelpCollection collection;
  QTemporaryDir outside;
  QFile secret(outside.filePath("secret.html"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("<html><body>private notes</body></html>");
  secret.close();

  TesHelpDialog dialog(nullptr);
  auto* browser = dialog.findChild<TesHelpBrowser*>("textBrowser");
  // Without an engine even collection addresses answer nothing.
  EXPECT_FALSE(browser->loadResource(QTextDocument::HtmlResource, QUrl(kNamespace + "index.html")).isValid());
  ASSERT_TRUE(dialog.setHelpCollection(collection.path()));
  EXPECT_TRUE(browser->loadResource(QTextDocument::HtmlResource, QUrl(kNamespace + "index.html"))
                  .toByteArray()
                  .contains("<h1>Netwright</h1>"));
  for (const QUrl& url : {QUrl::fromLocalFile(secret.fileName()), QUrl("file://" + secret.fileName()),
                          QUrl(secret.fileName()), QUrl("http://example.org/x.html")}) {
    EXPECT_FALSE(browser->loadResource(QTextDocument::HtmlResource, url).isValid()) << url.toString().toStdString();
    browser->setSource(url);
    EXPECT_FALSE(browser->toPlainText().contains("private notes"));
  }
}

TEST(TesHelpDialog, ContentTreeCheckBoxAndWindowPositions) {
  TesHelpDialog dialog(nullptr);
  QSignalSpy positions(&dialog, &TesHelpDialog::signal_windowPos);
  dialog.move(40, 50);  // hidden: nothing reported
  EXPECT_EQ(positions.count(), 0);
  dialog.show();
  auto* left = dialog.findChild<QWidget*>("widget_left");
  auto* box = dialog.findChild<QCheckBox*>("checkBox");
  box->click();
  EXPECT_TRUE(left->isHidden());
  box->click();
  EXPECT_FALSE(left->isHidden());
  dialog.move(120, 130);
  QCoreApplication::processEvents();
  ASSERT_GE(positions.count(), 1);
  EXPECT_EQ(positions.last().at(0).toPoint(), dialog.pos());
}

using MainWindowHelp = tes::test::ShellTest;

TEST_F(MainWindowHelp, HelpForTheHomePageIsTheIndexAndTheWindowReturnsWhereItWas) {
  makeWindow();
  EXPECT_EQ(window->helpPageName(), "index.html");
  HelpCollection collection;
  TesHelpDialog* help = window->getHelpDialog();
  ASSERT_NE(help, nullptr);
  // The program looks beside itself; the test hands over the built collection.
  ASSERT_TRUE(help->setHelpCollection(collection.path()));
  window->findChild<QAction*>("actionHelp_Current_Page")->trigger();
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(shownText(*help).startsWith("Netwright"));
  help->move(210, 220);
  QCoreApplication::processEvents();
  const QPoint reported = window->windowProperty("helpWindowPos").toPoint();
  EXPECT_EQ(reported, help->pos());
  help->hide();
  help->move(10, 10);
  window->findChild<QAction*>("actionHelp_Content")->trigger();
  EXPECT_EQ(help->pos(), reported);
  EXPECT_TRUE(shownText(*help).startsWith("Contents"));
}

}  // namespace
