/*
 * Places, links, moves and removes the ellipses of components and sites, and turns mouse events
 * into clicks, drags and a context menu. Placing and dragging both step outwards along a ray from
 * a reference ellipse until the two no longer touch, then ask isCollidingExcept about the other
 * ellipses. That check also notes the colliding pair, which the release reports. In an editable
 * scene a left press sets pressedItem and dragReference, moves act on them and the release clears
 * them. The hooks for dragging ellipses and groups answer false here, so both drags stay off
 * unless they are overridden.
 */
#include "modeler/scenes/tes_scene.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_line_item_mcp_mcp.h"
#include "modeler/scenes/tes_rect_item.h"

#include <QAction>
#include <QColorDialog>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLineF>
#include <QMenu>
#include <QPainterPath>
#include <QtMath>

namespace {

// In scene units: a smaller step ends closer to touching but costs more collision tests.
constexpr qreal distanceStep = 0.1;

// Distances min, min + 0.1, ... while not beyond max, counted in whole steps
// so that rounding never drops the last one.
template <typename Visit>
bool forEachDistance(qreal min, qreal max, Visit visit) {
  for (int i = 0;; ++i) {
    const qreal d = min + i * distanceStep;
    // From 5 to 5.3 the visits are 5, 5.1, 5.2 and 5.3, even if the last sum comes out a hair too
    // large. A max below min gives no visit. After a false result the item stays at the last
    // distance tried, so callers must put it back themselves.
    if (d > max + 1e-9) return false;
    if (visit(d)) return true;
  }
}

QPainterPath ellipsePath(const QRectF& r) {
  QPainterPath path;
  path.addEllipse(r);
  return path;
}

// The ellipse around e's scene centre, one unit wider on every side.
QPainterPath grownEllipsePath(TesEllipseItem* e) {
  // A 10 by 10 ellipse gets radii of 6, so anything less than one unit away intersects it.
  const QRectF r = e->sceneBoundingRect();
  QPainterPath path;
  path.addEllipse(r.center(), r.width() / 2 + 1, r.height() / 2 + 1);
  return path;
}

QPointF centreOf(QGraphicsItem* item) { return item->sceneBoundingRect().center(); }

}  // namespace

TesScene::TesScene(QObject* parent) : QGraphicsScene(parent) {
  // With a fixed rectangle around the origin the scene's extent does not grow as items move
  // outwards.
  setSceneRect(-1000, -1000, 2000, 2000);
  showRelatedMliAction = new QAction(QStringLiteral("Show predefined interactions"), this);
  connect(showRelatedMliAction, &QAction::triggered, this, &TesScene::slot_showRelatedMli);
}

TesScene::~TesScene() = default;

void TesScene::setSdc(Sdc* entity) { sdc = entity; }
// The context menu follows this flag: read-only switches it off, and editable switches it on
// again.
void TesScene::setReadOnly(bool value) {
  readOnly = value;
  contextMenuEnabled = !value;
}
void TesScene::setInUse(bool value) { inUse = value; }
bool TesScene::isInUse() { return inUse; }
bool TesScene::isTesScene() { return true; }
TesScene* TesScene::toTesScene() { return this; }
bool TesScene::isTesSceneMol() { return false; }
TesSceneMol* TesScene::toTesSceneMol() { return nullptr; }
bool TesScene::isTesSceneMli() { return false; }
TesSceneMli* TesScene::toTesSceneMli() { return nullptr; }
bool TesScene::isContextMenuEnabled() { return contextMenuEnabled; }
bool TesScene::isReadOnly() { return readOnly; }
bool TesScene::isGroupMoveEnabled() { return false; }
bool TesScene::isEllipseDragEnabled() { return false; }
bool TesScene::isDragKeptOnCollision() { return false; }
bool TesScene::isEllipseDraggable(TesEllipseItem*) { return true; }
bool TesScene::isNoGItemPressed() { return pressedItem == nullptr; }
bool TesScene::isLayoutLocked() { return layoutLocked; }
void TesScene::setSceneMode(int) {}
QList<SdcMcp*> TesScene::getListSdcMcpToMove(Sdc* entity) { return entity ? entity->getListSdcMcp() : QList<SdcMcp*>(); }

