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

  // Why a page cannot draw an entity: the reason in words for the user, and
  // whether the model file holds a drawing (of the entity or of the part
  // the reason names) at all. Empty when the page can draw it.
  struct Undrawable {
    QString problem;
    bool stored = false;
  };
  // The same refusal for an entity the page cannot draw. Drawings only place
  // the parts on a page: exports and simulations read the rows, so the box
  // says that the model runs as stored, and names what the user can do
  // (a copy of the file only where a drawing is stored).
  static void tellCannotDraw(int sdcType, const QString& orvixId, const Undrawable& undrawable, TesDbSqliteModel* db,
                             QWidget* parent, const QString& action = QStringLiteral("opened for editing"));
  // Why a page cannot draw the stored complex alias, association,
  // dissociation or transformation: the complex species it shows cannot be
  // drawn (an association without a drawing of its own is drawn from those
  // of its two partners), or the association's own stored drawing cannot be
  // read. A reference to no row is no drawing problem (the stored-value
  // check names it).
  static Undrawable undrawableOnPage(int sdcType, const QString& orvixId, TesDbSqliteModel& db);

  // Whether the stored complex alias, association, dissociation or
  // transformation may be shown on its page. An alias whose state code cannot
  // be read, or a rule naming one, would be shown with that alias read as
  // "don't care" everywhere, which is not what the model holds; one the page
  // cannot draw would be shown blank, and its Save refused for reasons its
  // rows contradict: the user is told why, in one box, and the answer is
  // false. Every load of a stored alias or rule onto its page asks this
  // first, whichever way the user came.
  static bool mayShowOnPage(int sdcType, const QString& orvixId, TesDbSqliteModel* db, QWidget* parent);

  // What the Save of a page that refused to open the entity says while the
  // page shows nothing (TesWidget::noteNotShown).
  static QString notShownOnPage(int sdcType, const QString& orvixId, TesDbSqliteModel* db);

  // A model was closed: its entities may be named again when it is opened
  // again, and nothing of it is told any more.
  static void forget();

  // "molecule 'EGFR' (TessID: mol-000001)", "complex alias 'pEGFR' (TessID:
  // cpa-000005)", "molecule interaction 'ligand' (TessID: mli-000001)"
  static QString describe(int sdcType, const QString& orvixId, TesDbSqliteModel* db);
};
