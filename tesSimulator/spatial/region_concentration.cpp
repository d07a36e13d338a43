// Concentrations a region imposes on its elements (constant values, linear
// and diffusion-front gradients, kept as rules for elements that join
// later) and region-level amounts.

#include "modeldb/network/molecule_complex.h"

#include "common/diagnostics.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <cmath>

namespace Tessura {

namespace {
// Callers' texts may start with a line break, which is trimmed here. It returns nothing, so the
// void setters can report and leave in one statement.
void printLine(const char* text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(QString::fromLatin1(text).trimmed());
}

bool isMembraneBound(const MoleculeComplex* complex) { return complex->outerMembrane || complex->innerMembrane; }
}  // namespace

// Looks the name up first and activates it only when it is missing, then looks again. The result
// is null without an ODE system, a network or a name, or when activation yields no complex, so
// callers test it before they change anything.
MoleculeComplex* SpatialRegion::findOrActivateComplex(const char* name) const {
  OdeSystem* ode = structure->odeSystem();
  if (ode == nullptr || ode->network() == nullptr || name == nullptr) return nullptr;
  ReactionNetwork* network = ode->network();
  MoleculeComplex* complex = network->getComplex(name);
  if (complex == nullptr) {
    network->activateComplex(name);
    complex = network->getComplex(name);
    // A newly activated complex enlarges the network, so the ODE system's species nodes must grow
    // with it before speciesNodeFor asks for one.
    if (complex != nullptr) ode->growSpeciesNodes();
  }
  return complex;
}

// Needs an ODE system and does not test for it; the setters call this only after
// findOrActivateComplex has returned a complex, which proves there is one.
SpeciesNode* SpatialRegion::speciesNodeFor(MoleculeComplex* complex) const {
  OdeSystem* ode = structure->odeSystem();
  SpeciesNode* node = ode->speciesNode(complex);
  if (node == nullptr) {
    ode->addSpeciesNode(complex, true);
    node = ode->speciesNode(complex);
  }
  return node;
}

// The list owns each rule through its own pointer, so the address returned stays valid when the
// list grows, until the rule is removed. The caller must fill in the values before applying it.
ConcentrationRule* SpatialRegion::appendRule(SpeciesNode* node, ConcentrationProfile profile) {
  rules.push_back(std::make_unique<ConcentrationRule>());
  ConcentrationRule* rule = rules.back().get();
  rule->species = node;
  rule->valueAt = profile;
  return rule;
}

// Evaluates the profile once for each volume element and each borrowed layer and writes the result
// as a concentration. The rule needs its species and profile set; whether it is also stored in the
// list makes no difference here.
void SpatialRegion::applyRule(const ConcentrationRule& rule) {
  MoleculeComplex* complex = rule.species->complex;
  for (VolumeElement* element : volumeElements) element->setMoleculeComplexConc(complex, rule.valueAt(element, &rule));
  for (int i = 0; i < borrowedLayerCount; ++i) {
    VolumeElement* layer = borrowedLayerElement(i);
    layer->setMoleculeComplexConc(complex, rule.valueAt(layer, &rule));
  }
}

// Called after the values are written; without an ODE system it does nothing.
void SpatialRegion::markOdeChanged() const {
  if (OdeSystem* ode = structure->odeSystem()) ode->markConcentrationsSet();
}

// The marking reaches beyond the region's own elements: membrane elements and direct neighbours
// have reactions or diffusion coupled to the species, and their terms must be rebuilt as well. An
// element may be marked several times.
void SpatialRegion::markRuleElementsChanged() const {
  auto mark = [](VolumeElement* element) {
    element->markChemistryChanged();
    for (MembraneElement* side : element->membraneElementSlots())
      if (side != nullptr) side->markChemistryChanged();
    for (const VolumeNeighbour& neighbour : element->neighbourList()) neighbour.other->markChemistryChanged();
  };
  for (VolumeElement* element : volumeElements) mark(element);
  for (int i = 0; i < borrowedLayerCount; ++i) mark(borrowedLayerElement(i));
}

// Returns the first rule whose species is this very complex, or null when it is not held. The list
// keeps ownership, so the pointer must not outlive the rule.
const ConcentrationRule* SpatialRegion::ruleFor(const MoleculeComplex* complex) const {
  for (const auto& rule : rules)
    if (rule->species != nullptr && rule->species->complex == complex) return rule.get();
  return nullptr;
}

// Writes one value everywhere in the region; with `keepConstant` it also stores a rule, so the
// species stays held. Without it an earlier rule is still removed, which sets the species free
// from the new value.
void SpatialRegion::setConcentration(const char* name, double value, bool keepConstant) {
  MoleculeComplex* complex = findOrActivateComplex(name);
  if (complex == nullptr) return;
  // The old rule goes first so that a species does not end up with two. No reset to zero is
  // needed, as new values follow at once.
  removeConcentrationRule(name, false);
  SpeciesNode* node = speciesNodeFor(complex);
  // A local rule lets applyRule serve both cases, kept or not. The braces rely on species, profile
  // and first value being the first three fields of ConcentrationRule, in that order.
  ConcentrationRule applied{node, constantProfile, value};
  if (keepConstant) appendRule(node, constantProfile)->value1 = value;
  applyRule(applied);
  markOdeChanged();
}

void SpatialRegion::setConstantConcentration(const char* name, double value) { setConcentration(name, value, true); }

// The equality test comes first, so equal values become a constant even when both elements are the
// same one. Otherwise the rule keeps both elements for later evaluation, and they must live as
// long as it does.
void SpatialRegion::setLinearGradient(const char* name, double value1, double value2, VolumeElement* element1,
                                      VolumeElement* element2) {
  if (value1 == value2) return setConstantConcentration(name, value1);
  const double distance = tes::distance(element1->getPosition(), element2->getPosition());
  // Between an element and itself there is no direction: every value would be NaN.
  if (distance == 0.0) return printLine("\ncannot set gradient: the two elements lie at the same place");
  MoleculeComplex* complex = findOrActivateComplex(name);
  if (complex == nullptr) return;
  removeConcentrationRule(name, false);
  ConcentrationRule* rule = appendRule(speciesNodeFor(complex), linearProfile);
  rule->value1 = value1;
  rule->value2 = value2;
  rule->element1 = element1;
  rule->element2 = element2;
  rule->distance = distance;
  // The rule must be complete at this point, because the profile reads its values, elements and
  // distance.
  applyRule(*rule);
  markOdeChanged();
}

// Shapes the gradient like a diffusion front starting at the element with the larger value.
// Positions are read before the values are compared, so both elements must exist even when the
// values are equal, unlike in setLinearGradient.
void SpatialRegion::setDiffusionGradient(const char* name, double value1, double value2, VolumeElement* element1,
                                         VolumeElement* element2) {
  const double distance = tes::distance(element1->getPosition(), element2->getPosition());
  if (value1 == value2) return setConstantConcentration(name, value1);
  // The order of the arguments is free. With value1 = 2 and value2 = 5, element2 becomes the
  // source, cmax is 5 and cmin is 2, and the elements are swapped in the rule below.
  const bool firstIsSource = value1 > value2;
  const double cmax = firstIsSource ? value1 : value2;
  const double cmin = firstIsSource ? value2 : value1;
  MoleculeComplex* complex = findOrActivateComplex(name);
  if (complex == nullptr) return;
  // Without a positive age the profile is NaN at the source or everywhere:
  // refuse before anything changes.
  if (distance < 1e-12) return printLine("\ncannot set gradient: the two elements lie at the same place");
  // Finds the age at which the front has the value cmin at this distance; a result of zero or less
  // means there is none.
  const double time = solveDiffusionTime(complex->diffusionCoefficient, distance, cmax, cmin);
  if (time <= 0.0)
    return printLine("\ncannot set diffusion gradient: no front reaches the smaller value at the other element");
  // Reached only once the new gradient is known to be possible, so a refused call leaves the old
  // rule in force.
  removeConcentrationRule(name, false);
  ConcentrationRule* rule = appendRule(speciesNodeFor(complex), diffusionProfile);
  rule->value1 = cmax;
  rule->value2 = cmin;
  rule->element1 = firstIsSource ? element1 : element2;
  rule->element2 = firstIsSource ? element2 : element1;
  rule->distance = distance;
  rule->time = time;
  applyRule(*rule);
  markOdeChanged();
}

// Releases a species from its rule. With `reset` its concentration is also set to zero, but only
// if a rule was found: a species that was not held keeps its values.
void SpatialRegion::removeConcentrationRule(const char* name, bool reset) {
  OdeSystem* ode = structure->odeSystem();
  if (ode == nullptr || ode->network() == nullptr || name == nullptr) return;
  MoleculeComplex* complex = ode->network()->getComplex(name);
  if (complex == nullptr) return;
  SpeciesNode* node = ode->speciesNode(complex);
  if (node == nullptr) return;
  bool found = false;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i]->species != node) continue;
    // The last rule moves in and is not examined again.
    rules[i] = std::move(rules.back());
    // If the match is itself the last rule, it is moved onto itself, which leaves a unique_ptr
    // intact, and is then dropped here.
    rules.pop_back();
    found = true;
  }
  if (!found) return;
  ode->markConcentrationsSet();
  // The element terms still treat the species as held (its terms in the
  // held lists, its factor 0): once released, every reaction and the
  // diffusion of the species must be built for an integrated variable again,
  // or the amounts are no longer conserved.
  markRuleElementsChanged();
  if (!reset) return;
  for (VolumeElement* element : volumeElements) {
    element->setMoleculeComplexConc(complex, 0.0);
    // Layers at the faces are not volume elements of the region, so they are reached through the
    // interfaces; the borrowed ones follow in a loop of their own.
    for (VolumeInterface* face : element->interfaceSlots())
      if (face != nullptr && face->layerElement() != nullptr) face->layerElement()->setMoleculeComplexConc(complex, 0.0);
  }
  for (int i = 0; i < borrowedLayerCount; ++i) borrowedLayerElement(i)->setMoleculeComplexConc(complex, 0.0);
}

