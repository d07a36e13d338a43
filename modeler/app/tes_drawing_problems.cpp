#include "modeler/app/tes_drawing_problems.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeldb/share/tes_model_xml.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc.h"
#include "modeler/entities/tes_share_xml.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// What the user can do, for the kinds of entity a box names.
QString advice(bool drawings, bool aliases) {
  // A drawing is read by no simulation; a state code is, and a model
  // holding one that cannot be read is refused whole.
  QString text = QStringLiteral("The rest of the model is not affected.");
  if (aliases)
    text = QStringLiteral("Exports and simulations refuse the model until such an alias is deleted or its state code "
                          "is mended.");
  if (drawings && aliases)
    return text + QStringLiteral(" To edit or use such an entity, delete it and make it anew, or open a copy of the "
                                 "model file that holds a readable drawing or state code of it.");
  if (aliases)
    return text + QStringLiteral(" To use such an alias, delete it and define it anew, or open a copy of the model "
                                 "file that holds a readable state code of it.");
  return text + QStringLiteral(" To edit such an entity, delete it and draw it anew, or open a copy of the model "
                               "file that holds a readable drawing of it.");
}

// What the user can do about an entity a page cannot draw; a copy of the
// file is named only where the file holds a drawing that cannot be read.
QString drawingAdvice(bool stored) {
  const QString runs = QStringLiteral("The model runs as stored: exports and simulations read it from its rows and "
                                      "need no drawing, and the page leaves it unchanged.");
  if (stored)
    return runs + QStringLiteral(" To edit it on its page, open a copy of the model file whose drawings can be read, "
                                 "or delete it and make it anew.");
  return runs + QStringLiteral(" To edit it on its page, delete it and make it anew.");
}

struct Undrawn {
  QString entity;
  QString problem;
  bool alias = false;  // an alias whose state code cannot be read
};

// The entities named so far (model file and id), and those waiting for the
// next box.
struct Notes {
  QSet<QString> told;
  QList<Undrawn> pending;
  bool scheduled = false;
};

Notes& notes() {
  static Notes instance;
  return instance;
}

// How long a box waits for another one the user still has open.
constexpr int kRetryMs = 250;

QString boxText(const QList<Undrawn>& undrawn, bool drawings, bool aliases) {
  if (undrawn.size() == 1) {
    const Undrawn& only = undrawn.first();
    return only.alias ? QStringLiteral("The state code of the %1 could not be read, so the alias cannot be used.")
                            .arg(only.entity)
                      : QStringLiteral("The drawing of the %1 could not be read, so its picture stays empty.")
                            .arg(only.entity);
  }
  if (!aliases)
    return QStringLiteral("The drawings of %1 entities could not be read, so their pictures stay empty.")
        .arg(undrawn.size());
  if (!drawings)
    return QStringLiteral("The state codes of %1 complex aliases could not be read, so these aliases cannot be used.")
        .arg(undrawn.size());
  return QStringLiteral("The drawings or state codes of %1 entities could not be read: their pictures stay empty, "
                        "and the complex aliases among them cannot be used.")
      .arg(undrawn.size());
}

void showPending() {
  Notes& n = notes();
  n.scheduled = false;
  if (n.pending.isEmpty()) return;
  // A box opened on top of another (the model's open warnings) would hide
  // it: this one waits until the user has closed that one.
  if (QApplication::activeModalWidget()) {
    n.scheduled = true;
    QTimer::singleShot(kRetryMs, QCoreApplication::instance(), showPending);
    return;
  }
  const QList<Undrawn> undrawn = n.pending;
  n.pending.clear();
  const bool aliases = std::any_of(undrawn.cbegin(), undrawn.cend(), [](const Undrawn& u) { return u.alias; });
  const bool drawings = std::any_of(undrawn.cbegin(), undrawn.cend(), [](const Undrawn& u) { return !u.alias; });
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Warning;
  message.plainText = true;
  message.text = boxText(undrawn, drawings, aliases);
  if (undrawn.size() == 1) {
    message.informativeText =
        QStringLiteral("The reason: %1.\n\n").arg(undrawn.first().problem) + advice(drawings, aliases);
  } else {
    QStringList lines;
    for (const Undrawn& u : undrawn) lines << QStringLiteral("The %1: %2.").arg(u.entity, u.problem);
    message.informativeText = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + advice(drawings, aliases);
  }
  tes::Prompter::current().ask(message);
}

// The model file and the id: an entity is named once per model file.
QString keyOf(const QString& orvixId, TesDbSqliteModel* db) {
  return (db ? db->getProperty(TesDbProperty::dbFile) : QString()) + QLatin1Char('\n') + orvixId;
}

