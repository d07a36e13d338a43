#include "modeldb/db/model_file_writer.h"

#include "common/diagnostics.h"
#include "common/own_file_names.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/save_mark.h"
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

}  // namespace

// SQLite names the journal after the file a link points to.
QString ModelFileWriter::journalPath(const QString& databasePath) {
  return CompleteFileWriter::targetOf(databasePath) + QStringLiteral("-journal");
}

void ModelFileWriter::removeLeftovers(const QString& path) {
  CompleteFileWriter::removeLeftovers(path);
  CompleteFileWriter::removeLeftovers(saveMarkPath(path), CompleteFileWriter::Links::refuse);
  // A mark serves only a journal to play back. (Only a plain file is a
  // mark; anything else under its name is left to setAsideWhatIsInTheWay.)
  if (!isHotJournal(journalPath(path))) removePlainFile(saveMarkPath(path));
  removeStoppedSettles(path);
}

QList<ModelFileWriter::SetAside> ModelFileWriter::setAsideWhatIsInTheWay(const QString& path) {
  QList<SetAside> moved;
  const QString journal = journalPath(path);
  QString newName;
  // Named as every journal that is not the file's own.
  QString what = entryDescription(journal);
  if (!what.isEmpty() && setJournalAside(path, &newName)) moved.append({journal, newName, what});
  const QString mark = saveMarkPath(path);
  what = entryDescription(mark);
  if (!what.isEmpty()) {
    newName = setAsideUnderNewName(mark);
    if (!newName.isEmpty()) moved.append({mark, newName, what});
  }
  return moved;
}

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

// A journal beside the path belongs to the file about to be replaced, or
// to nothing here: played back onto the new file, it would damage it. The
// old file is settled first by the rule of every journal (played back only
// when it is the file's own, never onto the only copy), so a program
// stopped before the replacement leaves that file whole. What the old file
// does not take is set aside, never deleted; only an own journal that
// cannot be played back here goes, once the new file stands.
bool ModelFileWriter::commit() {
  // Nothing beside a name that is no file of the program's is looked at.
  if (!file_.nameIsFree()) return false;
  const QString journal = journalPath(file_.path());
  setAsideWhatIsInTheWay(file_.path());
  bool removeAfterwards = false;
  if (whatNameHolds(journal) == NameHolds::plainFile) {
    const JournalSettlement settlement =
        QFileInfo(file_.path()).isFile()
            ? settleRollbackJournal(file_.path(), UnfitJournal::setAside, [](const QString&) { return true; })
            : JournalSettlement{};
    QString setAsideAs;
    switch (settlement.outcome) {
      case JournalSettlement::Outcome::none:
        // Empty, or a journal SQLite ignores that changed nothing of the file.
        removePlainFile(journal);
        break;
      case JournalSettlement::Outcome::unfit:
      case JournalSettlement::Outcome::damaged:
      case JournalSettlement::Outcome::unreadable:
      case JournalSettlement::Outcome::incomplete:
        if (!setJournalAside(file_.path(), &setAsideAs)) removeAfterwards = true;
        break;
      case JournalSettlement::Outcome::readOnly:
      case JournalSettlement::Outcome::cannotComplete:
      case JournalSettlement::Outcome::cannotSetAside:
        removeAfterwards = true;
        break;
      case JournalSettlement::Outcome::inUse:  // another program's live write
      case JournalSettlement::Outcome::rolledBack:
      case JournalSettlement::Outcome::setAside:
        break;
    }
  }
  if (!file_.commit()) return false;
  if (removeAfterwards) removePlainFile(journal);
  return true;
}

}  // namespace tes::db
