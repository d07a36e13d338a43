/*
 * Stores, for one species, its position in each element's chemistry, in pages made on demand. A
 * slot whose page was never made reads as -1, so absence costs only a page pointer. Slots are
 * appended or dropped at the end through resize.
 */
#include "tesSimulator/ode/species_node.h"

#include "modeldb/network/molecule_complex.h"

#include <algorithm>
#include <cstring>

namespace Tessura {

void SlotTable::set(std::size_t slot, int value) {
  // The slot must lie below size(), since the page lookup has no range check.
  if (value == -1 && !pages_[slot / kPageSlots]) return;
  pageOf(slot)[slot % kPageSlots] = value;
}

int* SlotTable::pageOf(std::size_t slot) {
  std::unique_ptr<int[]>& page = pages_[slot / kPageSlots];
  if (!page) {
    page.reset(new int[kPageSlots]);
    // The new array is uninitialised, and its other slots must read -1 as they did without a page.
    std::fill(page.get(), page.get() + kPageSlots, -1);
  }
  return page.get();
}

void SlotTable::resize(std::size_t size) {
  // Entries dropped from the last page read -1 again if the table grows back.
  if (size < size_) {
    const std::size_t keptPages = (size + kPageSlots - 1) / kPageSlots;
    // Shrinking from 1500 to 1030 slots keeps two pages and resets the second from entry 6 on. At
    // size 0 no page is kept and nothing needs resetting.
    if (keptPages > 0 && pages_[keptPages - 1])
      std::fill(pages_[keptPages - 1].get() + (size - (keptPages - 1) * kPageSlots),
                pages_[keptPages - 1].get() + kPageSlots, -1);
  }
  pages_.resize((size + kPageSlots - 1) / kPageSlots);
  size_ = size;
}

std::size_t SlotTable::storageBytes() const {
  std::size_t bytes = pages_.capacity() * sizeof(pages_[0]);
  for (const auto& page : pages_)
    if (page) bytes += kPageSlots * sizeof(int);
  return bytes;
}

SpeciesNode::SpeciesNode(MoleculeComplex* c, int slotCount)
    : complex(c), moleculeCount(c->nMol), localIndex(static_cast<std::size_t>(slotCount)) {}

bool SpeciesNode::hasName(const char* name) const {
  return name != nullptr && complex->name != nullptr && std::strcmp(complex->name, name) == 0;
}

void SpeciesNode::addElementSlot(int slot) {
  if (slot >= static_cast<int>(localIndex.size())) localIndex.resize(static_cast<std::size_t>(slot) + 1);
  localIndex.set(static_cast<std::size_t>(slot), -1);
}

int SpeciesNode::localIndexAt(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(localIndex.size())) return -1;
  return localIndex[static_cast<std::size_t>(slot)];
}

}  // namespace Tessura
