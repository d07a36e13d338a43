/*
 * Answers the desktop size from an installed function if there is one, else from the primary
 * screen's virtual size; without a screen the size is invalid.
 */
#include "modeler/shell/tes_desktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

std::function<QSize()>& source() {
  static std::function<QSize()> installed;
  return installed;
}

}  // namespace

QSize tes::desktopSize() {
  if (source()) return source()();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualSize() : QSize();
}

void tes::setDesktopSizeSource(std::function<QSize()> source_) { source() = std::move(source_); }
