#pragma once
// One complex species that is active somewhere in the structure: its reaction
// lists in the form the element chemistries read, and per element slot the
// position of the species' local instance in that element's chemistry.

#include <cstddef>
#include <memory>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

// Per element slot an int, -1 for none, like a vector of ints; kept in pages
// of kPageSlots entries, and a page is made only when an entry in it first
// takes another value: a species lives in few of the millions of elements
// of a large grid.
class SlotTable {
 public:
  static constexpr std::size_t kPageSlots = 1024;

  SlotTable() = default;
  explicit SlotTable(std::size_t size) { resize(size); }

  std::size_t size() const { return size_; }
  int operator[](std::size_t slot) const {
    const int* page = pages_[slot / kPageSlots].get();
    return page != nullptr ? page[slot % kPageSlots] : -1;
  }
  // Write access: makes the slot's page.
  int& operator[](std::size_t slot) { return pageOf(slot)[slot % kPageSlots]; }
  // Writing -1 makes no page.
  void set(std::size_t slot, int value);
  // New slots are -1.
  void resize(std::size_t size);
  void pop_back() { resize(size_ - 1); }
  // Heap bytes of the pages and the page table.
  std::size_t storageBytes() const;

 private:
  int* pageOf(std::size_t slot);

  std::vector<std::unique_ptr<int[]>> pages_;
  std::size_t size_ = 0;
};

struct SpeciesNode;

// One reaction of a node: decay (first, second = the two products),
// binding (first = partner, second = product) or transformation
// (first = product). `source` is the network's rule record, not owned.
struct SpeciesTerm {
  SpeciesNode* first = nullptr;
  SpeciesNode* second = nullptr;
  double rate = 0.0;
  const void* source = nullptr;
};

// One one-sided piece of a released shared complex: its species and, per
// molecule, a relative code (0 inner volume, 1 the storing element, 2 the
// shared outer volume, 3 the contact element, 4 its inner volume; -1 none).
struct ReleasePiece {
  SpeciesNode* node = nullptr;
  std::vector<int> codes;
};

// How a shared row of a species comes apart when its contact ends, stored
// once per arrangement (relative codes) and reused by later releases.
struct ReleaseTemplate {
  SpeciesNode* node = nullptr;
  std::vector<int> codes;
  std::vector<ReleasePiece> pieces;
  std::vector<double> divisors;  // one per piece

  int pieceCount() const { return static_cast<int>(pieces.size()); }
};

struct SpeciesNode {
  SpeciesNode(MoleculeComplex* complex, int slotCount);

  MoleculeComplex* complex;
  int held = 0;
  int moleculeCount;
  std::vector<SpeciesTerm> decayTerms;
  std::vector<SpeciesTerm> bindingTerms;
  std::vector<SpeciesTerm> transformTerms;
  // By element slot: the instance position in that element's chemistry, -1 for none.
  SlotTable localIndex;
  // Owned; empty at creation, never shrinks while the node lives.
  std::vector<ReleaseTemplate> releaseTemplates;

  bool hasName(const char* name) const;
  // Appends the next slot (the structure passes the table's current size) with -1.
  void addElementSlot(int slot);
  int localIndexAt(int slot) const;
};

}  // namespace Tessura
