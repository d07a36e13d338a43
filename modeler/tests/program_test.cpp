// Netwright as a user starts it: the program on a virtual display of the
// test's own, driven with keys, under a file-size limit as `ulimit -f` sets
// it, under memory and process limits, in a container with a memory limit,
// and under a French locale where numbers are typed with a comma.
#include "common/testsupport/decimal_comma_locale.h"
#include "common/testsupport/limited_process.h"
#include "common/testsupport/own_display.h"
#include "common/testsupport/refusal_box.h"
#include "common/testsupport/silent_bus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <unistd.h>


namespace {

using tes::test::OwnDisplay;
using tes::test::ProgramOnDisplay;

// A new model larger than the limit is not made: its box names the limit,
// no file stands at the path, and the editor stays open.
TEST(NetwrightProgram, UnderAFileSizeLimitANewModelFailsInItsBoxAndTheEditorStays) {
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ProgramOnDisplay program(display, QStringLiteral(TES_NETWRIGHT), folder.path(), 4096);
  const QString window = display.waitForWindow(QStringLiteral("Tessura Modeler.*"), 60000);
  ASSERT_FALSE(window.isEmpty()) << program.howItEnded().toStdString() << "\n"
                                 << program.errors().toStdString();
  display.xdotool({"windowfocus", "--sync", window});
  display.xdotool({"key", "ctrl+n"});
  const QString dialog = display.waitForWindow(QStringLiteral("New Model File"));
  ASSERT_FALSE(dialog.isEmpty()) << program.howItEnded().toStdString();
  const QString model = folder.filePath(QStringLiteral("new.dbf"));
  display.xdotool({"windowfocus", "--sync", dialog});
  display.xdotool({"type", "--delay", "20", model});
  display.xdotool({"key", "Return"});

  // The box (titled with the program's name) comes, and the program is
  // still there; nothing stands at the path.
  const QString box = display.waitForWindow(QStringLiteral("netwright"));
  display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/netwright_new_model_refused.png"));
  EXPECT_FALSE(box.isEmpty()) << program.howItEnded().toStdString();
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
  EXPECT_FALSE(QFileInfo::exists(model));
  // Answered, the box goes and the editor is still there.
  display.xdotool({"windowfocus", "--sync", box});
  display.xdotool({"key", "Return"});
  EXPECT_TRUE(display.waitForWindow(QStringLiteral("netwright"), 2000).isEmpty());
  EXPECT_FALSE(display.waitForWindow(QStringLiteral("Tessura Modeler.*"), 5000).isEmpty());
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
}

// The line space stored in the settings of the fresh home; -1 when none is.
int storedLineSpace(const QString& home) {
  QDirIterator files(home + QStringLiteral("/.config"), {QStringLiteral("*.conf")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("LineSpace=(\\d+)")).match(QString::fromUtf8(file.readAll()));
    if (match.hasMatch()) return match.captured(1).toInt();
  }
  return -1;
}

// Typed under fr_FR.UTF-8 as a French user types, into the preferences' line
// space (a whole number): "1.5" and "1,5" are refused as typed, not read as
// 15; Apply stores the value the box kept, and "15" typed is stored as 15.
TEST(NetwrightProgram, UnderAFrenchLocaleATypedWholeNumberIsStoredOrRefused) {
  if (!tes::test::DecimalCommaLocale::isInstalled(tes::test::DecimalCommaLocale::kFrenchName))
    GTEST_SKIP() << tes::test::DecimalCommaLocale::kFrenchMissing;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString french = QString::fromLatin1(tes::test::DecimalCommaLocale::kFrenchName);
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  ProgramOnDisplay program(display, QStringLiteral(TES_NETWRIGHT), folder.path(), 0,
                           QMap<QString, QString>{{"LANG", french}, {"LC_ALL", french}});
  const QString window = display.waitForWindow(QStringLiteral("Tessura Modeler.*"), 60000);
  ASSERT_FALSE(window.isEmpty()) << program.howItEnded().toStdString() << "\n"
                                 << program.errors().toStdString();
  // Tools, then its last entry, Preferences.
  display.xdotool({"mousemove", "--sync", "--window", window, "123", "10", "click", "1"});
  QThread::msleep(500);
  display.xdotool({"key", "Up", "Return"});
  const QString preferences = display.waitForWindow(QStringLiteral("Preferences"));
  ASSERT_FALSE(preferences.isEmpty()) << program.howItEnded().toStdString();
  const auto typeLineSpace = [&](const char* text) {
    display.xdotool({"mousemove", "--sync", "--window", preferences, "375", "389", "click", "--repeat", "3", "1"});
    display.xdotool({"type", "--delay", "50", text});
    display.xdotool({"key", "Tab"});
  };
  const auto apply = [&] {
    display.xdotool({"mousemove", "--sync", "--window", preferences, "454", "552", "click", "1"});
    QThread::msleep(500);
  };
  typeLineSpace("1.5");
  typeLineSpace("1,5");
  apply();
  EXPECT_EQ(storedLineSpace(folder.filePath(QStringLiteral("home"))), 10);
  typeLineSpace("15");
  apply();
  EXPECT_EQ(storedLineSpace(folder.filePath(QStringLiteral("home"))), 15);
  display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/netwright_typed_line_space.png"));
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
}

// Under limits too small for its window the editor hung (data 15 MB,
// address space 120 MB), aborted (address space 150 MB) or ended on a lost
// X connection (data 28 MB), measured under Xvfb. It refuses at once
// instead, naming memory and the limit; above its need it starts.
TEST(NetwrightProgram, UnderAMemoryLimitTooSmallForItsWindowItRefusesAtOnceAndAboveItStarts) {
  if (!Tessura::test::kDataLimitsReachTheProgram) GTEST_SKIP() << Tessura::test::kDataLimitsSkipReason;
  const QMap<QString, QString> offscreen{{"QT_QPA_PLATFORM", "offscreen"}};
  // The limit in kB that holds `megabytes` MB of 1,000,000 bytes, the unit the message names.
  const auto kbOf = [](long megabytes) { return (megabytes * 1000 * 1000 + 1023) / 1024; };
  const struct {
    int resource;
    long limitKb;
    const char* refusal;
  } tooSmall[] = {
      {RLIMIT_DATA, kbOf(15), "of data memory, more than the 15 MB that the process's data-size limit "
                                              "allows \\(ulimit -d\\)\\."},
      {RLIMIT_DATA, kbOf(28), "of data memory, more than the 28 MB that the process's data-size limit "
                                              "allows \\(ulimit -d\\)\\."},
      {RLIMIT_AS, kbOf(150), "of address space, more than the 150 MB that the process's address-space "
                                             "limit allows \\(ulimit -v\\)\\."},
  };
  for (const auto& c : tooSmall) {
    SCOPED_TRACE(std::to_string(c.limitKb) + " kB");
    const Tessura::test::LimitedRun run =
        Tessura::test::runLimited(QStringLiteral(TES_NETWRIGHT), {}, offscreen, c.resource, c.limitKb, 30000);
    ASSERT_TRUE(run.ended) << "still running after 30 s";
    EXPECT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 1);
    const QRegularExpression refusal(QStringLiteral("^Not enough memory: Netwright needs about \\d+ MB ") +
                                     QLatin1String(c.refusal) + QStringLiteral("\n$"));
    EXPECT_TRUE(refusal.match(run.errors).hasMatch()) << run.errors.toStdString();
  }
  // Three times the data and twice the address space it took to show its
  // window: it starts and is still there when the guard time is over.
  for (const auto& [resource, limitKb] : {std::pair{RLIMIT_DATA, 120L * 1000}, std::pair{RLIMIT_AS, 600L * 1000}}) {
    const Tessura::test::LimitedRun run =
        Tessura::test::runLimited(QStringLiteral(TES_NETWRIGHT), {}, offscreen, resource, limitKb, 4000);
    EXPECT_FALSE(run.ended) << "exit " << run.exitCode << ": " << run.errors.toStdString();
  }
}

