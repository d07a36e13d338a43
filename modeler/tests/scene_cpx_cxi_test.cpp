// The complex scene (bonds made by pushing free sites together, parts moved
// by their bonds, branches turned around a bond, moves locked) and the
// association scene (the one site pair drawn between two complexes).
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/scene_mouse.h"

#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/scenes/tes_scene_cxi.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using tes::test::ComplexDrawing;
using tes::test::SceneMouse;

// Offsets of 10 by 10 sites on the rim of a 40 by 40 component, just outside.
const QPointF leftRim(-10.5, 15), rightRim(40.5, 15), bottomRim(15, 40.5);

QPointF centre(QGraphicsItem* item) { return item->sceneBoundingRect().center(); }
QPointF centre(SdcBst* site) { return centre(site->getTesEllipseItemBst()); }
QPointF centre(SdcMol* mol) { return centre(mol->getSdcMcpAt(0)->getTesEllipseItemMcp()); }

// Molecules a and b, each one component, far enough apart to move freely;
// the scene's new bonds join the complex as the complex editor does it.
struct TwoMolecules {
  TesSceneCpx scene;
  ComplexDrawing draw{scene};
  SdcCpx complex;
  SdcMol* a = draw.addMolecule(complex, "mol-a", QPointF(-60, -20), {"a1", "a2"}, {rightRim, leftRim});
  SdcMol* b = draw.addMolecule(complex, "mol-b", QPointF(40, -20), {"b1"}, {leftRim});
  QList<SdcBstBstCpx*> made;
  TwoMolecules() {
    scene.setSdcCpx(&complex);
    QObject::connect(&scene, &TesScene::sdcBstBstCpxAdded, [this](SdcBstBstCpx* pair) {
      made << pair;
      complex.addSdcBstBstCpx(pair);
    });
  }
  SdcBst* site(SdcMol* mol, const char* id) { return ComplexDrawing::site(mol, id); }
};

TEST(SceneCpx, PushingFreeSitesTogetherMakesOneBond) {
  TwoMolecules m;
  SceneMouse mouse(m.scene);
  TesEllipseItemBst* a1 = m.site(m.a, "a1")->getTesEllipseItemBst();
  TesEllipseItemBst* b1 = m.site(m.b, "b1")->getTesEllipseItemBst();

  // b moves as a whole until its site touches a's; both light up.
  const QPointF grip = centre(m.b);
  mouse.press(grip);
  for (int i = 1; i <= 30; ++i) mouse.move(grip - QPointF(2 * i, 0));
  EXPECT_TRUE(a1->isHighlighted());
  EXPECT_TRUE(b1->isHighlighted());
  EXPECT_LE(QLineF(centre(a1), centre(b1)).length(), 11.0 + 1e-6);  // within bonding distance
  EXPECT_GE(QLineF(centre(a1), centre(b1)).length(), 10.0);
  mouse.release(grip - QPointF(60, 0));
  ASSERT_EQ(m.made.size(), 1);
  EXPECT_TRUE(m.complex.isSdcBstBound(m.site(m.a, "a1")));
  EXPECT_TRUE(m.complex.isSdcBstBound(m.site(m.b, "b1")));
  EXPECT_FALSE(a1->isHighlighted());
  EXPECT_GT(SceneMouse::countPixels(mouse.screenshot(QStringLiteral("scene_cpx_bond")), Qt::yellow), 1000);

  // Pressing a bound site moves the whole bonded part.
  const QPointF aBefore = centre(m.a), bBefore = centre(m.b);
  mouse.drag(centre(a1), centre(a1) + QPointF(0, 30), 10);
  EXPECT_EQ(centre(m.a) - aBefore, QPointF(0, 30));
  EXPECT_EQ(centre(m.b) - bBefore, QPointF(0, 30));

  // A free site slides around its own component, which stays.
  TesEllipseItemBst* a2 = m.site(m.a, "a2")->getTesEllipseItemBst();
  const QPointF aNow = centre(m.a);
  mouse.drag(centre(a2), aNow + QPointF(0, 60));
  EXPECT_EQ(centre(m.a), aNow);
  EXPECT_NEAR(QLineF(centre(a2), aNow).length(), 25.0, 0.2);
  EXPECT_GT(centre(a2).y(), aNow.y() + 20);
  EXPECT_EQ(m.made.size(), 1);
}

