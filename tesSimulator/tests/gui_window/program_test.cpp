// The program's exit codes, seen from outside: Runwright's own start-up and
// main window run in a child process with scripted answers (runwright_probe).
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/write_protection.h"
#include "tesSimulator/tests/simulation/driver_examples.h"
#include "common/testsupport/limited_process.h"
#include "common/testsupport/own_display.h"
#include "common/testsupport/refusal_box.h"
#include "tesSimulator/tests/gui_window/window_session.h"
#include "tesSimulator/gui/window/runwright_startup.h"
#include "common/testsupport/system_message.h"
#include "common/testsupport/decimal_comma_locale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Tessura {
namespace {

struct ProbeRun {
  int exitCode = -1000;
  QString output;
};

ProbeRun runProbe(const QStringList& arguments, const QMap<QString, QString>& settings, int timeoutMs = 60000) {
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (auto it = settings.begin(); it != settings.end(); ++it) environment.insert(it.key(), it.value());
  probe.setProcessEnvironment(environment);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(QStringLiteral(TES_RUNWRIGHT_PROBE), arguments);
  ProbeRun run;
  if (!probe.waitForFinished(timeoutMs)) {
    probe.kill();
    probe.waitForFinished();
    return run;
  }
  run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -999;
  run.output = QString::fromLocal8Bit(probe.readAllStandardOutput());
  return run;
}

long long stamp(const QString& output, const QString& label) {
  const QRegularExpressionMatch match = QRegularExpression(label + QStringLiteral(" at (\\d+)")).match(output);
  return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The run's room named in a refusal ("more than the 12.3 MB this run may
// use") lies within the setting less the windows' memory and what the
// process held at its start (a few MB; 30 allowed); -1 where none is named.
double roomNamed(const QString& output) {
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("more than the ([0-9]+\\.[0-9]) MB this run may use")).match(output);
  return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

void expectRoomBesideTheWindows(double room, double settingMb) {
  const double leftByTheWindows = settingMb - windowsBesideRun().anonymous / 1e6;
  EXPECT_LE(room, leftByTheWindows);
  EXPECT_GT(room, leftByTheWindows - 30);
}

TEST(RunwrightProgram, ThreeArgumentsShowTheBoxAndExitWithZero) {
  const ProbeRun run = runProbe({"a", "b", "c"}, {});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.output.contains(QStringLiteral("box: tessura modeler error|Too many arguments for tessura.")))
      << run.output.toStdString();
}

// Cancelling the description dialog and then the loading dialog ends the
// program without a box, with the code of a missing file (-1 as a process's
// exit status).
TEST(RunwrightProgram, CancellingTheStartUpDialogsEndsWith255AndNoBox) {
  const ProbeRun run = runProbe({}, {});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_FALSE(run.output.contains(QStringLiteral("box: "))) << run.output.toStdString();
}

TEST(RunwrightProgram, AMissingModelFileExitsWith255) {
  QTemporaryDir folder;
  const QString model = folder.filePath(QStringLiteral("gone.dbf"));
  const ProbeRun run = runProbe({}, {{"TES_PROBE_MODEL", model},
                                     {"TES_PROBE_GEOMETRY", test::exampleFolder() + "/small_cell.geo"}});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(run.output.contains(QStringLiteral("box: Model file does not exist.|The file\\n") + model))
      << run.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(model));
}

