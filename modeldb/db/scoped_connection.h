#pragma once

#include <QSqlDatabase>
#include <QString>

namespace tes::db {

// A private SQLite connection that exists only while this object lives (the
// model-file check and upgrade, the building of a new database). Statements
// and transactions on it must end before it does: declare them after it.
class ScopedConnection {
 public:
  // readOnlyUri: the file name is an SQLite URI ("file:...?immutable=1").
  enum class Mode { readWrite, readOnly, readOnlyUri };

  ScopedConnection(const QString& name, const QString& fileName, Mode mode = Mode::readWrite);
  ~ScopedConnection();
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;

  bool open() { return db_.open(); }
  const QSqlDatabase& db() const { return db_; }

 private:
  QString name_;
  QSqlDatabase db_;
};

}  // namespace tes::db
