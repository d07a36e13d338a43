/*
 * Computes the concentration that a rule gives an element, through functions of one shared
 * signature so that a rule can hold any of them in valueAt. Each reads its own part of the rule,
 * which must be filled in first: the linear one needs both elements and distance, the diffusion
 * one species, element1 and time. solveDiffusionTime inverts the diffusion profile, giving the age
 * for a wanted value.
 */
#include "tesSimulator/spatial/concentration_rule.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/volume_element.h"

#include <cmath>

namespace Tessura {

double constantProfile(const VolumeElement*, const ConcentrationRule* rule) { return rule->value1; }

double linearProfile(const VolumeElement* element, const ConcentrationRule* rule) {
  const tes::Vector3D<double> start = rule->element1->getPosition();
  const tes::Vector3D<double> along = rule->element2->getPosition() - start;
  // With distance the nonzero length of `along`, this is 0 at element1 and 1 at element2; halfway
  // between values 2 and 6 it is 0.5, giving 4. It is not clamped, so the gradient continues past
  // both ends.
  const double projection = (element->getPosition() - start).dot(along) / (rule->distance * rule->distance);
  const double value = rule->value1 + (rule->value2 - rule->value1) * projection;
  return value < 0.0 ? 0.0 : value;
}

double diffusionProfile(const VolumeElement* element, const ConcentrationRule* rule) {
  const double r = tes::distance(element->getPosition(), rule->element1->getPosition());
  const double d = rule->species->complex->diffusionCoefficient;
  return rule->value1 * (1.0 - std::erf(r / std::sqrt(d * 4.0 * rule->time)));
}

double solveDiffusionTime(double d, double distance, double cmax, double cmin) {
  if (distance < 1e-12) return 0.0;
  double lo = 1e-18;
  double step = 36000.0 - 1e-18;
  for (int i = 0; i < 10000; ++i) {
    step *= 0.5;
    const double mid = lo + step;
    const double f = (1.0 - std::erf(distance / std::sqrt(4.0 * d * mid))) * cmax - cmin;
    // The value rises with age, so a midpoint still at or below cmin moves lo up; otherwise the
    // halved step alone brings the next midpoint down.
    if (f <= 0.0) lo = mid;
    if (std::fabs(f / cmin) < 0.001) return lo;
  }
  return -1.0;
}

}  // namespace Tessura
