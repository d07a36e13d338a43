// The molecule scene (site slides, swings, whole-molecule moves, the colour
// menu) and the interaction scene (drawing the site pair between molecules).
#include "modeler/tests/molecule_drawing.h"
#include "modeler/tests/scene_mouse.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene_mli.h"
#include "modeler/scenes/tes_scene_mol.h"

#include <QAction>
#include <QMenu>
#include <QPen>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using tes::test::SceneMouse;

// Works in scene coordinates, so a site, which is a child item of its component, can be compared
// directly with items at the top level.
QPointF centre(QGraphicsItem* item) { return item->sceneBoundingRect().center(); }
double distance(QGraphicsItem* a, QGraphicsItem* b) { return QLineF(centre(a), centre(b)).length(); }

// Components placed and linked by the scene, each bound to its entity.
SdcMcp* placeComponent(TesScene& scene, SdcMol& mol, SdcMcp* beside, qreal size = 40) {
  // The shape is only a template on the stack; the item that stays in use is the one the scene
  // returns. Its pen of width 0 adds no margin to the bounding rectangle, so the default size
  // gives a radius of exactly 20, on which the distances expected below rest.
  QGraphicsEllipseItem shape(0, 0, size, size);
  shape.setPen(QPen(Qt::black, 0));
  shape.setBrush(Qt::yellow);
  TesEllipseItemMcp* e = scene.addSdcMcp(&shape, beside ? beside->getTesEllipseItemMcp() : nullptr);
  // A null result means the scene placed nothing. Returning before the entity is created leaves
  // the molecule unchanged, and callers have to check the pointer before using it.
  if (!e) return nullptr;
  auto* mcp = new SdcMcp();
  mcp->setTesEllipseItemMcp(e);
  mol.addSdcMcp(mcp);
  return mcp;
}

// Needs a component that was really placed: both mcp and its ellipse are used without a null
// check.
SdcBst* placeSite(TesScene& scene, SdcMcp* mcp) {
  auto* site = new SdcBst();
  site->setTesEllipseItemBst(scene.addSdcBst(mcp->getTesEllipseItemMcp()));
  mcp->addSdcBst(site);
  return site;
}

// A chain a - b - c; b has two link partners, a and c one each.
struct Chain {
  // Members are initialised in the order of declaration, so this order matters: the scene and the
  // molecule come first, then b, because a and c are placed against it, and the site once both
  // neighbours are there.
  TesSceneMol scene;
  SdcMol mol;
  SdcMcp* b = placeComponent(scene, mol, nullptr);
  SdcMcp* a = placeComponent(scene, mol, b);
  SdcMcp* c = placeComponent(scene, mol, b);
  SdcBst* siteOfB = placeSite(scene, b);
};

TEST(SceneMol, FreshScenesAndTheirModes) {
  TesSceneMol mol;
  EXPECT_EQ(mol.getSceneType(), 1);
  EXPECT_EQ(mol.sceneRect(), QRectF(-300, -200, 600, 400));
  EXPECT_TRUE(mol.isTesSceneMol());
  TesSceneMli mli;
  EXPECT_EQ(mli.getSceneType(), 2);
  EXPECT_EQ(mli.sceneRect(), QRectF(-1000, -1000, 2000, 2000));
  EXPECT_TRUE(mli.isBstConnectionEnabled());
  EXPECT_FALSE(mli.isEllipseDragEnabled());

  // The rows run on one scene and build on each other. Mode 4 turns drawing off, 2 turns it on
  // again, and the unknown mode 3 then has to complain and also leave drawing off, which shows
  // that the mode before it is not kept.
  const struct {
    int mode;
    bool drawing;
    bool complaint;
  } modes[] = {{4, false, false}, {2, true, false}, {3, false, true}};
  for (const auto& m : modes) {
    // A new capture for each row keeps a complaint about one mode from being counted for the next.
    tes::test::DiagnosticCapture capture;
    mli.slot_setSceneMode(m.mode);
    EXPECT_EQ(mli.isBstConnectionEnabled(), m.drawing) << "mode " << m.mode;
    EXPECT_EQ(mli.isEllipseDragEnabled(), !m.drawing) << "mode " << m.mode;
    EXPECT_EQ(capture.lines().contains("Error found at void TesSceneMli::setSceneMode(int mode)"), m.complaint);
  }
}

