/*
 * Checks the data a molecule complex holds: what it takes from an alias, what a copy keeps, how
 * bonds and states change, where molecules sit around the membrane, and how reaction records are
 * compared. Most tests fill a TesModel, give the molecule types their numbers, and then build
 * complexes through the alias constructor or the fixtures' buildComplex. The type numbers must
 * come before an alias complex whose order is checked, since they decide the canonical order of
 * its molecules. Expected numbers are exact on purpose, so a change of formula, visiting order or
 * end order shows up here.
 */
#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/network/complex_fixtures.h"

#include "common/testsupport/diagnostic_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace tes::test;
using namespace ModelCode;

TEST(ComplexFromAlias, TakesNameStatesBondsAndDiffusionFromTheAlias) {
  TesModel model;
  buildReceptorModel(model);
  numberMoleculeTypes({model.molHash.value("mol-1"), model.molHash.value("mol-2")});

  std::vector<int> order;
  // The second argument receives the canonical order and may be null. The third, false here, lets
  // the membrane placement run; true leaves all locations at 0.
  MoleculeComplex bound(model.cpaHash.value("cpa-3"), &order, false);
  EXPECT_EQ(bound.state, MoleculeComplex::FromAlias);
  EXPECT_STREQ(bound.name, "EGF:EGFR");
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  EXPECT_TRUE(bound.notation.empty());
  EXPECT_FALSE(bound.forbidden);
  EXPECT_TRUE(bound.decays.empty() && bound.bindings.empty() && bound.transformations.empty());
  // The threshold 1e-10 applies to the stored values, 0.1 and 1.5e-05, which pass it.
  const double expected = 1.0 / std::pow(std::pow(1.0 / (0.1e-12), 3) + std::pow(1.0 / (1.5e-05 * 1e-12), 3), 0.33333);
  // The expected value repeats the rule's arithmetic, because this comparison allows only a few
  // units in the last place. The slow molecule dominates: its inverse is about 6.7e16 against
  // 1e13, so the result stays near 1.5e-17.
  EXPECT_DOUBLE_EQ(bound.diffusionCoefficient, expected);

  // Every state "dont care": a pattern, so the complex has no name.
  MoleculeComplex pattern(model.cpaHash.value("cpa-4"), nullptr, false);
  EXPECT_EQ(pattern.name, nullptr);
  EXPECT_TRUE(aliasIsPattern(model.cpaHash.value("cpa-4")));
  EXPECT_FALSE(aliasIsPattern(model.cpaHash.value("cpa-1")));
  // This alias is no pattern, so the name is kept, in contrast to cpa-4 above.
  MoleculeComplex species(model.cpaHash.value("cpa-1"), nullptr, false);
  EXPECT_STREQ(species.name, "EGFR");
}

TEST(ComplexFromAlias, DiffusionFollowsTheCubeRootRule) {
  TesModel model;
  ModelBuilder b(model);
  ModelMol* ten = b.molecule("mol-1", "Ten", 10.0, 0, FreelyDiffusing);
  ModelMol* slow = b.molecule("mol-2", "Slow", 5e-11, 0, FreelyDiffusing);
  // 1 / ((1 / (10 * 1e-12))^3)^0.33333 = 1e-11 * 10^(33 * 0.00001/3) ~ 1.00025e-11.
  EXPECT_NEAR(MoleculeComplex::diffusionFromMolecules({ten}), 1.000253e-11, 1e-17);
  // Pins the exponent 0.33333: with an exact cube root a single molecule would give back its own
  // coefficient, and each computed value would shift by a few parts in ten thousand.
  EXPECT_NE(MoleculeComplex::diffusionFromMolecules({ten}), 1e-11);
  // Two equal molecules: D / 2^0.33333, about 0.79 D.
  EXPECT_NEAR(MoleculeComplex::diffusionFromMolecules({ten, ten}) / MoleculeComplex::diffusionFromMolecules({ten}),
              0.7937, 1e-4);
  // One molecule below the threshold makes the whole complex immobile, wherever it stands in the
  // list. The test is on 5e-11 as stored; after scaling by 1e-12 even 10.0 would be 1e-11 and fall
  // below 1e-10.
  EXPECT_EQ(MoleculeComplex::diffusionFromMolecules({ten, slow, ten}), 0.0);
  // An empty list needs its own answer, since the formula would divide by a sum of zero.
  EXPECT_EQ(MoleculeComplex::diffusionFromMolecules({}), 0.0);
}

