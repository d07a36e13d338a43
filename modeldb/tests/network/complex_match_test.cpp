#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/network/complex_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace tes::test;
using namespace ModelCode;
using Maps = std::vector<std::vector<int>>;

// A: component c with state p and one site s. B: stateless component with
// sites s0 and s1. L: component c with state p and sites s0, s1 (ring links).
class MatchModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    a = b.molecule("mol-1", "A", 1.0, 0, FreelyDiffusing);
    bType = b.molecule("mol-2", "B", 1.0, 0, FreelyDiffusing);
    link = b.molecule("mol-3", "L", 1.0, 0, FreelyDiffusing);
    b.component("mol-1", "mcp-1", "c", LocationNotStated, {"p"});
    b.site("mcp-1", "bst-1", "s");
    b.component("mol-2", "mcp-2", "c", LocationNotStated);
    b.site("mcp-2", "bst-2", "s0");
    b.site("mcp-2", "bst-3", "s1");
    b.component("mol-3", "mcp-3", "c", LocationNotStated, {"p"});
    b.site("mcp-3", "bst-4", "s0");
    b.site("mcp-3", "bst-5", "s1");
    numberMoleculeTypes({a, bType, link});

    b.complex("cpx-A", "A", {"mol-1"});
    b.complex("cpx-B", "B", {"mol-2"});
    b.complex("cpx-AA", "AA", {"mol-1", "mol-1"});
    b.bond("cpx-AA", {0, 0, 0}, {1, 0, 0});
    b.complex("cpx-AB", "AB", {"mol-1", "mol-2"});
    b.bond("cpx-AB", {0, 0, 0}, {1, 0, 0});
    b.complex("cpx-L4", "L4", {"mol-3", "mol-3", "mol-3", "mol-3"});
    for (int i = 0; i < 4; ++i) b.bond("cpx-L4", {i, 0, 0}, {(i + 1) % 4, 0, 1});

    alias("A on", "cpx-A", {StateOn});
    alias("A off", "cpx-A", {StateOff});
    alias("A dc", "cpx-A", {StateDontCare});
    alias("B", "cpx-B", {});
    alias("AA dc", "cpx-AA", {StateDontCare, StateDontCare});
    alias("AB on", "cpx-AB", {StateOn});
    alias("AB off", "cpx-AB", {StateOff});
    alias("AB dc", "cpx-AB", {StateDontCare});
    alias("L4", "cpx-L4", {StateOn, StateOn, StateDontCare, StateDontCare});
  }

  void alias(const QString& name, const QString& cpx, const QVector<int>& firstStates) {
    ModelBuilder b(model);
    const QString id = "cpa-" + name;
    b.alias(id, name, cpx);
    ModelCpa* made = model.cpaHash.value(id);
    for (int i = 0; i < firstStates.size(); ++i) {
      if (made->cpx->mol[i]->mcp[0]->states->count > 0) b.aliasStates(id, i, 0, {firstStates[i]});
    }
  }

  ModelCpa* cpa(const QString& name) const { return model.cpaHash.value("cpa-" + name); }

  // A canonical complex of the given molecules, bonds and values of p (-1 where there is no p).
  std::unique_ptr<MoleculeComplex> target(const std::vector<ModelMol*>& types, const std::vector<ComplexBond>& bonds,
                                          const std::vector<int>& p) {
    auto c = buildComplex(types, bonds);
    for (std::size_t i = 0; i < p.size(); ++i)
      if (p[i] >= 0) c->states[i][0].values = {p[i]};
    c->canonicalise();
    return c;
  }

  TesModel model;
  ModelMol* a = nullptr;
  ModelMol* bType = nullptr;
  ModelMol* link = nullptr;
};

TEST_F(MatchModel, EmbedsAliasesOncePerSetOfMolecules) {
  const auto dimer = target({a, a}, {{{0, 0, 0}, {1, 0, 0}}}, {1, 1});
  // Symmetric alias: [0,1] and [1,0] hit the same molecules; one map.
  EXPECT_EQ(dimer->findAliasMatches(cpa("AA dc"), true, false), (Maps{{0, 1}}));
  // A one-molecule alias with a free site: the complex site is bound, but not
  // into the image, so both molecules match; the maps have room for the complex.
  EXPECT_EQ(dimer->findAliasMatches(cpa("A dc"), true, false), (Maps{{0, -1}, {1, -1}}));
  EXPECT_TRUE(dimer->matchesAlias(cpa("A on")));
  EXPECT_FALSE(dimer->matchesAlias(cpa("A off")));

  // No candidate, or fewer candidates than alias molecules of their kind.
  EXPECT_TRUE(dimer->findAliasMatches(cpa("B"), true, false).empty());
  const auto single = target({a}, {}, {1});
  EXPECT_TRUE(single->findAliasMatches(cpa("AA dc"), true, false).empty());
  EXPECT_FALSE(single->matchesAlias(cpa("AA dc")));

  // A, B, A: the alias's bond names site s0 of B, so only the A there matches.
  const auto aba = target({a, bType, a}, {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {1, 0, 1}}}, {1, -1, 1});
  ASSERT_EQ(aba->molecules[0], a);
  ASSERT_EQ(aba->bonds[0][0][0], (BondEnd{0, 0, 2}));
  EXPECT_EQ(aba->findAliasMatches(cpa("AB dc"), true, false), (Maps{{0, 2, -1}}));

  // A free alias site must not be bound into the image: alias A bound to B.s0
  // with B.s1 free does not match a ring where B.s1 holds the same A.
  const auto loop = target({link, bType}, {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}}}, {1, -1});
  ModelBuilder b(model);
  b.complex("cpx-LB", "LB", {"mol-3", "mol-2"});
  b.bond("cpx-LB", {0, 0, 0}, {1, 0, 0});
  alias("LB", "cpx-LB", {StateOn});
  EXPECT_TRUE(loop->findAliasMatches(cpa("LB"), true, false).empty());
}

