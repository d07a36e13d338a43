/*
 * Zooms a view by factors, from the wheel or from code, and drops a step that would leave the
 * limits given by the virtual getters.
 */
#include "modeler/scenes/tes_graphics_view_zoom.h"

#include <QWheelEvent>

#include <cmath>

TesGraphicsViewZoom::TesGraphicsViewZoom(QWidget* parent) : TesGraphicsView(parent) {
  // Derived views' overrides are not in force yet: this class's own.
  TesGraphicsViewZoom::resetScale();
}

TesGraphicsViewZoom::~TesGraphicsViewZoom() = default;

void TesGraphicsViewZoom::scaleView(qreal factor) {
  // A unit square mapped through the transform to be gives the new scale: from 16, a factor of 2
  // gives 32 and is refused whole, not cut to 20.
  const qreal scale = transform().scale(factor, factor).mapRect(QRectF(0, 0, 1, 1)).width();
  if (scale < getMinScale() || scale > getMaxScale()) return;
  QGraphicsView::scale(factor, factor);
}

void TesGraphicsViewZoom::resetScale() { scaleView(getDefaultScale()); }

qreal TesGraphicsViewZoom::getDefaultScale() { return 2.0; }

qreal TesGraphicsViewZoom::getMinScale() { return 0.5; }

qreal TesGraphicsViewZoom::getMaxScale() { return 20.0; }

void TesGraphicsViewZoom::wheelEvent(QWheelEvent* event) {
  // A common wheel notch of 120 gives 2^-0.5, about 0.71, so two notches halve the scale; the
  // opposite direction enlarges.
  scaleView(std::pow(2.0, -event->angleDelta().y() / 240.0));
  event->accept();
}
