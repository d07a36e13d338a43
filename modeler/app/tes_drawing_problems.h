#pragma once

#include <QString>

class QWidget;
class TesDbSqliteModel;

// Tells the user about entities whose stored drawing cannot be shown.
// Lists and previews draw an entity again and again: each one is named once
// for the open model file, and all that turn up while the program is busy
// are named together in one box, after the drawing is done. Opening such an
// entity on its page is told at once, each time.
class TesDrawingProblems {
 public:
  TesDrawingProblems() = delete;

  // A list icon or preview could not draw the entity (a molecule or a
  // complex species); problem says why.
  static void noteUndrawn(int sdcType, const QString& orvixId, const QString& problem, TesDbSqliteModel* db);
  // The entity cannot be opened on its editor page.
  static void tellCannotOpen(int sdcType, const QString& orvixId, const QString& problem, TesDbSqliteModel* db,
                             QWidget* parent);

  // A model was closed: its entities may be named again when it is opened
  // again, and nothing of it is told any more.
  static void forget();

  // "molecule 'EGFR' (TessID: mol-000001)"
  static QString describe(int sdcType, const QString& orvixId, TesDbSqliteModel* db);
};
