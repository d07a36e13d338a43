// What the rules make of hand-worked models, checked on the species, their
// records and the ODE text: a state change inside a complex whose decay
// brings a new monomer, a homopolymer that closes and opens a ring between
// sites of one kind, a transformation that makes a bond (with a rule map
// that is not the identity), the canonical texts of chains, and where a
// molecule freed by a dissociation lies relative to the membrane.

#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/network/complex_fixtures.h"
#include "modeldb/tests/network/network_models.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tes::test;
using namespace ModelCode;

// Every bond end names a site that names it back, and no site names its own molecule.
std::string bondProblem(const MoleculeComplex& c) {
  for (int m = 0; m < c.nMol; ++m) {
    for (int j = 0; j < c.componentCount(m); ++j) {
      for (int k = 0; k < c.siteCount(m, j); ++k) {
        const BondEnd& end = c.bonds[m][j][k];
        if (!end.isBound()) continue;
        const std::string where = c.toStdString(true) + " molecule " + std::to_string(m);
        if (end.molecule == m) return where + " is bound to itself";
        const BondEnd& back = c.bonds[end.molecule][end.component][end.site];
        if (back.molecule != m || back.component != j || back.site != k) return where + " has a one-sided bond";
      }
    }
  }
  return {};
}

// --- a state change inside a complex, whose decay brings a new monomer ---

// A (component "a" with state "s", site "b") binds B (site "a") whatever s
// is; in the complex, s turns on; the complex falls apart whatever s is.
// From the seeds A0 (s off) and B, the monomer A1 (s on) first appears as a
// decay product of AB1, after the pass over the dimers.
void buildStateInComplexModel(TesModel& model) {
  ModelBuilder b(model);
  b.molecule("mol-01", "A", 1.0, 0, FreelyDiffusing);
  b.molecule("mol-02", "B", 1.0, 0, FreelyDiffusing);
  b.component("mol-01", "mcp-01", "a", LocationNotStated, {"s"});
  b.component("mol-02", "mcp-02", "b", LocationNotStated);
  b.site("mcp-01", "bst-01", "b");
  b.site("mcp-02", "bst-02", "a");
  b.interaction("bst-01", "bst-02", 0.001, 0.1, OrientationNone);
  b.complex("cpx-01", "A", {"mol-01"});
  b.complex("cpx-02", "B", {"mol-02"});
  b.complex("cpx-03", "AB", {"mol-01", "mol-02"});
  b.bond("cpx-03", {0, 0, 0}, {1, 0, 0});
  b.alias("cpa-01", "A0", "cpx-01");
  b.aliasStates("cpa-01", 0, 0, {StateOff});
  b.alias("cpa-02", "A1", "cpx-01");
  b.aliasStates("cpa-02", 0, 0, {StateOn});
  b.alias("cpa-03", "B", "cpx-02");
  b.alias("cpa-04", "AB0", "cpx-03");
  b.aliasStates("cpa-04", 0, 0, {StateOff});
  b.alias("cpa-05", "AB1", "cpx-03");
  b.aliasStates("cpa-05", 0, 0, {StateOn});
  b.alias("cpa-06", "Ax", "cpx-01");
  b.alias("cpa-07", "ABx", "cpx-03");
  addAssociation(b, "cai-01", "cpa-06", "cpa-03", "cpa-07", 0.001, Assoc3D, OrientationNone, {0, 0, 0}, {0, 0, 0},
                 {0}, {1});
  addDissociation(b, "cad-01", "cpa-07", "cpa-06", "cpa-03", 0.1, DissocBetweenComplexes, OrientationNone,
                  {0, 0, 0}, {1, 0, 0}, {0}, {1});
  b.transformation("trn-01", "cpa-04", "cpa-05", 0.5, {0, 1}, true, OrientationNone);
}

