#pragma once
// The bytes of a stored icon (column imageData of iconImage) as a picture.
// Every reader takes them here: the icon cache that shows them, the redraw
// that keeps the icons it cannot read, and the check of the model file's
// values, so that all agree on which bytes are a picture.

#include <QByteArray>
#include <QImage>

namespace tes::db {

// Netwright stores its icons as PNG pictures: the picture the bytes hold,
// a null image where they hold none (empty bytes included).
QImage storedPicture(const QByteArray& bytes);

}  // namespace tes::db
