/*
 * Keeps the table of species, rows and concentration slots of one membrane element. A new species
 * gets an instance first, then a row, and appendRow gives that row its slot. The concIndex and
 * positionRows of an instance run parallel by row, while concentrations and variableIndex run
 * parallel by slot, so each pair has to grow together. SetMolComplexConc and AddMolComplexConc go
 * through the same path, creating what is missing before they write a value and mark the chemistry
 * dirty.
 */
#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "common/diagnostics.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"


namespace Tessura {

MembraneChemistry::MembraneChemistry(MembraneElement* owner_) : owner(owner_) {}

void MembraneChemistry::clear() {
  instances.clear();
  concentrations.clear();
  variableIndex.clear();
  for (TermList& list : termLists_) list.release();
  firstVariable = 0;
  termCount = 0;
  variableCount = 0;
  dirty = false;
  // The species nodes keep their own table of instance positions, which would still point into the
  // emptied list without this call.
  if (owner->odeSystem != nullptr) owner->odeSystem->clearElementSlot(owner->slot);
}

// Does not look for an existing instance, so a second call for the same species would make a
// duplicate; findOrAddInstance avoids that. The push can move the vector, which ends the validity
// of references into instances.
int MembraneChemistry::addInstance(SpeciesNode* node) {
  MembraneInstance instance;
  instance.node = node;
  instances.push_back(std::move(instance));
  const int position = static_cast<int>(instances.size()) - 1;
  // An owner without a slot (negative) is not recorded in the node. Otherwise the node's table
  // must reach the slot before the write: with 3 entries and slot 5 it has to be extended first.
  if (owner->slot >= 0) {
    if (owner->slot >= static_cast<int>(node->localIndex.size())) node->addElementSlot(owner->slot);
    node->localIndex[static_cast<std::size_t>(owner->slot)] = position;
  }
  return position;
}

// Searches the list itself and not the node's table, so it also works while the owner has no slot.
int MembraneChemistry::findInstance(const SpeciesNode* node) const {
  for (std::size_t i = 0; i < instances.size(); ++i)
    if (instances[i].node == node) return static_cast<int>(i);
  return -1;
}

int MembraneChemistry::findOrAddInstance(SpeciesNode* node) {
  const int found = findInstance(node);
  return found >= 0 ? found : addInstance(node);
}

// A new slot, or the first free row of the instance reused with its slot.
int MembraneChemistry::appendRow(MembraneInstance& instance, const std::vector<int>& codes) {
  for (int r = 0; r < instance.rowCount(); ++r) {
    if (!instance.isFreeRow(r)) continue;
    instance.positionRows[static_cast<std::size_t>(r)] = codes;
    return instance.concIndex[static_cast<std::size_t>(r)];
  }
  // The new slot is the count before the pushes: with 5 concentrations it is 5, the index at which
  // both slot vectors then grow.
  const int slot = concentrationCount();
  instance.concIndex.push_back(slot);
  instance.positionRows.push_back(codes);
  concentrations.push_back(0.0);
  variableIndex.push_back(-1);
  return slot;
}

int MembraneChemistry::findOrAddRow(SpeciesNode* node, const std::vector<int>& codes) {
  MembraneInstance& instance = instances[static_cast<std::size_t>(findOrAddInstance(node))];
  // The match is exact, so two arrangements that differ only by swapped equivalent molecules keep
  // separate rows.
  const int row = findPositionRow(instance, codes, true);
  if (row >= 0) return instance.concIndex[static_cast<std::size_t>(row)];
  return appendRow(instance, codes);
}

// Each molecule starts with the owner's id, and only inner and outside locations replace it. With
// owner 12 and inner element 40, a spanning and an inner molecule give {12, 40}. An equal row
// already present is not looked for, so call this for a species that has no row yet.
int MembraneChemistry::addRowFromLocations(SpeciesNode* node, std::optional<ChemistryFailure>* failure) {
  const MoleculeComplex& complex = *node->complex;
  std::vector<int> codes(static_cast<std::size_t>(complex.nMol), owner->id);
  for (int m = 0; m < complex.nMol; ++m) {
    const int location = complex.locations[static_cast<std::size_t>(m)];
    int& code = codes[static_cast<std::size_t>(m)];
    if (location == ComplexLocation::InnerSide) {
      code = owner->innerElement->id;
    } else if (location == ComplexLocation::Outside) {
      if (owner->outerElement == nullptr) {
        // Refused here: nothing is created, and the program ends on the failure.
        static const char kLine[] =
            "\nCannot create instance with extracellular component for membrane element without outer.";
        tes::diag::warningLine(QString::fromLatin1(kLine).trimmed());
        if (failure != nullptr) *failure = ChemistryFailure{QString::fromLatin1(kLine), 1};
        return -1;
      }
      code = owner->outerElement->id;
    }
  }
  MembraneInstance& instance = instances[static_cast<std::size_t>(findOrAddInstance(node))];
  return appendRow(instance, codes);
}

// A freed row keeps its slot number in concIndex, hence the test for free rows; a slot that only a
// free row holds gives null.
MoleculeComplex* MembraneChemistry::complexOfIndex(int slot) const {
  for (const MembraneInstance& instance : instances)
    for (int r = 0; r < instance.rowCount(); ++r)
      if (instance.concIndex[static_cast<std::size_t>(r)] == slot && !instance.isFreeRow(r))
        return instance.node->complex;
  return nullptr;
}

// Rewrites codes in place, so {12, 40} becomes {12, 41} when 40 gives way to 41. Slots and
// concentrations stay as they are, and the term lists are not touched.
void MembraneChemistry::replaceElementInRows(const VolumeElement* oldElement, const VolumeElement* newElement) {
  const int oldId = oldElement->id;
  const int newId = newElement->id;
  for (MembraneInstance& instance : instances)
    for (int r = 0; r < instance.rowCount(); ++r) {
      if (instance.isFreeRow(r)) continue;
      for (int& code : instance.positionRows[static_cast<std::size_t>(r)])
        if (code == oldId) code = newId;
    }
}

namespace {
// An empty result does not prove that the value was stored: it is also returned when the owner has
// no ODE system and when the instance has several rows. Only a first row that cannot be created
// yields a failure.
std::optional<ChemistryFailure> setOrAdd(MembraneChemistry* chemistry, MoleculeComplex* complex, double value,
                                         bool add) {
  OdeSystem* ode = chemistry->owner->odeSystem;
  if (ode == nullptr) return std::nullopt;
  SpeciesNode* node = ode->speciesNode(complex);
  if (node == nullptr) {
    ode->addSpeciesNode(complex, true);
    node = ode->speciesNode(complex);
  }
  int index = chemistry->findInstance(node);
  if (index < 0) {
    index = chemistry->addInstance(node);
    chemistry->setDirty();
  }
  MembraneInstance* instance = &chemistry->instances[static_cast<std::size_t>(index)];
  // With several rows the complex alone does not say which arrangement should receive the amount.
  if (instance->rowCount() > 1) {
    tes::diag::warningLine(
        QStringLiteral("Error in AddMolComplexConc: cannot add concentration to degenerate complex."));
    return std::nullopt;
  }
  if (instance->rowCount() == 0) {
    std::optional<ChemistryFailure> failure;
    if (chemistry->addRowFromLocations(node, &failure) < 0) return failure;
    instance = &chemistry->instances[static_cast<std::size_t>(index)];
  }
  double& slot = chemistry->concentrations[static_cast<std::size_t>(instance->concIndex.front())];
  // With 2.0 in the slot and a value of 0.5, adding gives 2.5 and setting gives 0.5.
  slot = add ? slot + value : value;
  // The step takes the chemistries' values only after a change; without
  // this mark it would write the integrated state back over the new value.
  chemistry->setDirty();
  return std::nullopt;
}
}  // namespace

std::optional<ChemistryFailure> SetMolComplexConc(MembraneChemistry* chemistry, MoleculeComplex* complex,
                                                  double value) {
  return setOrAdd(chemistry, complex, value, false);
}

std::optional<ChemistryFailure> AddMolComplexConc(MembraneChemistry* chemistry, MoleculeComplex* complex,
                                                  double amount) {
  return setOrAdd(chemistry, complex, amount, true);
}

}  // namespace Tessura
