/*
 * Colours the slice viewer's points and answers where they lie and whether their elements share
 * regions. The colour updates and the free function all pass a value through clampUnit and then
 * scaleColor, so one scale serves them all. The updates do nothing until valueSet is true, and
 * getColor hands out the stored colour without recomputing it.
 */
#include "tesSimulator/gui/slice/point.h"

#include "tesSimulator/spatial/volume_element.h"

#include <cmath>

namespace Tessura {

namespace {

// Hue (1 - v) * 240 degrees, saturation 0.3, brightness 0.5, by the six-sector
// HSV formula. A value that is not a number falls through to black.
void scaleColor(double v, double& red, double& green, double& blue) {
  // Splits the hue into a sector number and a fraction. Clamped input gives h from 0 to 4: v =
  // 0.75 gives h = 1, so sector 1 with f = 0, q = 0.5 and the yellow (0.5, 0.5, 0.35).
  const double h = (1.0 - v) * 240.0 / 60.0;
  red = green = blue = 0.0;
  if (!std::isfinite(h) || h < 0.0 || h >= 6.0) return;
  const int i = static_cast<int>(h);
  const double f = h - i;
  const double S = 0.3;
  const double V = 0.5;
  const double p = V * (1.0 - S);
  const double q = V * (1.0 - S * f);
  const double t = V * (1.0 - S * (1.0 - f));
  switch (i) {
    case 0: red = V; green = t; blue = p; break;
    case 1: red = q; green = V; blue = p; break;
    case 2: red = p; green = V; blue = t; break;
    case 3: red = p; green = q; blue = V; break;
    case 4: red = t; green = p; blue = V; break;
    case 5: red = V; green = p; blue = q; break;
    default: break;
  }
}

// Comparisons with NaN are false, so NaN stays and colours black.
double clampUnit(double v) {
  if (v > 1.0) v = 1.0;
  if (v < 0.0) v = 0.0;
  return v;
}

}  // namespace

void valueToColor(double v, double& red, double& green, double& blue) {
  scaleColor(clampUnit(v), red, green, blue);
}

Point::Point() = default;

Point::Point(int x, int y, int z)
    : gridX(x), gridY(y), gridZ(z), posX(x), posY(y), posZ(z), sizeX(1.0), sizeY(1.0), sizeZ(1.0) {
  elements.resize(0);
}

void Point::getColor(double& red, double& green, double& blue) const {
  red = color[0];
  green = color[1];
  blue = color[2];
}

void Point::updateColor() {
  if (!valueSet) return;
  // The clamped value replaces the stored one; rawValue is left as it was.
  value = clampUnit(value);
  scaleColor(value, color[0], color[1], color[2]);
}

void Point::updateFaceColors() {
  if (!valueSet) return;
  for (int i = 0; i < 6; ++i) {
    faceValue[i] = clampUnit(faceValue[i]);
    scaleColor(faceValue[i], faceColor[i][0], faceColor[i][1], faceColor[i][2]);
  }
}

// Half-open bounds give a shared face to one neighbour only: with posX 2 and sizeX 1, x = 2 is
// inside and x = 3 is not. A point of size zero contains nothing.
bool Point::contains(double x, double y, double z) const {
  return posX <= x && x < posX + sizeX && posY <= y && y < posY + sizeY && posZ <= z && z < posZ + sizeZ;
}

bool Point::intersectsPlane(double a, double b, double c, double d, double scale) const {
  const double cx = posX * scale, cy = posY * scale, cz = posZ * scale;
  const double hx = sizeX * 0.5 * scale, hy = sizeY * 0.5 * scale, hz = sizeZ * 0.5 * scale;
  struct Corner {
    double x, y, z;
  };
  // Corner k has bit 0 for +x, bit 1 for +y, bit 2 for +z.
  Corner corners[8];
  for (int k = 0; k < 8; ++k)
    corners[k] = {cx + ((k & 1) ? hx : -hx), cy + ((k & 2) ? hy : -hy), cz + ((k & 4) ? hz : -hz)};
  const double tolerance = sizeX / 3.0;
  auto side = [&](const Corner& p) { return a * p.x + b * p.y + c * p.z + d; };
  // The twelve edges join corners that differ in exactly one bit.
  for (int k = 0; k < 8; ++k) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Starting only from the corner without the bit visits each edge once.
      if (k & bit) continue;
      const double m1 = side(corners[k]);
      const double m2 = side(corners[k | bit]);
      // Opposite signs put the plane between the two corners. A corner exactly on the plane makes
      // the product zero, which the tolerance test below catches.
      if (m1 * m2 < 0.0) return true;
      if (std::fabs(m1) <= tolerance || std::fabs(m2) <= tolerance) return true;
    }
  }
  return false;
}

void Point::copyFrom(const Point& other) {
  gridX = other.gridX;
  gridY = other.gridY;
  gridZ = other.gridZ;
  posX = other.posX;
  posY = other.posY;
  posZ = other.posZ;
  sizeX = other.sizeX;
  sizeY = other.sizeY;
  sizeZ = other.sizeZ;
  gridSizeX = other.gridSizeX;
  gridSizeY = other.gridSizeY;
  gridSizeZ = other.gridSizeZ;
  element = other.element;
  value = other.value;
  valueSet = other.valueSet;
  rawValue = other.rawValue;
}

bool Point::elementsShareRegions() const {
  if (elements.empty()) return true;
  const VolumeElement* first = elements.front();
  for (const VolumeElement* e : elements) {
    // With equal counts, checking one direction is enough to prove the same set, provided no list
    // names a region twice.
    if (e->regionList().size() != first->regionList().size()) return false;
    for (const SpatialRegion* region : first->regionList())
      if (!e->isInRegion(region)) return false;
  }
  return true;
}

}  // namespace Tessura
