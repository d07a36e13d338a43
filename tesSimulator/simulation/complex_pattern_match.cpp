/*
 * Finds the ways to place the molecules of a pattern on molecules of a complex so that types,
 * states and bonds agree. PatternSearch first lists, for each pattern molecule, the complex
 * molecules that StateRule lets through; run then goes through the combinations of these lists and
 * drops those that fail the tests on identical molecules or on bonds. complexContainsPattern stops
 * at the first placement, while findPatternAssignments goes through them all and keeps one of each
 * group that isSameAssignment calls equal.
 */
#include "tesSimulator/simulation/complex_pattern_match.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/numeric_helpers.h"

#include <algorithm>
#include <cstddef>

namespace Tessura {

namespace {

int componentCount(const ModelMol* mol) { return mol ? mol->nMcp : 0; }

// A null molecule or component record counts as zero sites, so loops over it do nothing. The
// component index itself is not checked and must be below nMcp.
int siteCount(const ModelMol* mol, int component) {
  const ModelMcp* mcp = mol && mol->mcp ? mol->mcp[component] : nullptr;
  return mcp ? mcp->nBst : 0;
}

const ModelMcpStateValues* statesOf(const ModelCpa* alias, int mol, int component) {
  return alias->mcpStates && alias->mcpStates[mol] ? alias->mcpStates[mol][component] : nullptr;
}

int stateCount(const ModelMcpStateValues* entry) {
  return entry && entry->names && entry->values ? entry->names->count : 0;
}

// Same molecule type and the same value for every state of every component.
bool identicalMolecules(const ModelCpa* alias, int a, int b) {
  // Types are compared by address: two molecules are of one type only when they point to the same
  // ModelMol record.
  const ModelMol* type = alias->cpx->mol[a];
  if (type != alias->cpx->mol[b]) return false;
  for (int m = 0; m < componentCount(type); ++m) {
    const ModelMcpStateValues* first = statesOf(alias, a, m);
    const ModelMcpStateValues* second = statesOf(alias, b, m);
    // Only the states both entries have are compared: with 3 and 2 values the first 2 count, and a
    // missing entry leaves nothing to differ.
    for (int s = 0; s < stateCount(first) && s < stateCount(second); ++s)
      if (first->values[s] != second->values[s]) return false;
  }
  return true;
}

struct StateRule {
  bool complexDontCareStrict;
  bool patternDontCareStrict;

  // Equal values pass whatever the flags, two don't-cares included. A don't-care in the complex
  // against "on" in the pattern passes unless complexDontCareStrict is set; "on" in the complex
  // against a don't-care in the pattern passes unless patternDontCareStrict is set.
  bool admits(int complexValue, int patternValue) const {
    if (complexValue == patternValue) return true;
    if (complexValue == ModelCode::StateDontCare) return !complexDontCareStrict;
    if (patternValue == ModelCode::StateDontCare) return !patternDontCareStrict;
    return false;  // on against off
  }

  // Complex molecule k can stand for pattern molecule i.
  bool candidate(const ModelCpa* complex, int k, const ModelCpa* pattern, int i) const {
    const ModelMol* type = pattern->cpx->mol[i];
    if (complex->cpx->mol[k] != type) return false;
    for (int m = 0; m < componentCount(type); ++m) {
      const ModelMcpStateValues* c = statesOf(complex, k, m);
      const ModelMcpStateValues* d = statesOf(pattern, i, m);
      for (int s = 0; s < stateCount(c) && s < stateCount(d); ++s)
        if (!admits(c->values[s], d->values[s])) return false;
    }
    return true;
  }
};

// The candidate lists of the pattern's molecules and the pattern's groups of
// identical molecules, ready for the tuple test.
class PatternSearch {
 public:
  // Keeps only the pointers, so both records must outlive the search, and both must have a cpx.
  PatternSearch(const ModelCpa* complex, const ModelCpa* pattern, StateRule rule)
      : complex_(complex), pattern_(pattern) {
    n_ = pattern->cpx->nMol;
    identical_.assign(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_), false);
    candidates_.resize(static_cast<std::size_t>(n_));
    for (int i = 0; i < n_; ++i) {
      // The count includes molecule i itself and is thus at least 1, so an empty candidate list
      // also rules the pattern out. Two identical pattern molecules with one candidate between
      // them give 1 < 2 and end the search before any tuple is tried.
      int copies = 0;
      for (int j = 0; j < n_; ++j) {
        const bool same = identicalMolecules(pattern, i, j);
        identical_[index(i, j)] = same;
        copies += same ? 1 : 0;
      }
      std::vector<int>& list = candidates_[static_cast<std::size_t>(i)];
      for (int k = 0; k < complex->cpx->nMol; ++k)
        if (rule.candidate(complex, k, pattern, i)) list.push_back(k);
      // Identical pattern molecules need as many distinct complex molecules.
      if (static_cast<int>(list.size()) < copies) possible_ = false;
    }
  }

  bool possible() const { return possible_; }