TEST(SceneCpx, TouchingSitesThatCannotBond) {
  TwoMolecules m;
  SdcMol* c = m.draw.addMolecule(m.complex, "mol-c", QPointF(-60, 60), {"c1"}, {QPointF(15, -10.5)});
  m.draw.bond(m.complex, m.a, "a1", m.b, "b1");
  const int bonds = m.complex.getListSdcBstBstCpx().size();
  // c1 sits just below a's component, 1 + 5 + 5 from nobody but far from b1.
  const struct {
    const char* why;
    SdcBst* s1;
    SdcBst* s2;
  } cases[] = {
      {"first already bound", m.site(m.a, "a1"), ComplexDrawing::site(c, "c1")},
      {"second already bound", ComplexDrawing::site(c, "c1"), m.site(m.b, "b1")},
      {"centres too far apart", m.site(m.a, "a2"), ComplexDrawing::site(c, "c1")},
      {"same molecule", m.site(m.a, "a1"), m.site(m.a, "a2")},
  };
  for (const auto& k : cases) {
    m.scene.onTesEllipseItemCollided(k.s1->getTesEllipseItemBst(), k.s2->getTesEllipseItemBst());
    EXPECT_EQ(m.complex.getListSdcBstBstCpx().size(), bonds) << k.why;
  }
  // Within 1 + the half widths they bond.
  SdcMol* d = m.draw.addMolecule(m.complex, "mol-d", QPointF(-60, 200), {"d1"}, {QPointF(15, -10.5)});
  SdcMol* e = m.draw.addMolecule(m.complex, "mol-e", QPointF(-60, 141), {"e1"}, {bottomRim});
  // e1 spans y 181.5..191.5, d1 189.5..199.5: centres 8 apart.
  m.scene.onTesEllipseItemCollided(ComplexDrawing::site(d, "d1")->getTesEllipseItemBst(),
                                   ComplexDrawing::site(e, "e1")->getTesEllipseItemBst());
  EXPECT_EQ(m.complex.getListSdcBstBstCpx().size(), bonds + 1);
}

TEST(SceneCpx, ComponentCarryingTheBondTurnsItsMoleculeAroundTheBoundSite) {
  TwoMolecules m;
  m.draw.bond(m.complex, m.a, "a1", m.b, "b1");
  // b gets a second component r linked below its first one q.
  SdcMcp* q = m.b->getSdcMcpAt(0);
  tes::test::MoleculeDrawing mols(m.scene);
  SdcMcp* r = mols.addComponent(m.b, QRectF(40, 20.5, 40, 40));
  m.scene.linkSdcMcpItems(q->getTesEllipseItemMcp(), r->getTesEllipseItemMcp());
  ASSERT_TRUE(m.complex.isSdcMolBoundOnce(m.b));
  ASSERT_TRUE(m.complex.isSdcMcpBoundOnce(q));
  SceneMouse mouse(m.scene);
  TesEllipseItemBst* pivot = m.site(m.b, "b1")->getTesEllipseItemBst();
  const QPointF pivotAt = centre(pivot);
  const QPointF qBefore = centre(q->getTesEllipseItemMcp()), rBefore = centre(r->getTesEllipseItemMcp());

  mouse.drag(qBefore, qBefore + QPointF(0, -15), 15);
  const QPointF qAfter = centre(q->getTesEllipseItemMcp());
  EXPECT_GT(qBefore.y() - qAfter.y(), 5.0);
  EXPECT_NEAR(centre(pivot).x(), pivotAt.x(), 1e-6);
  EXPECT_NEAR(centre(pivot).y(), pivotAt.y(), 1e-6);
  EXPECT_NEAR(QLineF(centre(pivot), qAfter).length(), 25.0, 0.2);  // still in touch with its bound site
  EXPECT_EQ(pivot->parentItem(), q->getTesEllipseItemMcp());
  // The rest of the molecule went along.
  EXPECT_NEAR((centre(r->getTesEllipseItemMcp()) - rBefore).x(), (qAfter - qBefore).x(), 1e-6);
  EXPECT_NEAR((centre(r->getTesEllipseItemMcp()) - rBefore).y(), (qAfter - qBefore).y(), 1e-6);
}

