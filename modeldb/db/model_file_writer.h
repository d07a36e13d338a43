#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSaveFile;

namespace tes::db {

// Writes a model file so that its path only ever shows a complete file. The
// content goes into a file beside the path that has no name yet (where the
// file system allows it), so a program that dies before commit() leaves
// nothing behind, not even an empty file; commit() then gives it the path in
// one step, replacing any file there.
//
//   ModelFileWriter writer(path);
//   if (!writer.open() || !writer.writeCopyOf(source)) return false;
//   ...take the lock on path...
//   return writer.commit();
class ModelFileWriter {
 public:
  explicit ModelFileWriter(const QString& path);
  // An uncommitted file is dropped.
  ~ModelFileWriter();
  ModelFileWriter(const ModelFileWriter&) = delete;
  ModelFileWriter& operator=(const ModelFileWriter&) = delete;

  // Opens the nameless file in the path's folder; false when the folder
  // cannot hold it.
  bool open();
  // Builds a database from the statements in memory, in one transaction, and
  // writes its image. Every failing statement prints "Error in query: " and
  // the statement; then nothing is written.
  bool writeNewDatabase(const QStringList& statements);
  // Writes the bytes of another file.
  bool writeCopyOf(const QString& source);
  // Gives the written file the path.
  bool commit();
  QString errorString() const;

  // The rollback journal SQLite keeps beside a database file during a write.
  static QString journalPath(const QString& databasePath);

 private:
  QString path_;
  std::unique_ptr<QSaveFile> file_;
};

}  // namespace tes::db