TEST(SceneMol, SitesSlideComponentsSwingOrMoveTheMolecule) {
  Chain m;
  ASSERT_TRUE(m.a && m.c && m.siteOfB);
  TesEllipseItemMcp* a = m.a->getTesEllipseItemMcp();
  TesEllipseItemMcp* b = m.b->getTesEllipseItemMcp();
  TesEllipseItemMcp* c = m.c->getTesEllipseItemMcp();
  TesEllipseItemBst* site = m.siteOfB->getTesEllipseItemBst();
  SceneMouse mouse(m.scene);
  // Counts over the whole test, so the total checked at the end also covers the site slide and the
  // swing.
  QSignalSpy moved(&m.scene, &TesScene::signal_moved);
  QSignalSpy siteMoved(site, &TesEllipseItem::posChanged);

  // The site slides along b's border towards the mouse.
  const QPointF bCentre = centre(b);
  // The target lies 60 below b's centre, well outside its radius of 20, so the mouse gives the
  // site a direction and not a position.
  mouse.drag(centre(site), bCentre + QPointF(0, 60));
  EXPECT_EQ(site->parentItem(), b);
  // 25 is b's radius of 20 plus 5: the site's centre stays just outside the border, however far
  // away the mouse is.
  EXPECT_NEAR(distance(site, b), 25.0, 0.2);
  // Scene y grows downwards. A site straight below b would be at +25, so more than +20 means it
  // has come round to the underside.
  EXPECT_GT(centre(site).y(), bCentre.y() + 20);
  EXPECT_GT(siteMoved.count(), 0);
  EXPECT_EQ(centre(b), bCentre);

  // a has one partner: it swings around b and stays in touch.
  const QPointF aBefore = centre(a);
  // Again the mouse goes further than the item can: it stops 60 left of b, while a has to end 40
  // away, the sum of the two radii of 20.
  mouse.drag(aBefore, bCentre + QPointF(-60, 0));
  EXPECT_NE(centre(a), aBefore);
  EXPECT_NEAR(distance(a, b), 40.0, 0.2);
  EXPECT_NEAR(centre(a).y(), bCentre.y(), 1.0);  // beside b on the left now
  EXPECT_EQ(centre(b), bCentre);

  // b has two partners: the whole molecule follows the mouse.
  const QPointF aNow = centre(a), cNow = centre(c);
  // The positions of a and c were read again after the swing, so the offsets below measure this
  // drag alone. Equal offsets for all three mean the molecule moved rigidly, with its contacts
  // kept.
  mouse.drag(bCentre, bCentre + QPointF(30, 10), 10);
  EXPECT_EQ(centre(b) - bCentre, QPointF(30, 10));
  EXPECT_EQ(centre(a) - aNow, QPointF(30, 10));
  EXPECT_EQ(centre(c) - cNow, QPointF(30, 10));
  // Equals the 10 passed to the last drag, which leaves no room for signals from the slide or the
  // swing: those change the molecule's shape without moving it as a whole.
  EXPECT_EQ(moved.count(), 10);
}

TEST(SceneMol, SiteDragStopsAtANeighbourAndEndsThereWhileTheMoleculeIsInUse) {
  // With the molecule in use, the drag is over once the site is blocked, so the later move below b
  // has no effect. Otherwise the site still follows the mouse there.
  const struct {
    bool inUse;
    bool endsBelow;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    // Each case gets its own chain, because the first one leaves the site in another place.
    Chain m;
    m.scene.setInUse(c.inUse);
    TesEllipseItemMcp* a = m.a->getTesEllipseItemMcp();
    TesEllipseItemMcp* b = m.b->getTesEllipseItemMcp();
    TesEllipseItemBst* site = m.siteOfB->getTesEllipseItemBst();
    SceneMouse mouse(m.scene);
    mouse.press(centre(site));
    // The site's centre is read anew in each pass, so the fractions apply to the way still left:
    // the first step aims a tenth of it, the last one at a's centre itself. Mere contact would be
    // a distance of 25, a's radius of 20 plus 5.
    for (int i = 1; i <= 10; ++i) mouse.move(centre(site) + (centre(a) - centre(site)) * (i / 10.0));
    // Never into a: it stops at least a unit away.
    EXPECT_GT(distance(site, a), 25.0 + 0.99) << "in use " << c.inUse;
    mouse.move(centre(b) + QPointF(0, 60));
    mouse.release(centre(b) + QPointF(0, 60));
    EXPECT_EQ(centre(site).y() > centre(b).y() + 20, c.endsBelow) << "in use " << c.inUse;
  }
}

