// Canonical order, finger print, order and alias state codes of complexes:
// every text below was worked out by hand from the signature rules.
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/hostile_xml.h"
#include "modeler/tests/complex_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using tes::test::ComplexDrawing;
using tes::test::DiagnosticCapture;

// The ids' text order matters to the expected results: mol-000001 sorts before mol-000002, and
// bst-000010 before bst-000011, so changing an id here can change every text worked out from it.
const QString A = QStringLiteral("mol-000001");  // sites bst-000001, bst-000002
const QString B = QStringLiteral("mol-000002");  // sites bst-000005, bst-000006
const QString H = QStringLiteral("mol-000003");  // site bst-000007
const QString T = QStringLiteral("mol-000004");  // sites bst-000010, bst-000011
const QStringList kSitesA{QStringLiteral("bst-000001"), QStringLiteral("bst-000002")};
const QStringList kSitesB{QStringLiteral("bst-000005"), QStringLiteral("bst-000006")};
const QStringList kSitesH{QStringLiteral("bst-000007")};
const QStringList kSitesT{QStringLiteral("bst-000010"), QStringLiteral("bst-000011")};

const QString s10 = QStringLiteral("bst-000010");
const QString s11 = QStringLiteral("bst-000011");

// A complex drawn molecule by molecule in the order `order` names (a
// permutation of 0..n-1), bonds as given, each with its two sites in the
// given or in swapped order.
struct Shape {
  // Appears in the trace message, so a failure says which shape and which drawing order it came
  // from.
  const char* name;
  // A molecule's position in this list is the index that bonds refer to. It need not be its
  // position in the finger print: the heterodimer lists B first, yet its finger print names A as
  // mol-0.
  QList<QString> types;
  // bond: molecule index, site id, molecule index, site id
  QList<std::tuple<int, QString, int, QString>> bonds;
  // Expected for every order of adding the molecules and for both site orders.
  QString fingerPrint;
  // The type ids in canonical order, joined by semicolons, and empty for a complex without
  // molecules.
  QString molCode;
};

// Any type other than A, B and H gets the sites of T, so a new type needs its own line here before
// a shape can bond its sites by id.
QStringList sitesOf(const QString& type) {
  if (type == A) return kSitesA;
  if (type == B) return kSitesB;
  if (type == H) return kSitesH;
  return kSitesT;
}

// One shape drawn into a scene and complex of its own. The member order matters: scene is declared
// before draw, which keeps a reference to it, so the scene is constructed first and destroyed
// last.
class Drawn {
 public:
  Drawn(const Shape& shape, const QList<int>& order, bool swapSites) : draw(scene) {
    QList<SdcMol*> byIndex;
    // Filled with null first so that each molecule can be stored at its shape index whatever its
    // turn: with order 2,0,1 molecule 2 joins the complex first but still lands in slot 2.
    for (int i = 0; i < shape.types.size(); ++i) byIndex.append(nullptr);
    // The place in the scene follows the index, not the turn. Permutations therefore differ only
    // in the order of the complex's children, and the 40 wide molecules at steps of 60 never
    // overlap.
    for (int i : order)
      byIndex[i] = draw.addMolecule(complex, shape.types.at(i), QPointF(60 * i, 0), sitesOf(shape.types.at(i)));
    // Swapping reverses the two ends of each bond but keeps the order of the bonds. The
    // heterodimer's bond then starts at bst-000005 of molecule 0 instead of bst-000001 of molecule
    // 1.
    for (const auto& [m1, site1, m2, site2] : shape.bonds) {
      if (swapSites)
        draw.bond(complex, byIndex.at(m2), site2, byIndex.at(m1), site1);
      else
        draw.bond(complex, byIndex.at(m1), site1, byIndex.at(m2), site2);
    }
    // Stays in shape order even after the complex sorts its own children, so tests can pick a
    // molecule by its index in types.
    molecules = byIndex;
  }

  TesScene scene;
  SdcCpx complex;
  ComplexDrawing draw;
  QList<SdcMol*> molecules;
};

