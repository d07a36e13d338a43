/*
 * Records the statements a connection runs through SQLite's trace hook, then finds their columns
 * by preparing the texts again under an authorizer. Both hooks act on the raw handle taken from
 * Qt's driver; without one, nothing is recorded.
 */
#include "modeldb/tests/support/column_reads.h"

#include <QSet>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace tes::test {

namespace {

// Answers SQLITE_OK throughout, so it observes without denying anything. SQLite passes an empty
// column name when a table is used without reading a column, as in count(*).
int recordRead(void* columns, int action, const char* table, const char* column, const char*, const char*) {
  if (action != SQLITE_READ || !table || !column) return SQLITE_OK;
  const QString name = QString::fromUtf8(column);
  const QString of = QString::fromUtf8(table);
  // A row's own number is no column of the schema.
  if (name.isEmpty() || name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) return SQLITE_OK;
  if (of.startsWith(QLatin1String("sqlite_"))) return SQLITE_OK;
  static_cast<QSet<QString>*>(columns)->insert(of + QLatin1Char('.') + name);
  return SQLITE_OK;
}

}  // namespace

// The handle is borrowed, so the connection must stay open while this object lives. SQLite keeps
// one trace hook per connection, and this replaces it.
ColumnReads::ColumnReads(const QSqlDatabase& connection) {
  const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
  if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
    db_ = *static_cast<sqlite3* const*>(handle.constData());
  if (db_) sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &ColumnReads::recordStatement, this);
}

ColumnReads::~ColumnReads() {
  if (db_) sqlite3_trace_v2(db_, 0, nullptr, nullptr);
}

int ColumnReads::recordStatement(unsigned type, void* self, void* statement, void*) {
  if (type != SQLITE_TRACE_STMT) return 0;
  // This text keeps its placeholders, so runs with different bound values count as one statement.
  const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (!text) return 0;
  auto* reads = static_cast<ColumnReads*>(self);
  const QString sql = QString::fromUtf8(text);
  if (!reads->runs_.contains(sql)) reads->statements_ << sql;
  ++reads->runs_[sql];
  return 0;
}

QStringList ColumnReads::columnsReadBy(const QStringList& statements) const {
  QSet<QString> columns;
  if (!db_) return {};
  // Preparing runs nothing, so statements_ does not grow while columns() has it walked here.
  sqlite3_set_authorizer(db_, recordRead, &columns);
  for (const QString& sql : statements) {
    sqlite3_stmt* prepared = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &prepared, nullptr) == SQLITE_OK)
      sqlite3_finalize(prepared);
  }
  // The authorizer points at the local set and must be removed before returning.
  sqlite3_set_authorizer(db_, nullptr, nullptr);
  QStringList sorted(columns.cbegin(), columns.cend());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace tes::test
