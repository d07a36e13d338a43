#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlError;
class QSqlQuery;

namespace tes::db {

// What the storage under a model file refused. SQLite reports a full disk
// (SQLITE_FULL) and a write past the file-size limit (an I/O error whose
// system error is EFBIG) only to the statement that failed; the failing
// statements and transactions note it on their connection, so whoever tells
// the user can name the cause after the work was rolled back.

// SQLite's primary result code behind an error of Qt's driver (SQLITE_FULL,
// SQLITE_NOMEM, ...); -1 where the error carries none.
int sqliteResultCode(const QSqlError& error);

// Notes the refusal behind a failed statement, when it was one.
void noteStorageRefusal(const QSqlQuery& failed);
// Notes a refusal met by a write of the program's own beside the database.
void noteStorageRefusal(const QSqlDatabase& connection, int errorNumber);
// The system error number of the last refusal noted on the connection since
// forgetStorageRefusal: ENOSPC for a full disk, EFBIG for the size limit,
// another number for another I/O error; 0 when none.
int storageRefusal(const QSqlDatabase& connection);
void forgetStorageRefusal(const QSqlDatabase& connection);

// True when the file the connection has open is no longer at its path: it
// was moved, deleted or replaced by another file since it was opened.
bool fileHasMoved(const QSqlDatabase& connection);

// Writes a new database of the schema script at the path, as
// TesDbSqlite::initializeNewDb does, but opens nothing: the connection of
// an open model stays as it is. mayTakePath runs once the complete database
// waits to take the path; false stops with nothing written. On failure
// errorNumber (when given) receives the system error of a refused write, or 0.
bool writeNewDatabaseFile(const QString& path, const QString& schemaPath, const std::function<bool()>& mayTakePath,
                          int* errorNumber = nullptr);

}  // namespace tes::db
