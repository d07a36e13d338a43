#pragma once

#include <QString>
#include <QStringList>

namespace tes::db {

// The tables and columns of the model database, as the code knows them.
// Statements that take a table or column name from their caller (the generic
// insert, update, select and delete of TesDbSqlite) accept only these names,
// so no outside text ever becomes part of an SQL statement. SQLite compares
// names without regard to case; so do these lookups.
class ModelSchema {
 public:
  // The twenty tables in the order of the schema script.
  static const QStringList& tableNames();
  // The columns of a table in declared order; empty for an unknown table.
  static QStringList columnNames(const QString& table);
  // The table's name as the schema spells it; empty when unknown.
  static QString table(const QString& name);
  // The column's name as the schema spells it; empty when the table or the
  // column is unknown.
  static QString column(const QString& table, const QString& name);
};

}  // namespace tes::db
