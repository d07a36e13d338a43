#pragma once
// The ways the storage refuses an image the programs write, for tests that
// check a refused file is whole or not there at all and the user told why.
//
//   for (const tes::test::StorageRefusal& refusal : tes::test::kStorageRefusals) {
//     tes::test::RefusedStorage storage(refusal, scratchFolder);
//     if (!storage.isActive()) continue;  // no file system of its own here
//     ...write through storage.refuse() and storage.allow()...
//     EXPECT_TRUE(storage.files().isEmpty());
//   }

#include "common/testsupport/storage_limits.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace tes::test {

struct StorageRefusal {
  const char* what;
  long long diskBytes;  // a small file system of this size; 0: the scratch folder
  bool filled;          // every byte of that file system taken
  long long sizeLimit;  // the file-size limit; 0: none
  int error;            // the system's error behind the refusal
};

// No room at all, a little room (less than an image takes), and a file-size
// limit that cuts the image off.
inline const StorageRefusal kStorageRefusals[] = {
    {"full disk", 2 * 1024 * 1024, true, 0, ENOSPC},
    {"4 kB free", 4 * 1024, false, 0, ENOSPC},
    {"file-size limit", 0, false, 4096, EFBIG},
};

class RefusedStorage {
 public:
  RefusedStorage(const StorageRefusal& refusal, const QString& scratchFolder) : refusal_(refusal) {
    if (refusal.diskBytes == 0) {
      folder_ = scratchFolder;
      return;
    }
    disk_ = std::make_unique<FullDisk>(refusal.diskBytes);
    if (disk_->isActive()) folder_ = disk_->path();
  }

  // False where no file system of its own could be made for the case.
  bool isActive() const { return !folder_.isEmpty(); }
  QString why() const { return disk_ ? disk_->why() : QString(); }
  const QString& folder() const { return folder_; }
  QString file(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
  // What the user is told is wrong: the system's words for the error.
  QString reason() const { return QString::fromLocal8Bit(std::strerror(refusal_.error)); }

  // Writes from now on are refused as the case says.
  bool refuse() {
    if (refusal_.sizeLimit > 0) limit_.emplace(refusal_.sizeLimit);
    return !refusal_.filled || disk_->fill();
  }
  void allow() {
    limit_.reset();
    if (disk_) disk_->unfill();
  }

  // The files in the folder, hidden ones (a partial name) too; the filler
  // that takes a full disk's space is none of them.
  QStringList files() const {
    QStringList names = QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral(".filler"));
    return names;
  }

 private:
  StorageRefusal refusal_;
  std::unique_ptr<FullDisk> disk_;
  std::optional<FileSizeLimit> limit_;
  QString folder_;
};

}  // namespace tes::test
