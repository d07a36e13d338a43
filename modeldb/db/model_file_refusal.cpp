/*
 * Turns the numeric result of a model file check into the rest of a sentence whose subject is the
 * file, and gives a null string for a code it has no words for. Most codes map to fixed text; the
 * unreadable one is narrowed down by opening the file again, so that answer reflects the file as
 * it is at the time of the call.
 */
#include "modeldb/db/model_file_refusal.h"

#include "modeldb/db/database_path_limit.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace tes::db {

namespace {

// The first bytes of every SQLite database file.
bool hasSqliteHeader(QFile& file) {
  // The length 16 takes in the literal's terminating zero byte after its 15 characters, which is
  // part of the header.
  static const QByteArray header("SQLite format 3", 16);
  // Reads from the current position, so the file must be freshly opened; a shorter file gives
  // fewer bytes and compares unequal.
  return file.read(header.size()) == header;
}

}  // namespace

QString notAModelReason(int checkCode, const QString& fileName) {
  switch (checkCode) {
    case TesModelFileCheck::missing:
      return QStringLiteral("does not exist.");
    case TesModelFileCheck::unreadable: {
      // A folder or a file the user may not read says nothing about what it
      // holds: the reason is then why it cannot be read.
      if (QFileInfo(fileName).isDir()) return QStringLiteral("is a folder, not a model file.");
      QFile file(fileName);
      if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: %1.").arg(file.errorString().toLower());
      // Tested before the header, which an empty file would also fail, with a less exact reason.
      if (file.size() == 0) return QStringLiteral("is empty: it holds no Tessura model.");
      if (!hasSqliteHeader(file)) return QStringLiteral("is not a Tessura model file: it is no SQLite database.");
      return QStringLiteral("is not a Tessura model file: it is an SQLite database without tables, or its list "
                            "of tables cannot be read.");
    }
    case TesModelFileCheck::pathTooLong:
      return QStringLiteral("cannot be opened: %1. Move the file to a folder whose path is shorter.")
          .arg(databasePathProblem(fileName));
    case TesModelFileCheck::older:
      return QStringLiteral("is a Tessura model file of an older version.");
    case TesModelFileCheck::foreign:
      return QStringLiteral("is not a Tessura model file: it is an SQLite database with tables that no Tessura "
                            "model file has.");
    case TesModelFileCheck::damaged:
      return QStringLiteral("is a damaged Tessura model file: SQLite's check of its content fails, so its rows "
                            "cannot be trusted. Use a copy of the file from before it was damaged, or keep it if "
                            "you report the problem.");
    default:
      return QString();
  }
}

}  // namespace tes::db