// ---- item creation and removal ----

TesEllipseItemMcp* TesScene::addSdcMcp(QGraphicsEllipseItem* templateItem, QGraphicsEllipseItem* reference) {
  // With a reference ellipse the new one is placed beside it, and linked if the reference is a
  // component; null means no angle had room. Without one it goes to the origin of an empty scene
  // or to the right of what is drawn.
  auto* ellipse = new TesEllipseItemMcp();
  if (templateItem) ellipse->copyShapeOf(templateItem);
  // It joins the scene before it is placed, since the placement tests it against the scene's
  // items.
  addItem(ellipse);
  const QRectF own = ellipse->boundingRect();
  if (TesEllipseItem* ref = TesGItem::castToTesEllipseItem(reference)) {
    if (!attachBeside(ellipse, ref)) {
      ellipse->hide();
      removeItem(ellipse);
      delete ellipse;  // nobody refers to it yet
      return nullptr;
    }
    if (TesEllipseItemMcp* refMcp = ref->toTesEllipseItemMcp()) linkSdcMcpItems(ellipse, refMcp);
    return ellipse;
  }
  // The new ellipse is already counted, so fewer than two items means the scene was empty before.
  if (items().size() < 2) {
    ellipse->setPos(-own.width() / 2, -own.height() / 2);
  } else {
    const QRectF all = getItemsBoundingRect();
    ellipse->setPos(all.right() + 10, all.center().y() - own.height() / 2);
    tes::diag::warningLine(
        QStringLiteral("Warning at SdcMcp * TesScene::addSdcMcp(QGraphicsEllipseItem * referenceItem, SdcMcp * "
                       "sdcMcpToAttach)"));
  }
  return ellipse;
}

TesEllipseItemBst* TesScene::addSdcBst(TesEllipseItemMcp* component) {
  if (!component) return nullptr;
  auto* site = new TesEllipseItemBst();
  site->setRect(0, 0, 10, 10);
  addItem(site);
  site->setPos(component->scenePos());
  if (!attachBeside(site, component)) {
    site->hide();
    removeItem(site);
    delete site;  // nobody refers to it yet
    return nullptr;
  }
  // The search sets scene coordinates, so the site is placed as a top-level item and only then
  // made a child. setParentItem keeps the local position as it is; without the conversion the site
  // would jump by the component's own position.
  const QPointF at = site->scenePos();
  site->setParentItem(component);
  site->setPos(component->mapFromScene(at));
  site->setBrush(component->brush());
  return site;
}

// Puts the ellipse exactly where the caller says, with no search for room and no collision test.
TesEllipseItemMcp* TesScene::addSdcMcpAtRect(const QRectF& r) {
  auto* ellipse = new TesEllipseItemMcp();
  ellipse->setRect(0, 0, r.width(), r.height());
  addItem(ellipse);
  ellipse->setPos(r.topLeft());
  return ellipse;
}

TesEllipseItemBst* TesScene::addSdcBstAtRect(const QRectF& r, TesEllipseItemMcp* component) {
  auto* site = new TesEllipseItemBst();
  site->setRect(0, 0, r.width(), r.height());
  // Parenting also brings the site into the component's scene, and it makes the position below
  // relative to the component, so the rectangle must be in the component's coordinates.
  site->setParentItem(component);
  site->setPos(r.topLeft());
  return site;
}

// A link is drawn as two halves, one for each ellipse, that meet at a shared attach point. Each
// half runs from its ellipse's centre and is given in that ellipse's coordinates, so the same
// scene point is mapped separately for each.
void TesScene::linkSdcMcpItems(TesEllipseItemMcp* item1, TesEllipseItemMcp* item2) {
  const QPointF attach = getAttachScenePoint(item1, item2);
  auto makeHalf = [&](TesEllipseItemMcp* item) {
    auto* half = new TesLineItemMcpMcp();
    addItem(half);
    half->setTesEllipseItemMcp(item);
    half->setLine(QLineF(item->rect().center(), item->mapFromScene(attach)));
    return half;
  };
  TesLineItemMcpMcp* half1 = makeHalf(item1);
  TesLineItemMcpMcp* half2 = makeHalf(item2);
  // removeSdcMcp follows this partner to take out both halves together.
  half1->setPartner(half2);
}

