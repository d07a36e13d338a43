#pragma once

#include <QString>

class QImage;

namespace Tessura {

// Writes an image as a PNG file that is whole or not there at all: the
// image is encoded in memory and put in place by the complete-file writer,
// so a full disk or a size limit leaves no cut file, and an older file of
// that name stays as it was. False with the reason, in the system's words
// ("No space left on device"), when the file could not be written.
bool writePngFile(const QImage& image, const QString& path, QString& reason);

}  // namespace Tessura
