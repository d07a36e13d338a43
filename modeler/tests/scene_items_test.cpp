// Scene items: casts and kind tests, tooltips, highlight outlines, ellipse
// overlaps, component links and state tags, site numbers and closeness,
// index labels and the bounding frame.
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_highlight_item.h"
#include "modeler/scenes/tes_line_item_mcp_mcp.h"
#include "modeler/scenes/tes_rect_item_bounding.h"
#include "modeler/scenes/tes_rect_item_bounding_marker.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_rect_item_with_text.h"
#include "modeler/scenes/tes_scene.h"
#include "modeler/scenes/tes_text_item_label_cpx.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/tests/molecule_drawing.h"
#include "modeler/tests/settings_sandbox.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGraphicsSimpleTextItem>
#include <QLineF>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

using tes::test::MoleculeDrawing;
using tes::test::SettingsSandbox;

TEST(SceneItemKinds, CastsFollowTheTypeNumbersAndKindTests) {
  TesScene scene;
  auto* mcp = new TesEllipseItemMcp();
  auto* bst = new TesEllipseItemBst();
  auto* link = new TesLineItemMcpMcp();
  auto* tag = new TesRectItemMcpSticky();
  auto* label = new TesRectItemWithText();
  auto* frame = new TesRectItemBounding();
  auto* plain = new QGraphicsEllipseItem();
  // The scene takes ownership of the items. The list's type is spelled out because the pointers
  // have different classes and only share the QGraphicsItem base.
  for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{mcp, bst, link, tag, label, frame, plain})
    scene.addItem(item);
  // The marker is obtained from the frame, which is why it is missing from the list of items added
  // by hand.
  TesRectItemBoundingMarker* marker = frame->getMarker(0);

  struct Row {
    const char* what;
    QGraphicsItem* item;
    TesGItem* gItem;
    int type;
    bool ellipse, mcpEllipse, bstEllipse, line, rect;
  };
  // The numbers lie above Qt's QGraphicsItem::UserType, 65536: + 1 for ellipses, + 4 for lines, +
  // 10 for rectangles. Component and site share one number, so the type alone cannot tell them
  // apart and the kind tests must.
  const Row rows[] = {
      {"component", mcp, mcp, 65537, true, true, false, false, false},
      {"site", bst, bst, 65537, true, false, true, false, false},
      {"link", link, link, 65540, false, false, false, true, false},
      {"state tag", tag, tag, 65546, false, false, false, false, true},
      {"index label", label, label, 65546, false, false, false, false, true},
      {"frame", frame, frame, 65546, false, false, false, false, true},
      {"marker", marker, marker, 65546, false, false, false, false, true},
      {"plain Qt ellipse", plain, nullptr, QGraphicsEllipseItem::Type, false, false, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.item->type(), row.type);
    EXPECT_EQ(TesGItem::castToTesEllipseItem(row.item) != nullptr, row.ellipse);
    EXPECT_EQ(TesGItem::castToTesEllipseItemMcp(row.item) != nullptr, row.mcpEllipse);
    EXPECT_EQ(TesGItem::castToTesEllipseItemBst(row.item) != nullptr, row.bstEllipse);
    EXPECT_EQ(TesGItem::castToTesLineItem(row.item) != nullptr, row.line);
    EXPECT_EQ(TesGItem::castToTesLineItemBstBstMli(row.item), nullptr);
    EXPECT_EQ(TesGItem::castToTesRectItem(row.item) != nullptr, row.rect);
    // The plain Qt ellipse has no TesGItem side to ask, so its row ends after the casts, each of
    // which must have refused it.
    if (!row.gItem) continue;
    EXPECT_TRUE(row.gItem->isTesGItem());
    EXPECT_EQ(row.gItem->isTesEllipseItem(), row.ellipse);
    EXPECT_EQ(row.gItem->isTesEllipseItemMcp(), row.mcpEllipse);
    EXPECT_EQ(row.gItem->isTesEllipseItemBst(), row.bstEllipse);
    EXPECT_EQ(row.gItem->isTesLineItem(), row.line);
    EXPECT_EQ(row.gItem->isTesRectItem(), row.rect);
    // The only line in the table joins two components, so the kinds for lines between sites must
    // be denied by every row.
    EXPECT_FALSE(row.gItem->isTesLineItemBstBst() || row.gItem->isTesLineItemBstBstMli() ||
                 row.gItem->isTesLineItemBstBstCpx() || row.gItem->isTesLineItemBstBstCxi());
  }
  // The casts hand back the very item, whatever the base offsets.
  EXPECT_EQ(TesGItem::castToTesEllipseItemBst(bst), bst);
  EXPECT_EQ(TesGItem::castToTesRectItem(tag), static_cast<TesRectItem*>(tag));
  EXPECT_EQ(TesGItem::castToTesEllipseItem(nullptr), nullptr);
  // The finer kinds answer only for themselves.
  EXPECT_TRUE(link->isTesLineItemMcpMcp());
  EXPECT_TRUE(tag->isTesRectItemMcpSticky());
  EXPECT_FALSE(label->isTesRectItemMcpSticky());
  EXPECT_TRUE(frame->isTesRectItemBounding());
  EXPECT_FALSE(marker->isTesRectItemBounding());
  EXPECT_TRUE(marker->isTesRectItemBoundingMarker());
  EXPECT_EQ(marker->toTesRectItemBoundingMarker(), marker);
}

