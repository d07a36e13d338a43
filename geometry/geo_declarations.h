#pragma once
// What each element of a geometry file (".geo") may hold: the one table the
// file's text check reads every element through, in every program that
// reads the file (see common/declared_values.h).

#include "common/declared_values.h"

namespace tes {

const DeclaredFormat& geoDeclarations();

}  // namespace tes
