// Matching of complex aliases (rule reactants, observables) and of pattern
// complexes against complexes.

#include "modeldb/network/molecule_complex.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/molecule_complex_internal.h"

#include <algorithm>
#include <functional>

namespace {

using complex_internal::sameStateName;

// Does the value of a pattern state admit the value of a target state?
struct StateFit {
  bool rejectPatternDontCare = false;  // a "dont care" pattern value does not admit a specified one
  bool rejectTargetDontCare = false;   // a "dont care" target value is admitted by nothing but itself

  bool admits(int patternValue, int targetValue) const {
    if (patternValue == targetValue) return true;
    if (patternValue != ModelCode::StateDontCare && targetValue != ModelCode::StateDontCare) return false;
    if (patternValue == ModelCode::StateDontCare && rejectPatternDontCare) return false;
    if (targetValue == ModelCode::StateDontCare && rejectTargetDontCare) return false;
    return true;
  }

  // Every pair of same-named states of the two molecules admits.
  bool molecules(const MoleculeComplex& pattern, int p, const MoleculeComplex& target, int t) const {
    for (int j = 0; j < pattern.componentCount(p) && j < target.componentCount(t); ++j) {
      const ComponentStates& ps = pattern.states[p][j];
      const ComponentStates& ts = target.states[t][j];
      for (std::size_t x = 0; x < ps.names.size(); ++x) {
        for (std::size_t y = 0; y < ts.names.size(); ++y) {
          if (sameStateName(ps.names[x], ts.names[y]) && !admits(ps.values[x], ts.values[y])) return false;
        }
      }
    }
    return true;
  }
};

// How a pattern (the graph of an alias, or a complex) is embedded into a target.
struct MatchRules {
  StateFit candidateFit;     // pattern molecule -> target molecule
  StateFit multiplicityFit;  // pattern molecule -> pattern molecule
  bool freeSitesExclusive = false;  // a free pattern site must not be bound into the image
  bool oneMapPerMoleculeSet = false;
};

class Embedder {
 public:
  Embedder(const MoleculeComplex& pattern, const MoleculeComplex& target, MatchRules rules)
      : pattern_(pattern), target_(target), rules_(rules), work_(scratch()) {}

  // Embeddings in the order of the candidate-index tuples; stops after the
  // first when firstOnly is set.
  std::vector<std::vector<int>> find(bool firstOnly) {
    firstOnly_ = firstOnly;
    keepMaps_ = true;
    result_.clear();
    if (prepare() && pattern_.nMol > 0) place(0);
    return std::move(result_);
  }

  // Whether there is an embedding at all, without making any map.
  bool exists() {
    firstOnly_ = true;
    keepMaps_ = false;
    found_ = false;
    if (prepare() && pattern_.nMol > 0) place(0);
    return found_;
  }

 private:
  // Working tables, kept between calls so that a match allocates nothing
  // but its results. An Embedder never starts another one while it runs.
  struct Scratch {
    std::vector<int> candidates;       // the candidates of every pattern molecule, one after the other
    std::vector<int> candidateStart;   // where those of molecule i start; one more entry for the end
    std::vector<int> map;
    std::vector<char> inImage;
  };
  static Scratch& scratch() {
    thread_local Scratch tables;
    return tables;
  }

  // Candidates of every pattern molecule; false when one has fewer than its multiplicity.
  bool prepare() {
    const int n = pattern_.nMol;
    work_.candidates.clear();
    work_.candidateStart.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
      work_.candidateStart[static_cast<std::size_t>(i)] = static_cast<int>(work_.candidates.size());
      int count = 0;
      for (int m = 0; m < target_.nMol; ++m) {
        if (target_.molecules[m] == pattern_.molecules[i] &&
            rules_.candidateFit.molecules(pattern_, i, target_, m)) {
          work_.candidates.push_back(m);
          ++count;
        }
      }
      // The multiplicity counts the molecule itself and is at most the
      // number of pattern molecules of its type: work it out only when the
      // candidates might fall short of it.
      int sameType = 0;
      for (int k = 0; k < n; ++k) sameType += pattern_.molecules[k] == pattern_.molecules[i] ? 1 : 0;
      if (count >= sameType) continue;
      if (count == 0) return false;
      int multiplicity = 0;
      for (int k = 0; k < n; ++k) {
        if (pattern_.molecules[k] == pattern_.molecules[i] &&
            rules_.multiplicityFit.molecules(pattern_, i, pattern_, k)) {
          ++multiplicity;
        }
      }
      if (count < multiplicity) return false;
    }
    work_.candidateStart[static_cast<std::size_t>(n)] = static_cast<int>(work_.candidates.size());
    work_.map.assign(static_cast<std::size_t>(n), -1);
    work_.inImage.assign(static_cast<std::size_t>(target_.nMol), 0);
    return true;
  }

