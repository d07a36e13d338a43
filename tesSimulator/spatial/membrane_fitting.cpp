// Fits the geometry of a linked membrane to circles through nearby elements,
// so the chemistry sees a smooth surface instead of square faces: per
// element and in-plane direction a signed curvature radius, the arc lengths
// to the neighbours, the extent, the tangent; then area, normal and the
// averaged edge lengths and centre distances of the lateral links.

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <algorithm>
#include <cmath>

namespace Tessura {

namespace {
using Vec = tes::Vector3D<double>;

constexpr double kFlatRadius = 1e307;
constexpr double kNearlyStraight = 0.995;

double clampedAcos(double cosine) { return std::acos(std::clamp(cosine, -1.0, 1.0)); }

MembraneElement* across(const MembraneElement* element, int edge) {
  const MembranePolygon* polygon = element->polygon.edgeNeighbours[static_cast<std::size_t>(edge)];
  return polygon == nullptr ? nullptr : polygon->owner;
}

double cubeEdge(const MembraneElement* element) {
  const VolumeElement* inner = element->innerElement;
  return inner->isCube ? static_cast<const Cube*>(inner)->planeEdgeLengths[0] : std::cbrt(inner->volume);
}

// One walker through the quad mesh: straight on across the edge opposite
// the one it entered by, counting steps that stay on one cube.
struct Walker {
  MembraneElement* at;
  MembraneElement* previous = nullptr;
  int exitEdge;
  const VolumeElement* referenceCube;
  int sameCube = 0;
  int steps = 0;

  bool step() {
    MembraneElement* next = across(at, exitEdge);
    if (next == nullptr) return false;
    const int entered = at->polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(exitEdge)];
    previous = at;
    at = next;
    exitEdge = (entered + 2) % 4;
    const bool onReference = next->innerElement == referenceCube;
    if (steps == 0) {
      sameCube = onReference ? 1 : 0;
    } else if (onReference) {
      ++sameCube;
    } else {
      sameCube = 0;
      referenceCube = next->innerElement;
    }
    ++steps;
    return true;
  }
};

// Centre and radius of the circle through a, p and b.
void circumcircle(const Vec& a, const Vec& p, const Vec& b, Vec* centre, double* radius) {
  const Vec u = a - p;
  const Vec v = p - b;
  const Vec w = b - a;
  const double cr = u.cross(v).norm();
  const double denominator = 2.0 * cr * cr;
  *centre = a * (v.dot(v) * -u.dot(w) / denominator) + p * (w.dot(w) * -u.dot(v) / denominator) +
            b * (u.dot(u) * -v.dot(w) / denominator);
  *radius = u.norm() * v.norm() * w.norm() / (2.0 * cr);
}

double cosineAt(const Vec& centre, const Vec& p, const Vec& q) {
  const Vec toP = p - centre;
  const Vec toQ = q - centre;
  return toP.dot(toQ) / (toP.norm() * toQ.norm());
}

// Extent of an element along one of its edges, and its arc length towards it.
double extentAlong(const MembraneElement* element, int edge) {
  return element->meanArcLength[edge % 2 == 0 ? 1u : 0u];
}
double arcToward(const MembraneElement* element, int edge) {
  return edge < 2 ? element->arcLengthBack[static_cast<std::size_t>(edge)]
                  : element->arcLengthFore[static_cast<std::size_t>(edge - 2)];
}
}  // namespace

void CubicGridRegion::fitMembraneGeometry() {
  if (smoothingRange == 0 || !membrane) return;
  const std::vector<MembraneElement*>& elements = membrane->elementList();
  for (MembraneElement* element : elements) {
    element->previousArea = element->area;
    element->area = 0.0;
  }
  for (MembraneElement* element : elements) fitElement(element, smoothingRange);
  for (MembraneElement* element : elements) {
    for (int e = 0; e < 4; ++e) {
      const MembraneElement* other = across(element, e);
      if (other == nullptr) continue;
      const int g = element->polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(e)];
      const std::size_t i = static_cast<std::size_t>(e);
      element->averagedEdgeLength[i] = (extentAlong(element, e) + extentAlong(other, g)) / 2;
      element->averagedCentreDistance[i] = (arcToward(element, e) + arcToward(other, g)) / 2;
    }
  }
}

