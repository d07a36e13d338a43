#include "modeldb/share/tes_scene_geometry.h"

#include "common/testsupport/diagnostic_capture.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;

// A circle of the given radius centred on (x, y) in the scene, drawn without
// pen so that its bounding rectangle is the circle's square.
QGraphicsEllipseItem* addCircle(QGraphicsScene& scene, double x, double y, double radius) {
  auto* item = scene.addEllipse(-radius, -radius, 2 * radius, 2 * radius, Qt::NoPen);
  item->setPos(x, y);
  return item;
}

TEST(AttachPoint, OverlappingCirclesMeetAtTheCentreOfTheirGrownLens) {
  QGraphicsScene scene;
  // Radii 10 and 5, centres 12 apart: grown by 0.1 the lens spans x from
  // 12 - 5.1 to 10.1 and is symmetric about the axis through both centres.
  auto* big = addCircle(scene, 30, -20, 10);
  auto* small = addCircle(scene, 42, -20, 5);
  DiagnosticCapture capture;
  const QPointF point = TesSceneGeometry::getAttachScenePoint(big, small);
  EXPECT_NEAR(point.x(), 30 + (6.9 + 10.1) / 2, 1e-3);
  EXPECT_NEAR(point.y(), -20, 1e-3);
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(AttachPoint, SeparateCirclesAreGrownUntilTheyMeet) {
  QGraphicsScene scene;
  // A gap of 0.9: margins up to 0.4 leave one, 0.5 closes it (radius 10.5 each).
  auto* left = addCircle(scene, 0, 0, 10);
  auto* right = addCircle(scene, 20.9, 0, 10);
  const QPointF point = TesSceneGeometry::getAttachScenePoint(left, right);
  EXPECT_NEAR(point.x(), 10.45, 1e-3);
  EXPECT_NEAR(point.y(), 0, 1e-3);
}

// Ellipses 4 apart: at the margin of 2 the grown ellipses only touch (an
// overlap without area), so the meeting point comes from the next margin.
TEST(AttachPoint, TouchingIsNoMeetingPoint) {
  QGraphicsScene scene;
  auto* left = scene.addEllipse(0, 0, 30, 20, Qt::NoPen);
  auto* right = scene.addEllipse(34, 0, 30, 20, Qt::NoPen);
  DiagnosticCapture capture;
  const QPointF point = TesSceneGeometry::getAttachScenePoint(left, right);
  EXPECT_NEAR(point.x(), 32, 0.15);
  EXPECT_NEAR(point.y(), 10, 1e-3);
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(AttachPoint, CirclesTooFarApartGiveTheOriginAndALine) {
  QGraphicsScene scene;
  auto* left = addCircle(scene, 50, 50, 10);
  auto* right = addCircle(scene, 170, 50, 10);
  DiagnosticCapture capture;
  EXPECT_EQ(TesSceneGeometry::getAttachScenePoint(left, right), QPointF(0, 0));
  EXPECT_EQ(capture.lines(), QStringList{"Error at QPointF TesScene::getAttachScenePoint(QGraphicsEllipseItem * "
                                         "item1, QGraphicsEllipseItem * item2)"});
}

TEST(CenterDistances, SumHalfExtentsOfBothItems) {
  QGraphicsRectItem wide(0, 0, 40, 10);
  QGraphicsRectItem tall(0, 0, 6, 30);
  wide.setPen(Qt::NoPen);
  tall.setPen(Qt::NoPen);
  EXPECT_DOUBLE_EQ(TesSceneGeometry::getMinCenterDistance(&wide, &tall), 5 + 3);
  EXPECT_DOUBLE_EQ(TesSceneGeometry::getMaxCenterDistance(&wide, &tall), 20 + 15);
}

}  // namespace
