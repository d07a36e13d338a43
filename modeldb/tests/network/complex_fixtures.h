#pragma once
// Small models and complexes for the tests of the complex species record.

#include "modeldb/model/tes_model.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/model/model_builder.h"

#include <memory>
#include <vector>

namespace tes::test {

// Gives the molecule types their network indices in the order listed, as the
// generator does when it collects the types of a model.
void numberMoleculeTypes(const std::vector<ModelMol*>& types);

struct ComplexBond {
  SitePosition first;
  SitePosition second;
};

// A complex in the order given: the types, their bonds and all states
// "dont care"; not canonicalised, no location codes.
std::unique_ptr<MoleculeComplex> buildComplex(const std::vector<ModelMol*>& types,
                                              const std::vector<ComplexBond>& bonds);

// The same complex with molecule i moved to position permutation[i].
std::unique_ptr<MoleculeComplex> relabelled(const MoleculeComplex& complex, const std::vector<int>& permutation);

// Checks that `map` (candidate molecule -> stored position) is a bijection
// that carries every type, state and bond of the candidate onto the stored
// complex; an empty text when it does, else what is wrong.
std::string correspondenceProblem(const MoleculeComplex& stored, const MoleculeComplex& candidate,
                                  const std::vector<int>& map);

}  // namespace tes::test
