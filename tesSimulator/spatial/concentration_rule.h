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

}  // namespace Tessura