bool told(const QString& orvixId, TesDbSqliteModel* db) {
  return orvixId.isEmpty() || notes().told.contains(keyOf(orvixId, db));
}

// Keeps an entity not yet named for the next box.
void note(const QString& orvixId, const QString& entity, const QString& problem, bool alias,
          TesDbSqliteModel* db) {
  Notes& n = notes();
  n.told.insert(keyOf(orvixId, db));
  n.pending.append({entity, problem, alias});
  // The box waits until the drawing is done: a box opened while a list
  // paints would start painting it again.
  if (!n.scheduled && QCoreApplication::instance()) {
    n.scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), showPending);
  }
}

// Why a rule naming these aliases cannot be opened: the first alias whose
// state code cannot be read, named with the reason; empty when all can be.
QString unusableAliasAmong(const QStringList& cpaOrvixIds, TesDbSqliteModel* db) {
  for (const QString& id : cpaOrvixIds) {
    if (id.isEmpty()) continue;
    const QString problem = TesModelXml::stateCodeProblem(
        tes::entity_texts::cpaRecord(*db, id, EntityTexts::NameExcerpts).value(TesDbField::mcpStateCode));
    if (!problem.isEmpty())
      return QStringLiteral("its %1 cannot be used: %2")
          .arg(TesDrawingProblems::describe(tesSdcType::cpxAlias, id, db), problem);
  }
  return QString();
}

// The aliases a rule names, read alone: the rule's annotation may be long,
// and the page reads the whole rule right after this check.
QStringList aliasIdsOfRule(TesDbSqliteModel& db, const QString& table, const QStringList& columns,
                           const QString& orvixId) {
  tes::db::Statement select =
      db.statement(QStringLiteral("select %1 from %2 where orvixId = ?").arg(columns.join(QStringLiteral(", ")), table));
  select.bind(orvixId);
  QVector<int> keys;
  for (int i = 0; i < columns.size(); ++i) keys << i + 1;
  const QHash<int, QString> row = select.record(keys);
  QStringList ids;
  for (int key : keys) ids << row.value(key);
  return ids;
}

// The value of the column in the one row of that id; none without one row
// (a reference to no row is the stored-value check's to name).
std::optional<QString> valueOfRow(TesDbSqliteModel& db, const QString& table, const QString& column,
                                  const QString& orvixId) {
  if (orvixId.isEmpty()) return std::nullopt;
  // Table and column are literals of this file.
  const QStringList values =
      db.statement(QStringLiteral("select %1 from %2 where orvixId = ?").arg(column, table)).bind(orvixId).firstColumn();
  if (values.size() != 1) return std::nullopt;
  return values.first();
}

// The complex species of the alias; empty without one.
QString speciesOfAlias(TesDbSqliteModel& db, const QString& cpaOrvixId) {
  return valueOfRow(db, QStringLiteral("cpxAlias"), QStringLiteral("cpxOrvixId"), cpaOrvixId).value_or(QString());
}

// Why the stored complex species cannot be drawn, named as a part of the
// entity a page opens; empty when it can, or when no one row has its id.
TesDrawingProblems::Undrawable undrawableSpecies(TesDbSqliteModel& db, const QString& cpxOrvixId) {
  const std::optional<QString> stored =
      valueOfRow(db, QStringLiteral("cpx"), QStringLiteral("graphicsInfo"), cpxOrvixId);
  if (!stored) return {};
  const TesShareXml::EntityDrawing drawing = TesShareXml::readEntityDrawing(*stored, QStringLiteral("cpx"), cpxOrvixId);
  if (drawing.problem.isEmpty()) return {};
  return {QStringLiteral("its %1 cannot be drawn: %2")
              .arg(TesDrawingProblems::describe(tesSdcType::cpx, cpxOrvixId, &db), drawing.problem),
          drawing.stored};
}

// The first of the aliases' complex species that cannot be drawn.
TesDrawingProblems::Undrawable undrawableSpeciesOfAliases(TesDbSqliteModel& db, const QStringList& cpaOrvixIds) {
  for (const QString& alias : cpaOrvixIds) {
    const TesDrawingProblems::Undrawable species = undrawableSpecies(db, speciesOfAlias(db, alias));
    if (!species.problem.isEmpty()) return species;
  }
  return {};
}

