/*
 * Reads one stored entity row as a hash from field key to text, fetching only as much text as the
 * caller asks for. A whole record comes from the database model's own functions. The other modes
 * share one helper that selects the row by id without its annotation, and name excerpts are cut
 * inside SQL, so the long text is not handed over. An annotation left out this way can be fetched
 * later by itself through annotationOf.
 */
#include "modeler/entities/entity_texts.h"

#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/listed_names.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/browser/long_text.h"

namespace tes::entity_texts {
namespace {

// The annotation is not selected: SQLite hands over only the columns
// asked for, so a long one is never converted or copied.
QHash<int, QString> recordWithoutAnnotation(TesDbSqliteModel& db, const QString& orvixId, const QString& columns,
                                            const QString& table, const QVector<int>& keys) {
  // A placeholder can stand only for a value, so column and table names are put into the text,
  // from literals in this file, while the id is bound.
  tes::db::Statement select = db.statement(QStringLiteral("select %1 from %2 where orvixId = ?").arg(columns, table));
  select.bind(orvixId);
  // Each caller lists the keys in the order of its selected columns; a column added to one list
  // needs its key at the same place in the other.
  return tes::db::entity::entityRecord(select, orvixId, keys);
}

// The select term of a name column: for a picture SQLite cuts the name.
QString nameTerm(const char* column, EntityTexts texts) {
  // Only NameExcerpts shortens: NoAnnotation and AnnotationWhenAsked both select the plain column
  // and so read the same record here.
  if (texts != EntityTexts::NameExcerpts) return QLatin1String(column);
  return tes::db::nameBeginningTerm(QLatin1String(column), QString::number(tes::long_text::kListedNameLength));
}

// With NoAnnotation, "%1, %2, category" becomes "shortName, fullName, category". Both markers are
// filled in one call, so the first name's term is not searched for markers again.
QString twoNames(const QString& columns, EntityTexts texts) {
  return columns.arg(nameTerm("shortName", texts), nameTerm("fullName", texts));
}

}  // namespace

QHash<int, QString> molRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts) {
  if (texts == EntityTexts::Whole) return db.molHashInfo(orvixId);
  return recordWithoutAnnotation(
      db, orvixId,
      twoNames(QStringLiteral("%1, %2, category, diffCoeff, type, memAssocStatus, color, graphicsInfo"), texts),
      QStringLiteral("mol"),
      {TesDbField::shortName, TesDbField::fullName, TesDbField::category, TesDbField::diffCoeff, TesDbField::type,
       TesDbField::memAssocStatus, TesDbField::color, TesDbField::graphicsInfo});
}

// The molecule id and position precede the names in the select, and so in the keys.
QHash<int, QString> mcpRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts) {
  if (texts == EntityTexts::Whole) return db.mcpHashInfo(orvixId);
  return recordWithoutAnnotation(
      db, orvixId, twoNames(QStringLiteral("molOrvixId, posIndex, %1, %2, location"), texts), QStringLiteral("mcp"),
      {TesDbField::molOrvixId, TesDbField::posIndex, TesDbField::shortName, TesDbField::fullName,
       TesDbField::location});
}

QHash<int, QString> bstRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts) {
  if (texts == EntityTexts::Whole) return db.bstHashInfo(orvixId);
  return recordWithoutAnnotation(
      db, orvixId, twoNames(QStringLiteral("molOrvixId, mcpPosIndex, posIndex, %1, %2"), texts), QStringLiteral("bst"),
      {TesDbField::molOrvixId, TesDbField::mcpPosIndex, TesDbField::posIndex, TesDbField::shortName,
       TesDbField::fullName});
}

QHash<int, QString> cpxRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts) {
  if (texts == EntityTexts::Whole) return db.cpxHashInfo(orvixId);
  return recordWithoutAnnotation(
      db, orvixId, twoNames(QStringLiteral("%1, %2, states, graphicsInfo, molCode, ringType"), texts),
      QStringLiteral("cpx"),
      {TesDbField::shortName, TesDbField::fullName, TesDbField::states, TesDbField::graphicsInfo,
       TesDbField::molCode, TesDbField::ringType});
}

// An alias row has a single name column, so its term is filled in directly instead of through
// twoNames.
QHash<int, QString> cpaRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts) {
  if (texts == EntityTexts::Whole) return db.cpaHashInfo(orvixId);
  return recordWithoutAnnotation(
      db, orvixId, QStringLiteral("%1, cpxOrvixId, cpxState, mcpStateCode").arg(nameTerm("alias", texts)),
      QStringLiteral("cpxAlias"),
      {TesDbField::alias, TesDbField::cpxOrvixId, TesDbField::cpxState, TesDbField::mcpStateCode});
}

QString annotationOf(TesDbSqliteModel& db, const QString& table, const QString& orvixId) {
  static const QStringList tables{QStringLiteral("mol"), QStringLiteral("mcp"), QStringLiteral("bst"),
                                  QStringLiteral("cpx")};
  // The table name becomes part of the SQL text, so a name outside the list ends here with an
  // empty result; that includes cpxAlias.
  if (!tables.contains(table)) return QString();
  // The table comes from the fixed list above.
  tes::db::Statement select = db.statement(QStringLiteral("select annotation from %1 where orvixId = ?").arg(table));
  return select.bind(orvixId).record({TesDbField::annotation}).value(TesDbField::annotation);
}

}  // namespace tes::entity_texts
