#pragma once

#include "modeler/scenes/tes_scene.h"

class SdcBstBstCxi;
class SdcCpx;
class TesLineItemBstBstCxi;

// The association editor's scene: two complexes, each moved as a whole, and
// the one site pair of the association drawn by dragging a line from a free
// site of one complex to a free site of the other.
class TesSceneCxi : public TesScene {
  Q_OBJECT

 public:
  explicit TesSceneCxi(QObject* parent = nullptr);
  ~TesSceneCxi() override;

  bool isGroupMoveEnabled() override;
  bool isEllipseDragEnabled() override;

  void setBstConnectionEnabled(bool value) { bstConnectionEnabled = value; }
  // Draws a stored site pair of the association.
  void addBstConnection(TesEllipseItemBst* site1, TesEllipseItemBst* site2);
  void removeBstConnection(SdcBstBstCxi* pair);
  void removeSdcCpx(SdcCpx* complex);
  void setSelectedSdc(Sdc* entity) { selectedSdc = entity; }
  Sdc* getSelectedSdc() const { return selectedSdc; }
  TesLineItemBstBstCxi* getConnectionLine() const { return connectionLine; }
  void clearMarks();

 signals:
  void bstConnectionCreated(TesLineItemBstBstCxi* line);

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  void dropDrawingLine();

  TesLineItemBstBstCxi* connectionLine = nullptr;
  bool moveWholeComplex = false;
  bool bstConnectionEnabled = true;
  TesLineItemBstBstCxi* drawingLine = nullptr;
  TesEllipseItemBst* targetItem = nullptr;
  Sdc* selectedSdc = nullptr;
};
