#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/network/complex_fixtures.h"

#include "common/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

using namespace tes::test;
using namespace ModelCode;
using Maps = std::vector<std::vector<int>>;

// A: one component with state p and sites s0, s1. B: one stateless component
// with sites s0, s1. H: one component with sites a, b, c.
class OrderModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    a = b.molecule("mol-1", "A", 1.0, 0, FreelyDiffusing);
    bType = b.molecule("mol-2", "B", 1.0, 0, FreelyDiffusing);
    h = b.molecule("mol-3", "H", 1.0, 0, FreelyDiffusing);
    b.component("mol-1", "mcp-1", "c", LocationNotStated, {"p"});
    b.site("mcp-1", "bst-1", "s0");
    b.site("mcp-1", "bst-2", "s1");
    b.component("mol-2", "mcp-2", "c", LocationNotStated);
    b.site("mcp-2", "bst-3", "s0");
    b.site("mcp-2", "bst-4", "s1");
    b.component("mol-3", "mcp-3", "c", LocationNotStated);
    b.site("mcp-3", "bst-5", "a");
    b.site("mcp-3", "bst-6", "b");
    b.site("mcp-3", "bst-7", "c");
    numberMoleculeTypes({a, bType, h});
  }

  static std::vector<std::vector<int>> tieLists(const MoleculeComplex& c) {
    std::vector<std::vector<int>> lists;
    for (int i = 0; i < c.nMol; ++i) lists.emplace_back(c.ties[i].begin(), c.ties[i].begin() + c.tieCounts[i]);
    return lists;
  }

  static void setP(MoleculeComplex& c, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) c.states[i][0].values = {values[i]};
  }

  TesModel model;
  ModelMol* a = nullptr;
  ModelMol* bType = nullptr;
  ModelMol* h = nullptr;
};