// Tests also pick rows by position, 2 for the heterodimer and 3 for the homodimer, so a new shape
// belongs at the end of the table.
const QList<Shape>& shapes() {
  // In the chain, X, Y and Z are molecules 0, 1 and 2, and the canonical order Z, X, Y makes them
  // mol-1, mol-2 and mol-0. Bond X.10-Y.11 is then written (mol-1)bst-000010-(mol-2)bst-000011,
  // and Y.10-Z.11 becomes (mol-0)bst-000011-(mol-2)bst-000010, with the smaller text first inside
  // a pair and between pairs.
  static const QList<Shape> table{
      {"empty", {}, {}, QStringLiteral("Mols[]; Interactions[]"), QString()},
      {"single", {A}, {}, QStringLiteral("Mols[mol-000001]; Interactions[]"), A},
      {"heterodimer",
       {B, A},
       {{1, QStringLiteral("bst-000001"), 0, QStringLiteral("bst-000005")}},
       QStringLiteral("Mols[mol-000001, mol-000002]; Interactions[(mol-0)bst-000001-(mol-1)bst-000005]"),
       QStringLiteral("mol-000001;mol-000002")},
      {"homodimer",
       {H, H},
       {{0, QStringLiteral("bst-000007"), 1, QStringLiteral("bst-000007")}},
       QStringLiteral("Mols[mol-000003, mol-000003]; Interactions[(mol-0)bst-000007-(mol-1)bst-000007]"),
       QStringLiteral("mol-000003;mol-000003")},
      // X-Y-Z with X.10-Y.11 and Y.10-Z.11: Z (its 10 free) first, then X, then Y.
      {"chain of three",
       {T, T, T},
       {{0, s10, 1, s11}, {1, s10, 2, s11}},
       QStringLiteral("Mols[mol-000004, mol-000004, mol-000004]; "
                      "Interactions[(mol-0)bst-000011-(mol-2)bst-000010, (mol-1)bst-000010-(mol-2)bst-000011]"),
       QStringLiteral("mol-000004;mol-000004;mol-000004")},
      {"triangle",
       {T, T, T},
       {{0, s10, 1, s11}, {1, s10, 2, s11}, {2, s10, 0, s11}},
       QStringLiteral("Mols[mol-000004, mol-000004, mol-000004]; "
                      "Interactions[(mol-0)bst-000010-(mol-1)bst-000011, (mol-0)bst-000011-(mol-2)bst-000010, "
                      "(mol-1)bst-000010-(mol-2)bst-000011]"),
       QStringLiteral("mol-000004;mol-000004;mol-000004")},
  };
  return table;
}

