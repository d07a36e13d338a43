// Bond lines and their site pairs, molecule interactions and the rule
// holders (association, transformation, dissociation).
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_highlight_item.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/complex_drawing.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGraphicsLineItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using tes::test::ComplexDrawing;
using tes::test::DiagnosticCapture;

// Two site ellipses, each 10 by 10 in the scene, centres `distance` apart
// on a horizontal line, on components of their own.
struct TwoSites {
  // Both sites have the same offset, (15, 15), in their molecules, so the distance between the
  // molecules is also the distance between the site centres.
  explicit TwoSites(qreal distance) : draw(scene) {
    m1 = draw.addMolecule(complex, QStringLiteral("mol-000001"), QPointF(0, 0), {QStringLiteral("bst-000001")},
                          {QPointF(15, 15)});
    m2 = draw.addMolecule(complex, QStringLiteral("mol-000002"), QPointF(distance, 0),
                          {QStringLiteral("bst-000005")}, {QPointF(15, 15)});
    // Borrowed pointers: the sites belong to their molecules and are used only while the fixture
    // lives.
    a = m1->getListSdcBst().first();
    b = m2->getListSdcBst().first();
  }
  // A line of the kind, in the scene, given both site ellipses.
  template <typename Line>
  Line* connect() {
    // Built with true, a line comes with a site pair of its own; built with false it waits for
    // setSdcBstBst(). The scene takes ownership of the line item. The ends are computed by
    // updateBstPos(), so it comes after both ellipses are known.
    auto* line = new Line(true);
    scene.addItem(line);
    line->addTesEllipseItemBst(a->getTesEllipseItemBst());
    line->addTesEllipseItemBst(b->getTesEllipseItemBst());
    line->updateBstPos();
    return line;
  }
  // The scene must be declared before draw, whose constructor takes it; members are built in the
  // order of declaration and not in that of the initializer list.
  TesScene scene;
  SdcCpx complex;
  ComplexDrawing draw;
  SdcMol* m1;
  SdcMol* m2;
  SdcBst* a;
  SdcBst* b;
};

// p has to be in scene coordinates. The tests pass ends of line->line(), which are item
// coordinates, and the two agree because the line item itself stays at the origin.
qreal distanceFromCentre(const QPointF& p, SdcBst* site) {
  return QLineF(p, site->getTesEllipseItemBst()->sceneBoundingRect().center()).length();
}

TEST(BondLine, EndsStopJustOutsideTheSitesExceptInsideComplexes) {
  // The line class is a template argument and can't be stored in a table, so each case wraps its
  // connect() call. The spelled-out return type turns the result into the common base pointer.
  struct Case {
    const char* name;
    std::function<TesLineItemBstBst*(TwoSites&)> make;
  };
  const QList<Case> rimToRim{
      {"association", [](TwoSites& s) -> TesLineItemBstBst* { return s.connect<TesLineItemBstBstCxi>(); }},
      {"interaction", [](TwoSites& s) -> TesLineItemBstBst* { return s.connect<TesLineItemBstBstMli>(); }},
  };
  for (const Case& c : rimToRim) {
    SCOPED_TRACE(c.name);
    TwoSites sites(50);
    TesLineItemBstBst* line = c.make(sites);
    const QLineF l = line->line();
    // Each pass pulls both ends one unit in; the first whole distance
    // outside a radius of 5 is 6, so 50 - 2 * 6 is left.
    EXPECT_NEAR(l.length(), 38, 1e-9);
    // p1 belongs to the site that was added first and p2 to the second.
    for (const auto& [end, site] : {std::make_pair(l.p1(), sites.a), std::make_pair(l.p2(), sites.b)})
      EXPECT_NEAR(distanceFromCentre(end, site), 6, 1e-9);
    EXPECT_EQ(line->zValue(), 4);
  }

  // Not made with connect(), because the z value has to be read before the sites are added: it is
  // 3 for the bare line and 4 once both ends are set.
  TwoSites sites(50);
  auto* line = new TesLineItemBstBstCpx(true);
  sites.scene.addItem(line);
  EXPECT_EQ(line->zValue(), 3);
  line->addTesEllipseItemBst(sites.a->getTesEllipseItemBst());
  line->addTesEllipseItemBst(sites.b->getTesEllipseItemBst());
  line->updateBstPos();
  // Inside a complex the line keeps its full length from centre to centre, 50, with nothing taken
  // off for the two radii.
  EXPECT_DOUBLE_EQ(line->line().length(), 50);
  EXPECT_EQ(line->zValue(), 4);
  EXPECT_EQ(line->pen().color(), QColor(Qt::blue));

  // Overlapping sites pull both ends together until no length is left.
  TwoSites close(4);
  // Centres 4 apart lie within each other's radius of 5, so there is no gap to draw. One unit off
  // each end takes the length from 4 to 2 to 0, and the shortening has to end there although
  // neither end has come clear of both sites.
  EXPECT_LE(close.connect<TesLineItemBstBstCxi>()->line().length(), 1);
}

