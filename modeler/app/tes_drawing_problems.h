#pragma once

#include <QString>

class QWidget;
class TesDbSqliteModel;

// Tells the user about entities whose stored drawing cannot be shown, and
// about complex aliases whose stored state code cannot be read (such an
// alias stands for no known state: lists, exports and simulations leave it
// out). Lists and previews draw an entity again and again: each one is named
// once for the open model file, and all that turn up while the program is
// busy are named together in one box, after the drawing is done; the aliases
// are named when the model is opened, in the same box. Opening such an
// entity on its page is told at once, each time.
class TesDrawingProblems {
 public:
  TesDrawingProblems() = delete;

  // A list icon or preview could not draw the entity (a molecule or a
  // complex species); problem says why.
  static void noteUndrawn(int sdcType, const QString& orvixId, const QString& problem, TesDbSqliteModel* db);
  // The state code of the complex alias cannot be read; problem says why
  // (TesModelXml::stateCodeProblem).
  static void noteUnusableAlias(const QString& cpaOrvixId, const QString& problem, TesDbSqliteModel* db);
  // Notes every alias of the model whose state code cannot be read: a model
  // was opened.
  static void noteUnusableAliases(TesDbSqliteModel* db);
  // The entity cannot be opened on its editor page (action: "opened for
  // editing"), or cannot be put on it ("added to the interaction").
  static void tellCannotOpen(int sdcType, const QString& orvixId, const QString& problem, TesDbSqliteModel* db,
                             QWidget* parent, const QString& action = QStringLiteral("opened for editing"));

  // Whether the stored complex alias, association, dissociation or
  // transformation may be shown on its page. An alias whose state code cannot
  // be read, or a rule naming one, would be shown with that alias read as
  // "don't care" everywhere, which is not what the model holds: the user is
  // told why and the answer is false. Every load of a stored alias or rule
  // onto its page asks this first, whichever way the user came.
  static bool mayShowOnPage(int sdcType, const QString& orvixId, TesDbSqliteModel* db, QWidget* parent);

  // A model was closed: its entities may be named again when it is opened
  // again, and nothing of it is told any more.
  static void forget();

  // "molecule 'EGFR' (TessID: mol-000001)", "complex alias 'pEGFR' (TessID:
  // cpa-000005)", "molecule interaction 'ligand' (TessID: mli-000001)"
  static QString describe(int sdcType, const QString& orvixId, TesDbSqliteModel* db);
};