SdcBstBstCpx* TesScene::addSdcBstBstCpx(SdcBst* site1, SdcBst* site2) {
  // Both sites must already be drawn, because the bond's line is built on their ellipses.
  if (!site1 || !site2 || !site1->getTesEllipseItemBst() || !site2->getTesEllipseItemBst()) return nullptr;
  auto* line = new TesLineItemBstBstCpx(true);
  addItem(line);
  line->addTesEllipseItemBst(site1->getTesEllipseItemBst());
  line->addTesEllipseItemBst(site2->getTesEllipseItemBst());
  line->updateBstPos();
  // The bond outlives its line (the editors hide lines, never the bond) but
  // not the drawing it belongs to.
  SdcBstBstCpx* pair = line->getSdcBstBst()->toSdcBstBstCpx();
  pair->setParent(this);
  emit sdcBstBstCpxAdded(pair);
  return pair;
}

// Takes the site out of the drawing without deleting it: after removeItem the scene no longer owns
// the ellipse. A site that is not drawn in this scene is left alone.
void TesScene::removeSdcBst(SdcBst* site) {
  TesEllipseItemBst* ellipse = site ? site->getTesEllipseItemBst() : nullptr;
  if (!ellipse || ellipse->scene() != this) return;
  ellipse->hide();
  ellipse->setParentItem(nullptr);
  removeItem(ellipse);
}

void TesScene::removeSdcMcp(SdcMcp* component) {
  TesEllipseItemMcp* ellipse = component ? component->getTesEllipseItemMcp() : nullptr;
  if (!ellipse || ellipse->scene() != this) return;
  auto takeOut = [this](TesLineItemMcpMcp* half) {
    // A half that has already left this scene, or a missing partner, is skipped.
    if (!half || half->scene() != this) return;
    half->hide();
    half->setParentItem(nullptr);
    removeItem(half);
  };
  for (TesLineItemMcpMcp* half : ellipse->getListTesLineItemMcpMcp()) {
    // The partner belongs to the neighbour's ellipse, so it would be left behind if only this
    // component's items went.
    takeOut(half->getPartner());
    takeOut(half);
  }
  ellipse->hide();
  removeItem(ellipse);
}

void TesScene::removeAllItems() {
  // items() returns a list of its own, so removing while looping is fine. The items leave the
  // scene but are not deleted.
  for (QGraphicsItem* item : items()) {
    if (item->scene() != this) continue;  // went with its parent
    item->hide();
    removeItem(item);
  }
}

// ---- lookups ----

TesGItem* TesScene::getGItemAt(const QPointF& p) {
  // Kind comes before stacking order: an ellipse wins over a line and a line over a rectangle,
  // even when the rectangle lies on top.
  if (TesEllipseItem* e = getEllipseItemAt(p)) return e;
  if (TesGItem* line = getLineItemAt(p)) return line;
  return getRectItemAt(p);
}

TesEllipseItem* TesScene::getEllipseItemAt(const QPointF& p) {
  TesEllipseItem* found = nullptr;
  int seen = 0;
  for (QGraphicsItem* item : items(p)) {
    if (!TesGItem::castToTesEllipseItemMcp(item) && !TesGItem::castToTesEllipseItemBst(item)) continue;
    found = TesGItem::castToTesEllipseItem(item);
    // The list runs from the topmost item down and the loop stops at the second ellipse, so where
    // two overlap the lower one is the answer.
    if (++seen == 2) break;
  }
  return found;
}

TesGItem* TesScene::getLineItemAt(const QPointF& p) {
  for (QGraphicsItem* item : items(p))
    if (TesLineItem* line = TesGItem::castToTesLineItem(item)) return line;
  return nullptr;
}

TesGItem* TesScene::getRectItemAt(const QPointF& p) {
  for (QGraphicsItem* item : items(p))
    if (TesRectItem* rect = TesGItem::castToTesRectItem(item)) return rect;
  return nullptr;
}

