// The X servers the tests run on: `cmake/with_x_server` (under which
// `./dev test` runs every test, and the small-screen tests run) and a test's
// own display (OwnDisplay). A display that resets when its last client
// leaves refuses the clients that connect meanwhile, and one that another
// server can take loses its socket: either makes a test fail for the
// machinery, which a user cannot tell from a fault of the programs.
#include "common/testsupport/own_display.h"

#include "common/testsupport/limited_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct Outcome {
  int exitCode = -1;
  QString output;
  QString display;  // ":<number>"
};

QString displayOf(const QString& output) {
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^display (:\\d+)$"),
                                                           QRegularExpression::MultilineOption)
                                            .match(output);
  return match.hasMatch() ? match.captured(1) : QString();
}

Outcome runShell(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess shell;
  shell.setProcessEnvironment(environment);
  shell.setProcessChannelMode(QProcess::MergedChannels);
  shell.start(program, arguments);
  Outcome outcome;
  if (!shell.waitForFinished(120000)) {
    shell.kill();
    shell.waitForFinished();
    outcome.output = QStringLiteral("test machinery: the shell did not end within 120 s");
    return outcome;
  }
  outcome.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
  outcome.output = QString::fromLocal8Bit(shell.readAll());
  outcome.display = displayOf(outcome.output);
  return outcome;
}

// The rest of the output's first line that starts with `start`.
QString lineAfter(const QString& start, const QString& output) {
  for (const QString& line : output.split(QLatin1Char('\n')))
    if (line.startsWith(start)) return line.mid(start.size());
  return QString();
}

// What tells a file from one made later under its name: its inode and the
// time it last changed, to the nanosecond, as `stat -c '%i %.9Z'` prints
// them; empty where there is none.
QString fileIdentity(const QString& path) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return QString();
  return QStringLiteral("%1 %2.%3")
      .arg(status.st_ino)
      .arg(status.st_ctim.tv_sec)
      .arg(status.st_ctim.tv_nsec, 9, 10, QLatin1Char('0'));
}

// The same for a display's lock, followed by the server it names.
QString lockIdentity(const QString& path) {
  const QString identity = fileIdentity(path);
  QFile lock(path);
  if (identity.isEmpty() || !lock.open(QIODevice::ReadOnly)) return identity;
  return identity + QLatin1Char(' ') + QString::fromLatin1(lock.readAll()).remove(QLatin1Char(' ')).trimmed();
}

// The commands run on the route's display in a shell that first prints
// "display <its name>".
using Route = std::function<Outcome(const QString& commands)>;

Outcome underWithXServer(const QString& commands) {
  return runShell(QStringLiteral(TES_WITH_X_SERVER),
                  {QStringLiteral("640x480x24"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("echo \"display $DISPLAY\"; ") + commands},
                  QProcessEnvironment::systemEnvironment());
}

Outcome onOwnDisplay(const QString& commands) {
  Outcome outcome;
  {
    tes::test::OwnDisplay display;
    if (!display.isActive()) {
      outcome.output = display.why();
      return outcome;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    outcome = runShell(QStringLiteral("sh"),
                       {QStringLiteral("-c"), QStringLiteral("echo \"display $DISPLAY\"; ") + commands}, environment);
  }
  return outcome;
}

struct RouteCase {
  const char* name;
  Route run;
};

void PrintTo(const RouteCase& route, std::ostream* out) { *out << route.name; }

class TestDisplays : public ::testing::TestWithParam<RouteCase> {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xprop", "xdpyinfo"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed";
  }
};

// Each client leaves before the next one comes, as a test's xdotool calls
// do: what the first one set on the display is still there for the second.
// A server that resets when its last client leaves has dropped it (and
// refuses whoever connects during the reset).
TEST_P(TestDisplays, KeepTheirStateWhenTheirLastClientLeaves) {
  const Outcome outcome = GetParam().run(QStringLiteral(
      "xprop -root -f TES_TEST_MARK 8s -set TES_TEST_MARK kept && xprop -root TES_TEST_MARK"));
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("TES_TEST_MARK(STRING) = \"kept\"")))
      << outcome.output.toStdString();
}