// Under the user's process limit (ulimit -u) the editor's window came with
// too few threads for its file dialog's reader, whose list then stayed
// empty, and for the export's thread, whose end would never come. It
// refuses at once instead, naming the limit; with its five threads it
// starts and its dialogs come. The limit counts every process of the user,
// so the program runs as a user of the test's own, which needs root.
TEST(NetwrightProgram, UnderAProcessLimitTooSmallForItsThreadsItRefusesAtOnceAndAtItsNeedItStarts) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QMap<QString, QString> settings = Tessura::test::foldersOfUser(base.filePath(QStringLiteral("user")), *user);
  if (settings.isEmpty() || !Tessura::test::othersCanPassTo(QStringLiteral(TES_NETWRIGHT)))
    GTEST_SKIP() << "the test's folders or the program cannot be reached by another user";
  settings.insert(QStringLiteral("DISPLAY"), display.name());
  settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

  for (const long limit : {2L, 4L}) {
    SCOPED_TRACE("ulimit -u " + std::to_string(limit));
    const Tessura::test::LimitedRun run =
        Tessura::test::runAsUser(QStringLiteral(TES_NETWRIGHT), {}, settings, *user, limit, 30000);
    ASSERT_TRUE(run.ended) << "still running after 30 s";
    EXPECT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.toStdString(), "Not enough processes: Netwright needs 5 threads, more than the " +
                                            std::to_string(limit) + " that the user's process limit leaves it (ulimit -u " +
                                            std::to_string(limit) + ").\n");
  }

  Tessura::test::DataLimitedProcess program(0);
  program.runAsUser(*user, 5);
  program.setProcessEnvironment(Tessura::test::environmentWith(settings));
  program.start(QStringLiteral(TES_NETWRIGHT), QStringList());
  ASSERT_TRUE(program.waitForStarted());
  const QString window = display.waitForWindow(QStringLiteral("Tessura Modeler.*"), 60000);
  ASSERT_FALSE(window.isEmpty()) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
  display.xdotool({"windowfocus", "--sync", window});
  display.xdotool({"key", "ctrl+o"});
  EXPECT_FALSE(display.waitForWindow(QStringLiteral("Open File")).isEmpty());
  display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/netwright_under_process_limit.png"));
  EXPECT_FALSE(program.waitForFinished(500)) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
  program.kill();
  program.waitForFinished();
}

