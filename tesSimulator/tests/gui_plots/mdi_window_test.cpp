#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/plots/mdi_window.h"

#include "plot_test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList menuBarTexts(QMainWindow& window) {
  QStringList texts;
  for (QAction* action : window.menuBar()->actions()) texts << action->text();
  return texts;
}

TEST(MdiWindow, HelpTwiceShowsTheHelpAboutHelp) {
  tes::test::StubAssistant viewer;
  tes::test::StdoutCapture out;
  helpMode = false;
  MdiWindow window;
  EXPECT_EQ(window.helpAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
  EXPECT_EQ(window.helpAction()->shortcutContext(), Qt::ApplicationShortcut);

  window.helpAction()->trigger();
  EXPECT_TRUE(helpMode);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
  EXPECT_TRUE(viewer.starts().isEmpty());

  window.helpAction()->trigger();
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  viewer.finishViewer();
  EXPECT_EQ(viewer.received(), AssistantLauncher::pageCommand(QStringLiteral("node16.html")));
  EXPECT_EQ(out.text(), "showing\n");
}

TEST(MdiWindow, FilterConsumesAPressOnlyInHelpMode) {
  tes::test::StubAssistant viewer;
  MdiWindow window;
  QLabel other;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  helpMode = false;
  EXPECT_FALSE(window.eventFilter(&other, &press));

  window.enterHelpMode();
  QEvent keyPress(QEvent::KeyPress);
  EXPECT_FALSE(window.eventFilter(&other, &keyPress));
  EXPECT_TRUE(helpMode);
  EXPECT_TRUE(window.eventFilter(&other, &press));  // ends help mode, no page for other objects
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(viewer.starts().isEmpty());
}

TEST(MdiWindow, MenuBarAndShowMenuListTitledSubWindowsInCreationOrder) {
  MdiWindow window;
  EXPECT_EQ(menuBarTexts(window), (QStringList{"Show the Simulation Window", "&Help"}));

  window.addSubWindow(new QLabel(QStringLiteral("one")), false)->setWindowTitle(QStringLiteral("First"));
  window.addSubWindow(new QLabel(QStringLiteral("untitled")), false);
  window.addSubWindow(new QLabel(QStringLiteral("two")), false)->setWindowTitle(QStringLiteral("Second"));
  window.buildShowMenu();
  EXPECT_EQ(menuBarTexts(window), (QStringList{"Show the Simulation Window", "&Help", "Show"}));
  QStringList entries;
  for (QAction* action : window.menuBar()->actions()[2]->menu()->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{"First", "Second"}));

  MdiWindow empty;
  empty.buildShowMenu();
  EXPECT_TRUE(empty.menuBar()->actions()[2]->menu()->actions().isEmpty());
}

TEST(MdiWindow, KeptSubWindowsHideOnCloseAndComeBack) {
  MdiWindow window;
  window.resize(600, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QPointer<QLabel> kept = new QLabel(QStringLiteral("kept"));
  QPointer<QMdiSubWindow> subWindow = window.addSubWindow(kept, true);
  subWindow->setWindowTitle(QStringLiteral("Kept"));
  subWindow->show();
  window.setMainSubWindow(subWindow);

  subWindow->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(subWindow.isNull());
  ASSERT_FALSE(kept.isNull());
  EXPECT_FALSE(subWindow->isVisible());

  window.openAllSubWindows();
  EXPECT_TRUE(subWindow->isVisible());
  EXPECT_TRUE(kept->isVisible());

  subWindow->close();
  window.menuBar()->actions()[0]->trigger();  // "Show the Simulation Window"
  EXPECT_TRUE(subWindow->isVisible());

  window.removeSubWindow(kept);
  EXPECT_TRUE(window.area()->subWindowList().isEmpty());
  EXPECT_EQ(kept->parent(), nullptr);
  delete kept;
}

}  // namespace