TEST(BondLine, MovingASiteRefitsTheLineAndItsHighlight) {
  TwoSites sites(50);
  TesLineItemBstBstCxi* line = sites.connect<TesLineItemBstBstCxi>();
  // Line and pair point at each other, and the test relies on both directions: the highlight is
  // set on the pair and its shape is read from the line.
  SdcBstBst* pair = line->getSdcBstBst();
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->getTesLineItemBstBst(), line);
  pair->setHighlight(true);
  // The shape comes back as a general item; the cast proves that the highlight of a line is a line
  // too, whose ends can be compared.
  auto* outline = dynamic_cast<QGraphicsLineItem*>(line->getTesHighlightItem()->getShape());
  ASSERT_NE(outline, nullptr);

  sites.m2->getSdcMcpAt(0)->getTesEllipseItemMcp()->moveBy(0, 30);
  // The site's position change is reported by a direct call, and the refit of line and outline
  // must have happened when it returns.
  sites.b->getTesEllipseItemBst()->notifyPosChanged();
  const QLineF l = line->line();
  // Written as 5.5 plus or minus 0.5, this accepts distances from 5, the rim of the site, to 6,
  // one unit outside it.
  EXPECT_NEAR(distanceFromCentre(l.p2(), sites.b), 5.5, 0.5 + 1e-9);
  // Compared exactly: the outline must take over the new ends, or it would stay behind where the
  // line used to be.
  EXPECT_EQ(outline->line(), l);
}