TEST(SceneMol, ColourMenuOnlyOnEllipses) {
  Chain m;
  QStringList shown;
  // Takes the place of the popup, so the test does not block. The entry is triggered inside the
  // runner, which means the colour has already changed when contextMenu returns.
  m.scene.setMenuRunner([&shown](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* action : menu.actions()) shown << action->text();
    menu.actions().first()->trigger();  // the user picks the entry
    return menu.actions().first();
  });
  QColor offered;
  m.scene.setColorChooser([&offered](const QColor& initial, QWidget*, const QString& title) {
    EXPECT_EQ(title, QStringLiteral("Select Color"));
    offered = initial;
    return QColor(Qt::red);
  });
  SceneMouse mouse(m.scene);

  // This point is inside the scene rectangle of 600 by 400 but away from the chain, so no menu
  // entries may be offered.
  mouse.contextMenu(QPointF(250, 150));
  EXPECT_TRUE(shown.isEmpty());
  mouse.contextMenu(centre(m.a->getTesEllipseItemMcp()));
  EXPECT_EQ(shown, QStringList{"Change Color"});
  // Yellow is the brush given to the template in placeComponent, so the dialog starts from the
  // colour the molecule has now.
  EXPECT_EQ(offered, QColor(Qt::yellow));
  EXPECT_EQ(m.mol.getMolColor(), QColor(Qt::red));
  EXPECT_EQ(m.mol.getProperty(SdcKey::molColor), QStringLiteral("#ff0000"));

  // A cancelled dialog keeps the colour; no ellipse, no change.
  m.scene.setColorChooser([](const QColor&, QWidget*, const QString&) { return QColor(); });
  // Called directly, without the menu. The chooser now returns an invalid QColor, which is how
  // Qt's colour dialog reports a cancel.
  m.scene.changeMolColor(centre(m.a->getTesEllipseItemMcp()));
  EXPECT_EQ(m.mol.getMolColor(), QColor(Qt::red));
  // Starts after the cancelled dialog, so the exact comparison below concerns only the call that
  // hits no ellipse.
  tes::test::DiagnosticCapture capture;
  m.scene.changeMolColor(QPointF(250, 150));
  EXPECT_EQ(capture.lines(), QStringList{"Error found at void TesScene::changeMolColor(const QPointF & p)"});
}

// Two one-component molecules apart, each with two sites.
struct Pair {
  // Both components are placed without a neighbour, which keeps the molecules apart. l1 and l2
  // belong to the left one, r1 to the right one.
  TesSceneMli scene;
  SdcMol left, right;
  SdcMcp* l = placeComponent(scene, left, nullptr);
  SdcMcp* r = placeComponent(scene, right, nullptr);
  SdcBst* l1 = placeSite(scene, l);
  SdcBst* l2 = placeSite(scene, l);
  SdcBst* r1 = placeSite(scene, r);
  Pair() {
    // The database rows in the menu test refer to the molecules by these ids, so the two have to
    // agree.
    left.setProperty(SdcKey::orvixId, QStringLiteral("mol-000001"));
    right.setProperty(SdcKey::orvixId, QStringLiteral("mol-000002"));
  }
  int mliLines() {
    int n = 0;
    for (QGraphicsItem* item : scene.items()) n += TesGItem::castToTesLineItemBstBstMli(item) ? 1 : 0;
    return n;
  }
};

