#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/plots/help_mode.h"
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
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList menuBarTexts(QMainWindow& window) {
  QStringList texts;
  for (QAction* action : window.menuBar()->actions()) texts << action->text();
  return texts;
}

TEST(MdiWindow, HelpThenAPressOnHelpShowsTheHelpAboutHelp) {
  tes::test::StubAssistant viewer;
  tes::test::StdoutCapture out;
  HelpMode::leave();
  MdiWindow window;
  window.show();
  EXPECT_EQ(window.helpAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
  EXPECT_EQ(window.helpAction()->shortcutContext(), Qt::ApplicationShortcut);

  window.helpAction()->trigger();
  EXPECT_TRUE(helpMode);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
  // Qt stacks override cursors. A second one pushed here would still be in force after help mode
  // ends, and the check for a null cursor below would fail.
  window.helpAction()->trigger();  // already on: no second cursor
  EXPECT_TRUE(viewer.starts().isEmpty());

  // "&Help" sits on the menu bar itself: pressed in help mode it is explained.
  QMenuBar* bar = window.menuBar();
  // A menu bar entry is not a widget of its own, so the press goes to the bar, at the middle of
  // the area the entry occupies.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(window.helpAction()).center());
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  viewer.finishViewer();
  EXPECT_EQ(viewer.received(), AssistantLauncher::pageCommand(QStringLiteral("node16.html")));
  EXPECT_EQ(out.text(), "");
}

TEST(MdiWindow, HelpModeTakesAPressOrAKeyWithoutActing) {
  tes::test::StubAssistant viewer;
  MdiWindow window;
  auto* other = new QPushButton(QStringLiteral("other"));
  window.area()->addSubWindow(other);
  window.show();
  // Counts the clicks that really reach the button. The count stays at 1 through both help mode
  // rounds and grows again once the mode is off.
  QSignalSpy clicked(other, &QPushButton::clicked);
  HelpMode::leave();
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1) << "outside help mode the press goes on";

  // Space on the focused button is taken like a press: no page, help mode ends, no click.
  window.enterHelpMode();
  QTest::keyClick(other, Qt::Key_Space);
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(clicked.count(), 1);
  window.enterHelpMode();
  QTest::mouseClick(other, Qt::LeftButton);  // no page: only ends help mode
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::mouseClick(other, Qt::LeftButton);
  QTest::keyClick(other, Qt::Key_Space);
  // One click from before help mode, then one by mouse and one by the space key after it.
  EXPECT_EQ(clicked.count(), 3);
  EXPECT_TRUE(viewer.starts().isEmpty());
}

TEST(MdiWindow, MenuBarAndShowMenuListTitledSubWindowsInCreationOrder) {
  MdiWindow window;
  EXPECT_EQ(menuBarTexts(window), (QStringList{"Show the Simulation Window", "&Help"}));

  window.addSubWindow(new QLabel(QStringLiteral("one")), false)->setWindowTitle(QStringLiteral("First"));
  // Without a title this sub-window has nothing to be listed under, and the Show menu leaves it
  // out.
  window.addSubWindow(new QLabel(QStringLiteral("untitled")), false);
  window.addSubWindow(new QLabel(QStringLiteral("two")), false)->setWindowTitle(QStringLiteral("Second"));
  window.buildShowMenu();
  EXPECT_EQ(menuBarTexts(window), (QStringList{"Show the Simulation Window", "&Help", "Show"}));
  QStringList entries;
  // Index 2 is the Show menu, which buildShowMenu() puts after the two entries present from the
  // start.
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
  // QPointer turns null when its object is deleted, so the checks after close() can tell a hidden
  // sub-window from a destroyed one.
  QPointer<QLabel> kept = new QLabel(QStringLiteral("kept"));
  QPointer<QMdiSubWindow> subWindow = window.addSubWindow(kept, true);
  subWindow->setWindowTitle(QStringLiteral("Kept"));
  subWindow->show();
  window.setMainSubWindow(subWindow);

  subWindow->close();
  // A deletion asked for with deleteLater() waits for the event loop. Carrying it out here makes a
  // wrongly deleted sub-window show up before the checks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(subWindow.isNull());
  ASSERT_FALSE(kept.isNull());
  EXPECT_FALSE(subWindow->isVisible());

  window.openAllSubWindows();
  EXPECT_TRUE(subWindow->isVisible());
  EXPECT_TRUE(kept->isVisible());

  subWindow->close();
  // The first entry brings back the sub-window named in setMainSubWindow(), even after it was
  // closed.
  window.menuBar()->actions()[0]->trigger();  // "Show the Simulation Window"
  EXPECT_TRUE(subWindow->isVisible());

  window.removeSubWindow(kept);
  EXPECT_TRUE(window.area()->subWindowList().isEmpty());
  EXPECT_EQ(kept->parent(), nullptr);
  // Once removed, the label has no parent that would delete it, so the test must.
  delete kept;
}

}  // namespace
