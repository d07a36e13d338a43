#pragma once

#include <QProcess>
#include <QString>

namespace tes::test {

// A child process inside a save of a model file: it adds molecules to it
// in one transaction and stops once SQLite has written part of them into
// the file itself (its rollback journal beside it, its lock on the file
// held). Killed when this object goes.
class WriteInProgress {
 public:
  explicit WriteInProgress(const QString& modelFile);
  ~WriteInProgress();
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;

  // Empty once the child is inside its write, otherwise what went wrong.
  const QString& failure() const { return failure_; }
  // Kills the child, as a program is killed in the middle of a save.
  void kill();

 private:
  QProcess child_;
  QString failure_;
};

// Leaves a model file as a program killed in the middle of a save leaves it:
// the file then holds half a write and a hot journal (beside the file, a
// link followed). Answers an empty text on success, otherwise what went
// wrong.
QString leaveInterruptedWrite(const QString& modelFile);

// Leaves a model file as leaveInterruptedWrite does, then tears the page
// the save changed after the first page (zeros over it, as a write stopped
// within the page leaves it), so that the file fails SQLite's integrity
// check until its journal is played back. With `cutJournal` the journal
// then ends after its first record, the first page's: it no longer holds
// the torn page. Answers an empty text on success.
QString leaveTornWrite(const QString& modelFile, bool cutJournal);

}  // namespace tes::test