// Members are destroyed in reverse order: the molecule and its entities go first, while the scene
// holding their ellipses still exists. The drawing helper refers to the scene and so has to be
// declared after it.
class SceneTest : public ::testing::Test {
 protected:
  SettingsSandbox settings;
  TesScene scene;
  MoleculeDrawing draw{scene};
  SdcMol mol;
};

TEST_F(SceneTest, TooltipsFollowNamesByTheChosenKind) {
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 20));
  SdcBst* bst = draw.addSite(mcp, QRectF(0, 0, 10, 10));
  TesEllipseItemBst* siteEllipse = bst->getTesEllipseItemBst();
  EXPECT_TRUE(siteEllipse->toolTip().isEmpty()) << "binding sets no tooltip";

  mol.setProperty(SdcKey::shortName, QStringLiteral("M"));
  mcp->setProperty(SdcKey::shortName, QStringLiteral("c"));
  bst->setProperty(SdcKey::shortName, QStringLiteral("s"));
  // The outer names are set first, so the site's text, made when its own name is set last, already
  // finds the molecule's and the component's names.
  EXPECT_EQ(siteEllipse->toolTip(), QStringLiteral("[Mol]M::[MolComponent]c::[BindingSite]s"));
  EXPECT_EQ(mcp->getTesEllipseItemMcp()->toolTip(), QStringLiteral("[Mol]M::[MolComponent]c"));

  // Kind 1 gives the bare name, 0 no tooltip and 2 the path with kind prefixes. Each switch is
  // followed by a new name, which has the text made again under the new setting.
  SettingsSandbox::setModelerSetting(QStringLiteral("MoleculeTootipsType"), 1);
  bst->setProperty(SdcKey::shortName, QStringLiteral("s2"));
  EXPECT_EQ(siteEllipse->toolTip(), QStringLiteral("s2"));

  SettingsSandbox::setModelerSetting(QStringLiteral("MoleculeTootipsType"), 0);
  bst->setProperty(SdcKey::shortName, QStringLiteral("s3"));
  EXPECT_TRUE(siteEllipse->toolTip().isEmpty());

  // A component of no molecule: no molecule prefix.
  SettingsSandbox::setModelerSetting(QStringLiteral("MoleculeTootipsType"), 2);
  TesEllipseItemMcp* loneEllipse = scene.addSdcMcpAtRect(QRectF(100, 0, 20, 20));
  SdcMcp lone;
  // The ellipse is already in the scene and is only tied to the entity here. The entity has no
  // parent, so the path starts at the component.
  lone.setTesEllipseItemMcp(loneEllipse);
  lone.setProperty(SdcKey::shortName, QStringLiteral("c"));
  EXPECT_EQ(loneEllipse->toolTip(), QStringLiteral("[MolComponent]c"));
}

TEST_F(SceneTest, HighlightOutlineIsMadeOnceAndRefitOnRequest) {
  TesEllipseItemMcp* ellipse = scene.addSdcMcpAtRect(QRectF(0, 0, 40, 20));
  // Asking for a hidden outline still creates it, which allows its shape and pen to be checked
  // before it is ever shown.
  ellipse->showHighlightItem(false);
  TesHighlightItem* outline = ellipse->getTesHighlightItem();
  ASSERT_NE(outline, nullptr);
  auto* shape = dynamic_cast<QGraphicsEllipseItem*>(outline->getShape());
  ASSERT_NE(shape, nullptr);
  EXPECT_FALSE(shape->isVisible());
  EXPECT_EQ(shape->parentItem(), ellipse);
  EXPECT_EQ(shape->pen().color(), QColor(Qt::green));
  EXPECT_EQ(shape->pen().widthF(), 2.0);

  ellipse->setHighlighted(true);
  EXPECT_EQ(ellipse->getTesHighlightItem(), outline);
  EXPECT_TRUE(shape->isVisible());
  EXPECT_TRUE(ellipse->isHighlighted());

  // Resizing the ellipse leaves the outline at 40 by 20. Code that changes the rectangle has to
  // call updateGeometry() to bring the outline to 60 by 30.
  ellipse->setRect(0, 0, 60, 30);
  EXPECT_EQ(shape->rect(), QRectF(0, 0, 40, 20));
  outline->updateGeometry();
  EXPECT_EQ(shape->rect(), QRectF(0, 0, 60, 30));
}