// Writes the volume elements alone: no rule is stored or removed, layers are left as they are, and
// the ODE system is not told. A caller that needs those effects uses setConcentration.
void SpatialRegion::setConcentrationInElements(MoleculeComplex* complex, double value) {
  for (VolumeElement* element : volumeElements) element->setMoleculeComplexConc(complex, value);
}

// Concentration times volume is summed before the conversion to molecules, and the fraction is cut
// off only at the end: three elements with 0.4 molecules each give 1, not 0.
double SpatialRegion::getMoleculeAmount(const char* typeName) const {
  double sum = 0.0;
  for (const VolumeElement* element : volumeElements) sum += element->getMoleculeConc(typeName) * element->volume;
  return std::trunc(sum * kAvogadroElement * kLitresPerCubicMetre);
}

// Concentrations here are per area, so no conversion to litres is needed. Elements without
// chemistry add nothing.
double SpatialRegion::getMembraneMoleculeAmount(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneElement* element : membraneElements)
    if (element->existingChemistry() != nullptr) sum += element->getMoleculeConc(typeName) * element->area;
  return std::trunc(sum * kAvogadroTotal);
}

// Adds up volume elements, active layers at the membrane and the membrane elements, without
// rounding.
double SpatialRegion::getComplexAmount(MoleculeComplex* complex) const {
  double sum = 0.0;
  for (const VolumeElement* element : volumeElements) sum += element->getMoleculeComplexAmount(complex);
  for (const MembraneElement* element : membraneElements) {
    const VolumeInterface* face = element->sourceInterface;
    if (face == nullptr) continue;
    const VolumeElement* layer = face->layerElement();
    // A layer that is not active is not counted.
    if (layer == nullptr || !layer->layerActive) continue;
    // A layer between two membrane elements is counted on side 1 only.
    if (face->side1Membrane != nullptr && face->side2Membrane != nullptr && face->side1Membrane != element) continue;
    sum += layer->getMoleculeComplexAmount(complex);
  }
  for (const MembraneElement* element : membraneElements) sum += element->getMoleculeComplexAmount(complex);
  return sum;
}