TEST_F(OrderModel, OrdersByTheLocalViewOfEachMolecule) {
  // A, B, A: the first A on site 0 of B, the second on site 1.
  auto complex = buildComplex({a, bType, a}, {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 1}}});
  setP(*complex, {1, 0, 1});
  EXPECT_EQ(complex->canonicalise(), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(complex->molecules, (std::vector<ModelMol*>{a, a, bType}));
  EXPECT_EQ(complex->tieCounts, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(complex->bonds[0][0][0], (BondEnd{0, 0, 2}));
  EXPECT_EQ(complex->bonds[1][0][0], (BondEnd{1, 0, 2}));
  EXPECT_EQ(complex->bonds[2][0][1], (BondEnd{0, 0, 1}));

  // Listed the other way round, the A on site 0 still comes first.
  auto swapped = buildComplex({a, bType, a}, {{{0, 0, 0}, {1, 0, 1}}, {{2, 0, 0}, {1, 0, 0}}});
  setP(*swapped, {1, 0, 1});
  EXPECT_EQ(swapped->canonicalise(), (std::vector<int>{2, 0, 1}));

  // A single molecule keeps its (empty) tie list untouched.
  auto single = buildComplex({a}, {});
  single->tieCounts[0] = 0;
  EXPECT_EQ(single->canonicalise(), (std::vector<int>{0}));
}

TEST_F(OrderModel, DimerOfIdenticalMoleculesStaysTied) {
  auto dimer = buildComplex({a, a}, {{{0, 0, 0}, {1, 0, 0}}});
  setP(*dimer, {1, 1});
  EXPECT_EQ(dimer->canonicalise(), (std::vector<int>{0, 1}));
  EXPECT_EQ(tieLists(*dimer), (std::vector<std::vector<int>>{{1}, {0}}));
  EXPECT_EQ(dimer->tiePermutations(), (Maps{{0, 1}, {1, 0}}));

  MoleculeComplex copy(*dimer);
  ASSERT_TRUE(MoleculeComplex::isSame(*dimer, copy));
  EXPECT_EQ(MoleculeComplex::lastMatch(), (std::vector<int>{0, 1}));
}

TEST_F(OrderModel, RingOfThreeIsFullyTied) {
  // A_i.s0 bound to A_(i+1).s1.
  auto ring = buildComplex({a, a, a}, {{{0, 0, 0}, {1, 0, 1}}, {{1, 0, 0}, {2, 0, 1}}, {{2, 0, 0}, {0, 0, 1}}});
  setP(*ring, {2, 2, 2});
  EXPECT_EQ(ring->canonicalise(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tieLists(*ring), (std::vector<std::vector<int>>{{1, 2}, {0, 2}, {0, 1}}));
  // The digit tuples in odometer order, keeping the bijections only.
  EXPECT_EQ(ring->tiePermutations(), (Maps{{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}}));
  // With a base order, molecule k starts from base[k] and uses its tie list.
  const std::vector<int> base{2, 0, 1};
  EXPECT_EQ(ring->tiePermutations(&base), (Maps{{2, 0, 1}, {2, 1, 0}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}}));
}

TEST_F(OrderModel, RingWithOneDifferentStateIsUntiedByPartnerClasses) {
  // A 4-ring with A1 off: the local view separates A1; the partner classes
  // then order the others: A3 (both partners in the "on" class), A2 (A1 on
  // its s1), A0 (A1 on its s0).
  auto ring = buildComplex({a, a, a, a}, {{{0, 0, 0}, {1, 0, 1}},
                                          {{1, 0, 0}, {2, 0, 1}},
                                          {{2, 0, 0}, {3, 0, 1}},
                                          {{3, 0, 0}, {0, 0, 1}}});
  setP(*ring, {1, 2, 1, 1});
  EXPECT_EQ(ring->canonicalise(), (std::vector<int>{3, 2, 0, 1}));
  EXPECT_EQ(ring->tieCounts, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(OrderModel, TwoHubsKeepTheirPairsTied) {
  // Two hubs bound through site c; each carries an A on site a and one on b.
  // Positions: A0 (H0.a), A1 (H0.b), A2 (H1.a), A3 (H1.b), H0, H1.
  const auto makeHubs = [this] {
    auto hubs = buildComplex({a, a, a, a, h, h}, {{{4, 0, 2}, {5, 0, 2}},
                                                  {{0, 0, 0}, {4, 0, 0}},
                                                  {{1, 0, 0}, {4, 0, 1}},
                                                  {{2, 0, 0}, {5, 0, 0}},
                                                  {{3, 0, 0}, {5, 0, 1}}});
    setP(*hubs, {1, 1, 1, 1});
    return hubs;
  };
  auto hubs = makeHubs();
  EXPECT_EQ(hubs->canonicalise(), (std::vector<int>{0, 2, 1, 3, 4, 5}));
  EXPECT_EQ(tieLists(*hubs), (std::vector<std::vector<int>>{{1}, {0}, {3}, {2}, {5}, {4}}));
  EXPECT_EQ(hubs->tiePermutations().size(), 8u);

  // The hubs listed first, H1 before H0.
  auto other = relabelled(*makeHubs(), {5, 3, 4, 2, 1, 0});
  other->canonicalise();
  ASSERT_TRUE(MoleculeComplex::isSame(*hubs, *other));
  EXPECT_EQ(correspondenceProblem(*hubs, *other, MoleculeComplex::lastMatch()), "");
}

TEST_F(OrderModel, IdentityTestRejectsDifferentComplexes) {
  auto dimer = buildComplex({a, a}, {{{0, 0, 0}, {1, 0, 0}}});
  setP(*dimer, {1, 1});
  dimer->canonicalise();

  auto trimer = buildComplex({a, a, a}, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 1}, {2, 0, 1}}});
  EXPECT_FALSE(MoleculeComplex::isSame(*dimer, *trimer));
  EXPECT_EQ(MoleculeComplex::lastMatch(), (std::vector<int>{0, 1}));  // the identity over the stored complex

  MoleculeComplex otherState(*dimer);
  otherState.states[1][0].values = {2};
  otherState.canonicalise();
  EXPECT_FALSE(MoleculeComplex::isSame(*dimer, otherState));

  auto otherSites = buildComplex({a, a}, {{{0, 0, 1}, {1, 0, 1}}});
  setP(*otherSites, {1, 1});
  otherSites->canonicalise();
  EXPECT_FALSE(MoleculeComplex::isSame(*dimer, *otherSites));
  EXPECT_TRUE(MoleculeComplex::sameGraph(*dimer, otherState));  // states are not part of the graph
  EXPECT_FALSE(MoleculeComplex::sameGraph(*dimer, *otherSites));

  auto withB = buildComplex({a, bType}, {{{0, 0, 0}, {1, 0, 0}}});
  EXPECT_FALSE(MoleculeComplex::isSame(*dimer, *withB));
}

// --- property test over random complexes ---

