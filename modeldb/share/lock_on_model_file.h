#pragma once

#include "modeldb/share/file_descriptor.h"

#include <QString>

#include <optional>

#include <sys/types.h>

namespace tes::lock {

// A file as the system knows it, whatever name it is reached by.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// The plain file at the path (links followed); none where there is none.
std::optional<FileIdentity> identityOf(const QString& path);

// The lock every editor that may change a model file holds on the file
// itself, so that any other name of the file (a hard link, a folder mounted
// twice) finds it held: a write lock on one byte that SQLite never locks,
// owned by the open file (an open file description lock), so that it meets
// none of SQLite's locks and no close of another descriptor of the file
// drops it. The kernel frees it when the process ends, however it ends.
//
// A look opens the file and closes it again, and closing any descriptor of
// a file drops the POSIX locks this process holds on it (SQLite's): it is
// only ever made between SQLite's transactions, in the thread that runs them.
class ModelFileLock {
 public:
  enum class Look {
    taken,  // this editor holds it
    free,   // no other editor holds it (or no file stands at the path yet); this one holds none
    held,   // another editor holds it
  };

  // Takes the lock on the file at the path. Where `mayTake` is false, or
  // this editor may not write the file (so cannot save it, and keeps no
  // editor that can out), it only looks whether another holds it.
  static ModelFileLock take(const QString& path, bool mayTake, Look* look);

  bool holds() const { return file_.isOpen(); }
  const FileIdentity& identity() const { return identity_; }

 private:
  FileDescriptor file_;
  FileIdentity identity_;
};

}  // namespace tes::lock
