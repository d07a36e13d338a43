#pragma once
// A concentration a region imposes on one complex species in its volume
// elements: applied at once and again to every element that joins the
// region. The kinds (constant, linear gradient, diffusion front) differ only
// in the value function.

namespace Tessura {

class VolumeElement;
struct SpeciesNode;
struct ConcentrationRule;

using ConcentrationProfile = double (*)(const VolumeElement* element, const ConcentrationRule* rule);

struct ConcentrationRule {
  SpeciesNode* species = nullptr;
  ConcentrationProfile valueAt = nullptr;
  double value1 = 0.0;
  double value2 = 0.0;
  VolumeElement* element1 = nullptr;
  VolumeElement* element2 = nullptr;
  double distance = 0.0;
  double time = 0.0;
};

// value1 everywhere.
double constantProfile(const VolumeElement* element, const ConcentrationRule* rule);
// From value1 at element1 to value2 at element2 along their line, by the
// projection of the element's position on it; never below 0.
double linearProfile(const VolumeElement* element, const ConcentrationRule* rule);
// A front of age `time` spreading from element1 with value1 at its source:
// value1 (1 - erf(r / sqrt(4 D time))), D the complex's diffusion coefficient.
double diffusionProfile(const VolumeElement* element, const ConcentrationRule* rule);

// The age t at which such a front with source value cmax has the value cmin
// at distance L (bisection over 1e-18 to 36000); 0 for L below 1e-12, -1
// when no age reaches cmin to 0.1 %.
double solveDiffusionTime(double diffusionCoefficient, double distance, double cmax, double cmin);

}  // namespace Tessura
