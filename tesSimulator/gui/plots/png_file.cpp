#include "tesSimulator/gui/plots/png_file.h"

#include "common/complete_file_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace Tessura {

bool writePngFile(const QImage& image, const QString& path, QString& reason) {
  // Opened first: a place that cannot take the file is named even when there
  // is no picture to put there.
  tes::CompleteFileWriter file(path);
  if (!file.open()) {
    reason = file.errorString();
    return false;
  }
  if (image.isNull()) {
    reason = QStringLiteral("there is no picture to write");
    return false;
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter encoder(&buffer, "png");
  if (!encoder.write(image)) {
    reason = encoder.errorString();
    return false;
  }
  if (file.write(png) && file.commit()) return true;
  reason = file.errorString();
  return false;
}

}  // namespace Tessura
