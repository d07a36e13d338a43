#pragma once
// Saves a picture of a widget for a person to look at.
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace Tessura::test {

inline QImage saveShot(QWidget& widget, const QString& name) {
  QDir().mkpath(QStringLiteral(TES_SLICE_SHOT_DIR));
  const QImage image = widget.grab().toImage();
  image.save(QStringLiteral(TES_SLICE_SHOT_DIR "/") + name + QStringLiteral(".png"));
  return image;
}

}  // namespace Tessura::test
