/*
 * Prepares one SQL statement, takes its values in placeholder order and runs it, with the reading
 * helpers built on run(). A statement that writes goes through the save mark first, inside the
 * caller's transaction or, where none is open, one opened and committed here. Whatever the storage
 * refuses is noted on the connection before a rollback. The values must be bound before the
 * statement runs, and rows are read forward once, so a row that was stepped past cannot be read
 * again.
 */
#include "modeldb/db/statement.h"

#include "common/diagnostics.h"
#include "modeldb/db/save_mark.h"
#include "modeldb/db/storage_refusal.h"

#include <QSqlError>
#include <QSqlRecord>

namespace tes::db {

Statement::Statement(const QSqlDatabase& connection, const QString& sql)
    : sql_(sql), connected_(connection.isValid() && connection.isOpen()) {
  // A query on an invalid connection would fall back to Qt's default
  // connection; without an open connection nothing is prepared and the
  // failure is reported when the statement runs.
  if (!connected_) return;
  // Kept so that runQuietly can look the connection up again by name when the statement writes.
  connectionName_ = connection.connectionName();
  query_ = QSqlQuery(connection);
  query_.setForwardOnly(true);
  clearJournalName(connection);
  prepared_ = query_.prepare(sql_);
}

Statement& Statement::bind(const QString& text) {
  query_.addBindValue(text.isNull() ? QString(QLatin1String("")) : text);
  return *this;
}

Statement& Statement::bind(int number) {
  query_.addBindValue(number);
  return *this;
}

Statement& Statement::bind(const QByteArray& bytes) {
  query_.addBindValue(bytes);
  return *this;
}

Statement& Statement::bindStored(const QVariant& value) {
  query_.addBindValue(value);
  return *this;
}

Statement& Statement::bindAll(const QStringList& texts) {
  for (const QString& text : texts) bind(text);
  return *this;
}

bool Statement::runQuietly() {
  if (!prepared_) return false;
  // A statement that only reads needs neither a transaction nor a mark.
  if (!statementWrites(query_)) return execute();
  // A write outside a transaction gets one of its own, so that its save
  // is marked like every other (see tes::db::SaveMark).
  const QSqlDatabase connection = QSqlDatabase::database(connectionName_, false);
  const bool ownTransaction = !isInTransaction(connection);
  // If BEGIN fails, the statement still runs, unmarked, so that errorText() reports its own
  // outcome.
  if (ownTransaction && !QSqlQuery(connection).exec(QStringLiteral("BEGIN"))) return execute();
  // The mark comes before the write, and a failure of either undoes both when the transaction is
  // ours. A caller's transaction is left open for the caller to roll back.
  if (!markSaveBeforeWrite(connection) || !execute()) {
    if (ownTransaction) QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  if (!ownTransaction) return true;
  QSqlQuery commit(connection);
  if (!commit.exec(QStringLiteral("COMMIT"))) {
    // SQLite can leave the transaction open after a failed COMMIT, so it is rolled back; the
    // refusal is noted first, while the error is still at hand.
    noteStorageRefusal(commit);
    QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  dropSaveMark(connection);
  return true;
}

bool Statement::execute() {
  if (query_.exec()) return true;
  noteStorageRefusal(query_);
  return false;
}

bool Statement::run() {
  if (runQuietly()) return true;
  tes::diag::queryError(sql_, errorText());
  return false;
}

QString Statement::errorText() const {
  if (!connected_) return QStringLiteral("Driver not loaded");
  return query_.lastError().text();
}

QString Statement::text(int column) const { return query_.value(column).toString(); }

QStringList Statement::row() const {
  QStringList values;
  const int columns = query_.record().count();
  values.reserve(columns);
  for (int i = 0; i < columns; ++i) values << text(i);
  return values;
}

QList<QStringList> Statement::rows() {
  QList<QStringList> result;
  if (!run()) return result;
  while (next()) result << row();
  return result;
}

QStringList Statement::firstColumn() {
  QStringList result;
  if (!run()) return result;
  while (next()) result << text(0);
  return result;
}

Statement::Outcome Statement::singleRow(QStringList* row) {
  if (row) row->clear();
  if (!run()) return Outcome::failed;
  if (!next()) return Outcome::none;
  QStringList first = this->row();
  // The first row was copied before this step, because stepping on replaces the current row.
  if (next()) {
    tes::diag::line(QStringLiteral("Error: more than 1 records returned when query: ") + sql_);
    return Outcome::many;
  }
  if (row) *row = first;
  return Outcome::one;
}

QHash<int, QString> Statement::record(const QVector<int>& columnKeys) {
  QHash<int, QString> result;
  QStringList values;
  if (singleRow(&values) != Outcome::one) return result;
  for (int i = 0; i < columnKeys.size(); ++i) result.insert(columnKeys.at(i), values.value(i));
  return result;
}

}  // namespace tes::db