  // Calls accept(assignment) for every tuple of candidate positions that
  // passes, in odometer order (the last pattern molecule turning fastest),
  // until accept returns false.
  template <typename Accept>
  void run(Accept accept) const {
    if (!possible_) return;
    std::vector<int> sizes(static_cast<std::size_t>(n_));
    for (int i = 0; i < n_; ++i) sizes[static_cast<std::size_t>(i)] = static_cast<int>(candidates_[static_cast<std::size_t>(i)].size());
    // The number of tuples is the product of the list sizes: lists of 2 and 3 candidates give 6.
    const IndexTuples tuples = enumerateIndexTuples(n_, sizes.data());
    std::vector<int> assignment(static_cast<std::size_t>(n_));
    for (int t = 0; t < tuples.count(); ++t) {
      const int* tuple = tuples[t];
      // Tuple entries are positions in the candidate lists, not molecules; comparing them works
      // because identical pattern molecules have equal lists. With candidates {4, 7} for both of
      // two identical molecules, (0,0) and (1,1) are dropped, while (0,1) and (1,0) go on as 4, 7
      // and 7, 4.
      if (identicalShareAMolecule(tuple)) continue;
      for (int i = 0; i < n_; ++i)
        assignment[static_cast<std::size_t>(i)] = candidates_[static_cast<std::size_t>(i)][static_cast<std::size_t>(tuple[i])];
      if (!bondsAgree(assignment)) continue;
      if (!accept(assignment)) return;
    }
  }

 private:
  // The n by n table is stored row by row: for n = 3 the pair (1, 2) is entry 5.
  std::size_t index(int i, int j) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(j); }

  bool identicalShareAMolecule(const int* tuple) const {
    for (int j = 0; j < n_; ++j)
      for (int l = j + 1; l < n_; ++l)
        if (identical_[index(j, l)] && tuple[j] == tuple[l]) return true;
    return false;
  }

  // A free pattern site must not be bound, in the complex, to one of the
  // matched molecules (a bond to a molecule outside the match is allowed);
  // a bound pattern site must be bound to the same site of the molecule
  // its partner was matched to.
  bool bondsAgree(const std::vector<int>& a) const {
    const ModelCpx* p = pattern_->cpx;
    const ModelCpx* c = complex_->cpx;
    for (int l = 0; l < n_; ++l) {
      const ModelMol* type = p->mol[l];
      const int k = a[static_cast<std::size_t>(l)];
      for (int m = 0; m < componentCount(type); ++m) {
        for (int b = 0; b < siteCount(type, m); ++b) {
          const ModelBondPartner& own = p->bondCode[l][m][b];
          // The pattern's component and site numbers can index the complex too, because a
          // candidate has the same type as its pattern molecule.
          const ModelBondPartner& there = c->bondCode[k][m][b];
          if (own.mcp == -1) {
            if (std::find(a.begin(), a.end(), there.mol) != a.end()) return false;
            continue;
          }
          // A partner position outside the pattern is a damaged record: no match.
          if (own.mol < 0 || own.mol >= n_) return false;
          // Example: with a = {4, 7}, a site of pattern molecule 0 bound to component 2, site 0 of
          // molecule 1 needs the same site of complex molecule 4 to be bound to component 2, site
          // 0 of molecule 7. The range check must come first, since own.mol indexes a.
          if (a[static_cast<std::size_t>(own.mol)] != there.mol || own.mcp != there.mcp || own.site != there.site)
            return false;
        }
      }
    }
    return true;
  }

  const ModelCpa* complex_;
  const ModelCpa* pattern_;
  int n_ = 0;
  std::vector<bool> identical_;
  std::vector<std::vector<int>> candidates_;
  bool possible_ = true;
};

bool searchable(const ModelCpa* complex, const ModelCpa* pattern) {
  return complex && pattern && complex->cpx && pattern->cpx;
}

}  // namespace

// Answers 1 or 0; a null argument or one without a cpx counts as not contained. Returning false
// from the callback ends the search at the first match.
int complexContainsPattern(const ModelCpa* complex, const ModelCpa* pattern, int complexDontCareStrict,
                           int patternDontCareStrict) {
  if (!searchable(complex, pattern)) return 0;
  const PatternSearch search(complex, pattern, StateRule{complexDontCareStrict != 0, patternDontCareStrict != 0});
  bool found = false;
  search.run([&found](const std::vector<int>&) {
    found = true;
    return false;
  });
  return found ? 1 : 0;
}

// Entry i of an assignment is the position in the complex of the molecule that pattern molecule i
// was placed on. Placements that differ only in order count as one and the first found stays: of
// 4, 7 and 7, 4 only 4, 7 is kept.
std::vector<PatternAssignment> findPatternAssignments(const ModelCpa* complex, const ModelCpa* pattern,
                                                      int complexDontCareStrict, int patternDontCareStrict) {
  std::vector<PatternAssignment> kept;
  if (!searchable(complex, pattern)) return kept;
  const PatternSearch search(complex, pattern, StateRule{complexDontCareStrict != 0, patternDontCareStrict != 0});
  const int n = pattern->cpx->nMol;
  search.run([&kept, n](const std::vector<int>& assignment) {
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const PatternAssignment& earlier) {
      return isSameAssignment(assignment.data(), earlier.data(), n);
    });
    if (!seen) kept.push_back(assignment);
    return true;
  });
  return kept;
}

// Compares the first n entries without regard to order, but with repeats counted: 4, 7, 7 equals
// 7, 4, 7 but not 4, 4, 7, because each entry of y can be paired once and the second 7 finds no
// partner. For n of zero or less the answer is true.
bool isSameAssignment(const int* x, const int* y, int n) {
  std::vector<bool> paired(static_cast<std::size_t>(std::max(n, 0)), false);
  bool allPaired = true;
  for (int i = 0; i < n && allPaired; ++i) {
    allPaired = false;
    for (int j = 0; j < n; ++j) {
      if (!paired[static_cast<std::size_t>(j)] && y[j] == x[i]) {
        paired[static_cast<std::size_t>(j)] = true;
        allPaired = true;
        break;
      }
    }
  }
  return allPaired || std::equal(x, x + std::max(n, 0), y);
}

}  // namespace Tessura