TEST(SitePair, MembershipAndPartners) {
  TwoSites sites(50);
  // A third site on a molecule of its own, used below as the one that is not in the pair.
  SdcBst* c = sites.draw.addMolecule(sites.complex, QStringLiteral("mol-000003"), QPointF(200, 0),
                                     {QStringLiteral("bst-000007")})->getListSdcBst().first();
  SdcBstBstCpx bond;
  SdcBstBstCxi join;
  EXPECT_EQ(bond.getSdcBst1(), nullptr);
  bond.addSdcBst(sites.a);
  EXPECT_EQ(bond.getSdcBst2(), nullptr);
  // A pair with one site matches nothing, not even a question that names the site it holds.
  EXPECT_FALSE(bond.isPairOf(sites.a, sites.b));
  EXPECT_EQ(bond.getMliAssocRate(), QString());
  bond.addSdcBst(sites.b);
  {
    // The inner scope limits the capture to the messages of this one call.
    DiagnosticCapture capture;
    bond.addSdcBst(c);
    EXPECT_TRUE(capture.contains(QStringLiteral(
        "Warning at void SdcBstBst::addSdcBst(SdcBst * sdcBst) Already 2 SdcBst in this relation")));
  }
  // The third site was turned away, and the first two keep the order in which they were added.
  EXPECT_EQ(bond.getListSdcBst(), (QList<SdcBst*>{sites.a, sites.b}));
  // Membership ignores order, but a null partner never counts as a match, even next to a site the
  // pair does hold.
  EXPECT_TRUE(bond.isPairOf(sites.b, sites.a));
  EXPECT_FALSE(bond.isPairOf(sites.a, nullptr));
  EXPECT_EQ(bond.getPartnerSdcBst(sites.b), sites.a);
  // A site outside the pair has no partner, so callers must be ready for null.
  EXPECT_EQ(bond.getPartnerSdcBst(c), nullptr);
  join.addSdcBst(sites.b);
  join.addSdcBst(sites.a);
  // The comparison looks at the sites alone: the two pairs are of different classes and were
  // filled in opposite orders, and still count as the same from either side.
  EXPECT_TRUE(bond.isSameSdcBstBst(&join));
  EXPECT_TRUE(join.isSameSdcBstBst(&bond));

  // One site may fill both places. Removing it then takes out both entries, and the result is the
  // number removed.
  SdcBstBstMli twice;
  twice.addSdcBst(c);
  twice.addSdcBst(c);
  EXPECT_EQ(twice.removeSdcBst(c), 2);

  DiagnosticCapture capture;
  TesLineItemBstBstMli line(true);
  // An ellipse with no site behind it. The line reports the error and leaves its pair empty, so no
  // null entry gets into the list.
  TesEllipseItemBst unbound;
  line.addTesEllipseItemBst(&unbound);
  EXPECT_TRUE(capture.contains(
      QStringLiteral("Error found at void TesLineItemBstBst::addTesEllipseItemBst(TesEllipseItemBst * s)")));
  EXPECT_TRUE(line.getSdcBstBst()->getListSdcBst().isEmpty());
  // The test frees the pair the line made for itself, so the line's destructor must not delete it
  // as well.
  delete line.getSdcBstBst();
}

TEST(SitePair, AssociationPairNamesTheJoinedComplexAndWritesBothComplexes) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx withA, withB;
  SdcMol* a = draw.addMolecule(withA, QStringLiteral("mol-000001"), QPointF(0, 0), {QStringLiteral("bst-000001")});
  SdcMol* b = draw.addMolecule(withB, QStringLiteral("mol-000002"), QPointF(60, 0), {QStringLiteral("bst-000005")});
  withA.setProperty(SdcKey::orvixId, QStringLiteral("cpx-000001"));
  withB.setProperty(SdcKey::orvixId, QStringLiteral("cpx-000002"));
  SdcBstBstCxi join;
  // The second partner is added first on purpose. The fingerprint below still starts with
  // mol-000001, so it does not follow the order of the pair.
  join.addSdcBst(b->getListSdcBst().first());
  join.addSdcBst(a->getListSdcBst().first());
  EXPECT_EQ(join.getResultCpxFingerPrint(),
            QStringLiteral("Mols[mol-000001, mol-000002]; Interactions[(mol-0)bst-000001-(mol-1)bst-000005]"));

  join.setSdcCpx1(&withB);
  // One complex is not enough: the text stays null until both are set, and a caller can tell this
  // from written XML.
  EXPECT_TRUE(join.getGraphicsInfo().isNull());
  join.setSdcCpx2(&withA);
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(join.getGraphicsInfo()));
  const QDomElement root = doc.documentElement();
  EXPECT_EQ(root.tagName(), QStringLiteral("schema"));
  // The cpx1 and cpx2 elements follow the setters and not the ids, so cpx1 holds cpx-000002, the
  // complex passed to setSdcCpx1().
  EXPECT_EQ(root.firstChildElement(QStringLiteral("cpx1")).firstChildElement(QStringLiteral("cpx"))
                .attribute(QStringLiteral("orvixId")),
            QStringLiteral("cpx-000002"));
  const QDomElement second = root.firstChildElement(QStringLiteral("cpx2")).firstChildElement(QStringLiteral("cpx"));
  EXPECT_EQ(second.attribute(QStringLiteral("orvixId")), QStringLiteral("cpx-000001"));
  // The complex is written with its molecules, not just as a reference by id.
  EXPECT_EQ(second.firstChildElement(QStringLiteral("mol")).attribute(QStringLiteral("orvixId")),
            QStringLiteral("mol-000001"));
}