// The display's lock file names its server, so a server asked for the same
// number refuses to start instead of replacing the display's socket, and
// tools that look for a free display by its lock pass it by.
TEST_P(TestDisplays, AreLockedSoThatNoOtherServerTakesTheirSocket) {
  const Outcome outcome = GetParam().run(QStringLiteral(
      "n=${DISPLAY#:}; "
      "echo \"holder $(cat /proc/$(tr -d ' ' </tmp/.X$n-lock)/comm)\"; "
      "echo \"socket $(stat -c %i /tmp/.X11-unix/X$n)\"; "
      "timeout 10 Xvfb \"$DISPLAY\" -nolisten local -nolisten tcp >/dev/null 2>&1; echo \"other server $?\"; "
      "echo \"socket $(stat -c %i /tmp/.X11-unix/X$n)\"; "
      "xdpyinfo >/dev/null && echo answers"));
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("holder Xvfb\n"))) << outcome.output.toStdString();
  // The other server ended at once by itself (1), it was not stopped by the
  // time limit (124) after taking the display.
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("other server 1\n"))) << outcome.output.toStdString();
  QStringList inodes;
  auto matches = QRegularExpression(QStringLiteral("^socket (\\d+)$"), QRegularExpression::MultilineOption)
                     .globalMatch(outcome.output);
  while (matches.hasNext()) inodes << matches.next().captured(1);
  ASSERT_EQ(inodes.size(), 2) << outcome.output.toStdString();
  EXPECT_EQ(inodes.at(0), inodes.at(1)) << "the display's socket was replaced";
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("answers"))) << outcome.output.toStdString();
}

// Once done, the display's lock and socket are gone: nothing is left for
// another server or tool to mistake for a display in use. Servers starting
// beside may take the number as soon as it is free, and with it the names of
// its lock and socket: what is judged is whether the files are still this
// display's own (the same file, and a lock naming the same server).
TEST_P(TestDisplays, LeaveNeitherLockNorSocket) {
  const Outcome outcome = GetParam().run(QStringLiteral(
      "n=${DISPLAY#:}; "
      // stat writes the decimals of a time in the user's locale: 1.5 as "1,5" in German.
      "echo \"lock $(LC_ALL=C stat -c '%i %.9Z' /tmp/.X$n-lock) $(tr -d ' ' </tmp/.X$n-lock)\"; "
      "echo \"socket $(LC_ALL=C stat -c '%i %.9Z' /tmp/.X11-unix/X$n)\""));
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  ASSERT_FALSE(outcome.display.isEmpty()) << outcome.output.toStdString();
  const QString number = outcome.display.mid(1);
  const QString ownLock = lineAfter(QStringLiteral("lock "), outcome.output);
  const QString ownSocket = lineAfter(QStringLiteral("socket "), outcome.output);
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d+ \\d+\\.\\d{9} \\d+$")).match(ownLock).hasMatch())
      << "test machinery: the display's lock was not read: " << outcome.output.toStdString();
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d+ \\d+\\.\\d{9}$")).match(ownSocket).hasMatch())
      << "test machinery: the display's socket was not read: " << outcome.output.toStdString();
  EXPECT_NE(lockIdentity(QStringLiteral("/tmp/.X") + number + QStringLiteral("-lock")), ownLock)
      << "the lock of display " << outcome.display.toStdString() << " was left";
  EXPECT_NE(fileIdentity(QStringLiteral("/tmp/.X11-unix/X") + number), ownSocket)
      << "the socket of display " << outcome.display.toStdString() << " was left";
}