TEST_F(SceneTest, OverlapsNeedACommonSceneAndTellContainmentApart) {
  SdcMcp* big = draw.addComponent(&mol, QRectF(0, 0, 100, 60));
  SdcBst* inside = draw.addSite(big, QRectF(45, 25, 10, 10));
  // Its centre (100, 30) is the rightmost point of the big ellipse, so the site lies half inside
  // and reaches x = 105.
  SdcBst* across = draw.addSite(big, QRectF(95, 25, 10, 10));
  TesEllipseItemMcp* probe = scene.addSdcMcpAtRect(QRectF(-10, 20, 20, 20));  // across big's left rim

  TesEllipseItemMcp* bigEllipse = big->getTesEllipseItemMcp();
  EXPECT_TRUE(probe->intersectsEllipse(bigEllipse));
  EXPECT_FALSE(probe->containsEllipse(bigEllipse));
  EXPECT_TRUE(bigEllipse->containsEllipse(inside->getTesEllipseItemBst()));
  // A ring a little larger than the component holds it and the inner site.
  TesEllipseItemMcp* ring = scene.addSdcMcpAtRect(QRectF(-1, -1, 102, 62));
  // Ellipses held entirely inside do not count as overlapped. The ring ends at x = 101, so only
  // the site reaching 105 crosses its rim.
  EXPECT_EQ(ring->getListOverlappedTesEllipseItem(&mol), QList<TesEllipseItem*>{across->getTesEllipseItemBst()});
  // The probe ends at x = 10 and the inner site starts at 45, which leaves the component as its
  // only partner.
  EXPECT_EQ(probe->getListOverlappedTesEllipseItem(&mol), QList<TesEllipseItem*>{bigEllipse});

  // A site that only the sites list holds: withSites decides.
  TesEllipseItemMcp* nearAcross = scene.addSdcMcpAtRect(QRectF(104, 25, 10, 10));
  EXPECT_FALSE(nearAcross->intersectsAny({big}, false));
  EXPECT_TRUE(nearAcross->intersectsAny({big}, true));
  EXPECT_TRUE(nearAcross->intersectsAnyOf(&mol));
  // The site reaching x = 105 sticks out of the component, which is enough to deny the whole
  // molecule. With nothing to contain, as in the next check, the answer is true.
  EXPECT_FALSE(bigEllipse->containsAllOf(&mol));
  EXPECT_TRUE(bigEllipse->containsAll({}, true));

  TesScene other;
  // It has the same rectangle as the component, yet the answer is false: coordinates of two scenes
  // cannot be compared. An ellipse in no scene and a null pointer are answered the same way.
  TesEllipseItemMcp* elsewhere = other.addSdcMcpAtRect(QRectF(0, 0, 100, 60));
  EXPECT_FALSE(elsewhere->intersectsEllipse(bigEllipse));
  TesEllipseItemMcp loose;
  loose.setRect(0, 0, 100, 60);
  EXPECT_FALSE(bigEllipse->intersectsEllipse(&loose));
  EXPECT_FALSE(bigEllipse->intersectsEllipse(nullptr));

  // Both sides of an overlap light up, the asking ellipse included. The inner site does not touch
  // the probe and stays dark.
  probe->highlightOverlaps(&mol);
  EXPECT_TRUE(probe->isHighlighted());
  EXPECT_TRUE(bigEllipse->isHighlighted());
  EXPECT_FALSE(inside->getTesEllipseItemBst()->isHighlighted());
}

TEST_F(SceneTest, StateTagsSitInACentredRow) {
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 30, 20));
  TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
  for (const char* name : {"P", "Q", "R"}) mcp->addStateTag(QString::fromLatin1(name), QStringLiteral("#ff0000"));
  const QList<TesRectItemMcpSticky*> tags = ellipse->getListTesRectItemMcpSticky();
  ASSERT_EQ(tags.size(), 3);
  // Row width 3*4 + 2*1 = 14 centred on x = 15: starts at 8; y = 10 - 2.
  EXPECT_EQ(tags[0]->pos(), QPointF(8, 8));
  EXPECT_EQ(tags[1]->pos(), QPointF(13, 8));
  EXPECT_EQ(tags[2]->pos(), QPointF(18, 8));
  EXPECT_EQ(ellipse->getTesRectItemMcpSticky(QStringLiteral("Q")), tags[1]);
  EXPECT_EQ(ellipse->getTesRectItemMcpSticky(QString()), nullptr);

  // Without relayout a tag keeps its scene place.
  auto* loose = new TesRectItemMcpSticky();
  scene.addItem(loose);
  loose->setPos(50, 60);
  ellipse->addTesRectItemMcpSticky(loose, false);
  EXPECT_EQ(loose->scenePos(), QPointF(50, 60));
  EXPECT_EQ(loose->parentItem(), ellipse);

  // A tag listed twice goes entirely; the rest close up.
  ellipse->addTesRectItemMcpSticky(loose, false);
  ellipse->removeTesRectItemMcpSticky(loose);
  EXPECT_EQ(ellipse->getListTesRectItemMcpSticky(), tags);
  EXPECT_FALSE(loose->isVisible());
  ellipse->removeTesRectItemMcpSticky(tags[0]);
  // Two tags are left, 2*4 + 1 = 9 wide. Centred on x = 15 the row starts at 15 - 4.5 = 10.5.
  EXPECT_EQ(tags[1]->pos(), QPointF(10.5, 8));
}

