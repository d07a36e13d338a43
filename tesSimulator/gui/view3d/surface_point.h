#pragma once
// The display point of one volume element as the cell boxes draw it: grid
// indices, centre, extent, the element, the stored colour and six face
// colours, and the display value (0..1) that colours it.

#include "tesSimulator/gui/view3d/view_rules.h"

#include <array>

namespace Tessura {

class VolumeElement;

struct SurfacePoint {
  // With colourFromValue set: clamps displayValue to 0..1 in place and
  // takes its colour from the muted scale; otherwise nothing.
  void updateColor();
  // The same for each face value and face colour.
  void updateFaceColors();

  int i = 0, j = 0, k = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  double extentX = 0.0, extentY = 0.0, extentZ = 0.0;
  VolumeElement* element = nullptr;
  // Faces as the sides of a cube: 0 +x, 1 -x, 2 +z, 3 -z, 4 -y, 5 +y.
  std::array<RgbColor, 6> faceColors{};
  std::array<double, 6> faceValues{};
  RgbColor color{0.5, 0.5, 0.5};
  bool colourFromValue = false;
  double displayValue = 0.0;
  double value = 0.0;
};

}  // namespace Tessura
