#include "common/own_file_names.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tes {
namespace {

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

}  // namespace

NameHolds whatNameHolds(const QString& path) {
  struct stat status {};
  if (::lstat(nativePath(path).constData(), &status) != 0) return NameHolds::nothing;
  return S_ISREG(status.st_mode) ? NameHolds::plainFile : NameHolds::somethingElse;
}

QString entryDescription(const QString& path) {
  struct stat status {};
  if (::lstat(nativePath(path).constData(), &status) != 0 || S_ISREG(status.st_mode)) return QString();
  if (S_ISLNK(status.st_mode)) {
    // The link's own text, as it was written: where it points is not looked at.
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(nativePath(path).constData(), target.data(), static_cast<size_t>(target.size()));
    if (length <= 0) return QStringLiteral("a symbolic link");
    target.truncate(static_cast<int>(length));
    return QStringLiteral("a symbolic link to \"%1\"").arg(QFile::decodeName(target));
  }
  if (S_ISDIR(status.st_mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(status.st_mode)) return QStringLiteral("a fifo");
  if (S_ISSOCK(status.st_mode)) return QStringLiteral("a socket");
  return QStringLiteral("a device");
}

bool removePlainFile(const QString& path) {
  const NameHolds holds = whatNameHolds(path);
  if (holds != NameHolds::plainFile) return holds == NameHolds::nothing;
  // unlink never follows a link: a link put there since the look above goes, not its target.
  return ::unlink(nativePath(path).constData()) == 0 || errno == ENOENT;
}

std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes) {
  const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<QByteArray> bytes;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    QByteArray read;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    bool failed = false;
    while (read.size() < maxBytes) {
      const qint64 wanted = std::min<qint64>(chunk.size(), maxBytes - read.size());
      const ssize_t got = ::read(fd, chunk.data(), static_cast<size_t>(wanted));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      read.append(chunk.constData(), static_cast<int>(got));
    }
    if (!failed) bytes = read;
  }
  ::close(fd);
  return bytes;
}

QString setAsideUnderNewName(const QString& path) {
  const QString base = path + QStringLiteral(".set-aside");
  for (int n = 1; n < 1000; ++n) {
    const QString candidate = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
    // RENAME_NOREPLACE: a name taken in the meantime is never replaced.
    if (::renameat2(AT_FDCWD, nativePath(path).constData(), AT_FDCWD, nativePath(candidate).constData(),
                    RENAME_NOREPLACE) == 0)
      return candidate;
    if (errno != EEXIST) return QString();
  }
  return QString();
}

}  // namespace tes
