#include "modeldb/db/missing_values_kept.h"

#include "common/diagnostics.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QSqlQuery>

#include <vector>

namespace tes::db {

namespace {

// The rows the condition selects, each as its values in column order; with
// its rowid first when asked.
bool readRows(TesDbSqlite& db, const MissingValuesKept::Rows& rows, const QStringList& columns, bool withRowId,
              QList<QVariantList>* read) {
  QStringList selected;
  for (const QString& column : columns) selected << QLatin1Char('"') + column + QLatin1Char('"');
  if (withRowId) selected.prepend(QStringLiteral("rowid"));
  Statement select = db.statement(QStringLiteral("select %1 from %2 where %3")
                                      .arg(selected.join(QStringLiteral(", ")), rows.table, rows.condition));
  select.bindAll(rows.values);
  if (!select.run()) return false;
  while (select.next()) {
    QVariantList values;
    for (int i = 0; i < selected.size(); ++i) values << select.query().value(i);
    *read << values;
  }
  return true;
}

// A missing value and an empty text are one value when rows are paired.
QString pairingText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

}  // namespace

MissingValuesKept::MissingValuesKept(TesDbSqlite& db, const QList<Rows>& rows) : db_(db) {
  for (const Rows& scope : rows) {
    Stored stored{scope, ModelSchema::columnNames(scope.table), {}};
    // The table's name comes from the code; an unknown one is a fault of it.
    if (stored.columns.isEmpty()) {
      tes::diag::line(QStringLiteral("Error found at MissingValuesKept: unknown table ") + scope.table);
      read_ = false;
      continue;
    }
    stored.rows.table = ModelSchema::table(scope.table);
    if (!readRows(db_, stored.rows, stored.columns, false, &stored.read)) read_ = false;
    stored_ << stored;
  }
}

bool MissingValuesKept::restore() {
  if (!read_) return false;
  for (const Stored& stored : stored_)
    if (!restore(stored)) return false;
  return true;
}

bool MissingValuesKept::restore(const Stored& stored) {
  QList<int> keys;
  for (const QString& key : stored.rows.keyColumns) keys << stored.columns.indexOf(ModelSchema::column(stored.rows.table, key));
  if (keys.isEmpty() || keys.contains(-1)) {
    keys.clear();
    for (int i = 0; i < stored.columns.size(); ++i) keys << i;
  }
  const auto keyOf = [&keys](const QVariantList& values, int offset) {
    QStringList key;
    for (int column : keys) key << pairingText(values.value(column + offset));
    return key;
  };

  QList<QVariantList> written;  // rowid, then the columns
  if (!readRows(db_, stored.rows, stored.columns, true, &written)) return false;
  std::vector<bool> paired(stored.read.size(), false);
  for (const QVariantList& row : written) {
    const QStringList key = keyOf(row, 1);
    int match = -1;
    for (int i = 0; i < stored.read.size() && match < 0; ++i)
      if (!paired[i] && keyOf(stored.read.at(i), 0) == key) match = i;
    if (match < 0) continue;
    paired[match] = true;
    for (int column = 0; column < stored.columns.size(); ++column) {
      const QVariant before = stored.read.at(match).value(column), after = row.value(column + 1);
      if (!before.isNull() || after.isNull() || !after.toString().isEmpty()) continue;
      if (!db_.statement(QStringLiteral("update %1 set \"%2\" = null where rowid = ?")
                             .arg(stored.rows.table, stored.columns.at(column)))
               .bind(row.value(0).toInt())
               .run())
        return false;
    }
  }
  return true;
}

}  // namespace tes::db
