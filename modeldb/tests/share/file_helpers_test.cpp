/*
 * Tests the error log and the recursive folder removal of the share helpers against real files in
 * temporary folders. The log tests run `addErrorLog` with its property resource registered or
 * taken away, then compare the log file or the captured diagnostics. The removal tests build a
 * small tree, call `removeDir` and look at what is left on disk. The working folder and the
 * resource registration belong to the whole process, so a test that changes either puts it back
 * before the next one runs.
 */
#include "modeldb/share/tes_file_helpers.h"
#include "modeldb/share/tes_property.h"

#include "common/testsupport/diagnostic_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// Stays outside the unnamed namespace because Qt's resource macros declare an external function
// and cannot be used inside a namespace.
static void unregisterPropertyResource() { Q_CLEANUP_RESOURCE(tes_property); }

namespace {

using tes::test::DiagnosticCapture;

void writeFile(const QString& path, const QByteArray& content = "x") {
  // A failed assertion here only leaves this helper; the calling test carries on.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A missing file and an empty one both give an empty array, so callers compare with non-empty
  // text.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a test body with another working folder.
class InFolder {
 public:
  explicit InFolder(const QString& path) : previous_(QDir::currentPath()) { QDir::setCurrent(path); }
  ~InFolder() { QDir::setCurrent(previous_); }

 private:
  QString previous_;
};

TEST(ErrorLog, AppendsLinesToTheLogBelowTheWorkingFolder) {
  tes::initPropertyResource();
  QTemporaryDir work;
  ASSERT_TRUE(QDir(work.path()).mkpath("data/log"));
  // Declared after `work`, so it is destroyed first and the process has left the folder before
  // that is deleted.
  InFolder inWork(work.path());
  DiagnosticCapture capture;
  tes::addErrorLog("first failure");
  tes::addErrorLog("second failure");
  EXPECT_EQ(readFile(work.filePath("data/log/error.log")), "first failure\nsecond failure\n");
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST(ErrorLog, MissingLogFolderIsReportedAndNotCreated) {
  tes::initPropertyResource();
  QTemporaryDir work;
  InFolder inWork(work.path());
  DiagnosticCapture capture;
  tes::addErrorLog("lost");
  EXPECT_FALSE(QFileInfo::exists(work.filePath("data")));
  ASSERT_EQ(capture.lines().size(), 1);
  EXPECT_TRUE(capture.lines().at(0).startsWith("Error found at void tes::addErrorLog(const QString & errorMsg) "))
      << capture.text().toStdString();
}

TEST(ErrorLog, WithoutTheResourceTheEmptyNameIsReported) {
  tes::initPropertyResource();
  unregisterPropertyResource();
  DiagnosticCapture capture;
  tes::addErrorLog("lost");
  // Registered again before any assertion, since a failing ASSERT leaves the test and later tests
  // would run without the resource.
  tes::initPropertyResource();
  // Qt adds a warning of its own about the missing name; ours are debug lines.
  const QStringList lines = capture.lines(QtDebugMsg);
  ASSERT_EQ(lines.size(), 3) << capture.text().toStdString();
  EXPECT_EQ(lines.at(0), "Can't read file :/property/tes.property");
  EXPECT_EQ(lines.at(1), "Error found at void tes::addErrorLog(const QString & errorMsg): empty log file name ");
  EXPECT_TRUE(lines.at(2).startsWith("Error found at void tes::addErrorLog(const QString & errorMsg) "));
}

TEST(RemoveDir, RemovesNestedFoldersHiddenFilesAndBrokenLinks) {
  QTemporaryDir scratch;
  const QString top = scratch.filePath("model data");
  QDir().mkpath(top + "/a/b/.hidden");
  writeFile(top + "/a/b/.hidden/file");
  writeFile(top + "/a/file.dbf");
  writeFile(top + "/.profile");
  // The target is never created, so a check that follows the link would take this entry for
  // missing.
  ASSERT_TRUE(QFile::link(top + "/nowhere", top + "/a/broken"));
  EXPECT_TRUE(tes::removeDir(top));
  EXPECT_FALSE(QFileInfo::exists(top));
  EXPECT_TRUE(QFileInfo::exists(scratch.path()));
}

TEST(RemoveDir, EmptyOrMissingPathsCountAsRemoved) {
  QTemporaryDir scratch;
  EXPECT_TRUE(tes::removeDir(""));
  EXPECT_TRUE(tes::removeDir(scratch.filePath("missing")));
}

TEST(RemoveDir, LinksAreRemovedWithoutTouchingTheirTargets) {
  QTemporaryDir scratch;
  const QString outside = scratch.filePath("outside");
  QDir().mkpath(outside + "/inner");
  writeFile(outside + "/keep.txt");
  writeFile(outside + "/inner/keep.txt");
  const QString top = scratch.filePath("top");
  QDir().mkpath(top);
  ASSERT_TRUE(QFile::link(outside, top + "/folder-link"));
  ASSERT_TRUE(QFile::link(outside + "/keep.txt", top + "/file-link"));

  EXPECT_TRUE(tes::removeDir(top));
  EXPECT_FALSE(QFileInfo::exists(top));
  EXPECT_EQ(readFile(outside + "/keep.txt"), "x");
  EXPECT_EQ(readFile(outside + "/inner/keep.txt"), "x");

  // A link given as the folder itself goes as well, its target stays.
  const QString linkTop = scratch.filePath("link-top");
  ASSERT_TRUE(QFile::link(outside, linkTop));
  EXPECT_TRUE(tes::removeDir(linkTop));
  EXPECT_FALSE(QFileInfo(linkTop).isSymLink());
  EXPECT_EQ(readFile(outside + "/inner/keep.txt"), "x");
}

// Makes the files in `folder` impossible to remove: a read-only folder for an
// ordinary user, the immutable attribute for root. A probe file tells whether
// that worked on this file system.
bool lockAgainstRemoval(const QString& folder, const QStringList& files) {
  // Root ignores permission bits, hence the attribute. If `chattr` cannot be started or fails, the
  // result is not 0 and the folder counts as unlocked.
  const bool locked = geteuid() == 0 ? QProcess::execute("chattr", QStringList{"+i"} + files) == 0
                                     : QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  // The probe is the last file in the list; if it can be deleted, the lock did not work.
  return locked && !QFile::remove(files.last());
}

void unlock(const QString& folder, const QStringList& files) {
  if (geteuid() == 0) QProcess::execute("chattr", QStringList{"-i"} + files);
  // Write permission must return, or an ordinary user's temporary folder could not be cleaned up.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(RemoveDir, StopsAtTheFirstEntryThatCannotBeRemoved) {
  QTemporaryDir scratch;
  const QString top = scratch.filePath("top");
  // By name alone `a-before.txt` would come before `z-locked`, so its survival shows that folders
  // are handled first.
  const QString locked = top + "/z-locked";
  QDir().mkpath(locked);
  writeFile(locked + "/stuck.txt");
  writeFile(top + "/a-before.txt");
  const QStringList lockedFiles{locked + "/stuck.txt", locked + "/probe.txt"};
  writeFile(lockedFiles.last());
  if (!lockAgainstRemoval(locked, lockedFiles)) {
    // Undoes a lock that may have worked in part, before the skip leaves the test.
    unlock(locked, lockedFiles);
    GTEST_SKIP() << "cannot make a file unremovable here";
  }

  const bool removed = tes::removeDir(top);
  unlock(locked, lockedFiles);
  EXPECT_FALSE(removed);
  EXPECT_TRUE(QFileInfo::exists(locked + "/stuck.txt"));
  // Folders go first, so the walk stopped before the file named ahead of it.
  EXPECT_TRUE(QFileInfo::exists(top + "/a-before.txt"));
}

}  // namespace
