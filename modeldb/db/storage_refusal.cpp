/*
 * Remembers, per connection, why the storage refused a write, as a system error number in a
 * property of the driver. A failed query is reduced to SQLite's primary code, and a full disk or
 * an I/O error becomes an errno value; other failures leave the note alone. The number stays
 * through later successes until forgetStorageRefusal clears it or a newer refusal replaces it.
 */
#include "modeldb/db/storage_refusal.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>

namespace tes::db {
namespace {

// The refusal lives on the connection's driver: it goes with the connection.
constexpr char kRefusalProperty[] = "tesStorageRefusal";

sqlite3* handleOf(const QSqlDriver* driver) {
  if (!driver) return nullptr;
  const QVariant handle = driver->handle();
  // The variant must hold exactly this pointer type before its data is read as one; another
  // driver's handle gives null.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

int sqliteResultCode(const QSqlError& error) {
  bool isNumber = false;
  const int code = error.nativeErrorCode().toInt(&isNumber);
  // The low byte is the primary code: the extended code 778 (a failed write) gives 10,
  // SQLITE_IOERR.
  return isNumber ? code & 0xff : -1;
}

void noteStorageRefusal(const QSqlQuery& failed) {
  const QSqlDriver* driver = failed.driver();
  sqlite3* connection = handleOf(driver);
  if (!connection) return;
  const int code = sqliteResultCode(failed.lastError());
  if (code < 0) return;
  int refusal = 0;
  if (code == SQLITE_FULL) {
    refusal = ENOSPC;
  } else if (code == SQLITE_IOERR) {
    // The system error stays with the handle until the next failing call.
    refusal = sqlite3_system_errno(connection);
    if (refusal == 0) refusal = EIO;
  }
  if (refusal != 0) const_cast<QSqlDriver*>(driver)->setProperty(kRefusalProperty, refusal);
}

void noteStorageRefusal(const QSqlDatabase& connection, int errorNumber) {
  if (QSqlDriver* driver = connection.isValid() ? connection.driver() : nullptr)
    driver->setProperty(kRefusalProperty, errorNumber);
}

int storageRefusal(const QSqlDatabase& connection) {
  const QSqlDriver* driver = connection.isValid() ? connection.driver() : nullptr;
  return driver ? driver->property(kRefusalProperty).toInt() : 0;
}

void forgetStorageRefusal(const QSqlDatabase& connection) {
  if (QSqlDriver* driver = connection.isValid() ? connection.driver() : nullptr)
    driver->setProperty(kRefusalProperty, QVariant());
}

bool fileHasMoved(const QSqlDatabase& connection) {
  if (!connection.isValid() || !connection.isOpen()) return false;
  sqlite3* handle = handleOf(connection.driver());
  if (!handle) return false;
  int moved = 0;
  // A file system layer that does not know this request returns an error, which counts as not
  // moved.
  return sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

}  // namespace tes::db