// Unlike the constructor, fromAlias can refuse: it returns null, empties the order and writes one
// diagnostic line.
TEST(ComplexFromAlias, RefusesMalformedAliasesWithADiagnostic) {
  TesModel model;
  ModelBuilder b(model);
  b.molecule("mol-1", "A", 1.0, 0, FreelyDiffusing);
  b.component("mol-1", "mcp-1", "c", LocationNotStated);
  b.site("mcp-1", "bst-1", "s");
  b.site("mcp-1", "bst-2", "t");
  ModelCpx* oneSided = b.complex("cpx-1", "AA", {"mol-1", "mol-1"});
  oneSided->bondCode[0][0][0] = ModelBondPartner{0, 0, 1};  // the other end stays free
  ModelCpx* outOfRange = b.complex("cpx-2", "AA2", {"mol-1", "mol-1"});
  // Each molecule has one component with two sites, so an index of 5 lies outside the tables and
  // must be caught before it is used to look up the other end.
  outOfRange->bondCode[0][0][1] = ModelBondPartner{5, 0, 1};
  outOfRange->bondCode[1][0][1] = ModelBondPartner{1, 0, 0};
  b.alias("cpa-1", "one-sided", "cpx-1");
  b.alias("cpa-2", "out of range", "cpx-2");
  // Made by hand because the builder's alias call takes a complex id, and this record must have no
  // complex at all.
  ModelCpa* noComplex = new ModelCpa;
  noComplex->orvixId = newModelText("cpa-3");
  noComplex->name = newModelText("none");
  model.addRecord(noComplex);

  struct Case {
    const char* alias;
    const char* detail;
  };
  const Case cases[] = {
      {"cpa-1", "complex alias \"one-sided\": site 0 of component 0 of molecule 0 is bound to a site that is not bound to it"},
      {"cpa-2", "complex alias \"out of range\": site 1 of component 0 of molecule 0 is bound to a site that does not exist"},
      {"cpa-3", "complex alias \"none\": the alias has no complex definition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    DiagnosticCapture capture;
    // Starts with an entry so that the empty check below proves the failure cleared it.
    std::vector<int> order{9};
    EXPECT_EQ(MoleculeComplex::fromAlias(model.cpaHash.value(c.alias), &order, false), nullptr);
    EXPECT_TRUE(order.empty());
    ASSERT_EQ(capture.lines().size(), 1) << capture.text().toStdString();
    // Only the start and the end of the line are compared; the function signature between them is
    // left open.
    EXPECT_TRUE(capture.lines().front().startsWith("Error found at "));
    EXPECT_TRUE(capture.lines().front().endsWith(QString::fromLatin1(c.detail))) << capture.text().toStdString();
  }
}

TEST(ComplexCopy, StartsUnregisteredWithEmptyTies) {
  TesModel model;
  buildReceptorModel(model);
  numberMoleculeTypes({model.molHash.value("mol-1"), model.molHash.value("mol-2")});
  MoleculeComplex dimer(model.cpaHash.value("cpa-6"), nullptr, false);
  // The notation and the transformation are filled in so that their absence in the copy proves a
  // reset and not just an unused default.
  dimer.notation = dimer.toStdString();
  dimer.poolIndex = 4;
  dimer.addTransformation(std::make_unique<TransformSynth>());
  ASSERT_EQ(dimer.tieCounts, (std::vector<int>{1, 1}));

  MoleculeComplex copy(dimer);
  EXPECT_EQ(copy.state, MoleculeComplex::Copy);
  EXPECT_EQ(copy.name, nullptr);
  EXPECT_TRUE(copy.notation.empty());
  EXPECT_TRUE(copy.transformations.empty());
  // The table keeps its two entries, but the counts go back to zero instead of following the
  // source.
  EXPECT_EQ(copy.tieCounts, (std::vector<int>{0, 0}));
  // The text begins with the name, which the copy lacks; with those five characters cut off, both
  // describe the same structure.
  EXPECT_EQ(copy.toStdString(), dimer.toStdString().substr(std::strlen("dimer")));
  EXPECT_EQ(copy.locations, dimer.locations);
  EXPECT_EQ(copy.diffusionCoefficient, dimer.diffusionCoefficient);
  EXPECT_EQ(copy.transMembrane, dimer.transMembrane);
  // The copy's tables are its own.
  copy.unbind(0, 0, 1);
  EXPECT_TRUE(dimer.isBound(0, 0, 1));
}

TEST(ComplexBonds, BindUnbindAndStateValues) {
  TesModel model;
  buildReceptorModel(model);
  ModelMol* egfr = model.molHash.value("mol-1");
  numberMoleculeTypes({egfr, model.molHash.value("mol-2")});
  auto complex = buildComplex({egfr, egfr}, {});
  EXPECT_FALSE(complex->isBound(0, 0, 1));
  complex->bind(0, 0, 1, 1, 0, 0);
  // A BondEnd lists site, component, molecule, the reverse of the arguments of bind: {0, 0, 1} is
  // site 0 of component 0 of molecule 1.
  EXPECT_EQ(complex->bonds[0][0][1], (BondEnd{0, 0, 1}));
  EXPECT_EQ(complex->bonds[1][0][0], (BondEnd{1, 0, 0}));
  EXPECT_TRUE(complex->bondEndsPaired());
  // Site 1 of molecule 1 now names site 0 of molecule 0, which is free and does not point back, so
  // the pairing check fails although the first bond is intact.
  complex->bonds[1][0][1] = BondEnd{0, 0, 0};  // a third end without its pair
  EXPECT_FALSE(complex->bondEndsPaired());
  complex->bonds[1][0][1] = BondEnd{};
  // Called from the end opposite to the one bind was given first; both ends must become free.
  complex->unbind(1, 0, 0);
  EXPECT_FALSE(complex->isBound(0, 0, 1));
  EXPECT_FALSE(complex->isBound(1, 0, 0));

  // Component 1 ("kin") has states unphos and phos, all "dont care" here.
  EXPECT_FALSE(complex->setStateValue(0, 1, "phos", StateOn, StateOff));  // current value differs
  EXPECT_EQ(complex->states[0][1].values, (std::vector<int>{0, 0}));
  EXPECT_TRUE(complex->setStateValue(0, 1, "phos", StateDontCare, StateOn));
  EXPECT_EQ(complex->states[0][1].values, (std::vector<int>{0, 1}));
  EXPECT_FALSE(complex->setStateValue(0, 1, "other", StateDontCare, StateOn));
}

// Membrane placement: R spans the membrane (ext outside, cyt inside), O has
// only an outside component, I only an inside one, S is soluble with two sites.
class LocationModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    r = b.molecule("mol-1", "R", 0.1, 1, MembraneAssociated);
    o = b.molecule("mol-2", "O", 0.1, 1, MembraneAssociated);
    i = b.molecule("mol-3", "I", 0.1, 1, MembraneAssociated);
    s = b.molecule("mol-4", "S", 1.0, 0, FreelyDiffusing);
    b.component("mol-1", "mcp-1", "ext", LocationOutsideMembrane);
    b.component("mol-1", "mcp-2", "cyt", LocationInsideMembrane);
    b.component("mol-2", "mcp-3", "e", LocationOutsideMembrane);
    b.component("mol-3", "mcp-4", "c", LocationInsideMembrane);
    b.component("mol-4", "mcp-5", "x", LocationNotStated);
    b.site("mcp-1", "bst-1", "L");
    b.site("mcp-2", "bst-2", "K");
    b.site("mcp-3", "bst-3", "L");
    b.site("mcp-4", "bst-4", "K");
    b.site("mcp-5", "bst-5", "a");
    b.site("mcp-5", "bst-6", "b");
    // The order of this list sets the type indices: R comes before S, which the alias test below
    // relies on.
    numberMoleculeTypes({r, o, i, s});
  }

  struct Placement {
    // One code per molecule: 0 unplaced, 1 or 4 outside, 2 inside, 3 spanning. A soluble molecule
    // takes 4 or 2 from the side of the component it is bound to.
    std::vector<int> locations;
    bool outer;
    bool trans;
    bool inner;
  };

  // The rule writes into the complex, so each call should get a fresh one. The code passed in
  // applies to molecules with only outside components; a soluble partner outside gets 4 even when
  // it is 1.
  static Placement place(MoleculeComplex& complex, int outsideOnlyCode = 1) {
    complex.applyLocationRule(outsideOnlyCode);
    return {complex.locations, complex.outerMembrane, complex.transMembrane, complex.innerMembrane};
  }

  TesModel model;
  ModelMol* r = nullptr;
  ModelMol* o = nullptr;
  ModelMol* i = nullptr;
  ModelMol* s = nullptr;
};