QRectF TesScene::getItemsBoundingRect() {
  QRectF all;
  for (QGraphicsItem* item : items()) all = all.isNull() ? item->sceneBoundingRect() : all.united(item->sceneBoundingRect());
  return all.isNull() ? QRectF(0, 0, 0, 0) : all;
}

QPointF TesScene::getFreeScenePos(qreal margin) {
  if (items().isEmpty()) return QPointF(0, 0);
  const QRectF all = getItemsBoundingRect();
  // With a right edge at 40 and a margin of 10 this gives x = 50, level with the middle of the
  // drawing.
  return QPointF(all.right() + margin, all.center().y());
}

// Picks the ellipse a drag has to stay next to: a site keeps to its component, a component to its
// only linked neighbour. With no link, or with several, there is none, since circling one
// neighbour would tear the component from the others.
TesEllipseItem* TesScene::getDragReference(TesEllipseItem* item) {
  if (!item) return nullptr;
  if (TesEllipseItemBst* site = item->toTesEllipseItemBst()) {
    SdcMcp* mcp = site->getSdcBst() ? site->getSdcBst()->getSdcMcp() : nullptr;
    return mcp ? mcp->getTesEllipseItemMcp() : nullptr;
  }
  if (TesEllipseItemMcp* component = item->toTesEllipseItemMcp()) {
    const QList<TesEllipseItemMcp*> linked = component->getListLinkedTesEllipseItemMcp();
    if (linked.size() == 1) return linked.first();
  }
  return nullptr;
}

