#pragma once

#include "modeldb/share/tes_scene_geometry.h"

#include <QGraphicsScene>
#include <QRectF>

class SdcBst;
class SdcBstBstCpx;
class TesEllipseItemBst;
class TesEllipseItemMcp;

// The scene on which the editors draw molecules: component ellipses, their
// site ellipses as child items, and the links between components. It never
// deletes what it removes; the entities keep their items.
class TesScene : public QGraphicsScene, public TesSceneGeometry {
  Q_OBJECT

 public:
  explicit TesScene(QObject* parent = nullptr);
  ~TesScene() override;

  // A component ellipse of the rectangle's size, placed at its top-left
  // corner, as a stored molecule is drawn (no search for a free place).
  TesEllipseItemMcp* addSdcMcpAtRect(const QRectF& r);
  // A site ellipse of the rectangle's size, child of the component ellipse
  // at (r.x, r.y) in the component's coordinates; no brush is given.
  TesEllipseItemBst* addSdcBstAtRect(const QRectF& r, TesEllipseItemMcp* component);
  // The link between two components: two halves, each from its component's
  // centre to the point where the ellipses meet.
  void linkSdcMcpItems(TesEllipseItemMcp* item1, TesEllipseItemMcp* item2);
  // A bond of a complex between two drawn sites: its line, in this scene,
  // fitted centre to centre, and its pair, which this scene owns. Null
  // (nothing made) when a site or its ellipse is missing.
  SdcBstBstCpx* addSdcBstBstCpx(SdcBst* site1, SdcBst* site2);
};