INSTANTIATE_TEST_SUITE_P(Routes, TestDisplays,
                         ::testing::Values(RouteCase{"WithXServer", underWithXServer},
                                           RouteCase{"OwnDisplay", onOwnDisplay}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// The command's status is the script's, whatever the server does.
TEST(WithXServer, ExitsWithTheCommandsStatus) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  EXPECT_EQ(underWithXServer(QStringLiteral("exit 3")).exitCode, 3);
  EXPECT_EQ(underWithXServer(QStringLiteral("true")).exitCode, 0);
}

// The machinery's failures exit with 125 too: a command's own 125 keeps its
// status and is named as the command's, in a line the machinery never writes.
TEST(WithXServer, NamesACommandsOwnStatus125AsTheCommands) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  const Outcome outcome = underWithXServer(QStringLiteral("echo command ran; exit 125"));
  EXPECT_EQ(outcome.exitCode, 125) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("command ran\n"))) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.endsWith(QStringLiteral("with_x_server: the command's own exit status is 125\n")))
      << outcome.output.toStdString();
  EXPECT_FALSE(underWithXServer(QStringLiteral("exit 3")).output.contains(QStringLiteral("with_x_server:")));
}

// The environment with `folder` first on PATH, where a stand-in for Xvfb
// (a shell script, written there) answers in its place.
QProcessEnvironment withFakeServer(const QString& folder, const QString& script,
                                   QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
  QFile fake(folder + QStringLiteral("/Xvfb"));
  const bool written = fake.open(QIODevice::WriteOnly) && fake.write("#!/bin/sh\n" + script.toUtf8()) > 0 &&
                       fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther);
  EXPECT_TRUE(written) << "test machinery: the stand-in for Xvfb was not written";
  environment.insert(QStringLiteral("PATH"), folder + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
  return environment;
}

// Where the server does not start, the script fails on its own account, with
// the server's own words, and the command never runs.
TEST(WithXServer, NamesItselfAndTheServersWordsWhereTheServerDoesNotStart) {
  if (QStandardPaths::findExecutable(QStringLiteral("xdpyinfo")).isEmpty()) GTEST_SKIP() << "xdpyinfo is not installed";
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const Outcome outcome = runShell(
      QStringLiteral(TES_WITH_X_SERVER),
      {QStringLiteral("640x480x24"), QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo command ran")},
      withFakeServer(folder.path(), QStringLiteral("echo 'Fatal server error: no screen 640x480x24 here' >&2\nexit 1\n")));
  EXPECT_EQ(outcome.exitCode, 125) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.startsWith(QStringLiteral("with_x_server: the X server did not start")))
      << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.contains(QStringLiteral("Fatal server error: no screen 640x480x24 here")))
      << outcome.output.toStdString();
  EXPECT_FALSE(outcome.output.contains(QStringLiteral("command ran"))) << outcome.output.toStdString();
  EXPECT_FALSE(outcome.output.contains(QStringLiteral("own exit status"))) << outcome.output.toStdString();
}

// A display number on which nothing listens and that no lock names; -1 where
// none is found.
int unusedDisplayNumber() {
  for (int number = 700 + static_cast<int>(getpid() % 200); number < 1000; ++number)
    if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
        !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
      return number;
  return -1;
}

// A server that names a display and then takes no client there (the
// stand-in names a number on which nothing listens): the script fails on
// its own account, before the command, and leaves no lock behind.
TEST(WithXServer, FailsOnItsOwnAccountWhereTheDisplayTakesNoClient) {
  if (QStandardPaths::findExecutable(QStringLiteral("xdpyinfo")).isEmpty()) GTEST_SKIP() << "xdpyinfo is not installed";
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const int number = unusedDisplayNumber();
  ASSERT_GE(number, 0) << "test machinery: no unused display number between 700 and 999";
  const Outcome outcome = runShell(
      QStringLiteral(TES_WITH_X_SERVER),
      {QStringLiteral("640x480x24"), QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo command ran")},
      withFakeServer(folder.path(), QStringLiteral("echo %1 >&3\nexec sleep 600\n").arg(number)));
  EXPECT_EQ(outcome.exitCode, 125) << outcome.output.toStdString();
  EXPECT_TRUE(outcome.output.startsWith(QStringLiteral("with_x_server: the X server on display :%1 takes no client")
                                            .arg(number)))
      << outcome.output.toStdString();
  EXPECT_FALSE(outcome.output.contains(QStringLiteral("command ran"))) << outcome.output.toStdString();
  EXPECT_FALSE(outcome.output.contains(QStringLiteral("own exit status"))) << outcome.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) << "the display's lock was left";
}