  // Returns true to stop the walk.
  bool place(int i) {
    const int first = work_.candidateStart[static_cast<std::size_t>(i)];
    const int last = work_.candidateStart[static_cast<std::size_t>(i) + 1];
    for (int c = first; c < last; ++c) {
      const int m = work_.candidates[static_cast<std::size_t>(c)];
      // Two pattern molecules never share one target molecule.
      if (work_.inImage[m]) continue;
      work_.map[i] = m;
      work_.inImage[m] = 1;
      bool stop = false;
      if (placedConsistently(i)) stop = i + 1 == pattern_.nMol ? accept() : place(i + 1);
      work_.inImage[m] = 0;
      work_.map[i] = -1;
      if (stop) return true;
    }
    return false;
  }

  // The bonds of pattern molecule i whose other end is already placed.
  bool placedConsistently(int i) const {
    const std::vector<int>& map = work_.map;
    const int m = map[i];
    for (int j = 0; j < pattern_.componentCount(i); ++j) {
      for (int k = 0; k < pattern_.siteCount(i, j); ++k) {
        const BondEnd& pe = pattern_.bonds[i][j][k];
        const BondEnd& te = target_.bonds[m][j][k];
        if (pe.isBound()) {
          if (map[pe.molecule] == -1) continue;
          if (te.molecule != map[pe.molecule] || te.component != pe.component || te.site != pe.site) return false;
        } else if (rules_.freeSitesExclusive && te.isBound() && work_.inImage[te.molecule]) {
          return false;
        }
      }
    }
    return true;
  }

  bool bondsRespected() const {
    const std::vector<int>& map = work_.map;
    for (int i = 0; i < pattern_.nMol; ++i) {
      const int m = map[i];
      for (int j = 0; j < pattern_.componentCount(i); ++j) {
        for (int k = 0; k < pattern_.siteCount(i, j); ++k) {
          const BondEnd& pe = pattern_.bonds[i][j][k];
          const BondEnd& te = target_.bonds[m][j][k];
          if (pe.isBound()) {
            if (te.molecule != map[pe.molecule] || te.component != pe.component || te.site != pe.site) {
              return false;
            }
          } else if (rules_.freeSitesExclusive && te.isBound() && work_.inImage[te.molecule]) {
            return false;
          }
        }
      }
    }
    return true;
  }

  bool accept() {
    if (!bondsRespected()) return false;
    if (!keepMaps_) {
      found_ = true;
      return true;
    }
    if (rules_.oneMapPerMoleculeSet) {
      for (const std::vector<int>& earlier : result_) {
        if (sameMoleculeSet(earlier, work_.map, pattern_.nMol)) return false;
      }
    }
    std::vector<int> map(static_cast<std::size_t>(std::max(pattern_.nMol, target_.nMol)), -1);
    std::copy(work_.map.begin(), work_.map.end(), map.begin());
    result_.push_back(std::move(map));
    return firstOnly_;
  }

  const MoleculeComplex& pattern_;
  const MoleculeComplex& target_;
  MatchRules rules_;
  Scratch& work_;
  bool firstOnly_ = false;
  bool keepMaps_ = true;
  bool found_ = false;
  std::vector<std::vector<int>> result_;
};

// The alias's graph in the order of its complex definition; null for an
// alias that cannot be read as a complex.
std::unique_ptr<MoleculeComplex> aliasGraph(const ModelCpa* alias) {
  if (!complex_internal::aliasProblem(alias).isEmpty()) return nullptr;
  auto graph = std::make_unique<MoleculeComplex>(0);
  complex_internal::loadAliasGraph(*graph, alias);
  return graph;
}

MatchRules aliasRules(bool rejectComplexDontCare, bool exact) {
  MatchRules rules;
  rules.candidateFit = StateFit{exact, rejectComplexDontCare};
  rules.multiplicityFit = StateFit{true, true};  // alias molecules with equal values
  rules.freeSitesExclusive = true;
  return rules;
}

