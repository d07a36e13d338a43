#pragma once

#include <QString>
#include <QStringList>

namespace tes::test {

// Leaves a model file as a program killed in the middle of a save leaves it:
// a child process adds molecules to it in one transaction, and once SQLite
// has written part of them into the file itself (its rollback journal beside
// it), the child is killed. The file then holds half a write and a hot
// journal. Answers an empty text on success, otherwise what went wrong.
QString leaveInterruptedWrite(const QString& modelFile);

// Keeps files and folders from being changed while it lives: read-only
// permissions for an ordinary user, the immutable attribute for root (whom
// permissions do not stop). isActive() tells whether that worked here.
class WriteProtection {
 public:
  explicit WriteProtection(const QStringList& paths);
  ~WriteProtection();
  WriteProtection(const WriteProtection&) = delete;
  WriteProtection& operator=(const WriteProtection&) = delete;
  bool isActive() const { return active_; }

 private:
  QStringList paths_;
  bool active_ = false;
};

}  // namespace tes::test
