#include "tesSimulator/simulation/complex_pattern_match.h"

#include "modeldb/model/model_records.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/model_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tessura {
namespace {

using namespace ModelCode;
using tes::test::ModelBuilder;

// A has components "c1" (state "ph", site "s1"), "c2" (site "s2") and "c3"
// (site "s3"); B has one component "b" with sites "t" and "u"; C stands
// apart. Aliases by name:
//   "A dc", "A on", "A off"   one A, its state as named
//   "AB"                      A.s2 - B.t
//   "AA on on" / "on dc" / "on off"   A.s1 - A.s1, states of the two As
//   "BAB"                     B.u - A.s1, A.s2 - B.t (B at positions 0 and 2)
//   "ring"                    A.s2 - B.t and A.s1 - B.u
//   "4-ring"                  A B A B in a ring: A.s2 - B.t, B.u - next A.s1
//   "two rings"               two "ring"s joined by A.s3 - A.s3
//   "C"
class PatternMatchTest : public testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    b.molecule("mol-1", "A", 1.0, 0, FreelyDiffusing);
    b.molecule("mol-2", "B", 1.0, 0, FreelyDiffusing);
    b.molecule("mol-3", "C", 1.0, 0, FreelyDiffusing);
    b.component("mol-1", "mcp-1", "c1", LocationNotStated, {"ph"});
    b.component("mol-1", "mcp-2", "c2", LocationNotStated);
    b.component("mol-1", "mcp-5", "c3", LocationNotStated);
    b.component("mol-2", "mcp-3", "b", LocationNotStated);
    b.component("mol-3", "mcp-4", "k", LocationNotStated);
    b.site("mcp-1", "bst-1", "s1");
    b.site("mcp-2", "bst-2", "s2");
    b.site("mcp-3", "bst-3", "t");
    b.site("mcp-3", "bst-4", "u");
    b.site("mcp-4", "bst-5", "k");
    b.site("mcp-5", "bst-6", "s3");

    b.complex("cpx-1", "A", {"mol-1"});
    b.complex("cpx-2", "AB", {"mol-1", "mol-2"});
    b.bond("cpx-2", {0, 1, 0}, {1, 0, 0});
    b.complex("cpx-3", "AA", {"mol-1", "mol-1"});
    b.bond("cpx-3", {0, 0, 0}, {1, 0, 0});
    b.complex("cpx-4", "BAB", {"mol-2", "mol-1", "mol-2"});
    b.bond("cpx-4", {0, 0, 1}, {1, 0, 0});
    b.bond("cpx-4", {1, 1, 0}, {2, 0, 0});
    b.complex("cpx-5", "ring", {"mol-1", "mol-2"});
    b.bond("cpx-5", {0, 1, 0}, {1, 0, 0});
    b.bond("cpx-5", {0, 0, 0}, {1, 0, 1});
    b.complex("cpx-6", "C", {"mol-3"});
    b.complex("cpx-7", "4-ring", {"mol-1", "mol-2", "mol-1", "mol-2"});
    b.bond("cpx-7", {0, 1, 0}, {1, 0, 0});
    b.bond("cpx-7", {1, 0, 1}, {2, 0, 0});
    b.bond("cpx-7", {2, 1, 0}, {3, 0, 0});
    b.bond("cpx-7", {3, 0, 1}, {0, 0, 0});
    b.complex("cpx-8", "two rings", {"mol-1", "mol-2", "mol-1", "mol-2"});
    b.bond("cpx-8", {0, 1, 0}, {1, 0, 0});
    b.bond("cpx-8", {0, 0, 0}, {1, 0, 1});
    b.bond("cpx-8", {2, 1, 0}, {3, 0, 0});
    b.bond("cpx-8", {2, 0, 0}, {3, 0, 1});
    b.bond("cpx-8", {0, 2, 0}, {2, 2, 0});

    alias(b, "A dc", "cpx-1", {StateDontCare});
    alias(b, "A on", "cpx-1", {StateOn});
    alias(b, "A off", "cpx-1", {StateOff});
    alias(b, "AB", "cpx-2", {StateDontCare});
    alias(b, "AA on on", "cpx-3", {StateOn, StateOn});
    alias(b, "AA on dc", "cpx-3", {StateOn, StateDontCare});
    alias(b, "AA on off", "cpx-3", {StateOn, StateOff});
    alias(b, "BAB", "cpx-4", {StateDontCare});
    alias(b, "ring", "cpx-5", {StateDontCare});
    alias(b, "4-ring", "cpx-7", {StateDontCare, StateDontCare});
    alias(b, "two rings", "cpx-8", {StateDontCare, StateDontCare});
    b.alias("cpa-C", "C", "cpx-6");
  }

  // One "ph" value per A of the complex, in the order of its A molecules.
  void alias(ModelBuilder& b, const QString& name, const QString& cpxId, const std::vector<int>& phOfEachA) {
    const QString id = "cpa-" + name;
    b.alias(id, name, cpxId);
    const ModelCpx* cpx = model.cpxHash.value(cpxId);
    std::size_t next = 0;
    for (int i = 0; i < cpx->nMol; ++i)
      if (QString::fromLatin1(cpx->mol[i]->name) == "A") b.aliasStates(id, i, 0, {phOfEachA.at(next++)});
  }

  const ModelCpa* cpa(const QString& name) const { return model.cpaHash.value("cpa-" + name); }

  // Both entry points, which must agree.
  std::vector<PatternAssignment> assignments(const QString& complex, const QString& pattern, int complexStrict = 0,
                                             int patternStrict = 0) const {
    std::vector<PatternAssignment> found =
        findPatternAssignments(cpa(complex), cpa(pattern), complexStrict, patternStrict);
    EXPECT_EQ(complexContainsPattern(cpa(complex), cpa(pattern), complexStrict, patternStrict),
              found.empty() ? 0 : 1)
        << complex.toStdString() << " / " << pattern.toStdString();
    return found;
  }

  TesModel model;
};

