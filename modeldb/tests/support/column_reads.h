#pragma once
// The statements run on a connection and the columns of the file they read,
// as SQLite itself tells them: the statements from its trace hook, and the
// columns of each from its authorizer while the statement's text is
// prepared again (the columns it selects, and those its conditions and
// orders name). For checking what a reader of a file reads, whatever its
// statements look like.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace tes::test {

class ColumnReads {
 public:
  // Records the statements run from now on, until destroyed.
  explicit ColumnReads(const QSqlDatabase& connection);
  ~ColumnReads();
  ColumnReads(const ColumnReads&) = delete;
  ColumnReads& operator=(const ColumnReads&) = delete;

  // Whether the connection is an SQLite one that can be traced.
  bool isActive() const { return db_ != nullptr; }
  // The texts of the statements run so far, each once, in the order first run.
  const QStringList& statements() const { return statements_; }
  // How many times the statement of that text ran.
  int runs(const QString& sql) const { return runs_.value(sql); }
  // The columns the statements read, as "table.column", sorted, each once;
  // a row's rowid and the tables SQLite keeps for itself are left out.
  QStringList columnsReadBy(const QStringList& statements) const;
  QStringList columns() const { return columnsReadBy(statements_); }

 private:
  static int recordStatement(unsigned type, void* self, void* statement, void* text);

  sqlite3* db_ = nullptr;
  QStringList statements_;
  QHash<QString, int> runs_;
};

}  // namespace tes::test
