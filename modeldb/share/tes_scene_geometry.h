#pragma once

#include <QPointF>

class QGraphicsEllipseItem;
class QGraphicsItem;

// Geometry of the editor's graphics scenes. The scene class TesScene derives
// from this class, so the operations are called as TesScene::... there.
class TesSceneGeometry {
 public:
  // Where two ellipse items meet: both ellipses are grown step by step by a
  // margin of 0.1 (up to below 5) until they overlap; the result is the
  // centre of the overlap in scene coordinates, or (0, 0) with a debug line
  // when they never do.
  static QPointF getAttachScenePoint(QGraphicsEllipseItem* item1, QGraphicsEllipseItem* item2);

  // Sum over both items of the smaller (getMin...) or larger (getMax...) of
  // half the width and half the height of the item's bounding rectangle.
  static double getMinCenterDistance(QGraphicsItem* item1, QGraphicsItem* item2);
  static double getMaxCenterDistance(QGraphicsItem* item1, QGraphicsItem* item2);

 protected:
  TesSceneGeometry() = default;
};
