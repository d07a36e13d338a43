#pragma once
// Real refusals of the storage for tests: a full file system and the
// user's file-size limit.
//
//   FullDisk disk;                        // a small file system of its own
//   if (!disk.isActive()) GTEST_SKIP() << disk.why().toStdString();
//   ...put files into disk.path()...
//   disk.fill();                          // every further write: ENOSPC
//
//   { FileSizeLimit limit(4096); ... }    // writes past 4096 bytes: EFBIG

#include <QString>

#include <sys/resource.h>

namespace tes::test {

// A folder on a small tmpfs mounted in a mount namespace of the test's own
// thread (so no other process sees it and it is gone with the test
// program). It needs the right to mount: root has it; an ordinary user's
// test process gets it in a user namespace of its own, which the kernel
// lets it enter while it runs one thread (the test then goes on in it as
// the same user, with no other right).
class FullDisk {
 public:
  explicit FullDisk(long long bytes = 2 * 1024 * 1024);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool isActive() const { return active_; }
  // Why the file system could not be made.
  const QString& why() const { return why_; }
  const QString& path() const { return path_; }
  // Takes every free byte with a filler file; true when the disk is full.
  bool fill();
  // Removes the filler: the space is free again.
  void unfill();

 private:
  QString path_;
  QString why_;
  bool active_ = false;
};

// The soft limit on the size of the files the process writes, lowered for
// the scope and restored on destruction. A write past it fails with EFBIG
// because every test program, as every program, has called
// tes::failWritesPastFileSizeLimit() (test_main.cpp); the signal is left
// alone here, so that a program that forgets the call dies in its tests.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool isActive() const { return active_; }

 private:
  struct rlimit previous_ {};
  bool active_ = false;
};

}  // namespace tes::test
