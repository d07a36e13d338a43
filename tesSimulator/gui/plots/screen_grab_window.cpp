/*
 * Hosts a widget and saves it as a picture or, when it is a QwtPlotter, as data files. screenShot
 * makes a numbered name, has saveScreenShot grab and write the widget, and shows the stored reason
 * on failure. The grabbed widget is recorded by this class's setCentralWidget, which both the
 * constructor with a widget and later callers go through.
 */
#include "tesSimulator/gui/plots/screen_grab_window.h"

#include "common/prompter.h"
#include "tesSimulator/gui/plots/png_file.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

ScreenGrabWindow::ScreenGrabWindow(int first, int second) : QMainWindow(nullptr), first_(first), second_(second) {
  buildMenus();
}

ScreenGrabWindow::ScreenGrabWindow(QWidget* widget, const QString& name)
    : QMainWindow(nullptr), screenShotName_(name) {
  setCentralWidget(widget);
  buildMenus();
}

ScreenGrabWindow::~ScreenGrabWindow() = default;

void ScreenGrabWindow::buildMenus() {
  // A menu bar does not take ownership of a menu added to it, so the window holds it.
  fileMenu_ = std::make_unique<QMenu>(QStringLiteral("File"));
  menuBar()->addMenu(fileMenu_.get());
  auto* shot = new QAction(QStringLiteral("Take Screen Shot"), this);
  menuBar()->addAction(shot);
  connect(shot, &QAction::triggered, this, &ScreenGrabWindow::screenShot);
}

void ScreenGrabWindow::setCentralWidget(QWidget* widget) {
  grabbedWidget_ = widget;
  QMainWindow::setCentralWidget(widget);
}

void ScreenGrabWindow::addWritePlotAction() {
  auto* write = new QAction(QStringLiteral("Write Plot To File"), this);
  fileMenu_->addAction(write);
  connect(write, &QAction::triggered, this, &ScreenGrabWindow::saveWidgetData);
}

QString ScreenGrabWindow::screenShotFileName(int counter, const QString& name) {
  // Counter 7 gives "0007" and 42 gives "0042"; from 1000 on nothing is added. The name is
  // inserted last, so a "%1" in it is not replaced.
  const char* prefix = counter <= 9 ? "000" : counter <= 99 ? "00" : counter <= 999 ? "0" : "";
  return QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(counter).arg(name);
}

bool ScreenGrabWindow::saveScreenShot(const QString& fileName) {
  // Without a widget the pixmap is null, which writePngFile turns into a failure with a reason.
  const QPixmap pixmap = grabbedWidget_ ? grabbedWidget_->grab() : QPixmap();
  return Tessura::writePngFile(pixmap.toImage(), fileName, screenShotError_);
}

void ScreenGrabWindow::screenShot() {
  const QString fileName = screenShotFileName(screenShotCounter, screenShotName_);
  // The counter advances even when writing fails, so numbering never repeats.
  ++screenShotCounter;
  if (!saveScreenShot(fileName))
    tes::Prompter::current().warning(
        QStringLiteral("Warning"),
        QStringLiteral("The screen shot could not be written to %1: %2.").arg(fileName, screenShotError_), this);
}

void ScreenGrabWindow::saveWidgetData() {
  // For another kind of widget, or none, the cast gives null and nothing happens.
  if (auto* plot = dynamic_cast<QwtPlotter*>(grabbedWidget_)) plot->writePlotData();
}
