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
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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
  // folder (a TMPDIR the user keeps to themselves, as mktemp -d makes one)
  // or above the helper program (a build in a folder kept to its owner,
  // such as a home of mode 700), which are not the test's to change, no
  // second user's editor can run: the reason, for the test's skip.
  QString whyNoOtherUsersEditorCanRun() const {
    const QString temporary = QString::fromLocal8Bit(savedTmp_);
    if (!Tessura::test::othersCanPassTo(temporary))
      return QStringLiteral("another user cannot pass the folders above the test's temporary folder %1").arg(temporary);
    if (!Tessura::test::othersCanPassTo(QStringLiteral(TES_LOCK_HOLDER)))
      return QStringLiteral("another user cannot pass the folders above the test's helper program %1")
          .arg(QStringLiteral(TES_LOCK_HOLDER));
    return QString();
  }
  QMap<QString, QString> foldersOf(const QString& name, std::optional<uid_t> user) {
    const QString folder = tmp_.path() + "/" + name;
    if (user) {
      // Made passable from the temporary folder of the test's process down.
      qputenv("TMPDIR", savedTmp_);
      QMap<QString, QString> settings = Tessura::test::foldersOfUser(folder, *user);
      qputenv("TMPDIR", tmp_.path().toUtf8());
      return settings;
    }
    QDir().mkpath(folder + "/home");
    QDir().mkpath(folder + "/tmp");
    return {{"HOME", folder + "/home"}, {"TMPDIR", folder + "/tmp"}};
  }
  // The second editor of the tests where it may not write: as root another
  // user, whom root's folders keep out; as an ordinary user this user, in a
  // folder the test makes read-only. The reason to skip where another user
  // cannot reach the test's folders.
  QString setUpEditorThatCannotWrite(SecondEditor* second) {
    second->mode = "warn";
    second->user = Tessura::test::unusedUserId();
    if (const QString why = whyNoOtherUsersEditorCanRun(); second->user && !why.isEmpty()) return why;
    second->environment = foldersOf("second", second->user);
    return QString();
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
  if (const QString why = whyNoOtherUsersEditorCanRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QMap<QString, QString> folders = foldersOf("second", user);
  ASSERT_FALSE(folders.isEmpty()) << "test machinery: the second user's folders or the helper program cannot be "
                                     "reached by another user";
  ASSERT_EQ(::chmod(QFile::encodeName(models_).constData(), 0777), 0);
  eachIsRefusedWhileTheOtherHasIt({"hold", user, folders, {}}, *user);
}

TEST_F(EditorsOfOneModelFile, OneUserWithTwoTemporaryFoldersIsRefusedTheSecondTime) {
  eachIsRefusedWhileTheOtherHasIt({"hold", std::nullopt, foldersOf("second", std::nullopt), {}}, ::getuid());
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
    QString boot;
    bool elsewhere;
  };
  const Case cases[] = {
      {"beside the file: another host", false, "far-away", otherMachine, otherBoot, true},
      {"beside the file: this host's name on another machine", false, hostName(), otherMachine, otherBoot, true},
      {"beside the file: another host name with this machine's id", false, "far-away", machineId(), otherBoot, true},
      {"beside the file: this machine before a restart", false, hostName(), machineId(), otherBoot, false},
      // No other machine runs in this boot: the host was renamed since.
      {"beside the file: this machine in this boot, its host renamed", false, "renamed", machineId(), bootId(), false},
      {"beside the file: this boot's id with another machine's id", false, "renamed", otherMachine, bootId(), true},
      {"in the list: another host", true, "far-away", otherMachine, otherBoot, true},
      {"in the list: this machine before a restart", true, hostName(), machineId(), otherBoot, false},
      {"in the list: this machine in this boot, its host renamed", true, "renamed", machineId(), bootId(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Named far{4242, "17", c.boot, c.machine, c.host, 1000};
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
  SecondEditor second;
  if (const QString why = setUpEditorThatCannotWrite(&second); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  ASSERT_FALSE(second.environment.isEmpty()) << "test machinery: the second user's folders or the helper program "
                                                "cannot be reached by another user";
  const std::optional<uid_t> user = second.user;
  const QString a = model("a.dbf");
  ASSERT_EQ(::chmod(QFile::encodeName(models_).constData(), 0755), 0);
  const auto readOnlyForTheSecond = [&](bool readOnly) {
    if (!user) {
      ASSERT_EQ(::chmod(QFile::encodeName(models_).constData(), readOnly ? 0555 : 0755), 0);
    }
  };
  const QString temporary = second.environment.value("TMPDIR");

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

// The box of a file whose lock is not beside the name it was asked by.
std::string heldUnderAnotherNameBox(const QString& given) {
  return ("The file is locked.\n\n\"" + given +
          "\"\n\nIt is open in another editor under another name (a hard link to the same file), or in one whose "
          "lock beside the file was removed. Close the file in that editor first and then try again.")
      .toStdString();
}

// Deletes the file in a process of the user's, as that user would: 0, the
// system's error number, or -1 where the child could not become the user
// (the machinery's failure).
int deleteAsUser(const QString& path, uid_t user) {
  const QByteArray name = QFile::encodeName(path);
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls after the fork.
    if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(user)) != 0 || ::setuid(user) != 0) ::_exit(255);
    ::_exit(::unlink(name.constData()) == 0 ? 0 : errno);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
    return -1;
  return WEXITSTATUS(status);
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Another name of the model file (a hard link, in its folder or in
// another) has no lock beside it that an editor holds, yet reaches the
// lock on the file itself: the second editor is refused, told why, and
// leaves nothing behind. Once the first has ended, the second takes the
// file by its name, and then the first name finds it held.
TEST_F(EditorsOfOneModelFile, AnotherNameOfTheFileFindsItHeld) {
  const QString a = model("a.dbf");
  const QString otherFolder = tmp_.path() + "/other";
  ASSERT_TRUE(QDir().mkpath(otherFolder));
  struct Case {
    const char* what;
    QString name;
  };
  const Case cases[] = {
      {"a hard link in the same folder", models_ + "/b.dbf"},
      {"a hard link in another folder", otherFolder + "/a.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::link(encoded(a).constData(), encoded(c.name).constData()), 0);
    LockHolder first(a);
    // The line of the first editor of the case before, which was killed, gives way.
    const int taken = first.result();
    ASSERT_TRUE(taken == TesShare::LockTaken || taken == TesShare::LockTakenOver) << taken << " " << first.why();
    const QByteArray list = lockText();
    const QByteArray itsLock = readAll(beside(a));
    tes::test::ScriptedPrompter prompter;
    EXPECT_FALSE(TesShare::getLockOrWarn(c.name));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Information);
    EXPECT_EQ(prompter.messages()[0].text.toStdString(), heldUnderAnotherNameBox(c.name));
    EXPECT_FALSE(QFileInfo::exists(beside(c.name)));
    EXPECT_EQ(lockText(), list);
    EXPECT_EQ(readAll(beside(a)), itsLock);

    ASSERT_TRUE(first.end(SIGKILL)) << "the test's helper program did not end by the signal";
    EXPECT_TRUE(TesShare::getLockOrWarn(c.name));
    EXPECT_EQ(prompter.messages().size(), 1);
    SecondEditor warned;
    warned.mode = "warn";
    LockHolder next(a, warned);
    const std::optional<LockHolder::Warned> report = next.warned();
    ASSERT_TRUE(report) << next.why();
    EXPECT_EQ(report->outcome, "refused");
    EXPECT_EQ(report->box, heldUnderAnotherNameBox(a));
    EXPECT_TRUE(TesShare::releaseLock(c.name));
    ASSERT_TRUE(QFile::remove(c.name));
  }
}

// An editor that cannot write the folder of the name it was given makes
// no lock, yet is refused a file another editor holds under another name.
// As root the second editor is another user in a folder of root's; as an
// ordinary user, this user in a folder made read-only.
TEST_F(EditorsOfOneModelFile, AnEditorThatCannotWriteSeesTheFileHeldUnderAnotherName) {
  SecondEditor second;
  if (const QString why = setUpEditorThatCannotWrite(&second); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  ASSERT_FALSE(second.environment.isEmpty()) << "test machinery: the second user's folders or the helper program "
                                                "cannot be reached by another user";
  const QString a = model("a.dbf");
  const QString readOnly = tmp_.path() + "/read-only";
  ASSERT_TRUE(QDir().mkpath(readOnly));
  const QString link = readOnly + "/a.dbf";
  ASSERT_EQ(::link(encoded(a).constData(), encoded(link).constData()), 0);
  ASSERT_EQ(::chmod(encoded(readOnly).constData(), second.user ? 0755 : 0555), 0);

  ASSERT_EQ(TesShare::getLock(a), TesShare::LockTaken);
  {
    LockHolder refused(link, second);
    const std::optional<LockHolder::Warned> report = refused.warned();
    ASSERT_TRUE(report) << refused.why();
    EXPECT_EQ(report->outcome, "refused");
    EXPECT_EQ(report->box, heldUnderAnotherNameBox(link));
  }
  ASSERT_TRUE(TesShare::releaseLock(a));
  LockHolder viewer(link, second);
  const std::optional<LockHolder::Warned> report = viewer.warned();
  ASSERT_TRUE(report) << viewer.why();
  EXPECT_EQ(report->outcome, "taken");
  EXPECT_EQ(report->box, "");
  ASSERT_EQ(::chmod(encoded(readOnly).constData(), 0755), 0);
}

// In a folder with the sticky bit (a shared folder such as /tmp), a file
// may be removed only by its owner, the folder's owner or an
// administrator: the lock another user's editor left when it was killed
// cannot be removed by a third, and the box names the cause and who may
// remove it. Doing as it says frees the file.
TEST_F(EditorsOfOneModelFile, ALockLeftInAStickyFolderNamesWhoMayRemoveIt) {
  const std::optional<uid_t> first = Tessura::test::unusedUserId();
  if (!first) GTEST_SKIP() << "the editors run as two other users, which only root can start";
  if (const QString why = whyNoOtherUsersEditorCanRun(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  // Two more user numbers that no account and no process has.
  std::vector<uid_t> others;
  for (uid_t user = *first + 1; others.size() < 2 && user < *first + 64; ++user)
    if (!::getpwuid(user) && !::getgrgid(static_cast<gid_t>(user)) && Tessura::test::processesOfUser(user).empty())
      others.push_back(user);
  ASSERT_EQ(others.size(), 2u) << "test machinery: no two more unused user numbers";
  const uid_t second = others[0], folderOwner = others[1];
  const QMap<QString, QString> firstFolders = foldersOf("first", first), secondFolders = foldersOf("second", second);
  ASSERT_FALSE(firstFolders.isEmpty() || secondFolders.isEmpty())
      << "test machinery: the users' folders or the helper program cannot be reached by another user";
  const QString a = model("a.dbf");
  ASSERT_EQ(::chmod(encoded(a).constData(), 0666), 0);
  struct Case {
    const char* what;
    uid_t folderOwner;
    QString who;
    uid_t removedBy;  // as the box says
  };
  const QString firstUser = "the user with id " + QString::number(*first) + " (the lock file's owner)";
  const Case cases[] = {
      {"a folder of root's; the lock's owner removes it", 0, firstUser, *first},
      {"a folder of another user's; the folder's owner removes it", folderOwner,
       firstUser + ", the user with id " + QString::number(folderOwner) + " (the folder's owner)", folderOwner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chown(encoded(models_).constData(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(::chmod(encoded(models_).constData(), 01777), 0);
    Named ended{0, ""};
    {
      LockHolder killed(a, {"hold", first, firstFolders, {}});
      // The line of the editor killed in the case before gives way.
      const int taken = killed.result();
      ASSERT_TRUE(taken == TesShare::LockTaken || taken == TesShare::LockTakenOver) << taken << " " << killed.why();
      ended = Named{killed.pid(), ""};
      ended.uid = *first;
      ASSERT_TRUE(killed.end(SIGKILL)) << "the test's helper program did not end by the signal";
    }
    const QByteArray left = readAll(beside(a));
    ASSERT_EQ(deleteAsUser(beside(a), second), EPERM) << "test machinery: the sticky bit does not keep the lock";

    const SecondEditor warned{"warn", second, secondFolders, {}};
    {
      LockHolder refused(a, warned);
      const std::optional<LockHolder::Warned> report = refused.warned();
      ASSERT_TRUE(report) << refused.why();
      EXPECT_EQ(report->outcome, "refused");
      EXPECT_EQ(report->box,
                ("The file is locked.\n\n\"" + a + "\"\n\nThe program that had the file open (" +
                 ended.description() +
                 ") ended without closing it, and this program cannot remove the lock it left: the folder \"" +
                 models_ +
                 "\" has the sticky bit set, so only the owner of a file in it, the folder's owner or an "
                 "administrator may delete the file. Ask " +
                 c.who + " or an administrator to delete the lock file (see below), then try again.\n\nLock file:    \"" +
                 beside(a) + "\"")
                    .toStdString());
    }
    EXPECT_EQ(readAll(beside(a)), left);

    ASSERT_EQ(deleteAsUser(beside(a), c.removedBy), 0);
    LockHolder taker(a, warned);
    const std::optional<LockHolder::Warned> report = taker.warned();
    ASSERT_TRUE(report) << taker.why();
    EXPECT_EQ(report->outcome, "taken");
    EXPECT_EQ(report->box, "");
    // What it leaves, so that the next case starts as this one did.
    ASSERT_TRUE(taker.end(SIGKILL));
    ASSERT_TRUE(QFile::remove(beside(a)));
    ASSERT_TRUE(QFile::remove(listIn(secondFolders.value("TMPDIR"), second)));
  }
}

// A host renamed while its editor runs (an editor in a host name of its
// own, on this machine and in this boot) is still this machine: while the
// editor runs the file is refused naming it; once it has been killed the
// next editor takes the file over from its lock and its line in one box.
TEST_F(EditorsOfOneModelFile, AnEditorOfThisBootIsOfThisMachineWhateverItsHostIsCalledNow) {
  if (const QString why = whyNoHostNameOfItsOwn(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString a = model("a.dbf");
  SecondEditor renamed;
  renamed.hostName = "renamed-host";
  LockHolder other(a, renamed);
  ASSERT_EQ(other.result(), TesShare::LockTaken) << other.why();
  Named itsEditor{other.pid(), ""};
  itsEditor.host = "renamed-host";
  ASSERT_TRUE(readAll(beside(a)).contains("\nhost=renamed-host\n"));

  tes::test::ScriptedPrompter prompter;
  EXPECT_FALSE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text.toStdString(), heldBox(a, itsEditor.description(), beside(a)));
  ASSERT_TRUE(other.end(SIGKILL)) << "the test's helper program did not end by the signal";
  EXPECT_TRUE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[1].text.toStdString(),
            takenOverBox(a, itsEditor.description(), {beside(a), TesShare::getLockFilePath()}));
  EXPECT_EQ(readAll(beside(a)), besideContent(thisProcess()));
  EXPECT_EQ(lockText(), ownLine(resolved(a)).toUtf8());
  EXPECT_TRUE(TesShare::releaseLock(a));
}

// Seen from a machine that does not share the file locks of the one the
// lock was written on, a lock's file lock is free while its editor runs:
// the process it names decides, and the file stays with it until it ends.
TEST_F(EditorsOfOneModelFile, ALockWhoseFileLockIsFreeWhileItsEditorRunsKeepsTheFile) {
  const QString a = model("a.dbf");
  LockHolder running(model("b.dbf"));
  ASSERT_EQ(running.result(), TesShare::LockTaken) << running.why();
  const Named itsEditor{running.pid(), statFields(running.pid()).value(19)};
  ASSERT_FALSE(itsEditor.start.isEmpty()) << "test machinery: the helper program's start cannot be read";
  ASSERT_TRUE(writeAll(beside(a), besideContent(itsEditor)));

  tes::test::ScriptedPrompter prompter;
  EXPECT_FALSE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text.toStdString(), heldBox(a, itsEditor.description(), beside(a)));
  EXPECT_EQ(readAll(beside(a)), besideContent(itsEditor));

  ASSERT_TRUE(running.end(SIGKILL)) << "the test's helper program did not end by the signal";
  EXPECT_TRUE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[1].text.toStdString(), takenOverBox(a, itsEditor.description(), {beside(a)}));
  EXPECT_TRUE(TesShare::releaseLock(a));
}

// An editor that holds its lock's file lock holds the file, whatever the
// lock names: here a process that has ended, as an editor whose processes
// this machine numbers otherwise (a container of its own) names itself.
TEST_F(EditorsOfOneModelFile, AFileLockHeldByAnotherEditorKeepsTheFileWhateverItsLockNames) {
  const QString a = model("a.dbf");
  LockHolder holder(a);
  ASSERT_EQ(holder.result(), TesShare::LockTaken) << holder.why();
  const Named named{2147483646, "1"};
  {
    // Rewritten in place: the holder's file lock stays on it.
    QFile lock(beside(a));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(lock.write(besideContent(named)), besideContent(named).size());
  }
  tes::test::ScriptedPrompter prompter;
  EXPECT_FALSE(TesShare::getLockOrWarn(a));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text.toStdString(), heldBox(a, named.description(), beside(a)));
  EXPECT_EQ(readAll(beside(a)), besideContent(named));
}

}  // namespace
