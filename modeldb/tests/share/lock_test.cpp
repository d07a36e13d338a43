#include "modeldb/share/tes_share.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/tests/share/lock_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tes::test::lock;

class ModelFileLock : public LockTest {};

TEST_F(ModelFileLock, FirstLockCreatesTheListAndTheSecondIsRefused) {
  const QString a = model("a.dbf");
  EXPECT_TRUE(TesShare::getLockFilePath().startsWith(tmp_.path() + "/"));
  EXPECT_TRUE(TesShare::getLockFilePath().endsWith(".lock"));
  EXPECT_EQ(TesShare::getLock(a), TesShare::LockTaken);
  EXPECT_EQ(lockText(), ownLine(a).toUtf8());
  // Beside the file, the lock every editor of it sees, naming this one.
  EXPECT_EQ(beside(a), models_ + "/.a.dbf.netwright-lock");
  EXPECT_EQ(readAll(beside(a)), besideContent(thisProcess()));
  EXPECT_EQ(TesShare::getLock(a), TesShare::LockAlreadyListed);
  EXPECT_EQ(lockText(), ownLine(a).toUtf8());
  EXPECT_EQ(readAll(beside(a)), besideContent(thisProcess()));
}

TEST_F(ModelFileLock, RelativeAbsoluteAndLinkedNamesOfOneFileCountAsOne) {
  const QString a = model("a.dbf");
  ASSERT_EQ(TesShare::getLock(a), TesShare::LockTaken);
  const QString saved = QDir::currentPath();
  QDir::setCurrent(models_);
  EXPECT_EQ(TesShare::getLock("a.dbf"), TesShare::LockAlreadyListed);
  EXPECT_EQ(TesShare::getLock("./../models/a.dbf"), TesShare::LockAlreadyListed);
  QDir::setCurrent(saved);
  ASSERT_TRUE(QFile::link(a, models_ + "/link.dbf"));
  EXPECT_EQ(TesShare::getLock(models_ + "/link.dbf"), TesShare::LockAlreadyListed);
  // Letter case makes another file on this system.
  EXPECT_EQ(TesShare::getLock(model("A.dbf")), TesShare::LockTaken);
}

TEST_F(ModelFileLock, SecondFileIsAppendedAndReleaseKeepsTheOther) {
  const QString a = model("a.dbf"), b = model("b.dbf");
  ASSERT_EQ(TesShare::getLock(a), TesShare::LockTaken);
  ASSERT_EQ(TesShare::getLock(b), TesShare::LockTaken);
  EXPECT_EQ(lockText(), (ownLine(a) + "\n" + ownLine(b)).toUtf8());
  EXPECT_TRUE(TesShare::releaseLock(a));
  EXPECT_EQ(lockText(), ownLine(b).toUtf8());
  EXPECT_FALSE(QFileInfo::exists(beside(a)));
  EXPECT_TRUE(QFileInfo::exists(beside(b)));
  EXPECT_TRUE(TesShare::releaseLock(b));
  EXPECT_EQ(lockText(), QByteArray());  // the emptied list stays in place
  EXPECT_EQ(QDir(models_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"a.dbf", "b.dbf"}));
}

TEST_F(ModelFileLock, BlankLinesAndPaddingAreIgnoredAndDroppedOnRewrite) {
  const QString a = model("a.dbf"), b = model("b.dbf");
  writeLockText(("\r\n   " + a + "  \r\n\r\n\t\n").toUtf8());
  EXPECT_EQ(TesShare::getLock(a), TesShare::LockAlreadyListed);
  EXPECT_EQ(TesShare::getLock(b), TesShare::LockTaken);
  EXPECT_EQ(lockText(), (a + "\n" + ownLine(b)).toUtf8());
}

TEST_F(ModelFileLock, OneReleaseRemovesAPathListedTwice) {
  const QString a = model("a.dbf"), b = model("b.dbf");
  writeLockText((a + "\n" + b + "\n" + a).toUtf8());
  EXPECT_TRUE(TesShare::releaseLock(a));
  EXPECT_EQ(lockText(), b.toUtf8());
}

TEST_F(ModelFileLock, ReleasingAnUnlistedFileChangesNothing) {
  const QString a = model("a.dbf"), b = model("b.dbf");
  const QString never = model("never.dbf", false);
  const QByteArray before = ("  " + a + "\n\n").toUtf8();
  writeLockText(before);
  EXPECT_FALSE(TesShare::releaseLock(b));
  EXPECT_FALSE(TesShare::releaseLock(never));
  EXPECT_EQ(lockText(), before);
}