TEST_F(SceneTest, StatesPropertyCarriesTheModes) {
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 30, 20));
  for (const char* name : {"P", "Q", "R"}) mcp->addStateTag(QString::fromLatin1(name), QStringLiteral("blue"));
  const QList<TesRectItemMcpSticky*> tags = mcp->getListTesRectItemMcpSticky();
  // The mode becomes a suffix of the name in the property: none for 0, (-) for 1 and (0) for 2.
  tags[1]->setStateMode(1);
  tags[2]->setStateMode(2);
  mcp->updateStatesProperty();
  EXPECT_EQ(mcp->getProperty(SdcKey::states), QStringLiteral("P;Q(-);R(0)"));
  // The loop runs over the list taken earlier, a value of its own, so removing tags from the
  // ellipse does not disturb it.
  for (TesRectItemMcpSticky* tag : tags) mcp->getTesEllipseItemMcp()->removeTesRectItemMcpSticky(tag);
  mcp->updateStatesProperty();
  EXPECT_EQ(mcp->getProperty(SdcKey::states), QStringLiteral("P;Q(-);R(0)")) << "no tags: left as it was";
  // The text built from the tags is empty now, while the stored property keeps its last value. The
  // two may therefore differ once the tags are gone.
  EXPECT_TRUE(mcp->getStatesText().isEmpty());
}

TEST_F(SceneTest, StatesReloadFromTheModelFileKeepingTagColours) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  // The rows go in as u, then p, which is not alphabetical order, so the checks on the names also
  // show that loading keeps the order of insertion.
  ASSERT_TRUE(model.db().mcpStateInsert(QStringLiteral("mcp-000001"), QStringLiteral("u"), QStringLiteral("0"),
                                        QStringLiteral("#00ff00")));
  ASSERT_TRUE(model.db().mcpStateInsert(QStringLiteral("mcp-000001"), QStringLiteral("p"), QStringLiteral("1"),
                                        QStringLiteral("#ff0000")));
  TesDbSqliteModel* previous = Tes::dbModel;
  // The states are loaded through the global model pointer, so it is aimed at the temporary
  // database for the time of the call.
  Tes::dbModel = &model.db();

  SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 30, 20));
  mcp->setProperty(SdcKey::orvixId, QStringLiteral("mcp-000001"));
  for (const char* name : {"a", "b", "c"}) mcp->addStateTag(QString::fromLatin1(name), QStringLiteral("blue"));
  // A mode other than the stored 0 is set first, so that the later check for 0 shows that loading
  // overwrites the mode.
  mcp->getListTesRectItemMcpSticky()[0]->setStateMode(2);
  mcp->loadStatesFromDb();
  // The pointer is put back before the first ASSERT below. A failing ASSERT leaves the test at
  // once and would otherwise keep the global aimed at a database that is about to be destroyed.
  Tes::dbModel = previous;

  const QList<TesRectItemMcpSticky*> tags = mcp->getListTesRectItemMcpSticky();
  // Three tags meet two rows: the first two are reused under the new names and the third goes.
  ASSERT_EQ(tags.size(), 2);
  EXPECT_EQ(tags[0]->getStateName(), QStringLiteral("u"));
  EXPECT_EQ(tags[1]->getStateName(), QStringLiteral("p"));
  EXPECT_EQ(tags[0]->getStateMode(), 0);
  EXPECT_EQ(tags[0]->getColor(), QColor(Qt::blue)) << "existing tags keep their colours";
}