TEST(RuleEffects, MonomerFirstMadeByADecayGetsItsOwnBindings) {
  TesModel model;
  buildStateInComplexModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A0", "B"});
  ASSERT_TRUE(network);

  // A1 exists only because AB1 decays; it must still bind B like A0 does.
  MoleculeComplex* a1 = network->getComplex("A1");
  ASSERT_TRUE(a1);
  ASSERT_EQ(a1->bindings.size(), 1u);
  EXPECT_EQ(a1->bindings[0]->partner, network->getComplex("B"));
  EXPECT_EQ(a1->bindings[0]->product, network->getComplex("AB1"));
  EXPECT_EQ(network->getComplex("B")->bindings.size(), 2u);

  // The transformation's loss stands in AB0's equation, its gain in AB1's.
  const QString expected =
      "1: A0{A<s=off>/_:_:_}\n"
      "2: A1{A<s=on>/_:_:_}\n"
      "3: B{B<>/_:_:_}\n"
      "4: AB0{A<s=off>/0:0:1|B<>/0:0:0}\n"
      "5: AB1{A<s=on>/0:0:1|B<>/0:0:0}\n"
      "\n"
      "ydot(1) =  - 0.001*y(1)*y(3) + 0.1*y(4)\n"
      "ydot(2) =  - 0.001*y(2)*y(3) + 0.1*y(5)\n"
      "ydot(3) =  - 0.001*y(3)*y(1) - 0.001*y(3)*y(2) + 0.1*y(4) + 0.1*y(5)\n"
      "ydot(4) =  - 0.5*y(4) - 0.1*y(4) + 0.001*y(1)*y(3)\n"
      "ydot(5) =  - 0.1*y(5) + 0.001*y(2)*y(3) + 0.5*y(4)";
  EXPECT_EQ(network->getOdeText(), expected);

  const MoleculeComplex* ab0 = network->getComplex("AB0");
  ASSERT_EQ(ab0->transformations.size(), 1u);
  const TransformSynth& change = *ab0->transformations[0];
  EXPECT_FALSE(change.bondBroken);
  EXPECT_FALSE(change.bondCreated);
  EXPECT_EQ(change.molecule, -1);
  EXPECT_EQ(change.partnerSite, -1);
}

// --- a homopolymer that closes and opens a ring between sites of one kind ---

// A has component "c1" with site "x" and component "c2" with site "y"; x
// binds x and y binds y. Two monomers bind through x; inside the dimer the
// two y close a ring, and the ring opens again through y.
void buildSelfRingModel(TesModel& model) {
  ModelBuilder b(model);
  b.molecule("mol-01", "A", 1.0, 0, FreelyDiffusing);
  b.component("mol-01", "mcp-01", "c1", LocationNotStated);
  b.component("mol-01", "mcp-02", "c2", LocationNotStated);
  b.site("mcp-01", "bst-01", "x");
  b.site("mcp-02", "bst-02", "y");
  b.interaction("bst-01", "bst-01", 0.001, 0.1, OrientationNone);
  b.interaction("bst-02", "bst-02", 5.0, 0.2, OrientationNone);
  b.complex("cpx-01", "A", {"mol-01"});
  b.complex("cpx-02", "AA", {"mol-01", "mol-01"});
  b.bond("cpx-02", {0, 0, 0}, {1, 0, 0});
  b.complex("cpx-03", "AAring", {"mol-01", "mol-01"});
  b.bond("cpx-03", {0, 0, 0}, {1, 0, 0});
  b.bond("cpx-03", {0, 1, 0}, {1, 1, 0});
  b.alias("cpa-01", "A", "cpx-01");
  b.alias("cpa-02", "AA", "cpx-02");
  b.alias("cpa-03", "AAring", "cpx-03");
  addAssociation(b, "cai-01", "cpa-01", "cpa-01", "cpa-02", 0.001, Assoc3D, OrientationNone, {0, 0, 0}, {0, 0, 0},
                 {0}, {1});
  addAssociation(b, "cai-02", "cpa-01", "cpa-01", "cpa-03", 5.0, IntraComplex, OrientationNone, {0, 1, 0},
                 {0, 1, 0}, {0}, {1});
  addDissociation(b, "cad-01", "cpa-02", "cpa-01", "cpa-01", 0.1, DissocBetweenComplexes, OrientationNone,
                  {0, 0, 0}, {1, 0, 0}, {0}, {1});
  addDissociation(b, "cad-02", "cpa-03", "cpa-01", "cpa-01", 0.2, IntraComplex, OrientationNone, {0, 1, 0},
                  {1, 1, 0}, {0}, {1});
}

