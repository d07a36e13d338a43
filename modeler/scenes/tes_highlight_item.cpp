/*
 * Builds a green outline of the same kind as the outlined item and later shows, hides or refits
 * it. Being a child, the outline shares the item's coordinates, so rectangles and lines are copied
 * unchanged. The copy is taken once at construction; after the item's geometry changes,
 * updateGeometry must be called.
 */
#include "modeler/scenes/tes_highlight_item.h"

#include "modeler/scenes/tes_ellipse_item.h"
#include "modeler/scenes/tes_g_item.h"
#include "modeler/scenes/tes_line_item.h"
#include "modeler/scenes/tes_rect_item.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>

TesHighlightItem::TesHighlightItem(TesGItem* outlined) : QObject(nullptr), item(outlined), pen(Qt::green, 2) {
  // With no item, or one that is neither ellipse, line nor rectangle, shape stays null and the
  // other methods leave the drawing alone.
  if (!item) return;
  if (TesEllipseItem* ellipse = item->toTesEllipseItem()) {
    auto* outline = new QGraphicsEllipseItem(ellipse->rect(), ellipse);
    outline->setPen(pen);
    shape = outline;
  } else if (TesLineItem* line = item->toTesLineItem()) {
    auto* outline = new QGraphicsLineItem(line->line(), line);
    outline->setPen(pen);
    shape = outline;
  } else if (TesRectItem* rectItem = item->toTesRectItem()) {
    auto* outline = new QGraphicsRectItem(rectItem->rect(), rectItem);
    outline->setPen(pen);
    shape = outline;
  }
  if (shape) shape->setVisible(false);
}

// The shape is a child item of the outlined item and goes with it.
TesHighlightItem::~TesHighlightItem() = default;

void TesHighlightItem::setVisible(bool visible) {
  if (shape) shape->setVisible(visible);
}

void TesHighlightItem::updateGeometry() {
  if (!item || !shape) return;
  // The kinds are tested in the constructor's order, so each static_cast meets the shape class
  // that was created there.
  if (TesEllipseItem* ellipse = item->toTesEllipseItem())
    static_cast<QGraphicsEllipseItem*>(shape)->setRect(ellipse->rect());
  else if (TesLineItem* line = item->toTesLineItem())
    static_cast<QGraphicsLineItem*>(shape)->setLine(line->line());
  else if (TesRectItem* rectItem = item->toTesRectItem())
    static_cast<QGraphicsRectItem*>(shape)->setRect(rectItem->rect());
}

void TesHighlightItem::setPen(const QPen& newPen) { pen = newPen; }