// Molecule types for random complexes: P (two components: sites s0, s1 with
// state x; site t with states y, z), Q (one component, three sites, state u),
// R (two stateless components with one and two sites).
class RandomComplexes : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    types.push_back(b.molecule("mol-1", "P", 1.0, 0, FreelyDiffusing));
    types.push_back(b.molecule("mol-2", "Q", 1.0, 0, FreelyDiffusing));
    types.push_back(b.molecule("mol-3", "R", 1.0, 0, FreelyDiffusing));
    b.component("mol-1", "mcp-1", "c0", LocationNotStated, {"x"});
    b.site("mcp-1", "bst-1", "s0");
    b.site("mcp-1", "bst-2", "s1");
    b.component("mol-1", "mcp-2", "c1", LocationNotStated, {"y", "z"});
    b.site("mcp-2", "bst-3", "t");
    b.component("mol-2", "mcp-3", "c0", LocationNotStated, {"u"});
    b.site("mcp-3", "bst-4", "s0");
    b.site("mcp-3", "bst-5", "s1");
    b.site("mcp-3", "bst-6", "s2");
    b.component("mol-3", "mcp-4", "c0", LocationNotStated);
    b.site("mcp-4", "bst-7", "s0");
    b.component("mol-3", "mcp-5", "c1", LocationNotStated);
    b.site("mcp-5", "bst-8", "s0");
    b.site("mcp-5", "bst-9", "s1");
    numberMoleculeTypes(types);
  }

  struct Site {
    int mol, mcp, bst;
  };

  static std::vector<Site> freeSites(const MoleculeComplex& c, int onlyMolecule = -1) {
    std::vector<Site> sites;
    for (int m = 0; m < c.nMol; ++m) {
      if (onlyMolecule != -1 && m != onlyMolecule) continue;
      for (int j = 0; j < c.componentCount(m); ++j)
        for (int k = 0; k < c.siteCount(m, j); ++k)
          if (!c.isBound(m, j, k)) sites.push_back({m, j, k});
    }
    return sites;
  }

  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(random.uniformInt(0, static_cast<std::int64_t>(items.size()) - 1))];
  }

  // A connected complex: each new molecule binds to a free site of the ones
  // before it; then a few extra bonds close rings. Mostly one type and mostly
  // "on" states, so that symmetric complexes come up often.
  std::unique_ptr<MoleculeComplex> randomComplex() {
    return random.uniform() < 0.5 ? randomTree(static_cast<int>(random.uniformInt(1, 7))) : doubledComplex();
  }

  std::unique_ptr<MoleculeComplex> randomTree(int n) {
    auto c = std::make_unique<MoleculeComplex>(n);
    for (int m = 0; m < n; ++m) {
      ModelMol* type = random.uniform() < 0.6 ? types[1] : pick(types);
      c->shapeMolecule(m, type);
      for (auto& component : c->states[m])
        for (int& value : component.values) value = random.uniform() < 0.8 ? StateOn : StateOff;
      if (m == 0) continue;
      std::vector<Site> before;
      for (const Site& s : freeSites(*c))
        if (s.mol < m) before.push_back(s);
      const std::vector<Site> own = freeSites(*c, m);
      if (before.empty() || own.empty()) return nullptr;  // no room to connect; try again
      const Site& x = pick(before);
      const Site& y = pick(own);
      c->bind(x.mol, x.mcp, x.bst, y.mol, y.mcp, y.bst);
    }
    const int extra = static_cast<int>(random.uniformInt(0, 2));
    for (int e = 0; e < extra; ++e) {
      const std::vector<Site> open = freeSites(*c);
      if (open.size() < 2) break;
      const Site x = pick(open);
      const Site y = pick(open);
      if (x.mol == y.mol && x.mcp == y.mcp && x.bst == y.bst) continue;
      c->bind(x.mol, x.mcp, x.bst, y.mol, y.mcp, y.bst);
    }
    return c;
  }

  // Two copies of a random complex joined by a bond between the same site of
  // corresponding molecules: swapping the halves maps the complex onto itself,
  // so its molecules come in tied pairs (or larger tie groups).
  std::unique_ptr<MoleculeComplex> doubledComplex() {
    const std::unique_ptr<MoleculeComplex> half = randomTree(static_cast<int>(random.uniformInt(1, 4)));
    if (!half) return nullptr;
    const std::vector<Site> open = freeSites(*half);
    if (open.empty()) return nullptr;
    const int n = half->nMol;
    auto c = std::make_unique<MoleculeComplex>(2 * n);
    for (int m = 0; m < 2 * n; ++m) {
      c->shapeMolecule(m, half->molecules[m % n]);
      c->states[m] = half->states[m % n];
      c->bonds[m] = half->bonds[m % n];
      for (auto& component : c->bonds[m])
        for (BondEnd& end : component)
          if (end.isBound() && m >= n) end.molecule += n;
    }
    const Site& joint = pick(open);
    c->bind(joint.mol, joint.mcp, joint.bst, joint.mol + n, joint.mcp, joint.bst);
    return c;
  }

  std::vector<int> randomPermutation(int n) {
    std::vector<int> p(static_cast<std::size_t>(n));
    std::iota(p.begin(), p.end(), 0);
    for (int i = n - 1; i > 0; --i) std::swap(p[i], p[static_cast<std::size_t>(random.uniformInt(0, i))]);
    return p;
  }

  static std::vector<std::vector<int>> sortedTies(const MoleculeComplex& c) {
    std::vector<std::vector<int>> lists;
    for (int i = 0; i < c.nMol; ++i) {
      lists.emplace_back(c.ties[i].begin(), c.ties[i].begin() + c.tieCounts[i]);
      std::sort(lists.back().begin(), lists.back().end());
    }
    return lists;
  }

  TesModel model;
  std::vector<ModelMol*> types;
  tes::RandomSource random{20240611};
};

