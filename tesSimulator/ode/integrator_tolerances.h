#pragma once
// The tolerances the integrator holds, measured on passes of the examples
// with every method (docs/integrator.md, tolerance_bench). Both at their
// bottoms together cost more than either alone: a relative tolerance below
// 1e-10 with a small absolute one makes a pass cost tens of times the
// defaults', and at 1e-14 with an absolute one of 1e-30 the first pass of
// the abc examples stops after 50000 steps. An absolute tolerance of 1e-22
// mol/l is about 1e-13 molecules in a cubic micrometre: below it the
// amounts it would resolve mean nothing. Above 0.1 a relative tolerance
// leaves results off by a third of the largest amount and more. Every place
// a tolerance enters the integrator refuses a value outside these ranges in
// their words (OdeSystem::setRtol, setAtol).

#include "common/number_range.h"

#include <QString>

namespace Tessura {

tes::NumberRange relativeToleranceRange();
tes::NumberRange absoluteToleranceRange();

// Why the integrator does not take the tolerance, as the integrator panel's
// note says it of the typed number: "\"1e-12\" is below 1e-10: a relative
// tolerance is 1e-10 or more"; empty when it takes it.
QString relativeToleranceRefusal(double value);
QString absoluteToleranceRefusal(double value);

}  // namespace Tessura
