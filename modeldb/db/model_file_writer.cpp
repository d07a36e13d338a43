#include "modeldb/db/model_file_writer.h"

#include "common/diagnostics.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace tes::db {
namespace {

// The image of a database that exists only in memory, as its file would hold it.
QByteArray databaseImage(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return {};
  sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(connection, "main", &size, 0);
  if (!bytes) return {};
  QByteArray image(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
  sqlite3_free(bytes);
  return image;
}

QByteArray buildInMemory(const QStringList& statements) {
  ScopedConnection build(QStringLiteral("tesNewDbFile"), QStringLiteral(":memory:"));
  if (!build.open()) return {};
  {
    Transaction transaction(build.db());
    bool succeeded = transaction.isActive();
    for (const QString& sql : statements) {
      if (Statement(build.db(), sql).runQuietly()) continue;
      tes::diag::line(QStringLiteral("Error in query: ") + sql);
      succeeded = false;
    }
    if (!succeeded || !transaction.commit()) return {};
  }
  return databaseImage(build.db());
}

// A journal beside the path belongs to the file about to be replaced: played
// back onto the new file, it would damage it. SQLite first rolls the old
// file back to its last commit (so a program dying before the replacement
// leaves that file whole); a journal it does not need is removed.
void settleJournalOfReplacedFile(const QString& path) {
  const QString journal = ModelFileWriter::journalPath(path);
  if (!QFileInfo::exists(journal)) return;
  if (QFileInfo(path).isFile()) {
    ScopedConnection replaced(QStringLiteral("tesReplacedDbFile"), path);
    if (replaced.open()) Statement(replaced.db(), QStringLiteral("select count(*) from sqlite_master")).runQuietly();
  }
  if (QFileInfo::exists(journal)) QFile::remove(journal);
}

}  // namespace

QString ModelFileWriter::journalPath(const QString& databasePath) { return databasePath + QStringLiteral("-journal"); }

bool ModelFileWriter::writeNewDatabase(const QStringList& statements) {
  const QByteArray image = buildInMemory(statements);
  return !image.isEmpty() && file_.write(image);
}

bool ModelFileWriter::writeCopyOf(const QString& source) {
  QFile from(source);
  if (!from.open(QIODevice::ReadOnly)) return false;
  constexpr qint64 kChunk = 1 << 20;
  while (!from.atEnd()) {
    const QByteArray chunk = from.read(kChunk);
    if (chunk.isEmpty() && from.error() != QFileDevice::NoError) return false;
    if (!file_.write(chunk)) return false;
  }
  return true;
}

bool ModelFileWriter::commit() {
  settleJournalOfReplacedFile(file_.path());
  return file_.commit();
}

}  // namespace tes::db
