/*
 * Turns a press on an ellipse of the complex into one of three gestures: a group move, a slide of
 * one ellipse, or a turn around a pivot. mousePressEvent runs the base first, then reads
 * pressedItem and chooses by the bonds that sdcCpx reports. The choice is kept in the two enabled
 * flags with sdcToMove, or in the pivot, rotating and group items that mouseMoveEvent turns.
 * Release clears the turn, and the collision slot bonds two free sites of different molecules.
 * Without sdcCpx only the base gestures remain.
 */
#include "modeler/scenes/tes_scene_cpx.h"

#include "common/diagnostics.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QSet>

namespace {

// Null for a component ellipse, so the collision checks that use it respond to sites alone.
SdcMol* molOf(TesEllipseItem* e) {
  TesEllipseItemBst* site = e ? e->toTesEllipseItemBst() : nullptr;
  return site && site->getSdcBst() ? site->getSdcBst()->getSdcMol() : nullptr;
}

void appendWithSites(QList<TesEllipseItem*>& list, SdcMcp* mcp) {
  if (mcp->getTesEllipseItemMcp()) list.append(mcp->getTesEllipseItemMcp());
  for (SdcBst* site : mcp->getListSdcBst())
    if (site->getTesEllipseItemBst()) list.append(site->getTesEllipseItemBst());
}

}  // namespace

TesSceneCpx::TesSceneCpx(QObject* parent) : TesScene(parent) {
  connect(this, &TesScene::tesEllipseItemCollided, this, &TesSceneCpx::onTesEllipseItemCollided);
  connect(this, &TesScene::sdcBstBstCpxAdded, this, [this] { bondMadeInGesture = true; });
}

TesSceneCpx::~TesSceneCpx() = default;

// Kept apart from what isReadOnly() answers: the lock makes mouseMoveEvent return at once and
// stops a press from recording a dragged free site, while presses and releases still run.
void TesSceneCpx::setReadOnly(bool value) { moveLocked = value; }
bool TesSceneCpx::isReadOnly() { return readOnlyAnswer; }
bool TesSceneCpx::isGroupMoveEnabled() { return groupMoveEnabled; }
bool TesSceneCpx::isEllipseDragEnabled() { return ellipseDragEnabled; }

bool TesSceneCpx::isSdcBstBound(SdcBst* site) { return sdcCpx && sdcCpx->isSdcBstBound(site); }

bool TesSceneCpx::hasBoundSdcBst(SdcMcp* component) {
  if (!component) return false;
  for (SdcBst* site : component->getListSdcBst())
    if (isSdcBstBound(site)) return true;
  return false;
}

QList<SdcMcp*> TesSceneCpx::getListSdcMcpToMove(Sdc* entity) {
  SdcMol* start = nullptr;
  if (entity && entity->isSdcBst() && entity->getParentSdc())
    start = entity->getParentSdc()->getParentSdc() ? entity->getParentSdc()->getParentSdc()->toSdcMol() : nullptr;
  else if (entity && entity->isSdcMcp())
    start = entity->getParentSdc() ? entity->getParentSdc()->toSdcMol() : nullptr;
  if (!start) return {};
  // Breadth-first walk from molecule to molecule over bonded sites. With bonds A-B and B-C, a
  // start in A yields the components of A, then B, then C. The site of B that leads back to A adds
  // nothing because A is already visited, which also ends the walk on rings.
  QSet<SdcMol*> visited{start};
  QList<SdcMcp*> result = start->getListSdcMcp();
  QList<SdcBst*> queue = start->getListSdcBst();
  QSet<SdcBst*> seen;
  int iterations = 0;
  while (!queue.isEmpty()) {
    // Stops after 10000 sites with a warning; the caller then gets the components gathered so far.
    if (iterations >= 10000) {
      tes::diag::warningLine(
          QStringLiteral("Warning at QList<SdcMcp *> TesSceneCpx::getListSdcMcpToMove(Sdc * sdc) %1").arg(iterations));
      break;
    }
    ++iterations;
    SdcBst* site = queue.takeFirst();
    if (seen.contains(site)) continue;
    seen.insert(site);
    SdcBst* partner = sdcCpx ? sdcCpx->getPartnerSdcBst(site) : nullptr;
    SdcMol* mol = partner ? partner->getSdcMol() : nullptr;
    if (!mol || visited.contains(mol)) continue;
    visited.insert(mol);
    result += mol->getListSdcMcp();
    queue += mol->getListSdcBst();
  }
  return result;
}