// The gathered part keeps its molecule count: the target gains what the
// sources lose.
std::optional<ChemistryFailure> SpatialRegion::gatherIntoMembraneElement(double fraction, MoleculeComplex* complex,
                                                                         MembraneElement* target) {
  // Without a membrane nothing is moved, and that is not reported as a failure.
  if (!membrane) return std::nullopt;
  double gathered = 0.0;  // mol/m^2 x m^2
  std::optional<ChemistryFailure> failure;
  for (MembraneElement* element : membrane->elementList()) {
    // Read before the element is reduced. With fraction 0.25, concentration 4 and area 2, the
    // amount gathered is 2 and the element keeps 3; a target of area 0.5 would then gain 4.
    const double c = element->getMoleculeComplexConc(complex);
    gathered += fraction * c * element->area;
    auto refused = element->setMoleculeComplexConc(complex, c * (1.0 - fraction));
    // The first refusal is the one reported; the loop still goes on to the remaining elements.
    if (refused && !failure) failure = std::move(refused);
  }
  // Added after the loop, so a target that is itself a source first loses its own share and then
  // receives the whole.
  auto refused = target->addMoleculeComplexConc(complex, gathered / target->area);
  return failure ? failure : refused;
}

// Takes one of two ways: a complex bound to a membrane is collected by area and put on the
// target's membrane sides, others by volume into the target itself. A fraction above 1 would leave
// negative concentrations behind.
std::optional<ChemistryFailure> SpatialRegion::gatherIntoVolumeElement(double fraction, MoleculeComplex* complex,
                                                                       VolumeElement* target) {
  double gathered = 0.0;
  if (isMembraneBound(complex)) {
    double targetArea = 0.0;
    for (const MembraneElement* side : target->membraneElementSlots())
      if (side != nullptr) targetArea += side->area;
    // Tested before any source is reduced: a target without membrane sides could not receive the
    // amount, and it would be lost.
    if (!membrane || targetArea <= 0.0) return std::nullopt;
    std::optional<ChemistryFailure> failure;
    for (MembraneElement* element : membrane->elementList()) {
      const double c = element->getMoleculeComplexConc(complex);
      gathered += fraction * c * element->area;
      auto refused = element->setMoleculeComplexConc(complex, c * (1.0 - fraction));
      if (refused && !failure) failure = std::move(refused);
    }
    for (MembraneElement* side : target->membraneElementSlots()) {
      if (side == nullptr) continue;
      // Each side gains the same concentration, so amounts follow the areas: 8 gathered onto sides
      // of area 1 and 3 adds 2 to each concentration, which is 2 and 6 in amount.
      auto refused = side->addMoleculeComplexConc(complex, gathered / targetArea);
      if (refused && !failure) failure = std::move(refused);
    }
    return failure;
  }
  for (VolumeElement* element : volumeElements) {
    const double c = element->getMoleculeComplexConc(complex);
    gathered += fraction * c * element->volume;
    element->setMoleculeComplexConc(complex, c * (1.0 - fraction));
  }
  // Dividing by the target's volume turns the amount back into a concentration, so a small target
  // rises steeply.
  return target->addMoleculeComplexConc(complex, gathered / target->volume);
}

}  // namespace Tessura
