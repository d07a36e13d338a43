// Every editor of a model file sees every other, whoever and wherever it
// runs: another user, another temporary folder, another machine; and the
// lock of one that ended (a crash, a kill, a zombie) gives way on this
// machine only.
#include "modeldb/share/tes_share.h"

#include "common/testsupport/limited_process.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/tests/share/lock_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tes::test::lock;

class EditorsOfOneModelFile : public LockTest {
 protected:
  // The folders of a second editor in a folder of the test's own: its home
  // and its temporary folder, the user's own, and the settings that name
  // them; none where another user cannot be given folders the user can
  // reach (the machinery's failure).
  // Where another user cannot pass the folders above the test's temporary
  // folder (a TMPDIR the user keeps to themselves, as mktemp -d makes one),
  // which are not the test's to change, no second user can be given
  // folders: the reason, for the test's skip.
  QString whyNoOtherUserReachesTheTemporaryFolder() const {
    const QString temporary = QString::fromLocal8Bit(savedTmp_);
    if (Tessura::test::othersCanPassTo(temporary)) return QString();
    return QStringLiteral("another user cannot pass the folders above the test's temporary folder %1").arg(temporary);
  }
  QMap<QString, QString> foldersOf(const QString& name, std::optional<uid_t> user) {
    const QString folder = tmp_.path() + "/" + name;
    if (user) {
      // Made passable from the temporary folder of the test's process down.
      qputenv("TMPDIR", savedTmp_);
      QMap<QString, QString> settings = Tessura::test::foldersOfUser(folder, *user);
      qputenv("TMPDIR", tmp_.path().toUtf8());
      if (!Tessura::test::othersCanPassTo(QStringLiteral(TES_LOCK_HOLDER))) settings.clear();
      return settings;
    }
    QDir().mkpath(folder + "/home");
    QDir().mkpath(folder + "/tmp");
    return {{"HOME", folder + "/home"}, {"TMPDIR", folder + "/tmp"}};
  }
  // The list of the editor whose temporary folder it is.
  static QString listIn(const QString& temporaryFolder, uid_t user) {
    const QString app = QCoreApplication::applicationName();
    return temporaryFolder + "/" + app + "-" + QString::number(user) + "/" + app + ".lock";
  }
  static QString resolved(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

  // A second editor on the model, set up as `second` (with its own
  // temporary folder at `itsTemporaryFolder`, running as `user`), and this
  // one: each is refused while the other has the file, told who has it; once
  // the second has ended, this one takes the file over.
  void eachIsRefusedWhileTheOtherHasIt(const SecondEditor& second, uid_t user) {
    const QString itsTemporaryFolder = second.environment.value("TMPDIR");
    const QString a = model("a.dbf");
    ASSERT_EQ(TesShare::getLock(a), TesShare::LockTaken);
    {
      SecondEditor warned = second;
      warned.mode = "warn";
      LockHolder refused(a, warned);
      const std::optional<LockHolder::Warned> report = refused.warned();
      ASSERT_TRUE(report) << refused.why();
      EXPECT_EQ(report->outcome, "refused");
      EXPECT_EQ(report->box, heldBox(a, thisProcess().description(), beside(a)));
    }
    ASSERT_TRUE(TesShare::releaseLock(a));
    EXPECT_FALSE(QFileInfo::exists(beside(a)));

    LockHolder holder(a, second);
    ASSERT_EQ(holder.result(), TesShare::LockTaken) << holder.why();
    Named itsEditor{holder.pid(), ""};
    itsEditor.uid = user;
    EXPECT_TRUE(readAll(listIn(itsTemporaryFolder, user))
                    .startsWith((resolved(a) + "\tpid=" + QString::number(holder.pid()) + "\t").toUtf8()));
    tes::test::ScriptedPrompter prompter;
    EXPECT_FALSE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Information);
    EXPECT_EQ(prompter.messages()[0].text.toStdString(), heldBox(a, itsEditor.description(), beside(a)));
    EXPECT_EQ(lockText(), QByteArray());  // this editor's list never had it

    ASSERT_TRUE(holder.end(SIGKILL)) << "the test's helper program did not end by the signal";
    EXPECT_TRUE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages()[1].text.toStdString(), takenOverBox(a, itsEditor.description(), {beside(a)}));
    EXPECT_EQ(readAll(beside(a)), besideContent(thisProcess()));
    EXPECT_EQ(lockText(), ownLine(resolved(a)).toUtf8());
    EXPECT_TRUE(TesShare::releaseLock(a));
  }
};

