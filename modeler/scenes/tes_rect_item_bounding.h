#pragma once

#include "modeler/scenes/tes_rect_item.h"
#include "modeler/scenes/tes_rect_item_bounding_marker.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

class SdcMcp;

// A dotted blue frame with four corner markers that can hold the component
// ellipses of an entity as its children, so the group can be scaled as one.
class TesRectItemBounding : public TesRectItem {
 public:
  TesRectItemBounding();
  ~TesRectItemBounding() override;

  TesRectItemBounding* toTesRectItemBounding() override;
  bool isTesRectItemBounding() override;

  // Puts the markers (top-level items) on the frame's scene corners.
  void updateMarkers();
  void adoptComponent(SdcMcp* component);
  void setBoundedSdc(Sdc* entity);
  Sdc* getBoundedSdc() const { return boundedSdc; }
  void releaseComponents();
  // False, nothing changed, for a target under 10 by 10.
  bool resizeToSceneRect(const QRectF& target);
  // The hook for resizing by a marker drag: not implemented, answers false.
  bool resizeFromMarker(QPointF delta, int corner);
  void setFrameVisible(bool show);
  // Corner 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  TesRectItemBoundingMarker* getMarker(int corner) const;

 private:
  // The frame's own: deleted with it unless a scene's clearing went first.
  QPointer<TesRectItemBoundingMarker> markerTopLeft;
  QPointer<TesRectItemBoundingMarker> markerBottomLeft;
  QPointer<TesRectItemBoundingMarker> markerTopRight;
  QPointer<TesRectItemBoundingMarker> markerBottomRight;
  Sdc* boundedSdc = nullptr;
};
