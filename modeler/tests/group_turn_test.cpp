// Quarter turns and mirroring of a group of components in place, undone
// with the user told when the group would overlap something else.
#include "modeler/tests/molecule_drawing.h"

#include "common/testsupport/scripted_prompter.h"
#include "modeler/scenes/tgs_group_turn.h"

#include <gtest/gtest.h>

namespace {

using tes::test::MoleculeDrawing;

// One round component with two sites placed by the scene (upper left and right).
struct OneMolecule {
  // The order of these members matters, since they are initialised from top to bottom: the drawing
  // helper needs the scene, the component needs the helper and the molecule, and the group needs
  // the component.
  TesScene scene;
  MoleculeDrawing draw{scene};
  SdcMol mol;
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(-20, -20, 40, 40));
  QList<SdcMcp*> group{mcp};

  OneMolecule() {
    for (int i = 0; i < 2; ++i) {
      auto* site = new SdcBst();
      site->setTesEllipseItemBst(scene.addSdcBst(mcp->getTesEllipseItemMcp()));
      mcp->addSdcBst(site);
    }
  }
  // The component's ellipse comes first and its sites follow in their order, so index 1 in the
  // tests is the first site.
  QList<QGraphicsEllipseItem*> ellipses() {
    QList<QGraphicsEllipseItem*> all{mcp->getTesEllipseItemMcp()};
    for (SdcBst* s : mcp->getListSdcBst()) all.append(s->getTesEllipseItemBst());
    return all;
  }
  QList<QRectF> sceneRects() {
    QList<QRectF> rects;
    // Scene coordinates include what parent items contribute, so positions stay comparable when
    // items are given another parent.
    for (QGraphicsEllipseItem* e : ellipses()) rects.append(e->sceneBoundingRect());
    return rects;
  }
};

void expectSameRects(const QList<QRectF>& a, const QList<QRectF>& b, const char* what) {
  // A failed size check leaves this helper before the loop could index past the shorter list. The
  // calling test still goes on.
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x(), b[i].x(), 1e-6) << what << " ellipse " << i;
    EXPECT_NEAR(a[i].y(), b[i].y(), 1e-6) << what << " ellipse " << i;
    EXPECT_NEAR(a[i].width(), b[i].width(), 1e-6) << what << " ellipse " << i;
    EXPECT_NEAR(a[i].height(), b[i].height(), 1e-6) << what << " ellipse " << i;
  }
}

TEST(GroupTurn, QuarterTurnMovesSitesClockwiseAndLeavesUprightItems) {
  OneMolecule m;
  // The centre is taken before the turn and used for both offsets, so the test also fails if the
  // group turns about another point.
  const QPointF c = tgs::getListSdcMcpBoundingRect(m.group).center();
  const QPointF site = m.ellipses()[1]->sceneBoundingRect().center() - c;
  ASSERT_TRUE(tgs::rotateListSdcMcp(m.group, 90, true));
  // Clockwise on a screen whose y points down: (x, y) -> (-y, x).
  const QPointF turned = m.ellipses()[1]->sceneBoundingRect().center() - c;
  // An offset of (-14, -14), upper left, has to become (14, -14), upper right.
  EXPECT_NEAR(turned.x(), -site.y(), 1e-6);
  EXPECT_NEAR(turned.y(), site.x(), 1e-6);
  TesEllipseItemMcp* e = m.mcp->getTesEllipseItemMcp();
  // The turn must end up in the item positions themselves. A parent, rotation or transform left on
  // the ellipse would add to the next turn.
  EXPECT_EQ(e->parentItem(), nullptr);
  EXPECT_EQ(e->rotation(), 0.0);
  EXPECT_TRUE(e->transform().isIdentity());
  EXPECT_EQ(e->rect().topLeft(), QPointF(0, 0));
  for (SdcBst* s : m.mcp->getListSdcBst()) {
    EXPECT_EQ(s->getTesEllipseItemBst()->parentItem(), e);
    EXPECT_EQ(s->getTesEllipseItemBst()->rect().topLeft(), QPointF(0, 0));
  }
  EXPECT_EQ(m.scene.items().size(), 1 + 2 * 2);  // no frame left; each site has its label
}