TEST_F(LocationModel, PlacesMoleculesByComponentsAndBonds) {
  struct Case {
    const char* name;
    std::vector<ModelMol*> types;
    std::vector<ComplexBond> bonds;
    int outsideOnlyCode;
    std::vector<int> locations;
    // The inner flag depends on the visiting order: a spanning molecule clears it and a later
    // inside-only one sets it, so {r, i} ends with true and {i, r} with false.
    bool outer, trans, inner;
  };
  const std::vector<Case> cases = {
      {"spanning receptor", {r}, {}, 1, {3}, true, true, false},
      {"outside only", {o}, {}, 1, {1}, true, false, false},
      {"outside only in a binding product", {o}, {}, 4, {4}, true, false, false},
      {"inside only", {i}, {}, 1, {2}, false, false, true},
      {"soluble", {s}, {}, 1, {0}, false, false, false},
      {"soluble on the outside component", {r, s}, {{{0, 0, 0}, {1, 0, 0}}}, 1, {3, 4}, true, true, false},
      {"soluble on the inside component", {r, s}, {{{0, 1, 0}, {1, 0, 1}}}, 1, {3, 2}, true, true, false},
      // S1 (position 2) is visited after S0 (position 1), which is bound to R: same pass.
      {"chain placed in one pass", {r, s, s}, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 1}, {2, 0, 0}}}, 1, {3, 4, 4},
       true, true, false},
      // S0 (position 1) is visited before S1 (position 2), which holds R: next pass.
      {"chain placed in two passes", {r, s, s}, {{{0, 0, 0}, {2, 0, 0}}, {{2, 0, 1}, {1, 0, 0}}}, 1, {3, 4, 4},
       true, true, false},
      // The inside-only molecule comes after the spanning one and sets its flag again.
      {"spanning then inside", {r, i}, {{{0, 1, 0}, {1, 0, 0}}}, 1, {3, 2}, true, true, true},
      {"inside then spanning", {i, r}, {{{1, 1, 0}, {0, 0, 0}}}, 1, {2, 3}, true, true, false},
      // A molecule that no bond connects to the receptor stays unplaced, and the rule ends.
      {"disconnected", {r, s}, {}, 1, {3, 0}, true, true, false},
      {"soluble pair", {s, s}, {{{0, 0, 0}, {1, 0, 0}}}, 1, {0, 0}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The molecules stay in the listed order, without canonical sorting: {i, r} is expected as {2,
    // 3} though R has the smaller type index. The pass and flag cases depend on this.
    auto complex = buildComplex(c.types, c.bonds);
    const Placement got = place(*complex, c.outsideOnlyCode);
    EXPECT_EQ(got.locations, c.locations);
    EXPECT_EQ(got.outer, c.outer);
    EXPECT_EQ(got.trans, c.trans);
    EXPECT_EQ(got.inner, c.inner);
  }
}

