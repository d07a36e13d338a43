// Canonical molecule order, tie lists and species identity.
//
// The order refines classes of molecules: first by molecule type, then by the
// local view of each molecule (what its sites are bound to, its state values),
// then by the classes of its bond partners. Molecules that no refinement tells
// apart stay tied; the identity test tries only the permutations among tied
// molecules.

#include "modeldb/network/molecule_complex.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/molecule_complex_internal.h"

#include <algorithm>

namespace {

using Classes = std::vector<std::vector<int>>;

int typeIndex(const MoleculeComplex& c, int molecule) { return c.molecules[molecule]->netIndex; }

// --- tie lists of molecules, by position ---

bool inTies(const MoleculeComplex& c, int of, int other) {
  const std::vector<int>& row = c.ties[of];
  return std::find(row.begin(), row.begin() + c.tieCounts[of], other) != row.begin() + c.tieCounts[of];
}

// The last entry moves into the freed place.
void removeTie(MoleculeComplex& c, int of, int other) {
  std::vector<int>& row = c.ties[of];
  const auto end = row.begin() + c.tieCounts[of];
  const auto found = std::find(row.begin(), end, other);
  if (found == end) return;
  *found = row[c.tieCounts[of] - 1];
  --c.tieCounts[of];
}

void addTie(MoleculeComplex& c, int of, int other) { c.ties[of][c.tieCounts[of]++] = other; }

// Ties every pair of members that `equal` finds equal and unties the others;
// true when a list changed.
template <typename Equal>
bool updateTies(MoleculeComplex& c, const std::vector<int>& members, const Equal& equal) {
  bool changed = false;
  for (std::size_t p = 0; p < members.size(); ++p) {
    for (std::size_t q = p + 1; q < members.size(); ++q) {
      const int a = members[p];
      const int b = members[q];
      if (equal(a, b)) {
        if (!inTies(c, a, b)) addTie(c, a, b), changed = true;
        if (!inTies(c, b, a)) addTie(c, b, a), changed = true;
      } else {
        if (inTies(c, a, b)) removeTie(c, a, b), changed = true;
        if (inTies(c, b, a)) removeTie(c, b, a), changed = true;
      }
    }
  }
  return changed;
}

// Stable insertion sort by adjacent swaps, so that positions looked up while
// sorting always describe a whole class; true when the order changed.
template <typename Compare>
bool insertionSort(std::vector<int>& members, const Compare& compare) {
  bool changed = false;
  for (std::size_t i = 1; i < members.size(); ++i) {
    for (std::size_t j = i; j > 0 && compare(members[j], members[j - 1]) < 0; --j) {
      std::swap(members[j], members[j - 1]);
      changed = true;
    }
  }
  return changed;
}

// Cuts every class at its first pair of neighbours that are not tied; the
// rest becomes the next class and is examined in turn.
void splitClasses(const MoleculeComplex& c, Classes& classes) {
  for (std::size_t k = 0; k < classes.size(); ++k) {
    std::vector<int>& members = classes[k];
    for (std::size_t p = 0; p + 1 < members.size(); ++p) {
      if (!inTies(c, members[p], members[p + 1])) {
        std::vector<int> rest(members.begin() + static_cast<std::ptrdiff_t>(p + 1), members.end());
        members.resize(p + 1);
        classes.insert(classes.begin() + static_cast<std::ptrdiff_t>(k + 1), std::move(rest));
        break;
      }
    }
  }
}

int compareInts(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// What a molecule's own sites are bound to, then its state values.
int compareLocal(const MoleculeComplex& c, int a, int b) {
  for (int j = 0; j < c.componentCount(a); ++j) {
    for (int k = 0; k < c.siteCount(a, j); ++k) {
      const BondEnd& ea = c.bonds[a][j][k];
      const BondEnd& eb = c.bonds[b][j][k];
      if (ea.isBound() != eb.isBound()) return ea.isBound() ? 1 : -1;
      if (!ea.isBound()) continue;
      if (int d = compareInts(typeIndex(c, ea.molecule), typeIndex(c, eb.molecule))) return d;
      if (int d = compareInts(ea.component, eb.component)) return d;
      if (int d = compareInts(ea.site, eb.site)) return d;
    }
  }
  for (int j = 0; j < c.componentCount(a); ++j) {
    const std::vector<int>& va = c.states[a][j].values;
    const std::vector<int>& vb = c.states[b][j].values;
    for (std::size_t k = 0; k < va.size() && k < vb.size(); ++k) {
      if (int d = compareInts(va[k], vb[k])) return d;
    }
  }
  return 0;
}

// The classes of the partners, over the sites bound in both.
int comparePartnerClasses(const MoleculeComplex& c, const std::vector<int>& classOf, int a, int b) {
  for (int j = 0; j < c.componentCount(a); ++j) {
    for (int k = 0; k < c.siteCount(a, j); ++k) {
      const BondEnd& ea = c.bonds[a][j][k];
      const BondEnd& eb = c.bonds[b][j][k];
      if (!ea.isBound() || !eb.isBound()) continue;
      if (int d = compareInts(classOf[ea.molecule], classOf[eb.molecule])) return d;
    }
  }
  return 0;
}

int positionInClass(const Classes& classes, const std::vector<int>& classOf, int molecule) {
  const std::vector<int>& members = classes[classOf[molecule]];
  return static_cast<int>(std::find(members.begin(), members.end(), molecule) - members.begin());
}

// The positions of the partners inside the partner's class, at the first
// site where they decide: partners at different positions that are not tied,
// and neither bound to each other's member nor each to its own.
int comparePartnerPositions(const MoleculeComplex& c, const Classes& classes, const std::vector<int>& classOf,
                            int a, int b) {
  for (int j = 0; j < c.componentCount(a); ++j) {
    for (int k = 0; k < c.siteCount(a, j); ++k) {
      const BondEnd& ea = c.bonds[a][j][k];
      const BondEnd& eb = c.bonds[b][j][k];
      if (!ea.isBound() || !eb.isBound()) continue;
      const int pa = ea.molecule;
      const int pb = eb.molecule;
      const std::vector<int>& members = classes[classOf[pa]];
      const int positionA = positionInClass(classes, classOf, pa);
      const int positionB =
          static_cast<int>(std::find(members.begin(), members.end(), pb) - members.begin());
      if (positionA == positionB || inTies(c, pb, pa)) continue;
      if ((pa == b && pb == a) || (pa == a && pb == b)) continue;
      return positionA < positionB ? -1 : 1;
    }
  }
  return 0;
}

std::vector<int> classIndexOf(const Classes& classes, int nMol) {
  std::vector<int> classOf(static_cast<std::size_t>(nMol), 0);
  for (std::size_t k = 0; k < classes.size(); ++k)
    for (int m : classes[k]) classOf[m] = static_cast<int>(k);
  return classOf;
}

std::vector<int>& correspondenceTable() {
  static std::vector<int> table;
  return table;
}

// Depth-first walk over the molecule maps that the tie lists allow, in the
// order of the digit tuples (the last molecule's digit varies fastest), with
// maps that send two molecules to one left out. `accept` sees each partial
// map as molecule k is placed and may prune it; `complete` sees each full map
// and returns true to stop the walk.
// Accept: bool(int k, const std::vector<int>& map); Complete: bool(const std::vector<int>& map).
template <typename Accept, typename Complete>
class TieWalk {
 public:
  TieWalk(const MoleculeComplex& c, const std::vector<int>* base, Accept accept, Complete complete)
      : c_(c), base_(base), accept_(std::move(accept)), complete_(std::move(complete)),
        map_(static_cast<std::size_t>(c.nMol), -1), used_(static_cast<std::size_t>(c.nMol), 0) {}

  bool run() { return c_.nMol == 0 ? complete_(map_) : place(0); }

 private:
  bool place(int k) {
    const int from = base_ ? (*base_)[k] : k;
    for (int digit = 0; digit <= c_.tieCounts[from]; ++digit) {
      const int target = digit == 0 ? from : c_.ties[from][digit - 1];
      if (used_[target]) continue;
      map_[k] = target;
      used_[target] = 1;
      bool stop = false;
      if (accept_(k, map_)) stop = k + 1 == c_.nMol ? complete_(map_) : place(k + 1);
      used_[target] = 0;
      map_[k] = -1;
      if (stop) return true;
    }
    return false;
  }

  const MoleculeComplex& c_;
  const std::vector<int>* base_;
  Accept accept_;
  Complete complete_;
  std::vector<int> map_;
  std::vector<char> used_;
};

}  // namespace

std::vector<int> MoleculeComplex::canonicalOrder() {
  const int n = nMol;
  // Initial classes: one per molecule type, by ascending type index.
  std::vector<int> byType(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) byType[i] = i;
  // Stable, and without the buffer of a library sort: complexes are small.
  insertionSort(byType, [&](int a, int b) { return compareInts(typeIndex(*this, a), typeIndex(*this, b)); });
  Classes classes;
  for (int i : byType) {
    if (classes.empty() || typeIndex(*this, classes.back().front()) != typeIndex(*this, i)) classes.emplace_back();
    classes.back().push_back(i);
  }

  // Initial ties: every other molecule of the same type, a -1 after the last.
  ties.resize(static_cast<std::size_t>(n));
  for (std::vector<int>& row : ties) row.assign(static_cast<std::size_t>(n), 0);
  tieCounts.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (j != i && typeIndex(*this, j) == typeIndex(*this, i)) addTie(*this, i, j);
    }
    if (tieCounts[i] < n) ties[i][tieCounts[i]] = -1;
  }

  // Local refinement.
  const auto local = [this](int a, int b) { return compareLocal(*this, a, b); };
  const auto localEqual = [this](int a, int b) { return compareLocal(*this, a, b) == 0; };
  for (bool changed = true; changed;) {
    changed = false;
    for (std::vector<int>& members : classes) {
      changed = insertionSort(members, local) || changed;
      changed = updateTies(*this, members, localEqual) || changed;
    }
  }
  splitClasses(*this, classes);

  // Refinement by the classes of the partners.
  for (;;) {
    const std::vector<int> classOf = classIndexOf(classes, n);
    const auto byClass = [&](int a, int b) { return comparePartnerClasses(*this, classOf, a, b); };
    const auto classEqual = [&](int a, int b) { return comparePartnerClasses(*this, classOf, a, b) == 0; };
    bool changed = false;
    for (std::vector<int>& members : classes) {
      changed = insertionSort(members, byClass) || changed;
      changed = updateTies(*this, members, classEqual) || changed;
    }
    if (!changed) break;
    splitClasses(*this, classes);
  }

  // Refinement by the positions of the partners, without further splits.
  const std::vector<int> classOf = classIndexOf(classes, n);
  const auto byPosition = [&](int a, int b) { return comparePartnerPositions(*this, classes, classOf, a, b); };
  const auto positionEqual = [&](int a, int b) {
    return comparePartnerPositions(*this, classes, classOf, a, b) == 0;
  };
  // After the class refinement every class is tied throughout, so this pass
  // settles at once; the bound only guards against a comparison that would
  // keep reordering a class.
  for (int pass = 0, changed = 1; changed && pass <= n * n; ++pass) {
    changed = 0;
    for (std::vector<int>& members : classes) {
      changed |= insertionSort(members, byPosition) ? 1 : 0;
      changed |= updateTies(*this, members, positionEqual) ? 1 : 0;
    }
  }

  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  for (const std::vector<int>& members : classes) order.insert(order.end(), members.begin(), members.end());
  return order;
}

