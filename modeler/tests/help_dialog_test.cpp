#include "modeler/shell/tes_help_dialog.h"

#include "modeler/shell/tes_help_browser.h"
#include "modeler/tests/shell_fixture.h"
#include "common/testsupport/limited_process.h"
#include "common/testsupport/user_under_process_limit.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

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

using MainWindowHelpDeathTest = tes::test::ShellTest;

// The help engine builds its content tree and its index on threads of its
// own. Where the system refuses them, a help request shows no window: a box
// names the user's process limit and the system's reason. With room again,
// the next request sets the help up anew and shows its page and its
// contents. In a child of the test's own that becomes a user of its own
// under a process limit leaving it no thread (root only).
TEST_F(MainWindowHelpDeathTest, WhereTheHelpsBuildersCannotStartABoxSaysSoAndTheNextRequestShowsIt) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  const QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString folder = base.filePath(QStringLiteral("user"));
  if (Tessura::test::foldersOfUser(folder, *user).isEmpty())
    GTEST_SKIP() << "the test's folders cannot be reached by another user";
  // The engine writes into its collection: the user's own copies.
  QString collection;
  for (const char* name : {"tes.qch", "tes.qhc"})
    collection = Tessura::test::copyForUser(QStringLiteral(TES_HELP_DIR "/") + QLatin1String(name), folder, *user);
  ASSERT_FALSE(collection.isEmpty());
  makeWindow();
  TesHelpDialog* help = window->getHelpDialog();
  ASSERT_NE(help, nullptr);
  const auto printState = [&](const char* when) {
    const auto* tree = help->findChild<QHelpContentWidget*>();
    std::fprintf(stderr, "%s: shown %d, contents %d, page \"%s\"\n", when, help->isVisible(),
                 tree != nullptr && tree->model() != nullptr ? tree->model()->rowCount() : -1,
                 qPrintable(shownText(*help).section(QLatin1Char('\n'), 0, 0)));
  };
  const auto refusedThenWithRoom = [&] {
    Tessura::test::becomeUserUnderLimit(*user, 1);
    // The program looks beside itself; the test hands over the collection.
    // The event loop runs in between, as it does before any request.
    help->setHelpCollection(collection);
    QCoreApplication::processEvents();
    window->findChild<QAction*>("actionHelp_Content")->trigger();
    if (!QTest::qWaitFor([this] { return !prompter.messages().isEmpty(); }, 60000)) std::_Exit(93);
    for (const tes::Prompter::Message& box : prompter.messages())
      std::fprintf(stderr, "box [%s] %s|%s\n", qPrintable(box.title), qPrintable(box.text),
                   qPrintable(box.informativeText));
    printState("refused");
    Tessura::test::raiseProcessLimit();
    window->findChild<QAction*>("actionHelp_Content")->trigger();
    if (!QTest::qWaitFor([help] { return help->isVisible(); }, 60000)) std::_Exit(92);
    const auto* tree = help->findChild<QHelpContentWidget*>();
    if (tree == nullptr || !QTest::qWaitFor([tree] { return tree->model()->rowCount() > 0; }, 60000))
      std::_Exit(94);
    printState("then");
    std::exit(0);
  };
  EXPECT_EXIT(refusedThenWithRoom(), ::testing::ExitedWithCode(0),
              Tessura::test::threadStartBoxPattern("Help Not Shown", "The help window", 1) +
                  "refused: shown 0, contents 0, page \"\"\n"
                  // What Qt writes of the window between the two.
                  ".*then: shown 1, contents [1-9][0-9]*, page \"Contents");
}

}  // namespace
