/*
 * Replaces or creates a file so that its path shows either the old content or the complete new
 * one. The bytes go to a nameless file in the target's folder, or to one with a partial name where
 * the file system has no nameless files. On commit they are synced first, then the file gets its
 * name by a link or a rename, and last the folder is synced. The calls run open, write as often as
 * needed, commit; cancel or the destructor drops what was not committed. A failing call leaves its
 * errno in a thread-local variable, from which the error text and number are taken.
 */
#include "common/complete_file_writer.h"

#include "common/own_file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tes {
namespace {

// Used both to make partial names and to recognise leftovers, so the two stay in step.
constexpr int kPartialSuffixLength = 6;

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// The leading dot hides the file: for "/data/a.txt" the prefix is ".a.txt.partial-".
QString partialPrefix(const QString& path) {
  return QStringLiteral(".") + QFileInfo(path).fileName() + QStringLiteral(".partial-");
}

// The partial file sits in the target's own folder because link and rename work only within one
// file system. `sizeof kLetters` counts the closing zero byte, hence the - 1.
QString partialName(const QString& path) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString suffix;
  for (int i = 0; i < kPartialSuffixLength; ++i)
    suffix += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kLetters) - 1)]);
  return QFileInfo(path).absolutePath() + QLatin1Char('/') + partialPrefix(path) + suffix;
}

// One watcher for the whole process, shared by all writers; an empty one is not called.
CompleteFileWriter::StorageWatcher& storageWatcher() {
  static CompleteFileWriter::StorageWatcher watcher;
  return watcher;
}

void report(CompleteFileWriter::StorageStep step, const QString& path) {
  if (storageWatcher()) storageWatcher()(step, path);
}

// The error of the failing call, kept until fail() takes it.
thread_local int failedCallError = 0;

// Must run straight after the failing call, before anything else can change errno.
QString systemError() {
  failedCallError = errno;
  return QString::fromLocal8Bit(std::strerror(failedCallError));
}

}  // namespace

CompleteFileWriter::CompleteFileWriter(const QString& path, Links links)
    : path_(links == Links::follow ? targetOf(path) : path), links_(links) {}

// Follows a chain of links to its last name: for a -> b -> c it answers c, even if c does not
// exist yet, so the new file is made there and the links stay.
QString CompleteFileWriter::targetOf(const QString& path) {
  // The kernel gives up after 40 links; so does this, leaving the last
  // name, whose open then fails as a loop.
  constexpr int kMaxLinks = 40;
  QString current = path;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    const QFileInfo info(current);
    if (!info.isSymLink()) return current;
    current = QDir::cleanPath(info.symLinkTarget());
  }
  return current;
}

CompleteFileWriter::~CompleteFileWriter() { cancel(); }

void CompleteFileWriter::watchStorageSteps(StorageWatcher watcher) { storageWatcher() = std::move(watcher); }

bool CompleteFileWriter::syncFolder(const QString& folder) {
  const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  // close() may change errno, so the sync's error is kept and put back for the caller's
  // systemError().
  const int syncError = errno;
  ::close(fd);
  if (!synced) {
    errno = syncError;
    return false;
  }
  report(StorageStep::folderSynced, folder);
  return true;
}

// A name must have the prefix and exactly six characters more, so other files that merely begin
// alike stay. Hidden entries have to be listed, since partial names begin with a dot.
void CompleteFileWriter::removeLeftovers(const QString& path, Links links) {
  const QString target = links == Links::follow ? targetOf(path) : path;
  const QString prefix = partialPrefix(target);
  const QDir folder = QFileInfo(target).absoluteDir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
    if (name.size() == prefix.size() + kPartialSuffixLength && name.startsWith(prefix))
      removePlainFile(folder.filePath(name));
  }
}

// With Links::follow the path was resolved in the constructor and nothing is refused here.
// Otherwise an absent name or a plain file is accepted, and anything else fails with EEXIST.
bool CompleteFileWriter::nameIsFree() {
  if (links_ == Links::follow || whatNameHolds(path_) != NameHolds::somethingElse) return true;
  failedCallError = EEXIST;
  return fail(QStringLiteral("a link, a folder or another entry that is no plain file has the name"));
}