TEST(StateTag, ModesColoursAndGhostLook) {
  TesRectItemMcpSticky tag;
  EXPECT_EQ(tag.getStateMode(), 0);
  EXPECT_EQ(tag.getColor(), QColor(Qt::lightGray));
  EXPECT_EQ(tag.brush(), QBrush(QColor(Qt::lightGray), Qt::SolidPattern));
  EXPECT_EQ(tag.rect(), QRectF(0, 0, 4, 4));
  EXPECT_TRUE(tag.toolTip().isEmpty());
  tag.setStateName(QStringLiteral("P"));
  EXPECT_EQ(tag.toolTip(), QStringLiteral("State: P"));

  tag.setStateMode(2);
  tag.setColor(Qt::red, true);
  EXPECT_EQ(tag.pen().style(), Qt::DotLine);
  EXPECT_EQ(tag.pen().color(), QColor(Qt::red));
  EXPECT_EQ(tag.brush().color(), QColor(Qt::red));
  // Setting the colour has filled the tag with red even in mode 2. Setting the mode again makes
  // the fill white, but the colour is remembered, as the return to mode 0 shows.
  tag.setStateMode(2);
  EXPECT_EQ(tag.brush().color(), QColor(Qt::white));
  tag.setStateMode(0);
  EXPECT_EQ(tag.pen().style(), Qt::SolidLine);
  EXPECT_EQ(tag.brush().color(), QColor(Qt::red));
  tag.setStateMode(1);
  EXPECT_EQ(tag.brush().color(), QColor(Qt::white));
  EXPECT_EQ(tag.pen().widthF(), 0.6);

  const QPen pen = tag.pen();
  const QBrush brush = tag.brush();
  tag.setNormalLook(false);
  // The second call is deliberate. If it saved the current look again, the dotted ghost look would
  // replace the saved pen and brush and the way back to the normal look would be lost.
  tag.setNormalLook(false);
  EXPECT_EQ(tag.pen().style(), Qt::DotLine);
  EXPECT_EQ(tag.brush().style(), Qt::NoBrush);
  tag.setNormalLook(true);
  EXPECT_EQ(tag.pen(), pen);
  EXPECT_EQ(tag.brush(), brush);
}

TEST_F(SceneTest, ComponentMovesReachEverySite) {
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 20));
  SdcBst* a = draw.addSite(mcp, QRectF(0, 0, 10, 10));
  SdcBst* b = draw.addSite(mcp, QRectF(30, 0, 10, 10));
  QSignalSpy own(mcp->getTesEllipseItemMcp(), &TesEllipseItem::posChanged);
  QSignalSpy first(a->getTesEllipseItemBst(), &TesEllipseItem::posChanged);
  QSignalSpy second(b->getTesEllipseItemBst(), &TesEllipseItem::posChanged);
  // Nothing is moved; the call alone has to produce the signals, one from the component and one
  // from each of its two sites, 3 in all.
  mcp->getTesEllipseItemMcp()->notifyPosChanged();
  EXPECT_EQ(own.count() + first.count() + second.count(), 3);
  EXPECT_EQ(first.count(), 1);
}

// Two 30 by 20 components 4 apart on one line: grown by 2 on every side
// they touch at (32, 10), where both halves of the link end.
TEST_F(SceneTest, LinkHalvesMeetBetweenTheComponents) {
  SdcMcp* left = draw.addComponent(&mol, QRectF(0, 0, 30, 20));
  SdcMcp* right = draw.addComponent(&mol, QRectF(34, 0, 30, 20));
  // One link is drawn as two lines. Each is a child of its own component and knows the other as
  // its partner, so each component lists one line.
  scene.linkSdcMcpItems(left->getTesEllipseItemMcp(), right->getTesEllipseItemMcp());

  const QList<TesLineItemMcpMcp*> leftLines = left->getTesEllipseItemMcp()->getListTesLineItemMcpMcp();
  const QList<TesLineItemMcpMcp*> rightLines = right->getTesEllipseItemMcp()->getListTesLineItemMcpMcp();
  ASSERT_EQ(leftLines.size(), 1);
  ASSERT_EQ(rightLines.size(), 1);
  EXPECT_EQ(leftLines[0]->getPartner(), rightLines[0]);
  EXPECT_EQ(rightLines[0]->getPartner(), leftLines[0]);
  EXPECT_EQ(leftLines[0]->parentItem(), left->getTesEllipseItemMcp());
  EXPECT_EQ(left->getListAdjacentSdcMcp(), QList<SdcMcp*>{right});
  EXPECT_EQ(right->getListAdjacentSdcMcp(), QList<SdcMcp*>{left});

  // A line's points are in the coordinates of its own item, and the halves have different parents,
  // so they can only be compared after mapping to the scene.
  const QLineF leftScene(leftLines[0]->mapToScene(leftLines[0]->line().p1()),
                         leftLines[0]->mapToScene(leftLines[0]->line().p2()));
  const QLineF rightScene(rightLines[0]->mapToScene(rightLines[0]->line().p1()),
                          rightLines[0]->mapToScene(rightLines[0]->line().p2()));
  EXPECT_EQ(leftScene.p1(), QPointF(15, 10));
  EXPECT_EQ(rightScene.p1(), QPointF(49, 10));
  // The meeting point is an approximation, hence 0.15, but both halves must end at the same one,
  // which the 1e-9 below checks.
  EXPECT_NEAR(leftScene.p2().x(), 32, 0.15);
  EXPECT_NEAR(leftScene.p2().y(), 10, 0.15);
  EXPECT_NEAR(QLineF(leftScene.p2(), rightScene.p2()).length(), 0, 1e-9);

  // Moved apart a little, the halves are redrawn to the new meeting point.
  right->getTesEllipseItemMcp()->moveBy(2, 0);
  // The update is asked of the left component only, yet the right half must follow. The gap now
  // runs from 30 to 36 with its middle at 33, and the right centre is at 36 + 15 = 51.
  left->getTesEllipseItemMcp()->updateLinkLines();
  EXPECT_NEAR(rightLines[0]->mapToScene(rightLines[0]->line().p2()).x(), 33, 0.15);
  EXPECT_EQ(rightLines[0]->mapToScene(rightLines[0]->line().p1()), QPointF(51, 10));
}