void TesScene::setViewDragMode(bool on) {
  if (views().size() != 1) return;
  views().first()->setDragMode(on ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
}

// ---- geometry ----

bool TesScene::attachBeside(TesEllipseItem* item, TesEllipseItem* reference, qreal startAngle, qreal step) {
  // Tries angles from startAngle downwards, which is clockwise on screen, through less than a full
  // turn; a step of 15 gives 24 tries. A step of zero or less would never end the loop.
  if (!item || !reference || step <= 0) return false;
  if (Sdc* refSdc = reference->getSdc()) {
    if (item->isTesEllipseItemBst()) {
      // Turns the first try away from places probably taken: with two children the search starts
      // 210 degrees further on. As 105 does not divide 360, the start repeats only after 24
      // children.
      startAngle -= 105 * refSdc->getListChildSdc().size();
    } else if (SdcMcp* refMcp = refSdc->toSdcMcp()) {
      startAngle -= 15 * refMcp->getListAdjacentSdcMcp().size();
    }
  }
  for (int i = 0; startAngle - i * step > startAngle - 360; ++i)
    if (tryAttachAtAngle(item, reference, startAngle - i * step)) return true;
  return false;
}

bool TesScene::tryAttachAtAngle(TesEllipseItem* item, TesEllipseItem* reference, qreal angle) {
  // Works in scene coordinates and takes the item's rectangle to start at its origin, so the item
  // must have no parent at this point.
  const QPointF m = centreOf(reference);
  const QSizeF size = item->sceneBoundingRect().size();
  const QPointF old = item->pos();
  const qreal rad = qDegreesToRadians(angle);
  const bool placed = forEachDistance(getMinCenterDistance(item, reference), getMaxCenterDistance(item, reference),
                                      [&](qreal d) {
                                        item->setPos(m.x() + d * qCos(rad) - size.width() / 2,
                                                     m.y() - d * qSin(rad) - size.height() / 2);
                                        return !reference->collidesWithItem(item, Qt::IntersectsItemShape);
                                      });
  // The steps test the reference alone; the other ellipses are tested once, at the nearest
  // distance that clears it. If one is in the way, the angle is given up rather than searched
  // further out.
  if (placed && !isCollidingExcept(item, {})) return true;
  item->setPos(old);
  return false;
}

// Moves the item to the target's direction, as near to the reference as it can be without
// touching. The result is true for a collision, not for success; false can also mean that nothing
// moved, as when no distance fits.
bool TesScene::dragAroundReference(TesEllipseItem* item, TesEllipseItem* reference, const QPointF& target) {
  const QPointF m = centreOf(reference);
  const QPointF old = item->pos();
  QLineF line(m, target);
  // No direction to drag in when the target is the reference's centre.
  if (line.length() <= 0) return false;
  const QRectF own = item->boundingRect();
  // A drag may search one unit further out than the first placement does.
  const bool found = forEachDistance(getMinCenterDistance(item, reference), getMaxCenterDistance(item, reference) + 1,
                                     [&](qreal d) {
                                       line.setLength(d);
                                       QPointF p = line.p2() - QPointF(own.width() / 2, own.height() / 2);
                                       // A site is a child of its component, so its position has
                                       // to be in the component's coordinates.
                                       if (item->parentItem() == reference) p = reference->mapFromScene(p);
                                       item->setPos(p);
                                       return !reference->collidesWithItem(item, Qt::IntersectsItemShape);
                                     });
  // Asked before any restoring, so the pair noted is the one at the position the mouse wanted.
  const bool collided = isCollidingExcept(item, {});
  if (found && !collided) {
    if (TesEllipseItemMcp* component = item->toTesEllipseItemMcp()) component->updateLinkLines();
  } else {
    item->setPos(old);
  }
  return collided;
}

bool TesScene::rotateAroundPivot(TesEllipseItem* pivot, TesEllipseItem* rotating, const QList<TesEllipseItem*>& group,
                                 const QPointF& lastScenePos, const QPointF& scenePos) {
  // Lets the mouse step choose a new direction from the pivot, pulls the rotating ellipse to the
  // nearest distance that clears the pivot, and shifts the rest of the group by the same vector.
  // The group is moved, not turned.
  const bool pivotWasChild = pivot->parentItem() == rotating;
  const QPointF pivotScenePos = pivot->scenePos();
  // As a child the pivot would travel with the ellipse that is meant to circle it, so it is
  // detached for the duration.
  if (pivotWasChild) {
    pivot->setParentItem(nullptr);
    pivot->setPos(pivotScenePos);
  }
  const QPointF before = rotating->pos();
  rotating->moveBy(scenePos.x() - lastScenePos.x(), scenePos.y() - lastScenePos.y());
  QPointF shift;
  QLineF line(centreOf(pivot), centreOf(rotating));
  if (line.length() > 0) {
    const QRectF own = rotating->boundingRect();
    const bool found = forEachDistance(getMinCenterDistance(pivot, rotating),
                                       getMaxCenterDistance(pivot, rotating) + 1, [&](qreal d) {
                                         line.setLength(d);
                                         rotating->setPos(line.p2() - QPointF(own.width() / 2, own.height() / 2));
                                         return !pivot->collidesWithItem(rotating, Qt::IntersectsItemShape);
                                       });
    if (found) shift = rotating->pos() - before;
  }
  // No shift means no usable distance was found, or no net movement; the trial move is taken back.
  if (shift.isNull()) rotating->setPos(before);
  // The rotating ellipse has already moved, and sites follow as children of their components, so
  // both are skipped.
  for (TesEllipseItem* member : group)
    if (member != rotating && member->isTesEllipseItemMcp()) member->moveBy(shift.x(), shift.y());
  bool collided = false;
  for (TesEllipseItem* member : group)
    if ((collided = isGroupMemberColliding(member, group))) break;
  if (!collided) {
    for (TesEllipseItem* member : group)
      if (TesEllipseItemMcp* component = member->toTesEllipseItemMcp()) component->updateLinkLines();
    if (TesEllipseItemMcp* component = pivot->toTesEllipseItemMcp()) component->updateLinkLines();
  } else {
    // This loop also takes back the rotating ellipse's own move, so the group must contain it.
    for (TesEllipseItem* member : group)
      if (member->isTesEllipseItemMcp()) member->moveBy(-shift.x(), -shift.y());
  }
  if (pivotWasChild) {
    pivot->setParentItem(rotating);
    // The rotating ellipse may have moved, so the pivot's old scene position is converted afresh
    // to keep it in place.
    pivot->setPos(rotating->mapFromScene(pivotScenePos));
  }
  // True also after an undone move; the result does not tell whether the group moved.
  return true;
}

// All or nothing: every drawn component moves by delta, and one collision moves them all back.
// Components without an ellipse are skipped, and an empty list counts as success.
bool TesScene::moveSdcMcpItems(const QList<SdcMcp*>& components, const QPointF& delta) {
  QList<TesEllipseItemMcp*> ellipses;
  QList<QGraphicsItem*> excluded;
  for (SdcMcp* mcp : components) {
    TesEllipseItemMcp* e = mcp ? mcp->getTesEllipseItemMcp() : nullptr;
    if (!e) continue;
    ellipses.append(e);
    excluded.append(e);
  }
  for (TesEllipseItemMcp* e : ellipses) e->moveBy(delta.x(), delta.y());
  bool collided = false;
  for (TesEllipseItemMcp* e : ellipses)
    if ((collided = isCollidingExcept(e, excluded))) break;
  if (!collided) {
    // Told only once the move stands, so no notification goes out for a position that is taken
    // back.
    for (TesEllipseItemMcp* e : ellipses) e->notifyPosChanged();
    return true;
  }
  for (TesEllipseItemMcp* e : ellipses) e->moveBy(-delta.x(), -delta.y());
  return false;
}

bool TesScene::isCollidingExcept(TesEllipseItem* e, const QList<QGraphicsItem*>& excluded) {
  // Three tests in turn: overlap with another ellipse, the same for the component's own sites, and
  // the one-unit gap within a molecule. Only overlap notes the pair, so a gap that is too narrow
  // answers true without naming the two.
  if (!e) return false;
  for (QGraphicsItem* other : collidingItems(e, Qt::IntersectsItemShape)) {
    if (!TesGItem::castToTesEllipseItemMcp(other) && !TesGItem::castToTesEllipseItemBst(other)) continue;
    // A component's own sites do not count against it, but a site overlapping its component does.
    if (excluded.contains(other) || other->parentItem() == e) continue;
    collidedItem1 = e;
    collidedItem2 = TesGItem::castToTesEllipseItem(other);
    return true;
  }
  TesEllipseItemMcp* component = e->toTesEllipseItemMcp();
  SdcMcp* mcp = component ? component->getSdcMcp() : nullptr;
  if (mcp) {
    for (SdcBst* site : mcp->getListSdcBst())
      if (site->getTesEllipseItemBst() && isCollidingExcept(site->getTesEllipseItemBst(), excluded)) return true;
  }
  // Sites keep one unit away from the other components of their own molecule.
  TesEllipseItemBst* siteItem = e->toTesEllipseItemBst();
  if (SdcBst* site = siteItem ? siteItem->getSdcBst() : nullptr) {
    SdcMol* mol = site->getSdcMol();
    const QPainterPath grown = grownEllipsePath(e);
    for (QGraphicsItem* item : items()) {
      TesEllipseItemMcp* other = TesGItem::castToTesEllipseItemMcp(item);
      // A site sits right beside its own component, so the gap is not asked for there. Components
      // of other molecules may also come closer than one unit, as long as they do not overlap.
      if (!other || excluded.contains(item) || other->getSdcMcp() == site->getSdcMcp()) continue;
      if (!other->getSdcMcp() || other->getSdcMcp()->getSdcMol() != mol) continue;
      if (grown.intersects(ellipsePath(other->sceneBoundingRect()))) return true;
    }
  }
  // The same gap seen from the other side: a moving component may come too near a resting site of
  // its molecule.
  if (mcp) {
    SdcMol* mol = mcp->getSdcMol();
    const QPainterPath grown = grownEllipsePath(e);
    for (QGraphicsItem* item : items()) {
      TesEllipseItemBst* other = TesGItem::castToTesEllipseItemBst(item);
      SdcBst* otherSite = other ? other->getSdcBst() : nullptr;
      if (!otherSite || excluded.contains(item) || otherSite->getSdcMcp() == mcp) continue;
      if (otherSite->getSdcMol() != mol) continue;
      if (grown.intersects(ellipsePath(other->sceneBoundingRect()))) return true;
    }
  }
  return false;
}

// Members move together, so contact with another member's ellipse is ignored.
bool TesScene::isGroupMemberColliding(TesEllipseItem* e, const QList<TesEllipseItem*>& group) {
  QList<QGraphicsItem*> excluded;
  for (TesEllipseItem* member : group) excluded.append(member);
  return isCollidingExcept(e, excluded);
}

QLineF TesScene::lineToSiteRim(const QPointF& p, TesEllipseItemBst* site) {
  QLineF line(p, centreOf(site));
  // Takes the site as round: a line of 30 to a site 10 wide is cut to 25, ending on the rim. A
  // start inside the site leaves nothing to draw and gives a null line.
  const qreal half = site->boundingRect().width() / 2;
  const qreal length = line.length();
  if (length <= half) return QLineF();
  line.setLength(length - half);
  return line;
}

TesEllipseItemBst* TesScene::pressedSite() {
  return pressedItem ? pressedItem->toTesEllipseItemBst() : nullptr;
}

TesEllipseItemMcp* TesScene::pressedComponent() {
  return pressedItem ? pressedItem->toTesEllipseItemMcp() : nullptr;
}

// ---- mouse protocol ----

void TesScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  if (isReadOnly()) {
    // Read-only scenes only pan; the press picks no item.
    if (isNoGItemPressed()) setViewDragMode(true);
    QGraphicsScene::mousePressEvent(event);
    return;
  }
  pressedWithoutMove = true;
  changeSignalled = false;
  if (event->buttons() & Qt::LeftButton) {
    pressScenePos = event->scenePos();
    pressedItem = getGItemAt(pressScenePos);
    if (TesEllipseItem* e = pressedItem ? pressedItem->toTesEllipseItem() : nullptr) {
      dragReference = getDragReference(e);
      // Kept so the ellipse does not jump its centre to the cursor on the first move.
      pressOffset = pressScenePos - centreOf(e);
    }
    collidedItem1 = collidedItem2 = nullptr;
    // The view looks at its drag mode after the scene has handled the press, so this same press
    // starts the panning.
    if (isNoGItemPressed()) setViewDragMode(true);
  }
  QGraphicsScene::mousePressEvent(event);
}

void TesScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  // Leaves before pressedWithoutMove is cleared, so in a locked layout a press and release still
  // count as a click even if the mouse moved between them.
  if (isReadOnly() || isLayoutLocked()) {
    QGraphicsScene::mouseMoveEvent(event);
    return;
  }
  pressedWithoutMove = false;
  if (!(event->buttons() & Qt::LeftButton)) {
    QGraphicsScene::mouseMoveEvent(event);
    return;
  }
  // Sent at most once per press, before the move is tried, so a refused drag announces a change
  // too.
  if (!changeSignalled && !items().isEmpty() && pressedItem) {
    changeSignalled = true;
    emit signal_changed();
  }
  TesEllipseItem* e = pressedItem ? pressedItem->toTesEllipseItem() : nullptr;
  if (isEllipseDragEnabled() && dragReference && e && isEllipseDraggable(e)) {
    // Shrinks the grab offset by one unit per move and axis, so the ellipse's centre drifts under
    // the cursor: 3 becomes 2, then 1, then 0.
    auto towardsZero = [](qreal v) { return qAbs(v) <= 1 ? 0.0 : v - (v > 0 ? 1 : -1); };
    pressOffset = QPointF(towardsZero(pressOffset.x()), towardsZero(pressOffset.y()));
    const bool collided = dragAroundReference(e, dragReference, event->scenePos() - pressOffset);
    if (!collided) {
      e->notifyPosChanged();
    } else if (!isDragKeptOnCollision()) {
      // Ends the drag at the collision; the noted pair stays for the release to report.
      pressedItem = nullptr;
      dragReference = nullptr;
    }
  }
  // Steps are relative to the last event, and a refused one ends the group move until sdcToMove is
  // set again.
  if (isGroupMoveEnabled() && sdcToMove) {
    if (moveSdcMcpItems(getListSdcMcpToMove(sdcToMove), event->scenePos() - event->lastScenePos()))
      emit signal_moved();
    else
      sdcToMove = nullptr;
  }
  QGraphicsScene::mouseMoveEvent(event);
}

void TesScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (isReadOnly()) {
    setViewDragMode(false);
    QGraphicsScene::mouseReleaseEvent(event);
    return;
  }
  // A press counts as a click only if no move was handled in between.
  if (pressedWithoutMove) {
    if (pressedItem)
      emit tesGItemClicked(pressedItem);
    else
      emit noGItemClicked();
  }
  sdcToMove = nullptr;
  pressedItem = nullptr;
  dragReference = nullptr;
  if (collidedItem1) collidedItem1->setHighlighted(false);
  if (collidedItem2) collidedItem2->setHighlighted(false);
  // The pair is sent before it is cleared, and after its highlight is gone.
  if (collidedItem1) emit tesEllipseItemCollided(collidedItem1, collidedItem2);
  collidedItem1 = collidedItem2 = nullptr;
  setViewDragMode(false);
  // The release that follows a double click finds this false and so adds no extra click.
  pressedWithoutMove = false;
  changeSignalled = false;
  QGraphicsScene::mouseReleaseEvent(event);
}

void TesScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  if (isReadOnly()) return;
  if (event->buttons() & Qt::LeftButton) {
    if (TesGItem* item = getGItemAt(event->scenePos())) emit tesGItemDoubleClicked(item);
  }
  QGraphicsScene::mouseDoubleClickEvent(event);
}

