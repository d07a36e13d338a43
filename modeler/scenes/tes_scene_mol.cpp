/*
 * Decides on a mouse press what a drag will move, and offers the colour change in a context menu.
 * TesScene handles the press first; the component it then reports as pressed sets
 * moveWholeMolecule, which isGroupMoveEnabled hands on.
 */
#include "modeler/scenes/tes_scene_mol.h"

#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"

#include <QAction>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>

TesSceneMol::TesSceneMol(QObject* parent) : TesScene(parent) {
  setSceneType(1);
  setSceneRect(-300, -200, 600, 400);
  setContextMenuEnabled(true);
  changeColorAction = new QAction(QStringLiteral("Change Color"), this);
  connect(changeColorAction, &QAction::triggered, this, &TesScene::slotChangeMolColor);
}

TesSceneMol::~TesSceneMol() = default;

bool TesSceneMol::isTesSceneMol() { return true; }
TesSceneMol* TesSceneMol::toTesSceneMol() { return this; }
bool TesSceneMol::isGroupMoveEnabled() { return moveWholeMolecule; }
bool TesSceneMol::isEllipseDragEnabled() { return true; }
bool TesSceneMol::isDragKeptOnCollision() { return !isInUse(); }

void TesSceneMol::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  TesScene::mousePressEvent(event);
  moveWholeMolecule = false;
  sdcToMove = nullptr;
  TesEllipseItemMcp* component = pressedComponent();
  SdcMcp* mcp = component ? component->getSdcMcp() : nullptr;
  if (!mcp) return;
  // The molecule moves for a component with 0 or 2 partners, say, but not for one with exactly 1.
  moveWholeMolecule = mcp->getListAdjacentSdcMcp().size() != 1;
  if (moveWholeMolecule) sdcToMove = mcp->getParentSdc();
}

void TesSceneMol::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
  if (!getEllipseItemAt(event->scenePos())) return;
  QMenu menu;
  // Stored before the menu runs, because the action is triggered while runMenu is still working.
  changeColorAction->setData(event->scenePos());
  menu.addAction(changeColorAction);
  runMenu(menu, event->screenPos());
}