TEST_F(SceneTest, SitesAreNumberedAcrossComponentsAndPinned) {
  // Uneven counts make the numbering cross component borders: list positions 0 and 1 belong to the
  // first component, 2 to 4 to the second and 5 to the third.
  const int sitesPerComponent[] = {2, 3, 1};
  QList<SdcBst*> sites;
  for (int c = 0; c < 3; ++c) {
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(c * 50, 0, 40, 20));
    for (int s = 0; s < sitesPerComponent[c]; ++s) sites.append(draw.addSite(mcp, QRectF(s * 10, 0, 10, 10)));
  }
  for (int i = 0; i < sites.size(); ++i) {
    // Numbers start at 1, and the call both returns the number and writes it on the label.
    EXPECT_EQ(sites[i]->updatePosIndex(), i + 1);
    EXPECT_EQ(sites[i]->getTesEllipseItemBst()->getLabel()->toPlainText(), QString::number(i + 1));
  }
  // Without the first component the molecule's refresh renumbers every site.
  Sdc* first = mol.getChildSdcAt(0);
  // Once detached, the component no longer belongs to the molecule, so the unique_ptr can own it
  // and free it at the end of the test.
  first->detachFromParent();
  std::unique_ptr<Sdc> released(first);
  mol.updateDisplay();
  // Two sites left with the first component, so the third site drops from 3 to 1 and the last from
  // 6 to 4.
  EXPECT_EQ(sites[2]->getTesEllipseItemBst()->getLabel()->toPlainText(), QStringLiteral("1"));
  EXPECT_EQ(sites[5]->text(), QStringLiteral("Binding site 4: ShortName not defined"));

  SdcBst* pinned = sites[3];
  pinned->setPinnedHighlight(true);
  // A pinned highlight withstands being switched off, both through the entity and directly on the
  // ellipse.
  pinned->setHighlight(false);
  EXPECT_TRUE(pinned->getTesEllipseItemBst()->isHighlighted());
  pinned->getTesEllipseItemBst()->setHighlighted(false);
  EXPECT_TRUE(pinned->getTesEllipseItemBst()->isHighlighted());
  // Unpinning does not darken the site by itself; it only lets the next request to switch off take
  // effect.
  pinned->setPinnedHighlight(false);
  EXPECT_TRUE(pinned->getTesEllipseItemBst()->isHighlighted());
  pinned->setHighlight(false);
  EXPECT_FALSE(pinned->getTesEllipseItemBst()->isHighlighted());
}

TEST(SiteNumber, SiteOutsideAMoleculeIsReported) {
  tes::test::DiagnosticCapture capture;
  SdcBst loose;
  // Site numbers start at 1, so 0 cannot be mistaken for a real position.
  EXPECT_EQ(loose.updatePosIndex(), 0);
  EXPECT_TRUE(capture.contains(QStringLiteral("Error found at void SdcBst::updatePosIndex()")));
}

// Two 10 by 10 sites are close while their centres are less than
// (4 * 10) / 4 + 2 = 12 apart.
TEST_F(SceneTest, SitesAreCloseBelowTheMeanExtentPlusTwo) {
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 100, 100));
  SdcBst* a = draw.addSite(mcp, QRectF(0, 0, 10, 10));
  SdcBst* b = draw.addSite(mcp, QRectF(0, 0, 10, 10));
  // The limit itself is not close: (12, 0) and (7.2, 9.6) are both exactly 12 away, since 51.84 +
  // 92.16 = 144. The offset (7, 9) is about 11.4 away and passes.
  const std::pair<QPointF, bool> cases[] = {
      {QPointF(11.9, 0), true}, {QPointF(12, 0), false}, {QPointF(7.2, 9.6), false}, {QPointF(7, 9), true}};
  for (const auto& [offset, close] : cases) {
    // Both sites share a parent and a size, and the first stays at (0, 0), so the offset is also
    // the distance vector between the centres.
    b->getTesEllipseItemBst()->setPos(offset);
    EXPECT_EQ(a->isCloseTo(b), close) << offset.x() << ", " << offset.y();
    EXPECT_EQ(b->isCloseTo(a), close);
  }
}

