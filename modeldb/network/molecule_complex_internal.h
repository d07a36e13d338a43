#pragma once
// Helpers shared by the source files of MoleculeComplex; not for other users.

#include "modeldb/network/molecule_complex.h"

#include <QString>

namespace complex_internal {

// What makes an alias unusable as a complex; empty when it is well formed.
QString aliasProblem(const ModelCpa* alias);

// Fills an empty complex with the alias's molecules, bonds and state values in
// the order of the alias's complex definition; nothing is canonicalised or
// placed. The alias must have a complex definition with molecules.
void loadAliasGraph(MoleculeComplex& complex, const ModelCpa* alias);

// Equal state names: the same string, or equal texts.
bool sameStateName(const char* a, const char* b);

}  // namespace complex_internal