TEST_F(MatchModel, StatesFitByTheirValuesAndTheFlags) {
  struct Case {
    const char* alias;
    int complexValue;
    bool rejectComplexDontCare;
    bool exact;
    bool matches;
  };
  const Case cases[] = {
      {"A on", StateOn, true, false, true},
      {"A on", StateOff, false, false, false},
      {"A dc", StateOn, true, false, true},
      {"A dc", StateOn, true, true, false},
      {"A on", StateDontCare, true, false, false},
      {"A on", StateDontCare, false, false, true},
      {"A dc", StateDontCare, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alias) + " on value " + std::to_string(c.complexValue));
    const auto complex = target({a}, {}, {c.complexValue});
    EXPECT_EQ(!complex->findAliasMatches(cpa(c.alias), c.rejectComplexDontCare, c.exact).empty(), c.matches);
  }
}

TEST_F(MatchModel, NeverMapsTwoAliasMoleculesOntoOne) {
  // A four-ring alias whose halves differ in their states would otherwise
  // wrap twice around a two-ring.
  const auto twoRing = target({link, link}, {{{0, 0, 0}, {1, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}}, {1, 1});
  EXPECT_TRUE(twoRing->findAliasMatches(cpa("L4"), true, false).empty());
  EXPECT_FALSE(twoRing->matchesAlias(cpa("L4")));

  const auto fourRing = target({link, link, link, link},
                               {{{0, 0, 0}, {1, 0, 1}}, {{1, 0, 0}, {2, 0, 1}}, {{2, 0, 0}, {3, 0, 1}},
                                {{3, 0, 0}, {0, 0, 1}}},
                               {1, 1, 1, 1});
  // Each rotation of the ring hits all four molecules: one map.
  EXPECT_EQ(fourRing->findAliasMatches(cpa("L4"), true, false).size(), 1u);
}

TEST_F(MatchModel, MatchesPatternComplexesWithoutTheDuplicateTest) {
  const auto dimer = target({a, a}, {{{0, 0, 0}, {1, 0, 0}}}, {1, 2});
  const auto pattern = target({a, a}, {{{0, 0, 0}, {1, 0, 0}}}, {0, 0});
  EXPECT_EQ(MoleculeComplex::findComplexMatches(*pattern, *dimer, false, false), (Maps{{0, 1}, {1, 0}}));
  EXPECT_TRUE(MoleculeComplex::findComplexMatches(*pattern, *dimer, true, false).empty());
  // Free pattern sites impose nothing: a free A matches both bound ones.
  const auto free = target({a}, {}, {2});
  EXPECT_EQ(MoleculeComplex::findComplexMatches(*free, *dimer, false, false), (Maps{{1, -1}}));
  // A "dont care" in the target is refused when the second flag is set.
  const auto open = target({a, a}, {{{0, 0, 0}, {1, 0, 0}}}, {0, 1});
  EXPECT_EQ(MoleculeComplex::findComplexMatches(*free, *open, false, false).size(), 1u);
  EXPECT_TRUE(MoleculeComplex::findComplexMatches(*free, *open, false, true).empty());
}

TEST_F(MatchModel, RecognisesInstancesOfAnAlias) {
  const auto ab = target({a, bType}, {{{0, 0, 0}, {1, 0, 0}}}, {1, -1});
  std::vector<int> order;
  EXPECT_TRUE(ab->isAliasInstance(cpa("AB on"), &order));
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  EXPECT_TRUE(ab->isAliasInstance(cpa("AB dc"), &order));
  EXPECT_FALSE(ab->isAliasInstance(cpa("AB off"), &order));
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(ab->isAliasInstance(cpa("A on"), nullptr));  // other molecule count
  // Same molecules, other bonds.
  const auto other = target({a, bType}, {{{0, 0, 0}, {1, 0, 1}}}, {1, -1});
  EXPECT_FALSE(other->isAliasInstance(cpa("AB on"), nullptr));

  // The alias's specified states hold at the mapped molecules.
  EXPECT_TRUE(ab->aliasStatesHold(cpa("AB on"), {0, 1}, 2));
  EXPECT_TRUE(ab->aliasStatesHold(cpa("AB dc"), {0, 1}, 2));
  EXPECT_FALSE(ab->aliasStatesHold(cpa("AB off"), {0, 1}, 2));
  EXPECT_TRUE(ab->aliasStatesHold(cpa("AB off"), {0, 1}, 0));
}

TEST(SameMoleculeSet, ComparesTheMoleculesHitAsMultisets) {
  EXPECT_TRUE(sameMoleculeSet({0, 1}, {1, 0}, 2));
  EXPECT_TRUE(sameMoleculeSet({2, 2, 5}, {5, 2, 2}, 3));
  EXPECT_FALSE(sameMoleculeSet({2, 2, 5}, {5, 5, 2}, 3));
  EXPECT_TRUE(sameMoleculeSet({1, 2, 9}, {2, 1, 7}, 2));  // only the first entries count
}

}  // namespace