// The user's other programs may take the room between the fit at start and
// the first window. Qt's threads (the session bus's, which the first
// widget's accessibility asks for, among them) are started and checked
// before any widget: under the limit filled with room for no thread, one or
// two more, it ends within a minute naming the limit (standard error; no
// window can be used without those threads), and with room its window
// comes. With room for its session-bus thread but not for Qt's it ends
// cleanly too: no library's destructor runs under a thread still inside Qt.
TEST(NetwrightProgram, WithTheLimitFilledAfterItsFitItNamesTheLimitOrShowsItsWindow) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QMap<QString, QString> settings = Tessura::test::foldersOfUser(base.filePath(QStringLiteral("user")), *user);
  if (settings.isEmpty() || !Tessura::test::othersCanPassTo(QStringLiteral(TES_NETWRIGHT)))
    GTEST_SKIP() << "the test's folders or the program cannot be reached by another user";
  settings.insert(QStringLiteral("DISPLAY"), display.name());
  settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // Its own line among what Qt writes about the thread it could not start.
  const QRegularExpression namesTheLimit(
      QStringLiteral("(?m)^Not enough processes: Netwright could not start [^\\n]+: no thread can be started past the "
                     "user's process limit, ulimit -u 40 \\([^\\n]+\\)\\.$"));
  // Room 2 is the main thread's, Qt's display reader's and one more: the
  // session-bus thread's, inside which Qt waits for its own bus thread.
  // The crash was a race with the thread's waking, met in about three
  // starts of four: the rooms near it are tried three times.
  for (const int room : {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 20}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " threads beside the main thread");
    const Tessura::test::StartUnderFilledLimit seen = Tessura::test::startUnderFilledLimit(
        QStringLiteral(TES_NETWRIGHT), display, settings, *user, 40, room, QStringLiteral("Tessura Modeler .*"),
        QStringLiteral("Tessura Modeler"));
    Tessura::test::expectWindowOrNamedRefusal(seen, room == 20, namesTheLimit, false);
  }
}

