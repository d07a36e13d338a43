// Concentration sums of a membrane chemistry (mol/m^2, over all rows).

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/model/model_records.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <algorithm>
#include <cstring>

namespace Tessura {

// Free rows are added too, without the isFreeRow test that getLocalMoleculeConc makes, so the
// totals rely on such rows holding 0.
double MembraneChemistry::rowSum(const MembraneInstance& instance) const {
  double sum = 0.0;
  for (int r = 0; r < instance.rowCount(); ++r)
    sum += concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])];
  return sum;
}

// A null complex, a missing system, an unknown species and a species absent from this element all
// give 0, so the caller cannot tell them from a true zero concentration.
double MembraneChemistry::getMoleculeComplexConc(const MoleculeComplex* complex) const {
  if (complex == nullptr || owner->odeSystem == nullptr) return 0.0;
  const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
  if (node == nullptr) return 0.0;
  const int index = findInstance(node);
  return index < 0 ? 0.0 : rowSum(instances[static_cast<std::size_t>(index)]);
}

double MembraneChemistry::getPatternConc(const char* patternName) const {
  if (patternName == nullptr || owner->odeSystem == nullptr || owner->odeSystem->network() == nullptr) return 0.0;
  const ComplexList* list = owner->odeSystem->network()->patternList(patternName);
  if (list == nullptr) return 0.0;
  double sum = 0.0;
  // Each list entry adds the complex's whole sum once, with no weight for how often the pattern
  // fits. Species without a node or without an instance on this element add nothing.
  for (MoleculeComplex* complex : *list) {
    const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
    if (node == nullptr) continue;
    const int index = node->localIndexAt(owner->slot);
    if (index >= 0) sum += rowSum(instances[static_cast<std::size_t>(index)]);
  }
  return sum;
}

// Counts complexes, not molecules: one holding two molecules of the type at 3e-9 adds 3e-9 here
// but 6e-9 in getMoleculeConc.
double MembraneChemistry::getComplexesWithMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneInstance& instance : instances)
    if (instance.node->complex->countMol(typeName) > 0) sum += rowSum(instance);
  return sum;
}

double MembraneChemistry::getMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneInstance& instance : instances)
    sum += instance.node->complex->countMol(typeName) * rowSum(instance);
  return sum;
}

// Counts only the molecules that sit on this element itself, leaving out those of the same complex
// in a volume or on a contact element. On element 7, a row {7, 7, 3} of three molecules of the
// type adds 2 * c. Position rows run parallel to the complex's molecules, so index m serves both.
double MembraneChemistry::getLocalMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneInstance& instance : instances) {
    const MoleculeComplex& complex = *instance.node->complex;
    if (complex.countMol(typeName) == 0) continue;
    for (int r = 0; r < instance.rowCount(); ++r) {
      if (instance.isFreeRow(r)) continue;
      int local = 0;
      for (int m = 0; m < complex.nMol; ++m)
        if (std::strcmp(complex.molecules[static_cast<std::size_t>(m)]->name, typeName) == 0 &&
            instance.positionRows[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)] == owner->id)
          ++local;
      sum += local * concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])];
    }
  }
  return sum;
}

}  // namespace Tessura

