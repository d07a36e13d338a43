#pragma once
// Does one complex alias of the model contain another as a sub-pattern? An
// assignment maps every pattern molecule (by position) to a complex molecule
// of the same type whose component states fit and whose bonds agree with the
// pattern's. Works on the model's alias records; nothing is kept.

#include <vector>

struct ModelCpa;

namespace Tessura {

// Entry i: the position of the complex molecule that pattern molecule i takes.
using PatternAssignment = std::vector<int>;

// With complexDontCareStrict a "dont care" state of the complex admits no on
// or off of the pattern; with patternDontCareStrict a "dont care" of the
// pattern admits no on or off of the complex. On never admits off.
// 1 when an assignment exists, else 0.
int complexContainsPattern(const ModelCpa* complex, const ModelCpa* pattern, int complexDontCareStrict,
                           int patternDontCareStrict);

// Every assignment that uses a set of complex molecules no earlier one used,
// in the order of the search; empty when there is none.
std::vector<PatternAssignment> findPatternAssignments(const ModelCpa* complex, const ModelCpa* pattern,
                                                      int complexDontCareStrict, int patternDontCareStrict);

// Do the two assignments of n entries use the same complex molecules, in any order?
bool isSameAssignment(const int* x, const int* y, int n);

}  // namespace Tessura
