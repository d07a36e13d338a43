/*
 * Finds equal complexes by hashing their species key and comparing in full only those that share
 * it. A complex becomes a species through makeActive, which enters it in its size class, in
 * allSpecies and in the key index together, so the three stay in step. add looks among the dormant
 * complexes first, then among the species, and keeps the complex only when both searches fail.
 */
#include "modeldb/network/complex_pool.h"

#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"

ComplexPool::ComplexPool(ReactionNetwork* owner, int maxSize) : network(owner), allSpecies(20), dormant(20) {
  for (int k = 0; k < maxSize; ++k) classes.push_back(std::make_unique<ComplexList>(20));
}

ComplexPool::~ComplexPool() = default;

MoleculeComplex* ComplexPool::findIn(const KeyIndex& index, const MoleculeComplex& complex, std::uint64_t key) {
  // Equal complexes share their key, and the pool never holds two equal
  // complexes, so the one equal candidate is the entry a scan of the list in
  // order would find.
  const auto range = index.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (MoleculeComplex::isSame(*it->second, complex)) return it->second;
  }
  return nullptr;
}

void ComplexPool::makeActive(MoleculeComplex* complex, std::uint64_t key) {
  classList(complex->nMol).push(complex);
  // Read before the push, so the count so far is the position the complex is about to take: the
  // first species gets 0.
  complex->poolIndex = allSpecies.top();
  allSpecies.push(complex);
  speciesIndex_.emplace(key, complex);
}

void ComplexPool::activate(MoleculeComplex* dormantComplex) {
  const std::uint64_t key = dormantComplex->speciesKey();
  const auto range = dormantIndex_.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    // Several dormant complexes may share a key, so the pair is picked by address. The loop must
    // stop after the erase, which invalidates the iterator.
    if (it->second == dormantComplex) {
      dormantIndex_.erase(it);
      break;
    }
  }
  dormant.remove(dormantComplex);
  makeActive(dormantComplex, key);
  network->registerSpecies(dormantComplex);
}

MoleculeComplex* ComplexPool::add(std::unique_ptr<MoleculeComplex>& complex) {
  const std::uint64_t key = complex->speciesKey();
  if (MoleculeComplex* sleeping = findIn(dormantIndex_, *complex, key)) {
    // activate() runs no identity test, so lastMatch still maps the candidate.
    activate(sleeping);
    return sleeping;
  }
  // Sizes outside 1 to classCount() have no class list to go into. The caller still owns the
  // complex when null comes back.
  if (complex->nMol < 1 || complex->nMol > classCount()) return nullptr;
  if (MoleculeComplex* equal = findIn(speciesIndex_, *complex, key)) return equal;
  // The raw pointer is taken before the move, which leaves the caller's unique_ptr null.
  MoleculeComplex* kept = complex.get();
  owned_.push_back(std::move(complex));
  makeActive(kept, key);
  return kept;
}

MoleculeComplex* ComplexPool::addDormant(std::unique_ptr<MoleculeComplex>& complex) {
  complex->state = MoleculeComplex::Dormant;
  const std::uint64_t key = complex->speciesKey();
  if (MoleculeComplex* equal = findIn(dormantIndex_, *complex, key)) return equal;
  MoleculeComplex* kept = complex.get();
  owned_.push_back(std::move(complex));
  dormant.push(kept);
  dormantIndex_.emplace(key, kept);
  return kept;
}

MoleculeComplex* ComplexPool::find(const MoleculeComplex& complex) const {
  if (complex.nMol < 1 || complex.nMol > classCount()) return nullptr;
  return findIn(speciesIndex_, complex, complex.speciesKey());
}

// The size is not tested here, so nMol must already lie between 1 and classCount(), or classList
// would index outside the classes.
void ComplexPool::addUnchecked(std::unique_ptr<MoleculeComplex> complex) {
  MoleculeComplex* kept = complex.get();
  owned_.push_back(std::move(complex));
  makeActive(kept, kept->speciesKey());
}

bool ComplexPool::containsInClass(const MoleculeComplex* complex) const {
  if (complex->nMol < 1 || complex->nMol > classCount()) return false;
  return classList(complex->nMol).contains(complex);
}
