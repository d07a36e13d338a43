#pragma once

#include <QString>
#include <QStringList>

namespace tes::db {

// Writes a model file so that its path only ever shows a complete file. The
// content goes into a file without a name in the path's folder, so a program
// that dies before commit() leaves nothing behind, not even an empty file;
// commit() then gives it the path. Where a file stands at the path already,
// the new one takes a partial name (".<name>.partial-XXXXXX") for the moment
// of the replacement; one that a killed program left there is removed by the
// next commit to the path and by removeLeftovers.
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
  // Gives the written file the path (the caller holds the path's lock).
  bool commit();
  QString errorString() const { return error_; }

  // The rollback journal SQLite keeps beside a database file during a write.
  static QString journalPath(const QString& databasePath);
  // Removes what a writer killed while replacing the file left beside it.
  static void removeLeftovers(const QString& path);

 private:
  bool write(const QByteArray& bytes);
  bool fail(const QString& what);
  void drop();

  QString path_;
  int fd_ = -1;
  QString partial_;  // the name of a file that has one while it is written
  QString error_;
};

}  // namespace tes::db
