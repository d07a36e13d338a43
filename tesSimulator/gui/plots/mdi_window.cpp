/*
 * Keeps widgets as frames of one MDI area and brings hidden frames back from menu entries. The
 * "Show" menu is a snapshot: it lists the frames that are in the area and have a title when
 * buildShowMenu runs, so the sub-windows have to be added and titled first. openMainWindow acts on
 * the frame handed to setMainSubWindow and does nothing before that.
 */
#include "tesSimulator/gui/plots/mdi_window.h"

#include "tesSimulator/gui/plots/help_mode.h"
#include "tesSimulator/gui/plots/help_pages.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

MdiWindow::MdiWindow() : QMainWindow(nullptr) {
  area_ = new QMdiArea;
  setCentralWidget(area_);

  auto* showMain = new QAction(QStringLiteral("Show the Simulation Window"), this);
  connect(showMain, &QAction::triggered, this, &MdiWindow::openMainWindow);
  menuBar()->addAction(showMain);

  helpAction_ = new QAction(QStringLiteral("&Help"), this);
  helpAction_->setShortcutContext(Qt::ApplicationShortcut);
  helpAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  connect(helpAction_, &QAction::triggered, this, &MdiWindow::enterHelpMode);
  menuBar()->addAction(helpAction_);

  HelpMode::addPages({{helpAction_, HelpPage::kHelpMode}});
}

QMdiSubWindow* MdiWindow::addSubWindow(QWidget* widget, bool keep) {
  QMdiSubWindow* subWindow = area_->addSubWindow(widget);
  // A frame that the area makes for a widget is deleted when closed, and the widget with it;
  // clearing the flag on both turns closing into hiding.
  if (keep) {
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  return subWindow;
}

void MdiWindow::removeSubWindow(QWidget* widget) {
  for (QMdiSubWindow* subWindow : area_->subWindowList()) {
    if (subWindow != widget && subWindow->widget() != widget) continue;
    // The widget goes back to the caller; the emptied frame goes with the area.
    if (subWindow != widget) subWindow->setWidget(nullptr);
    area_->removeSubWindow(subWindow);
    if (subWindow != widget) subWindow->deleteLater();
    return;
  }
}

void MdiWindow::buildShowMenu() {
  auto* menu = new QMenu(QStringLiteral("Show"), this);
  menuBar()->addMenu(menu);
  for (QMdiSubWindow* subWindow : area_->subWindowList(QMdiArea::CreationOrder)) {
    if (subWindow->windowTitle().isEmpty()) continue;
    auto* action = new QAction(subWindow->windowTitle(), this);
    menu->addAction(action);
    // The frame is the connection's context, so deleting it also ends the connection and the entry
    // cannot reach a frame that is gone.
    connect(action, &QAction::triggered, subWindow, [subWindow] {
      subWindow->show();
      subWindow->activateWindow();
      subWindow->raise();
      // The widget can be hidden apart from its frame, so showing the frame alone could leave it
      // empty.
      if (QWidget* widget = subWindow->widget()) widget->show();
    });
  }
}

void MdiWindow::enterHelpMode() { HelpMode::enter(); }

void MdiWindow::openAllSubWindows() {
  for (QMdiSubWindow* subWindow : area_->subWindowList(QMdiArea::CreationOrder)) {
    subWindow->show();
    if (QWidget* widget = subWindow->widget()) widget->show();
  }
}

void MdiWindow::openMainWindow() {
  if (!mainSubWindow_) return;
  mainSubWindow_->show();
  if (QWidget* widget = mainSubWindow_->widget()) widget->show();
}
