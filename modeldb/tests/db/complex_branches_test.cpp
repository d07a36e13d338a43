// Branch codes of complexes and the molecules they find in another complex,
// checked against codes worked out by hand; a bond's other end.
#include "modeldb/db/complex_branches.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

using tes::db::Bonds;
using tes::db::reading::BondEnd;
using tes::db::reading::Complex;

// Short names for the hand-made complexes below.
const QString M = "mol-000001", N = "mol-000002", P = "mol-000003";
const QString s1 = "bst-000001", s2 = "bst-000002", t1 = "bst-000003", t2 = "bst-000004", u1 = "bst-000005",
              u2 = "bst-000006";

Complex complexOf(const QString& id, const QStringList& molecules, const Bonds& bonds = {}) {
  Complex complex;
  complex.id = id;
  complex.molecules = molecules;
  complex.bonds = bonds;
  return complex;
}

class BranchCodes : public ::testing::Test {
 protected:
  // Sites stored out of text order: the code sorts them.
  const QHash<QString, QStringList> sites_ = {{M, {s2, s1}}, {N, {t1, t2}}, {P, {u1, u2}}};
  const tes::db::SitesOfMolecule sitesOf = [this](const QString& molecule) { return sites_.value(molecule); };

  QString code(const Complex& complex, BondEnd entry) {
    Bonds bonds = complex.bonds;
    return tes::db::branchCode(complex, entry, bonds, sitesOf);
  }
};

TEST_F(BranchCodes, TwoMoleculeComplexMatchesTheHandWrittenCode) {
  const Complex complex = complexOf("cps-000001", {M, N}, {{{0, s2}, {1, t1}}});
  Bonds bonds = complex.bonds;
  EXPECT_EQ(tes::db::branchCode(complex, {0, s1}, bonds, sitesOf),
            "[(mol-000001:bst-000001)  (bst-000002--[(mol-000002:bst-000003)  (bst-000004)])]");
  EXPECT_TRUE(bonds.empty());  // the followed bond is taken out

  // From the other molecule; the bond was written from M's side.
  EXPECT_EQ(code(complex, {1, t2}),
            "[(mol-000002:bst-000004)  (bst-000003--[(mol-000001:bst-000002)  (bst-000001)])]");
}

TEST_F(BranchCodes, EdgeCasesOfOneLevel) {
  const Complex complex = complexOf("cps-000001", {M, M}, {{{1, s1}, {0, t1}}});
  struct Case {
    const char* what;
    BondEnd entry;
    QString code;
  };
  for (const Case& c : {
           Case{"no bond at this position", {0, s2}, "[(mol-000001:bst-000002)  (bst-000001)]"},
           Case{"entry site not of the molecule", {0, "bst-000099"},
                "[(mol-000001:bst-000099)  (bst-000001)  (bst-000002)]"},
           Case{"no molecule at the position", {7, s1}, "[(:bst-000001)]"},
       })
    EXPECT_EQ(code(complex, c.entry), c.code) << c.what;

  // Bonds of other sites stay in the list.
  Bonds bonds = complex.bonds;
  tes::db::branchCode(complex, {0, s2}, bonds, sitesOf);
  EXPECT_EQ(bonds.size(), 1u);
}

TEST_F(BranchCodes, ARingEndsAtTheBondThatClosesIt) {
  const Complex ring = complexOf("cps-000001", {M, N, P}, {{{0, s2}, {1, t1}}, {{1, t2}, {2, u1}}, {{2, u2}, {0, s1}}});
  Bonds bonds = ring.bonds;
  EXPECT_EQ(tes::db::branchCode(ring, {0, s1}, bonds, sitesOf),
            "[(mol-000001:bst-000001)  (bst-000002--[(mol-000002:bst-000003)  (bst-000004--"
            "[(mol-000003:bst-000005)  (bst-000006--[(mol-000001:bst-000001)  (bst-000002)])])])]");
  EXPECT_TRUE(bonds.empty());

  // A homodimer bound twice (a two-bond ring) ends as well.
  const Complex dimer = complexOf("cps-000002", {M, M}, {{{0, s1}, {1, s1}}, {{0, s2}, {1, s2}}});
  EXPECT_EQ(code(dimer, {0, s1}),
            "[(mol-000001:bst-000001)  (bst-000002--[(mol-000001:bst-000002)  (bst-000001--"
            "[(mol-000001:bst-000001)  (bst-000002)])])]");
}

// Homodimer D(0)-x--x-D(1) and a trimer D(0)-x--x-D(1)-y--e-E(2).
class PositionMapping : public BranchCodes {
 protected:
  const QString D = M, E = N, x = s1, y = s2, e = t1;
  const Complex monomer = complexOf("cps-000001", {D});
  const Complex dimer = complexOf("cps-000002", {D, D}, {{{0, x}, {1, x}}});
  const Complex trimer = complexOf("cps-000003", {D, D, E}, {{{0, x}, {1, x}}, {{1, y}, {2, e}}});
  const Complex other = complexOf("cps-000004", {E});
};

TEST_F(PositionMapping, AcrossTheNewBondOfAnAssociation) {
  // D + D -> dimer: both positions fit, the lower one wins.
  EXPECT_EQ(tes::db::indexAcrossBond(monomer, {0, x}, dimer, sitesOf), 0);
  // dimer (binding with D at position 0 through y) + E -> trimer: the dimer's
  // binding molecule is at position 1 of the trimer.
  EXPECT_EQ(tes::db::indexAcrossBond(dimer, {0, y}, trimer, sitesOf), 1);
  EXPECT_EQ(tes::db::indexAcrossBond(other, {0, e}, trimer, sitesOf), 2);
  // A target without bonds, and a partner that is no side of any bond.
  EXPECT_EQ(tes::db::indexAcrossBond(monomer, {0, x}, other, sitesOf), -1);
  EXPECT_EQ(tes::db::indexAcrossBond(other, {0, e}, dimer, sitesOf), -1);
}

TEST_F(PositionMapping, IntoTheProductsOfADissociation) {
  // trimer -> dimer + E, breaking (1, y)--(2, e).
  EXPECT_EQ(tes::db::indexOfSameBranch(trimer, {1, y}, dimer, sitesOf), 0);  // both dimer positions fit
  EXPECT_EQ(tes::db::indexOfSameBranch(trimer, {2, e}, other, sitesOf), 0);
  // A product that does not hold that part.
  EXPECT_EQ(tes::db::indexOfSameBranch(trimer, {1, y}, other, sitesOf), -1);
  // dimer -> D + D.
  EXPECT_EQ(tes::db::indexOfSameBranch(dimer, {1, x}, monomer, sitesOf), 0);
}

// The other end of a bond, whichever end its row names first; none for a
// free site or a site of another molecule.
TEST(ComplexBonds, APartnerIsFoundFromEitherEnd) {
  const Complex complex = complexOf("cps-000001", {"mol-000001", "mol-000001", "mol-000002"},
                                    {{{0, "bst-000001"}, {1, "bst-000001"}}, {{2, "bst-000003"}, {1, "bst-000002"}}});
  const struct {
    BondEnd end;
    std::optional<BondEnd> partner;
  } cases[] = {{{0, "bst-000001"}, BondEnd{1, "bst-000001"}},
               {{1, "bst-000001"}, BondEnd{0, "bst-000001"}},
               {{1, "bst-000002"}, BondEnd{2, "bst-000003"}},
               {{0, "bst-000002"}, std::nullopt},
               {{0, "bst-000009"}, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(complex.partnerOf(c.end), c.partner) << c.end.site.toStdString() << c.end.molecule;
}

}  // namespace