TEST_F(SceneTest, MappingLabelsGetAHueAndANumber) {
  draw.addComponent(&mol, QRectF(100, 50, 40, 30));
  draw.addComponent(&mol, QRectF(150, 50, 40, 30));
  mol.showMappingLabel(true, QStringLiteral("0"), 3);
  TesRectItemWithText* label = mol.getMappingLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getSdc(), nullptr);
  EXPECT_EQ(label->getLabelledSdc(), &mol);
  // The hue is the position's share of the colour wheel, position * 360 / 3, so 0 gives 0 and 2
  // gives 240. The text shows the position plus one.
  EXPECT_EQ(label->brush().color().hslHue(), 0);
  EXPECT_EQ(label->getTextItem()->text(), QStringLiteral("1"));
  // The label covers both components together: x from 100 to 190 and y from 50 to 80.
  EXPECT_EQ(label->sceneBoundingRect(), QRectF(100, 50, 90, 30));
  EXPECT_GT(label->zValue(), 0.0);

  mol.showMappingLabel(true, QStringLiteral("2"), 3);
  ASSERT_NE(mol.getMappingLabel(), nullptr);
  EXPECT_EQ(mol.getMappingLabel()->brush().color().hslHue(), 240);
  EXPECT_EQ(mol.getMappingLabel()->getTextItem()->text(), QStringLiteral("3"));
  EXPECT_DOUBLE_EQ(mol.getMappingLabel()->opacity(), 0.5);

  // A stored map code may name a position far past the complex's molecules:
  // its number is shown, in a colour of the same wheel.
  mol.showMappingLabel(true, QStringLiteral("2147483647"), 3);
  ASSERT_NE(mol.getMappingLabel(), nullptr);
  EXPECT_TRUE(mol.getMappingLabel()->brush().color().isValid());
  // The position wraps around the three colours: 2147483647 leaves 1 when divided by 3, and 1 *
  // 360 / 3 = 120.
  EXPECT_EQ(mol.getMappingLabel()->brush().color().hslHue(), 120);
  // The position is the largest 32-bit signed integer, so adding one for the text needs a wider
  // type or it would overflow.
  EXPECT_EQ(mol.getMappingLabel()->getTextItem()->text(), QStringLiteral("2147483648"));

  mol.showMappingLabel(false, QStringLiteral("2"), 3);
  EXPECT_EQ(mol.getMappingLabel(), nullptr);
}

TEST_F(SceneTest, IndexLabelCoversItsRectangleWithCentredText) {
  auto* label = new TesRectItemWithText();
  label->setRectFromScene(QRectF(100, 50, 40, 30));
  EXPECT_EQ(label->rect(), QRectF()) << "no scene, no change";
  scene.addItem(label);
  label->setRectFromScene(QRectF(100, 50, 40, 30));
  label->setText(QStringLiteral("7"));
  // The place goes into the item's position and only the size into its rectangle, which therefore
  // starts at (0, 0).
  EXPECT_EQ(label->rect(), QRectF(0, 0, 40, 30));
  EXPECT_EQ(label->pos(), QPointF(100, 50));
  // The text item is a child of the label, so its box is mapped to label coordinates, where the
  // middle of 40 by 30 is (20, 15).
  const QRectF text = label->getTextItem()->mapRectToParent(label->getTextItem()->boundingRect());
  EXPECT_NEAR(text.center().x(), 20, 1e-9);
  EXPECT_NEAR(text.center().y(), 15, 1e-9);
  EXPECT_LE(text.height(), 30);
}

TEST_F(SceneTest, BoundingFrameRefusesSmallTargetsAndCarriesComponents) {
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(12, 14, 20, 10));
  auto* frame = new TesRectItemBounding();
  scene.addItem(frame);
  frame->updateMarkers();
  ASSERT_EQ(frame->getMarker(3)->scene(), &scene);
  EXPECT_EQ(frame->getMarker(3)->pos(), QPointF(10, 10));

  // A width of 9.5 is below the smallest accepted extent, so the call is refused as a whole and
  // the sufficient height of 40 is not applied either.
  EXPECT_FALSE(frame->resizeToSceneRect(QRectF(0, 0, 9.5, 40)));
  EXPECT_EQ(frame->sceneBoundingRect(), QRectF(0, 0, 10, 10));
  EXPECT_TRUE(frame->resizeToSceneRect(QRectF(5, 5, 20, 20)));
  EXPECT_EQ(frame->sceneBoundingRect(), QRectF(5, 5, 20, 20));
  // The markers are numbered row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  // Callers that pick a corner by number depend on this order.
  EXPECT_EQ(frame->getMarker(0)->pos(), QPointF(5, 5));
  EXPECT_EQ(frame->getMarker(1)->pos(), QPointF(25, 5));
  EXPECT_EQ(frame->getMarker(2)->pos(), QPointF(5, 25));
  EXPECT_EQ(frame->getMarker(3)->pos(), QPointF(25, 25));

  TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
  frame->setBoundedSdc(&mol);
  EXPECT_EQ(ellipse->parentItem(), frame);
  EXPECT_EQ(ellipse->sceneBoundingRect(), QRectF(12, 14, 20, 10)) << "adopted in place and at its size";
  // Hiding the frame also lets go of the molecule: the ellipse gets no parent again, must keep its
  // place in the scene, and the frame forgets its entity.
  frame->setFrameVisible(false);
  EXPECT_EQ(ellipse->parentItem(), nullptr);
  EXPECT_EQ(ellipse->sceneBoundingRect(), QRectF(12, 14, 20, 10));
  EXPECT_FALSE(frame->getMarker(2)->isVisible());
  EXPECT_EQ(frame->getBoundedSdc(), nullptr);
  EXPECT_FALSE(frame->resizeFromMarker(QPointF(3, 3), 3));
}

