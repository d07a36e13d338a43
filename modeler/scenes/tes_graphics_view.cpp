/*
 * Leaves the background unpainted, so background brushes of view and scene go undrawn.
 */
#include "modeler/scenes/tes_graphics_view.h"

TesGraphicsView::TesGraphicsView(QWidget* parent) : QGraphicsView(parent) {}

TesGraphicsView::~TesGraphicsView() = default;

void TesGraphicsView::drawBackground(QPainter*, const QRectF&) {}