// A model file moved away or deleted while it is open: closing it must still
// free its entry, or the file is refused for ever once it is back.
TEST_F(ModelFileLock, AFileThatVanishedWhileLockedIsReleasedAndCanBeLockedAgain) {
  const QString real = models_ + "/real";
  ASSERT_TRUE(QDir().mkpath(real));
  ASSERT_TRUE(QFile::link(real, models_ + "/via"));
  struct Case {
    const char* what;
    QString lockedAs;  // the name the program was given
    std::function<void(const QString& file)> vanish;
  };
  const QString away = tmp_.path() + "/away.dbf";
  const Case cases[] = {
      {"moved away", model("moved.dbf"), [&](const QString& file) { ASSERT_TRUE(QFile::rename(file, away)); }},
      {"deleted", model("deleted.dbf"), [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }},
      // The name no longer resolves to the entry, which holds the real folder.
      {"deleted, named through a linked folder", models_ + "/via/linked.dbf",
       [](const QString& file) { ASSERT_TRUE(QFile::remove(file)); }},
  };
  const QString other = model("other.dbf");
  ASSERT_EQ(TesShare::getLock(other), TesShare::LockTaken);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile(c.lockedAs).open(QIODevice::WriteOnly);
    ASSERT_EQ(TesShare::getLock(c.lockedAs), TesShare::LockTaken);
    const QString realFile = QFileInfo(c.lockedAs).canonicalFilePath();
    c.vanish(realFile);
    ASSERT_FALSE(QFileInfo::exists(c.lockedAs));
    EXPECT_TRUE(TesShare::releaseLock(c.lockedAs));
    EXPECT_EQ(lockText(), ownLine(other).toUtf8());
    if (QFileInfo::exists(away)) {
      ASSERT_TRUE(QFile::rename(away, realFile));  // moved back
    }
    EXPECT_EQ(TesShare::getLock(c.lockedAs), TesShare::LockTaken);
    EXPECT_TRUE(TesShare::releaseLock(c.lockedAs));
  }
}

// An entry written by hand for a file that is gone is freed by its name.
TEST_F(ModelFileLock, AListedFileThatIsGoneIsReleasedByItsName) {
  const QString a = model("a.dbf");
  const QString gone = model("gone.dbf", false);
  writeLockText(("  " + a + "\n\n" + gone).toUtf8());
  EXPECT_TRUE(TesShare::releaseLock(gone));
  EXPECT_EQ(lockText(), a.toUtf8());
}

TEST_F(ModelFileLock, ReleasingWithoutAListSaysWhyAndFails) {
  const QString a = model("a.dbf");
  tes::test::DiagnosticCapture capture;
  EXPECT_FALSE(TesShare::releaseLock(a));
  ASSERT_EQ(capture.lines().size(), 2);
  EXPECT_EQ(capture.lines()[0], "Error found at static bool TesShare::releaseLock(const QString&):  1");
  EXPECT_EQ(capture.lines()[1], "Can't read file " + TesShare::getLockFilePath());
}

TEST_F(ModelFileLock, AFolderOfAnotherOwnerOrAFileInItsPlaceIsRefused) {
  // A plain file where the private folder should be cannot hold the list.
  QFile blocker(QFileInfo(TesShare::getLockFilePath()).path());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  tes::test::DiagnosticCapture capture;
  EXPECT_EQ(TesShare::getLock(model("a.dbf")), TesShare::LockUnwritable);
  EXPECT_TRUE(capture.contains("Can't open file " + TesShare::getLockFilePath()));
}