TEST_F(LocationModel, AliasConstructorPlacesOnTheCanonicalOrder) {
  ModelBuilder b(model);
  b.complex("cpx-1", "SR", {"mol-4", "mol-1"});
  // Joins S, listed first, to the outside component of R, so S must get 4. Locations written in
  // the alias's order would read {4, 3} instead of {3, 4}.
  b.bond("cpx-1", {0, 0, 0}, {1, 0, 0});
  b.alias("cpa-1", "SR", "cpx-1");
  std::vector<int> order;
  MoleculeComplex placed(model.cpaHash.value("cpa-1"), &order, false);
  EXPECT_EQ(order, (std::vector<int>{1, 0}));  // R has the smaller type index
  EXPECT_EQ(placed.locations, (std::vector<int>{3, 4}));
  EXPECT_TRUE(placed.outerMembrane && placed.transMembrane && !placed.innerMembrane);

  MoleculeComplex skipped(model.cpaHash.value("cpa-1"), nullptr, true);
  EXPECT_EQ(skipped.locations, (std::vector<int>{0, 0}));
  EXPECT_FALSE(skipped.outerMembrane || skipped.transMembrane || skipped.innerMembrane);
}

TEST(ComplexReactions, FindsBindingsAndRingClosuresByTheirEnds) {
  MoleculeComplex carrier(2);
  MoleculeComplex partner(1);
  auto binding = std::make_unique<BindingSynth>();
  binding->partner = &partner;
  binding->molecule = 1, binding->component = 0, binding->site = 2;
  binding->partnerMolecule = 0, binding->partnerComponent = 1, binding->partnerSite = 0;
  EXPECT_EQ(carrier.addBinding(std::move(binding)), &carrier);
  EXPECT_TRUE(carrier.hasBinding(&partner, 1, 0, 2, 0, 1, 0));
  // A caller that does not know which complex holds the record has to ask for each orientation
  // itself.
  EXPECT_FALSE(carrier.hasBinding(&partner, 0, 1, 0, 1, 0, 2));  // one orientation only
  EXPECT_FALSE(carrier.hasBinding(&carrier, 1, 0, 2, 0, 1, 0));

  struct Closure {
    int orientation;
    bool created;
    bool reversed;
  };
  struct Case {
    const char* name;
    std::vector<Closure> records;
    // The answer is a sum of flags: orientation 2 adds 1, orientation 3 adds 2, and orientation 1
    // adds nothing, so records of 2 and 3 together give 3.
    int expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0},
      {"orientation none only", {{1, true, false}}, 0},
      {"cis", {{2, true, false}, {1, true, true}}, 1},
      {"trans, ends exchanged", {{3, true, true}}, 2},
      {"both", {{2, true, false}, {3, true, true}}, 3},
      {"a broken bond is no closure", {{3, false, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoleculeComplex ring(3);
    for (const Closure& closure : c.records) {
      auto record = std::make_unique<TransformSynth>();
      record->orientation = closure.orientation;
      record->bondCreated = closure.created;
      record->bondBroken = !closure.created;
      int ends[2][3] = {{0, 1, 0}, {2, 0, 1}};
      // The query below names the ends in one fixed order, so a reversed record is found only
      // because ring closures, unlike bindings, match either way round.
      if (closure.reversed) std::swap(ends[0], ends[1]);
      record->molecule = ends[0][0], record->component = ends[0][1], record->site = ends[0][2];
      record->partnerMolecule = ends[1][0], record->partnerComponent = ends[1][1], record->partnerSite = ends[1][2];
      ring.addTransformation(std::move(record));
    }
    // A record with other ends never counts.
    auto other = std::make_unique<TransformSynth>();
    other->bondCreated = true;
    // If this record were counted by mistake it would add 2, which the cases expecting 0 or 1
    // would reveal.
    other->orientation = 3;
    other->molecule = 1;
    ring.addTransformation(std::move(other));
    EXPECT_EQ(ring.intraBindingOrientations(0, 1, 0, 2, 0, 1), c.expected);
  }
}

TEST(ReactionRecords, ComparesBrokenBondsAndNineIntegerRecords) {
  const BrokenBond bond{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(sameBrokenBond(bond, bond));
  // The eight numbers form four pairs, one value per end. Exchanging the ends swaps each pair, 1,
  // 2 to 2, 1 and so on to 7, 8, and it is still the same bond.
  EXPECT_TRUE(sameBrokenBond(bond, BrokenBond{2, 1, 4, 3, 6, 5, 8, 7}));
  EXPECT_FALSE(sameBrokenBond(bond, BrokenBond{2, 1, 3, 4, 5, 6, 7, 8}));  // exchanged only in part
  EXPECT_FALSE(sameBrokenBond(bond, BrokenBond{1, 2, 3, 4, 5, 6, 7, 9}));

  const std::array<int, 9> record{1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::array<int, 9> third = record;
  // Index 2 is the third number, the one the comparison leaves out: 3 against 99 still matches,
  // while a changed first number does not.
  third[2] = 99;
  EXPECT_TRUE(sameRecordExceptThird(record, third));
  std::array<int, 9> first = record;
  first[0] = 99;
  EXPECT_FALSE(sameRecordExceptThird(record, first));
}

}  // namespace
