#include "tesSimulator/ode/species_node.h"

#include "modeldb/network/molecule_complex.h"

#include <cstring>

namespace Tessura {

SpeciesNode::SpeciesNode(MoleculeComplex* c, int slotCount)
    : complex(c), moleculeCount(c->nMol), localIndex(static_cast<std::size_t>(slotCount), -1) {}

bool SpeciesNode::hasName(const char* name) const {
  return name != nullptr && complex->name != nullptr && std::strcmp(complex->name, name) == 0;
}

void SpeciesNode::addElementSlot(int slot) {
  if (slot >= static_cast<int>(localIndex.size())) localIndex.resize(static_cast<std::size_t>(slot) + 1, -1);
  localIndex[static_cast<std::size_t>(slot)] = -1;
}

int SpeciesNode::localIndexAt(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(localIndex.size())) return -1;
  return localIndex[static_cast<std::size_t>(slot)];
}

}  // namespace Tessura
