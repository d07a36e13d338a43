#include "common/testsupport/storage_limits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tes::test {
namespace {

QString fillerPath(const QString& folder) { return folder + QStringLiteral("/.filler"); }

QString systemError(const char* what) { return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

FullDisk::FullDisk(long long bytes) {
  QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/tes-full-disk-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    why_ = systemError("mkdtemp");
    return;
  }
  path_ = QString::fromLocal8Bit(pattern);
  // Mounts made after this stay in this thread's own namespace; private
  // propagation keeps them from reaching the system's.
  if (::unshare(CLONE_NEWNS) != 0) {
    why_ = systemError("unshare(CLONE_NEWNS)");
    return;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why_ = systemError("private mounts");
    return;
  }
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
  if (::mount("tes-full-disk", pattern.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
    why_ = systemError("mount tmpfs");
    return;
  }
  active_ = true;
}

FullDisk::~FullDisk() {
  if (active_) ::umount2(path_.toLocal8Bit().constData(), MNT_DETACH);
  if (!path_.isEmpty()) ::rmdir(path_.toLocal8Bit().constData());
}

bool FullDisk::fill() {
  if (!active_) return false;
  const int fd = ::open(fillerPath(path_).toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const QByteArray block(64 * 1024, 'x');
  bool full = false;
  for (int size = block.size(); size > 0;) {
    const ssize_t written = ::write(fd, block.constData(), static_cast<size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == ENOSPC) {
      // Smaller pieces take what a whole block no longer fits into.
      if (size == 1) full = true;
      size /= 2;
      continue;
    }
    if (written < 0) break;
  }
  ::close(fd);
  return full;
}

void FullDisk::unfill() {
  if (active_) QFile::remove(fillerPath(path_));
}

FileSizeLimit::FileSizeLimit(long long bytes) {
  if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) return;
  struct rlimit lowered = previous_;
  lowered.rlim_cur = static_cast<rlim_t>(bytes);
  active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (active_) ::setrlimit(RLIMIT_FSIZE, &previous_);
}

}  // namespace tes::test