TEST(RuleEffects, RingBetweenSitesOfOneKindClosesAndOpensOnce) {
  TesModel model;
  buildSelfRingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A"});
  ASSERT_TRUE(network);

  // A, AA and the ring: the ring rule never binds a molecule to itself.
  ASSERT_EQ(network->pool->allSpecies.top(), 3);
  for (const MoleculeComplex* species : network->pool->allSpecies) EXPECT_EQ(bondProblem(*species), "");
  EXPECT_TRUE(network->getComplex("A")->transformations.empty());

  const MoleculeComplex* ring = network->getComplex("AAring");
  ASSERT_TRUE(ring);
  ASSERT_EQ(ring->transformations.size(), 1u);
  EXPECT_TRUE(ring->transformations[0]->bondBroken);
  EXPECT_EQ(ring->transformations[0]->product, network->getComplex("AA"));
  EXPECT_TRUE(ring->decays.empty());

  // Closing at 5 and opening at 0.2 appear once each, as loss and as gain.
  const QString expected =
      "1: A{A<><>/_:_:_/_:_:_}\n"
      "2: AAring{A<><>/0:0:1/0:1:1|A<><>/0:0:0/0:1:0}\n"
      "3: AA{A<><>/0:0:1/_:_:_|A<><>/0:0:0/_:_:_}\n"
      "\n"
      "ydot(1) =  - 2*0.001*y(1)*y(1) + 0.1*y(3) + 0.1*y(3)\n"
      "ydot(2) =  - 0.2*y(2) + 5*y(3)\n"
      "ydot(3) =  - 5*y(3) - 0.1*y(3) + 0.001*y(1)*y(1) + 0.2*y(2)";
  EXPECT_EQ(network->getOdeText(), expected);
}

// --- a transformation that makes a bond ---

// Scaffold S (sites "s1", "s2") holds A (component "x" site "a", component
// "y" site "c") and B (component "x" site "b", component "y" site "d"); A.c
// binds B.d. The transformation closes A.c-B.d inside A-S-B. Its from-alias
// lists B, S, A and its to-alias S, A, B, so the rule map is {1, 2, 0}.
// ASBA has a second A on B.d, outside the rule's pattern. The bond A.c-B.d
// breaks between complexes (0.3) and inside a ring (0.4).
void buildBondMakingModel(TesModel& model) {
  ModelBuilder b(model);
  b.molecule("mol-01", "S", 1.0, 0, FreelyDiffusing);
  b.molecule("mol-02", "A", 1.0, 0, FreelyDiffusing);
  b.molecule("mol-03", "B", 1.0, 0, FreelyDiffusing);
  b.component("mol-01", "mcp-01", "s", LocationNotStated);
  b.site("mcp-01", "bst-01", "s1");
  b.site("mcp-01", "bst-02", "s2");
  b.component("mol-02", "mcp-02", "x", LocationNotStated);
  b.component("mol-02", "mcp-03", "y", LocationNotStated);
  b.site("mcp-02", "bst-03", "a");
  b.site("mcp-03", "bst-04", "c");
  b.component("mol-03", "mcp-04", "x", LocationNotStated);
  b.component("mol-03", "mcp-05", "y", LocationNotStated);
  b.site("mcp-04", "bst-05", "b");
  b.site("mcp-05", "bst-06", "d");
  b.interaction("bst-01", "bst-03", 1.0, 0.1, OrientationNone);
  b.interaction("bst-02", "bst-05", 1.0, 0.1, OrientationNone);
  b.interaction("bst-04", "bst-06", 1.0, 0.3, OrientationNone);

  b.complex("cpx-01", "A", {"mol-02"});
  b.complex("cpx-02", "B", {"mol-03"});
  b.complex("cpx-03", "AB", {"mol-02", "mol-03"});
  b.bond("cpx-03", {0, 1, 0}, {1, 1, 0});
  b.complex("cpx-04", "ASB", {"mol-03", "mol-01", "mol-02"});
  b.bond("cpx-04", {0, 0, 0}, {1, 0, 1});
  b.bond("cpx-04", {2, 0, 0}, {1, 0, 0});
  b.complex("cpx-05", "ASBring", {"mol-01", "mol-02", "mol-03"});
  b.bond("cpx-05", {0, 0, 0}, {1, 0, 0});
  b.bond("cpx-05", {0, 0, 1}, {2, 0, 0});
  b.bond("cpx-05", {1, 1, 0}, {2, 1, 0});
  b.complex("cpx-06", "ASBA", {"mol-03", "mol-01", "mol-02", "mol-02"});
  b.bond("cpx-06", {0, 0, 0}, {1, 0, 1});
  b.bond("cpx-06", {2, 0, 0}, {1, 0, 0});
  b.bond("cpx-06", {0, 1, 0}, {3, 1, 0});
  const QStringList names{"A", "B", "AB", "ASB", "ASBring", "ASBA"};
  for (int n = 0; n < names.size(); ++n) {
    b.alias(QStringLiteral("cpa-0%1").arg(n + 1), names[n], QStringLiteral("cpx-0%1").arg(n + 1));
  }
  addDissociation(b, "cad-01", "cpa-03", "cpa-01", "cpa-02", 0.3, DissocBetweenComplexes, OrientationNone,
                  {0, 1, 0}, {1, 1, 0}, {0}, {1});
  addDissociation(b, "cad-02", "cpa-03", "cpa-01", "cpa-02", 0.4, IntraComplex, OrientationNone, {0, 1, 0},
                  {1, 1, 0}, {0}, {1});
  b.transformation("trn-01", "cpa-04", "cpa-05", 2.0, {1, 2, 0}, true, OrientationNone);
}

