// Zoom views: the starting scale, the limits of the wheel zoom, no
// scrolling by the wheel, and no background of their own.
#include "modeler/scenes/tes_graphics_view_zoom.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// One wheel step away from the user (positive) or towards the user.
void turnWheel(TesGraphicsViewZoom& view, int steps) {
  const int delta = steps > 0 ? 120 : -120;
  for (int i = 0; i < std::abs(steps); ++i) {
    const QPointF centre = QRectF(view.viewport()->rect()).center();
    QWheelEvent event(centre, view.viewport()->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
  }
}

TEST(ZoomView, StartsAtTwoAndStaysWithinItsLimits) {
  TesGraphicsViewZoom view;
  EXPECT_DOUBLE_EQ(view.transform().m11(), 2.0);
  EXPECT_DOUBLE_EQ(view.transform().m22(), 2.0);

  // Steps of 2^(-1/2): four outwards reach 0.5 exactly, a fifth is refused.
  const struct {
    int steps;
    double scale;
  } path[] = {{2, 1.0}, {2, 0.5}, {1, 0.5}, {-4, 2.0}, {-6, 16.0}, {-1, 16.0}};
  for (const auto& step : path) {
    turnWheel(view, step.steps);
    EXPECT_NEAR(view.transform().m11(), step.scale, 1e-9) << "after " << step.steps << " steps";
    EXPECT_NEAR(view.transform().m22(), step.scale, 1e-9);
  }

  // The bounds themselves are allowed, anything beyond is not.
  TesGraphicsViewZoom edge;
  edge.scaleView(10);
  EXPECT_DOUBLE_EQ(edge.transform().m11(), 20.0);
  edge.scaleView(1.001);
  EXPECT_DOUBLE_EQ(edge.transform().m11(), 20.0);
  edge.scaleView(0.025);
  EXPECT_DOUBLE_EQ(edge.transform().m11(), 0.5);
  edge.scaleView(0.999);
  EXPECT_DOUBLE_EQ(edge.transform().m11(), 0.5);

  // "Reset" multiplies by the default scale, within the same limits.
  edge.resetScale();
  EXPECT_DOUBLE_EQ(edge.transform().m11(), 1.0);
}

// At the zoom limit a wheel step changes nothing at all: had the event
// been passed on, the view would have scrolled.
TEST(ZoomView, WheelNeverScrolls) {
  QGraphicsScene scene(-1000, -1000, 2000, 2000);
  for (int outwards : {1, -1}) {
    TesGraphicsViewZoom view;
    view.setScene(&scene);
    view.resize(200, 150);
    view.show();
    view.scaleView(outwards > 0 ? 0.25 : 10);
    const double limit = view.transform().m11();
    const int middle = (view.verticalScrollBar()->minimum() + view.verticalScrollBar()->maximum()) / 2;
    ASSERT_GT(view.verticalScrollBar()->maximum(), view.verticalScrollBar()->minimum());
    view.verticalScrollBar()->setValue(middle);
    turnWheel(view, outwards);
    EXPECT_EQ(view.verticalScrollBar()->value(), middle);
    EXPECT_DOUBLE_EQ(view.transform().m11(), limit);
  }
}

TEST(ZoomView, DrawsItemsWithoutTheSceneBackground) {
  QGraphicsScene scene(-50, -50, 100, 100);
  scene.setBackgroundBrush(Qt::red);
  scene.addRect(-5, -5, 10, 10, QPen(Qt::NoPen), QBrush(Qt::blue));
  TesGraphicsViewZoom view;
  view.setScene(&scene);
  view.setBackgroundBrush(Qt::magenta);
  view.resize(200, 200);
  view.show();
  const QImage image = view.viewport()->grab().toImage();
  const QColor plain = view.viewport()->palette().color(view.viewport()->backgroundRole());
  EXPECT_EQ(QColor(image.pixel(5, 5)), plain) << "the viewport's own fill, not the scene's red";
  const QPoint centre = view.mapFromScene(QPointF(0, 0));
  EXPECT_EQ(QColor(image.pixel(centre)), QColor(Qt::blue));
}

}  // namespace
