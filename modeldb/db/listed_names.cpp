/*
 * Builds the selects behind the name lists and turns each row into an id with shortened names and
 * their full lengths. Molecules, complex species and interactions share listed(), which takes the
 * select keyword and the text after "from"; the alias list and the single-name lookup write their
 * own selects around the same two name terms. In all these selects the limit placeholders stand
 * before those of the condition, so limits are bound first and ids after them.
 */
#include "modeldb/db/listed_names.h"

#include "modeldb/db/tes_db_sqlite_model.h"

#include <map>

// SQLite cuts the names: the rest of a long one is never converted or copied.

namespace tes::db {

QString nameBeginningTerm(const QString& column, const QString& limit) {
  // substr counts from 1, so a limit of 3 reads "abc" from "abcdef". A NULL name stays NULL
  // through the cast and through substr.
  return QStringLiteral("substr(cast(%1 as text), 1, %2)").arg(column, limit);
}

QString nameLengthTerm(const QString& column) { return QStringLiteral("length(cast(%1 as text))").arg(column); }

namespace {

// The id and both names of every row of `rows` ("<table>" or "<table> where
// ...", literals of this file), its conditions' values bound after the limits.
QList<ListedEntity> listed(TesDbSqliteModel& db, const QString& select, const QString& rows, int nameLimit,
                           const QStringList& values = {}) {
  // The order of these terms fixes the columns read below: 0 is the id, 1 and 2 the short name and
  // its length, 3 and 4 the full name and its length.
  const QString names = QStringList{nameBeginningTerm(QStringLiteral("shortName")),
                                     nameLengthTerm(QStringLiteral("shortName")),
                                     nameBeginningTerm(QStringLiteral("fullName")),
                                     nameLengthTerm(QStringLiteral("fullName"))}
                              .join(QStringLiteral(", "));
  Statement statement =
      db.statement(select + QStringLiteral(" orvixId, ") + names + QStringLiteral(" from ") + rows);
  // The limit is bound twice because each of the two name beginnings has its own placeholder; the
  // length terms have none.
  statement.bind(nameLimit).bind(nameLimit).bindAll(values);
  QList<ListedEntity> entities;
  for (const QStringList& row : statement.rows())
    entities.append(
        {row.value(0), {row.value(1), row.value(2).toLongLong()}, {row.value(3), row.value(4).toLongLong()}});
  return entities;
}

}  // namespace

QList<ListedEntity> listedMolecules(TesDbSqliteModel& db, int nameLimit) {
  return listed(db, QStringLiteral("select"), QStringLiteral("mol"), nameLimit);
}

QList<ListedEntity> listedComplexSpecies(TesDbSqliteModel& db, int nameLimit) {
  return listed(db, QStringLiteral("select"), QStringLiteral("cpx"), nameLimit);
}

QList<ListedEntity> listedInteractionsOf(TesDbSqliteModel& db, const QString& molOrvixId, int nameLimit) {
  // The molecule id is bound once for each partner column. An interaction of a molecule with
  // itself meets both tests and is still one row; "distinct" drops repeated rows whose id,
  // beginnings and lengths all agree.
  return listed(db, QStringLiteral("select distinct"), QStringLiteral("mli where mol1OrvixId = ? or mol2OrvixId = ?"),
                nameLimit, {molOrvixId, molOrvixId});
}

ListedName listedNameOf(TesDbSqliteModel& db, const QString& table, const QString& orvixId, int nameLimit) {
  static const std::map<QString, QString> nameColumns{
      {QStringLiteral("mol"), QStringLiteral("shortName")}, {QStringLiteral("mcp"), QStringLiteral("shortName")},
      {QStringLiteral("bst"), QStringLiteral("shortName")}, {QStringLiteral("mli"), QStringLiteral("shortName")},
      {QStringLiteral("cpx"), QStringLiteral("shortName")}, {QStringLiteral("cpxAlias"), QStringLiteral("alias")},
      {QStringLiteral("trn"), QStringLiteral("shortName")}, {QStringLiteral("cxi"), QStringLiteral("shortName")},
      {QStringLiteral("cad"), QStringLiteral("shortName")}};
  const auto column = nameColumns.find(table);
  // Leaving here keeps a table text that is not in the map from being pasted into the select.
  if (column == nameColumns.end()) return {};
  // Table and column come from the fixed map above.
  Statement select = db.statement(QStringLiteral("select %1, %2 from %3 where orvixId = ?")
                                      .arg(nameBeginningTerm(column->second), nameLengthTerm(column->second),
                                           column->first));
  QStringList row;
  if (select.bind(nameLimit).bind(orvixId).singleRow(&row) != Statement::Outcome::one) return {};
  // A name of 12 characters read with a limit of 5 gives a beginning of 5 characters and the
  // length 12, which tells the caller that it was cut.
  return {row.value(0), row.value(1).toLongLong()};
}

QList<ListedEntity> listedAliasesOf(TesDbSqliteModel& db, const QString& cpxOrvixId, int nameLimit) {
  Statement select = db.statement(QStringLiteral("select orvixId, %1, %2 from cpxAlias where cpxOrvixId = ?")
                                      .arg(nameBeginningTerm(QStringLiteral("alias")),
                                           nameLengthTerm(QStringLiteral("alias"))));
  // The map both sorts and drops repeats: rows with the ids a2, a1, a2 come out as a1, then a2
  // with the values of its last row.
  std::map<QString, ListedEntity> byId;
  for (const QStringList& row : select.bind(nameLimit).bind(cpxOrvixId).rows())
    byId[row.value(0)] = {row.value(0), {row.value(1), row.value(2).toLongLong()}, {}};
  QList<ListedEntity> aliases;
  for (const auto& entry : byId) aliases.append(entry.second);
  return aliases;
}

}  // namespace tes::db
