#pragma once

#include "modeler/scenes/tes_scene.h"

class SdcCpx;

// The scene of one complex: dragging rearranges it (free sites slide around
// their component, bound parts move together, branches turn around their
// bond), and a free site pushed against a free site of another molecule
// makes a bond at release.
class TesSceneCpx : public TesScene {
  Q_OBJECT

 public:
  explicit TesSceneCpx(QObject* parent = nullptr);
  ~TesSceneCpx() override;

  // Locks every move; clicks are still reported.
  void setReadOnly(bool value) override;
  bool isReadOnly() override;
  bool isGroupMoveEnabled() override;
  bool isEllipseDragEnabled() override;
  // The components of every molecule joined by bonds to the entity's molecule.
  QList<SdcMcp*> getListSdcMcpToMove(Sdc* entity) override;

  void setSdcCpx(SdcCpx* complex) { sdcCpx = complex; }
  SdcCpx* getSdcCpx() const { return sdcCpx; }
  bool isSdcBstBound(SdcBst* site);
  bool hasBoundSdcBst(SdcMcp* component);

 signals:
  // A free site was dragged away from where it could follow (as if to draw
  // a line to another site) and no bond came of it: bonds are made by
  // bringing two sites into contact, not by drawing.
  void siteDragEndedWithoutBond();

 public slots:
  void setMoveOnly(bool value) { moveOnly = value; }
  void onTesEllipseItemCollided(TesEllipseItem* se1, TesEllipseItem* se2);

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void pressComponent(TesEllipseItemMcp* component);
  // Whether the gesture now ending dragged a free site and the pointer
  // left it behind.
  bool siteLeftBehind(const QPointF& releasePos) const;

  QList<TesEllipseItem*> groupItems;
  TesEllipseItem* pivotItem = nullptr;
  TesEllipseItem* rotatingItem = nullptr;
  SdcCpx* sdcCpx = nullptr;
  bool groupMoveEnabled = true;
  bool ellipseDragEnabled = false;
  bool moveOnly = false;
  bool readOnlyAnswer = false;
  bool moveLocked = false;
  // The free site the current gesture started on, and whether a bond was
  // made since.
  TesEllipseItemBst* draggedFreeSite = nullptr;
  bool bondMadeInGesture = false;
};