// The refusal names the editor that has the file (here this one), the
// path as the caller gave it, and the lock.
TEST_F(ModelFileLock, RefusalNamesTheEditorThatHasTheFileInAnInformationBox) {
  const QString a = model("a.dbf");
  tes::test::ScriptedPrompter prompter;
  EXPECT_TRUE(TesShare::getLockOrWarn(a));
  EXPECT_TRUE(prompter.messages().isEmpty());
  const QString asGiven = models_ + "/../models/a.dbf";
  EXPECT_FALSE(TesShare::getLockOrWarn(asGiven));
  ASSERT_EQ(prompter.messages().size(), 1);
  const auto& box = prompter.messages()[0];
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Information);
  EXPECT_TRUE(box.title.isEmpty());
  EXPECT_EQ(box.defaultButton, tes::Prompter::Ok);
  EXPECT_EQ(box.buttons, tes::Prompter::Ok);
  EXPECT_EQ(box.text.toStdString(), heldBox(asGiven, thisProcess().description(), beside(a)));
  EXPECT_EQ(box.text,
            "The file is locked.\n\n\"" + asGiven + "\"\n\nIt is open in another editor: process " +
                QString::number(::getpid()) + " of user \"" + userName(::getuid()) + "\" on host \"" + hostName() +
                "\". Close the file in that editor first and then try again.\n\nLock file:    \"" + models_ +
                "/.a.dbf.netwright-lock\"");
}

// The list, its guard and the lock beside the model are the program's own
// names: a link under any of them (to a file of the user's elsewhere), a
// fifo or a folder is never read, written or removed; the lock is refused,
// and the box names the entry.
TEST_F(ModelFileLock, AnEntryThatIsNoPlainFileUnderTheListsOrTheGuardsNameIsNamedAndLeft) {
  const QString outside = tmp_.path() + "/outside.txt";
  const QByteArray notes("the user's own notes\n");
  {
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(notes);
  }
  const QString a = model("a.dbf");
  const QString list = TesShare::getLockFilePath();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(list).path()));
  ASSERT_TRUE(QFile::setPermissions(QFileInfo(list).path(),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  struct Case {
    const char* label;
    QString name;
    std::function<bool(const QString&)> plant;
  };
  const auto link = [&](const QString& at) { return QFile::link(outside, at); };
  const auto fifo = [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; };
  const auto folder = [](const QString& at) { return QDir().mkpath(at); };
  const QString besideName = beside(a);
  const std::vector<Case> cases{{"link as the list", list, link},
                                {"fifo as the list", list, fifo},
                                {"folder as the list", list, folder},
                                {"link as the guard", list + ".guard", link},
                                {"fifo as the guard", list + ".guard", fifo},
                                {"link as the lock beside the model", besideName, link},
                                {"fifo as the lock beside the model", besideName, fifo},
                                {"folder as the lock beside the model", besideName, folder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(c.plant(c.name));
    const QFileInfo before(c.name);
    {
      tes::test::DiagnosticCapture capture;
      EXPECT_EQ(TesShare::getLock(a), TesShare::LockUnwritable);
      EXPECT_TRUE(capture.contains("Can't use file " + c.name +
                                   ": it is a link, a folder or another entry that is no plain file"));
      EXPECT_FALSE(TesShare::releaseLock(a));
    }
    tes::test::ScriptedPrompter prompter;
    EXPECT_FALSE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages()[0].text,
              "The lock file cannot be used, so the file \"" + a + "\" has not been taken.\n\n\"" + c.name +
                  "\" is not a plain file: a link, a folder or another kind of entry stands under the name the "
                  "program keeps for its lock file, so it was neither read nor written.\n\nMove or delete \"" +
                  c.name + "\", then try again.");
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), notes);
    const QFileInfo after(c.name);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_TRUE(after.exists() || after.isSymLink());
    ASSERT_TRUE(after.isDir() ? QDir(c.name).removeRecursively() : QFile::remove(c.name));
  }
  // With the names free again, the lock is taken as ever.
  EXPECT_EQ(TesShare::getLock(a), TesShare::LockTaken);
}