TEST_F(RandomComplexes, RelabelledComplexesAreTheSameSpecies) {
  int tested = 0;
  int withTies = 0;
  while (tested < 400) {
    const std::unique_ptr<MoleculeComplex> original = randomComplex();
    if (!original) continue;
    ++tested;
    SCOPED_TRACE("complex " + original->toStdString());
    const std::uint64_t key = original->speciesKey();
    const std::unique_ptr<MoleculeComplex> candidate = relabelled(*original, randomPermutation(original->nMol));
    EXPECT_EQ(candidate->speciesKey(), key);  // before canonicalising too

    original->canonicalise();
    candidate->canonicalise();
    EXPECT_EQ(original->speciesKey(), key);
    EXPECT_EQ(candidate->speciesKey(), key);
    // The canonical order leaves the same molecules interchangeable.
    EXPECT_EQ(sortedTies(*candidate), sortedTies(*original));
    withTies += std::any_of(original->tieCounts.begin(), original->tieCounts.end(), [](int t) { return t > 0; });

    ASSERT_TRUE(MoleculeComplex::isSame(*original, *candidate)) << candidate->toStdString();
    EXPECT_EQ(correspondenceProblem(*original, *candidate, MoleculeComplex::lastMatch()), "");
    ASSERT_TRUE(MoleculeComplex::isSame(*candidate, *original));
    EXPECT_EQ(correspondenceProblem(*candidate, *original, MoleculeComplex::lastMatch()), "");
  }
  EXPECT_GT(withTies, 40);  // the sample holds enough symmetric complexes to mean something
}

TEST_F(RandomComplexes, OneChangedStateOrOneMovedBondMakesAnotherSpecies) {
  int changedStates = 0;
  int movedBonds = 0;
  while (changedStates < 150 || movedBonds < 150) {
    const std::unique_ptr<MoleculeComplex> original = randomComplex();
    if (!original) continue;
    SCOPED_TRACE("complex " + original->toStdString());
    const std::unique_ptr<MoleculeComplex> candidate = relabelled(*original, randomPermutation(original->nMol));
    original->canonicalise();

    if (random.uniform() < 0.5) {
      // Flip one state value.
      std::vector<int*> values;
      for (auto& molecule : candidate->states)
        for (auto& component : molecule)
          for (int& value : component.values) values.push_back(&value);
      if (values.empty()) continue;
      int* value = pick(values);
      *value = *value == StateOn ? StateOff : StateOn;
      ++changedStates;
    } else {
      // Move one end of a bond to another free site of the same molecule, at
      // another component or site: the complex stays connected.
      std::vector<std::pair<Site, Site>> moves;
      for (int m = 0; m < candidate->nMol; ++m)
        for (int j = 0; j < candidate->componentCount(m); ++j)
          for (int k = 0; k < candidate->siteCount(m, j); ++k) {
            const BondEnd& end = candidate->bonds[m][j][k];
            if (!end.isBound() || end.molecule == m) continue;
            for (const Site& free : freeSites(*candidate, end.molecule)) moves.push_back({{m, j, k}, free});
          }
      if (moves.empty()) continue;
      const auto& [from, to] = pick(moves);
      candidate->unbind(from.mol, from.mcp, from.bst);
      candidate->bind(from.mol, from.mcp, from.bst, to.mol, to.mcp, to.bst);
      ++movedBonds;
    }
    candidate->canonicalise();
    EXPECT_FALSE(MoleculeComplex::isSame(*original, *candidate)) << candidate->toStdString();
    EXPECT_FALSE(MoleculeComplex::isSame(*candidate, *original)) << candidate->toStdString();
  }
}

}  // namespace