// A drag on a corner marker asks the frame once (the frame refuses) and
// the marker shows the diagonal cursor of its corner.
TEST_F(SceneTest, CornerMarkersShowResizeCursorsAndHandDragsToTheFrame) {
  auto* frame = new TesRectItemBounding();
  scene.addItem(frame);
  frame->updateMarkers();
  // The cursor is read from a view, so the scene needs one, although the view is never shown.
  QGraphicsView view(&scene);
  TesRectItemBoundingMarker* topRight = frame->getMarker(1);
  TesRectItemBoundingMarker* bottomRight = frame->getMarker(3);

  QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverEnter);
  scene.sendEvent(topRight, &hover);
  EXPECT_EQ(view.cursor().shape(), Qt::SizeBDiagCursor);
  // The second marker is entered with no leave event for the first, so its cursor has to replace
  // the one already set.
  scene.sendEvent(bottomRight, &hover);
  EXPECT_EQ(view.cursor().shape(), Qt::SizeFDiagCursor);
  QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
  scene.sendEvent(bottomRight, &leave);
  EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);

  QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
  press.setButton(Qt::LeftButton);
  // Qt keeps the button that caused an event apart from the buttons held down during it. A move is
  // caused by no button, so the move event below only sets the held ones.
  press.setButtons(Qt::LeftButton);
  scene.sendEvent(bottomRight, &press);
  EXPECT_FALSE(bottomRight->isIdle());
  QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
  move.setButtons(Qt::LeftButton);
  move.setPos(QPointF(3, 3));
  scene.sendEvent(bottomRight, &move);
  // No release event has been sent, so it is the refusal alone that makes the marker idle again.
  EXPECT_TRUE(bottomRight->isIdle()) << "the refused resize ends the drag";
  EXPECT_EQ(frame->sceneBoundingRect(), QRectF(0, 0, 10, 10));
}

TEST(SiteLists, SortByIdInTextOrder) {
  SdcBst b1, b2, b3;
  b1.setProperty(SdcKey::orvixId, QStringLiteral("bst-000010"));
  b2.setProperty(SdcKey::orvixId, QStringLiteral("bst-000002"));
  b3.setProperty(SdcKey::orvixId, QStringLiteral("bst-000003"));
  // The ids are padded with zeros to one length, so text order agrees with number order here:
  // 000002, 000003, 000010.
  EXPECT_EQ(sortListSdcBstByOrvixId({&b1, &b2, &b3}), (QList<SdcBst*>{&b2, &b3, &b1}));
}

TEST_F(SceneTest, QuarterTurnSwapsTheExtentsAboutTheTopLeftCorner) {
  SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 20));
  SdcBst* site = draw.addSite(mcp, QRectF(30, 5, 10, 10));  // scene (30, 5, 10, 10)
  mol.rotate(90);
  // Clockwise on screen: (x, y) -> (-y, x) about the origin.
  EXPECT_EQ(mcp->getSceneBoundingRect(), QRectF(-20, 0, 20, 40));
  const QRectF turnedSite = site->getSceneBoundingRect();
  // The site's centre (35, 10) goes to (-10, 35). The site is as wide as it is high, so its corner
  // lies 5 before that on both axes, at (-15, 30).
  EXPECT_NEAR(turnedSite.x(), -15, 1e-9);
  EXPECT_NEAR(turnedSite.y(), 30, 1e-9);
  EXPECT_EQ(site->getTesEllipseItemBst()->parentItem(), mcp->getTesEllipseItemMcp());
  EXPECT_EQ(mcp->getTesEllipseItemMcp()->parentItem(), nullptr);
  EXPECT_EQ(mcp->getTesEllipseItemMcp()->rotation(), 0.0) << "the ellipses stay axis-parallel";
}

TEST_F(SceneTest, ComplexLabelHidesWithoutAName) {
  Sdc complex;
  // The label points to the complex, so it is declared after it and destroyed before it.
  TesTextItemLabelCpx label(&complex);
  EXPECT_FALSE(label.isVisible());
  EXPECT_EQ(label.font().pointSize(), 16);
  EXPECT_EQ(label.font().weight(), 75);
  EXPECT_EQ(label.getSdc(), &complex);
  EXPECT_EQ(label.toTesTextItemLabelCpx(), &label);
}

}  // namespace
