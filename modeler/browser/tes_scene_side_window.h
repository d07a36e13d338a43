#pragma once

#include <QGraphicsScene>
#include <QString>

class TesDbSqliteModel;

// The small read-only scene that pictures one entity (a molecule, a complex
// or a complex alias), centred on the scene origin; icons are rendered from
// it off-screen.
//
// This is the scene's first form: it reads the entity's stored graphics
// information and draws only the entity's bounding box, a rectangle of the
// stored size centred on the origin. The full drawing (molecules,
// components, sites, bonds and the alias's component states) comes with the
// entity classes, and the base class with the editor's scene class.
class TesSceneSideWindow : public QGraphicsScene {
  Q_OBJECT

 public:
  TesSceneSideWindow();
  ~TesSceneSideWindow() override;

  // Each load replaces what the scene showed. An entity without readable
  // graphics information (or a null database object) leaves the scene empty.
  void loadMol(const QString& molOrvixId, TesDbSqliteModel* db);
  void loadCpx(const QString& cpxOrvixId, TesDbSqliteModel* db);
  void loadCpa(const QString& cpaOrvixId, TesDbSqliteModel* db);

 private:
  // Draws the box of the graphics information's first `entityTag` element.
  void drawBoundingBox(const QString& graphicsInfo, const QString& entityTag);
  void loadCpxOf(const QString& cpxOrvixId, TesDbSqliteModel* db);
};
