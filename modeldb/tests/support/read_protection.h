#pragma once
// Takes the read permission of a file away for the length of a test, as a
// user's file made unreadable (mode 000). Root reads any file whatever its
// mode, so for root the calling thread also sets aside, for as long, the
// capabilities that override file permissions (the program's other threads
// keep them): root then meets the file as its owner does.

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tes::test {

class ReadProtection {
 public:
  explicit ReadProtection(const QString& path) : path_(path), permissions_(QFile::permissions(path)) {
    if (!QFile::setPermissions(path_, QFile::Permissions())) return;
    if (geteuid() == 0) dropPermissionOverride();
    QFile probe(path_);
    active_ = !probe.open(QIODevice::ReadOnly);
  }
  ~ReadProtection() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    QFile::setPermissions(path_, permissions_);
  }
  ReadProtection(const ReadProtection&) = delete;
  ReadProtection& operator=(const ReadProtection&) = delete;

  // Whether the file cannot be read now.
  bool isActive() const { return active_; }

 private:
  void dropPermissionOverride() {
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }

  QString path_;
  QFile::Permissions permissions_;
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
  bool active_ = false;
};

}  // namespace tes::test