// A model whose save was killed, where its journal cannot be played back
// (a read-only folder), is told as such, not as an invalid file.
TEST(RunwrightProgram, AKilledModelInAReadOnlyFolderIsToldSoAndExitsWith255) {
  QTemporaryDir folder;
  const QString shelf = folder.filePath(QStringLiteral("shelf"));
  ASSERT_TRUE(QDir().mkpath(shelf));
  const QString model = shelf + QStringLiteral("/abc_model.dbf");
  ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
  ASSERT_TRUE(QFile::setPermissions(model, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const QString failure = tes::test::leaveInterruptedWrite(model);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  tes::test::WriteProtection protection(shelf);
  if (!protection.isActive()) GTEST_SKIP() << "cannot write-protect a folder here";

  const ProbeRun run = runProbe({}, {{"TES_PROBE_MODEL", model},
                                     {"TES_PROBE_GEOMETRY", test::exampleFolder() + "/small_cell.geo"}});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(run.output.contains(QStringLiteral("box: Model file cannot be loaded.|The file\\n") + model +
                                  QStringLiteral("\\n\\nA save of this model file was interrupted. Its last saved "
                                                 "content can be restored only where the file and its folder can "
                                                 "be written, and they are read-only here.")))
      << run.output.toStdString();
  EXPECT_FALSE(run.output.contains(QStringLiteral("Model file is invalid."))) << run.output.toStdString();
}

TEST(RunwrightProgram, AGeometryThatIsNoGeometryIsNamedAndExitsWith255) {
  QTemporaryDir folder;
  const QString geometry = folder.filePath(QStringLiteral("flat.geo"));
  QFile file(geometry);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("solid 1\n");
  file.close();
  const ProbeRun run = runProbe({}, {{"TES_PROBE_MODEL", test::exampleFolder() + "/abc_model.dbf"},
                                     {"TES_PROBE_GEOMETRY", geometry}});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(run.output.startsWith(QStringLiteral("box: Geometry file is invalid.|The file\\n") + geometry +
                                    QStringLiteral("\\nis not a valid geometry file:\\nline 1: not well-formed XML")))
      << run.output.toStdString();
  EXPECT_EQ(run.output.count(QStringLiteral("box: ")), 1) << run.output.toStdString();
}

// A run above the memory bound is refused in one box at start-up, before
// the set-up dialogs (the probe would cancel them), with the bound in the
// unit of the setting. The setting bounds the windows too (about 140 MB):
// 150 MB leaves the small run less than its grid needs.
TEST(RunwrightProgram, ARunAboveTheMemoryBoundIsRefusedInOneBoxAndExitsWithOne) {
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kMemorySettingSkipReason;
  const ProbeRun run = runProbe({}, {{"TES_PROBE_SDC", test::exampleDescription()}, {"TES_MEMORY_LIMIT_MB", "150"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.output.startsWith(
      QStringLiteral("box: Simulation is too large.|Cannot build the run: the grid of 6 x 6 x 6 cubes needs about ")))
      << run.output.toStdString();
  expectRoomBesideTheWindows(roomNamed(run.output), 150);
  EXPECT_EQ(run.output.count(QStringLiteral("box: ")), 1) << run.output.toStdString();
  // Nothing but the probe's own lines on standard output.
  EXPECT_EQ(run.output.count(QLatin1Char('\n')), 2) << run.output.toStdString();
}

// A text file named as the model: one box, nothing else on standard output.
TEST(RunwrightProgram, ATextFileNamedAsTheModelIsNamedInOneBoxAndExitsWith255) {
  QTemporaryDir folder;
  const QString model = folder.filePath(QStringLiteral("notes.dbf"));
  QFile file(model);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("A model of the A, B and C binding.\n");
  file.close();
  const ProbeRun run = runProbe({}, {{"TES_PROBE_MODEL", model},
                                     {"TES_PROBE_GEOMETRY", test::exampleFolder() + "/small_cell.geo"}});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_TRUE(run.output.startsWith(QStringLiteral("box: Model file is invalid.|The file\\n") + model +
                                    QStringLiteral("\\nis not a Tessura model file: it is no SQLite database.\nended at ")))
      << run.output.toStdString();
  EXPECT_EQ(run.output.count(QLatin1Char('\n')), 2) << run.output.toStdString();
}

// Memory running out while the run is built or while it runs: the box
// with the message, exit code 1, within the guard time. The receptor–ligand
// run on a lattice of 27 small cells; the memory check lifted, so the build
// meets the data limit itself; the BLAS on one thread, so that what the
// program maps is the same in every run. The limits are set from a run
// without one: in the build (halfway between what the set-up dialogs left
// mapped and what start-up maps: half of all start-up maps fell before the
// dialogs where the view's thread pool starts many workers, and memory ran
// out in the dialogs' text layout, whose libraries do not survive it), and
// between the window's set-up and the end of a timed run of two passes.
TEST(RunwrightProgram, RunningOutOfMemoryEndsInTheBoxWithExitCodeOne) {
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kDataLimitsSkipReason;
  QTemporaryDir folder;
  QString error;
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"),
                          folder.filePath(QStringLiteral("receptor_ligand.dbf"))));
  ASSERT_TRUE(test::writeReceptorLatticeRun(folder.path(), 24, 3, &error)) << error.toStdString();
  // Without a display: with one, the offscreen platform makes its GL contexts
  // through the system's GL library, which does not survive a failed
  // allocation, and the test is about the program's own.
  const QMap<QString, QString> settings{{"QT_QPA_PLATFORM", "offscreen"},
                                        {"DISPLAY", QString()},
                                        {"OPENBLAS_NUM_THREADS", "1"},
                                        {"TES_MEMORY_LIMIT_MB", "1000000"},
                                        {"TES_PROBE_SDC", folder.filePath(QStringLiteral("lattice.sdc"))},
                                        {"TES_PROBE_CLOSE", "timed"},
                                        {"TES_PROBE_SECONDS", "2"},
                                        {"TES_PROBE_CLOSE_MS", "6000"},
                                        {"TES_PROBE_DATA", "1"}};
  const auto dataAt = [](const QString& output, const char* point) {
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^data %1 (\\d+)$").arg(point),
                                                             QRegularExpression::MultilineOption)
                                              .match(output);
    return match.hasMatch() ? match.captured(1).toLong() : -1L;
  };
  const test::LimitedRun free = test::runDataLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, settings, 0);
  ASSERT_TRUE(free.ended && free.exitCode == 0) << free.output.toStdString();
  // The value of the last line of the point.
  const auto lastDataAt = [](const QString& output, const char* point) {
    long last = -1;
    QRegularExpressionMatchIterator matches = QRegularExpression(QStringLiteral("^data %1 (\\d+)$").arg(point),
                                                                 QRegularExpression::MultilineOption)
                                                  .globalMatch(output);
    while (matches.hasNext()) last = matches.next().captured(1).toLong();
    return last;
  };
  // The last set-up dialog, before the window is ready (the run asks its own).
  const long dialogs = lastDataAt(free.output.left(free.output.indexOf(QStringLiteral("data ready"))), "dialog");
  const long ready = dataAt(free.output, "ready");
  const long closing = dataAt(free.output, "closing");
  ASSERT_GT(dialogs, 0) << free.output.toStdString();
  ASSERT_GT(ready - dialogs, 8000) << free.output.toStdString();
  ASSERT_GT(closing - ready, 8000) << free.output.toStdString();

  const struct {
    const char* name;
    long limitKb;
    QString box;
  } cases[] = {
      {"while building", dialogs + (ready - dialogs) / 2,
       QStringLiteral("box: Tessura Simulator|Out of memory while building the run; the memory bound is ")},
      {"while running", (ready + closing) / 2,
       QStringLiteral("box: Tessura Simulator|Out of memory while running the simulation; the memory bound is ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::LimitedRun limited = test::runDataLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, settings, c.limitKb);
    ASSERT_TRUE(limited.ended) << "no end within the guard time";
    EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
    EXPECT_EQ(limited.exitCode, 1) << limited.output.toStdString();
    EXPECT_EQ(limited.output.count(QStringLiteral("box: ")), 1) << limited.output.toStdString();
    EXPECT_TRUE(limited.output.contains(c.box)) << limited.output.toStdString();
  }
}

// Under a data limit of a third of a run's estimate, as `ulimit -d` sets
// it, the run is refused in its box and the program exits with 1 within
// seconds, with the user's environment as it is (no BLAS setting, no
// memory setting). The program starts no thread of the BLAS library's: a
// threaded BLAS would start one per core as it loads, each asking for a
// work buffer of 128 MiB that the limit leaves no room for, and the window
// would never come.
TEST(RunwrightProgram, UnderASmallDataLimitARunTooLargeIsRefusedInTheBoxWithinSeconds) {
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kDataLimitsSkipReason;
  QTemporaryDir folder;
  QString error;
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"),
                          folder.filePath(QStringLiteral("receptor_ligand.dbf"))));
  ASSERT_TRUE(test::writeLatticeRunFiles(folder.path(), 60, 8, true, &error)) << error.toStdString();
  const QMap<QString, QString> settings{{"QT_QPA_PLATFORM", "offscreen"},
                                        {"DISPLAY", QString()},
                                        {"OPENBLAS_NUM_THREADS", QString()},
                                        {"OMP_NUM_THREADS", QString()},
                                        {"TES_MEMORY_LIMIT_MB", QString()},
                                        {"TES_PROBE_SDC", folder.filePath(QStringLiteral("lattice.sdc"))},
                                        {"TES_PROBE_DATA", "1"}};
  QElapsedTimer clock;
  clock.start();
  // On one core, where what the windows take is the same on every machine.
  const test::LimitedRun limited = test::runLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, settings, RLIMIT_DATA,
                                                    600 * 1000, 120000, nullptr, true);
  const qint64 elapsedMs = clock.elapsed();
  ASSERT_TRUE(limited.ended) << "no end within two minutes";
  EXPECT_FALSE(limited.crashed) << limited.errors.toStdString();
  EXPECT_EQ(limited.exitCode, 1) << limited.output.toStdString();
  EXPECT_TRUE(limited.output.contains(QStringLiteral("\nthreads start 1\n"))) << limited.output.toStdString();
  EXPECT_EQ(limited.output.count(QStringLiteral("box: ")), 1) << limited.output.toStdString();
  EXPECT_TRUE(limited.output.contains(
      QStringLiteral("box: Simulation is too large.|Cannot build the run: the grid of 60 x 60 x 60 cubes ")))
      << limited.output.toStdString();
  // The bound leaves out of the limit what the program held as main began
  // and at least what its windows were measured to take beside a run on one
  // core, 149 MB of data (docs/limits.md).
  const QRegularExpressionMatch held =
      QRegularExpression(QStringLiteral("^held start (\\d+) "), QRegularExpression::MultilineOption)
          .match(limited.output);
  ASSERT_TRUE(held.hasMatch()) << limited.output.toStdString();
  const double mostMB = (614.4e6 - held.captured(1).toDouble() * 1024 - 149e6) / 1e6;
  const QRegularExpressionMatch bound =
      QRegularExpression(QStringLiteral("of data memory, more than the ([0-9.]+) MB that the process's data-size "
                                        "limit leaves this run \\(ulimit -d; "))
          .match(limited.output);
  ASSERT_TRUE(bound.hasMatch()) << limited.output.toStdString();
  EXPECT_GT(bound.captured(1).toDouble(), 0) << limited.output.toStdString();
  EXPECT_LT(bound.captured(1).toDouble(), mostMB) << limited.output.toStdString();
  // Reading the 512 cells and checking the memory take about a second; the
  // rest is room for a loaded machine.
  EXPECT_LT(elapsedMs, 30000);
}

