#pragma once

#include "common/complete_file_writer.h"

#include <QString>
#include <QStringList>

namespace tes::db {

// Writes a model file so that its path only ever shows a complete file (see
// tes::CompleteFileWriter: a program killed on the way leaves nothing
// behind, not even an empty file), and so that a journal the replaced file
// left is never played back onto the new one.
//
//   ModelFileWriter writer(path);
//   if (!writer.open() || !writer.writeCopyOf(source)) return false;
//   ...take the lock on path...
//   return writer.commit();
class ModelFileWriter {
 public:
  // Links::follow for the file the user chose; Links::refuse for a copy
  // under a name the program makes itself.
  explicit ModelFileWriter(const QString& path,
                           CompleteFileWriter::Links links = CompleteFileWriter::Links::follow)
      : file_(path, links) {}

  // Opens the nameless file in the path's folder; false when the folder
  // cannot hold it.
  bool open() { return file_.open(); }
  // Builds a database from the statements in memory, in one transaction, and
  // writes its image. Every failing statement prints "Error in query: " and
  // the statement; then nothing is written.
  bool writeNewDatabase(const QStringList& statements);
  // Writes the bytes of another file.
  bool writeCopyOf(const QString& source);
  // Gives the written file the path (the caller holds the path's lock).
  bool commit();
  QString errorString() const { return file_.errorString(); }
  // The system's error number behind a failed write or commit (ENOSPC, EFBIG, ...), or 0.
  int errorNumber() const { return file_.errorNumber(); }

  // The rollback journal SQLite keeps beside a database file during a write
  // (beside the file a link points to).
  static QString journalPath(const QString& databasePath);
  // Removes what a writer killed while replacing the file, or while marking
  // a save of it, and a settle of its journal stopped half-way left beside it.
  static void removeLeftovers(const QString& path);

  // An entry moved out of the way: from its name to the new one, and what
  // it is (see tes::entryDescription).
  struct SetAside {
    QString from;
    QString to;
    QString what;
  };
  // Moves what is no plain file (a link, a folder, a fifo, ...) from the
  // names the program writes beside a model file (the journal, the save
  // mark) to new names: a link there would send the program's writes onto
  // another file. Nothing a link points to is read or changed. What could
  // not be moved stays, and is not listed.
  static QList<SetAside> setAsideWhatIsInTheWay(const QString& path);

 private:
  CompleteFileWriter file_;
};

}  // namespace tes::db
