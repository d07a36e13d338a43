#pragma once
// What each element of a simulation description (".sdc") may hold: the one
// table the description's text check reads every element through (see
// common/declared_values.h).

#include "common/declared_values.h"

namespace Tessura {

const tes::DeclaredFormat& descriptionDeclarations();
// What each element of a results archive may hold: the description of the
// run with the description's declarations, its event list, the observed
// values; read by the archive's text check when results are read back.
const tes::DeclaredFormat& resultsDeclarations();

// The declaration of an element the program itself names
// ("ThePottsParameters/surfaceFraction"): the bounds and words that the
// loader, the checks of a description made in memory and the set-up
// dialogs' fields share. An undeclared path is the program's own fault.
const tes::DeclaredValue& declaredDescriptionValue(const std::string& path);

}  // namespace Tessura
