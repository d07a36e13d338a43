#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tes::db {

// One SQL statement with its values bound to "?" placeholders, run on a
// connection of the model database. Every value that comes from a user, a
// file or another entity goes in through bind(); the SQL text itself is a
// fixed literal of the code. Failures print the usual lines:
//   "Error during query: <statement>" and then the driver's error.
//
//   auto rows = db.statement("select orvixId, shortName from mol where category = ?")
//                   .bind(category).rows();
//   bool ok = db.statement("delete from mcp where molOrvixId = ?").bind(molId).run();
//   QHash<int, QString> record = db.statement("select shortName, fullName from mol where orvixId = ?")
//                   .bind(id).record({TesDbField::shortName, TesDbField::fullName});
class Statement {
 public:
  enum class Outcome { failed, none, one, many };

  Statement(const QSqlDatabase& connection, const QString& sql);

  // Binds the next placeholder. Texts are stored as TEXT; a null QString is
  // bound as an empty text (never NULL), so that "col = ?" matches what an
  // empty field stored.
  Statement& bind(const QString& text);
  Statement& bind(const char* text) { return bind(QString::fromUtf8(text)); }
  // Integers are stored as integers (the id counters).
  Statement& bind(int number);
  // Bytes are stored as a blob (icon images).
  Statement& bind(const QByteArray& bytes);
  Statement& bindAll(const QStringList& texts);
  // A value as a row stored it, bound as it is: a number as a number, bytes
  // as a blob, nothing as NULL.
  Statement& bindStored(const QVariant& value);

  // Executes; on failure prints the two "Error during query: " lines.
  bool run();
  // Executes without printing anything; the caller reports with sql() and errorText().
  bool runQuietly();

  // Stepping through the rows of a statement that ran.
  bool next() { return query_.next(); }
  QString text(int column) const;  // NULL reads as an empty text
  QStringList row() const;         // every column of the current row as text

  // Runs and reads every row as texts in column order; empty after a failure.
  QList<QStringList> rows();
  // Runs and reads the first column of every row.
  QStringList firstColumn();
  // Runs and reads at most one row. A second row prints
  // "Error: more than 1 records returned when query: <statement>" and gives
  // Outcome::many with an empty row.
  Outcome singleRow(QStringList* row);
  // A field-key record from singleRow: column i goes under columnKeys[i].
  // No row, several rows or a failure give an empty record.
  QHash<int, QString> record(const QVector<int>& columnKeys);

  int rowsAffected() const { return query_.numRowsAffected(); }
  QVariant lastInsertId() const { return query_.lastInsertId(); }
  const QString& sql() const { return sql_; }
  QString errorText() const;
  QSqlQuery& query() { return query_; }

 private:
  bool execute();

  QString sql_;
  QString connectionName_;
  QSqlQuery query_;
  bool connected_ = false;
  bool prepared_ = false;
};

}  // namespace tes::db
