#pragma once
// The tolerances the integrator's arithmetic holds, measured on passes of
// the examples (docs/integrator.md, tolerance_bench). Below 1e-30 an
// absolute tolerance makes a pass cost a hundred times the defaults' and
// more, up to minutes; at 0 every zero amount has an infinite weight. A
// relative tolerance below about a hundred rounding units of a double asks
// for errors its arithmetic cannot resolve, and above 0.1 the results are
// off by a third of the largest amount and more. Every place a tolerance
// enters the run from outside refuses a value outside these ranges in their
// words.

#include "common/number_range.h"

namespace Tessura {

tes::NumberRange relativeToleranceRange();
tes::NumberRange absoluteToleranceRange();

}  // namespace Tessura
