#pragma once

// Saves what a widget shows as <build>/modeler/tests/screenshots/<name>.png,
// for a look by eye; answers the path (empty when it could not be written).
// Users define TES_SCREENSHOT_DIR.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tes::test {

inline QString savePageScreenshot(QWidget& widget, const QString& name) {
  const QString dir = QStringLiteral(TES_SCREENSHOT_DIR "/screenshots");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  QApplication::processEvents();
  return widget.grab().save(path) ? path : QString();
}

}  // namespace tes::test
