#pragma once

#include "modeler/scenes/tes_scene.h"

class QAction;
class TesEllipseItemBst;
class TesLineItemBstBstMli;

// The molecule-interaction editor's scene: two molecules, and the site pair
// of the interaction drawn by dragging a line from a site of one molecule to
// a site of the other.
class TesSceneMli : public TesScene {
  Q_OBJECT

 public:
  explicit TesSceneMli(QObject* parent = nullptr);
  ~TesSceneMli() override;

  bool isTesSceneMli() override;
  TesSceneMli* toTesSceneMli() override;
  bool isGroupMoveEnabled() override;
  bool isEllipseDragEnabled() override;
  // 2: site pairs may be drawn; 4: no drawing, single ellipses drag.
  void setSceneMode(int mode) override;

  void setBstConnectionEnabled(bool value) { bstConnectionEnabled = value; }
  bool isBstConnectionEnabled() const { return bstConnectionEnabled; }
  // Draws a stored site pair; the receiver of the signal takes the line.
  void addBstConnection(TesEllipseItemBst* site1, TesEllipseItemBst* site2);
  QAction* getShowRelatedCpxAction() const { return showRelatedCpxAction; }

 signals:
  void bstConnectionCreated(TesLineItemBstBstMli* line);
  void signal_showMolRelatedCpx(QString molOrvixId);

 public slots:
  void slot_showRelatedCpx();

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

 private:
  bool moveWholeMolecule = false;
  bool bstConnectionEnabled = true;
  TesLineItemBstBstMli* connectionLine = nullptr;
  TesEllipseItemBst* targetItem = nullptr;
  QAction* showRelatedCpxAction = nullptr;
};