// Once the server has ended, its lock names no process, and another run may
// take the number at any moment, also between the script's look at the lock
// and its removal. Stand-ins for the commands that read or remove a file
// play that other run: where one is given a display's lock (as an argument
// or as its standard input) whose holder has ended, the lock is replaced
// with one naming this (live) test process, by a reader right after its
// reading, by a remover (rm, unlink, mv) right before its removal. So the
// other run comes between any look at the lock, with a command or with the
// shell's own `read` or `$(<file)`, and its removal by name. A lock so taken
// is another's and stays.
TEST(WithXServer, NeverRemovesALockAnotherRunTookAfterItsServerEnded) {
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdpyinfo")).isEmpty())
    GTEST_SKIP() << "Xvfb or xdpyinfo is not installed";
  const QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString taken = folder.path() + QStringLiteral("/taken");
  const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
  ASSERT_FALSE(path.contains(QLatin1Char('\'')) || taken.contains(QLatin1Char('\'')));
  // Takes every display's lock among the files named whose holder has ended.
  const QString takeEnded = QStringLiteral(
                                "take_ended() {\n"
                                "  for file in \"$@\"; do\n"
                                "    case \"$file\" in /tmp/.X*-lock) ;; *) continue ;; esac\n"
                                "    [ -f \"$file\" ] || continue\n"
                                "    holder=$(tr -d ' \\n' <\"$file\")\n"
                                "    [ -n \"$holder\" ] || continue\n"
                                "    kill -0 \"$holder\" 2>/dev/null && continue\n"
                                "    [ -d \"/proc/$holder\" ] && continue\n"
                                "    part=$(mktemp /tmp/.tX-other.XXXXXX) || continue\n"
                                "    echo %1 >\"$part\"\n"
                                "    mv -f \"$part\" \"$file\" && echo \"$file\" >>'%2'\n"
                                "  done\n"
                                "}\n"
                                "input=$(readlink /proc/$$/fd/0)\n")
                                .arg(QCoreApplication::applicationPid())
                                .arg(taken);
  const QStringList readers = {QStringLiteral("tr"),  QStringLiteral("cat"), QStringLiteral("head"),
                               QStringLiteral("tail"), QStringLiteral("cut"), QStringLiteral("sed"),
                               QStringLiteral("awk"), QStringLiteral("grep")};
  const QStringList removers = {QStringLiteral("rm"), QStringLiteral("unlink"), QStringLiteral("mv")};
  for (const QString& name : readers + removers) {
    const QString real = QStandardPaths::findExecutable(name);
    if (real.isEmpty()) continue;
    ASSERT_FALSE(real.contains(QLatin1Char('\'')));
    const QString run = removers.contains(name)
                            ? QStringLiteral("take_ended \"$@\" \"$input\"\nexec '%1' \"$@\"\n").arg(real)
                            : QStringLiteral("'%1' \"$@\"\nstatus=$?\ntake_ended \"$@\" \"$input\"\nexit $status\n").arg(real);
    QFile standIn(folder.path() + QLatin1Char('/') + name);
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly) &&
                standIn.write(QStringLiteral("#!/bin/sh\nPATH='%1'\n").arg(path).toUtf8() + takeEnded.toUtf8() +
                              run.toUtf8()) > 0 &&
                standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        << "test machinery: the stand-in for " << name.toStdString() << " was not written";
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PATH"), folder.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
  const Outcome outcome = runShell(QStringLiteral(TES_WITH_X_SERVER),
                                   {QStringLiteral("640x480x24"), QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("echo \"display $DISPLAY\"")},
                                   environment);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output.toStdString();
  QFile takenList(taken);
  const QStringList locks = takenList.open(QIODevice::ReadOnly)
                                ? QString::fromLocal8Bit(takenList.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                : QStringList();
  for (const QString& lock : locks) {
    QFile other(lock);
    EXPECT_TRUE(other.open(QIODevice::ReadOnly) &&
                other.readAll().trimmed() == QByteArray::number(QCoreApplication::applicationPid()))
        << "the script removed " << lock.toStdString() << ", which another run had taken";
    ::unlink(QFile::encodeName(lock).constData());
  }
  ASSERT_FALSE(outcome.display.isEmpty()) << outcome.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X") + outcome.display.mid(1) + QStringLiteral("-lock")) &&
               !locks.contains(QStringLiteral("/tmp/.X") + outcome.display.mid(1) + QStringLiteral("-lock")))
      << "the display's own lock was left";
}

