// The scene base: where new components and sites are placed, and the mouse
// protocol of clicks, moves and panning, also in a read-only scene.
#include "modeler/tests/molecule_drawing.h"
#include "modeler/tests/scene_mouse.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeler/scenes/tes_scene.h"

#include <QGraphicsView>
#include <QMenu>
#include <QPen>
#include <QSignalSpy>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

using tes::test::MoleculeDrawing;
using tes::test::SceneMouse;

// Direction of b's centre seen from a's, counter-clockwise on the screen.
double screenAngle(QGraphicsItem* a, QGraphicsItem* b) {
  // The scene's y axis grows downwards, so dy is negated to make angles count counter-clockwise as
  // seen: a centre straight above, d = (0, -10), gives 90 degrees, and one up and to the left
  // gives 135.
  const QPointF d = b->sceneBoundingRect().center() - a->sceneBoundingRect().center();
  return qRadiansToDegrees(qAtan2(-d.y(), d.x()));
}

TEST(ScenePlacement, SearchStartsTurnWithTheSitesAndLinksAlreadyThere) {
  // The expected angle turns clockwise from 135 with each item already there, by 105 degrees per
  // site (135, 30, -75) and by 15 per linked component (135, 120, 105).
  const struct {
    int existing;
    bool site;
    double angle;
  } cases[] = {{0, true, 135}, {1, true, 30}, {2, true, -75}, {0, false, 135}, {1, false, 120}, {2, false, 105}};
  for (const auto& c : cases) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    SdcMcp* ref = draw.addComponent(&mol, QRectF(-20, -20, 40, 40));
    QGraphicsItem* made = nullptr;
    if (c.site) {
      // Sites counted by the entity tree; these have no ellipse to get in the way.
      for (int i = 0; i < c.existing; ++i) ref->addSdcBst(new SdcBst());
      TesEllipseItemBst* site = scene.addSdcBst(ref->getTesEllipseItemMcp());
      ASSERT_NE(site, nullptr);
      EXPECT_EQ(site->parentItem(), ref->getTesEllipseItemMcp());
      EXPECT_EQ(site->brush(), ref->getTesEllipseItemMcp()->brush());
      // Just outside the component: centre distance within 0.1 of the radii's sum.
      const double d = QLineF(site->sceneBoundingRect().center(), QPointF(0, 0)).length();
      // The sum of the radii is 20 + 5 = 25. The lower bound leaves half a unit for the outline,
      // while the upper one holds the site to the rim.
      EXPECT_GE(d, 25.0 - 0.5);
      EXPECT_LT(d, 25.0 + 0.1);
      made = site;
    } else {
      // Partners far away: only their number counts.
      for (int i = 0; i < c.existing; ++i) {
        // The partners stand at (400, -300) and (400, 0), so they cannot block a spot next to the
        // reference and a changed angle can only come from their number.
        SdcMcp* far = draw.addComponent(&mol, QRectF(400, 300 * i - 300, 40, 40));
        tes::test::DiagnosticCapture quiet;
        scene.linkSdcMcpItems(ref->getTesEllipseItemMcp(), far->getTesEllipseItemMcp());
      }
      QGraphicsEllipseItem shape(0, 0, 20, 20);
      made = scene.addSdcMcp(&shape, ref->getTesEllipseItemMcp());
      ASSERT_NE(made, nullptr);
    }
    // One degree of tolerance is far below the smallest step in the table, 15 degrees, so a count
    // that is off by one still fails.
    EXPECT_NEAR(screenAngle(ref->getTesEllipseItemMcp(), made), c.angle, 1.0)
        << (c.site ? "site" : "component") << " with " << c.existing << " before";
  }
}

TEST(ScenePlacement, FirstComponentCentredLaterOnesRightOfEverythingAndNoPlaceLeavesNothing) {
  TesScene scene;
  QGraphicsEllipseItem shape(0, 0, 40, 20);
  // A zero-width pen adds no margin to a Qt ellipse's bounding rectangle, which lets the
  // rectangles below be compared exactly.
  shape.setPen(QPen(Qt::black, 0));
  TesEllipseItemMcp* first = scene.addSdcMcp(&shape, nullptr);
  EXPECT_EQ(first->sceneBoundingRect(), QRectF(-20, -10, 40, 20));
  tes::test::DiagnosticCapture capture;
  TesEllipseItemMcp* second = scene.addSdcMcp(&shape, nullptr);
  // Right of everything, the new one still at the origin included.
  EXPECT_EQ(second->sceneBoundingRect(), QRectF(50, -5, 40, 20));
  // The message is matched by its full signature text, so a change to the function's name or
  // parameters has to be repeated here.
  EXPECT_TRUE(capture.lines().join('\n').contains(
      "Warning at SdcMcp * TesScene::addSdcMcp(QGraphicsEllipseItem * referenceItem, SdcMcp * sdcMcpToAttach)"));

  // A component swallowed by a large one has no free place around it.
  TesScene closed;
  QGraphicsEllipseItem big(0, 0, 300, 300);
  TesEllipseItemMcp* outer = closed.addSdcMcp(&big, nullptr);
  TesEllipseItemMcp* inner = closed.addSdcMcpAtRect(QRectF(-5, -5, 10, 10));
  // Taken after both components are in, so that the equal count at the end shows that neither
  // failed placement left a half-made item in the scene.
  const int before = closed.items().size();
  EXPECT_EQ(closed.addSdcBst(inner), nullptr);
  QGraphicsEllipseItem small(0, 0, 10, 10);
  EXPECT_EQ(closed.addSdcMcp(&small, inner), nullptr);
  EXPECT_EQ(closed.items().size(), before);
  EXPECT_NE(outer, nullptr);
}

