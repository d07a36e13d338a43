#pragma once
// What each element of a simulation description (".sdc") may hold: the one
// table the description's text check reads every element through (see
// common/declared_values.h).

#include "common/declared_values.h"

namespace Tessura {

const tes::DeclaredFormat& descriptionDeclarations();

}  // namespace Tessura