// A display's lock file that the test plants for a process, owned by the
// process's user; removed when done.
class PlantedLock {
 public:
  PlantedLock(qint64 holder, uid_t owner) {
    for (int number = 700 + static_cast<int>(getpid() % 200); number < 1000 && path_.isEmpty(); ++number) {
      const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
      if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) continue;
      const int file = ::open(QFile::encodeName(lock).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
      if (file < 0) continue;
      const QByteArray content = QByteArray::number(holder).rightJustified(10, ' ') + '\n';
      const bool written = ::write(file, content.constData(), content.size()) == content.size() &&
                           ::fchown(file, owner, static_cast<gid_t>(owner)) == 0;
      ::close(file);
      path_ = lock;
      number_ = number;
      if (!written) return;
      identity_ = lockIdentity(lock);
    }
  }
  ~PlantedLock() {
    if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
  }
  PlantedLock(const PlantedLock&) = delete;
  PlantedLock& operator=(const PlantedLock&) = delete;

  int number() const { return number_; }
  // Empty where no lock could be planted.
  const QString& identity() const { return identity_; }
  const QString& path() const { return path_; }

 private:
  QString path_;
  int number_ = -1;
  QString identity_;
};

// A display whose lock another user's live process holds is in use, though
// that process cannot be signalled: the script passes it by, leaves the
// lock alone and says nothing of it. The stand-in for Xvfb names that
// display first (as a server finding its socket free would), then the real
// server starts.
TEST(WithXServer, PassesByALockThatAnotherUsersLiveProcessHolds) {
  const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (server.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdpyinfo")).isEmpty())
    GTEST_SKIP() << "Xvfb or xdpyinfo is not installed";
  ASSERT_FALSE(server.contains(QLatin1Char('\'')));
  const std::optional<uid_t> owner = Tessura::test::unusedUserId();
  if (!owner) GTEST_SKIP() << "the test starts processes as other users, which needs root";
  Tessura::test::DataLimitedProcess holder(0);
  holder.runAsUser(*owner, 0);
  holder.start(QStringLiteral("sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(holder.waitForStarted()) << "test machinery: the lock's holder did not start";
  const std::unique_ptr<QProcess, void (*)(QProcess*)> ending(&holder, [](QProcess* process) {
    process->kill();
    process->waitForFinished();
  });
  const std::optional<uid_t> runner = Tessura::test::unusedUserId();
  ASSERT_TRUE(runner && *runner != *owner);
  const QString folder = QDir::tempPath() + QStringLiteral("/runner");
  const QMap<QString, QString> settings = Tessura::test::foldersOfUser(folder, *runner);
  if (settings.isEmpty() || !Tessura::test::othersCanPassTo(QStringLiteral(TES_WITH_X_SERVER)))
    GTEST_SKIP() << "the test's folders or the script cannot be reached by another user";
  const PlantedLock lock(holder.processId(), *owner);
  ASSERT_FALSE(lock.identity().isEmpty()) << "test machinery: no display's lock could be planted";

  const QString bin = folder + QStringLiteral("/bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  const QProcessEnvironment environment = withFakeServer(
      bin, QStringLiteral("if mkdir \"$TMPDIR/named-once\" 2>/dev/null; then echo %1 >&3; exec sleep 600; fi\n"
                          "exec '%2' \"$@\"\n")
               .arg(lock.number())
               .arg(server),
      Tessura::test::environmentWith(settings));
  QMap<QString, QString> runnerSettings = settings;
  runnerSettings.insert(QStringLiteral("PATH"), environment.value(QStringLiteral("PATH")));
  const Tessura::test::LimitedRun run = Tessura::test::runAsUser(
      QStringLiteral(TES_WITH_X_SERVER),
      {QStringLiteral("640x480x24"), QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"display $DISPLAY\"")},
      runnerSettings, *runner, 0, 120000);
  ASSERT_TRUE(run.ended) << "test machinery: the script did not end within 120 s";
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.isEmpty()) << "the script's standard error: " << run.errors.toStdString();
  const QString display = displayOf(run.output);
  EXPECT_FALSE(display.isEmpty()) << run.output.toStdString();
  EXPECT_NE(display, QStringLiteral(":%1").arg(lock.number()));
  EXPECT_EQ(lockIdentity(lock.path()), lock.identity()) << "the other user's lock was changed";
}

// The keycode of `keysym` on the connection's display; 0 where no key has it.
xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
      xcb_get_keyboard_mapping_reply(
          connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
      &std::free);
  if (!mapping) return 0;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  for (int code = 0; code < count; ++code)
    for (int column = 0; column < mapping->keysyms_per_keycode; ++column)
      if (keysyms[code * mapping->keysyms_per_keycode + column] == keysym)
        return static_cast<xcb_keycode_t>(setup->min_keycode + code);
  return 0;
}