namespace {

// Puts old entry order[i] at position i, moving entries along the cycles of
// the permutation instead of building a second table.
template <typename T>
void permuteInPlace(std::vector<T>& values, const std::vector<int>& order, std::vector<char>& done) {
  const int n = static_cast<int>(order.size());
  done.assign(static_cast<std::size_t>(n), 0);
  for (int start = 0; start < n; ++start) {
    if (done[start] || order[start] == start) continue;
    T held = std::move(values[start]);
    int at = start;
    for (;;) {
      done[at] = 1;
      const int from = order[at];
      if (from == start) {
        values[at] = std::move(held);
        break;
      }
      values[at] = std::move(values[from]);
      at = from;
    }
  }
}

}  // namespace

std::vector<int> MoleculeComplex::canonicalise() {
  if (nMol == 0) return {};
  if (nMol == 1) return {0};
  std::vector<int> order = canonicalOrder();
  std::vector<int> inverse(static_cast<std::size_t>(nMol));
  for (int i = 0; i < nMol; ++i) inverse[order[i]] = i;

  std::vector<char> done;
  permuteInPlace(molecules, order, done);
  permuteInPlace(locations, order, done);
  permuteInPlace(states, order, done);
  permuteInPlace(bonds, order, done);
  permuteInPlace(ties, order, done);
  permuteInPlace(tieCounts, order, done);
  for (int i = 0; i < nMol; ++i) {
    for (auto& component : bonds[i])
      for (BondEnd& end : component)
        if (end.isBound()) end.molecule = inverse[end.molecule];
    for (int t = 0; t < tieCounts[i]; ++t) ties[i][t] = inverse[ties[i][t]];
  }
  return order;
}