// Two users on one model in a folder both may write, each with a home and
// a temporary folder of their own: the second editor, whoever runs it, is
// refused. The second user's editor is the lock's code in a process of
// that user's (only root may start one).
TEST_F(EditorsOfOneModelFile, TwoUsersInASharedFolderAreEachRefusedWhileTheOtherHasTheModel) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user)
    GTEST_SKIP() << "the second user's editor runs as another user, which only root can start; an ordinary user "
                    "runs the same editors under one user with two temporary folders "
                    "(OneUserWithTwoTemporaryFoldersIsRefusedTheSecondTime)";
  if (const QString why = whyNoOtherUserReachesTheTemporaryFolder(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QMap<QString, QString> folders = foldersOf("second", user);
  ASSERT_FALSE(folders.isEmpty()) << "test machinery: the second user's folders or the helper program cannot be "
                                     "reached by another user";
  ASSERT_EQ(::chmod(QFile::encodeName(models_).constData(), 0777), 0);
  eachIsRefusedWhileTheOtherHasIt({"hold", user, folders}, *user);
}

TEST_F(EditorsOfOneModelFile, OneUserWithTwoTemporaryFoldersIsRefusedTheSecondTime) {
  eachIsRefusedWhileTheOtherHasIt({"hold", std::nullopt, foldersOf("second", std::nullopt)}, ::getuid());
}

// A lock naming an editor on another machine (a network folder) is never
// taken as that of an editor that ended, whatever its boot: the file stays
// locked, the box names the editor with its host and tells how to free the
// file once that machine no longer has it open, and doing so frees it. An
// editor of this machine before a restart has ended.
TEST_F(EditorsOfOneModelFile, ALockOfAnotherMachineIsNeverTakenOverAndRemovingItAsToldFreesTheFile) {
  const QString a = model("a.dbf");
  const QString list = TesShare::getLockFilePath();
  const QString otherBoot = "00000000-0000-0000-0000-000000000001";
  const QString otherMachine = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    bool inTheList;  // else the lock beside the file
    QString host;
    QString machine;
    bool elsewhere;
  };
  const Case cases[] = {
      {"beside the file: another host", false, "far-away", otherMachine, true},
      {"beside the file: this host's name on another machine", false, hostName(), otherMachine, true},
      {"beside the file: another host name with this machine's id", false, "far-away", machineId(), true},
      {"beside the file: this machine before a restart", false, hostName(), machineId(), false},
      {"in the list: another host", true, "far-away", otherMachine, true},
      {"in the list: this machine before a restart", true, hostName(), machineId(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Named far{4242, "17", otherBoot, c.machine, c.host, 1000};
    const QString user = userName(1000);
    QByteArray lock;
    if (c.inTheList) {
      lock = heldLine(resolved(a), far).toUtf8();
      writeLockText(lock);
    } else {
      lock = besideContent(far);
      writeLockText("");
      ASSERT_TRUE(writeAll(beside(a), lock));
    }
    const QString lockFile = c.inTheList ? list : beside(a);
    tes::test::ScriptedPrompter prompter;
    if (!c.elsewhere) {
      EXPECT_TRUE(TesShare::getLockOrWarn(a));
      ASSERT_EQ(prompter.messages().size(), 1);
      EXPECT_EQ(prompter.messages()[0].text.toStdString(), takenOverBox(a, far.description(), {lockFile}));
      EXPECT_TRUE(TesShare::releaseLock(a));
      continue;
    }
    EXPECT_FALSE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Information);
    const QString remedy = c.inTheList ? "remove the line containing the file path in the lock file (see below)"
                                       : "delete the lock file (see below)";
    EXPECT_EQ(prompter.messages()[0].text,
              "The file is locked.\n\n\"" + a + "\"\n\nIt is open in an editor on another machine: process 4242 " +
                  (user.isEmpty() ? "of the user with id 1000" : "of user \"" + user + "\"") + " on host \"" +
                  c.host +
                  "\". Whether that editor still runs cannot be told from this machine. Close the file in that "
                  "editor first and then try again.\n\nIf host \"" +
                  c.host + "\" is gone or no longer has the file open, " + remedy +
                  ", then try again.\n\nLock file:    \"" + lockFile + "\"");
    EXPECT_EQ(readAll(lockFile), lock);
    EXPECT_EQ(TesShare::getLock(a), TesShare::LockAlreadyListed);

    // As the box tells.
    if (c.inTheList)
      writeLockText("");
    else
      ASSERT_TRUE(QFile::remove(beside(a)));
    EXPECT_TRUE(TesShare::getLockOrWarn(a));
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(TesShare::releaseLock(a));
  }
}

// A temporary folder that does not exist (TMPDIR names it) is named as
// such, and nothing is made for it: not the folder, not the list, not a
// lock beside the model. Once it exists the lock is taken.
TEST_F(EditorsOfOneModelFile, AMissingTemporaryFolderIsNamedAndNothingIsMadeForIt) {
  const QString a = model("a.dbf");
  const QString aFile = tmp_.path() + "/a-file";
  ASSERT_TRUE(writeAll(aFile, "x"));
  struct Case {
    const char* what;
    QString folder;
    QString is;
  };
  const Case cases[] = {
      {"missing", tmp_.path() + "/missing", "does not exist"},
      {"missing with its parent", tmp_.path() + "/missing-parent/tmp", "does not exist"},
      {"a file", aFile, "is no folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qputenv("TMPDIR", c.folder.toUtf8());
    tes::test::ScriptedPrompter prompter;
    EXPECT_EQ(TesShare::getLock(a), TesShare::LockUnwritable);
    EXPECT_FALSE(TesShare::getLockOrWarn(a));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
    EXPECT_EQ(prompter.messages()[0].text,
              "The lock list cannot be kept, so the file \"" + a + "\" has not been taken.\n\nThe temporary folder \"" +
                  c.folder + "\" " + c.is +
                  ".\n\nCreate that folder, or set TMPDIR to a folder that exists, then try again.");
    EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/missing"));
    EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/missing-parent"));
    EXPECT_EQ(readAll(aFile), "x");
    EXPECT_FALSE(QFileInfo::exists(beside(a)));
  }
  // As the box tells.
  ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/missing"));
  qputenv("TMPDIR", (tmp_.path() + "/missing").toUtf8());
  EXPECT_EQ(TesShare::getLock(a), TesShare::LockTaken);
  EXPECT_TRUE(TesShare::getLockFilePath().startsWith(tmp_.path() + "/missing/"));
  EXPECT_TRUE(TesShare::releaseLock(a));
}

// An editor that ended but whose parent has not yet reaped it (a zombie)
// holds nothing: its lock and its line give way, as those of an editor that
// ended do.
TEST_F(EditorsOfOneModelFile, TheLockOfAnEditorThatEndedAndAwaitsReapingIsTakenOver) {
  const QString a = model("a.dbf");
  struct sigaction childSignal {};
  ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &childSignal), 0);
  ASSERT_NE(childSignal.sa_handler, SIG_IGN) << "test machinery: SIGCHLD is ignored, so no child stays a zombie";
  int output[2];
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  QByteArray program(TES_LOCK_HOLDER), app = QCoreApplication::applicationName().toLocal8Bit(),
      path = QFile::encodeName(a), mode("exit");
  char* arguments[] = {program.data(), app.data(), path.data(), mode.data(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::dup2(output[1], STDOUT_FILENO);
    ::execv(arguments[0], arguments);
    ::_exit(127);
  }
  ::close(output[1]);
  ASSERT_GT(child, 0) << "test machinery: fork failed";
  struct Reaper {
    pid_t pid;
    ~Reaper() { ::waitpid(pid, nullptr, 0); }
  } reaper{child};
  QFile result;
  ASSERT_TRUE(result.open(output[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  EXPECT_EQ(result.readAll(), "0\n") << "the test's helper program did not take the lock";
  QElapsedTimer waited;
  waited.start();
  while (statFields(child).value(0) != "Z" && waited.elapsed() < 30000) QThread::msleep(20);
  ASSERT_EQ(statFields(child).value(0), "Z") << "test machinery: the helper program did not end";

  tes::test::ScriptedPrompter prompter;
  EXPECT_TRUE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text.toStdString(),
            takenOverBox(a, Named{child, ""}.description(), {beside(a), TesShare::getLockFilePath()}));
  EXPECT_EQ(readAll(beside(a)), besideContent(thisProcess()));
  EXPECT_EQ(lockText(), ownLine(resolved(a)).toUtf8());
  EXPECT_EQ(statFields(child).value(0), "Z");  // still unreaped when it gave way
  EXPECT_TRUE(TesShare::releaseLock(a));
}

// An editor that may not write into the model's folder cannot save the
// model there (every save needs a file beside it) and makes no lock beside
// it: it opens with its list alone, yet honours the lock of an editor that
// can write there. As root the second editor is another user in a folder
// of root's; as an ordinary user, this user in a folder made read-only.
TEST_F(EditorsOfOneModelFile, AnEditorThatCannotWriteTheFolderMakesNoLockYetSeesTheLockOfOneThatCan) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (const QString why = whyNoOtherUserReachesTheTemporaryFolder(); user && !why.isEmpty())
    GTEST_SKIP() << why.toStdString();
  const QString a = model("a.dbf");
  const QMap<QString, QString> folders = foldersOf("second", user);
  ASSERT_FALSE(folders.isEmpty()) << "test machinery: the second user's folders or the helper program cannot be "
                                     "reached by another user";
  ASSERT_EQ(::chmod(QFile::encodeName(models_).constData(), 0755), 0);
  const auto readOnlyForTheSecond = [&](bool readOnly) {
    if (!user) {
      ASSERT_EQ(::chmod(QFile::encodeName(models_).constData(), readOnly ? 0555 : 0755), 0);
    }
  };
  const QString temporary = folders.value("TMPDIR");
  const SecondEditor second{"warn", user, folders};

  ASSERT_EQ(TesShare::getLock(a), TesShare::LockTaken);
  readOnlyForTheSecond(true);
  {
    LockHolder refused(a, second);
    const std::optional<LockHolder::Warned> report = refused.warned();
    ASSERT_TRUE(report) << refused.why();
    EXPECT_EQ(report->outcome, "refused");
    EXPECT_EQ(report->box, heldBox(a, thisProcess().description(), beside(a)));
  }
  readOnlyForTheSecond(false);
  ASSERT_TRUE(TesShare::releaseLock(a));

  readOnlyForTheSecond(true);
  LockHolder viewer(a, second);
  const std::optional<LockHolder::Warned> report = viewer.warned();
  ASSERT_TRUE(report) << viewer.why();
  EXPECT_EQ(report->outcome, "taken");
  EXPECT_EQ(report->box, "");
  EXPECT_FALSE(QFileInfo::exists(beside(a)));
  EXPECT_EQ(QDir(models_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.dbf"});
  EXPECT_TRUE(readAll(listIn(temporary, user.value_or(::getuid())))
                  .startsWith((resolved(a) + "\tpid=" + QString::number(viewer.pid()) + "\t").toUtf8()));
  readOnlyForTheSecond(false);
  // It cannot change the file, so it keeps no editor that can out.
  EXPECT_EQ(TesShare::getLock(a), TesShare::LockTaken);
  EXPECT_TRUE(TesShare::releaseLock(a));
}

}  // namespace
