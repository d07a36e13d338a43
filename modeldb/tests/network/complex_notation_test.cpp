/*
 * Checks the text form of a complex, the molecule counts and the walk along bonds. The text lists
 * molecules in stored order, with states in angle brackets and, in the full form, a slash entry
 * for each site's partner. Most complexes for the text tests come from aliases, the others are
 * assembled directly to reach cases an ordinary model does not give. Expected strings depend on
 * molecule positions, so reordering a fixture changes them.
 */
#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/network/complex_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tes::test;
using namespace ModelCode;

// A (component "a" with state p and one site) bound to B (one stateless component, one site).
class AbModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    a = b.molecule("mol-1", "A", 1.0, 0, FreelyDiffusing);
    bMol = b.molecule("mol-2", "B", 1.0, 0, FreelyDiffusing);
    b.component("mol-1", "mcp-1", "a", LocationNotStated, {"p"});
    b.component("mol-2", "mcp-2", "b", LocationNotStated);
    b.site("mcp-1", "bst-1", "s");
    b.site("mcp-2", "bst-2", "t");
    b.complex("cpx-1", "AB", {"mol-1", "mol-2"});
    b.bond("cpx-1", {0, 0, 0}, {1, 0, 0});
    b.alias("cpa-1", "AB", "cpx-1");
    b.aliasStates("cpa-1", 0, 0, {StateOn});
    // Same complex and state as cpa-1 but with an empty name, so the two outputs differ only in
    // the text before the brace.
    b.alias("cpa-2", "", "cpx-1");
    b.aliasStates("cpa-2", 0, 0, {StateOn});
    numberMoleculeTypes({a, bMol});
  }

  TesModel model;
  ModelMol* a = nullptr;
  ModelMol* bMol = nullptr;
};

TEST_F(AbModel, WritesTheFullAndShortForms) {
  MoleculeComplex named(model.cpaHash.value("cpa-1"), nullptr, false);
  // A partner is written site:component:molecule, the reverse of the order in a SitePosition. A is
  // bound to site 0 of component 0 of molecule 1, hence 0:0:1, and B points back with 0:0:0.
  EXPECT_EQ(named.toStdString(), "AB{A<p=on>/0:0:1|B<>/0:0:0}");
  EXPECT_EQ(named.toStdString(false), "AB{A<p=on>|B<>}");
  EXPECT_EQ(named.toQString(), QStringLiteral("AB{A<p=on>/0:0:1|B<>/0:0:0}"));
  EXPECT_EQ(named.toQString(false), QStringLiteral("AB{A<p=on>|B<>}"));
  EXPECT_STREQ(named.toCString().constData(), "AB{A<p=on>/0:0:1|B<>/0:0:0}");
  EXPECT_STREQ(named.toCString(false).constData(), "AB{A<p=on>|B<>}");
  EXPECT_EQ(named.getName(), QStringLiteral("AB"));

  MoleculeComplex unnamed(model.cpaHash.value("cpa-2"), nullptr, false);
  EXPECT_EQ(unnamed.toStdString(), "{A<p=on>/0:0:1|B<>/0:0:0}");
  EXPECT_EQ(unnamed.toStdString(false), "{A<p=on>|B<>}");
  // An empty alias name comes back as a null QString, which is stricter than being empty.
  EXPECT_TRUE(unnamed.getName().isNull());
}

