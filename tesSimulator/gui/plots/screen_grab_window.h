#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

class QMenu;

// A top-level window that hosts one widget (in practice a plot) and saves it:
// "Take Screen Shot" writes the widget as a numbered PNG file in the working
// folder, and "Write Plot To File" (when added) writes the plot's data files.
class ScreenGrabWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The two integers are kept for callers that pass them; nothing reads them.
  ScreenGrabWindow(int first, int second);
  ScreenGrabWindow(QWidget* widget, const QString& name);
  ~ScreenGrabWindow() override;

  // Hides QMainWindow's operation: the widget becomes the grabbed widget too.
  void setCentralWidget(QWidget* widget);
  void setScreenShotName(const QString& name) { screenShotName_ = name; }
  QWidget* grabbedWidget() const { return grabbedWidget_; }
  void addWritePlotAction();
  // Writes the grabbed widget as PNG to fileName, whole or not at all; true
  // when it was written, else screenShotError() says why.
  bool saveScreenShot(const QString& fileName);
  const QString& screenShotError() const { return screenShotError_; }

  // The screenshot file name for a counter: at least four digits, then the name.
  static QString screenShotFileName(int counter, const QString& name);

  int screenShotCounter = 0;

 public slots:
  void screenShot();
  void saveWidgetData();

 private:
  void buildMenus();

  QWidget* grabbedWidget_ = nullptr;
  QString screenShotName_;
  QString screenShotError_;
  std::unique_ptr<QMenu> fileMenu_;
  int first_ = 0;
  int second_ = 0;
};
