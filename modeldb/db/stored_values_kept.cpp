#include "modeldb/db/stored_values_kept.h"

#include "common/diagnostics.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/stored_name.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QSqlQuery>

namespace tes::db {

namespace {

QString quoted(const QString& column) { return QLatin1Char('"') + column + QLatin1Char('"'); }

// The value as stored: a text's bytes as they are (never through a
// conversion), a number as SQLite holds it.
QString storedForm(const QString& column) {
  return QStringLiteral("typeof(%1), case when typeof(%1) in ('text', 'blob') then cast(%1 as blob) else %1 end")
      .arg(column);
}

// Whether a page may give back another form of the value than the stored
// one, for SQL: a missing value, a number or bytes in a column of texts, a
// text beyond printable ASCII (its bytes are then compared with the text as
// Qt reads it).
QString mayComeBackOtherwise(const QString& column) {
  return QStringLiteral("(%1 is null or typeof(%1) <> 'text' or %2)").arg(column, notPlainAsciiTest(column));
}

StoredValuesKept::Value valueAt(const QSqlQuery& query, int column) {
  return {query.value(column).toString(), query.value(column + 1)};
}

// How an update puts the stored value back: a text's bytes as a text, any
// other value as it is.
QString assignmentOf(const QString& column, const StoredValuesKept::Value& value) {
  if (value.type == QLatin1String("null")) return QStringLiteral("%1 = null").arg(column);
  if (value.type == QLatin1String("text")) return QStringLiteral("%1 = cast(? as text)").arg(column);
  return QStringLiteral("%1 = ?").arg(column);
}

}  // namespace

StoredValuesKept::StoredValuesKept(TesDbSqlite& db, const QList<Rows>& rows) : db_(db) {
  for (const Rows& scope : rows) {
    Stored stored{scope, ModelSchema::columnNames(scope.table), {}, {}, {}};
    // The names come from the code; an unknown one is a fault of it.
    stored.rows.table = ModelSchema::table(scope.table);
    for (const QString& key : scope.keyColumns) stored.keys << ModelSchema::column(scope.table, key);
    if (stored.declared.isEmpty() || stored.keys.contains(QString())) {
      tes::diag::line(QStringLiteral("Error found at StoredValuesKept: unknown table or column of ") + scope.table);
      read_ = false;
      continue;
    }
    if (stored.keys.isEmpty()) stored.keys = stored.declared;
    if (!readBefore(&stored)) read_ = false;
    stored_ << stored;
  }
}

bool StoredValuesKept::readBefore(Stored* stored) {
  // The file's columns: the declared ones and any other a file holds.
  Statement columns = db_.statement(QStringLiteral("pragma table_info(%1)").arg(stored->rows.table));
  if (!columns.run()) return false;
  while (columns.next()) {
    const QString name = columns.text(1);
    if (!stored->declared.contains(name, Qt::CaseInsensitive)) stored->undeclared << name;
  }
  QStringList selected{QStringLiteral("rowid")};
  for (const QString& key : stored->keys) selected << QStringLiteral("ifnull(%1, '')").arg(quoted(key));
  for (const QString& column : stored->declared) {
    const QString other = mayComeBackOtherwise(quoted(column));
    selected << other
             << QStringLiteral("case when %1 then typeof(%2) end, case when %1 then (case when typeof(%2) in "
                               "('text', 'blob') then cast(%2 as blob) else %2 end) end, case when %1 then %2 end")
                    .arg(other, quoted(column));
  }
  for (const QString& column : stored->undeclared) selected << storedForm(quoted(column));
  Statement select = db_.statement(QStringLiteral("select %1 from %2 where %3")
                                       .arg(selected.join(QStringLiteral(", ")), stored->rows.table,
                                            stored->rows.condition));
  select.bindAll(stored->rows.values);
  if (!select.run()) return false;
  const int keys = static_cast<int>(stored->keys.size());
  while (select.next()) {
    const QSqlQuery& query = select.query();
    RowFacts row;
    row.rowId = query.value(0).toLongLong();
    for (int i = 0; i < keys; ++i) row.key << select.text(1 + i);
    int at = 1 + keys;
    for (int i = 0; i < stored->declared.size(); ++i, at += 4) {
      Kept kept;
      if (query.value(at).toInt() != 0) {
        kept.stored = valueAt(query, at + 1);
        kept.shown = query.value(at + 3).toString();
        // A text Qt reads as its bytes comes back as it is.
        kept.held = kept.stored.type != QLatin1String("text") || kept.shown.toUtf8() != kept.stored.value.toByteArray();
      }
      row.columns.push_back(kept);
    }
    for (int i = 0; i < stored->undeclared.size(); ++i, at += 2) row.columns.push_back({true, valueAt(query, at), {}});
    stored->read << row;
  }
  return true;
}

bool StoredValuesKept::restore() {
  if (!read_) return false;
  for (const Stored& stored : stored_)
    if (!restore(stored)) return false;
  return true;
}

bool StoredValuesKept::restore(const Stored& stored) {
  QStringList keyColumns;
  for (const QString& key : stored.keys) keyColumns << QStringLiteral("ifnull(%1, '')").arg(quoted(key));
  Statement select = db_.statement(QStringLiteral("select rowid, %1 from %2 where %3")
                                       .arg(keyColumns.join(QStringLiteral(", ")), stored.rows.table,
                                            stored.rows.condition));
  select.bindAll(stored.rows.values);
  if (!select.run()) return false;
  QList<QPair<qint64, QStringList>> written;
  while (select.next()) {
    QStringList key;
    for (int i = 0; i < stored.keys.size(); ++i) key << select.text(1 + i);
    written << qMakePair(select.query().value(0).toLongLong(), key);
  }
  const QStringList columns = stored.declared + stored.undeclared;
  std::vector<bool> paired(stored.read.size(), false);
  for (const auto& [rowId, key] : written) {
    int match = -1;
    for (int i = 0; i < stored.read.size() && match < 0; ++i)
      if (!paired[i] && stored.read.at(i).key == key) match = i;
    if (match < 0) continue;
    paired[match] = true;
    const RowFacts& before = stored.read.at(match);
    QList<int> held;
    QStringList now;
    for (int c = 0; c < columns.size(); ++c) {
      if (!before.columns[c].held) continue;
      held << c;
      now << storedForm(quoted(columns.at(c))) << quoted(columns.at(c));
    }
    if (held.isEmpty()) continue;
    Statement current = db_.statement(QStringLiteral("select %1 from %2 where rowid = cast(? as integer)")
                                          .arg(now.join(QStringLiteral(", ")), stored.rows.table));
    if (!current.bind(QString::number(rowId)).run() || !current.next()) return false;
    QStringList assignments;
    QList<QVariant> values;
    for (int i = 0; i < held.size(); ++i) {
      const Kept& kept = before.columns[held.at(i)];
      if (valueAt(current.query(), 3 * i) == kept.stored) continue;
      // A declared value the page wrote otherwise than it showed it was
      // edited; a column no page writes holds what it held.
      const bool declared = held.at(i) < stored.declared.size();
      if (declared && current.query().value(3 * i + 2).toString() != kept.shown) continue;
      assignments << assignmentOf(quoted(columns.at(held.at(i))), kept.stored);
      if (kept.stored.type != QLatin1String("null")) values << kept.stored.value;
    }
    if (assignments.isEmpty()) continue;
    Statement update = db_.statement(QStringLiteral("update %1 set %2 where rowid = cast(? as integer)")
                                         .arg(stored.rows.table, assignments.join(QStringLiteral(", "))));
    for (const QVariant& value : values) update.bindStored(value);
    if (!update.bind(QString::number(rowId)).run()) return false;
  }
  return true;
}

}  // namespace tes::db
