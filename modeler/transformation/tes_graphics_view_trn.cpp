/*
 * Applies each zoom step to this view and then to its partner, through a qualified base call that
 * bypasses the partner's own override and so cannot recurse.
 */
#include "modeler/transformation/tes_graphics_view_trn.h"

TesGraphicsViewTrn::TesGraphicsViewTrn(QWidget* parent) : TesGraphicsViewZoom(parent) {}

TesGraphicsViewTrn::~TesGraphicsViewTrn() = default;

void TesGraphicsViewTrn::scaleView(qreal factor) {
  TesGraphicsViewZoom::scaleView(factor);
  if (partnerView) partnerView->TesGraphicsViewZoom::scaleView(factor);
}

void TesGraphicsViewTrn::mouseMoveEvent(QMouseEvent* event) { QGraphicsView::mouseMoveEvent(event); }

bool TesGraphicsViewTrn::viewportEvent(QEvent* event) { return QGraphicsView::viewportEvent(event); }
