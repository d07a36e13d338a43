#pragma once
// One complex species that is active somewhere in the structure: its reaction
// lists in the form the element chemistries read, and per element slot the
// position of the species' local instance in that element's chemistry.

#include <vector>

struct MoleculeComplex;

namespace Tessura {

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
  std::vector<int> localIndex;
  // Owned; empty at creation, never shrinks while the node lives.
  std::vector<ReleaseTemplate> releaseTemplates;

  bool hasName(const char* name) const;
  // Appends the next slot (the structure passes the table's current size) with -1.
  void addElementSlot(int slot);
  int localIndexAt(int slot) const;
};

}  // namespace Tessura