std::vector<std::vector<int>> MoleculeComplex::tiePermutations(const std::vector<int>* base) const {
  std::vector<std::vector<int>> result;
  const auto acceptAll = [](int, const std::vector<int>&) { return true; };
  const auto keep = [&](const std::vector<int>& map) {
    result.push_back(map);
    return false;
  };
  TieWalk<decltype(acceptAll), decltype(keep)>(*this, base, acceptAll, keep).run();
  return result;
}

const std::vector<int>& MoleculeComplex::lastMatch() { return correspondenceTable(); }

bool MoleculeComplex::isSame(const MoleculeComplex& a, const MoleculeComplex& b) {
  std::vector<int>& match = correspondenceTable();
  match.resize(static_cast<std::size_t>(a.nMol));
  for (int i = 0; i < a.nMol; ++i) match[i] = i;

  if (a.nMol != b.nMol) return false;
  for (int i = 0; i < a.nMol; ++i) {
    if (a.molecules[i] != b.molecules[i]) return false;
  }
  // Position by position: the same state values, the same sites bound.
  for (int i = 0; i < a.nMol; ++i) {
    for (int j = 0; j < a.componentCount(i); ++j) {
      if (a.states[i][j].values != b.states[i][j].values) return false;
      for (int k = 0; k < a.siteCount(i, j); ++k) {
        if (a.bonds[i][j][k].isBound() != b.bonds[i][j][k].isBound()) return false;
      }
    }
  }

  // The first tie permutation P (candidate molecule -> stored position) under
  // which every bond of the candidate is a bond of the stored complex. A
  // molecule k is checked as soon as it is placed, against the partners placed
  // before it; bonds are symmetric, so each bond is checked once both ends are.
  const auto sitesAgree = [&](int k, const std::vector<int>& p) {
    const int i = p[k];
    if (a.molecules[i] != b.molecules[k]) return false;
    for (int j = 0; j < b.componentCount(k); ++j) {
      for (int s = 0; s < b.siteCount(k, j); ++s) {
        const BondEnd& ea = a.bonds[i][j][s];
        const BondEnd& eb = b.bonds[k][j][s];
        if (ea.site != eb.site || ea.component != eb.component || ea.isBound() != eb.isBound()) return false;
        if (eb.isBound() && eb.molecule <= k && ea.molecule != p[eb.molecule]) return false;
      }
    }
    return true;
  };
  std::vector<int> found;
  const auto keepFirst = [&](const std::vector<int>& p) {
    found = p;
    return true;
  };
  TieWalk<decltype(sitesAgree), decltype(keepFirst)>(a, nullptr, sitesAgree, keepFirst).run();
  if (found.empty() && a.nMol > 0) return false;

  // States compared by name through the correspondence.
  for (int k = 0; k < b.nMol; ++k) {
    const int i = found[k];
    for (int j = 0; j < a.componentCount(i); ++j) {
      const ComponentStates& sa = a.states[i][j];
      const ComponentStates& sb = b.states[k][j];
      if (sa.names.size() != sb.names.size()) return false;
      for (std::size_t x = 0; x < sa.names.size(); ++x) {
        for (std::size_t y = 0; y < sb.names.size(); ++y) {
          if (complex_internal::sameStateName(sa.names[x], sb.names[y]) && sa.values[x] != sb.values[y]) return false;
        }
      }
    }
  }
  match = found;
  return true;
}