TEST(ScenePlacement, DragOntoTheReferenceCentreHasNoDirectionAndMovesNothing) {
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol mol;
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(-20, -20, 40, 40));
  // The offset counts from the component's corner at (-20, -20), which puts the site's centre at
  // (25.5, 0), just outside the rim on the right.
  SdcBst* site = draw.addSite(mcp, QRectF(40.5, 15, 10, 10));
  const QPointF before = site->getTesEllipseItemBst()->pos();
  // The target is the reference's own centre, from which no angle can be taken. The call has to
  // answer false and leave the position as it was.
  EXPECT_FALSE(scene.dragAroundReference(site->getTesEllipseItemBst(), mcp->getTesEllipseItemMcp(), QPointF(0, 0)));
  EXPECT_EQ(site->getTesEllipseItemBst()->pos(), before);
  // The turn goes from a point to the same point, with the component as its own pivot. That counts
  // as done, unlike the drag above, although nothing moves.
  EXPECT_TRUE(scene.rotateAroundPivot(mcp->getTesEllipseItemMcp(), mcp->getTesEllipseItemMcp(),
                                      {mcp->getTesEllipseItemMcp()}, QPointF(0, 0), QPointF(0, 0)));
  EXPECT_EQ(mcp->getTesEllipseItemMcp()->pos(), QPointF(-20, -20));
}

// The spies only count from their construction on and are not cleared between gestures, so the
// numbers in the tests are running totals.
struct ClickSpies {
  explicit ClickSpies(TesScene& scene)
      : clicked(&scene, &TesScene::tesGItemClicked),
        empty(&scene, &TesScene::noGItemClicked),
        doubled(&scene, &TesScene::tesGItemDoubleClicked),
        changed(&scene, &TesScene::signal_changed) {}
  QSignalSpy clicked, empty, doubled, changed;
};

TEST(SceneMouseProtocol, ClickMoveRightClickAndPanning) {
  // The signal spy stores arguments as QVariant, so the pointer type must be registered before it
  // can record them and value<TesGItem*>() can read them back.
  qRegisterMetaType<TesGItem*>();
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol mol;
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(-20, -20, 40, 40));
  SceneMouse mouse(scene);
  ClickSpies spies(scene);

  mouse.click(QPointF(0, 0));
  ASSERT_EQ(spies.clicked.count(), 1);
  EXPECT_EQ(spies.clicked.at(0).at(0).value<TesGItem*>(), static_cast<TesGItem*>(mcp->getTesEllipseItemMcp()));
  EXPECT_EQ(spies.empty.count(), 0);

  // Empty space pans while the button is down.
  mouse.press(QPointF(200, 100));
  EXPECT_EQ(mouse.view().dragMode(), QGraphicsView::ScrollHandDrag);
  mouse.release(QPointF(200, 100));
  EXPECT_EQ(mouse.view().dragMode(), QGraphicsView::NoDrag);
  EXPECT_EQ(spies.empty.count(), 1);

  // A move between press and release is no click; the change is told once.
  mouse.drag(QPointF(0, 0), QPointF(3, 3), 4);
  EXPECT_EQ(spies.clicked.count(), 1);
  EXPECT_EQ(spies.empty.count(), 1);
  EXPECT_EQ(spies.changed.count(), 1);

  // Only a left press records an item.
  mouse.click(QPointF(0, 0), Qt::RightButton);
  // After the short drag (0, 0) still lies on the component, yet the right click raises the
  // empty-space count from 1 to 2 and leaves the item count alone.
  EXPECT_EQ(spies.clicked.count(), 1);
  EXPECT_EQ(spies.empty.count(), 2);

  QTest::mouseDClick(mouse.view().viewport(), Qt::LeftButton, Qt::NoModifier, mouse.at(QPointF(0, 0)));
  EXPECT_EQ(spies.doubled.count(), 1);
}

TEST(SceneMouseProtocol, ReadOnlySceneOnlyPans) {
  TesScene scene;
  MoleculeDrawing draw(scene);
  SdcMol mol;
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(-20, -20, 40, 40));
  scene.setReadOnly(true);
  EXPECT_FALSE(scene.isContextMenuEnabled());
  int menus = 0;
  // Counting here keeps a real menu from opening and waiting for input. The null result means that
  // no action was chosen.
  scene.setMenuRunner([&menus](QMenu&, const QPoint&) {
    ++menus;
    return nullptr;
  });
  SceneMouse mouse(scene);
  ClickSpies spies(scene);

  mouse.press(QPointF(0, 0));
  EXPECT_EQ(mouse.view().dragMode(), QGraphicsView::ScrollHandDrag);  // even on an item
  mouse.move(QPointF(10, 10));
  mouse.release(QPointF(10, 10));
  EXPECT_EQ(mouse.view().dragMode(), QGraphicsView::NoDrag);
  mouse.click(QPointF(200, 100));
  QTest::mouseDClick(mouse.view().viewport(), Qt::LeftButton, Qt::NoModifier, mouse.at(QPointF(0, 0)));
  mouse.contextMenu(QPointF(0, 0));
  // Counts cannot be negative, so a sum of 0 proves that each of the four signals stayed silent.
  EXPECT_EQ(spies.clicked.count() + spies.empty.count() + spies.doubled.count() + spies.changed.count(), 0);
  EXPECT_EQ(menus, 0);
  EXPECT_EQ(mcp->getTesEllipseItemMcp()->pos(), QPointF(-20, -20));
}

}  // namespace