int positionOf(const MoleculeComplex& c, const char* typeName, int skip = 0) {
  for (int m = 0; m < c.nMol; ++m) {
    if (std::string(c.molecules[m]->name) == typeName && skip-- == 0) return m;
  }
  return -1;
}

TEST(RuleEffects, TransformationMakesTheBondBetweenTheMoleculesItsRuleMapNames) {
  TesModel model;
  buildBondMakingModel(model);
  auto network = ReactionNetwork::create(&model, 4, {"ASB", "ASBA"});
  ASSERT_TRUE(network);

  // ASB, ASBA, the ring made from ASB, and A split off ASBA.
  EXPECT_EQ(network->pool->allSpecies.top(), 4);
  for (const MoleculeComplex* species : network->pool->allSpecies) EXPECT_EQ(bondProblem(*species), "");

  const MoleculeComplex* open = network->getComplex("ASB");
  const MoleculeComplex* ring = network->getComplex("ASBring");
  ASSERT_TRUE(open);
  ASSERT_TRUE(ring);
  ASSERT_EQ(open->transformations.size(), 1u);
  const TransformSynth& made = *open->transformations[0];
  EXPECT_EQ(made.product, ring);
  EXPECT_TRUE(made.bondCreated);
  EXPECT_FALSE(made.bondBroken);
  EXPECT_EQ(made.rate, 2.0);
  // The first end the rule makes is A's site "c", the partner B's site "d".
  EXPECT_EQ(made.molecule, positionOf(*open, "A"));
  EXPECT_EQ(made.partnerMolecule, positionOf(*open, "B"));
  EXPECT_EQ(made.component, 1);
  EXPECT_EQ(made.site, 0);
  EXPECT_EQ(made.partnerComponent, 1);
  EXPECT_EQ(made.partnerSite, 0);
  // The map carries the two ends onto the molecules the new bond joins in the ring.
  ASSERT_EQ(made.map.size(), 3u);
  const BondEnd& madeBond = ring->bonds[made.map[made.molecule]][1][0];
  EXPECT_EQ(madeBond.molecule, made.map[made.partnerMolecule]);
  EXPECT_EQ(madeBond.component, 1);
  EXPECT_EQ(madeBond.site, 0);
  EXPECT_EQ(made.map[positionOf(*open, "S")], positionOf(*ring, "S"));

  // In ASBA, B's "d" is taken by the second A: the bond cannot be made.
  const MoleculeComplex* taken = network->getComplex("ASBA");
  ASSERT_TRUE(taken);
  EXPECT_TRUE(taken->transformations.empty());
  ASSERT_EQ(taken->decays.size(), 1u);
  const DecaySynth& split = *taken->decays[0];
  EXPECT_EQ(split.rate, 0.3);
  EXPECT_TRUE((split.product1 == open && split.product2 == network->getComplex("A")) ||
              (split.product2 == open && split.product1 == network->getComplex("A")));

  // The ring opens once, back to ASB, at the rate of the ring-opening rule.
  ASSERT_EQ(ring->transformations.size(), 1u);
  EXPECT_EQ(ring->transformations[0]->product, open);
  EXPECT_TRUE(ring->transformations[0]->bondBroken);
  EXPECT_EQ(ring->transformations[0]->rate, 0.4);
}