class MoleculeInteractionTest : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    tes::test::ModelDbTest::SetUp();
    // The entities get no database passed in; they reach it through this static pointer. The old
    // value is kept so that TearDown can put it back, as the pointer would otherwise go on naming
    // this test's database after the test is over.
    previous = Tes::dbModel;
    Tes::dbModel = &db();
  }
  void TearDown() override { Tes::dbModel = previous; }
  TesDbSqliteModel* previous = nullptr;
};

TEST_F(MoleculeInteractionTest, HoldsOnePairAndFollowsItsSites) {
  TwoSites sites(50);
  SdcMli mli;
  // The molecules move from the drawing's complex to the interaction.
  for (SdcMol* m : {sites.m1, sites.m2}) {
    sites.complex.removeChildSdc(m);
    mli.addChildSdc(m, false);
  }
  // QSignalSpy can record an argument only if its type is registered with the meta-object system,
  // so this comes before the spy, under the name the signal uses.
  qRegisterMetaType<SdcBstBstMli*>("SdcBstBstMli*");
  QSignalSpy added(&mli, &SdcMli::sdcBstBstMliAdded);
  auto* line = new TesLineItemBstBstMli(false);
  sites.scene.addItem(line);
  // The line was built without a pair, so held is set before the ellipses are added; adding them
  // through the line is what puts the two sites into held. It is declared after mli and so
  // destroyed first, which is why it is taken out of mli again before the test ends.
  SdcBstBstMli held;
  line->setSdcBstBst(&held);
  line->addTesEllipseItemBst(sites.a->getTesEllipseItemBst());
  line->addTesEllipseItemBst(sites.b->getTesEllipseItemBst());
  EXPECT_TRUE(mli.addSdcBstBstMli(&held));
  EXPECT_EQ(added.count(), 1);

  // One holds the stored sites in reverse order, the other only a single site. Both are refused
  // while the interaction has its pair, and a refusal emits no signal, so the count stays at 1.
  SdcBstBstMli same, other;
  same.addSdcBst(sites.b);
  same.addSdcBst(sites.a);
  other.addSdcBst(sites.a);
  EXPECT_FALSE(mli.addSdcBstBstMli(&same));
  EXPECT_FALSE(mli.addSdcBstBstMli(&other));
  EXPECT_EQ(added.count(), 1);
  // A pair with equal sites is still not the stored object: the index goes by the pair itself,
  // while the lookup by two sites below finds held in either order.
  EXPECT_EQ(mli.getSdcBstBstMliIndex(&same), -1);
  // Positions on both sides of the valid range, here just 0, give null, so a failed lookup's -1
  // can be passed straight in.
  EXPECT_EQ(mli.getSdcBstBstMliAt(-1), nullptr);
  EXPECT_EQ(mli.getSdcBstBstMliAt(1), nullptr);
  EXPECT_EQ(mli.getSdcBstBstMli(sites.b, sites.a), &held);
  EXPECT_EQ(mli.getTesLineItemBstBstMli(sites.a, sites.b), line);
  EXPECT_EQ(mli.getListSdcBstBstMliWithBst({sites.a, sites.b}), (QList<SdcBstBstMli*>{&held}));

  // Dragging a component redraws the line through the interaction.
  sites.m2->getSdcMcpAt(0)->getTesEllipseItemMcp()->moveBy(0, 40);
  // This time the component's ellipse is told, not the site's; the notice has to travel from there
  // to the line.
  sites.m2->getSdcMcpAt(0)->getTesEllipseItemMcp()->notifyPosChanged();
  EXPECT_NEAR(distanceFromCentre(line->line().p2(), sites.b), 5.5, 0.5 + 1e-9);

  mli.setProperty(SdcKey::assocRate, QStringLiteral("1e6"));
  // Completeness needs both rates; the association rate alone is not enough.
  EXPECT_FALSE(mli.isComplete());
  mli.setProperty(SdcKey::dissocRate, QStringLiteral("0.1"));
  EXPECT_TRUE(mli.isComplete());

  // No stored interaction for these sites: only the id is emptied.
  mli.setProperty(SdcKey::orvixId, QStringLiteral("mli-000009"));
  mli.setProperty(SdcKey::shortName, QStringLiteral("mine"));
  EXPECT_FALSE(mli.loadInfoOfBstPair());
  EXPECT_EQ(mli.getOrvixId(), QString());
  EXPECT_EQ(mli.getProperty(SdcKey::shortName), QStringLiteral("mine"));
  EXPECT_EQ(mli.getProperty(SdcKey::assocRate), QStringLiteral("1e6"));

  // The result is the number of pairs removed. With none left, the load below has no sites to
  // search by; it fails as well and leaves the name alone.
  EXPECT_EQ(mli.removeSdcBstBstMli(&held), 1);
  EXPECT_FALSE(mli.loadInfoOfBstPair());
  EXPECT_EQ(mli.getProperty(SdcKey::shortName), QStringLiteral("mine"));
  mli.clear();
}

