// Branch codes of complexes and the mapping of molecule positions between
// complexes, checked against codes worked out by hand.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/complex_fixture.h"

namespace {

using tes::test::DiagnosticCapture;

// Short names for the hand-made models below.
const QString M = "mol-000001", N = "mol-000002", P = "mol-000003";
const QString s1 = "bst-000001", s2 = "bst-000002", t1 = "bst-000003", t2 = "bst-000004", u1 = "bst-000005",
              u2 = "bst-000006";

class BranchCodes : public tes::test::ComplexDbTest {
 protected:
  void SetUp() override {
    ComplexDbTest::SetUp();
    // Sites stored out of text order: the code sorts them.
    addSites(M, {s2, s1});
    addSites(N, {t1, t2});
    addSites(P, {u1, u2});
  }
};

TEST_F(BranchCodes, TwoMoleculeComplexMatchesTheHandWrittenCode) {
  addComplex("cps-000001", {M, N}, {{"0", s2, "1", t1, ""}});
  QList<QStringList> bonds = db().cpxGetBstBstList("cps-000001");
  EXPECT_EQ(db().cpxBuildBranchCode("cps-000001", s1, "0", &bonds),
            "[(mol-000001:bst-000001)  (bst-000002--[(mol-000002:bst-000003)  (bst-000004)])]");
  EXPECT_TRUE(bonds.isEmpty());  // the followed bond is taken out

  // From the other molecule; the bond was written from M's side.
  EXPECT_EQ(db().cpxGetBranchCode("cps-000001", t2, "1"),
            "[(mol-000002:bst-000004)  (bst-000003--[(mol-000001:bst-000002)  (bst-000001)])]");
}

TEST_F(BranchCodes, EdgeCasesOfOneLevel) {
  addComplex("cps-000001", {M, M}, {{"1", s1, "0", t1, ""}});
  struct Case {
    const char* what;
    QString site, position, code;
  };
  for (const Case& c : {
           Case{"no bond at this position", s2, "0", "[(mol-000001:bst-000002)  (bst-000001)]"},
           Case{"entry site not of the molecule", "bst-000099", "0",
                "[(mol-000001:bst-000099)  (bst-000001)  (bst-000002)]"},
           Case{"no molecule at the position", s1, "7", "[(:bst-000001)]"},
       })
    EXPECT_EQ(db().cpxGetBranchCode("cps-000001", c.site, c.position), c.code) << c.what;

  // Bonds of other sites stay in the list.
  QList<QStringList> bonds = db().cpxGetBstBstList("cps-000001");
  db().cpxBuildBranchCode("cps-000001", s2, "0", &bonds);
  EXPECT_EQ(bonds.size(), 1);
}

TEST_F(BranchCodes, ARingEndsAtTheBondThatClosesIt) {
  addComplex("cps-000001", {M, N, P}, {{"0", s2, "1", t1, ""}, {"1", t2, "2", u1, ""}, {"2", u2, "0", s1, ""}});
  QList<QStringList> bonds = db().cpxGetBstBstList("cps-000001");
  EXPECT_EQ(db().cpxBuildBranchCode("cps-000001", s1, "0", &bonds),
            "[(mol-000001:bst-000001)  (bst-000002--[(mol-000002:bst-000003)  (bst-000004--"
            "[(mol-000003:bst-000005)  (bst-000006--[(mol-000001:bst-000001)  (bst-000002)])])])]");
  EXPECT_TRUE(bonds.isEmpty());

  // A homodimer bound twice (a two-bond ring) ends as well.
  addComplex("cps-000002", {M, M}, {{"0", s1, "1", s1, ""}, {"0", s2, "1", s2, ""}});
  EXPECT_EQ(db().cpxGetBranchCode("cps-000002", s1, "0"),
            "[(mol-000001:bst-000001)  (bst-000002--[(mol-000001:bst-000002)  (bst-000001--"
            "[(mol-000001:bst-000001)  (bst-000002)])])]");
}

// Homodimer D(0)-x--x-D(1) and a trimer D(0)-x--x-D(1)-y--e-E(2).
class PositionMapping : public BranchCodes {
 protected:
  const QString D = M, E = N, x = s1, y = s2, e = t1;
  void SetUp() override {
    BranchCodes::SetUp();
    addComplex("cps-000001", {D});
    addComplex("cps-000002", {D, D}, {{"0", x, "1", x, ""}});
    addComplex("cps-000003", {D, D, E}, {{"0", x, "1", x, ""}, {"1", y, "2", e, ""}});
    addComplex("cps-000004", {E});
  }
};

TEST_F(PositionMapping, AcrossTheNewBondOfAnAssociation) {
  // D + D -> dimer: both positions fit, the lower one wins.
  EXPECT_EQ(db().cpxMapMolPosIndexAcrossBond("cps-000001", x, "0", "cps-000002"), "0");
  // dimer (binding with D at position 0 through y) + E -> trimer: the dimer's
  // binding molecule is at position 1 of the trimer.
  EXPECT_EQ(db().cpxMapMolPosIndexAcrossBond("cps-000002", y, "0", "cps-000003"), "1");
  EXPECT_EQ(db().cpxMapMolPosIndexAcrossBond("cps-000004", e, "0", "cps-000003"), "2");
  // A target without bonds, and a partner that is no side of any bond.
  EXPECT_EQ(db().cpxMapMolPosIndexAcrossBond("cps-000001", x, "0", "cps-000004"), "");
  EXPECT_EQ(db().cpxMapMolPosIndexAcrossBond("cps-000004", e, "0", "cps-000002"), "");
}

TEST_F(PositionMapping, IntoTheProductsOfADissociation) {
  // trimer -> dimer + E, breaking (1, y)--(2, e).
  EXPECT_EQ(db().cpxMapMolPosIndex("cps-000003", y, "1", "cps-000002"), "0");  // both dimer positions fit
  EXPECT_EQ(db().cpxMapMolPosIndex("cps-000003", e, "2", "cps-000004"), "0");
  // A product that does not hold that part.
  EXPECT_EQ(db().cpxMapMolPosIndex("cps-000003", y, "1", "cps-000004"), "");
  // dimer -> D + D.
  EXPECT_EQ(db().cpxMapMolPosIndex("cps-000002", x, "1", "cps-000001"), "0");
}

TEST_F(PositionMapping, MappingPrintsNothing) {
  DiagnosticCapture capture;
  db().cpxMapMolPosIndexAcrossBond("cps-000002", y, "0", "cps-000003");
  db().cpxMapMolPosIndex("cps-000003", y, "1", "cps-000009");
  EXPECT_TRUE(capture.lines().isEmpty());
}

}  // namespace
