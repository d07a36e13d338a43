/*
 * Decodes a stored icon's bytes in memory, with PNG named as their format.
 */
#include "modeldb/db/stored_picture.h"

namespace tes::db {

QImage storedPicture(const QByteArray& bytes) { return QImage::fromData(bytes, "PNG"); }

}  // namespace tes::db