TEST(SceneCpx, ComponentAwayFromTheBondSwingsAroundTheNeighbourTowardsIt) {
  TwoMolecules m;
  m.draw.bond(m.complex, m.a, "a1", m.b, "b1");
  // b is a chain q - r - s below the bond's component q.
  SdcMcp* q = m.b->getSdcMcpAt(0);
  tes::test::MoleculeDrawing mols(m.scene);
  SdcMcp* r = mols.addComponent(m.b, QRectF(40, 20.5, 40, 40));
  SdcMcp* s = mols.addComponent(m.b, QRectF(40, 61, 40, 40));
  m.scene.linkSdcMcpItems(q->getTesEllipseItemMcp(), r->getTesEllipseItemMcp());
  m.scene.linkSdcMcpItems(r->getTesEllipseItemMcp(), s->getTesEllipseItemMcp());
  SceneMouse mouse(m.scene);
  const QPointF qAt = centre(q->getTesEllipseItemMcp()), rAt = centre(r->getTesEllipseItemMcp());
  const QPointF sBefore = centre(s->getTesEllipseItemMcp());

  mouse.drag(sBefore, sBefore + QPointF(20, 0), 10);
  const QPointF sAfter = centre(s->getTesEllipseItemMcp());
  EXPECT_GT(sAfter.x() - sBefore.x(), 5.0);
  EXPECT_NEAR(QLineF(sAfter, rAt).length(), 40.0, 0.2);  // swung around r, still touching it
  EXPECT_EQ(centre(q->getTesEllipseItemMcp()), qAt);
  EXPECT_EQ(centre(r->getTesEllipseItemMcp()), rAt);
}

TEST(SceneCpx, LockedComplexSceneReportsClicksButNeverMoves) {
  qRegisterMetaType<TesGItem*>();
  TwoMolecules m;
  m.scene.setReadOnly(true);
  EXPECT_FALSE(m.scene.isReadOnly());
  SceneMouse mouse(m.scene);
  QSignalSpy clicked(&m.scene, &TesScene::tesGItemClicked);
  QSignalSpy doubled(&m.scene, &TesScene::tesGItemDoubleClicked);
  const QPointF bBefore = centre(m.b);
  mouse.click(bBefore);
  QTest::mouseDClick(mouse.view().viewport(), Qt::LeftButton, Qt::NoModifier, mouse.at(bBefore));
  mouse.drag(bBefore, bBefore - QPointF(60, 0), 30);
  EXPECT_GE(clicked.count(), 1);
  EXPECT_EQ(doubled.count(), 1);
  EXPECT_EQ(centre(m.b), bBefore);
  EXPECT_TRUE(m.made.isEmpty());
}

// Two complexes side by side: x = a - b (bonded at a2-b1, b2 free) and y = c.
struct TwoComplexes {
  TesSceneCxi scene;
  ComplexDrawing draw{scene};
  SdcCpx x, y;
  SdcMol* a = draw.addMolecule(x, "mol-a", QPointF(-160, -20), {"a2"}, {rightRim});
  SdcMol* b = draw.addMolecule(x, "mol-b", QPointF(-99, -20), {"b1", "b2"}, {leftRim, rightRim});
  SdcMol* c = draw.addMolecule(y, "mol-c", QPointF(60, -20), {"c1", "c2"}, {leftRim, bottomRim});
  QList<TesLineItemBstBstCxi*> made;
  TwoComplexes() {
    draw.bond(x, a, "a2", b, "b1");
    QObject::connect(&scene, &TesSceneCxi::bstConnectionCreated, [this](TesLineItemBstBstCxi* l) { made << l; });
  }
  QPointF at(SdcMol* mol, const char* id) { return centre(ComplexDrawing::site(mol, id)); }
  int cxiLines() {
    int n = 0;
    for (QGraphicsItem* item : scene.items()) {
      TesLineItem* line = TesGItem::castToTesLineItem(item);
      n += line && line->isTesLineItemBstBstCxi() ? 1 : 0;
    }
    return n;
  }
};

