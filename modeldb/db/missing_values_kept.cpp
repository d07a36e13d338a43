/*
 * Turns empty texts back into NULL in columns that held NULL before a save. The constructor notes,
 * for each scope of rows, the keys and which columns are NULL; restore() reads the same scopes
 * again, this time testing for empty texts, pairs the rows by key and updates the columns that
 * pass both tests. Both passes go through readFacts and differ only in the test handed to it.
 */
#include "modeldb/db/missing_values_kept.h"

#include "common/diagnostics.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QSqlQuery>

namespace tes::db {

namespace {

QString quoted(const QString& column) { return QLatin1Char('"') + column + QLatin1Char('"'); }

}  // namespace

// Only these facts are read, never a whole text: a row may hold an
// annotation of megabytes. A key reads a missing value as the empty text, so
// that a row written back empty pairs with it.
bool MissingValuesKept::readFacts(TesDbSqlite& db, const Stored& stored, const QString& test,
                                  QList<RowFacts>* facts) {
  // The rowid is selected beside the keys because keys may repeat, and the update needs to name
  // one row.
  QStringList selected{QStringLiteral("rowid")};
  for (const QString& key : stored.keys) selected << QStringLiteral("ifnull(%1, '')").arg(quoted(key));
  for (const QString& column : stored.columns) selected << test.arg(quoted(column));
  Statement select = db.statement(QStringLiteral("select %1 from %2 where %3")
                                      .arg(selected.join(QStringLiteral(", ")), stored.rows.table,
                                           stored.rows.condition));
  select.bindAll(stored.rows.values);
  if (!select.run()) return false;
  const int keys = static_cast<int>(stored.keys.size());
  while (select.next()) {
    RowFacts row;
    row.rowId = select.query().value(0).toLongLong();
    for (int i = 0; i < keys; ++i) row.key << select.text(1 + i);
    // The tests follow the rowid and the keys: with one key and three columns they are in columns
    // 2 to 4. Comparing NULL with '' gives NULL, which reads as 0, so a value that is still
    // missing does not count as an empty text.
    for (int i = 0; i < stored.columns.size(); ++i) row.holds.push_back(select.query().value(1 + keys + i).toInt() != 0);
    *facts << row;
  }
  return true;
}

MissingValuesKept::MissingValuesKept(TesDbSqlite& db, const QList<Rows>& rows) : db_(db) {
  for (const Rows& scope : rows) {
    Stored stored{scope, ModelSchema::columnNames(scope.table), {}, {}};
    // The names come from the code; an unknown one is a fault of it.
    stored.rows.table = ModelSchema::table(scope.table);
    for (const QString& key : scope.keyColumns) stored.keys << ModelSchema::column(scope.table, key);
    // An unknown table shows as an empty column list and an unknown key as an empty name. Clearing
    // read_ makes restore() refuse later, while the remaining scopes are still read.
    if (stored.columns.isEmpty() || stored.keys.contains(QString())) {
      tes::diag::line(QStringLiteral("Error found at MissingValuesKept: unknown table or column of ") + scope.table);
      read_ = false;
      continue;
    }
    // With all columns as the key, a row pairs only when each value is as before, NULL and the
    // empty text counting as equal.
    if (stored.keys.isEmpty()) stored.keys = stored.columns;
    if (!readFacts(db_, stored, QStringLiteral("%1 is null"), &stored.read)) read_ = false;
    stored_ << stored;
  }
}

bool MissingValuesKept::restore() {
  if (!read_) return false;
  // Stops at the first failure and leaves the updates already made in place, so undoing them is up
  // to the caller's transaction.
  for (const Stored& stored : stored_)
    if (!restore(stored)) return false;
  return true;
}

bool MissingValuesKept::restore(const Stored& stored) {
  QList<RowFacts> written;
  if (!readFacts(db_, stored, QStringLiteral("%1 = ''"), &written)) return false;
  // Each stored row is used once: with the keys a, a, b before and a, b, a after, the written rows
  // pair with stored rows 0, 2 and 1.
  std::vector<bool> paired(stored.read.size(), false);
  for (const RowFacts& row : written) {
    int match = -1;
    for (int i = 0; i < stored.read.size() && match < 0; ++i)
      if (!paired[i] && stored.read.at(i).key == row.key) match = i;
    // A row without a stored partner is new, and its empty texts stay.
    if (match < 0) continue;
    paired[match] = true;
    for (int column = 0; column < stored.columns.size(); ++column) {
      // Missing before, an empty text now.
      if (!stored.read.at(match).holds[column] || !row.holds[column]) continue;
      // The rowid comes from the read after the writes, since a row deleted and inserted anew may
      // have another one than before.
      if (!db_.statement(QStringLiteral("update %1 set %2 = null where rowid = cast(? as integer)")
                             .arg(stored.rows.table, quoted(stored.columns.at(column))))
               .bind(QString::number(row.rowId))
               .run())
        return false;
    }
  }
  return true;
}

}  // namespace tes::db