void CubicGridRegion::fitElement(MembraneElement* element, int range) {
  MembranePolygon& polygon = element->polygon;
  if (range == 1) {
    element->computeCurvature(0);
    element->computeCurvature(1);
    element->area = element->meanArcLength[0] * element->meanArcLength[1];
    polygon.normal = polygon.tangents[0].cross(polygon.tangents[1]);
    return;
  }
  fitDirection(element, 0, range);
  fitDirection(element, 1, range);
  element->area = element->meanArcLength[0] * element->meanArcLength[1];
  polygon.normal = polygon.tangents[0].cross(polygon.tangents[1]);
  if (polygon.normal.dot(element->innerElement->getPosition() - element->position) > 0.0) polygon.normal *= -1.0;
}

void CubicGridRegion::fitDirection(MembraneElement* element, int b, int range) {
  const std::size_t i = static_cast<std::size_t>(b);
  const Vec p = element->position;
  MembraneElement* forwardEnd = element;
  MembraneElement* backwardEnd = element;
  int steps = range;
  bool ownFit = false;
  for (bool restart = true; restart;) {
    restart = false;
    Walker forward{element, nullptr, b, element->innerElement};
    Walker backward{element, nullptr, b + 2, element->innerElement};
    forwardEnd = backwardEnd = element;
    for (int s = 0; s < steps; ++s) {
      if (!forward.step() || !backward.step()) break;
      if (forward.at == backward.at || forward.at == backward.previous) {
        steps /= 2;
        if (steps > 1) restart = true;
        break;
      }
      forwardEnd = forward.at;
      backwardEnd = backward.at;
      if (forward.sameCube > 1 || backward.sameCube > 1) {
        // The walk circles one cube.
        if (forwardEnd != element && backwardEnd != element && steps > 3) {
          steps -= 2;
          restart = true;
        } else {
          ownFit = true;
        }
        break;
      }
    }
  }
  // Without a completed step there is no wider circle to fit.
  if (ownFit || forwardEnd == element || backwardEnd == element) {
    element->computeCurvature(b);
    return;
  }

  const Vec a = forwardEnd->position;
  const Vec bEnd = backwardEnd->position;
  const double h = cubeEdge(element);
  const MembraneElement* nearBack = across(element, b);
  const MembraneElement* nearFore = across(element, b + 2);
  if ((a - p).cross(p - bEnd).norm() > 0.01 * h * h) {
    Vec centre;
    double radius = 0.0;
    circumcircle(a, p, bEnd, &centre, &radius);
    element->curvatureRadius[i] = (centre - p).dot(element->innerElement->getPosition() - p) >= 0.0 ? radius : -radius;
    // The arc to a direct neighbour, or the arc to the walk's end shared
    // over its steps when the neighbour lies too close to P on the circle.
    auto arcLength = [&](const MembraneElement* neighbour, const Vec& end, double* out) {
      const double k = cosineAt(centre, p, neighbour->position);
      if (std::fabs(k) < kNearlyStraight) {
        *out = clampedAcos(k) * radius;
        return true;
      }
      const double kEnd = cosineAt(centre, p, end);
      if (std::fabs(kEnd) < kNearlyStraight) {
        *out = clampedAcos(kEnd) * radius / steps;
        return true;
      }
      return false;
    };
    if (!arcLength(nearBack, a, &element->arcLengthBack[i]) || !arcLength(nearFore, bEnd, &element->arcLengthFore[i]))
      element->computeCurvature(b);
  } else {
    element->arcLengthBack[i] = tes::distance(p, nearBack->position);
    element->arcLengthFore[i] = tes::distance(p, nearFore->position);
    element->curvatureRadius[i] = kFlatRadius;
  }
  element->meanArcLength[i] = (element->arcLengthBack[i] + element->arcLengthFore[i]) / 2;
  const Vec chord = bEnd - a;
  element->polygon.tangents[i] = chord / chord.norm();
}

}  // namespace Tessura
