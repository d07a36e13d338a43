#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace tes::db {

// Which save a rollback journal belongs to. Two copies of one model (a
// synced folder, a backup put back, a second machine) share their history,
// so a journal of one copy's interrupted save can look like the other
// copy's own. Every save on a model file therefore gives the file a token
// of its own (the user version in the database header, on the first page,
// which the save puts into its journal before anything else) and, before any
// of its pages reaches the file, notes beside the file the journal it made
// (the random number SQLite put in the journal's header) and the tokens it
// moves the file between: "<file>-savemark", synced with its folder.
struct SaveMark {
  quint32 journalNonce = 0;
  quint32 tokenBefore = 0;
  quint32 tokenAfter = 0;
};

// The mark beside a database file (beside the file a link points to).
QString saveMarkPath(const QString& databasePath);
std::optional<SaveMark> readSaveMark(const QString& databasePath);

// The file token and the change counter in the first page of a database.
quint32 fileTokenOf(const QByteArray& firstPage);
quint32 changeCounterOf(const QByteArray& firstPage);

// Before the first write of a transaction on a database file: gives the
// file the save's token and writes the mark. Nothing to do for a database
// in memory, a read-only connection, or a transaction that has written
// already. False when the mark cannot be written: then the save must not
// go on (what the storage refused is noted on the connection).
bool markSaveBeforeWrite(const QSqlDatabase& connection);

// Before a connection that may write reads: a link, a folder or any entry
// that is no plain file under the journal's name is set aside (SQLite would
// refuse to read the file beside it). False when it stays there.
bool clearJournalName(const QSqlDatabase& connection);

// After a commit the journal is gone and its mark of no more use.
void dropSaveMark(const QSqlDatabase& connection);

// Whether the connection is inside a transaction it began.
bool isInTransaction(const QSqlDatabase& connection);

// Whether a statement prepared on the connection changes the database.
bool statementWrites(const QSqlQuery& prepared);

}  // namespace tes::db
