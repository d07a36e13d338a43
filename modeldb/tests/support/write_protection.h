#pragma once
// Protects a file or folder against writing for the length of a test, as a
// user's read-only file or folder: its write permissions are taken away, or,
// for root (whom permissions do not stop), it is made immutable. A folder so
// protected takes no new files; the files already in it stay writable.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace tes::test {

class WriteProtection {
 public:
  explicit WriteProtection(const QString& path) : path_(path), permissions_(QFile::permissions(path)) {
    if (geteuid() == 0)
      active_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    else
      active_ = QFile::setPermissions(path_, permissions_ & ~(QFile::WriteOwner | QFile::WriteGroup |
                                                              QFile::WriteOther | QFile::WriteUser));
    active_ = active_ && !QFileInfo(path_).isWritable();
  }
  ~WriteProtection() {
    if (geteuid() == 0) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    QFile::setPermissions(path_, permissions_);
  }
  WriteProtection(const WriteProtection&) = delete;
  WriteProtection& operator=(const WriteProtection&) = delete;

  // Whether the path is protected now (the file system may not allow it).
  bool isActive() const { return active_; }

 private:
  QString path_;
  QFile::Permissions permissions_;
  bool active_ = false;
};

}  // namespace tes::test