// Why an association's own stored drawing (its two partners, each in a
// "cpx1" or "cpx2" element) cannot be read; empty when it can.
QString associationDrawingProblem(const QString& text) {
  QString problem;
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(text, &problem);
  if (!problem.isEmpty()) return QStringLiteral("its stored drawing is ") + problem;
  for (const QString& partner : {QStringLiteral("cpx1"), QStringLiteral("cpx2")})
    if (doc.documentElement().firstChildElement(partner).firstChildElement(QStringLiteral("cpx")).isNull())
      return QStringLiteral("its stored drawing has no complex in a \"%1\" element").arg(partner);
  return TesShareXml::coordinateProblem(doc);
}

}  // namespace

QString TesDrawingProblems::describe(int sdcType, const QString& orvixId, TesDbSqliteModel* db) {
  QString kind;
  QString name;
  if (sdcType == tesSdcType::cpx) {
    kind = QStringLiteral("complex species");
    if (db) name = db->cpxHashInfo(orvixId).value(TesDbField::shortName);
  } else if (sdcType == tesSdcType::cpxAlias) {
    kind = QStringLiteral("complex alias");
    if (db) name = db->cpaHashInfo(orvixId).value(TesDbField::alias);
  } else if (sdcType == tesSdcType::mli) {
    kind = QStringLiteral("molecule interaction");
    if (db) name = db->mliHashInfo(orvixId).value(TesDbField::shortName);
  } else if (sdcType == tesSdcType::cxiRule || sdcType == tesSdcType::cxi) {
    kind = QStringLiteral("association");
    if (db) name = db->caiHashInfo(orvixId).value(TesDbField::shortName);
  } else if (sdcType == tesSdcType::cad) {
    kind = QStringLiteral("dissociation");
    if (db) name = db->cadHashInfo(orvixId).value(TesDbField::shortName);
  } else if (sdcType == tesSdcType::trn) {
    kind = QStringLiteral("transformation");
    if (db) name = db->trnHashInfo(orvixId).value(TesDbField::shortName);
  } else {
    kind = QStringLiteral("molecule");
    if (db) name = db->molHashInfo(orvixId).value(TesDbField::shortName);
  }
  return QStringLiteral("%1 '%2' (TessID: %3)").arg(kind, name, orvixId);
}

void TesDrawingProblems::noteUndrawn(int sdcType, const QString& orvixId, const QString& problem,
                                     TesDbSqliteModel* db) {
  if (told(orvixId, db)) return;
  const QString entity = describe(sdcType, orvixId, db);
  tes::diag::warningLine(QStringLiteral("The %1 is drawn empty: %2.").arg(entity, problem));
  note(orvixId, entity, problem, false, db);
}

void TesDrawingProblems::noteUnusableAlias(const QString& cpaOrvixId, const QString& problem, TesDbSqliteModel* db) {
  if (told(cpaOrvixId, db)) return;
  const QString entity = describe(tesSdcType::cpxAlias, cpaOrvixId, db);
  tes::diag::warningLine(QStringLiteral("The %1 cannot be used: %2.").arg(entity, problem));
  note(cpaOrvixId, entity, problem, true, db);
}

void TesDrawingProblems::noteUnusableAliases(TesDbSqliteModel* db) {
  if (!db || !db->isOpen()) return;
  for (const QString& id : db->cpaGetOrvixIds()) {
    const QString problem = TesModelXml::stateCodeProblem(
        tes::entity_texts::cpaRecord(*db, id, EntityTexts::NameExcerpts).value(TesDbField::mcpStateCode));
    if (!problem.isEmpty()) noteUnusableAlias(id, problem, db);
  }
}

TesDrawingProblems::Undrawable TesDrawingProblems::undrawableOnPage(int sdcType, const QString& orvixId,
                                                                   TesDbSqliteModel& db) {
  const auto aliases = [&](const QString& table, const QStringList& columns) {
    return aliasIdsOfRule(db, table, columns, orvixId);
  };
  if (sdcType == tesSdcType::cpxAlias) return undrawableSpecies(db, speciesOfAlias(db, orvixId));
  if (sdcType == tesSdcType::cxiRule || sdcType == tesSdcType::cxi) {
    const std::optional<QString> drawing =
        valueOfRow(db, QStringLiteral("cxi"), QStringLiteral("graphicsInfo"), orvixId);
    if (!drawing) return {};
    // The page draws the association from its own drawing, or, where it
    // has none, from those of its two partners' species.
    if (!drawing->isEmpty()) return {associationDrawingProblem(*drawing), true};
    return undrawableSpeciesOfAliases(
        db, aliases(QStringLiteral("cxi"), {QStringLiteral("cpxAlias1OrvixId"), QStringLiteral("cpxAlias2OrvixId")}));
  }
  if (sdcType == tesSdcType::cad)
    return undrawableSpeciesOfAliases(
        db, aliases(QStringLiteral("cad"), {QStringLiteral("cpxAliasSrcOrvixId"), QStringLiteral("cpxAliasR1OrvixId"),
                                            QStringLiteral("cpxAliasR2OrvixId")}));
  if (sdcType == tesSdcType::trn)
    return undrawableSpeciesOfAliases(
        db, aliases(QStringLiteral("trn"), {QStringLiteral("fromCpxAliasOrvixId"), QStringLiteral("toCpxAliasOrvixId")}));
  return {};
}