// Under a file-size limit, as `ulimit -f` sets it, the write of the run's
// time traces that goes past it fails: the run goes on, one box names the
// system's reason, and the program ends normally when closed. The signal the
// system sends at that write would otherwise end the program on the spot.
TEST(RunwrightProgram, UnderAFileSizeLimitAFailedWriteIsNamedInABoxAndTheRunGoesOn) {
  const QMap<QString, QString> settings{{"QT_QPA_PLATFORM", "offscreen"},
                                        {"TES_PROBE_SDC", test::exampleDescription()},
                                        {"TES_PROBE_CLOSE", "timed"},
                                        {"TES_PROBE_SECONDS", "100000"},
                                        {"TES_PROBE_CLOSE_MS", "3000"}};
  const test::LimitedRun run =
      test::runLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, settings, RLIMIT_FSIZE, 4, 120000);
  ASSERT_TRUE(run.ended) << "no end within two minutes";
  EXPECT_FALSE(run.crashed) << run.errors.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  const QRegularExpression box(
      QStringLiteral("^box: Tracking data\\|The tracking data cannot be written to \\S+: ") +
          QRegularExpression::escape(tes::test::systemMessage(EFBIG)) +
          QStringLiteral("\\. The time traces stop here\\.$"),
      QRegularExpression::MultilineOption);
  EXPECT_EQ(run.output.count(box), 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("box: Really Quit?|"))) << run.output.toStdString();
}

