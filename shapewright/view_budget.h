#pragma once

#include <QString>

namespace tes {

// What the 3-D view's voxel maps may take. The size boxes stop at 90 voxels,
// but a file may hold a box whose maps would not fit in memory.
constexpr double kLargestViewMapBytes = 256.0 * 1024 * 1024;

// Empty when the view can show a box of this size, else the reason it cannot.
QString viewSizeRefusal(int width, int length, int height);

}  // namespace tes
