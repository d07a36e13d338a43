#pragma once
// The species of a reaction network: one list per molecule count (size
// class), the list of every active species in the order it became active
// (its position is the species' pool index), and the dormant complexes,
// which the model names but which no rule or seed has made active yet.
//
// The pool owns every complex in it. Equal complexes (MoleculeComplex::isSame)
// are found through a hash of MoleculeComplex::speciesKey, so that a new
// product is compared in full only with the few species that share its key.

#include "modeldb/network/complex_list.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class ReactionNetwork;
struct MoleculeComplex;

class ComplexPool {
 public:
  ComplexPool(ReactionNetwork* network, int maxSize);
  ~ComplexPool();
  ComplexPool(const ComplexPool&) = delete;
  ComplexPool& operator=(const ComplexPool&) = delete;

  // An equal dormant complex becomes active (registered with the network) and
  // is returned; else the first equal species is returned; else the complex
  // is kept as a new species and returned itself, the pool taking it from
  // `complex` (the caller registers it). When another entry is returned the
  // caller keeps `complex`, and MoleculeComplex::lastMatch maps its molecules
  // onto the returned entry.
  MoleculeComplex* add(std::unique_ptr<MoleculeComplex>& complex);
  // The first equal dormant complex, or the complex itself kept as dormant;
  // both get state Dormant. `complex` is taken only when it is kept.
  MoleculeComplex* addDormant(std::unique_ptr<MoleculeComplex>& complex);
  // Makes a dormant complex of this pool active and registers it.
  void activate(MoleculeComplex* dormantComplex);
  // The equal species of the complex's size class, or null.
  MoleculeComplex* find(const MoleculeComplex& complex) const;
  // Appends without any equality test.
  void addUnchecked(std::unique_ptr<MoleculeComplex> complex);
  // This very complex is in its size class.
  bool containsInClass(const MoleculeComplex* complex) const;

  int classCount() const { return static_cast<int>(classes.size()); }
  // Active species of `size` molecules (1 to the maximum).
  ComplexList& classList(int size) { return *classes[static_cast<std::size_t>(size - 1)]; }
  const ComplexList& classList(int size) const { return *classes[static_cast<std::size_t>(size - 1)]; }

  ReactionNetwork* network;
  std::vector<std::unique_ptr<ComplexList>> classes;
  ComplexList allSpecies;
  ComplexList dormant;

 private:
  using KeyIndex = std::unordered_multimap<std::uint64_t, MoleculeComplex*>;
  static MoleculeComplex* findIn(const KeyIndex& index, const MoleculeComplex& complex, std::uint64_t key);
  void makeActive(MoleculeComplex* complex, std::uint64_t key);

  std::vector<std::unique_ptr<MoleculeComplex>> owned_;
  // Lookup only: the lists above hold the order.
  KeyIndex speciesIndex_;
  KeyIndex dormantIndex_;
};
