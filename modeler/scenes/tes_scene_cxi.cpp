/*
 * Lets the user drag whole complexes or draw the one line that pairs two sites. While
 * bstConnectionEnabled is set, a press on a component selects its complex for moving, and a press
 * on a free site starts drawingLine. Moves then look for a targetItem under the pointer. Release
 * over a target turns drawingLine into connectionLine and emits bstConnectionCreated; any other
 * release deletes it. As long as connectionLine is set, a press starts no new line.
 */
#include "modeler/scenes/tes_scene_cxi.h"

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_text_item_label_cpx.h"

#include <QGraphicsSceneMouseEvent>

namespace {

SdcMol* molOf(TesEllipseItemBst* site) { return site && site->getSdcBst() ? site->getSdcBst()->getSdcMol() : nullptr; }

// A site already bonded inside its complex cannot also join the association:
// the joined complex would hold a site in two bonds.
bool isBoundInItsComplex(TesEllipseItemBst* site) {
  SdcBst* bst = site ? site->getSdcBst() : nullptr;
  SdcCpx* complex = bst ? bst->getParentSdcCpx() : nullptr;
  return complex && complex->isSdcBstBound(bst);
}

}  // namespace

TesSceneCxi::TesSceneCxi(QObject* parent) : TesScene(parent) {}

TesSceneCxi::~TesSceneCxi() = default;

bool TesSceneCxi::isGroupMoveEnabled() { return moveWholeComplex; }
// Off while lines can be drawn, so that a drag from a site draws instead of moving the site.
bool TesSceneCxi::isEllipseDragEnabled() { return !bstConnectionEnabled; }

void TesSceneCxi::addBstConnection(TesEllipseItemBst* site1, TesEllipseItemBst* site2) {
  connectionLine = new TesLineItemBstBstCxi(true);
  addItem(connectionLine);
  connectionLine->addTesEllipseItemBst(site1);
  connectionLine->addTesEllipseItemBst(site2);
  connectionLine->updateBstPos();
  emit bstConnectionCreated(connectionLine);
  connectionLine->setHighlighted(false);
}

// Forgetting connectionLine is what allows a new line to be drawn. The line is hidden and taken
// out but not deleted, and stays reachable through its pair.
void TesSceneCxi::removeBstConnection(SdcBstBstCxi* pair) {
  TesLineItemBstBst* line = pair ? pair->getTesLineItemBstBst() : nullptr;
  if (!line) return;
  line->hide();
  if (line->scene() == this) removeItem(line);
  connectionLine = nullptr;
}

void TesSceneCxi::removeSdcCpx(SdcCpx* complex) {
  if (!complex) return;
  for (SdcBstBstCpx* bond : complex->getListSdcBstBstCpx()) {
    TesLineItemBstBst* line = bond->getTesLineItemBstBst();
    if (!line) continue;
    line->hide();
    if (line->scene() == this) {
      removeItem(line);
      connectionLine = nullptr;
    }
  }
  for (SdcMcp* mcp : complex->getListSdcMcp()) removeSdcMcp(mcp);
  if (TesTextItemLabelCpx* label = complex->getTesTextItemLabelCpx()) {
    if (label->scene() == this) {
      label->hide();
      removeItem(label);
    }
  }
}

void TesSceneCxi::clearMarks() {
  for (QGraphicsItem* item : items()) {
    if (TesEllipseItem* e = TesGItem::castToTesEllipseItem(item)) e->setHighlighted(false);
    if (TesLineItem* line = TesGItem::castToTesLineItem(item)) line->setHighlighted(false);
  }
}

void TesSceneCxi::dropDrawingLine() {
  if (!drawingLine) return;
  // removeItem hands ownership back to the caller. The pair must then be deleted before the line,
  // because it is reached through the line.
  removeItem(drawingLine);
  // Nobody took the line or its pair.
  delete drawingLine->getSdcBstBst();
  delete drawingLine;
  drawingLine = nullptr;
}

void TesSceneCxi::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  clearMarks();
  TesScene::mousePressEvent(event);
  moveWholeComplex = false;
  sdcToMove = nullptr;
  if (bstConnectionEnabled) {
    if (TesEllipseItemMcp* component = pressedComponent()) {
      moveWholeComplex = true;
      sdcToMove = component->getSdcMcp() ? component->getSdcMcp()->getParentSdcCpx() : nullptr;
    }
  }
  TesEllipseItemBst* site = pressedSite();
  if (!site) return;
  if (connectionLine) {
    // One association has one site pair.
    site->setHighlighted(false);
    dropDrawingLine();
    return;
  }
  if (bstConnectionEnabled && !isBoundInItsComplex(site)) {
    // The new line has one site for now; release adds the target as the second, or deletes both
    // line and pair.
    drawingLine = new TesLineItemBstBstCxi(true);
    drawingLine->addTesEllipseItemBst(site);
    site->setHighlighted(true);
    addItem(drawingLine);
  }
}

void TesSceneCxi::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (isLayoutLocked()) return;
  TesScene::mouseMoveEvent(event);
  // The target is found anew on each move, so a release counts for the site last under the pointer
  // and not for one passed earlier.
  if (targetItem) {
    targetItem->setHighlighted(false);
    targetItem = nullptr;
  }
  TesEllipseItemBst* site = pressedSite();
  if (bstConnectionEnabled && site && drawingLine) {
    const QLineF line = lineToSiteRim(event->scenePos(), site);
    if (!line.isNull()) drawingLine->setLine(line);
    TesGItem* under = getGItemAt(event->scenePos());
    TesEllipseItemBst* target = under ? under->toTesEllipseItemBst() : nullptr;
    // Sites of one molecule cannot pair, nor can a target already bonded in its complex. Either
    // leaves targetItem null, and a release there drops the line.
    if (target && molOf(target) != molOf(site) && !isBoundInItsComplex(target)) {
      targetItem = target;
      targetItem->setHighlighted(true);
    }
  }
  // Keeps the finished line on its sites while a complex is dragged.
  if (connectionLine && connectionLine->scene() == this) connectionLine->updateBstPos();
}

void TesSceneCxi::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  moveWholeComplex = false;
  TesEllipseItemBst* site = pressedSite();
  if (bstConnectionEnabled && targetItem && drawingLine) {
    drawingLine->addTesEllipseItemBst(targetItem);
    drawingLine->updateBstPos();
    drawingLine->setHighlighted(false);
    connectionLine = drawingLine;
    // Cleared before the signal: the line now belongs to connectionLine, and a later
    // dropDrawingLine() cannot delete it.
    drawingLine = nullptr;
    emit bstConnectionCreated(connectionLine);
    if (site) site->setHighlighted(false);
  } else if (drawingLine) {
    dropDrawingLine();
    if (site) site->setHighlighted(false);
  }
  if (targetItem) {
    targetItem->setHighlighted(false);
    targetItem = nullptr;
    if (site) site->setHighlighted(false);
  }
  TesScene::mouseReleaseEvent(event);
}