QAction* TesScene::runMenu(QMenu& menu, const QPoint& screenPos) {
  // A menuRunner, when set, replaces the blocking menu, and the action it returns is used instead.
  return menuRunner ? menuRunner(menu, screenPos) : menu.exec(screenPos);
}

void TesScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
  if (!isContextMenuEnabled()) return;
  TesEllipseItem* e = getEllipseItemAt(event->scenePos());
  Sdc* entity = e ? e->getSdc() : nullptr;
  SdcMol* mol = entity ? entity->getSdcMol() : nullptr;
  if (!mol) return;
  // Clears highlighting from the root down first, then marks the molecule the menu is about.
  if (Sdc* root = mol->getRootSdc()) root->setHighlight(false);
  mol->setHighlight(true, true);
  const QString molId = mol->getProperty(SdcKey::orvixId);
  QMenu menu;
  showRelatedMliAction->setData(molId);
  // Enabled only with a database open that lists at least one interaction for this molecule.
  showRelatedMliAction->setEnabled(Tes::dbModel && !Tes::dbModel->molGetMliOrvixIds(molId).isEmpty());
  // The scene owns this action, so it outlives the local menu.
  menu.addAction(showRelatedMliAction);
  runMenu(menu, event->screenPos());
  // The menu blocks until it closes, so the highlight lasts just as long as the choice.
  mol->setHighlight(false);
}

void TesScene::changeMolColor(const QPointF& p) {
  TesEllipseItem* e = getEllipseItemAt(p);
  if (!e) {
    tes::diag::line(QStringLiteral("Error found at void TesScene::changeMolColor(const QPointF & p)"));
    return;
  }
  SdcMol* mol = e->getSdc() ? e->getSdc()->getSdcMol() : nullptr;
  if (!mol) {
    tes::diag::warningLine(QStringLiteral("Mol not found at void TesScene::changeMolColor(const QPointF & p)"));
    return;
  }
  const QColor old = mol->getMolColor();
  QWidget* parent = views().isEmpty() ? nullptr : views().first();
  const QString title = QStringLiteral("Select Color");
  QColor chosen = colorChooser ? colorChooser(old, parent, title) : QColorDialog::getColor(old, parent, title);
  // A cancelled dialog returns an invalid colour; the old one is then set again.
  if (!chosen.isValid()) chosen = old;
  mol->setMolColor(chosen.name());
}

void TesScene::slotChangeMolColor() {
  // sender() is null when the slot is called directly, and then nothing happens. The action's data
  // carries the scene point to look at.
  auto* action = qobject_cast<QAction*>(sender());
  if (!action) return;
  changeMolColor(action->data().toPointF());
}

void TesScene::slot_setSceneMode(int mode) { setSceneMode(mode); }

void TesScene::slot_showRelatedMli() {
  // The data is the molecule id that contextMenuEvent stored before showing the menu.
  auto* action = qobject_cast<QAction*>(sender());
  if (!action) return;
  // The main window has no view of a molecule's interactions yet; the
  // request is passed on as the scene's signal for whoever shows them.
  emit signal_showMolRelatedMli(action->data().toString());
}
