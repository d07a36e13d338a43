#pragma once

#include <QMainWindow>

class QAction;
class QMdiArea;
class QMdiSubWindow;

// A window that gathers the simulator's windows as sub-windows of an MDI
// area, with entries to bring back the simulation window, a "Show" menu of
// the sub-windows and "&Help" with the shared help mode.
class MdiWindow : public QMainWindow {
  Q_OBJECT

 public:
  MdiWindow();

  // With keep, closing the sub-window hides it so that it can be shown again.
  QMdiSubWindow* addSubWindow(QWidget* widget, bool keep);
  // Takes widget's sub-window out of the area; the widget is then the caller's.
  void removeSubWindow(QWidget* widget);
  void setMainSubWindow(QMdiSubWindow* subWindow) { mainSubWindow_ = subWindow; }
  void buildShowMenu();

  QMdiArea* area() const { return area_; }
  QAction* helpAction() const { return helpAction_; }

 public slots:
  void enterHelpMode();
  void openAllSubWindows();
  void openMainWindow();

 private:
  QMdiSubWindow* mainSubWindow_ = nullptr;
  QMdiArea* area_ = nullptr;
  QAction* helpAction_ = nullptr;
};