// Past a container's memory limit the kernel ends the process without a
// word; a limit too small for the editor's window is counted as physical memory is:
// the program refuses at once, naming it.
TEST(NetwrightProgram, InAContainerTooSmallForItsWindowItRefusesAtOnceNamingItsMemoryLimit) {
  const Tessura::test::ContainerRun contained = Tessura::test::runInContainer(
      QStringLiteral(TES_NETWRIGHT), {}, {{"QT_QPA_PLATFORM", "offscreen"}}, 40000000LL, 30000);
  if (!contained.skipReason.isEmpty()) GTEST_SKIP() << contained.skipReason.toStdString();
  const Tessura::test::LimitedRun& run = contained.run;
  ASSERT_TRUE(run.ended) << "still running after 30 s";
  EXPECT_FALSE(run.crashed) << run.errors.toStdString();
  EXPECT_EQ(run.exitCode, 1);
  const QRegularExpression refusal(QRegularExpression::anchoredPattern(
      QStringLiteral("Not enough memory: Netwright needs about \\d+ MB of memory, more than the 40 MB that the "
                     "container's memory limit leaves \\(%1 of the process's cgroup: 40 MB\\)\\.\n")
          .arg(QRegularExpression::escape(QString::fromStdString(contained.limitFile)))));
  EXPECT_TRUE(refusal.match(run.errors).hasMatch()) << run.errors.toStdString();
}

// Started from a desktop menu, a program's standard error is seen nowhere:
// on a display the refusal above comes in a box too, which the program
// waits for, and it still ends with exit code 1.
TEST(NetwrightProgram, InAContainerTooSmallForItsWindowItSaysSoInABox) {
  const OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  const Tessura::test::RefusalSeen refused = Tessura::test::refusedInContainerOnDisplay(
      QStringLiteral(TES_NETWRIGHT), display, 40000000LL, QStringLiteral("Tessura Modeler"),
      QStringLiteral(TES_SCREENSHOT_DIR "/netwright_refused_in_a_container.png"));
  if (!refused.skipReason.isEmpty()) GTEST_SKIP() << refused.skipReason.toStdString();
  Tessura::test::expectRefusedInABox(refused, QStringLiteral("Netwright"));
}

// An environment setting the editor reads that holds no value its
// declaration takes refuses the start, in a box and on standard error, in
// the words every program gives it, and the program ends with 1. An empty
// platform setting is Qt's default platform, as Qt takes it: the box is
// shown there too.
TEST(NetwrightProgram, AnEnvironmentSettingOutsideItsDeclarationRefusesTheStartInABox) {
  const OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  for (const char* platform : {"xcb", ""}) {
    SCOPED_TRACE(std::string("QT_QPA_PLATFORM=") + platform);
    const Tessura::test::RefusalSeen refused = Tessura::test::refusedOnDisplay(
        QStringLiteral(TES_NETWRIGHT), display, {{"LP_NUM_THREADS", "4abc"}, {"QT_QPA_PLATFORM", platform}},
        QStringLiteral("Tessura Modeler"), QStringLiteral(TES_SCREENSHOT_DIR "/netwright_refused_setting.png"));
    Tessura::test::expectRefusedInABoxWith(refused, QLatin1String(Tessura::test::kDriverThreadsRefused));
  }
}

// A session bus that took the connection and never answered (a stuck bus
// daemon) held Netwright without a window and without a word for good.
// Now its window comes within seconds, with one line naming the bus it
// goes on without; beside no bus it comes as before.
TEST(NetwrightProgram, BesideASessionBusThatNeverAnswersItsWindowComesAndTheBusIsNamed) {
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  tes::test::expectWindowBesideBus(display, QStringLiteral(TES_NETWRIGHT), QStringLiteral("Netwright"), folder.path(),
                                   QStringLiteral("Tessura Modeler .*"));
}

// The children of a "unixexec:" entry's program were left running after
// every start of Netwright, and programs that ignore SIGTERM were ended one
// after another and left running too. Now none is left: the window comes
// and the program uses the working bus after them.
TEST(NetwrightProgram, BesideBusProgramsThatStartChildrenAndIgnoreSigtermNoneIsLeft) {
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  tes::test::expectNoBusProgramLeft(display, QStringLiteral(TES_NETWRIGHT), QStringLiteral("Netwright"), folder.path(),
                                    QStringLiteral("Tessura Modeler .*"));
}