// --- canonical texts of chains of one molecule type ---

TEST(RuleEffects, ChainsOfOneTypeAreWrittenHeadFirst) {
  TesModel model;
  buildPolymerModel(model);
  auto network = ReactionNetwork::create(&model, 3, {"P"});
  ASSERT_TRUE(network);
  ASSERT_EQ(network->pool->classList(2).top(), 1);
  ASSERT_EQ(network->pool->classList(3).top(), 1);
  // A molecule with a free site sorts before one bound there: the molecule
  // whose head "h" is free comes first, then the one whose tail "t" is free.
  EXPECT_EQ(network->pool->classList(2)[0]->notation, "PP{P<>/_:_:_/0:0:1|P<>/1:0:0/_:_:_}");
  EXPECT_EQ(network->pool->classList(3)[0]->notation, "{P<>/_:_:_/0:0:2|P<>/1:0:2/_:_:_|P<>/1:0:0/0:0:1}");
}

// --- where a freed molecule lies ---

// T spans the membrane ("ext" Outside-membrane with site "x", "cyt"
// Inside-membrane with site "y"); Y is soluble with sites "t" and "z"; Z is
// soluble with site "w". Y is bound to T and to Z; the Y-Z bond breaks.
class FreedMoleculePlacement : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    t = b.molecule("mol-01", "T", 0.1, 1, MembraneAssociated);
    y = b.molecule("mol-02", "Y", 1.0, 0, FreelyDiffusing);
    z = b.molecule("mol-03", "Z", 1.0, 0, FreelyDiffusing);
    b.component("mol-01", "mcp-01", "ext", LocationOutsideMembrane);
    b.site("mcp-01", "bst-01", "x");
    b.component("mol-01", "mcp-02", "cyt", LocationInsideMembrane);
    b.site("mcp-02", "bst-02", "y");
    b.component("mol-02", "mcp-03", "r", LocationNotStated);
    b.site("mcp-03", "bst-03", "t");
    b.site("mcp-03", "bst-04", "z");
    b.component("mol-03", "mcp-04", "w", LocationNotStated);
    b.site("mcp-04", "bst-05", "w");
    numberMoleculeTypes({t, y, z});
    t->outsideFlag = t->bothSidesFlag = true;
  }

  TesModel model;
  ModelMol* t = nullptr;
  ModelMol* y = nullptr;
  ModelMol* z = nullptr;
};

TEST_P(FreedMoleculePlacement, FollowsTheSideOfTheReceptorItStaysBoundTo) {
  const int receptorComponent = GetParam().first;
  const int expectedCode = GetParam().second;
  // T, Y, Z: T's component binds Y's "t", Y's "z" binds Z.
  std::unique_ptr<MoleculeComplex> c =
      buildComplex({t, y, z}, {{{0, receptorComponent, 0}, {1, 0, 0}}, {{1, 0, 1}, {2, 0, 0}}});
  c->applyLocationRule();
  ASSERT_EQ(c->locations[1], expectedCode);  // where the bond to T already put Y

  const MoleculeComplex::Dissociation split = c->dissociate(1, 0, 1);
  ASSERT_TRUE(split.product1 && split.product2);
  const MoleculeComplex& kept = *split.product1;
  ASSERT_EQ(kept.nMol, 2);
  const int freed = positionOf(kept, "Y");
  ASSERT_NE(freed, -1);
  EXPECT_EQ(kept.locations[freed], expectedCode);
  EXPECT_EQ(kept.locations[positionOf(kept, "T")], ComplexLocation::Spanning);
  EXPECT_TRUE(kept.transMembrane);
  // Z keeps no membrane molecule: it is not placed.
  EXPECT_EQ(split.product2->locations[0], ComplexLocation::NotPlaced);
}

INSTANTIATE_TEST_SUITE_P(InsideOrOutsideComponent, FreedMoleculePlacement,
                         ::testing::Values(std::make_pair(1, int(ComplexLocation::InnerSide)),
                                           std::make_pair(0, int(ComplexLocation::Outside))));

}  // namespace
