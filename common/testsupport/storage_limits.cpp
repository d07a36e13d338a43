#include "common/testsupport/storage_limits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace tes::test {
namespace {

QString fillerPath(const QString& folder) { return folder + QStringLiteral("/.filler"); }

QString systemError(const char* what) { return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)); }

bool writeWhole(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && written;
}

// The calling thread's capabilities: none, or the right to mount alone,
// in effect or only permitted.
bool keepOnlyTheRightToMount(bool inEffect) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  data[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted = CAP_TO_MASK(CAP_SYS_ADMIN);
  if (inEffect) data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective = CAP_TO_MASK(CAP_SYS_ADMIN);
  return ::syscall(SYS_capset, &header, data) == 0;
}

// An ordinary user may mount a tmpfs in a user namespace of the process's
// own. The process enters one (its user and group mapped to themselves, so
// files keep their owners) the first time it is asked, and keeps the right
// to mount there, out of effect, and no other: it goes on with an ordinary
// user's rights. Root needs none.
class RightToMount {
 public:
  // Where `why` is empty, the calling thread may mount until the object goes.
  explicit RightToMount(QString& why) {
    if (::geteuid() == 0) return;
    static bool entered = false;
    if (!entered) {
      const std::string user = std::to_string(::geteuid());
      const std::string group = std::to_string(::getegid());
      // The kernel lets only a process of one thread enter a user namespace.
      if (::unshare(CLONE_NEWUSER) != 0) {
        why = systemError("unshare(CLONE_NEWUSER)") +
              (errno == EINVAL ? QStringLiteral(" (the test process runs more than one thread)") : QString());
        return;
      }
      entered = true;
      if (!writeWhole("/proc/self/setgroups", "deny") ||
          !writeWhole("/proc/self/uid_map", user + " " + user + " 1\n") ||
          !writeWhole("/proc/self/gid_map", group + " " + group + " 1\n")) {
        why = systemError("the user namespace's maps");
        return;
      }
    }
    if (!keepOnlyTheRightToMount(true)) {
      why = systemError("capset");
      return;
    }
    raised_ = true;
  }
  ~RightToMount() {
    if (raised_) keepOnlyTheRightToMount(false);
  }
  RightToMount(const RightToMount&) = delete;
  RightToMount& operator=(const RightToMount&) = delete;

 private:
  bool raised_ = false;
};

}  // namespace

FullDisk::FullDisk(long long bytes) {
  QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/tes-full-disk-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    why_ = systemError("mkdtemp");
    return;
  }
  path_ = QString::fromLocal8Bit(pattern);
  const RightToMount mayMount(why_);
  if (!why_.isEmpty()) return;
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
  if (active_) {
    QString why;
    const RightToMount mayMount(why);
    ::umount2(path_.toLocal8Bit().constData(), MNT_DETACH);
  }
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