// A model file whose name is as long as a name may be still has its lock
// beside it: the lock's name is cut between characters and kept apart from
// the lock of another name cut alike, and every editor finds it.
TEST_F(ModelFileLock, AModelWithALongNameHasALockOfItsOwnBesideIt) {
  const QString one = model(QString(240, 'm') + "-one.dbf"), two = model(QString(240, 'm') + "-two.dbf");
  const QString accented = model(QString(124, QChar(0xE9)) + ".dbf");  // 252 bytes in UTF-8
  for (const QString& path : {one, two, accented}) {
    SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
    ASSERT_EQ(TesShare::getLock(path), TesShare::LockTaken);
    const QString lock = beside(path);
    EXPECT_TRUE(QFileInfo(lock).isFile());
    const QByteArray name = QFile::encodeName(QFileInfo(lock).fileName());
    EXPECT_LE(name.size(), 255);
    EXPECT_TRUE(name.endsWith(".netwright-lock"));
    EXPECT_EQ(QString::fromUtf8(name).toUtf8(), name);  // no character cut in two
    LockHolder other(path);
    EXPECT_EQ(other.result(), TesShare::LockAlreadyListed) << other.why();
  }
  EXPECT_NE(beside(one), beside(two));
  for (const QString& path : {one, two, accented}) EXPECT_TRUE(TesShare::releaseLock(path));
  EXPECT_EQ(QDir(models_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

// Release removes only the lock this editor placed beside the file: what
// was put under its name since (a link to a file of the user's, another
// file) stays, and so does what a link points to.
TEST_F(ModelFileLock, AtReleaseWhatWasPutUnderTheLocksNameMeanwhileStays) {
  const QString a = model("a.dbf");
  const QString outside = tmp_.path() + "/outside.txt";
  ASSERT_TRUE(writeAll(outside, "the user's own notes\n"));
  struct Case {
    const char* what;
    std::function<bool(const QString& at)> put;
  };
  const Case cases[] = {
      {"a link", [&](const QString& at) { return QFile::link(outside, at); }},
      {"another file", [](const QString& at) { return writeAll(at, "another\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(TesShare::getLock(a), TesShare::LockTaken);
    const QString other = models_ + "/put-there";
    ASSERT_TRUE(c.put(other));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(beside(a)).constData()), 0);
    const QFileInfo before(beside(a));
    EXPECT_TRUE(TesShare::releaseLock(a));
    const QFileInfo after(beside(a));
    EXPECT_TRUE(after.exists() || after.isSymLink());
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(readAll(outside), "the user's own notes\n");
    ASSERT_TRUE(QFile::remove(beside(a)));
  }
}

// The lock folder is the user's own: a link in its place (to another folder
// holding a lock list) or a folder of another user's is refused, the box
// says what stands there and that nothing in it was touched, and it never
// advises deleting the list, which would land in the other folder.
TEST_F(ModelFileLock, ALockFolderThatIsALinkOrAnotherUsersIsNamedAndNothingInItTouched) {
  const QString a = model("a.dbf");
  const QString folder = QFileInfo(TesShare::getLockFilePath()).path();
  const QString elsewhere = tmp_.path() + "/elsewhere";
  const QByteArray list = (a + "\n").toUtf8();
  struct Case {
    const char* label;
    std::function<bool()> plant;
    QString what;
    QString remedy;
    bool needsRoot;
  };
  const std::vector<Case> cases{
      {"a link to another folder", [&] { return QFile::link(elsewhere, folder); },
       "a symbolic link to \"" + elsewhere + "\"",
       "Rename the link \"" + folder + "\" itself (not the folder it points to), then try again.", false},
      {"a folder of another user",
       [&] { return QDir().rename(elsewhere, folder) && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0; },
       "a folder owned by another user",
       "Ask its owner or an administrator to move \"" + folder + "\" away, then try again.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only the superuser can give a folder to another user.
    if (c.needsRoot && ::getuid() != 0) continue;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
      QFile f(elsewhere + "/" + QFileInfo(TesShare::getLockFilePath()).fileName());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(list);
    }
    ASSERT_TRUE(c.plant());
    tes::test::ScriptedPrompter prompter;
    EXPECT_FALSE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages()[0].text,
              "The lock file cannot be used, so the file \"" + a + "\" has not been taken.\n\n\"" + folder +
                  "\" is " + c.what +
                  ": it stands under the name the program keeps for its own folder of lock files, so nothing in it "
                  "was read or written.\n\n" + c.remedy);
    QFile kept(folder + "/" + QFileInfo(TesShare::getLockFilePath()).fileName());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), list);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    ASSERT_TRUE(QFileInfo(folder).isSymLink() ? QFile::remove(folder) && QDir(elsewhere).removeRecursively()
                                              : QDir(folder).removeRecursively());
  }
}

// A link in the lock folder's place that points to a file: the box names
// the link and tells to rename it, not the file, which stays as it was.
TEST_F(ModelFileLock, ALockFolderThatIsALinkToAFileIsNamedAsSuch) {
  const QString a = model("a.dbf");
  const QString folder = QFileInfo(TesShare::getLockFilePath()).path();
  const QString notes = tmp_.path() + "/notes.txt";
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept\n");
  }
  ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
  ASSERT_TRUE(QFile::link(notes, folder));
  tes::test::ScriptedPrompter prompter;
  EXPECT_FALSE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].text,
            "The lock file cannot be used, so the file \"" + a + "\" has not been taken.\n\n\"" + folder +
                "\" is a symbolic link to \"" + notes +
                "\": it stands under the name the program keeps for its own folder of lock files, so nothing in it "
                "was read or written.\n\nRename the link \"" + folder +
                "\" itself (not the file it points to), then try again.");
  QFile kept(notes);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("kept\n"));
  EXPECT_TRUE(QFileInfo(folder).isSymLink());
}

