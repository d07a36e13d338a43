#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace tes {

// Writes a file so that its path only ever shows a complete file. The
// content goes into a file without a name in the path's folder, so a program
// that dies before commit() leaves nothing behind, not even an empty file;
// commit() then gives it the path. Where a file stands at the path already,
// the new one takes a partial name (".<name>.partial-XXXXXX") for the moment
// of the replacement; one that a killed program left there is removed by the
// next commit to the path and by removeLeftovers. A path that is a symbolic
// link writes the file the link points to, and the link stays: right for a
// file the user chose. A file the program names itself is written with
// Links::refuse: a link, a folder or any other entry that is no plain file
// under its name is neither followed nor replaced, and the write fails.
//
//   CompleteFileWriter file(path);
//   if (!file.open() || !file.write(bytes) || !file.commit()) report(file.errorString());
class CompleteFileWriter {
 public:
  enum class Links { follow, refuse };
  explicit CompleteFileWriter(const QString& path, Links links = Links::follow);
  // An uncommitted file is dropped.
  ~CompleteFileWriter();
  CompleteFileWriter(const CompleteFileWriter&) = delete;
  CompleteFileWriter& operator=(const CompleteFileWriter&) = delete;

  // Opens the nameless file in the path's folder; false when the folder
  // cannot hold it. A replacement keeps the permissions of the file it
  // replaces.
  bool open();
  bool write(const QByteArray& bytes);
  // Gives the written file the path, replacing any file there, and syncs
  // the folder: without that a power cut may undo the new name.
  bool commit();
  // Drops what was written.
  void cancel();
  // Links::refuse: false (and the failure noted) when the name holds a
  // link or another entry that is no plain file; always true for follow.
  bool nameIsFree();
  QString errorString() const { return error_; }
  // The system's error number behind the last failure (ENOSPC, EFBIG, ...);
  // 0 when the failure had no such cause.
  int errorNumber() const { return errorNumber_; }
  // The file written: the path, a link followed (Links::follow).
  const QString& path() const { return path_; }

  // Removes what a writer killed while replacing the file left beside it:
  // the plain files of its partial names, never a link or a folder there.
  // Links::follow looks beside the file a link at the path points to.
  static void removeLeftovers(const QString& path, Links links = Links::follow);
  // The file a path names: symbolic links of its last part followed (to a
  // file that need not exist yet); the path itself when it is no link.
  static QString targetOf(const QString& path);

  // Syncs a folder's entries (a name given, replaced or removed in it)
  // to the storage; false when that failed.
  static bool syncFolder(const QString& folder);

  // What reaches the storage, in order; a test watches it through
  // watchStorageSteps (an empty function stops watching).
  enum class StorageStep { dataSynced, named, folderSynced };
  using StorageWatcher = std::function<void(StorageStep, const QString& path)>;
  static void watchStorageSteps(StorageWatcher watcher);

 private:
  bool fail(const QString& what);

  QString path_;
  Links links_;
  int fd_ = -1;
  QString partial_;  // the name of the file while it has one before commit() ends
  QString error_;
  int errorNumber_ = 0;
};

// Why the file system refused a write, in words for the user, to follow a
// colon: "no space left on the device", "the file would exceed the size
// limit", ...; empty for 0.
QString writeRefusalText(int errorNumber);

}  // namespace tes
