#pragma once

#include "modeler/scenes/tes_scene.h"

#include <QPointF>
#include <QString>

#include <memory>

class QDomElement;
class QGraphicsSceneMouseEvent;
class Sdc;
class TesDbSqliteModel;

// The small read-only scene that pictures one entity (a molecule, a complex
// species or a complex alias) from its stored graphics information, with the
// entity's stored box centred on the scene origin; icons are rendered from it
// off-screen, so it works without a view.
class TesSceneSideWindow : public TesScene {
  Q_OBJECT

 public:
  TesSceneSideWindow();
  ~TesSceneSideWindow() override;

  // Each load replaces what the scene showed. An entity that cannot be drawn
  // (no row, no stored text, a stored text that is unusable, a null
  // database object) leaves the scene empty. A stored text that is unusable
  // is told to the user (TesDrawingProblems) unless reporting is off.
  void loadMol(const QString& molOrvixId, TesDbSqliteModel* db);
  void loadCpx(const QString& cpxOrvixId, TesDbSqliteModel* db);
  // The alias's complex with the component states that distinguish the
  // alias; nothing for an alias whose state code cannot be read.
  void loadCpa(const QString& cpaOrvixId, TesDbSqliteModel* db);
  // Off for pictures the user does not look at now (the stored icons).
  void setReportsUnusableDrawings(bool reports) { reportsUnusable = reports; }

 protected:
  // A preview is not edited: presses, drags and double clicks do nothing.
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  // Removes the previous drawing: its items, its bonds and its entity.
  void clearDrawing();
  // Draws the complex; false when nothing of it could be drawn.
  bool drawCpx(const QString& cpxOrvixId, TesDbSqliteModel* db);
  // The position that centres the box of the entity element on the origin.
  static QPointF centringPos(const QDomElement& entityElt);
  // The entity's usable element, or null (the problem noted when the model
  // file holds an unusable text for it).
  QDomElement usableElement(int sdcType, const QString& orvixId, const QString& text, TesDbSqliteModel* db);

  // The entity whose items the scene shows: the items point back to it (the
  // base scene's context menu reads it), so it lives until the next load.
  std::unique_ptr<Sdc> drawn;
  bool reportsUnusable = true;
};