TEST(SceneCxi, OneAssociationPairBetweenFreeSitesOfTwoComplexes) {
  TwoComplexes m;
  SceneMouse mouse(m.scene);
  // From a site already bound in its complex nothing is drawn, nor onto one.
  mouse.drag(m.at(m.b, "b1"), m.at(m.c, "c1"), 10);
  mouse.drag(m.at(m.c, "c1"), m.at(m.a, "a2"), 10);
  EXPECT_TRUE(m.made.isEmpty());
  EXPECT_EQ(m.cxiLines(), 0);
  // Within one complex: removed at release.
  mouse.drag(m.at(m.c, "c1"), m.at(m.c, "c2"), 10);
  EXPECT_EQ(m.cxiLines(), 0);

  mouse.drag(m.at(m.b, "b2"), m.at(m.c, "c1"), 10);
  ASSERT_EQ(m.made.size(), 1);
  EXPECT_EQ(m.scene.getConnectionLine(), m.made.first());
  EXPECT_EQ(m.made.first()->getSdcBstBst()->getListSdcBst(),
            (QList<SdcBst*>{ComplexDrawing::site(m.b, "b2"), ComplexDrawing::site(m.c, "c1")}));
  EXPECT_GT(SceneMouse::countPixels(mouse.screenshot(QStringLiteral("scene_cxi_pair")), Qt::yellow), 1000);

  // One association, one pair: no second line.
  mouse.drag(m.at(m.c, "c2"), m.at(m.b, "b2"), 10);
  EXPECT_EQ(m.made.size(), 1);
  EXPECT_EQ(m.cxiLines(), 1);

  // Moving a complex as a whole drags the pair's line along.
  const QPointF before = m.made.first()->line().p2();
  const QPointF grip = centre(m.c);
  mouse.drag(grip, grip + QPointF(0, 40), 10);
  EXPECT_EQ(centre(m.c) - grip, QPointF(0, 40));
  EXPECT_NE(m.made.first()->mapToScene(m.made.first()->line().p2()), before);

  m.scene.removeBstConnection(m.made.first()->getSdcBstBst()->toSdcBstBstCxi());
  EXPECT_EQ(m.scene.getConnectionLine(), nullptr);
  EXPECT_EQ(m.cxiLines(), 0);
  delete m.made.first()->getSdcBstBst();
  delete m.made.first();
}

TEST(SceneCxi, RemovingAComplexTakesItsItemsAndTheJoinOut) {
  TwoComplexes m;
  SceneMouse mouse(m.scene);
  mouse.drag(m.at(m.b, "b2"), m.at(m.c, "c1"), 10);
  ASSERT_EQ(m.made.size(), 1);
  TesLineItemBstBst* bondLine = m.x.getListSdcBstBstCpx().first()->getTesLineItemBstBst();

  m.scene.removeSdcCpx(&m.x);
  EXPECT_EQ(m.scene.getConnectionLine(), nullptr);
  EXPECT_EQ(bondLine->scene(), nullptr);
  EXPECT_FALSE(bondLine->isVisible());
  for (SdcMcp* mcp : m.x.getListSdcMcp()) {
    EXPECT_EQ(mcp->getTesEllipseItemMcp()->scene(), nullptr);
    EXPECT_EQ(mcp->getListSdcBst().first()->getTesEllipseItemBst()->scene(), nullptr);  // went with its component
  }
  EXPECT_NE(m.c->getSdcMcpAt(0)->getTesEllipseItemMcp()->scene(), nullptr);
  delete m.made.first()->getSdcBstBst();
  delete m.made.first();
  // The removed items stay with their entities; the test gives them back to be freed.
  for (SdcMcp* mcp : m.x.getListSdcMcp()) m.scene.addItem(mcp->getTesEllipseItemMcp());
  m.scene.addItem(bondLine);
}

TEST(SceneCxi, LockedLayoutIgnoresMoves) {
  TwoComplexes m;
  m.scene.setLayoutLocked(true);
  SceneMouse mouse(m.scene);
  const QPointF grip = centre(m.c);
  mouse.drag(grip, grip + QPointF(0, 40), 10);
  mouse.drag(m.at(m.b, "b2"), m.at(m.c, "c1"), 10);
  EXPECT_EQ(centre(m.c), grip);
  EXPECT_TRUE(m.made.isEmpty());
  EXPECT_EQ(m.cxiLines(), 0);
}

}  // namespace