void TesSceneCpx::onTesEllipseItemCollided(TesEllipseItem* se1, TesEllipseItem* se2) {
  SdcMol* mol1 = molOf(se1);
  SdcMol* mol2 = molOf(se2);
  if (!mol1 || !mol2 || mol1 == mol2 || !sdcCpx) return;
  const QRectF r1 = se1->sceneBoundingRect();
  const QRectF r2 = se2->sceneBoundingRect();
  // Contact means centres no further apart than half of each width plus 1. Two sites 20 wide give
  // 21, so centres 21 apart may bond and 22 apart may not.
  const qreal limit = 1 + r1.width() / 2 + r2.width() / 2;
  if (QLineF(r1.center(), r2.center()).length() > limit) return;
  SdcBst* site1 = se1->toTesEllipseItemBst()->getSdcBst();
  SdcBst* site2 = se2->toTesEllipseItemBst()->getSdcBst();
  // A site takes part in at most one bond.
  if (sdcCpx->isSdcBstBound(site1) || sdcCpx->isSdcBstBound(site2)) return;
  addSdcBstBstCpx(site1, site2);
}

void TesSceneCpx::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  TesScene::mousePressEvent(event);
  draggedFreeSite = nullptr;
  bondMadeInGesture = false;
  if (!sdcCpx) return;
  groupMoveEnabled = false;
  sdcToMove = nullptr;
  ellipseDragEnabled = false;
  TesEllipseItem* e = pressedItem ? pressedItem->toTesEllipseItem() : nullptr;
  if (!e) return;
  TesEllipseItemBst* siteItem = e->toTesEllipseItemBst();
  SdcBst* site = siteItem ? siteItem->getSdcBst() : nullptr;
  if (siteItem && !isSdcBstBound(site) && !moveLocked) draggedFreeSite = siteItem;
  if (moveOnly) {
    if (siteItem && !isSdcBstBound(site)) {
      ellipseDragEnabled = true;  // slides along its component's border
    } else {
      groupMoveEnabled = true;
      sdcToMove = e->getSdc();
    }
    return;
  }
  if (siteItem) {
    if (isSdcBstBound(site)) {
      groupMoveEnabled = true;
      sdcToMove = site;
    } else {
      ellipseDragEnabled = true;
    }
    return;
  }
  pressComponent(e->toTesEllipseItemMcp());
}