TEST(SceneMli, LineBetweenSitesOfTwoMolecules) {
  Pair m;
  SceneMouse mouse(m.scene);
  QList<TesLineItemBstBstMli*> created;
  QObject::connect(&m.scene, &TesSceneMli::bstConnectionCreated, [&created](TesLineItemBstBstMli* l) { created << l; });
  TesEllipseItemBst* from = m.l2->getTesEllipseItemBst();
  TesEllipseItemBst* to = m.r1->getTesEllipseItemBst();

  mouse.press(centre(from));
  EXPECT_TRUE(from->isHighlighted());
  mouse.move((centre(from) + centre(to)) / 2);
  mouse.move(centre(to));
  // Checked while the button is still down; the release clears the highlight on both ends.
  EXPECT_TRUE(to->isHighlighted());
  mouse.release(centre(to));
  ASSERT_EQ(created.size(), 1);
  TesLineItemBstBstMli* line = created.first();
  ASSERT_NE(line, nullptr);
  // The order follows the drag, start first and target second, and the entity pair below keeps the
  // same order.
  EXPECT_EQ(line->getListTesEllipseItemBst(), (QList<TesEllipseItemBst*>{from, to}));
  EXPECT_EQ(line->getSdcBstBst()->getListSdcBst(), (QList<SdcBst*>{m.l2, m.r1}));
  EXPECT_FALSE(from->isHighlighted());
  EXPECT_FALSE(to->isHighlighted());
  EXPECT_GT(SceneMouse::countPixels(mouse.screenshot(QStringLiteral("scene_mli_pair")), Qt::yellow), 1000);

  SdcMli mli;
  mli.addSdcBstBstMli(line->getSdcBstBst()->toSdcBstBstMli());
  // The scene learns of the existing pair through this interaction, so the pair has to be added
  // first for the click below to be refused.
  m.scene.setSdc(&mli);
  // One pair per interaction: a press on a site now counts as empty space.
  QSignalSpy empty(&m.scene, &TesScene::noGItemClicked);
  mouse.click(centre(m.l1->getTesEllipseItemBst()));
  EXPECT_EQ(empty.count(), 1);
  EXPECT_EQ(m.mliLines(), 1);
  // The pair is taken out of the interaction before it is deleted, so mli holds no pointer to it
  // at the end of the test. The line goes last because the entity is reached through it.
  mli.removeSdcBstBstMli(line->getSdcBstBst()->toSdcBstBstMli());
  delete line->getSdcBstBst();
  delete line;
}

TEST(SceneMli, LineReleasedElsewhereLeavesNothing) {
  Pair m;
  SceneMouse mouse(m.scene);
  int created = 0;
  QObject::connect(&m.scene, &TesSceneMli::bstConnectionCreated, [&created] { ++created; });
  const QPointF from = centre(m.l1->getTesEllipseItemBst());
  const struct {
    const char* where;
    QPointF to;
  } ends[] = {
      {"other site of the same molecule", centre(m.l2->getTesEllipseItemBst())},
      {"component of the other molecule", centre(m.r->getTesEllipseItemMcp())},
      {"empty space", QPointF(0, 300)},
  };
  for (const auto& end : ends) {
    // The counter is not reset between rows, so it has to stay 0 throughout. The line count also
    // catches a provisional line left behind after the release.
    mouse.drag(from, end.to, 5);
    EXPECT_EQ(created, 0) << end.where;
    EXPECT_EQ(m.mliLines(), 0) << end.where;
    EXPECT_FALSE(m.l1->getTesEllipseItemBst()->isHighlighted()) << end.where;
  }
}

