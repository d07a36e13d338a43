#include "modeldb/db/save_mark.h"

#include "common/complete_file_writer.h"
#include "common/own_file_names.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/set_aside_notes.h"
#include "modeldb/db/storage_refusal.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>

namespace tes::db {
namespace {

constexpr char kMarkHeader[] = "tes-save-mark";

// The header of a rollback journal: magic, record count, nonce, ...
constexpr int kJournalHeaderBytes = 28;

quint32 bigEndian32(const QByteArray& bytes, int at) {
  if (at < 0 || at + 4 > bytes.size()) return 0;
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at);
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

sqlite3* handleOf(const QSqlDatabase& connection) {
  if (!connection.isValid() || !connection.isOpen()) return nullptr;
  const QVariant handle = connection.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

// The database file of the connection; empty for one in memory.
QString fileOf(sqlite3* handle) {
  const char* name = sqlite3_db_filename(handle, "main");
  return name ? QFile::decodeName(name) : QString();
}

bool userVersion(sqlite3* handle, quint32* version) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK) return false;
  const bool read = sqlite3_step(statement) == SQLITE_ROW;
  if (read) *version = static_cast<quint32>(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return read;
}

bool setUserVersion(sqlite3* handle, quint32 version) {
  // A pragma takes no bound value; the token is a number of ours.
  const QByteArray sql = "PRAGMA user_version = " + QByteArray::number(version);
  return sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The nonce of the journal SQLite keeps for the connection's file; false
// when there is no journal file with a header (a journal kept in memory).
bool journalNonce(sqlite3* handle, quint32* nonce) {
  const char* journal = sqlite3_filename_journal(sqlite3_db_filename(handle, "main"));
  if (!journal) return false;
  QFile file(QFile::decodeName(journal));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The magic and the record count are written only when the journal is
  // synced; the nonce is there from the start.
  const QByteArray header = file.read(kJournalHeaderBytes);
  if (header.size() < kJournalHeaderBytes) return false;
  *nonce = bigEndian32(header, 12);
  return true;
}

quint32 newToken(quint32 previous) {
  for (;;) {
    // Positive, so that SQLite shows it as it is stored.
    const quint32 token = QRandomGenerator::system()->bounded(1u, 0x7fffffffu);
    if (token != previous) return token;
  }
}

}  // namespace

QString saveMarkPath(const QString& databasePath) {
  return CompleteFileWriter::targetOf(databasePath) + QStringLiteral("-savemark");
}

std::optional<SaveMark> readSaveMark(const QString& databasePath) {
  // Only a plain file is a mark: a link would make another file of the
  // user's speak for the journal.
  const std::optional<QByteArray> text = readPlainFile(saveMarkPath(databasePath), 256);
  if (!text) return std::nullopt;
  const QList<QByteArray> words = text->simplified().split(' ');
  if (words.size() != 4 || words.at(0) != kMarkHeader) return std::nullopt;
  SaveMark mark;
  bool ok[3] = {false, false, false};
  mark.journalNonce = words.at(1).toUInt(&ok[0]);
  mark.tokenBefore = words.at(2).toUInt(&ok[1]);
  mark.tokenAfter = words.at(3).toUInt(&ok[2]);
  if (!ok[0] || !ok[1] || !ok[2]) return std::nullopt;
  return mark;
}

quint32 fileTokenOf(const QByteArray& firstPage) { return bigEndian32(firstPage, 60); }

quint32 changeCounterOf(const QByteArray& firstPage) { return bigEndian32(firstPage, 24); }

bool isInTransaction(const QSqlDatabase& connection) {
  sqlite3* handle = handleOf(connection);
  return handle && sqlite3_get_autocommit(handle) == 0;
}

bool statementWrites(const QSqlQuery& prepared) {
  const QSqlResult* result = prepared.result();
  if (!result) return false;
  const QVariant handle = result->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return false;
  sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
  return statement && !sqlite3_stmt_readonly(statement);
}

bool clearJournalName(const QSqlDatabase& connection) {
  sqlite3* handle = handleOf(connection);
  if (!handle) return true;
  const QString file = fileOf(handle);
  // A connection that writes has its journal open already.
  if (file.isEmpty() || sqlite3_db_readonly(handle, "main") != 0 ||
      sqlite3_txn_state(handle, "main") == SQLITE_TXN_WRITE)
    return true;
  // SQLite opens no journal through a link, and takes what lies under the
  // name for a journal to play back on the next read: whatever is no plain
  // file there is set aside as every journal that is not the file's own.
  // The user is told once the write is over (see set_aside_notes.h).
  const QString journal = ModelFileWriter::journalPath(file);
  const QString what = entryDescription(journal);
  if (what.isEmpty()) return true;
  QString setAsideAs;
  if (!setJournalAside(file, &setAsideAs)) return false;
  noteSetAside(connection, {journal, setAsideAs, what});
  return true;
}

bool markSaveBeforeWrite(const QSqlDatabase& connection) {
  sqlite3* handle = handleOf(connection);
  if (!handle) return true;
  const QString file = fileOf(handle);
  if (file.isEmpty() || sqlite3_db_readonly(handle, "main") != 0) return true;
  // The mark goes before the first write; a transaction that wrote has one.
  if (sqlite3_txn_state(handle, "main") == SQLITE_TXN_WRITE) return true;

  if (!clearJournalName(connection)) {
    noteStorageRefusal(connection, EEXIST);
    return false;
  }

  quint32 before = 0;
  if (!userVersion(handle, &before)) return true;  // the statement itself will fail and say why
  const quint32 after = newToken(before);
  // The first page is now the first record of the journal.
  if (!setUserVersion(handle, after)) return true;
  quint32 nonce = 0;
  if (!journalNonce(handle, &nonce)) return true;

  // The mark is a name of this program's: a link under it (anyone who may
  // write into the folder can put one there) would send the mark onto
  // another file. Whatever is no plain file there is moved out of the way,
  // so that the save keeps its mark; when it cannot be, the save stops.
  const QString markPath = saveMarkPath(file);
  const QString what = entryDescription(markPath);
  if (!what.isEmpty()) {
    const QString setAsideAs = setAsideUnderNewName(markPath);
    if (setAsideAs.isEmpty()) {
      noteStorageRefusal(connection, EEXIST);
      return false;
    }
    noteSetAside(connection, {markPath, setAsideAs, what});
  }
  CompleteFileWriter::removeLeftovers(markPath, CompleteFileWriter::Links::refuse);
  CompleteFileWriter mark(markPath, CompleteFileWriter::Links::refuse);
  const QByteArray text = QByteArray(kMarkHeader) + ' ' + QByteArray::number(nonce) + ' ' +
                          QByteArray::number(before) + ' ' + QByteArray::number(after) + '\n';
  if (mark.open() && mark.write(text) && mark.commit()) return true;
  noteStorageRefusal(connection, mark.errorNumber() != 0 ? mark.errorNumber() : EIO);
  return false;
}

void dropSaveMark(const QSqlDatabase& connection) {
  sqlite3* handle = handleOf(connection);
  if (!handle) return;
  const QString file = fileOf(handle);
  if (file.isEmpty()) return;
  const std::optional<SaveMark> mark = readSaveMark(file);
  quint32 token = 0;
  // Only the mark of this connection's last save: another program may
  // have begun a save of its own since.
  if (mark && userVersion(handle, &token) && token == mark->tokenAfter) removePlainFile(saveMarkPath(file));
}

}  // namespace tes::db