// Every specified state of the alias's complex holds, by name, at the same
// position of the complex.
bool specifiedStatesHold(const MoleculeComplex& aliasComplex, const MoleculeComplex& complex) {
  for (int i = 0; i < aliasComplex.nMol; ++i) {
    for (int j = 0; j < aliasComplex.componentCount(i); ++j) {
      const ComponentStates& wanted = aliasComplex.states[i][j];
      const ComponentStates& mine = complex.states[i][j];
      for (std::size_t x = 0; x < wanted.names.size(); ++x) {
        if (wanted.values[x] == ModelCode::StateDontCare) continue;
        const auto found = std::find_if(mine.names.begin(), mine.names.end(),
                                        [&](const char* n) { return sameStateName(n, wanted.names[x]); });
        if (found == mine.names.end() ||
            mine.values[static_cast<std::size_t>(found - mine.names.begin())] != wanted.values[x]) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

std::vector<std::vector<int>> MoleculeComplex::findAliasMatches(const ModelCpa* alias, bool rejectComplexDontCare,
                                                                bool exact) const {
  const std::unique_ptr<MoleculeComplex> graph = aliasGraph(alias);
  if (!graph) return {};
  return findGraphMatches(*graph, rejectComplexDontCare, exact);
}

bool MoleculeComplex::matchesAlias(const ModelCpa* alias) const {
  const std::unique_ptr<MoleculeComplex> graph = aliasGraph(alias);
  if (!graph) return false;
  return matchesGraph(*graph);
}

std::unique_ptr<MoleculeComplex> MoleculeComplex::aliasGraph(const ModelCpa* alias) {
  return ::aliasGraph(alias);
}

std::vector<std::vector<int>> MoleculeComplex::findGraphMatches(const MoleculeComplex& graph,
                                                                bool rejectComplexDontCare, bool exact) const {
  MatchRules rules = aliasRules(rejectComplexDontCare, exact);
  rules.oneMapPerMoleculeSet = true;
  return Embedder(graph, *this, rules).find(false);
}

bool MoleculeComplex::matchesGraph(const MoleculeComplex& graph) const {
  return Embedder(graph, *this, aliasRules(true, false)).exists();
}

std::vector<std::vector<int>> MoleculeComplex::findComplexMatches(const MoleculeComplex& pattern,
                                                                  const MoleculeComplex& target,
                                                                  bool rejectFirstDontCare,
                                                                  bool rejectSecondDontCare) {
  MatchRules rules;
  rules.candidateFit = StateFit{rejectFirstDontCare, rejectSecondDontCare};
  rules.multiplicityFit = rules.candidateFit;
  return Embedder(pattern, target, rules).find(false);
}

bool MoleculeComplex::aliasStatesHold(const ModelCpa* alias, const std::vector<int>& map, int count) const {
  const std::unique_ptr<MoleculeComplex> graph = aliasGraph(alias);
  if (!graph) return false;
  for (int i = 0; i < count && i < graph->nMol; ++i) {
    const int m = map[i];
    for (int j = 0; j < componentCount(m) && j < graph->componentCount(i); ++j) {
      const ComponentStates& mine = states[m][j];
      const ComponentStates& wanted = graph->states[i][j];
      for (std::size_t x = 0; x < wanted.names.size(); ++x) {
        const auto found = std::find_if(mine.names.begin(), mine.names.end(),
                                        [&](const char* n) { return sameStateName(n, wanted.names[x]); });
        if (found == mine.names.end()) {
          if (wanted.values[x] != ModelCode::StateDontCare) return false;
        } else if (wanted.values[x] != ModelCode::StateDontCare &&
                   wanted.values[x] != mine.values[static_cast<std::size_t>(found - mine.names.begin())]) {
          return false;
        }
      }
    }
  }
  return true;
}

bool MoleculeComplex::isAliasInstance(const ModelCpa* alias, std::vector<int>* order) const {
  if (order) order->clear();
  if (!alias || !alias->cpx || alias->cpx->nMol != nMol) return false;
  std::vector<int> aliasOrder;
  const std::unique_ptr<MoleculeComplex> graph = fromAlias(alias, &aliasOrder, true);
  if (!graph) return false;
  return isCanonicalAliasInstance(*graph, aliasOrder, order);
}

bool MoleculeComplex::isCanonicalAliasInstance(const MoleculeComplex& canonical,
                                               const std::vector<int>& canonicalOrder,
                                               std::vector<int>* order) const {
  if (order) order->clear();
  if (canonical.nMol != nMol || !sameGraph(*this, canonical)) return false;
  if (!specifiedStatesHold(canonical, *this)) return false;
  if (order) *order = canonicalOrder;
  return true;
}

bool sameMoleculeSet(const std::vector<int>& map1, const std::vector<int>& map2, int length) {
  if (std::equal(map1.begin(), map1.begin() + length, map2.begin())) return true;
  std::vector<int> a(map1.begin(), map1.begin() + length);
  std::vector<int> b(map2.begin(), map2.begin() + length);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}
