/*
 * Turns or mirrors a group of component ellipses by hanging them under a temporary frame item,
 * transforming that frame and then storing the result as plain upright rectangles. Both operations
 * run through transformGroup, which calls regroup to move the ellipses under the frame and again
 * to take them out. With checkCollision set, a result that overlaps something else is undone by
 * the inverse transformation and the user is told.
 */
#include "modeler/scenes/tgs_group_turn.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_scene.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QPen>
#include <QTransform>

#include <functional>
#include <memory>

namespace {

TesScene* sceneOf(const QList<SdcMcp*>& group) {
  // The first component stands for the whole group: if it has no ellipse, or its ellipse is in no
  // TesScene, the group counts as being in no scene.
  if (group.isEmpty() || !group.first()) return nullptr;
  TesEllipseItemMcp* first = group.first()->getTesEllipseItemMcp();
  return first ? qobject_cast<TesScene*>(first->scene()) : nullptr;
}

// Gives the ellipse an upright rectangle of r's size at r's place, as a
// child of parent (or at the top level).
void reshape(QGraphicsEllipseItem* ellipse, const QRectF& sceneRect, QGraphicsItem* parent) {
  ellipse->setRect(0, 0, sceneRect.width(), sceneRect.height());
  // The parent is set before the position, because setPos counts in the parent's coordinates and
  // the scene point has to be mapped through the new parent.
  ellipse->setParentItem(parent);
  ellipse->setPos(parent ? parent->mapFromScene(sceneRect.topLeft()) : sceneRect.topLeft());
}

// Puts every component under frame (or back at the top level when frame
// is null), each site under its component, keeping what the screen shows.
void regroup(const QList<SdcMcp*>& group, QGraphicsItem* frame) {
  for (SdcMcp* mcp : group) {
    TesEllipseItemMcp* e = mcp->getTesEllipseItemMcp();
    if (!e) continue;
    // These rectangles are read before reshape moves the component, since sites hanging under it
    // would shift along. A site without an ellipse still gets an empty entry, which keeps
    // siteRects and sites in step by index.
    const QRectF r = e->sceneBoundingRect();
    QList<QRectF> siteRects;
    const QList<SdcBst*> sites = mcp->getListSdcBst();
    for (SdcBst* site : sites)
      siteRects.append(site->getTesEllipseItemBst() ? site->getTesEllipseItemBst()->sceneBoundingRect() : QRectF());
    reshape(e, r, frame);
    if (!frame) mcp->updateHighlightItem();
    for (int i = 0; i < sites.size(); ++i) {
      TesEllipseItemBst* s = sites.at(i)->getTesEllipseItemBst();
      if (!s) continue;
      reshape(s, siteRects.at(i), e);
      if (!frame) sites.at(i)->updateLabel();
    }
  }
}

// Turns the group through a frame item centred on it; the frame is never painted.
void transformGroup(TesScene* scene, const QList<SdcMcp*>& group, const std::function<void(QGraphicsRectItem&)>& turn) {
  // A group of 200 by 100 gets a frame from (-100, -50) to (100, 50) whose origin is then set on
  // the group's centre. Rotation and scaling work about that origin, so the group stays in place.
  const QRectF b = tgs::getListSdcMcpBoundingRect(group);
  auto frame = std::make_unique<QGraphicsRectItem>(-b.width() / 2, -b.height() / 2, b.width(), b.height());
  frame->setPen(QPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  scene->addItem(frame.get());
  frame->setPos(b.center());
  regroup(group, frame.get());
  turn(*frame);
  // The ellipses must leave the frame before it is deleted, because a graphics item deletes its
  // children with it. After a quarter turn a rectangle of 40 by 20 comes back as an upright one of
  // 20 by 40.
  regroup(group, nullptr);
  for (SdcMcp* mcp : group) {
    if (TesEllipseItemMcp* e = mcp->getTesEllipseItemMcp()) {
      e->updateLinkLines();
      e->layoutTesRectItemMcpSticky();
    }
  }
  // The scene owned the frame since addItem; taking it out leaves the unique_ptr as the sole
  // owner.
  scene->removeItem(frame.get());
}

// The verb fills both places in the text. The result is false so that callers can return it
// directly.
bool refuseCollision(const QString& verb) {
  tes::Prompter::current().information(
      QString(), QStringLiteral("Collision has been detected. Can't %1. Try to move the item(s) away from the other(s) "
                                "and %1 again.")
                     .arg(verb));
  return false;
}

}  // namespace

namespace tgs {

QRectF getListSdcMcpBoundingRect(const QList<SdcMcp*>& listSdcMcp) {
  QRectF bounds;
  auto unite = [&bounds](QGraphicsItem* item) {
    if (!item) return;
    bounds = bounds.isNull() ? item->sceneBoundingRect() : bounds.united(item->sceneBoundingRect());
  };
  for (SdcMcp* mcp : listSdcMcp) {
    unite(mcp->getTesEllipseItemMcp());
    for (SdcBst* site : mcp->getListSdcBst()) unite(site->getTesEllipseItemBst());
  }
  return bounds;
}

bool rotateListSdcMcp(const QList<SdcMcp*>& listSdcMcp, double angle, bool checkCollision) {
  TesScene* scene = sceneOf(listSdcMcp);
  if (!scene) return false;
  transformGroup(scene, listSdcMcp, [angle](QGraphicsRectItem& frame) { frame.setRotation(frame.rotation() + angle); });
  if (checkCollision && collidingWithOtherEllipse(listSdcMcp)) {
    // The way back skips the collision test, which also ends the recursion after one step: a
    // refused turn of 90 is undone by one of -90.
    rotateListSdcMcp(listSdcMcp, -angle, false);
    return refuseCollision(QStringLiteral("rotate"));
  }
  return true;
}

// Mirroring is its own inverse: a point 30 to the right of the centre goes 30 to the left, and a
// second flip brings it back. The undo therefore calls the same function again.
bool flipListSdcMcp(const QList<SdcMcp*>& listSdcMcp, bool checkCollision) {
  TesScene* scene = sceneOf(listSdcMcp);
  if (!scene) return false;
  transformGroup(scene, listSdcMcp,
                 [](QGraphicsRectItem& frame) { frame.setTransform(QTransform::fromScale(-1, 1), true); });
  if (checkCollision && collidingWithOtherEllipse(listSdcMcp)) {
    flipListSdcMcp(listSdcMcp, false);
    return refuseCollision(QStringLiteral("flip"));
  }
  return true;
}

bool collidingWithOtherEllipse(const QList<SdcMcp*>& listSdcMcp) {
  if (listSdcMcp.isEmpty()) return false;
  TesScene* scene = sceneOf(listSdcMcp);
  if (!scene) {
    tes::diag::line(
        QStringLiteral("Error found at bool tgs::collidingWithOtherEllipse(const QList<SdcMcp *> & listSdcMcp) "));
    return true;
  }
  // The group's own ellipses and sites are left out of the test, so that a component touching its
  // own sites or a neighbour in the group does not count as a collision.
  QList<QGraphicsItem*> excluded;
  for (SdcMcp* mcp : listSdcMcp) {
    excluded.append(mcp->getTesEllipseItemMcp());
    for (SdcBst* site : mcp->getListSdcBst()) excluded.append(site->getTesEllipseItemBst());
  }
  for (SdcMcp* mcp : listSdcMcp)
    if (scene->isCollidingExcept(mcp->getTesEllipseItemMcp(), excluded)) return true;
  return false;
}

}  // namespace tgs
