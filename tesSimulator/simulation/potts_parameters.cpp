/*
 * Supplies the neutral defaults of the pluggable energy terms and turns a model's binding pair
 * into a term that holds its own copies of the names, so it does not depend on the model records
 * afterwards.
 */
#include "tesSimulator/simulation/potts_parameters.h"

#include "modeldb/model/model_records.h"

namespace Tessura {

double PottsTerm::neighbourMoveEnergy(VolumeElement* /*element*/, int /*direction*/) { return 0.0; }
double PottsTerm::elementEnergy(VolumeElement* /*element*/) { return 0.0; }

BindingTerm::BindingTerm(const ModelBindingPair& pair, double strength) : strength(strength) {
  // Fills slot k of the arrays. A missing component, molecule, site or name gives an empty text,
  // since a std::string must not be built from null.
  const auto side = [this](int k, const ModelMcp* component, int componentIndex, const ModelBst* site, int siteIndex) {
    const auto text = [](const char* name) { return name ? std::string(name) : std::string(); };
    molecules[k] = component && component->mol ? text(component->mol->name) : std::string();
    componentName[k] = component ? text(component->name) : std::string();
    siteName[k] = site ? text(site->name) : std::string();
    components[k] = componentIndex;
    sites[k] = siteIndex;
  };
  side(0, pair.component1, pair.component1Pos, pair.site1, pair.site1Pos);
  side(1, pair.component2, pair.component2Pos, pair.site2, pair.site2Pos);
}

bool BindingTerm::operator==(const BindingTerm& other) const {
  for (int k = 0; k < 2; ++k) {
    // Strength and the component and site names are not compared: the same pair with strengths 1
    // and 5 is equal.
    if (molecules[k] != other.molecules[k] || components[k] != other.components[k] || sites[k] != other.sites[k]) {
      return false;
    }
  }
  return true;
}

}  // namespace Tessura