// An editor ended by a signal (SIGTERM, as a logout or a kill sends it;
// SIGKILL, as a crash ends it) leaves its line. The line names its process:
// while that runs the file is held, once it has ended the next editor takes
// the file, says so, and the other files' lines stay.
TEST_F(ModelFileLock, TheLineOfAnEditorThatEndedGivesWayAndTheUserIsTold) {
  const QString a = model("a.dbf"), b = model("b.dbf");
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
    ASSERT_EQ(TesShare::getLock(b), TesShare::LockTaken);
    LockHolder other(a);
    ASSERT_EQ(other.result(), TesShare::LockTaken) << other.why();
    const QByteArray held = lockText();
    const QStringList lines = QString::fromUtf8(held).split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], ownLine(b));
    EXPECT_TRUE(lines[1].startsWith(a + "\tpid=" + QString::number(other.pid()) + '\t')) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("\tboot=" + bootId() + '\t')) << lines[1].toStdString();

    tes::test::ScriptedPrompter prompter;
    EXPECT_FALSE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 1);
    const Named ended{other.pid(), ""};
    EXPECT_EQ(prompter.messages()[0].text.toStdString(), heldBox(a, ended.description(), beside(a)));
    EXPECT_EQ(lockText(), held);
    ASSERT_TRUE(other.end(signal)) << "the test's helper program did not end by the signal";
    EXPECT_TRUE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 2);
    const auto& box = prompter.messages()[1];
    EXPECT_EQ(box.icon, tes::Prompter::Icon::Information);
    EXPECT_TRUE(box.title.isEmpty());
    EXPECT_EQ(box.buttons, tes::Prompter::Ok);
    EXPECT_EQ(box.text, "The file was left open by a program that ended.\n\n\"" + a +
                            "\"\n\nThe program that had the file open (" + ended.description() +
                            ") ended without closing it, so the lock it left has been replaced by this "
                            "program's.\n\nLock file:    \"" +
                            beside(a) + "\"\nLock file:    \"" + TesShare::getLockFilePath() + "\"");
    EXPECT_EQ(lockText(), (ownLine(b) + "\n" + ownLine(a)).toUtf8());
    EXPECT_EQ(readAll(beside(a)), besideContent(thisProcess()));
    EXPECT_EQ(TesShare::getLock(a), TesShare::LockAlreadyListed);
    EXPECT_TRUE(TesShare::releaseLock(a));
    EXPECT_TRUE(TesShare::releaseLock(b));
  }
}

// A list of an earlier version names each file alone: whether its editor
// still runs cannot be told, so the file stays locked until the line is
// removed, as the box says; then it is taken as ever.
TEST_F(ModelFileLock, AnEarlierVersionsLineLocksTheFileUntilTheUserRemovesIt) {
  const QString a = model("a.dbf"), b = model("b.dbf");
  const QByteArray earlier = (b + "\n" + a + "\n").toUtf8();
  writeLockText(earlier);
  tes::test::ScriptedPrompter prompter;
  EXPECT_FALSE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Information);
  EXPECT_EQ(prompter.messages()[0].text,
            "The file is locked.\n\n\"" + a +
                "\"\n\nThe file may be used by another application. Close the file in that application first and "
                "then try again.\n\nIf the problem still exists, you may manually remove the line containing the "
                "file path in the lock file (see below) or delete the lock file.\n\nLock file:    \"" +
                TesShare::getLockFilePath() + "\"");
  EXPECT_EQ(lockText(), earlier);
  EXPECT_FALSE(QFileInfo::exists(beside(a)));  // given up with the refusal
  EXPECT_EQ(TesShare::getLock(b), TesShare::LockAlreadyListed);

  writeLockText((b + "\n").toUtf8());  // the line removed by hand
  EXPECT_TRUE(TesShare::getLockOrWarn(a));
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(lockText(), (b + "\n" + ownLine(a)).toUtf8());
}