using Assignments = std::vector<PatternAssignment>;

TEST_F(PatternMatchTest, StateCompatibilityUnderTheTwoFlags) {
  // Per pair of complex and pattern state, the outcome for the flags
  // (complexStrict, patternStrict) = (0,0), (1,0), (0,1), (1,1).
  struct Row {
    const char* complex;
    const char* pattern;
    const char* outcome;
  };
  const std::vector<Row> rows = {
      {"A dc", "A dc", "1111"}, {"A dc", "A on", "1010"}, {"A dc", "A off", "1010"},
      {"A on", "A dc", "1100"}, {"A on", "A on", "1111"}, {"A on", "A off", "0000"},
      {"A off", "A dc", "1100"}, {"A off", "A on", "0000"}, {"A off", "A off", "1111"},
  };
  const int flags[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const Row& row : rows) {
    for (int f = 0; f < 4; ++f) {
      const int expected = row.outcome[f] == '1';
      EXPECT_EQ(complexContainsPattern(cpa(row.complex), cpa(row.pattern), flags[f][0], flags[f][1]), expected)
          << row.complex << " contains " << row.pattern << " with flags " << flags[f][0] << flags[f][1];
      EXPECT_EQ(findPatternAssignments(cpa(row.complex), cpa(row.pattern), flags[f][0], flags[f][1]),
                expected ? Assignments{{0}} : Assignments{});
    }
  }
}

TEST_F(PatternMatchTest, IdenticalPatternMoleculesNeedDistinctComplexMolecules) {
  // Two identical "on" As against a complex with one "on" A: no match.
  EXPECT_EQ(assignments("AA on off", "AA on on"), Assignments{});
  EXPECT_EQ(assignments("AA on on", "AA on on"), (Assignments{{0, 1}}));
  // A "dont care" A of the complex stands for "on" unless the complex is strict.
  EXPECT_EQ(assignments("AA on dc", "AA on on"), (Assignments{{0, 1}}));
  EXPECT_EQ(assignments("AA on dc", "AA on on", 1, 0), Assignments{});
  // The pattern's "dont care" A is strict only under patternDontCareStrict.
  EXPECT_EQ(assignments("AA on on", "AA on dc", 0, 1), Assignments{});
  EXPECT_EQ(assignments("AA on off", "AA on dc", 1, 0), (Assignments{{0, 1}}));
  // Laid twice round one ring of "two rings", the 4-ring's bonds would all
  // agree; its two As (and two Bs) must take different molecules, and then
  // the bonds fail.
  EXPECT_EQ(assignments("two rings", "4-ring"), Assignments{});
  EXPECT_EQ(assignments("4-ring", "4-ring"), (Assignments{{0, 1, 2, 3}}));
}

TEST_F(PatternMatchTest, FreePatternSitesAndBonds) {
  // A free pattern site may be bound in the complex to a molecule outside the match.
  EXPECT_EQ(assignments("AB", "A dc"), (Assignments{{0}}));
  // In BAB only the B at position 2 is bound to A.s2 as the pattern asks;
  // A.s1 is bound to the B at position 0, outside the match.
  EXPECT_EQ(assignments("BAB", "AB"), (Assignments{{1, 2}}));
  // In the ring A.s1 is bound to the matched B itself while the pattern has it free.
  EXPECT_EQ(assignments("ring", "AB"), Assignments{});
  // The complex's bonds must cover the pattern's.
  EXPECT_EQ(assignments("AB", "ring"), Assignments{});
  EXPECT_EQ(assignments("ring", "ring"), (Assignments{{0, 1}}));
}

TEST_F(PatternMatchTest, MissingMoleculeTypeMatchesNothing) {
  EXPECT_EQ(assignments("AB", "C"), Assignments{});
  EXPECT_EQ(assignments("A dc", "AB"), Assignments{});
  EXPECT_EQ(assignments("C", "C"), (Assignments{{0}}));
}

TEST_F(PatternMatchTest, AssignmentsOverTheSameMoleculesAreListedOnce) {
  // The pattern's two As differ in state, so both orders pass the search:
  // (0,1) comes first in tuple order and is the one kept.
  EXPECT_EQ(assignments("AA on on", "AA on dc"), (Assignments{{0, 1}}));
  // Different molecules are different assignments.
  EXPECT_EQ(assignments("AA on on", "A dc"), (Assignments{{0}, {1}}));
  EXPECT_EQ(assignments("AA on off", "A on"), (Assignments{{0}}));
  EXPECT_EQ(assignments("BAB", "A dc"), (Assignments{{1}}));
  EXPECT_EQ(assignments("two rings", "ring"), (Assignments{{0, 1}, {2, 3}}));
}

TEST(SameAssignment, SameMoleculesInAnyOrder) {
  struct Row {
    std::vector<int> x, y;
    bool same;
  };
  const std::vector<Row> rows = {
      {{0, 1, 2}, {0, 1, 2}, true},  {{0, 1, 2}, {2, 0, 1}, true},  {{1, 1}, {1, 1}, true},
      {{0, 0}, {0, 1}, false},       {{0, 1}, {0, 0}, false},       {{0, 1, 2}, {0, 1, 3}, false},
      {{3, 1, 3}, {3, 3, 1}, true},  {{3, 1, 3}, {1, 1, 3}, false}, {{}, {}, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(isSameAssignment(row.x.data(), row.y.data(), static_cast<int>(row.x.size())), row.same)
        << testing::PrintToString(row.x) << " vs " << testing::PrintToString(row.y);
  }
}

}  // namespace
}  // namespace Tessura