TEST(ComplexFingerPrint, TextsDoNotDependOnInsertionOrSiteOrder) {
  for (const Shape& shape : shapes()) {
    // Has to start ascending, because next_permutation stops after the last order in sequence.
    // Three molecules give 6 orders, each with 2 site orders, so 12 drawings. The do loop still
    // runs once for the empty shape, which has no further permutation.
    QList<int> order;
    for (int i = 0; i < shape.types.size(); ++i) order.append(i);
    do {
      for (bool swapSites : {false, true}) {
        QStringList orderText;
        for (int i : order) orderText.append(QString::number(i));
        SCOPED_TRACE(std::string(shape.name) + " order " + orderText.join(QLatin1Char(',')).toStdString() +
                     (swapSites ? " swapped" : ""));
        // Drawn afresh for each combination, since the sort further down changes the order of the
        // complex's children.
        Drawn drawn(shape, order, swapSites);
        EXPECT_EQ(drawn.complex.getFingerPrint(), shape.fingerPrint);
        EXPECT_EQ(drawn.complex.getMolCode(), shape.molCode);
        // Sorting puts the children into the order the finger print names.
        drawn.complex.sortListMol(false);
        // A list of pointers to a derived class does not convert to a list of pointers to its
        // base, hence the helper.
        QList<SdcBstBst*> bonds = toListSdcBstBst(drawn.complex.getListSdcBstBstCpx());
        // This overload numbers the molecules as the list gives them, without sorting. It yields
        // the canonical text only if the children themselves now stand in canonical order.
        EXPECT_EQ(SdcCpx::getFingerPrint(drawn.complex.getListSdcMol(), bonds), shape.fingerPrint);
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(ComplexFingerPrint, SignatureUnrollsNeighboursAndStopsAtThePath) {
  Drawn drawn(shapes().at(2), {0, 1}, false);
  // The heterodimer lists B before A, so index 0 is the mol-000002 molecule and index 1 the
  // mol-000001 one.
  SdcMol* b = drawn.molecules.at(0);
  SdcMol* a = drawn.molecules.at(1);
  const QList<SdcMol*> all{b, a};
  const QList<SdcBstBst*> bonds = toListSdcBstBst(drawn.complex.getListSdcBstBstCpx());
  // From a, site bst-000001 leads to b, whose signature is nested in place. Inside it bst-000005
  // leads back to a, which is already on the path, so only the site id is written. Free sites end
  // in 0, and with no front molecule given both carry marker 2.
  EXPECT_EQ(SdcCpx::getMolSignature(a, all, {}, bonds, nullptr),
            QStringLiteral("[mol-000001(2): bst-000001--bst-000005[mol-000002(2): bst-000005--bst-000001;"
                           "bst-000006--0];bst-000002--0]"));
  // A placed molecule is named by its rank; the front molecule carries marker 1.
  EXPECT_EQ(SdcCpx::getMolSignature(b, all, {a}, bonds, b),
            QStringLiteral("[mol-000002(1): bst-000005--bst-000001[rankedNeighborMol-0];bst-000006--0]"));
  // A molecule that is not in the list of molecules passed has an empty signature.
  EXPECT_EQ(SdcCpx::getMolSignature(b, {a}, {}, bonds, nullptr), QString());
}

TEST(ComplexFingerPrint, EmptyComplexIsNotConnectedAndUnlinkedComponentsSplitIt) {
  SdcCpx empty;
  EXPECT_FALSE(empty.isAllConnected());
  empty.sortListMol(false);
  EXPECT_TRUE(empty.getListSdcMol().isEmpty());

  // Each molecule of the homodimer has one component, so the single bond is enough to connect
  // everything.
  Drawn dimer(shapes().at(3), {0, 1}, false);
  EXPECT_TRUE(dimer.complex.isAllConnected());
  // A second, unlinked component on one molecule: every molecule is bound,
  // yet that component hangs loose.
  tes::test::MoleculeDrawing(dimer.scene).addComponent(dimer.molecules.at(0), QRectF(0, 40, 40, 40));
  EXPECT_FALSE(dimer.complex.isAllConnected());
  // Component 1 is the one just added. Linking it to component 0, which carries the bound site,
  // ties it to the rest of the complex.
  dimer.scene.linkSdcMcpItems(dimer.molecules.at(0)->getSdcMcpAt(0)->getTesEllipseItemMcp(),
                              dimer.molecules.at(0)->getSdcMcpAt(1)->getTesEllipseItemMcp());
  EXPECT_TRUE(dimer.complex.isAllConnected());
}

TEST(ComplexFingerPrint, SecondBondOfTheSameSitesIsRefused) {
  Drawn dimer(shapes().at(2), {0, 1}, false);
  // Built by hand rather than with draw.bond, which would drop the return value checked below. Its
  // ends are given in the opposite order to the bond already drawn, so the refusal must not depend
  // on which site comes first.
  SdcBstBstCpx other;
  other.addSdcBst(ComplexDrawing::site(dimer.molecules.at(0), QStringLiteral("bst-000005")));
  other.addSdcBst(ComplexDrawing::site(dimer.molecules.at(1), QStringLiteral("bst-000001")));
  EXPECT_FALSE(dimer.complex.addSdcBstBstCpx(&other));
  EXPECT_EQ(dimer.complex.getListSdcBstBstCpx().size(), 1);
  // A refused bond must not be left pointing at the complex that turned it down.
  EXPECT_EQ(other.getSdcCpx(), nullptr);
  dimer.complex.clear();
  EXPECT_TRUE(dimer.complex.getListSdcBstBstCpx().isEmpty());
  EXPECT_TRUE(dimer.complex.isEmpty());
}

// A site given two partners (possible only in a damaged file or drawing)
// has no canonical form: reported, and nothing is named or reordered, but
// the editor goes on.
TEST(ComplexFingerPrint, SiteInTwoBondsIsReportedNotFatal) {
  TesScene scene;
  SdcCpx complex;
  ComplexDrawing draw(scene);
  SdcMol* h1 = draw.addMolecule(complex, H, QPointF(0, 0), kSitesH);
  SdcMol* h2 = draw.addMolecule(complex, H, QPointF(60, 0), kSitesH);
  SdcMol* a = draw.addMolecule(complex, A, QPointF(120, 0), kSitesA);
  draw.bond(complex, h1, QStringLiteral("bst-000007"), h2, QStringLiteral("bst-000007"));
  // The only site of h1 is already bound to h2, so this bond gives it a second partner.
  draw.bond(complex, h1, QStringLiteral("bst-000007"), a, QStringLiteral("bst-000001"));
  DiagnosticCapture capture;
  EXPECT_EQ(complex.getFingerPrint(), QString());
  EXPECT_TRUE(capture.containsPrefix(QStringLiteral("Error found at QString SdcCpx::getMolSignature(")));
  complex.sortListMol(true);
  // The children stay as they were added. A canonical sort would have moved a to the front, as
  // mol-000001 comes before mol-000003.
  EXPECT_EQ(complex.getListSdcMol(), (QList<SdcMol*>{h1, h2, a}));
}

TEST(ComplexOrderCode, TrailingDontCareStatesAreLeftOut) {
  struct Case {
    QString states1, states2, code;
  };
  // In the first case u(0) and x(0) trail and are dropped, leaving p. In the second, p(0) stays
  // because u follows it, while a(0);b(0) is dropped whole. In the third, p(-) stays, as only (0)
  // is left out. A component left with no states still gets its element, so the positions of the
  // others hold.
  const QList<Case> cases{
      {QStringLiteral("p;u(0);x(0)"), QString(),
       QStringLiteral("<mol id=\"mol-000005\" pos=\"1\"><mcp pos=\"1\" states=\"p\"/><mcp pos=\"2\" states=\"\"/></mol>")},
      {QStringLiteral("p(0);u"), QStringLiteral("a(0);b(0)"),
       QStringLiteral(
           "<mol id=\"mol-000005\" pos=\"1\"><mcp pos=\"1\" states=\"p(0);u\"/><mcp pos=\"2\" states=\"\"/></mol>")},
      {QStringLiteral("p(-);q"), QStringLiteral("x"),
       QStringLiteral(
           "<mol id=\"mol-000005\" pos=\"1\"><mcp pos=\"1\" states=\"p(-);q\"/><mcp pos=\"2\" states=\"x\"/></mol>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states1.toStdString());
    TesScene scene;
    SdcCpx complex;
    auto* mol = new SdcMol();
    mol->setProperty(SdcKey::orvixId, QStringLiteral("mol-000005"));
    tes::test::MoleculeDrawing draw(scene);
    draw.addComponent(mol, QRectF(0, 0, 40, 40))->setProperty(SdcKey::states, c.states1);
    draw.addComponent(mol, QRectF(40, 0, 40, 40))->setProperty(SdcKey::states, c.states2);
    complex.addChildSdc(mol, true);
    EXPECT_EQ(SdcCpx::getListMolStateCode({mol}), c.code);
    // The alias code has the same content without the molecule's type id, so its expected text is
    // derived from the other one.
    QString alias = c.code;
    alias.replace(QStringLiteral(" id=\"mol-000005\""), QString());
    EXPECT_EQ(complex.getAliasMcpStateCode(), QStringLiteral("<cpx>") + alias + QStringLiteral("</cpx>"));
  }
}

// Two molecules of one type bound symmetrically differ only in their
// states: the front is the one whose order code is smaller, whichever was
// added first; with equal codes the earlier child stays in front.
TEST(ComplexOrderCode, AliasCodeFrontFollowsTheSmallerStates) {
  const QString expected = QStringLiteral(
      "<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"p\"/></mol><mol pos=\"2\"><mcp pos=\"1\" states=\"u\"/></mol></cpx>");
  // With u added first, the second molecule carries p and has to move to the front. With p added
  // first, nothing needs to move. Both give the same text.
  for (bool uFirst : {true, false}) {
    SCOPED_TRACE(uFirst);
    TesScene scene;
    SdcCpx complex;
    ComplexDrawing draw(scene);
    SdcMol* first = draw.addMolecule(complex, H, QPointF(0, 0), kSitesH);
    SdcMol* second = draw.addMolecule(complex, H, QPointF(60, 0), kSitesH);
    draw.bond(complex, first, QStringLiteral("bst-000007"), second, QStringLiteral("bst-000007"));
    first->getSdcMcpAt(0)->setProperty(SdcKey::states, uFirst ? QStringLiteral("u") : QStringLiteral("p"));
    second->getSdcMcpAt(0)->setProperty(SdcKey::states, uFirst ? QStringLiteral("p") : QStringLiteral("u"));
    EXPECT_EQ(complex.getAliasMcpStateCode(), expected);
    // Asking for the alias code also reorders the complex's children, so the molecule with p is
    // now the first child itself and not just first in the text.
    EXPECT_EQ(complex.getListSdcMol().first()->getSdcMcpAt(0)->getProperty(SdcKey::states), QStringLiteral("p"));
  }
  // No states are set in this drawing, so the two order codes are equal and only the present child
  // order can decide.
  TesScene scene;
  SdcCpx complex;
  ComplexDrawing draw(scene);
  SdcMol* first = draw.addMolecule(complex, H, QPointF(0, 0), kSitesH);
  SdcMol* second = draw.addMolecule(complex, H, QPointF(60, 0), kSitesH);
  draw.bond(complex, first, QStringLiteral("bst-000007"), second, QStringLiteral("bst-000007"));
  complex.sortListMol(true);
  EXPECT_EQ(complex.getListSdcMol(), (QList<SdcMol*>{first, second}));
  // After the swap the sort must keep the new order, which shows that it goes by the current
  // position and not by which molecule was added first.
  complex.swapSdcMol(0, 1);
  complex.sortListMol(true);
  EXPECT_EQ(complex.getListSdcMol(), (QList<SdcMol*>{second, first}));
}

TEST(ComplexOrderCode, AppliedCodeSetsModesAndAStaleCodeChangesNothing) {
  TesScene scene;
  SdcCpx complex;
  ComplexDrawing draw(scene);
  SdcMol* mol = draw.addMolecule(complex, H, QPointF(0, 0), kSitesH);
  SdcMcp* mcp = mol->getSdcMcpAt(0);
  mcp->addStateTag(QStringLiteral("p"), QStringLiteral("red"));
  mcp->addStateTag(QStringLiteral("q"), QStringLiteral("blue"));
  // Reads the modes in the order of the component's tags, here p then q. The checks below show a
  // plain state as 0, one with (-) as 1, and one with (0) or not named at all as 2.
  auto modes = [mcp] {
    QList<int> result;
    for (TesRectItemMcpSticky* tag : mcp->getListTesRectItemMcpSticky()) result.append(tag->getStateMode());
    return result;
  };

  // The code names only p. The absent q gets mode 2, the counterpart of leaving out trailing don't
  // care states when a code is written.
  EXPECT_TRUE(complex.loadAliasMcpStateCode(
      QStringLiteral("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"p\"/></mol></cpx>")));
  EXPECT_EQ(modes(), (QList<int>{0, 2}));
  EXPECT_EQ(mcp->getProperty(SdcKey::states), QStringLiteral("p"));
  EXPECT_TRUE(complex.loadAliasMcpStateCode(
      QStringLiteral("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"p(-);q(0)\"/></mol></cpx>")));
  EXPECT_EQ(modes(), (QList<int>{1, 2}));

  // An alias stored for another shape of the complex names a component that
  // is not there, or its code would take the XML parser down: reported,
  // refused, the drawing left as it was.
  QStringList refused = {QStringLiteral("<cpx><mol pos=\"1\"><mcp pos=\"2\" states=\"p\"/></mol></cpx>"),
                         QStringLiteral("<cpx><mol pos=\"2\"><mcp pos=\"1\" states=\"p\"/></mol></cpx>")};
  // The two codes above are well formed but name component 2 of a molecule that has one, and
  // molecule 2 of a complex that has one.
  for (const tes::test::HostileXml& hostile : tes::test::hostileStateCodes()) refused << hostile.text;
  for (const QString& stale : refused) {
    // A new capture for each code, so that a message reported for an earlier one cannot satisfy
    // the check.
    DiagnosticCapture capture;
    EXPECT_FALSE(complex.loadAliasMcpStateCode(stale));
    EXPECT_TRUE(capture.containsPrefix(
        QStringLiteral("Error found at void SdcCpx::loadAliasMcpStateCode(const QString & stateCode)")));
    // Still the modes set by the last accepted code. The first two refused codes ask for a plain
    // p, which would show as mode 0 had any part been applied.
    EXPECT_EQ(modes(), (QList<int>{1, 2}));
  }
}

}  // namespace

namespace {

// Components linked in a cycle inside one molecule: the walk that looks for
// a component bound once must end, with and without one to find.
TEST(ComplexComponentWalk, LinkCyclesEndTheSearch) {
  TesScene scene;
  SdcCpx complex;
  tes::test::MoleculeDrawing draw(scene);
  auto* mol = new SdcMol();
  mol->setProperty(SdcKey::orvixId, QStringLiteral("mol-000006"));
  SdcMcp* c0 = draw.addComponent(mol, QRectF(0, 0, 40, 40));
  SdcMcp* c1 = draw.addComponent(mol, QRectF(36, 0, 40, 40));
  SdcMcp* c2 = draw.addComponent(mol, QRectF(18, 32, 40, 40));
  // The three links close the ring c0, c1, c2, so a walk that did not remember where it had been
  // would go round without end.
  scene.linkSdcMcpItems(c0->getTesEllipseItemMcp(), c1->getTesEllipseItemMcp());
  scene.linkSdcMcpItems(c1->getTesEllipseItemMcp(), c2->getTesEllipseItemMcp());
  scene.linkSdcMcpItems(c2->getTesEllipseItemMcp(), c0->getTesEllipseItemMcp());
  SdcBst* site = draw.addSite(c2, QRectF(15, 30, 10, 10));
  site->setProperty(SdcKey::orvixId, QStringLiteral("bst-000020"));
  complex.addChildSdc(mol, true);
  // No site is bound yet, so the search has to exhaust the ring and answer false.
  EXPECT_FALSE(complex.reachesBoundSdcMcp(c1, c0));

  ComplexDrawing partners(scene);
  SdcMol* h = partners.addMolecule(complex, QStringLiteral("mol-000003"), QPointF(18, 72), {QStringLiteral("bst-000007")});
  complex.addSdcBstBstCpx(scene.addSdcBstBstCpx(site, ComplexDrawing::site(h, QStringLiteral("bst-000007"))));
  // The bound site sits on c2, which is neither of the two components passed, so it is found only
  // by following a link.
  EXPECT_TRUE(complex.reachesBoundSdcMcp(c1, c0));
  EXPECT_FALSE(complex.reachesBoundSdcMcp(c1, c1));  // c1 is not its own neighbour
  EXPECT_TRUE(complex.isAllConnected());
}

}  // namespace

namespace {

// Positions are written as text, so with eleven molecules (mol-10) sorts
// before (mol-2), inside a pair and between pairs.
TEST(ComplexFingerPrint, PositionsOfTenAndMoreSortAsText) {
  TesScene scene;
  SdcCpx complex;
  ComplexDrawing draw(scene);
  QList<SdcMol*> molecules;
  // Eleven is the smallest number that gives a position with two digits, mol-10.
  for (int i = 0; i < 11; ++i) molecules.append(draw.addMolecule(complex, A, QPointF(60 * i, 0), kSitesA));
  // Molecule 2 is passed first, but (mol-10) must come first in the text, because the character 1
  // sorts before 2.
  SdcBstBstCpx* inner = draw.bond(complex, molecules.at(2), QStringLiteral("bst-000002"), molecules.at(10),
                                  QStringLiteral("bst-000001"));
  SdcBstBstCpx* outer = draw.bond(complex, molecules.at(3), QStringLiteral("bst-000001"), molecules.at(4),
                                  QStringLiteral("bst-000002"));
  QStringList ids;
  for (int i = 0; i < 11; ++i) ids.append(A);
  // The bonds are passed with outer first, so the result shows they are sorted: (mol-10) comes
  // before (mol-3) as text, though 10 is the larger number. The molecules without a bond are still
  // listed under Mols.
  EXPECT_EQ(SdcCpx::getFingerPrint(molecules, {outer, inner}),
            QStringLiteral("Mols[") + ids.join(QStringLiteral(", ")) +
                QStringLiteral("]; Interactions[(mol-10)bst-000001-(mol-2)bst-000002, "
                               "(mol-3)bst-000001-(mol-4)bst-000002]"));
}

TEST(MoleculeMapping, LabelsNeedOneNumberPerMolecule) {
  Drawn dimer(shapes().at(2), {0, 1}, false);
  DiagnosticCapture capture;
  // Three numbers for two molecules: the mapping is reported and refused as a whole, so neither
  // molecule gets a label, not even for the numbers that would fit.
  dimer.complex.showMappingCode(true, QStringLiteral("0;1;2"), 0);
  EXPECT_TRUE(capture.containsPrefix(QStringLiteral(
      "Error found at void SdcCpx::showMappingCode(bool show, const QString & mappingCode, int allCodeSzie) ")));
  for (SdcMol* m : dimer.complex.getListSdcMol()) EXPECT_EQ(m->getMappingLabel(), nullptr);
  // One number for each of the two molecules, so both are labelled. Clearing must then bring the
  // label pointers back to null.
  dimer.complex.showMappingCode(true, QStringLiteral("1;0"), 0);
  for (SdcMol* m : dimer.complex.getListSdcMol()) EXPECT_NE(m->getMappingLabel(), nullptr);
  dimer.complex.clearMolIndexLabels();
  for (SdcMol* m : dimer.complex.getListSdcMol()) EXPECT_EQ(m->getMappingLabel(), nullptr);
}

}  // namespace