// Covers what the small fixture lacks: components without states, several states joined by
// semicolons, free sites written as _:_:_ and two molecules of one type. In the dimer each
// receptor is bound at site 1, so the ends read 1:0:1 and 1:0:0.
TEST(ComplexNotation, WritesTheReceptorModelsComplexes) {
  TesModel model;
  buildReceptorModel(model);
  ModelMol* egfr = model.molHash.value("mol-1");
  ModelMol* egf = model.molHash.value("mol-2");
  numberMoleculeTypes({egfr, egf});
  struct Case {
    const char* alias;
    const char* full;
    const char* shortForm;
  };
  const Case cases[] = {
      {"cpa-3", "EGF:EGFR{EGFR<><unphos=on;phos=off>/0:0:1/_:_:_|EGF<>/0:0:0}",
       "EGF:EGFR{EGFR<><unphos=on;phos=off>|EGF<>}"},
      {"cpa-4", "{EGFR<><unphos=dont care;phos=dont care>/_:_:_/_:_:_}",
       "{EGFR<><unphos=dont care;phos=dont care>}"},
      {"cpa-6", "dimer{EGFR<><unphos=on;phos=off>/_:_:_/1:0:1|EGFR<><unphos=on;phos=off>/_:_:_/1:0:0}",
       "dimer{EGFR<><unphos=on;phos=off>|EGFR<><unphos=on;phos=off>}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    MoleculeComplex complex(model.cpaHash.value(c.alias), nullptr, false);
    EXPECT_EQ(complex.toStdString(true), c.full);
    EXPECT_EQ(complex.toStdString(false), c.shortForm);
  }
}

TEST_F(AbModel, WritesTheEdgeCases) {
  // No molecules at all, with and without a name.
  MoleculeComplex empty(0);
  EXPECT_EQ(empty.toStdString(), "{}");
  const char* label = "X";
  empty.name = label;
  EXPECT_EQ(empty.toStdString(false), "X{}");

  // A value outside 0..2 writes no word; a type without components only its name;
  // a site bound to site 2 of component 1 of molecule 0 writes 2:1:0.
  TesModel bare;
  ModelBuilder b(bare);
  ModelMol* plain = b.molecule("mol-9", "Plain", 1.0, 0, FreelyDiffusing);
  auto complex = buildComplex({a, plain, a}, {});
  // The state name and the equals sign remain for an unknown value, giving "p=" with nothing after
  // it.
  complex->states[0][0].values[0] = 7;
  complex->states[2][0].values[0] = StateOff;
  // Set directly because bind would need a real partner site: molecule 0 is an A, which has no
  // component 1.
  complex->bonds[2][0][0] = BondEnd{2, 1, 0};  // written as stored; the notation reads no partner
  EXPECT_EQ(complex->toStdString(), "{A<p=>/_:_:_|Plain|A<p=off>/2:1:0}");
  EXPECT_EQ(complex->toStdString(false), "{A<p=>|Plain|A<p=off>}");
}

TEST_F(AbModel, CountsMoleculesByNameAndByRecord) {
  // The second A is left unbound and still counts, so counting does not follow bonds.
  auto complex = buildComplex({a, bMol, a}, {{{0, 0, 0}, {1, 0, 0}}});
  EXPECT_EQ(complex->countMol("A"), 2);
  EXPECT_EQ(complex->countMol("B"), 1);
  EXPECT_EQ(complex->countMol("C"), 0);

  // A second record with the same name counts by name, not by record.
  TesModel other;
  ModelBuilder b(other);
  ModelMol* otherA = b.molecule("mol-7", "A", 1.0, 0, FreelyDiffusing);
  auto mixed = buildComplex({a, otherA}, {});
  EXPECT_EQ(mixed->countMol("A"), 2);
  // The type count compares record pointers: a and otherA share the name "A" but belong to
  // different models, so each is found once.
  EXPECT_EQ(mixed->countMolType(a), 1);
  EXPECT_EQ(mixed->countMolType(otherA), 1);
  EXPECT_EQ(mixed->countMolType(bMol), 0);
}

TEST_F(AbModel, MarksTheMoleculesReachableThroughBonds) {
  // 0-1 bound, 2 apart; 3-4 bound.
  TesModel chainModel;
  ModelBuilder b(chainModel);
  ModelMol* link = b.molecule("mol-1", "L", 1.0, 0, FreelyDiffusing);
  b.component("mol-1", "mcp-1", "c", LocationNotStated);
  b.site("mcp-1", "bst-1", "left");
  b.site("mcp-1", "bst-2", "right");
  // Each bond joins the right site (index 1) of one molecule to the left site (index 0) of the
  // next.
  auto complex = buildComplex({link, link, link, link, link},
                              {{{0, 0, 1}, {1, 0, 0}}, {{3, 0, 1}, {4, 0, 0}}});
  // The marks need one entry per molecule, and 0 means not yet reached.
  std::vector<int> marks(5, 0);
  // Starting at 1, the second molecule of its pair, shows that the walk also goes back to 0.
  complex->markConnected(1, marks);
  EXPECT_EQ(marks, (std::vector<int>{1, 1, 0, 0, 0}));

  // Pre-marked molecules confine the walk.
  std::vector<int> confined{0, 0, 0, 1, 0};
  // The only neighbour of 4 is 3, which is already marked, so just the start itself is added and
  // the earlier mark stays.
  complex->markConnected(4, confined);
  EXPECT_EQ(confined, (std::vector<int>{0, 0, 0, 1, 1}));

  // A fresh vector is needed, since marks from an earlier walk would remain; a molecule without
  // bonds marks only itself.
  std::vector<int> single(5, 0);
  complex->markConnected(2, single);
  EXPECT_EQ(single, (std::vector<int>{0, 0, 1, 0, 0}));
}

}  // namespace
