#pragma once

#include "modeler/scenes/tes_rect_item.h"

class TesRectItemBounding;

// A white square on one corner of a bounding frame; shows the resize cursor
// under the mouse and hands drags to the frame.
class TesRectItemBoundingMarker : public TesRectItem {
 public:
  TesRectItemBoundingMarker(TesRectItemBounding* frame, int corner);
  ~TesRectItemBoundingMarker() override;

  TesRectItemBoundingMarker* toTesRectItemBoundingMarker() override;
  bool isTesRectItemBoundingMarker() override;

  int getCorner() const { return corner; }
  bool isIdle() const { return idle; }

 protected:
  void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  TesRectItemBounding* frame = nullptr;
  int corner = 0;
  bool idle = true;
};
