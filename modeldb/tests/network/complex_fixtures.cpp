/*
 * Makes complexes by hand, reorders them and checks a claimed mapping between two of them. A test
 * typically builds a complex, relabels it, and passes the mapping found by the identity test to
 * the checker, which compares everything directly and so does not depend on canonical order.
 */
#include "modeldb/tests/network/complex_fixtures.h"

#include <string>

namespace tes::test {

void numberMoleculeTypes(const std::vector<ModelMol*>& types) {
  for (std::size_t i = 0; i < types.size(); ++i) types[i]->netIndex = static_cast<int>(i);
}

std::unique_ptr<MoleculeComplex> buildComplex(const std::vector<ModelMol*>& types,
                                              const std::vector<ComplexBond>& bonds) {
  auto complex = std::make_unique<MoleculeComplex>(static_cast<int>(types.size()));
  for (std::size_t i = 0; i < types.size(); ++i) complex->shapeMolecule(static_cast<int>(i), types[i]);
  for (const ComplexBond& bond : bonds) {
    complex->bind(bond.first.mol, bond.first.mcp, bond.first.bst, bond.second.mol, bond.second.mcp,
                  bond.second.bst);
  }
  return complex;
}

// The permutation must hold each position once, or one molecule would overwrite another. Name and
// tie lists are not carried over.
std::unique_ptr<MoleculeComplex> relabelled(const MoleculeComplex& complex, const std::vector<int>& permutation) {
  auto result = std::make_unique<MoleculeComplex>(complex.nMol);
  for (int i = 0; i < complex.nMol; ++i) {
    const int to = permutation[i];
    result->molecules[to] = complex.molecules[i];
    result->locations[to] = complex.locations[i];
    result->states[to] = complex.states[i];
    result->bonds[to] = complex.bonds[i];
    // Bond ends name their partner by position, so they move too: with {2, 0, 1}, an end at
    // molecule 0 now points to 2.
    for (auto& component : result->bonds[to])
      for (BondEnd& end : component)
        if (end.isBound()) end.molecule = permutation[end.molecule];
  }
  return result;
}

std::string correspondenceProblem(const MoleculeComplex& stored, const MoleculeComplex& candidate,
                                  const std::vector<int>& map) {
  if (static_cast<int>(map.size()) != candidate.nMol || stored.nMol != candidate.nMol) return "wrong size";
  std::vector<int> hit(static_cast<std::size_t>(stored.nMol), 0);
  for (int j = 0; j < candidate.nMol; ++j) {
    const int i = map[j];
    // The post-increment reads 0 on the first visit and 1 on a repeat; with equal sizes, no repeat
    // means every stored position is hit.
    if (i < 0 || i >= stored.nMol || hit[i]++) return "not a bijection at " + std::to_string(j);
    // Equal types come first, because the loops below index the stored molecule with the
    // candidate's component and site counts.
    if (stored.molecules[i] != candidate.molecules[j]) return "type differs at " + std::to_string(j);
    for (int c = 0; c < candidate.componentCount(j); ++c) {
      if (stored.states[i][c].values != candidate.states[j][c].values) return "states differ at " + std::to_string(j);
      for (int s = 0; s < candidate.siteCount(j, c); ++s) {
        BondEnd expected = candidate.bonds[j][c][s];
        if (expected.isBound()) expected.molecule = map[expected.molecule];
        if (stored.bonds[i][c][s] != expected) return "bond differs at " + std::to_string(j);
      }
    }
  }
  return {};
}

}  // namespace tes::test
