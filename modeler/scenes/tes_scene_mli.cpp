/*
 * Draws an interaction by dragging a line from a site of one molecule to a site of another, moves
 * molecules whole, and offers a menu leading to related records. setSceneMode() switches between
 * this drawing mode and dragging single ellipses. When drawing, a press starts connectionLine,
 * moves seek a targetItem, and release either emits the finished line or deletes it.
 * connectionLine is set only during such a drag; whether a pair already exists is asked of the
 * scene's entity.
 */
#include "modeler/scenes/tes_scene_mli.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"

#include <QAction>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>

namespace {

SdcMol* molOf(TesEllipseItemBst* site) { return site && site->getSdcBst() ? site->getSdcBst()->getSdcMol() : nullptr; }

}  // namespace

TesSceneMli::TesSceneMli(QObject* parent) : TesScene(parent) {
  setSceneType(2);
  // Owned by the scene, so the action outlives each menu it is shown in.
  showRelatedCpxAction = new QAction(QStringLiteral("Show related complexes"), this);
  connect(showRelatedCpxAction, &QAction::triggered, this, &TesSceneMli::slot_showRelatedCpx);
}

TesSceneMli::~TesSceneMli() = default;

bool TesSceneMli::isTesSceneMli() { return true; }
TesSceneMli* TesSceneMli::toTesSceneMli() { return this; }
bool TesSceneMli::isGroupMoveEnabled() { return moveWholeMolecule; }
bool TesSceneMli::isEllipseDragEnabled() { return !bstConnectionEnabled; }

// Mode 2 turns drawing on and 4 turns it off; another value is logged and leaves drawing off as
// well.
void TesSceneMli::setSceneMode(int mode) {
  bstConnectionEnabled = false;
  if (mode == 2) {
    bstConnectionEnabled = true;
  } else if (mode != 4) {
    tes::diag::line(QStringLiteral("Error found at void TesSceneMli::setSceneMode(int mode)"));
  }
}

// The line is not kept in a member: the scene holds it as an item and the signal passes it on.
void TesSceneMli::addBstConnection(TesEllipseItemBst* site1, TesEllipseItemBst* site2) {
  auto* line = new TesLineItemBstBstMli(true);
  addItem(line);
  line->addTesEllipseItemBst(site1);
  line->addTesEllipseItemBst(site2);
  line->updateBstPos();
  emit bstConnectionCreated(line);
}

void TesSceneMli::slot_showRelatedCpx() {
  // The molecule's id travels in the action's data, set by contextMenuEvent; a direct call has no
  // sender and emits nothing.
  auto* action = qobject_cast<QAction*>(sender());
  if (!action) return;
  emit signal_showMolRelatedCpx(action->data().toString());
}

void TesSceneMli::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  TesScene::mousePressEvent(event);
  moveWholeMolecule = false;
  sdcToMove = nullptr;
  if (!bstConnectionEnabled) return;
  if (TesEllipseItemMcp* component = pressedComponent()) {
    moveWholeMolecule = true;
    sdcToMove = component->getSdcMcp() ? component->getSdcMcp()->getParentSdc() : nullptr;
  }
  if (TesEllipseItemBst* site = pressedSite()) {
    SdcMli* mli = sdc ? sdc->toSdcMli() : nullptr;
    if (mli && !mli->getListSdcBstBstMli().isEmpty()) {
      // One interaction has one site pair: the press counts as one on empty space.
      pressedItem = nullptr;
      return;
    }
    connectionLine = new TesLineItemBstBstMli(true);
    connectionLine->addTesEllipseItemBst(site);
    site->setHighlighted(true);
    addItem(connectionLine);
  }
}

void TesSceneMli::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  TesScene::mouseMoveEvent(event);
  if (targetItem) {
    targetItem->setHighlighted(false);
    targetItem = nullptr;
  }
  TesEllipseItemBst* site = pressedSite();
  if (!bstConnectionEnabled || !site) return;
  const QPointF p = event->scenePos();
  const QLineF line = lineToSiteRim(p, site);
  if (connectionLine && !line.isNull()) connectionLine->setLine(line);
  TesGItem* under = getGItemAt(p);
  TesEllipseItemBst* target = under ? under->toTesEllipseItemBst() : nullptr;
  // Compares the molecule objects, so two separate objects for the same stored molecule may pair,
  // while two sites of one object may not.
  if (target && molOf(target) != molOf(site)) {
    targetItem = target;
    targetItem->setHighlighted(true);
  }
}

void TesSceneMli::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  moveWholeMolecule = false;
  TesEllipseItemBst* site = pressedSite();
  if (bstConnectionEnabled && targetItem && connectionLine) {
    connectionLine->addTesEllipseItemBst(targetItem);
    connectionLine->updateBstPos();
    TesLineItemBstBstMli* made = connectionLine;
    // Forgotten before the signal, so a later release cannot delete a line that a receiver has
    // taken over.
    connectionLine = nullptr;
    emit bstConnectionCreated(made);
    if (site) site->setHighlighted(false);
  } else if (connectionLine) {
    removeItem(connectionLine);
    // Nobody took the line or its pair; the pair goes with the line's owner.
    delete connectionLine->getSdcBstBst();
    delete connectionLine;
    connectionLine = nullptr;
    if (site) site->setHighlighted(false);
  }
  if (targetItem) {
    targetItem->setHighlighted(false);
    targetItem = nullptr;
    if (site) site->setHighlighted(false);
  }
  // The base comes last, once the line is settled and the marks are cleared, so slots it runs find
  // no half-drawn line.
  TesScene::mouseReleaseEvent(event);
}

void TesSceneMli::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
  TesEllipseItem* e = getEllipseItemAt(event->scenePos());
  Sdc* entity = e ? e->getSdc() : nullptr;
  SdcMol* mol = entity ? entity->getSdcMol() : nullptr;
  if (!mol) return;
  const QString molId = mol->getProperty(SdcKey::orvixId);
  QMenu menu;
  showRelatedMliAction->setData(molId);
  // Without a database model, or with no related record, the entry is shown disabled.
  showRelatedMliAction->setEnabled(Tes::dbModel && !Tes::dbModel->molGetMliOrvixIds(molId).isEmpty());
  showRelatedCpxAction->setData(molId);
  showRelatedCpxAction->setEnabled(Tes::dbModel && !Tes::dbModel->molGetCpxOrvixIds(molId).isEmpty());
  menu.addAction(showRelatedMliAction);
  menu.addAction(showRelatedCpxAction);
  // The answer is ignored because the chosen action acts through its triggered signal, which is
  // why its data is set beforehand.
  runMenu(menu, event->screenPos());
}
