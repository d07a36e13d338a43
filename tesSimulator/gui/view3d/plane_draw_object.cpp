/*
 * Works out a square patch on a plane once, in the constructor, and turns it into a single quad on
 * each draw. The normal is brought to unit length, two perpendicular unit axes are derived from
 * it, and the corners are set out along both axes from the plane's point nearest the origin.
 */
#include "tesSimulator/gui/view3d/plane_draw_object.h"

#include <cmath>

namespace Tessura {

namespace {

constexpr double kZero = 5e-6;

bool isZero(double v) { return std::fabs(v) < kZero; }

// Needs a vector of nonzero length; a zero one would give NaN components.
std::array<double, 3> unit(const std::array<double, 3>& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

// A vector perpendicular to the normal, chosen by which components vanish.
std::array<double, 3> perpendicularTo(double nx, double ny, double nz) {
  // Two components are set to 1 and the third is solved from a zero dot product: for (1/3, 2/3,
  // 2/3) it is -1 / (2/3) = -1.5. The branches below divide only by components that passed the
  // zero test.
  if (!isZero(nx) && !isZero(ny) && !isZero(nz)) return {1.0, 1.0, -(nx + ny) / nz};
  if (isZero(nx)) {
    if (isZero(ny)) return {1.0, 1.0, 0.0};
    if (isZero(nz)) return {1.0, 0.0, 1.0};
    return {1.0, 1.0, -ny / nz};
  }
  if (!isZero(ny)) return {1.0, -nx / ny, 1.0};
  if (isZero(nz)) return {0.0, 1.0, 1.0};
  return {1.0, 1.0, -nx / nz};
}

ScenePoint toFloats(const std::array<double, 3>& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

}  // namespace

PlaneDrawObject::PlaneDrawObject(double nx, double ny, double nz, double dist, double scale_, double size)
    : normal(unit({nx, ny, nz})), offset(scale_ * dist), scale(scale_), halfSize(size / 2.0) {
  const std::array<double, 3> u = unit(perpendicularTo(normal[0], normal[1], normal[2]));
  axisU = toFloats(u);
  const std::array<double, 3> n = normal;
  const std::array<double, 3> v =
      unit({n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]});
  axisV = toFloats(v);
  const double uLength = std::sqrt(double(axisU[0]) * axisU[0] + double(axisU[1]) * axisU[1] +
                                   double(axisU[2]) * axisU[2]);
  const double l = std::fabs(std::sqrt(halfSize) / (2.0 * uLength) + 1.0);
  std::array<double, 3> centre{};
  for (std::size_t c = 0; c < 3; ++c) centre[c] = offset * normal[c];
  auto corner = [&](const ScenePoint& axis, double sign) {
    ScenePoint p{};
    for (std::size_t c = 0; c < 3; ++c) p[c] = static_cast<float>(centre[c] + sign * l * axis[c]);
    return p;
  };
  // Opposite corners are neighbours in this array, so draw has to take them as 0, 2, 1, 3; in
  // plain index order the quad would cross itself.
  corners = {corner(axisU, 1.0), corner(axisU, -1.0), corner(axisV, 1.0), corner(axisV, -1.0)};
}

vtkSmartPointer<vtkPolyData> PlaneDrawObject::draw() {
  PolyDataBuilder builder;
  // Around the square: +U, +V, -U, -V.
  builder.addQuad({corners[0], corners[2], corners[1], corners[3]}, toFloats(normal), RgbColor{0.35, 0.26, 0.26});
  return builder.finish();
}

}  // namespace Tessura