void TesSceneCpx::pressComponent(TesEllipseItemMcp* component) {
  SdcMcp* q = component ? component->getSdcMcp() : nullptr;
  SdcMol* m = q ? q->getSdcMol() : nullptr;
  if (!m || q->getParentSdcCpx() != sdcCpx) return;
  // A molecule without exactly one bond has no single point to turn around, so it moves as a
  // group. The exception is an end component with one neighbour and no bound site, which can swing
  // without pulling on a bond.
  if (!sdcCpx->isSdcMolBoundOnce(m)) {
    if (q->getListAdjacentSdcMcp().size() == 1 && !hasBoundSdcBst(q)) {
      ellipseDragEnabled = true;  // swings around its one partner
    } else {
      groupMoveEnabled = true;
      sdcToMove = q;
    }
    return;
  }
  if (!sdcCpx->isSdcMcpBoundOnce(q)) {
    // The branch beyond q turns around the neighbour that leads to the bond.
    SdcMcp* pivot = nullptr;
    for (SdcMcp* n : q->getListAdjacentSdcMcp())
      if (n && sdcCpx->reachesBoundSdcMcp(n, q)) {
        pivot = n;
        break;
      }
    if (!pivot) {
      tes::diag::line(
          QStringLiteral("Error found at void TesSceneCpx::mousePressEvent(QGraphicsSceneMouseEvent * mouseEvent)"));
      return;
    }
    pivotItem = pivot->getTesEllipseItemMcp();
    rotatingItem = component;
    groupItems.clear();
    // Gathers q and what lies beyond it, seen from the pivot. In a chain P-Q-R-S with the bond on
    // P, a press on R gives pivot Q and group R, S. The pivot counts as reached from the start, so
    // the walk cannot cross it, and the index loop stays valid while branch grows.
    QList<SdcMcp*> branch{q};
    QSet<SdcMcp*> reached{q, pivot};
    for (int i = 0; i < branch.size(); ++i) {
      appendWithSites(groupItems, branch.at(i));
      for (SdcMcp* next : branch.at(i)->getListAdjacentSdcMcp())
        if (next && !reached.contains(next)) {
          reached.insert(next);
          branch.append(next);
        }
    }
    return;
  }
  // q carries the molecule's one bond: the molecule turns around it.
  pivotItem = nullptr;
  rotatingItem = component;
  groupItems.clear();
  for (SdcMcp* mcp : m->getListSdcMcp())
    if (mcp->getTesEllipseItemMcp()) groupItems.append(mcp->getTesEllipseItemMcp());
  for (SdcBst* s : m->getListSdcBst())
    if (s->getTesEllipseItemBst()) groupItems.append(s->getTesEllipseItemBst());
  // The bound site stays in place as the pivot, so it must leave the group it was just added to.
  // If it has no ellipse, pivotItem stays null and mouseMoveEvent turns nothing.
  const QList<SdcBst*> bound = sdcCpx->getListBoundSdcBst(q);
  if (!bound.isEmpty() && bound.first()->getTesEllipseItemBst()) {
    pivotItem = bound.first()->getTesEllipseItemBst();
    groupItems.removeAll(pivotItem);
  }
}

void TesSceneCpx::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (moveLocked) return;
  TesScene::mouseMoveEvent(event);
  if (!sdcCpx) return;
  if (pivotItem && rotatingItem && !groupItems.isEmpty())
    rotateAroundPivot(pivotItem, rotatingItem, groupItems, event->lastScenePos(), event->scenePos());
  SdcMol* mol1 = molOf(collidedItem1);
  SdcMol* mol2 = molOf(collidedItem2);
  if (!isInUse() && mol1 && mol2 && mol1 != mol2) {
    collidedItem1->setHighlighted(true);
    collidedItem2->setHighlighted(true);
  }
}

void TesSceneCpx::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  // Read before the base release ends the gesture, whereas bondMadeInGesture is read afterwards
  // because the bond is made during that call.
  const bool moved = !pressedWithoutMove;
  // The base ends the gesture, making the bond of two sites in contact.
  TesScene::mouseReleaseEvent(event);
  pivotItem = nullptr;
  rotatingItem = nullptr;
  groupItems.clear();
  const bool missed = moved && !bondMadeInGesture && siteLeftBehind(event->scenePos());
  draggedFreeSite = nullptr;
  if (missed) emit siteDragEndedWithoutBond();
}

bool TesSceneCpx::siteLeftBehind(const QPointF& releasePos) const {
  if (!draggedFreeSite || !draggedFreeSite->scene()) return false;
  const QRectF site = draggedFreeSite->sceneBoundingRect();
  // More than one full width from the centre counts as left behind: for a site 20 wide, a release
  // 25 away does, 15 away does not.
  return QLineF(site.center(), releasePos).length() > site.width();
}
