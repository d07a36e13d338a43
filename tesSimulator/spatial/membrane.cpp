/*
 * Keeps a list of elements, a map from element to list index and a running total area in step, and
 * turns requests for the whole surface into requests to the elements. An amount spread evenly is
 * divided by the total area, so the elements share one density or concentration; the totals go the
 * other way, summing concentration times area per element. Adding and removing also update the
 * element's own membrane list. After element areas change, recomputeTotalArea must run before the
 * next even spread.
 */
#include "tesSimulator/spatial/membrane.h"

#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/numeric_helpers.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <algorithm>
#include <cmath>

namespace Tessura {

Membrane::Membrane(const QString& name) : name_(name) {}

Membrane::Membrane(MembraneElement* const* list, int count, const QString& name)
    : elements(list, list + count), name_(name) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    totalArea += elements[i]->area;
    // emplace leaves an existing entry alone and reports false, which is how a repeat is noticed.
    // Once set, the flag stays set through later additions.
    listedTwice = !positions.emplace(elements[i], i).second || listedTwice;
  }
}

Membrane::~Membrane() = default;

void Membrane::addElement(MembraneElement* element) {
  // The size before push_back is the index the element is about to get, so the map entry has to be
  // made first.
  listedTwice = !positions.emplace(element, elements.size()).second || listedTwice;
  elements.push_back(element);
  element->addMembrane(this);
  totalArea += element->area;
}

void Membrane::removeElement(MembraneElement* element) {
  if (listedTwice) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (elements[i] != element) continue;
      elements[i] = elements.back();
      elements.pop_back();
    }
    // Swapping from the back changed indices, so the map is rebuilt from the list.
    positions.clear();
    for (std::size_t i = 0; i < elements.size(); ++i) positions[elements[i]] = i;
    // Fewer map entries than list entries means a repeat remains: three entries for two distinct
    // elements give 2 != 3, and removal keeps scanning.
    listedTwice = positions.size() != elements.size();
  } else if (auto found = positions.find(element); found != positions.end()) {
    // The last element moves into the freed place.
    const std::size_t i = found->second;
    positions.erase(found);
    // Skipped when the element is itself the last one: writing its position again would bring back
    // the map entry just erased.
    if (i + 1 != elements.size()) {
      elements[i] = elements.back();
      positions[elements[i]] = i;
    }
    elements.pop_back();
  }
  element->removeMembrane(this);
  totalArea -= element->area;
}

// Additions and removals adjust the total by the element's area at that moment; summing afresh
// picks up areas that changed since and drops accumulated rounding error.
void Membrane::recomputeTotalArea() {
  totalArea = 0.0;
  for (const MembraneElement* element : elements) totalArea += element->area;
}

bool Membrane::containsElement(const MembraneElement* element) const {
  return positions.count(element) != 0;
}

// With 100 pores on a total area of 50, each element records a density of 2, so one of area 5
// stands for 10 pores.
void Membrane::addMoleculeComplexAmount(MoleculeComplex* complex, int n, bool import) {
  for (MembraneElement* element : elements) element->addPore(complex, n / totalArea, import);
}

// Element conversions use the elements' constant (kAvogadroElement).
std::optional<ChemistryFailure> Membrane::setMoleculeComplexAmount(MoleculeComplex* complex, double n) {
  std::optional<ChemistryFailure> failure;
  for (MembraneElement* element : elements) {
    auto refused = element->setMoleculeComplexConc(complex, n / (totalArea * kAvogadroElement));
    // A refusal does not stop the loop; only the first is kept for the caller.
    if (refused && !failure) failure = std::move(refused);
  }
  return failure;
}

std::optional<ChemistryFailure> Membrane::setMoleculeComplexAmountRandomly(MoleculeComplex* complex, double n) {
  const std::vector<double> fractions = randomFractions(static_cast<int>(elements.size()));
  std::optional<ChemistryFailure> failure;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Each share is cut to whole molecules, so a fraction of 0.25 of 10 gives 2, not 2.5, and the
    // cut-off part is not handed to another element.
    auto refused = elements[i]->setMoleculeComplexAmount(complex, std::trunc(fractions[i] * n));
    if (refused && !failure) failure = std::move(refused);
  }
  return failure;
}

double Membrane::getComplexesWithMoleculeAmount(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneElement* e : elements) sum += e->getComplexesWithMoleculeConc(typeName) * e->area * kAvogadroElement;
  return sum;
}

double Membrane::getMoleculeAmount(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneElement* e : elements) sum += e->getMoleculeConc(typeName) * e->area * kAvogadroElement;
  return sum;
}

double Membrane::getLocalMoleculeAmount(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneElement* e : elements) sum += e->getLocalMoleculeConc(typeName) * e->area * kAvogadroElement;
  return sum;
}

// This one total has always used the other rounding (kAvogadroTotal).
double Membrane::getMoleculeComplexAmount(MoleculeComplex* complex) const {
  double sum = 0.0;
  for (const MembraneElement* e : elements) sum += e->getMoleculeComplexConc(complex) * e->area * kAvogadroTotal;
  return sum;
}

void Membrane::sumMembraneSpeciesConcs(std::vector<SpeciesNode*>* nodes, std::vector<double>* sums) const {
  nodes->clear();
  sums->clear();
  // The first element's species table serves for the whole membrane. Without one, the caller still
  // gets a terminated node list, and empty sums.
  if (elements.empty() || elements.front()->odeSystem == nullptr) {
    nodes->push_back(nullptr);
    return;
  }
  const OdeSystem& ode = *elements.front()->odeSystem;
  for (int i = 0; i < ode.speciesTableSize(); ++i) {
    SpeciesNode* node = ode.speciesNodeAt(i);
    if (node == nullptr) continue;
    const MoleculeComplex& c = *node->complex;
    if (c.nMol == 1 && (c.outerMembrane || c.transMembrane || c.innerMembrane)) nodes->push_back(node);
  }
  sums->assign(nodes->size(), 0.0);
  // Added after the sums are sized, so sums has one entry fewer than nodes; the loop below stops
  // before the terminator.
  nodes->push_back(nullptr);
  for (const MembraneElement* element : elements) {
    // A chemistry not made yet holds nothing.
    const MembraneChemistry* chemistry = element->existingChemistry();
    if (chemistry == nullptr) continue;
    for (std::size_t n = 0; n + 1 < nodes->size(); ++n) {
      // The instance index is looked up per element because each chemistry has its own instance
      // list; a negative index means the species is absent there.
      const int index = chemistry->findInstance((*nodes)[n]);
      if (index < 0) continue;
      const MembraneInstance& instance = chemistry->instances[static_cast<std::size_t>(index)];
      if (instance.rowCount() > 0)
        (*sums)[n] += chemistry->concentrations[static_cast<std::size_t>(instance.concIndex.front())];
    }
  }
}

}  // namespace Tessura