bool TesDrawingProblems::mayShowOnPage(int sdcType, const QString& orvixId, TesDbSqliteModel* db,
                                       QWidget* parent) {
  if (!db || orvixId.isEmpty()) return true;
  QString problem;
  if (sdcType == tesSdcType::cpxAlias) {
    problem = TesModelXml::stateCodeProblem(
        tes::entity_texts::cpaRecord(*db, orvixId, EntityTexts::NameExcerpts).value(TesDbField::mcpStateCode));
  } else if (sdcType == tesSdcType::cxiRule || sdcType == tesSdcType::cxi) {
    problem = unusableAliasAmong(
        aliasIdsOfRule(*db, QStringLiteral("cxi"),
                       {QStringLiteral("cpxAlias1OrvixId"), QStringLiteral("cpxAlias2OrvixId"),
                        QStringLiteral("cpxAliasResultOrvixId")},
                       orvixId),
        db);
  } else if (sdcType == tesSdcType::cad) {
    problem = unusableAliasAmong(
        aliasIdsOfRule(*db, QStringLiteral("cad"),
                       {QStringLiteral("cpxAliasSrcOrvixId"), QStringLiteral("cpxAliasR1OrvixId"),
                        QStringLiteral("cpxAliasR2OrvixId")},
                       orvixId),
        db);
  } else if (sdcType == tesSdcType::trn) {
    problem = unusableAliasAmong(
        aliasIdsOfRule(*db, QStringLiteral("trn"),
                       {QStringLiteral("fromCpxAliasOrvixId"), QStringLiteral("toCpxAliasOrvixId")}, orvixId),
        db);
  }
  if (!problem.isEmpty()) {
    tellCannotOpen(sdcType, orvixId, problem, db, parent);
    return false;
  }
  const Undrawable undrawable = undrawableOnPage(sdcType, orvixId, *db);
  if (undrawable.problem.isEmpty()) return true;
  tellCannotDraw(sdcType, orvixId, undrawable, db, parent);
  return false;
}

QString TesDrawingProblems::notShownOnPage(int sdcType, const QString& orvixId, TesDbSqliteModel* db) {
  return QStringLiteral("The %1 is not shown on this page: nothing is saved, and it stays in the model as stored.")
      .arg(describe(sdcType, orvixId, db));
}

void TesDrawingProblems::forget() {
  notes().told.clear();
  notes().pending.clear();
}

namespace {

void tellRefusal(int sdcType, const QString& orvixId, const QString& problem, const QString& advice,
                 TesDbSqliteModel* db, QWidget* parent, const QString& action) {
  const QString entity = TesDrawingProblems::describe(sdcType, orvixId, db);
  tes::diag::warningLine(QStringLiteral("The %1 cannot be %2: %3.").arg(entity, action, problem));
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Warning;
  message.text = QStringLiteral("The %1 cannot be %2.").arg(entity, action);
  message.informativeText = QStringLiteral("The reason: %1.\n\n").arg(problem) + advice;
  message.plainText = true;
  message.parent = parent;
  tes::Prompter::current().ask(message);
}

}  // namespace

void TesDrawingProblems::tellCannotOpen(int sdcType, const QString& orvixId, const QString& problem,
                                        TesDbSqliteModel* db, QWidget* parent, const QString& action) {
  // A rule refused for one of its aliases gets the alias's advice.
  const bool alias = sdcType == tesSdcType::cpxAlias || sdcType == tesSdcType::cxiRule ||
                     sdcType == tesSdcType::cxi || sdcType == tesSdcType::cad || sdcType == tesSdcType::trn;
  tellRefusal(sdcType, orvixId, problem, advice(!alias, alias), db, parent, action);
}

void TesDrawingProblems::tellCannotDraw(int sdcType, const QString& orvixId, const Undrawable& undrawable,
                                        TesDbSqliteModel* db, QWidget* parent, const QString& action) {
  tellRefusal(sdcType, orvixId, undrawable.problem, drawingAdvice(undrawable.stored), db, parent, action);
}