// How the probe ended with an environment setting: refused at start with
// `errors` on standard error and no box (offscreen), or started, its window
// closed with exit code 0 (`errors` empty).
void expectRefusedOrClosed(const test::LimitedRun& run, const QString& errors) {
  ASSERT_TRUE(run.ended);
  EXPECT_FALSE(run.crashed) << run.errors.toStdString();
  EXPECT_EQ(run.exitCode, errors.isEmpty() ? 0 : 1) << run.errors.toStdString();
  if (errors.isEmpty()) {
    EXPECT_TRUE(run.output.contains(QStringLiteral("box: Really Quit?|"))) << run.output.toStdString();
    return;
  }
  EXPECT_EQ(run.errors, errors);
  EXPECT_FALSE(run.output.contains(QStringLiteral("box: "))) << run.output.toStdString();
}

// A memory setting that is no positive number is refused before anything
// starts, with or without an address-space limit (ignored, the start-up
// check would be off and the windows would run into the limit); a number
// works as before.
TEST(RunwrightProgram, AMemorySettingThatIsNoPositiveNumberIsRefusedAtStart) {
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kDataLimitsSkipReason;
  const struct {
    QString setting;
    int exitCode;
  } cases[] = {
      {QStringLiteral(""), 1},  {QStringLiteral("abc"), 1},     {QStringLiteral("0"), 1},
      {QStringLiteral("-5"), 1}, {QStringLiteral("12abc"), 1}, {QStringLiteral("1000000"), 0},
  };
  for (const auto& c : cases) {
    for (const long limitKb : {0L, 900L * 1000 * 1000 / 1024}) {
      SCOPED_TRACE("TES_MEMORY_LIMIT_MB=\"" + c.setting.toStdString() + "\", ulimit -v " + std::to_string(limitKb));
      if (c.exitCode == 0 && limitKb > 0) continue;  // the windows need more than 900 MB
      const test::LimitedRun run = test::runLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {},
                                                    {{"QT_QPA_PLATFORM", "offscreen"},
                                                     {"TES_MEMORY_LIMIT_MB", c.setting},
                                                     {"TES_PROBE_SDC", test::exampleDescription()},
                                                     {"TES_PROBE_CLOSE", "idle"}},
                                                    RLIMIT_AS, limitKb);
      expectRefusedOrClosed(
          run, c.exitCode == 0
                   ? QString()
                   : QStringLiteral("The setting TES_MEMORY_LIMIT_MB is \"") + c.setting +
                         QStringLiteral("\", which is not a positive number: it gives the memory Runwright "
                                        "may use, its windows as well as the run, in megabytes of "
                                        "1,000,000 bytes (for example "
                                        "TES_MEMORY_LIMIT_MB=8000). Set it to such a number, or unset it.\n"));
    }
  }
}