TEST(RuleHolders, TransformationKeepsTwoEntries) {
  SdcTrn trn;
  SdcCpx from, to;
  // The two places exist from the start, index 0 for the source and index 1 for the target, with
  // null for an empty one. The position carries the meaning, so code that walks this list must
  // expect null entries.
  EXPECT_EQ(trn.getListChildSdc().size(), 2);
  EXPECT_EQ(trn.getFromSdcCpx(), nullptr);
  EXPECT_EQ(trn.getToSdcCpx(), nullptr);
  trn.setToSdcCpx(&to);
  EXPECT_EQ(trn.getListChildSdc(), (QList<Sdc*>{nullptr, &to}));
  // The empty entry is passed over by the tree walks.
  EXPECT_EQ(trn.getListSdcCpx(), (QList<SdcCpx*>{&to}));
  // Goes through both places with the first still null; the target must be reached all the same.
  trn.setHighlight(true);
  EXPECT_TRUE(to.isHighlighted());
  trn.setFromSdcCpx(&from);
  EXPECT_EQ(trn.getListChildSdc(), (QList<Sdc*>{&from, &to}));
  // Null does not empty a place: the call is ignored and the earlier complex stays.
  trn.setFromSdcCpx(nullptr);
  EXPECT_EQ(trn.getFromSdcCpx(), &from);
  EXPECT_EQ(trn.getToSdcCpx(), &to);
}

TEST_F(MoleculeInteractionTest, AssociationLoadsAtMostTwoComplexesAndDissociationComparesWithItsRecord) {
  QDomDocument doc;
  // Three complexes where an association has room for two, behind a boundingRect element that must
  // not be counted as one.
  ASSERT_TRUE(doc.setContent(QStringLiteral(
      "<cxi><boundingRect x=\"1\" y=\"2\"/><cpx orvixId=\"cpx-000001\"/><cpx orvixId=\"cpx-000002\"/>"
      "<cpx orvixId=\"cpx-000003\"/></cxi>")));
  TesScene scene;
  SdcCxi cxi;
  cxi.loadFromDb(QStringLiteral("cxi-000001"), doc.documentElement(), &scene);
  EXPECT_EQ(cxi.getListChildSdc().size(), 2);
  // Fatal, since a missing second complex would mean that the load stopped too early; the third
  // element is dropped and index 2 gives null.
  ASSERT_NE(cxi.getSdcCpxAt(1), nullptr);
  EXPECT_EQ(cxi.getSdcCpxAt(2), nullptr);
  EXPECT_EQ(cxi.getSdcBstBstCxiIndex(nullptr), -1);
  cxi.clear();
  // After clear() the list has no entries at all, unlike a transformation, which starts out with
  // two null ones.
  EXPECT_TRUE(cxi.getListChildSdc().isEmpty());

  SdcCad cad;
  // A dissociation with no id and no complexes yet counts as unchanged.
  EXPECT_TRUE(cad.isSameAsDb());
  cad.setProperty(SdcKey::orvixId, QStringLiteral("cad-000001"));
  SdcCpx src, r1, r2;
  // src and r1 get an id and r2 does not, which makes r2 the incomplete one in the comparison at
  // the end.
  src.setProperty(SdcKey::orvixId, QStringLiteral("cpx-000001"));
  r1.setProperty(SdcKey::orvixId, QStringLiteral("cpx-000002"));
  SdcBstBstCpx split;
  cad.setSrcSdcCpx(&src);
  cad.setR1SdcCpx(&r1);
  cad.setR2SdcCpx(&r2);
  cad.setSdcBstBstCpx(&split);
  EXPECT_FALSE(cad.isSameAsDb());  // result 2 is empty
}

}  // namespace

