#include "modeldb/share/lock_on_model_file.h"

#include "modeldb/db/sqlite_lock_bytes.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace tes::lock {
namespace {

// Past the bytes SQLite locks, in the page of the file it never stores in.
constexpr off_t kEditorByte = tes::db::kSqliteLockStart + tes::db::kSqliteLockLength;

struct flock editorByte() {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kEditorByte;
  range.l_len = 1;
  return range;
}

}  // namespace

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

ModelFileLock ModelFileLock::take(const QString& path, bool mayTake, Look* look) {
  *look = Look::free;
  ModelFileLock lock;
  // Only a plain file is opened: anything else at the path is no model, and
  // opening a device may act on it.
  if (!identityOf(path)) return lock;
  const QByteArray name = QFile::encodeName(path);
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  FileDescriptor file(mayTake ? ::open(name.constData(), O_RDWR | kFlags) : -1);
  const bool writable = file.isOpen();
  if (!writable) file = FileDescriptor(::open(name.constData(), O_RDONLY | kFlags));
  struct stat opened {};
  if (!file.isOpen() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return lock;
  struct flock range = editorByte();
  if (!writable) {
    if (::fcntl(file.get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK) *look = Look::held;
    return lock;
  }
  if (::fcntl(file.get(), F_OFD_SETLK, &range) != 0) {
    // Where the file system keeps no such locks (ENOLCK, EINVAL), the lock
    // beside the file decides alone.
    if (errno == EAGAIN || errno == EACCES) *look = Look::held;
    return lock;
  }
  lock.file_ = std::move(file);
  lock.identity_ = FileIdentity{opened.st_dev, opened.st_ino};
  *look = Look::taken;
  return lock;
}

}  // namespace tes::lock