TEST(GroupTurn, TurnsAndMirrorsRestoreTheGroup) {
  OneMolecule m;
  const QList<QRectF> start = m.sceneRects();
  // Each turn has to succeed, because four refused turns would also leave the group where it
  // started.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(tgs::rotateListSdcMcp(m.group, 90, true));
  expectSameRects(m.sceneRects(), start, "four quarter turns");
  ASSERT_TRUE(tgs::rotateListSdcMcp(m.group, 90, true));
  ASSERT_TRUE(tgs::rotateListSdcMcp(m.group, -90, true));
  expectSameRects(m.sceneRects(), start, "turn and back");

  const QPointF c = tgs::getListSdcMcpBoundingRect(m.group).center();
  ASSERT_TRUE(tgs::flipListSdcMcp(m.group, true));
  const QPointF mirrored = m.ellipses()[1]->sceneBoundingRect().center();
  // Mirroring negates the horizontal offset from the centre and keeps the height: with the centre
  // at x 0, a site at x -15 goes to 15.
  EXPECT_NEAR(mirrored.x() - c.x(), -(start[1].center().x() - c.x()), 1e-6);
  EXPECT_NEAR(mirrored.y(), start[1].center().y(), 1e-6);
  ASSERT_TRUE(tgs::flipListSdcMcp(m.group, true));
  expectSameRects(m.sceneRects(), start, "two mirrorings");
}

TEST(GroupTurn, TurnIntoAnotherMoleculeIsUndoneAndTold) {
  OneMolecule m;
  const QList<QRectF> start = m.sceneRects();
  // Where the first site would land, another molecule's component waits.
  ASSERT_TRUE(tgs::rotateListSdcMcp(m.group, 90, false));
  const QPointF landing = m.ellipses()[1]->sceneBoundingRect().center();
  const QPointF centre = m.mcp->getTesEllipseItemMcp()->sceneBoundingRect().center();
  QLineF outwards(centre, landing);
  // Lengthening the line moves its end 4 units further out in the same direction. The obstacle is
  // 4 by 4 and centred there, so for a landing 24 units from the centre it covers about 26 to 30
  // along an axis.
  outwards.setLength(outwards.length() + 4);
  ASSERT_TRUE(tgs::rotateListSdcMcp(m.group, -90, false));
  SdcMol other;
  m.draw.addComponent(&other, QRectF(outwards.p2() - QPointF(2, 2), QSizeF(4, 4)));
  // The starting position must be free, otherwise a refusal below would say nothing about the move
  // itself.
  ASSERT_FALSE(tgs::collidingWithOtherEllipse(m.group));

  const struct {
    bool flip;
    const char* text;
  } cases[] = {
      {false, "Collision has been detected. Can't rotate. Try to move the item(s) away from the other(s) and rotate "
              "again."},
      {true, "Collision has been detected. Can't flip. Try to move the item(s) away from the other(s) and flip again."},
  };
  for (const auto& c : cases) {
    // A new prompter for each round keeps the count at one message per refused move.
    tes::test::ScriptedPrompter prompter;
    const bool kept = c.flip ? tgs::flipListSdcMcp(m.group, true) : tgs::rotateListSdcMcp(m.group, 90, true);
    EXPECT_FALSE(kept);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].text, c.text);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Information);
    // The second round relies on this as well, since it starts from the group the first one left
    // behind.
    expectSameRects(m.sceneRects(), start, c.flip ? "undone flip" : "undone turn");
  }
}

TEST(GroupTurn, CollisionTestAndBoundsOfTheGroup) {
  OneMolecule m;
  // Its own ellipses may overlap each other.
  SdcMcp* overlapping = m.draw.addComponent(&m.mol, QRectF(-10, -10, 40, 40));
  // What counts as other is decided by the list passed in, not by the molecule: the second
  // component is ignored while it is in the group, and collides as soon as it is left out,
  // although both belong to the same molecule.
  EXPECT_FALSE(tgs::collidingWithOtherEllipse({m.mcp, overlapping}));
  EXPECT_TRUE(tgs::collidingWithOtherEllipse({m.mcp}));

  // An empty group has null bounds, cannot be turned and collides with nothing.
  EXPECT_TRUE(tgs::getListSdcMcpBoundingRect({}).isNull());
  EXPECT_FALSE(tgs::rotateListSdcMcp({}, 90, true));
  EXPECT_FALSE(tgs::collidingWithOtherEllipse({}));
  // The sites stick out of the component and widen the bounds.
  const QRectF b = tgs::getListSdcMcpBoundingRect({m.mcp});
  EXPECT_TRUE(b.contains(m.mcp->getTesEllipseItemMcp()->sceneBoundingRect()));
  // The component's rectangle starts at y -20 and y points down, so a smaller top means the bounds
  // reach above it.
  EXPECT_LT(b.top(), -20.0);
}

}  // namespace