// The results' memory setting that is no positive number was read as its
// absence, the results then bounded by a quarter of the run's memory
// without a word. It is refused before anything starts, in the words of
// every environment setting, one line each; a number works.
TEST(RunwrightProgram, AResultsSettingThatIsNoPositiveNumberIsRefusedAtStart) {
  const QString refusal = QStringLiteral(
      "The setting TES_RESULTS_LIMIT_MB is \"%1\", which is not a positive number: it gives the memory the observed "
      "values of a run may take, in megabytes of 1,000,000 bytes (for example TES_RESULTS_LIMIT_MB=500). Set it to "
      "such a number, or unset it.\n");
  const struct {
    QString results;
    QString driverThreads;  // null: unset
    QString errors;         // empty: it starts
  } cases[] = {
      {QStringLiteral(""), QString(), refusal.arg(QString())},
      {QStringLiteral("abc"), QString(), refusal.arg(QStringLiteral("abc"))},
      {QStringLiteral("0"), QString(), refusal.arg(QStringLiteral("0"))},
      {QStringLiteral("1,5"), QString(), refusal.arg(QStringLiteral("1,5"))},
      {QStringLiteral("abc"), QStringLiteral("4abc"),
       refusal.arg(QStringLiteral("abc")) + QLatin1String(test::kDriverThreadsRefused) + QLatin1Char('\n')},
      {QStringLiteral("500"), QString(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("TES_RESULTS_LIMIT_MB=\"" + c.results.toStdString() + "\"");
    const test::LimitedRun run = test::runDataLimited(QStringLiteral(TES_RUNWRIGHT_PROBE), {},
                                                      {{"QT_QPA_PLATFORM", "offscreen"},
                                                       {"TES_RESULTS_LIMIT_MB", c.results},
                                                       {"LP_NUM_THREADS", c.driverThreads},
                                                       {"TES_PROBE_SDC", test::exampleDescription()},
                                                       {"TES_PROBE_CLOSE", "idle"}},
                                                      0);
    expectRefusedOrClosed(run, c.errors);
  }
}

// On a display the refusal comes in a box too, which the program waits for;
// it ends with 1.
TEST(RunwrightProgram, AnEnvironmentSettingOutsideItsDeclarationRefusesTheStartInABox) {
  const tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  const test::RefusalSeen refused = test::refusedOnDisplay(
      QStringLiteral(TES_RUNWRIGHT_DIR "/runwright"), display, {{"LP_NUM_THREADS", "4abc"}},
      QStringLiteral("Tessura Simulator"), QStringLiteral(TES_SCREENSHOT_DIR "/runwright_refused_setting.png"));
  test::expectRefusedInABoxWith(refused, QLatin1String(test::kDriverThreadsRefused));
}

// The environment of a user whose locale writes numbers with a decimal
// comma, or of one in the C locale.
QMap<QString, QString> inLocale(const char* locale, QMap<QString, QString> settings) {
  settings.insert(QStringLiteral("LANG"), QLatin1String(locale));
  settings.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
  return settings;
}

QStringList linesStartingWith(const QString& output, const QString& start) {
  QStringList lines;
  for (const QString& line : output.split(QLatin1Char('\n')))
    if (line.startsWith(start)) lines << line;
  return lines;
}

// Under a decimal-comma locale the run writes its tracking data and the
// time-trace window reads them back as under C: the first cell's trace has
// the same points, and no box is shown but the question on closing.
TEST(RunwrightProgram, ACellsTimeTraceUnderADecimalCommaLocaleIsAsUnderC) {
  if (!tes::test::DecimalCommaLocale::isInstalled()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  const QMap<QString, QString> settings{{"TES_PROBE_SDC", test::exampleDescription()}, {"TES_PROBE_TRACE", "2"}};
  const ProbeRun underC = runProbe({}, inLocale("C", settings), 120000);
  const ProbeRun german = runProbe({}, inLocale(tes::test::DecimalCommaLocale::kName, settings), 120000);
  ASSERT_EQ(underC.exitCode, 0) << underC.output.toStdString();
  ASSERT_EQ(german.exitCode, 0) << german.output.toStdString();
  const QStringList trace = linesStartingWith(underC.output, QStringLiteral("trace "));
  ASSERT_GE(trace.size(), 3) << underC.output.toStdString();
  // From the start of the run to its end, 2 s of simulated time later.
  EXPECT_EQ(trace.first().section(QLatin1Char(' '), 2, 2), QStringLiteral("0")) << trace.first().toStdString();
  EXPECT_GE(trace.last().section(QLatin1Char(' '), 2, 2).toDouble(), 2.0) << trace.last().toStdString();
  EXPECT_EQ(linesStartingWith(german.output, QStringLiteral("trace ")), trace) << german.output.toStdString();
  for (const ProbeRun* run : {&underC, &german}) {
    const QStringList boxes = linesStartingWith(run->output, QStringLiteral("box: "));
    ASSERT_EQ(boxes.size(), 1) << run->output.toStdString();
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("box: Really Quit?|"))) << run->output.toStdString();
  }
}

// TES_MEMORY_LIMIT_MB=180.5 is one bound under a decimal-comma locale, read
// alike by the check before the application starts and by the run: beside
// the windows (about 140 MB) the receptor example (about 80 MB) is refused as
// under C, in the same box but for the room, which follows what the process
// held at its start.
TEST(RunwrightProgram, TheMemorySettingBoundsARunUnderADecimalCommaLocaleAsUnderC) {
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kMemorySettingSkipReason;
  if (!tes::test::DecimalCommaLocale::isInstalled()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  const QMap<QString, QString> settings{
      {"TES_PROBE_SDC", QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.sdc")}, {"TES_MEMORY_LIMIT_MB", "180.5"}};
  const ProbeRun underC = runProbe({}, inLocale("C", settings));
  const ProbeRun german = runProbe({}, inLocale(tes::test::DecimalCommaLocale::kName, settings));
  EXPECT_EQ(underC.exitCode, 1) << underC.output.toStdString();
  EXPECT_EQ(german.exitCode, 1) << german.output.toStdString();
  const QStringList boxes = linesStartingWith(underC.output, QStringLiteral("box: "));
  ASSERT_EQ(boxes.size(), 1) << underC.output.toStdString();
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("box: Simulation is too large.|Cannot build the run: ")))
      << boxes.first().toStdString();
  const QRegularExpression room(QStringLiteral(" of memory, more than the [0-9]+\\.[0-9] MB this run may use"));
  EXPECT_TRUE(room.match(boxes.first()).hasMatch()) << boxes.first().toStdString();
  expectRoomBesideTheWindows(roomNamed(underC.output), 180.5);
  expectRoomBesideTheWindows(roomNamed(german.output), 180.5);
  const auto withoutRoom = [&room](QStringList lines) { return lines.replaceInStrings(room, QStringLiteral(" ...")); };
  EXPECT_EQ(withoutRoom(linesStartingWith(german.output, QStringLiteral("box: "))), withoutRoom(boxes))
      << german.output.toStdString();
}

// The program's own start-up under fr_FR.UTF-8, where users type a comma:
// a typed tolerance is read in the C form, and a comma is refused as it is
// typed with the form to type, never read as another number.
TEST(RunwrightProgram, UnderAFrenchLocaleATypedToleranceIsReadInTheCForm) {
  if (!tes::test::DecimalCommaLocale::isInstalled(tes::test::DecimalCommaLocale::kFrenchName))
    GTEST_SKIP() << tes::test::DecimalCommaLocale::kFrenchMissing;
  const QMap<QString, QString> settings{{"TES_PROBE_SDC", test::exampleDescription()},
                                        {"TES_PROBE_RTOL", "0,0625;0.0625;1,500;2e-3"}};
  const ProbeRun run = runProbe({}, inLocale(tes::test::DecimalCommaLocale::kFrenchName, settings), 120000);
  const QString hint = QStringLiteral("A number takes a point, never a comma: type 1.5");
  QStringList typed;
  for (const QString& line : run.output.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("typed "))) typed << line;
  EXPECT_EQ(typed, (QStringList{"typed 0,0625|" + hint + "|0.0001", "typed 0.0625||0.0625",
                                "typed 1,500|" + hint + "|0.0625", "typed 2e-3||0.002"}))
      << run.output.toStdString();
}

TEST(RunwrightProgram, YesToReallyQuitWhileIdleExitsWithZero) {
  const ProbeRun run = runProbe({}, {{"TES_PROBE_SDC", test::exampleDescription()}, {"TES_PROBE_CLOSE", "idle"}});
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("box: Really Quit?|")));
}

TEST(RunwrightProgram, ClosingDuringATimedRunEndsTheProcessWithinSeconds) {
  const ProbeRun run = runProbe({}, {{"TES_PROBE_SDC", test::exampleDescription()},
                                     {"TES_PROBE_CLOSE", "timed"},
                                     {"TES_PROBE_SECONDS", "100000"},
                                     {"TES_PROBE_CLOSE_MS", "1500"}});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("box: Really Quit?|")));
  const long long closing = stamp(run.output, QStringLiteral("closing"));
  const long long ended = stamp(run.output, QStringLiteral("ended"));
  ASSERT_GT(closing, 0) << run.output.toStdString();
  EXPECT_LT(ended - closing, 5000) << "closing waited too long for the simulation thread";
}

}  // namespace
}  // namespace Tessura
