#pragma once

// Small helpers shared by the entity statements of TesDbSqliteModel (the
// tes_db_sqlite_model_*.cpp files); private to the database layer.
#include "common/diagnostics.h"
#include "modeldb/db/stored_values_kept.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite.h"
#include "modeldb/db/transaction.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <map>

namespace tes::db::entity {

using tes::db::samePosition;
using tes::db::storedPositionNumber;

// Every row, in the order of its position (column positionColumn, as
// positionBefore orders it); rows of one position keep the order they came
// in, which the statements make the rows' own order. A position that
// repeats, is missing or cannot be read loses no row: a save writes back what
// the reader listed.
inline QList<QStringList> inPositionOrder(QList<QStringList> rows, int positionColumn) {
  std::stable_sort(rows.begin(), rows.end(), [positionColumn](const QStringList& a, const QStringList& b) {
    return tes::db::positionBefore(a.value(positionColumn), b.value(positionColumn));
  });
  return rows;
}

// The first column of rows of (value, position), in position order.
inline QStringList valuesInPositionOrder(const QList<QStringList>& rows) {
  QStringList values;
  for (const QStringList& row : inPositionOrder(rows, 1)) values << row.value(0);
  return values;
}

// Each id once, keeping the first occurrence; empty ids dropped on request.
inline QStringList uniqueIds(const QStringList& ids, bool dropEmpty = false) {
  QStringList result;
  QSet<QString> seen;
  for (const QString& id : ids) {
    if ((dropEmpty && id.isEmpty()) || seen.contains(id)) continue;
    seen.insert(id);
    result << id;
  }
  return result;
}

// Runs a join whose rows begin with an id and keeps one row per id (a later
// row replaces an earlier one), ascending by id as text. A join through the
// aliases of one complex meets a rule once per alias that it names; the
// caller wants the rule once.
inline QList<QStringList> onePerIdAscending(Statement& join) {
  std::map<QString, QStringList> byId;
  for (const QStringList& row : join.rows()) byId[row.value(0)] = row;
  QList<QStringList> rows;
  for (const auto& entry : byId) rows << entry.second;
  return rows;
}

// A single-entity record: the selected columns under their keys and key 0
// holding the id asked for; empty when no single row matched.
inline QHash<int, QString> entityRecord(Statement& select, const QString& orvixId,
                                        const QVector<int>& columnKeys) {
  QHash<int, QString> record = select.record(columnKeys);
  if (!record.isEmpty()) record.insert(TesDbField::orvixId, orvixId);
  return record;
}

// The "column = ?" of an entity row's update: an empty text leaves a
// missing (NULL) value missing, as files of an earlier version or of another
// program hold it, and empties a stored one; any other text is stored as
// given.
inline QString assignmentKeepingMissing(const QString& column) {
  return QStringLiteral("%1 = coalesce(nullif(?, ''), case when %1 is null then null else '' end)").arg(column);
}

// The same for several columns, in the order given: "a = ..., b = ...".
inline QString assignmentsKeepingMissing(const QStringList& columns) {
  QStringList assignments;
  for (const QString& column : columns) assignments << assignmentKeepingMissing(column);
  return assignments.join(QStringLiteral(", "));
}

inline QString annotationAssignment() { return assignmentKeepingMissing(QStringLiteral("annotation")); }

// The save of an entity row: insert when no row has the id, update when one
// has, and refuse (printing duplicateLine) when several have. An update
// keeps the stored form of every value it writes back as the page showed it
// (a missing one written back empty, a name's bytes) and every column this
// program does not declare (StoredValuesKept).
template <typename Insert, typename Update>
bool insertOrUpdate(TesDbSqlite& db, const QString& table, const QString& orvixId, const QString& duplicateLine,
                    Insert insert, Update update) {
  const int count = db.recordCount(table, orvixId);
  if (count == 0) return insert();
  if (count == 1) {
    Transaction transaction(db.connection());
    StoredValuesKept kept(db, {{table, QStringLiteral("orvixId = ?"), {orvixId}, {QStringLiteral("orvixId")}}});
    return update() && kept.restore() && (!transaction.isActive() || transaction.commit());
  }
  tes::diag::line(duplicateLine);
  return false;
}

// Runs a lookup of one value: the first column of its first row; empty when
// the statement fails (after the query-error lines) or gives no row. A second
// row prints duplicateLine and gives the empty text.
inline QString singleValue(Statement& select, const QString& duplicateLine) {
  if (!select.run() || !select.next()) return QString();
  const QString value = select.text(0);
  if (!select.next()) return value;
  tes::diag::line(duplicateLine);
  return QString();
}

// The first column of the one row of (value, position) stored at the
// position as a number ("1.0" is "1"): empty when none is; a second prints
// duplicateLine and gives the empty text, as singleValue does.
inline QString singleValueAtPosition(const QList<QStringList>& rows, const QString& position,
                                     const QString& duplicateLine) {
  QStringList found;
  for (const QStringList& row : rows)
    if (samePosition(row.value(1), position)) found << row.value(0);
  if (found.size() <= 1) return found.value(0);
  tes::diag::line(duplicateLine);
  return QString();
}

// The ids of the first two rows of a single-id lookup: none when nothing
// matched or the statement failed (after its query-error lines), two when the
// lookup is ambiguous.
inline QStringList firstTwoIds(Statement& lookup) {
  QStringList ids;
  if (!lookup.run()) return ids;
  while (ids.size() < 2 && lookup.next()) ids << lookup.text(0);
  return ids;
}

// "Error found at " followed by the signature, nothing more.
inline QString errorFoundAt(const char* signature) {
  return QStringLiteral("Error found at ") + QString::fromUtf8(signature);
}

// The rule that undoes another: an association (table cxi) and a
// dissociation (table cad) are each other's reverse when the association's
// result is the dissociation's source, their partner aliases agree in either
// order, their orientations agree, and both or neither act within one complex.
// `ruleIsAssociation` tells which kind ruleId names; the answer is the id of
// the other kind, empty when none or (with a line naming the signature) when
// several reverse it. A missing (NULL) orientation or type is the empty one.
inline QString reverseRuleId(TesDbSqlite& db, const char* signature, const QString& ruleId, bool ruleIsAssociation) {
  static const QString kCondition = QStringLiteral(
      "and cxi.cpxAliasResultOrvixId = cad.cpxAliasSrcOrvixId "
      "and ((cxi.cpxAlias1OrvixId = cad.cpxAliasR1OrvixId and cxi.cpxAlias2OrvixId = cad.cpxAliasR2OrvixId) "
      "or (cxi.cpxAlias1OrvixId = cad.cpxAliasR2OrvixId and cxi.cpxAlias2OrvixId = cad.cpxAliasR1OrvixId)) "
      "and ifnull(cxi.orientation, '') = ifnull(cad.orientation, '') "
      "and ((ifnull(cxi.assocType, '') = ? and ifnull(cad.dissocType, '') = ?) "
      "or (ifnull(cxi.assocType, '') <> ? and ifnull(cad.dissocType, '') <> ?))");
  const QString intraComplex = QStringLiteral("Intra Complex");
  Statement lookup = db.statement(
      (ruleIsAssociation ? QStringLiteral("select cad.orvixId from cxi, cad where cxi.orvixId = ? ")
                         : QStringLiteral("select cxi.orvixId from cxi, cad where cad.orvixId = ? ")) +
      kCondition);
  const QStringList ids =
      firstTwoIds(lookup.bind(ruleId).bindAll({intraComplex, intraComplex, intraComplex, intraComplex}));
  if (ids.size() > 1) {
    tes::diag::line(QStringLiteral("Error found at %1 %2 %3").arg(QString::fromUtf8(signature), ruleId, ids.at(1)));
    return QString();
  }
  return ids.value(0);
}

}  // namespace tes::db::entity