bool MoleculeComplex::sameGraph(const MoleculeComplex& a, const MoleculeComplex& b) {
  if (a.nMol != b.nMol) return false;
  for (int i = 0; i < a.nMol; ++i) {
    if (a.molecules[i] != b.molecules[i]) return false;
    if (a.bonds[i] != b.bonds[i]) return false;
  }
  return true;
}

std::uint64_t MoleculeComplex::speciesKey() const {
  // One multiply per integer, and a full avalanche of each molecule's
  // signature and of the key, so that a hash table can use any bits.
  const auto mix = [](std::uint64_t hash, std::int64_t value) {
    return (hash ^ static_cast<std::uint64_t>(value)) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
  };
  const auto finish = [](std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  };
  constexpr std::uint64_t kOffset = 14695981039346656037ull;

  // Each molecule's local view: its type, what each of its sites is bound to
  // (partner type, component and site) and its state values. None of it
  // names a position, so the sorted list does not depend on the order.
  constexpr int kInline = 32;
  std::uint64_t inlineSignatures[kInline];
  std::vector<std::uint64_t> heapSignatures;
  std::uint64_t* signatures = inlineSignatures;
  if (nMol > kInline) {
    heapSignatures.resize(static_cast<std::size_t>(nMol));
    signatures = heapSignatures.data();
  }
  for (int i = 0; i < nMol; ++i) {
    std::uint64_t hash = mix(kOffset, molecules[i] ? molecules[i]->netIndex : -1);
    const std::vector<std::vector<BondEnd>>& components = bonds[i];
    const std::vector<ComponentStates>& componentStates = states[i];
    for (std::size_t j = 0; j < components.size(); ++j) {
      hash = mix(hash, -2);
      for (const BondEnd& end : components[j]) {
        hash = mix(hash, end.isBound() ? molecules[end.molecule]->netIndex : -3);
        hash = mix(hash, end.component);
        hash = mix(hash, end.site);
      }
      if (j < componentStates.size()) {
        for (int value : componentStates[j].values) hash = mix(hash, value);
      }
    }
    signatures[i] = finish(hash);
  }
  std::sort(signatures, signatures + nMol);
  std::uint64_t key = mix(kOffset, nMol);
  for (int i = 0; i < nMol; ++i) key = mix(key, static_cast<std::int64_t>(signatures[i]));
  return finish(key);
}
