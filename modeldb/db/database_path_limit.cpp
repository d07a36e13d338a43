#include "modeldb/db/database_path_limit.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace tes::db {

namespace {

// Room SQLite keeps for the longest name it adds to the database's own.
constexpr int kJournalSuffixBytes = 8;

}  // namespace

int longestDatabasePathBytes() {
  const sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
  return (system ? system->mxPathname : 512) - kJournalSuffixBytes;
}

int databasePathBytes(const QString& path) {
  const QFileInfo file(path);
  QString resolved = file.canonicalFilePath();
  if (resolved.isEmpty()) {
    // Not there yet (a file to be made): its folder is resolved as SQLite
    // would, its own name added.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    resolved = folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
  }
  return static_cast<int>(resolved.toUtf8().size());
}

QString databasePathProblem(const QString& path) {
  const int bytes = databasePathBytes(path);
  const int longest = longestDatabasePathBytes();
  if (bytes <= longest) return QString();
  return QStringLiteral("its path is %1 bytes long, more than the %2 bytes that a model file's path may have "
                        "(SQLite, which reads and writes model files, opens no longer one)")
      .arg(bytes)
      .arg(longest);
}

}  // namespace tes::db
