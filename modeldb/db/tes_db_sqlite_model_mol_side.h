#pragma once

// Helpers shared by the statements on molecules, components, binding sites
// and interactions (the tes_db_sqlite_model_{mol,mcp,bst,mli}.cpp files).
#include "common/diagnostics.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tes::db::molside {

// A stored position: decimal text; a text that is no number counts as 0.
inline int positionNumber(const QString& text) {
  bool ok = false;
  const int number = text.toInt(&ok, 10);
  return ok ? number : 0;
}

// Rows of (value, position) keyed by position as a number, so that 10 sorts
// after 9. A later row with the same position replaces the earlier one.
inline QMap<int, QString> byPosition(const QList<QStringList>& rows) {
  QMap<int, QString> values;
  for (const QStringList& row : rows) values.insert(positionNumber(row.value(1)), row.value(0));
  return values;
}

// Each id once, keeping the first occurrence; empty ids dropped on request.
inline QStringList uniqueIds(const QStringList& ids, bool dropEmpty = false) {
  QStringList result;
  for (const QString& id : ids) {
    if ((dropEmpty && id.isEmpty()) || result.contains(id)) continue;
    result << id;
  }
  return result;
}

// A single-entity record: the selected columns under their keys and key 0
// holding the id asked for; empty when no single row matched.
inline QHash<int, QString> entityRecord(Statement& select, const QString& orvixId,
                                        const QVector<int>& columnKeys) {
  QHash<int, QString> record = select.record(columnKeys);
  if (!record.isEmpty()) record.insert(TesDbField::orvixId, orvixId);
  return record;
}

// The save of an entity row: insert when no row has the id, update when one
// has, and refuse (printing duplicateLine) when several have.
template <typename Insert, typename Update>
bool insertOrUpdate(TesDbSqlite& db, const QString& table, const QString& orvixId, const QString& duplicateLine,
                    Insert insert, Update update) {
  const int count = db.recordCount(table, orvixId);
  if (count == 0) return insert();
  if (count == 1) return update();
  tes::diag::line(duplicateLine);
  return false;
}

}  // namespace tes::db::molside