// Drops an unfinished attempt first, so one writer can be used again.
bool CompleteFileWriter::open() {
  cancel();
  error_.clear();
  errorNumber_ = 0;
  const QFileInfo info(path_);
  if (!nameIsFree()) return false;
  if (info.isDir()) return fail(QStringLiteral("a folder has the name"));
  fd_ = ::open(nativePath(info.absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without nameless files: the partial name from the start.
    partial_ = partialName(path_);
    fd_ = ::open(nativePath(partial_).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0) partial_.clear();
  }
  if (fd_ < 0) return fail(systemError());
  struct stat existing {};
  // The new file takes the place of the old one, so it takes over its permission bits: a file with
  // mode 0600 stays 0600. A new path keeps 0666 less the umask.
  if (::lstat(nativePath(path_).constData(), &existing) == 0) ::fchmod(fd_, existing.st_mode & 07777);
  return true;
}

bool CompleteFileWriter::write(const QByteArray& bytes) {
  if (fd_ < 0) return false;
  const char* data = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    // A write may take only part of the bytes: if 4 of 10 are taken, the loop goes on with the
    // other 6. An interrupted call is repeated, and a result of 0 counts as failure, which also
    // keeps the loop from running forever.
    const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(systemError());
    data += written;
    left -= written;
  }
  return true;
}

bool CompleteFileWriter::commit() {
  if (fd_ < 0) return false;
  // The data must be on the disk before the name is given; otherwise a crash could leave the name
  // on a file with missing content.
  if (::fdatasync(fd_) != 0) return fail(systemError());
  report(StorageStep::dataSynced, path_);
  removeLeftovers(path_, Links::refuse);  // path_ is the file itself already
  // The name is looked at again right before it is given: rename() would
  // replace an entry put there since open(). (It never writes through one.)
  if (!nameIsFree()) return false;
  const QByteArray target = nativePath(path_);
  const QString folder = QFileInfo(path_).absolutePath();
  if (partial_.isEmpty()) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    // The entry under /proc is itself a link, so AT_SYMLINK_FOLLOW is needed to name the open file
    // behind it. linkat() never replaces an entry: an existing one gives EEXIST and leads to the
    // rename below.
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) {
      cancel();
      report(StorageStep::named, path_);
      return syncFolder(folder) || fail(systemError());
    }
    if (errno != EEXIST) return fail(systemError());
    // A file stands at the path: the new one takes a partial name for the
    // moment of the replacement.
    for (int attempt = 0; partial_.isEmpty() && attempt < 16; ++attempt) {
      const QString candidate = partialName(path_);
      if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, nativePath(candidate).constData(), AT_SYMLINK_FOLLOW) == 0)
        partial_ = candidate;
      else if (errno != EEXIST)
        return fail(systemError());
    }
    if (partial_.isEmpty()) return fail(QStringLiteral("no free partial name"));
  }
  if (::rename(nativePath(partial_).constData(), target.constData()) != 0) return fail(systemError());
  // The partial name is gone after the rename; clearing it leaves cancel() only the descriptor to
  // close.
  partial_.clear();
  cancel();
  report(StorageStep::named, path_);
  // If only this sync fails, the answer is false although the new file already stands at the path.
  return syncFolder(folder) || fail(systemError());
}

// May be called at any time and more than once. A nameless file disappears when its descriptor is
// closed.
void CompleteFileWriter::cancel() {
  if (!partial_.isEmpty()) ::unlink(nativePath(partial_).constData());
  partial_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Takes the kept errno and resets it to 0, so a later failure without a system error does not
// report an old number. It returns false so that callers can return it directly.
bool CompleteFileWriter::fail(const QString& what) {
  error_ = what;
  errorNumber_ = std::exchange(failedCallError, 0);
  return false;
}

QString writeRefusalText(int errorNumber) {
  switch (errorNumber) {
    case 0: return QString();
    case ENOSPC: return QStringLiteral("no space left on the device");
    case EDQUOT: return QStringLiteral("the disk quota is used up");
    case EFBIG: return QStringLiteral("the file would exceed the size limit");
    case EROFS: return QStringLiteral("the file system is read-only");
    case EACCES:
    case EPERM: return QStringLiteral("no permission to write there");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("the folder does not exist");
    default: break;
  }
  // The system's own words, made to follow a colon.
  QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
  // Lowers the first letter only before a small one: "Input/output error" becomes "input/output
  // error", while a word in capitals stays.
  if (text.size() > 1 && text.at(0).isUpper() && text.at(1).isLower()) text[0] = text.at(0).toLower();
  return text;
}

}  // namespace tes
