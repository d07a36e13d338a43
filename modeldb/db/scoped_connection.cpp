#include "modeldb/db/scoped_connection.h"

namespace tes::db {

ScopedConnection::ScopedConnection(const QString& name, const QString& fileName, Mode mode)
    : name_(name), db_(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name)) {
  db_.setDatabaseName(fileName);
  if (mode == Mode::readOnly) db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  if (mode == Mode::readOnlyUri) db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
}

ScopedConnection::~ScopedConnection() {
  db_.close();
  // The registry refuses to forget a connection while a handle to it lives.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(name_);
}

}  // namespace tes::db
