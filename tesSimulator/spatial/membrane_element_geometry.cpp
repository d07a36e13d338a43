// The curve of the membrane through an element and its two neighbours in
// one lateral direction: signed radius, arc lengths and tangent, used by
// lateral diffusion.

#include "tesSimulator/spatial/cube.h"

#include "common/diagnostics.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <algorithm>
#include <cmath>

namespace Tessura {

namespace {
using Vec = tes::Vector3D<double>;

// acos of a cosine computed from rounded vectors: nearly collinear points can
// push it a hair past +-1, where acos has no value.
double clampedAcos(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

double gridConstantOf(const VolumeElement* element) {
  if (element->isCube) return static_cast<const Cube*>(element)->planeEdgeLengths[0];
  return std::cbrt(element->volume);
}
}  // namespace

void MembraneElement::computeCurvature(int d) {
  if (d > 1) {
    tes::diag::errorAt(Q_FUNC_INFO, QStringLiteral("direction %1 is not 0 or 1").arg(d));
    return;
  }
  const std::size_t i = static_cast<std::size_t>(d);
  const double h = gridConstantOf(innerElement);
  const Vec r = position;
  const Vec q = polygon.edgeNeighbours[i]->owner->position;
  const Vec s = polygon.edgeNeighbours[i + 2]->owner->position;
  arcLengthBack[i] = (r - q).norm();
  arcLengthFore[i] = (r - s).norm();
  const Vec u = q - r;
  const Vec v = r - s;
  const Vec w = s - q;
  const double cr = u.cross(v).norm();
  if (cr > 0.01 * h * h) {
    // Circumcentre in barycentric form, and circumradius.
    const double denominator = 2.0 * cr * cr;
    const Vec centre = q * (v.dot(v) * -u.dot(w) / denominator) + r * (w.dot(w) * -u.dot(v) / denominator) +
                       s * (u.dot(u) * -v.dot(w) / denominator);
    const double radius = u.norm() * v.norm() * w.norm() / (2.0 * cr);
    const double sign = (centre - r).dot(innerElement->getPosition() - r) < 0.0 ? -1.0 : 1.0;
    curvatureRadius[i] = sign * radius;
    const Vec toR = centre - r;
    const Vec toQ = centre - q;
    const Vec toS = centre - s;
    arcLengthBack[i] = std::fabs(radius * clampedAcos(toQ.dot(toR) / (toR.norm() * toQ.norm())));
    arcLengthFore[i] = std::fabs(radius * clampedAcos(toS.dot(toR) / (toR.norm() * toS.norm())));
  } else {
    curvatureRadius[i] = 1e307;
  }
  meanArcLength[i] = (arcLengthBack[i] + arcLengthFore[i]) * 0.5;
  polygon.tangents[i] = w / w.norm();
}

}  // namespace Tessura