// A line names one process: its id alone may be another process's by now
// (ids are given again), and after a restart the ids start anew. A line
// of an earlier version names no machine: only in this boot, which no
// other machine shares, can its process be judged.
TEST_F(ModelFileLock, ALineNamingAProcessByAnotherStartOrBootIsOfOneThatEnded) {
  struct Case {
    const char* what;
    QString line;  // %1: the file
    int result;
  };
  const Named self = thisProcess();
  Named reused = self, restarted = self, noProcess = self;
  reused.start = QString::number(self.start.toLongLong() + 1);
  restarted.boot = "00000000-0000-0000-0000-000000000000";
  noProcess.pid = 2147483646;
  const auto earlier = [](const Named& editor) {
    return "%1\t" + QString::number(editor.pid) + '\t' + editor.start + '\t' + editor.boot;
  };
  const Case cases[] = {
      {"this process", heldLine("%1", self), TesShare::LockAlreadyListed},
      {"its id, given to this process since", heldLine("%1", reused), TesShare::LockTakenOver},
      {"its id, before a restart", heldLine("%1", restarted), TesShare::LockTakenOver},
      {"an id no process has", heldLine("%1", noProcess), TesShare::LockTakenOver},
      {"an earlier version's line of this process", earlier(self), TesShare::LockAlreadyListed},
      {"an earlier version's line of an id no process has", earlier(noProcess), TesShare::LockTakenOver},
      // Before a restart, or on another machine: it cannot be told.
      {"an earlier version's line of another boot", earlier(restarted), TesShare::LockAlreadyListed},
  };
  const QString a = model("a.dbf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString line = c.line.arg(a);
    writeLockText(line.toUtf8());
    EXPECT_EQ(TesShare::getLock(a), c.result);
    EXPECT_EQ(lockText(), (c.result == TesShare::LockTakenOver ? ownLine(a) : line).toUtf8());
    TesShare::releaseLock(a);
  }
}

// Editors taking one file at the same moment, listed or over the lock of
// an editor that ended: one of them takes it, each other one finds it held.
TEST_F(ModelFileLock, OfEditorsTakingOneFileAtOnceOneGetsIt) {
  const QString a = model("a.dbf");
  const Named ended{2147483646, "1"};
  struct Case {
    const char* what;
    QByteArray list;
    QByteArray besideLock;  // none when empty
  };
  const Case cases[] = {
      {"not listed", "", ""},
      {"over the line of an editor that ended", heldLine(a, ended).toUtf8(), ""},
      {"over the lock beside the file of an editor that ended", "", besideContent(ended)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeLockText(c.list);
    QFile::remove(beside(a));
    if (!c.besideLock.isEmpty()) {
      ASSERT_TRUE(writeAll(beside(a), c.besideLock));
    }
    std::vector<std::unique_ptr<LockHolder>> editors;
    for (int i = 0; i < 4; ++i) editors.push_back(std::make_unique<LockHolder>(a));
    std::vector<qint64> takers;
    std::vector<int> taken;
    for (const auto& editor : editors) {
      const int result = editor->result();
      ASSERT_TRUE(result == TesShare::LockTaken || result == TesShare::LockTakenOver ||
                  result == TesShare::LockAlreadyListed)
          << result << " " << editor->why();
      if (result == TesShare::LockAlreadyListed) continue;
      takers.push_back(editor->pid());
      taken.push_back(result);
    }
    ASSERT_EQ(takers.size(), 1u);
    // The line is judged under the list's guard: its taker replaced it. A
    // left-over lock beside the file is removed by the first editor to see
    // it, and another may place its own lock before that one does.
    if (c.besideLock.isEmpty()) {
      EXPECT_EQ(taken[0], c.list.isEmpty() ? TesShare::LockTaken : TesShare::LockTakenOver);
    }
    const QString list = QString::fromUtf8(lockText());
    EXPECT_FALSE(list.contains('\n')) << list.toStdString();
    EXPECT_TRUE(list.startsWith(a + "\tpid=" + QString::number(takers[0]) + '\t')) << list.toStdString();
    EXPECT_TRUE(readAll(beside(a)).startsWith("pid=" + QByteArray::number(takers[0]) + '\n'));
  }
}

}  // namespace
