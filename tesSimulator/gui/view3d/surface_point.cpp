/*
 * Refreshes stored colours from their values, writing the clamped value back, so the caller's
 * original number is lost.
 */
#include "tesSimulator/gui/view3d/surface_point.h"

#include <algorithm>
#include <cmath>

namespace Tessura {

namespace {

// NaN is tested first because std::clamp would return it unchanged.
double clampInPlace(double& value) {
  value = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
  return value;
}

}  // namespace

void SurfacePoint::updateColor() {
  if (!colourFromValue) return;
  color = mutedValueColor(clampInPlace(displayValue));
}

void SurfacePoint::updateFaceColors() {
  if (!colourFromValue) return;
  for (std::size_t f = 0; f < faceValues.size(); ++f) faceColors[f] = mutedValueColor(clampInPlace(faceValues[f]));
}

}  // namespace Tessura