TEST(SceneMli, MenuEntriesFollowTheModelFile) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  // The interaction names both molecules but the complex only mol-000002, so the left molecule
  // should offer one enabled entry and the right one two.
  ASSERT_TRUE(model.exec("insert into mli (orvixId, mol1OrvixId, mol2OrvixId) values "
                         "('mli-000001', 'mol-000001', 'mol-000002')"));
  ASSERT_TRUE(model.exec("insert into cpxMol (cpxOrvixId, molOrvixId) values ('cpx-000001', 'mol-000002')"));
  // Tes::dbModel is global, while the temporary model lives only as long as this test, so the old
  // pointer is kept and put back.
  TesDbSqliteModel* previous = Tes::dbModel;
  Tes::dbModel = &model.db();
  Pair m;
  QList<QPair<QString, bool>> shown;
  m.scene.setMenuRunner([&shown](QMenu& menu, const QPoint&) -> QAction* {
    shown.clear();
    for (QAction* action : menu.actions()) shown.append({action->text(), action->isEnabled()});
    // Null stands for a menu closed without a choice; only the entries and their enabled state are
    // recorded.
    return nullptr;
  });
  QSignalSpy relatedCpx(&m.scene, &TesSceneMli::signal_showMolRelatedCpx);
  SceneMouse mouse(m.scene);

  mouse.contextMenu(centre(m.l->getTesEllipseItemMcp()));
  EXPECT_EQ(shown, (QList<QPair<QString, bool>>{{"Show predefined interactions", true}, {"Show related complexes", false}}));
  // A click on a site counts for the molecule that carries it, here mol-000002.
  mouse.contextMenu(centre(m.r1->getTesEllipseItemBst()));
  EXPECT_EQ(shown, (QList<QPair<QString, bool>>{{"Show predefined interactions", true}, {"Show related complexes", true}}));
  // Triggered after the menu has closed, so the scene must still remember the molecule of the last
  // context menu.
  m.scene.getShowRelatedCpxAction()->trigger();
  ASSERT_EQ(relatedCpx.count(), 1);
  EXPECT_EQ(relatedCpx.at(0).at(0).toString(), QStringLiteral("mol-000002"));
  Tes::dbModel = previous;
}

}  // namespace

namespace {

TEST(SceneMli, OldSitePairRowsAreDrawnByTheScene) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  ASSERT_TRUE(model.exec("create table bstbstmli (orvixId text, mliOrvixId text, bst1MolPosIndex text, "
                         "bst1OrvixId text, bst2MolPosIndex text, bst2OrvixId text)"));
  // Position 0 with bst-2 leads to l2, and position 1 with bst-9 to r1. The two rows that follow
  // each break one part: position 5 has no molecule, and bst-7 is not a site of molecule 0.
  ASSERT_TRUE(model.exec("insert into bstbstmli values ('bbm-1', 'mli-000001', '0', 'bst-2', '1', 'bst-9')"));
  // Rows naming no molecule or no site draw nothing.
  ASSERT_TRUE(model.exec("insert into bstbstmli values ('bbm-2', 'mli-000001', '5', 'bst-2', '1', 'bst-9')"));
  ASSERT_TRUE(model.exec("insert into bstbstmli values ('bbm-3', 'mli-000001', '0', 'bst-7', '1', 'bst-9')"));
  TesDbSqliteModel* previous = Tes::dbModel;
  Tes::dbModel = &model.db();

  Pair m;
  SdcMli mli;
  mli.setProperty(SdcKey::orvixId, QStringLiteral("mli-000001"));
  m.l1->setProperty(SdcKey::orvixId, QStringLiteral("bst-1"));
  m.l2->setProperty(SdcKey::orvixId, QStringLiteral("bst-2"));
  m.r1->setProperty(SdcKey::orvixId, QStringLiteral("bst-9"));
  // The order of these calls sets the positions used in the rows: left becomes 0 and right becomes
  // 1.
  mli.addChildSdc(&m.left, false);
  mli.addChildSdc(&m.right, false);
  EXPECT_EQ(mli.getSdcBst("0", "bst-2"), m.l2);
  // bst-2 does exist, but on molecule 0: a site is looked up only within the molecule at the given
  // position.
  EXPECT_EQ(mli.getSdcBst("1", "bst-2"), nullptr);
  EXPECT_EQ(mli.getSdcBst("0", ""), nullptr);

  QList<TesLineItemBstBstMli*> created;
  QObject::connect(&m.scene, &TesSceneMli::bstConnectionCreated, [&created](TesLineItemBstBstMli* l) { created << l; });
  mli.loadBstBstFromDb(&m.scene);
  ASSERT_EQ(created.size(), 1);
  EXPECT_EQ(created.first()->getSdcBstBst()->getListSdcBst(), (QList<SdcBst*>{m.l2, m.r1}));
  Tes::dbModel = previous;
  // Both molecules are members of Pair, and mli is destroyed before m, so it has to let go of them
  // first.
  mli.removeChildSdc(&m.left);
  mli.removeChildSdc(&m.right);
  delete created.first()->getSdcBstBst();
  delete created.first();
}

}  // namespace