// The next event of `type` on the connection within `seconds`; false where
// none came. Taken as soon as it comes: the window that a key press closes
// is gone before the key's release.
bool waitForEvent(xcb_connection_t* connection, uint8_t type, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection), &std::free);
    if (!event) {
      pollfd incoming{xcb_get_file_descriptor(connection), POLLIN, 0};
      poll(&incoming, 1, 100);
      continue;
    }
    if ((event->response_type & 0x7f) == type) return true;
  }
  return false;
}

// A test's display is never reset, so a key left down on it repeats into
// every window that comes after: Return answered the next program's box
// before the test could see it. A key whose press closes its window, as
// Return closes a box, is released on the display all the same.
TEST(OwnDisplayKeys, AKeyWhosePressClosedItsWindowIsReleased) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  const tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  xcb_connection_t* connection = xcb_connect(display.name().toLocal8Bit().constData(), nullptr);
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closing(connection, &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(connection), 0) << "test machinery: no connection to " << display.name().toStdString();
  const xcb_keycode_t returnKey = keycodeOf(connection, 0xff0d);  // XK_Return
  ASSERT_NE(returnKey, 0);

  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  xcb_map_window(connection, window);
  xcb_flush(connection);
  ASSERT_TRUE(waitForEvent(connection, XCB_EXPOSE, 20)) << "the window was not shown";
  // Focused, as a program's box takes the focus when it is shown.
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  xcb_flush(connection);

  auto pressing = std::async(std::launch::async,
                             [&] { display.pressKeys(QString::number(window), {QStringLiteral("Return")}); });
  const bool pressed = waitForEvent(connection, XCB_KEY_PRESS, 20);
  // Closed on the press, before the release comes.
  xcb_destroy_window(connection, window);
  xcb_flush(connection);
  pressing.wait();
  ASSERT_TRUE(pressed) << "the key did not reach the window";

  const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
      xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->keys[returnKey / 8] & (1 << (returnKey % 8)), 0) << "Return is still down on the display";
}

}  // namespace