// libdbus stays with the first entry of the address whose connection is
// taken: a bus first in the address that took the authentication and never
// replied to Hello held Netwright 25 s, and the working bus after it was
// not used, with no word. Now the stuck entry alone is named and taken
// out, and the program connects to the working bus.
TEST(NetwrightProgram, BesideAStuckBusAndAGoodOneItGoesOnWithTheGoodOne) {
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the buses' sockets are made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const tes::test::ScriptedBus stuck(tes::test::BusPlace::UnixPath,
                                     folder.filePath(QStringLiteral("stuck")).toStdString(),
                                     {"OK 0123456789abcdef0123456789abcdef\r\n"});
  ASSERT_TRUE(stuck.listening()) << "test machinery: no socket for the stuck bus";
  const tes::test::RealBus good(folder.filePath(QStringLiteral("good")));
  ASSERT_TRUE(good.failure().isEmpty()) << "test machinery: " << good.failure().toStdString();
  const QString goodAddress = QString::fromStdString(good.address());
  const QString stuckAddress = QString::fromStdString(stuck.address());
  tes::test::expectWindowAndLineBesideBus(
      display, QStringLiteral(TES_NETWRIGHT), folder.path(), QStringLiteral("Tessura Modeler .*"),
      stuckAddress + QLatin1Char(';') + goodAddress,
      QStringLiteral("Netwright goes on with the session bus at %1: the bus at %2 (DBUS_SESSION_BUS_ADDRESS) took the "
                     "authentication but did not reply to Hello within 5 s.")
          .arg(goodAddress, stuckAddress),
      &good);
}

// The lock list Netwright keeps in the temporary folder the test's programs share.
QString netwrightLockList() {
  return QDir::tempPath() + QStringLiteral("/netwright-") + QString::number(::getuid()) +
         QStringLiteral("/netwright.lock");
}

// Waits up to a minute for the lock list to hold a line of the model file
// naming the process (any line of the file for 0); the line, empty when
// none came.
QString waitForLockLine(const QString& model, qint64 pid) {
  const QString start =
      model + QLatin1Char('\t') + (pid ? QStringLiteral("pid=") + QString::number(pid) + QLatin1Char('\t') : QString());
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    QFile list(netwrightLockList());
    if (list.open(QIODevice::ReadOnly))
      for (const QString& line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(start) || (!pid && line == model)) return line;
    QThread::msleep(200);
  }
  return QString();
}

// Opens the model file through File > Open as a user does.
void openThroughTheDialog(const OwnDisplay& display, ProgramOnDisplay& program, const QString& model) {
  const QString window = display.waitForWindow(QStringLiteral("Tessura Modeler.*"), 60000);
  ASSERT_FALSE(window.isEmpty()) << program.howItEnded().toStdString() << "\n" << program.errors().toStdString();
  display.xdotool({"windowfocus", "--sync", window});
  display.xdotool({"key", "ctrl+o"});
  const QString dialog = display.waitForWindow(QStringLiteral("Open File"));
  ASSERT_FALSE(dialog.isEmpty()) << program.howItEnded().toStdString();
  display.xdotool({"windowfocus", "--sync", dialog});
  display.xdotool({"type", "--delay", "20", model});
  display.pressKeys(dialog, {QStringLiteral("Return")});
}

// A copy of an example model, "model.dbf" in the folder; empty where it
// could not be made.
QString exampleModelIn(const QTemporaryDir& folder) {
  const QString model = folder.filePath(QStringLiteral("model.dbf"));
  if (!folder.isValid() || !QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), model) ||
      !QFile::setPermissions(model, QFile::ReadOwner | QFile::WriteOwner))
    return QString();
  return model;
}

// Netwright ended by a signal with a model open (SIGTERM, as a logout or a
// kill sends it; SIGKILL, as a crash ends it) leaves the model's line in the
// lock list. The next Netwright opens the model all the same: a box tells
// that the program that had it open ended, and the line is its own.
TEST(NetwrightProgram, AModelLeftOpenByANetwrightThatEndedOpensInTheNext) {
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  const QString model = exampleModelIn(folder);
  ASSERT_FALSE(model.isEmpty()) << "test machinery: the example model could not be copied";
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
    QFile::remove(netwrightLockList());
    qint64 ended = 0;
    {
      ProgramOnDisplay first(display, QStringLiteral(TES_NETWRIGHT), folder.path(), 0);
      openThroughTheDialog(display, first, model);
      const QString line = waitForLockLine(model, 0);
      ASSERT_FALSE(line.isEmpty()) << first.howItEnded().toStdString();
      ended = first.processId();
      EXPECT_TRUE(line.startsWith(model + "\tpid=" + QString::number(ended) + '\t')) << line.toStdString();
      ::kill(static_cast<pid_t>(ended), signal);
      ASSERT_TRUE(first.waitForFinished(30000));
      EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    }
    EXPECT_FALSE(waitForLockLine(model, 0).isEmpty()) << "the ended program's line is left";

    ProgramOnDisplay next(display, QStringLiteral(TES_NETWRIGHT), folder.path(), 0);
    openThroughTheDialog(display, next, model);
    // The box has no title of its own: the program's name.
    const QString box = display.waitForWindow(QStringLiteral("netwright"));
    display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/netwright_lock_of_an_ended_program.png"));
    ASSERT_FALSE(box.isEmpty()) << next.howItEnded().toStdString();
    display.pressKeys(box, {QStringLiteral("Return")});
    EXPECT_FALSE(waitForLockLine(model, next.processId()).isEmpty()) << next.howItEnded().toStdString();
    EXPECT_EQ(next.howItEnded().toStdString(), "running");
  }
}