namespace Tessura {

namespace {
bool typeIs(const ModelMol* type, const char* name) { return std::strcmp(type->name, name) == 0; }

// The bond end of a molecule's site, or null when the indices lie outside its type.
const BondEnd* siteEnd(const MoleculeComplex& complex, int molecule, int component, int site) {
  // The molecule index is not checked, unlike the other two; callers keep it below nMol.
  const auto& components = complex.bonds[static_cast<std::size_t>(molecule)];
  if (component < 0 || component >= static_cast<int>(components.size())) return nullptr;
  const auto& sites = components[static_cast<std::size_t>(component)];
  if (site < 0 || site >= static_cast<int>(sites.size())) return nullptr;
  return &sites[static_cast<std::size_t>(site)];
}

bool rowHolds(const std::vector<int>& row, int code) {
  return std::find(row.begin(), row.end(), code) != row.end();
}

// This and the next two weights share one signature so that splitAtContact can take any of them.
// The untyped argument is a type name for the first two and a complex for the third, and the
// compiler cannot catch a mix-up.
double moleculeWeight(const MembraneInstance& instance, const void* name) {
  return instance.node->complex->countMol(static_cast<const char*>(name));
}
double containsWeight(const MembraneInstance& instance, const void* name) {
  return instance.node->complex->countMol(static_cast<const char*>(name)) > 0 ? 1.0 : 0.0;
}
// Compares addresses, so an equal complex stored as a separate object gets weight 0.
double complexWeight(const MembraneInstance& instance, const void* complex) {
  return instance.node->complex == complex ? 1.0 : 0.0;
}
}  // namespace

double MembraneChemistry::getBondConc(const char* type1, const char* type2, int component1, int component2,
                                      int site1, int site2) const {
  // A bond between two identical ends is met once from each molecule, so each meeting counts half:
  // 0.5 + 0.5 = 1 for a symmetric dimer. If the ends differ, only the `type1` end matches and it
  // counts 1.
  const double half = (std::strcmp(type1, type2) == 0 && component1 == component2 && site1 == site2) ? 0.5 : 1.0;
  double sum = 0.0;
  for (const MembraneInstance& instance : instances) {
    const MoleculeComplex& complex = *instance.node->complex;
    double count = 0.0;
    for (int m = 0; m < complex.nMol; ++m) {
      if (!typeIs(complex.molecules[static_cast<std::size_t>(m)], type1)) continue;
      const BondEnd* end = siteEnd(complex, m, component1, site1);
      // A site index of -1 marks an unbound end. It is tested before the partner's molecule index
      // is used below.
      if (end == nullptr || end->site == -1) continue;
      if (end->site == site2 && end->component == component2 &&
          typeIs(complex.molecules[static_cast<std::size_t>(end->molecule)], type2))
        count += half;
    }
    sum += count * rowSum(instance);
  }
  return sum;
}

double MembraneChemistry::getBoundSiteConc(const char* typeName, int component, int site) const {
  double sum = 0.0;
  for (const MembraneInstance& instance : instances) {
    const MoleculeComplex& complex = *instance.node->complex;
    double count = 0.0;
    for (int m = 0; m < complex.nMol; ++m) {
      if (!typeIs(complex.molecules[static_cast<std::size_t>(m)], typeName)) continue;
      const BondEnd* end = siteEnd(complex, m, component, site);
      if (end == nullptr || end->site == -1) continue;
      // The partner may be of any type here, so the halving is decided bond by bond. Two molecules
      // joined through this same site add 0.5 + 0.5 = 1, while one bound to another type or
      // another site adds 1.
      const bool sameSite = end->site == site && end->component == component &&
                            typeIs(complex.molecules[static_cast<std::size_t>(end->molecule)], typeName);
      count += sameSite ? 0.5 : 1.0;
    }
    sum += count * rowSum(instance);
  }
  return sum;
}

// Sorts the weighted rows of both sides into three sums. A row bridging the pair is held by both
// chemistries, so each copy adds half: 4e-9 on both sides gives 4e-9 in `shared`, and 4e-9 with
// 2e-9 gives the mean, 3e-9. With no contact, or one without a chemistry, everything falls into
// `own` and the other two stay 0.
void MembraneChemistry::splitAtContact(InstanceWeight weight, const void* argument, const MembraneElement* contact,
                                       double* own, double* partner, double* shared) const {
  *own = *partner = *shared = 0.0;
  const MembraneChemistry* theirs = contact != nullptr ? contact->chemistry() : nullptr;
  auto visit = [&](const MembraneChemistry& chemistry, int otherCode, double* single) {
    for (const MembraneInstance& instance : chemistry.instances) {
      const double w = weight(instance, argument);
      if (w == 0.0) continue;
      for (int r = 0; r < instance.rowCount(); ++r) {
        if (instance.isFreeRow(r)) continue;
        const double c = chemistry.concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])];
        // The null test keeps the placeholder code -1 from matching a -1 in a row. A row that
        // bridges to some third element does not hold `otherCode` and so counts as single.
        if (theirs != nullptr && rowHolds(instance.positionRows[static_cast<std::size_t>(r)], otherCode))
          *shared += 0.5 * w * c;
        else
          *single += w * c;
      }
    }
  };
  // Each side looks for the other's id: our rows for the contact's code, the contact's rows for
  // ours.
  visit(*this, theirs != nullptr ? contact->id : -1, own);
  if (theirs != nullptr) visit(*theirs, owner->id, partner);
}

void MembraneChemistry::getMoleculeConcAtContact(const char* typeName, const MembraneElement* contact, double* own,
                                                 double* partner, double* shared) const {
  splitAtContact(moleculeWeight, typeName, contact, own, partner, shared);
}

void MembraneChemistry::getComplexesWithMoleculeConcAtContact(const char* typeName, const MembraneElement* contact,
                                                              double* own, double* partner, double* shared) const {
  splitAtContact(containsWeight, typeName, contact, own, partner, shared);
}

void MembraneChemistry::getMoleculeComplexConcAtContact(const MoleculeComplex* complex,
                                                        const MembraneElement* contact, double* own,
                                                        double* partner, double* shared) const {
  *own = *partner = *shared = 0.0;
  // The outputs are zeroed before this test, so an unknown complex leaves three defined zeros.
  if (complex == nullptr || owner->odeSystem == nullptr || owner->odeSystem->speciesNode(complex) == nullptr) return;
  splitAtContact(complexWeight, complex, contact, own, partner, shared);
}

void MembraneChemistry::getPatternConcAtContact(const char* patternName, const MembraneElement* contact, double* own,
                                                double* partner, double* shared) const {
  *own = *partner = *shared = 0.0;
  if (patternName == nullptr || owner->odeSystem == nullptr || owner->odeSystem->network() == nullptr) return;
  const ComplexList* list = owner->odeSystem->network()->patternList(patternName);
  if (list == nullptr) return;
  for (MoleculeComplex* complex : *list) {
    double o = 0.0, p = 0.0, s = 0.0;
    // Each call overwrites its outputs, so the results go through locals before being added up.
    getMoleculeComplexConcAtContact(complex, contact, &o, &p, &s);
    *own += o;
    *partner += p;
    *shared += s;
  }
}

// Plain addition counts a bridging complex once, because `shared` already joins its two halves: 1,
// 2 and 3 give 6.
double MembraneChemistry::getComplexesWithMoleculeConcWithContact(const char* typeName,
                                                                  const MembraneElement* contact) const {
  double own = 0.0, partner = 0.0, shared = 0.0;
  getComplexesWithMoleculeConcAtContact(typeName, contact, &own, &partner, &shared);
  return own + partner + shared;
}

double MembraneChemistry::getMoleculeComplexConcWithContact(const MoleculeComplex* complex,
                                                            const MembraneElement* contact) const {
  double own = 0.0, partner = 0.0, shared = 0.0;
  getMoleculeComplexConcAtContact(complex, contact, &own, &partner, &shared);
  return own + partner + shared;
}

}  // namespace Tessura
