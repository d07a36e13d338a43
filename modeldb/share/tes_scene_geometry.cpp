#include "modeldb/share/tes_scene_geometry.h"

#include "common/diagnostics.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>

namespace {

QPainterPath ellipseGrownBy(const QRectF& rect, double margin) {
  QPainterPath path;
  path.addEllipse(rect.adjusted(-margin, -margin, margin, margin));
  return path;
}

double halfExtent(const QGraphicsItem* item, bool larger) {
  const QRectF rect = item->boundingRect();
  const double halfWidth = rect.width() / 2;
  const double halfHeight = rect.height() / 2;
  return larger ? std::max(halfWidth, halfHeight) : std::min(halfWidth, halfHeight);
}

}  // namespace

QPointF TesSceneGeometry::getAttachScenePoint(QGraphicsEllipseItem* item1, QGraphicsEllipseItem* item2) {
  const QRectF rect1 = item1->sceneBoundingRect();
  const QRectF rect2 = item2->sceneBoundingRect();
  // The margin grows by repeated addition: 50 steps, the last just below 5.
  for (double margin = 0.1; margin < 5; margin += 0.1) {
    const QPainterPath ellipse1 = ellipseGrownBy(rect1, margin);
    const QPainterPath ellipse2 = ellipseGrownBy(rect2, margin);
    if (!ellipse1.intersects(ellipse2)) continue;
    // Ellipses that only touch count as intersecting but have no common
    // area; the centre of that empty overlap would be the scene origin.
    const QPainterPath overlap = ellipse1.intersected(ellipse2);
    if (!overlap.isEmpty()) return overlap.boundingRect().center();
  }
  tes::diag::line(QStringLiteral(
      "Error at QPointF TesScene::getAttachScenePoint(QGraphicsEllipseItem * item1, QGraphicsEllipseItem * item2)"));
  return QPointF(0, 0);
}

double TesSceneGeometry::getMinCenterDistance(QGraphicsItem* item1, QGraphicsItem* item2) {
  return halfExtent(item1, false) + halfExtent(item2, false);
}

double TesSceneGeometry::getMaxCenterDistance(QGraphicsItem* item1, QGraphicsItem* item2) {
  return halfExtent(item1, true) + halfExtent(item2, true);
}