namespace {

TEST_F(MoleculeInteractionTest, AssociationPairTakesTheStoredAssociationOfItsPartners) {
  TesScene scene;
  ComplexDrawing draw(scene);
  SdcCpx withA, withB;
  SdcMol* a = draw.addMolecule(withA, QStringLiteral("mol-000001"), QPointF(0, 0), {QStringLiteral("bst-000001")});
  SdcMol* b = draw.addMolecule(withB, QStringLiteral("mol-000002"), QPointF(60, 0), {QStringLiteral("bst-000005")});
  withA.setProperty(SdcKey::cpxAliasOrvixId, QStringLiteral("cpa-000001"));
  withB.setProperty(SdcKey::cpxAliasOrvixId, QStringLiteral("cpa-000002"));
  // The fingerprint of the joined product. It is stored with cpx-000003 and must equal the one the
  // pair builds from its sites, as this decides which result alias is accepted.
  const QString fp =
      QStringLiteral("Mols[mol-000001, mol-000002]; Interactions[(mol-0)bst-000001-(mol-1)bst-000005]");
  // Stored with cpa-000001 as the first partner, so the lookup below, whose pair starts with the
  // other one, has to match in the swapped order.
  ASSERT_TRUE(db().caiInsert(QStringLiteral("cxi-000001"), QStringLiteral("AB"), QStringLiteral("A binds B"),
                             QStringLiteral("cpa-000001"), QStringLiteral("bst-000001"), QStringLiteral("0"),
                             QStringLiteral("0"), QStringLiteral("cpa-000002"), QStringLiteral("bst-000005"),
                             QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1e6"), QStringLiteral("3D"),
                             QStringLiteral("cpa-000003"), QStringLiteral("no"), QStringLiteral("note"), QString()));
  ASSERT_TRUE(db().cpxInsert(QStringLiteral("cpx-000003"), QStringLiteral("AB"), QString(), QString(), QString(), fp,
                             QString(), QString(), QStringLiteral("0")));
  ASSERT_TRUE(db().cpaInsert(QStringLiteral("cpa-000003"), QStringLiteral("AB"), QStringLiteral("cpx-000003"),
                             QString(), QString(), QString()));
  // A complex of one molecule without interactions: its fingerprint differs from the product's,
  // which makes its alias a wrong result for this pair.
  ASSERT_TRUE(db().cpxInsert(QStringLiteral("cpx-000004"), QStringLiteral("other"), QString(), QString(), QString(),
                             QStringLiteral("Mols[mol-000001]; Interactions[]"), QString(), QString(),
                             QStringLiteral("0")));
  ASSERT_TRUE(db().cpaInsert(QStringLiteral("cpa-000004"), QStringLiteral("other"), QStringLiteral("cpx-000004"),
                             QString(), QString(), QString()));

  // The partners in the opposite order from the stored record.
  SdcBstBstCxi join;
  join.addSdcBst(b->getListSdcBst().first());
  join.addSdcBst(a->getListSdcBst().first());
  // Type and orientation are set before the lookup, to the same values as in the stored record;
  // the id, the names, the rate and the note are then filled from that record.
  join.setProperty(SdcKey::assocType, QStringLiteral("3D"));
  join.setProperty(SdcKey::orientation, QStringLiteral("no"));
  join.loadCaiInfoFromDb();
  EXPECT_EQ(join.getOrvixId(), QStringLiteral("cxi-000001"));
  EXPECT_EQ(join.getProperty(SdcKey::fullName), QStringLiteral("A binds B"));
  EXPECT_EQ(join.getProperty(SdcKey::assocRate), QStringLiteral("1e6"));
  EXPECT_EQ(join.getProperty(SdcKey::cpxAliasResolvedOrvixId), QStringLiteral("cpa-000003"));
  EXPECT_EQ(join.getProperty(SdcKey::annotation), QStringLiteral("note"));

  // A marker value, so that a refused change can be told from one that stored something.
  join.setProperty(SdcKey::cpxAliasResolvedOrvixId, QStringLiteral("unset"));
  DiagnosticCapture capture;
  // cpa-000004 leads to cpx-000004, whose fingerprint has only mol-000001. It does not fit the
  // pair, so the property keeps its value and the mismatch is logged.
  join.setResultCpxAliasOrvixId(QStringLiteral("cpa-000004"));
  EXPECT_TRUE(capture.contains(QStringLiteral("fingerPrintSbbc:")));
  EXPECT_EQ(join.getProperty(SdcKey::cpxAliasResolvedOrvixId), QStringLiteral("unset"));
  // cpa-000003 leads to cpx-000003 with the matching fingerprint, so this one is stored.
  join.setResultCpxAliasOrvixId(QStringLiteral("cpa-000003"));
  EXPECT_EQ(join.getProperty(SdcKey::cpxAliasResolvedOrvixId), QStringLiteral("cpa-000003"));

  // A dissociation of the product back into the partners.
  ASSERT_TRUE(db().cadInsert(QStringLiteral("cad-000001"), QStringLiteral("AB split"), QString(),
                             QStringLiteral("cpa-000003"), QStringLiteral("bst-000001"), QStringLiteral("0"),
                             QStringLiteral("cpa-000001"), QStringLiteral("0"), QStringLiteral("cpa-000002"),
                             QStringLiteral("0"), QStringLiteral("0.1"), QStringLiteral("simple"),
                             QStringLiteral("no"), QStringLiteral("note")));
  // The complexes are matched through their alias ids: the product carries cpa-000003, and withA
  // and withB still carry the ids of the two results.
  SdcCpx product;
  product.setProperty(SdcKey::cpxAliasOrvixId, QStringLiteral("cpa-000003"));
  SdcBstBstCpx split;
  SdcCad cad;
  // Each value set here repeats the inserted record, and the results go in the record's order,
  // cpa-000001 then cpa-000002.
  cad.setProperty(SdcKey::orvixId, QStringLiteral("cad-000001"));
  cad.setProperty(SdcKey::shortName, QStringLiteral("AB split"));
  cad.setProperty(SdcKey::dissocRate, QStringLiteral("0.1"));
  cad.setProperty(SdcKey::dissocType, QStringLiteral("simple"));
  cad.setProperty(SdcKey::annotation, QStringLiteral("note"));
  cad.setSrcSdcCpx(&product);
  cad.setR1SdcCpx(&withA);
  cad.setR2SdcCpx(&withB);
  cad.setSdcBstBstCpx(&split);
  EXPECT_TRUE(cad.isSameAsDb());
  // A single differing field is enough to make the dissociation count as changed, even one that
  // only holds a note.
  cad.setProperty(SdcKey::annotation, QStringLiteral("changed"));
  EXPECT_FALSE(cad.isSameAsDb());
}

}  // namespace
