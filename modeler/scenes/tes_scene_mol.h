#pragma once

#include "modeler/scenes/tes_scene.h"

class QAction;

// The molecule editor's scene: sites slide around their component,
// components with one link partner swing around it, other components move
// the whole molecule; the context menu changes the molecule's colour.
class TesSceneMol : public TesScene {
  Q_OBJECT

 public:
  explicit TesSceneMol(QObject* parent = nullptr);
  ~TesSceneMol() override;

  bool isTesSceneMol() override;
  TesSceneMol* toTesSceneMol() override;
  bool isGroupMoveEnabled() override;
  bool isEllipseDragEnabled() override;
  bool isDragKeptOnCollision() override;
  QAction* getChangeColorAction() const { return changeColorAction; }

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

 private:
  bool moveWholeMolecule = false;
  QAction* changeColorAction = nullptr;
};
