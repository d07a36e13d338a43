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
      : pattern_(pattern), target_(target), rules_(rules) {}

  // Embeddings in the order of the candidate-index tuples; stops after the
  // first when firstOnly is set.
  std::vector<std::vector<int>> find(bool firstOnly) {
    firstOnly_ = firstOnly;
    result_.clear();
    const int n = pattern_.nMol;
    candidates_.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
      int multiplicity = 0;
      for (int k = 0; k < n; ++k) {
        if (pattern_.molecules[k] == pattern_.molecules[i] &&
            rules_.multiplicityFit.molecules(pattern_, i, pattern_, k)) {
          ++multiplicity;
        }
      }
      for (int m = 0; m < target_.nMol; ++m) {
        if (target_.molecules[m] == pattern_.molecules[i] &&
            rules_.candidateFit.molecules(pattern_, i, target_, m)) {
          candidates_[i].push_back(m);
        }
      }
      if (static_cast<int>(candidates_[i].size()) < multiplicity) return {};
    }
    map_.assign(static_cast<std::size_t>(n), -1);
    inImage_.assign(static_cast<std::size_t>(target_.nMol), 0);
    if (n > 0) place(0);
    return std::move(result_);
  }

 private:
  // Returns true to stop the walk.
  bool place(int i) {
    for (int m : candidates_[i]) {
      // Two pattern molecules never share one target molecule.
      if (inImage_[m]) continue;
      map_[i] = m;
      inImage_[m] = 1;
      bool stop = false;
      if (placedConsistently(i)) stop = i + 1 == pattern_.nMol ? accept() : place(i + 1);
      inImage_[m] = 0;
      map_[i] = -1;
      if (stop) return true;
    }
    return false;
  }

  // The bonds of pattern molecule i whose other end is already placed.
  bool placedConsistently(int i) const {
    const int m = map_[i];
    for (int j = 0; j < pattern_.componentCount(i); ++j) {
      for (int k = 0; k < pattern_.siteCount(i, j); ++k) {
        const BondEnd& pe = pattern_.bonds[i][j][k];
        const BondEnd& te = target_.bonds[m][j][k];
        if (pe.isBound()) {
          if (map_[pe.molecule] == -1) continue;
          if (te.molecule != map_[pe.molecule] || te.component != pe.component || te.site != pe.site) return false;
        } else if (rules_.freeSitesExclusive && te.isBound() && inImage_[te.molecule]) {
          return false;
        }
      }
    }
    return true;
  }

  bool bondsRespected() const {
    for (int i = 0; i < pattern_.nMol; ++i) {
      const int m = map_[i];
      for (int j = 0; j < pattern_.componentCount(i); ++j) {
        for (int k = 0; k < pattern_.siteCount(i, j); ++k) {
          const BondEnd& pe = pattern_.bonds[i][j][k];
          const BondEnd& te = target_.bonds[m][j][k];
          if (pe.isBound()) {
            if (te.molecule != map_[pe.molecule] || te.component != pe.component || te.site != pe.site) {
              return false;
            }
          } else if (rules_.freeSitesExclusive && te.isBound() && inImage_[te.molecule]) {
            return false;
          }
        }
      }
    }
    return true;
  }

  bool accept() {
    if (!bondsRespected()) return false;
    if (rules_.oneMapPerMoleculeSet) {
      for (const std::vector<int>& earlier : result_) {
        if (sameMoleculeSet(earlier, map_, pattern_.nMol)) return false;
      }
    }
    std::vector<int> map(static_cast<std::size_t>(std::max(pattern_.nMol, target_.nMol)), -1);
    std::copy(map_.begin(), map_.end(), map.begin());
    result_.push_back(std::move(map));
    return firstOnly_;
  }

  const MoleculeComplex& pattern_;
  const MoleculeComplex& target_;
  MatchRules rules_;
  bool firstOnly_ = false;
  std::vector<std::vector<int>> candidates_;
  std::vector<int> map_;
  std::vector<char> inImage_;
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
  return !Embedder(graph, *this, aliasRules(true, false)).find(true).empty();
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
  std::vector<int> a(map1.begin(), map1.begin() + length);
  std::vector<int> b(map2.begin(), map2.begin() + length);
  if (a == b) return true;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}
