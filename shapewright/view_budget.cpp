/*
 * Turns the memory estimate for a box's voxel maps into either an empty string or a message giving
 * the reason for refusal.
 */
#include "shapewright/view_budget.h"

#include "shapewright/cell_scene.h"

namespace tes {

QString viewSizeRefusal(int width, int length, int height) {
  constexpr double mebibyte = 1024.0 * 1024;
  const double bytes = CellScene::mapBytes(width, length, height);
  // A box that needs exactly the limit is still accepted; only more is refused.
  if (bytes <= kLargestViewMapBytes) return QString();
  return QStringLiteral("The box of %1 x %2 x %3 voxels is too large to be shown: its view would need %4 MiB, "
                        "more than the %5 MiB the designer allows.")
      .arg(width)
      .arg(length)
      .arg(height)
      .arg(QString::number(bytes / mebibyte, 'f', 0))
      .arg(QString::number(kLargestViewMapBytes / mebibyte, 'f', 0));
}

}  // namespace tes
