#include "geometry/source_term.h"

#include <cmath>

namespace tes {

SourceTerm::SourceTerm() : sourceId(newGeometryId()) {}

SourceTerm::SourceTerm(const Vector3D<float>& position) : SourceTerm(position, 2.0f) {}

SourceTerm::SourceTerm(const Vector3D<float>& position, float radius)
    : position(position), radius(radius), sourceId(newGeometryId()) {}

float SourceTerm::valueAt(const Vector3D<float>& p, bool compact) const {
  const float d = distance(position, p);
  if (compact) {
    // Radius 0 makes q infinite (or NaN at d = 0); both fail the test.
    const float q = d / std::fabs(radius);
    if (!(q < 1.0f)) return 0.0f;
    float v = 1.0f - q * q;
    v = v * v;
    return radius > 0.0f ? v : -v;
  }
  // The small constant keeps the centre finite; it is taken in double.
  return static_cast<float>(std::fabs(radius) * radius / (d * d + 0.001));
}

SourceTerm* SourceTerm::clone() const { return new SourceTerm(position, radius); }

LabeledSourceTerm::LabeledSourceTerm(const Vector3D<float>& position, float radius)
    : SourceTerm(position, radius) {}

LabeledSourceTerm::LabeledSourceTerm(const Vector3D<float>& position, float radius, const std::string& label)
    : SourceTerm(position, radius), label(label) {}

LabeledSourceTerm* LabeledSourceTerm::clone() const {
  return new LabeledSourceTerm(getPosition(), getRadius(), label);
}

}  // namespace tes
