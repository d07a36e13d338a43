/*
 * Turns hovering over a frame's corner square into a diagonal resize cursor and a left drag into
 * resize requests to the frame. A left press clears idle, moves then pass their step to the frame,
 * and the first refusal sets idle again, so further moves are dropped until the next press.
 */
#include "modeler/scenes/tes_rect_item_bounding_marker.h"

#include "modeler/scenes/tes_rect_item_bounding.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPen>

namespace {

// The only view of the item's scene; null for none or several.
QGraphicsView* soleView(QGraphicsItem* item) {
  // The cursor is set on a view rather than on the item, so with several views there is no single
  // one to choose.
  QGraphicsScene* scene = item->scene();
  if (!scene || scene->views().size() != 1) return nullptr;
  return scene->views().first();
}

}  // namespace

TesRectItemBoundingMarker::TesRectItemBoundingMarker(TesRectItemBounding* owner, int cornerIndex)
    : frame(owner), corner(cornerIndex) {
  // Centred on the item's origin, so setting the marker's position to a corner puts its middle
  // there.
  setRect(-5, -5, 10, 10);
  setBrush(QBrush(Qt::white));
  setZValue(10);
  if (frame) setPen(frame->pen());
  setAcceptHoverEvents(true);
}

TesRectItemBoundingMarker::~TesRectItemBoundingMarker() = default;

TesRectItemBoundingMarker* TesRectItemBoundingMarker::toTesRectItemBoundingMarker() { return this; }
bool TesRectItemBoundingMarker::isTesRectItemBoundingMarker() { return true; }

void TesRectItemBoundingMarker::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
  QGraphicsView* view = soleView(this);
  if (!view) return;
  // Top left and bottom right share the falling diagonal, the other two corners the rising one.
  view->setCursor((corner == 0 || corner == 3) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
  TesRectItem::hoverEnterEvent(event);
}

void TesRectItemBoundingMarker::hoverLeaveEvent(QGraphicsSceneHoverEvent* event) {
  QGraphicsView* view = soleView(this);
  if (!view) return;
  view->setCursor(Qt::ArrowCursor);
  TesRectItem::hoverLeaveEvent(event);
}

void TesRectItemBoundingMarker::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    TesRectItem::mouseMoveEvent(event);
    return;
  }
  if (idle) return;
  idle = !frame->resizeFromMarker(event->pos() - event->lastPos(), corner);
}

void TesRectItemBoundingMarker::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    idle = false;
    event->accept();
    return;
  }
  TesRectItem::mousePressEvent(event);
}

void TesRectItemBoundingMarker::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    idle = true;
    return;
  }
  TesRectItem::mouseReleaseEvent(event);
}