// The window of the program (by its process) whose whole title matches,
// waited for up to a minute; empty when none came.
QString windowOf(const OwnDisplay& display, qint64 pid, const QString& title) {
  const QRegularExpression titleMatch(QRegularExpression::anchoredPattern(title));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    const QStringList shown = display
                                  .xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                            "--name", ".*"})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& window : shown)
      if (titleMatch.match(display.xdotool({"getwindowname", window})).hasMatch()) return window;
    QThread::msleep(200);
  }
  return QString();
}

// Two Netwrights on one model file, each with a home and a temporary folder
// of its own (so with a lock list of its own): the second is refused the
// file in a box naming the first (its process, user and host), and the
// lock beside the file stays the first's.
TEST(NetwrightProgram, ASecondNetwrightOnAModelIsRefusedWhateverItsTemporaryFolder) {
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  const QString model = exampleModelIn(folder);
  ASSERT_FALSE(model.isEmpty()) << "test machinery: the example model could not be copied";
  const QString lock = folder.filePath(QStringLiteral(".model.dbf.netwright-lock"));
  const auto runIn = [&](const QString& name) {
    const QString own = folder.filePath(name);
    QDir().mkpath(own + QStringLiteral("/tmp"));
    return std::make_unique<ProgramOnDisplay>(display, QStringLiteral(TES_NETWRIGHT), own, 0,
                                              QMap<QString, QString>{{"TMPDIR", own + QStringLiteral("/tmp")}});
  };
  const auto lockNames = [&](qint64 pid) {
    QFile file(lock);
    return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("pid=" + QByteArray::number(pid) + '\n');
  };

  const std::unique_ptr<ProgramOnDisplay> first = runIn(QStringLiteral("first"));
  openThroughTheDialog(display, *first, model);
  QElapsedTimer clock;
  clock.start();
  while (!lockNames(first->processId()) && clock.elapsed() < 60000) QThread::msleep(200);
  ASSERT_TRUE(lockNames(first->processId())) << first->howItEnded().toStdString();

  const std::unique_ptr<ProgramOnDisplay> second = runIn(QStringLiteral("second"));
  const QString window = windowOf(display, second->processId(), QStringLiteral("Tessura Modeler.*"));
  ASSERT_FALSE(window.isEmpty()) << second->howItEnded().toStdString() << "\n" << second->errors().toStdString();
  display.xdotool({"windowfocus", "--sync", window});
  display.xdotool({"key", "ctrl+o"});
  const QString dialog = windowOf(display, second->processId(), QStringLiteral("Open File"));
  ASSERT_FALSE(dialog.isEmpty()) << second->howItEnded().toStdString();
  display.xdotool({"windowfocus", "--sync", dialog});
  display.xdotool({"type", "--delay", "20", model});
  display.pressKeys(dialog, {QStringLiteral("Return")});
  // The box has no title of its own: the program's name.
  const QString box = windowOf(display, second->processId(), QStringLiteral("netwright"));
  display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/netwright_model_open_in_another_netwright.png"));
  ASSERT_FALSE(box.isEmpty()) << second->howItEnded().toStdString();
  display.pressKeys(box, {QStringLiteral("Return")});
  EXPECT_TRUE(lockNames(first->processId()));
  // Nor does the second's own list hold the file.
  QFile secondsList(folder.filePath(QStringLiteral("second/tmp/netwright-") + QString::number(::getuid()) +
                                    QStringLiteral("/netwright.lock")));
  EXPECT_FALSE(secondsList.open(QIODevice::ReadOnly) && secondsList.readAll().contains(model.toUtf8()));
  EXPECT_EQ(first->howItEnded().toStdString(), "running");
  EXPECT_EQ(second->howItEnded().toStdString(), "running");
}

}  // namespace
