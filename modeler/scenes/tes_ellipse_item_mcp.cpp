/*
 * Keeps the drawing around a component's ellipse in step: the link halves to other components and
 * the row of state tags, both placed in the ellipse's own coordinates. Setters complete the
 * reference on the other side when it is missing. Neither copyShapeOf nor notifyPosChanged touches
 * link lines or tags, so after a move or resize the caller runs updateLinkLines and
 * layoutTesRectItemMcpSticky itself.
 */
#include "modeler/scenes/tes_ellipse_item_mcp.h"

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_line_item_mcp_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene.h"

#include <QAbstractGraphicsShapeItem>
#include <QGraphicsEllipseItem>

TesEllipseItemMcp::TesEllipseItemMcp() = default;

TesEllipseItemMcp::~TesEllipseItemMcp() = default;

// Call only once a component is bound and each of its sites has an ellipse.
void TesEllipseItemMcp::notifyPosChanged() {
  emit posChanged();
  for (SdcBst* site : getSdcMcp()->getListSdcBst()) site->getTesEllipseItemBst()->notifyPosChanged();
}

TesEllipseItemMcp* TesEllipseItemMcp::toTesEllipseItemMcp() { return this; }
bool TesEllipseItemMcp::isTesEllipseItemMcp() { return true; }

void TesEllipseItemMcp::setSdcMcp(SdcMcp* component) {
  setSdc(component);
  // A component that already has an ellipse keeps it as its back reference.
  if (component && !component->getTesEllipseItemMcp()) component->setTesEllipseItemMcp(this);
}

SdcMcp* TesEllipseItemMcp::getSdcMcp() { return sdc ? sdc->toSdcMcp() : nullptr; }

void TesEllipseItemMcp::copyShapeOf(QAbstractGraphicsShapeItem* reference) {
  // An ellipse's own rectangle: its bounding rectangle also holds the pen,
  // which would make the copy a pen width larger than the size chosen.
  auto* ellipse = dynamic_cast<QGraphicsEllipseItem*>(reference);
  // An ellipse of 30 by 20 with a pen 2 wide is copied as 30 by 20; its bounding rectangle would
  // give 32 by 22.
  const QRectF bounds = ellipse ? ellipse->rect() : reference->boundingRect();
  setRect(0, 0, bounds.width(), bounds.height());
  setBrush(reference->brush());
}

void TesEllipseItemMcp::addTesLineItemMcpMcp(TesLineItemMcpMcp* line) {
  // Appending comes first: setTesEllipseItemMcp adds the line itself when the list does not hold
  // it yet, which would enter it twice.
  linkLines.append(line);
  if (!line->getTesEllipseItemMcp()) line->setTesEllipseItemMcp(this);
}

QList<TesLineItemMcpMcp*> TesEllipseItemMcp::getListTesLineItemMcpMcp() { return linkLines; }

QList<TesEllipseItemMcp*> TesEllipseItemMcp::getListLinkedTesEllipseItemMcp() {
  QList<TesEllipseItemMcp*> result;
  for (TesLineItemMcpMcp* line : linkLines) {
    TesLineItemMcpMcp* partner = line->getPartner();
    // A line without a partner gives a null entry, so indexes match those of linkLines.
    result.append(partner ? partner->getTesEllipseItemMcp() : nullptr);
  }
  return result;
}

void TesEllipseItemMcp::updateLinkLines() {
  const QPointF centre = rect().center();
  for (TesLineItemMcpMcp* line : linkLines) {
    TesLineItemMcpMcp* partner = line->getPartner();
    TesEllipseItemMcp* other = partner ? partner->getTesEllipseItemMcp() : nullptr;
    if (!other) continue;
    const QPointF attach = TesScene::getAttachScenePoint(this, other);
    // The attach point is in scene coordinates, while each half is drawn in those of its own
    // ellipse, hence one mapping per side. Both halves are set, so a call on either component
    // updates the whole link.
    line->setLine(QLineF(centre, mapFromScene(attach)));
    partner->setLine(QLineF(other->rect().center(), other->mapFromScene(attach)));
  }
}

void TesEllipseItemMcp::addTesRectItemMcpSticky(TesRectItemMcpSticky* tag, bool relayout) {
  stateTags.append(tag);
  // Read before reparenting: setParentItem keeps pos() but reads it relative to the new parent,
  // which shifts the tag in the scene.
  const QPointF scenePos = tag->scenePos();
  tag->setParentItem(this);
  if (relayout)
    layoutTesRectItemMcpSticky();
  else
    tag->setPos(mapFromScene(scenePos));
}

// The tag is detached and hidden, not deleted, and the remaining tags close up around the centre.
void TesEllipseItemMcp::removeTesRectItemMcpSticky(TesRectItemMcpSticky* tag) {
  tag->setParentItem(nullptr);
  stateTags.removeAll(tag);
  tag->hide();
  layoutTesRectItemMcpSticky();
}

void TesEllipseItemMcp::layoutTesRectItemMcpSticky() {
  if (stateTags.isEmpty()) return;
  const qreal gap = 1.0;
  const QPointF centre = rect().center();
  const QRectF tagRect = stateTags.first()->rect();
  const int n = stateTags.size();
  // Three tags 8 wide take 3 * 8 + 2 * 1 = 26; around a centre at x = 20 they start at 7, 16 and
  // 25.
  const qreal x0 = centre.x() - (n * tagRect.width() + (n - 1) * gap) / 2;
  const qreal y = centre.y() - tagRect.height() / 2;
  for (int i = 0; i < n; ++i) stateTags.at(i)->setPos(x0 + i * (tagRect.width() + gap), y);
}

QList<TesRectItemMcpSticky*> TesEllipseItemMcp::getListTesRectItemMcpSticky() { return stateTags; }

TesRectItemMcpSticky* TesEllipseItemMcp::getTesRectItemMcpSticky(const QString& stateName) {
  if (stateName.isEmpty()) return nullptr;
  for (TesRectItemMcpSticky* tag : stateTags)
    if (tag->getStateName() == stateName) return tag;
  return nullptr;
}
