// Runwright under the limits of shared machines. The user's process limit
// (ulimit -u), as on a login machine: the program started as a user of the
// test's own (the limit counts every process and thread of the user, and
// the kernel holds root to none), on a display of the test's own with the
// system's GL driver; under every limit it runs with the threads it can get,
// or refuses at once naming the limit; never a signal or a hang. A
// container's memory limit on the program's cgroup, in a mount namespace of
// the child's own: counted as physical memory is, and named; and a memory
// cgroup of the test's own, whose limit the kernel enforces: the program
// runs what fits and refuses what does not, never ended by the kernel.
// Without root or Xvfb these tests are skipped.
#include "common/testsupport/limited_process.h"
#include "common/testsupport/own_display.h"
#include "common/testsupport/processor_mask.h"
#include "common/testsupport/refusal_box.h"
#include "common/testsupport/silent_bus.h"
#include "common/testsupport/system_message.h"
#include "common/testsupport/unnamed_threads.h"
#include "common/testsupport/vtk_pool_settings.h"
#include "tesSimulator/tests/simulation/driver_examples.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace Tessura {
namespace {

constexpr const char* kNeedsRoot = test::kUserOfItsOwnSkipReason;

constexpr char kUnreachable[] = "the test's folders or the program cannot be reached by another user";

// The example's run for the probe as `user` on `display`: folders of the
// user's own in `base` with the example's files copied there.
struct ExampleAsUser {
  QString folder;
  QMap<QString, QString> settings;  // empty where the user cannot reach them
  bool copied = false;
};

ExampleAsUser exampleAsUser(const QTemporaryDir& base, uid_t user, const QString& display) {
  ExampleAsUser example;
  example.folder = base.filePath(QStringLiteral("user"));
  example.settings = test::foldersOfUser(example.folder, user);
  if (example.settings.isEmpty() || !test::othersCanPassTo(QStringLiteral(TES_RUNWRIGHT_PROBE))) {
    example.settings.clear();
    return example;
  }
  QString description;
  example.copied = true;
  for (const char* file : {"receptor_ligand.sdc", "receptor_ligand.dbf", "two_cells.geo"}) {
    const QString copy =
        test::copyForUser(QStringLiteral(TES_EXAMPLES_DIR "/") + QLatin1String(file), example.folder, user);
    example.copied = example.copied && !copy.isEmpty();
    if (description.isEmpty()) description = copy;
  }
  example.settings.insert(QStringLiteral("DISPLAY"), display);
  example.settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  example.settings.insert(QStringLiteral("TES_MEMORY_LIMIT_MB"), QString());
  example.settings.insert(QStringLiteral("LP_NUM_THREADS"), QString());
  example.settings.insert(QStringLiteral("VTK_SMP_MAX_THREADS"), QString());
  example.settings.insert(QStringLiteral("TES_PROBE_SDC"), description);
  return example;
}

// The probe started as `user` under a process limit (or as the test's own
// user where `user` is empty) on the first `processors` processors the test
// may use (0: all of them), its standard output read as it comes.
class ProbeAsUser {
 public:
  ProbeAsUser(std::optional<uid_t> user, long limit, const QMap<QString, QString>& settings, int processors = 0)
      : program_(0) {
    if (user) program_.runAsUser(*user, limit);
    program_.setProcessEnvironment(test::environmentWith(settings));
    const test::ProcessorMask mask(processors);
    processors_ = mask.processors();
    program_.start(QStringLiteral(TES_RUNWRIGHT_PROBE), QStringList());
  }

  bool started() { return program_.waitForStarted(); }

  // Whether a line beginning with `start` came within a minute.
  bool waitForLine(const QByteArray& start) {
    QElapsedTimer waited;
    waited.start();
    while (!hasLine(start) && waited.elapsed() < 60000 && program_.state() == QProcess::Running)
      if (program_.waitForReadyRead(1000)) output_ += program_.readAllStandardOutput();
    return hasLine(start);
  }

  // Whether it ended by itself within a minute.
  bool ended() {
    const bool finished = program_.waitForFinished(60000);
    output_ += program_.readAllStandardOutput();
    return finished;
  }

  QProcess& process() { return program_; }
  // The processors it may run on.
  int processors() const { return processors_; }
  QString output() const { return QString::fromLocal8Bit(output_); }
  // What it said so far, for a failure's message.
  std::string said() { return output_.toStdString() + program_.readAllStandardError().toStdString(); }

 private:
  bool hasLine(const QByteArray& start) const { return output_.startsWith(start) || output_.contains("\n" + start); }

  test::DataLimitedProcess program_;
  int processors_ = 0;
  QByteArray output_;
};

bool touch(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

// The threads of VTK's pool and the GL driver's render threads fit the
// user's process limit: the example's run is shown and runs under 6 and
// more, its work spread over fewer cores; below, the program refuses before
// any window, naming the limit and what the user's other processes take of
// it.
TEST(RunwrightUnderProcessLimits, RunsWithTheThreadsItCanGetOrRefusesAtStartNamingTheLimit) {
  const std::optional<uid_t> user = test::unusedUserId();
  if (!user) GTEST_SKIP() << kNeedsRoot;
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const ExampleAsUser example = exampleAsUser(base, *user, display.name());
  if (example.settings.isEmpty()) GTEST_SKIP() << kUnreachable;
  ASSERT_TRUE(example.copied) << example.folder.toStdString();
  QMap<QString, QString> settings = example.settings;
  settings.insert(QStringLiteral("TES_PROBE_CLOSE"), QStringLiteral("timed"));
  settings.insert(QStringLiteral("TES_PROBE_SECONDS"), QStringLiteral("100000"));
  settings.insert(QStringLiteral("TES_PROBE_CLOSE_MS"), QStringLiteral("2500"));

  if (!test::othersCanPassTo(QStringLiteral(TES_THREAD_HOLDER)))
    GTEST_SKIP() << "the thread holder cannot be reached by another user";
  const struct {
    long limit;
    int others;  // threads the user's other program holds beside it
    const char* refusal;  // empty: runs
  } cases[] = {
      {5, 0,
       "Not enough processes: Runwright needs 6 threads, more than the 5 that the user's process limit leaves it "
       "(ulimit -u 5)."},
      {6, 0, ""},
      {12, 0, ""},
      {24, 0, ""},
      {40, 0, ""},
      {8, 3,
       "Not enough processes: Runwright needs 6 threads, more than the 5 that the user's process limit leaves it "
       "(ulimit -u 8, of which the user's other processes and their threads take 3)."},
      {9, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("ulimit -u " + std::to_string(c.limit) + ", " + std::to_string(c.others) + " other threads");
    // One program of the user's holding them: each thread counts, not only
    // its process.
    test::UserProcesses others(*user, QStringLiteral(TES_THREAD_HOLDER));
    if (c.others > 0) {
      ASSERT_TRUE(others.add(c.others));
    }
    const test::LimitedRun run =
        test::runAsUser(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, settings, *user, c.limit, 60000);
    const std::string shown = run.output.toStdString() + run.errors.toStdString();
    ASSERT_TRUE(run.ended) << "no end within a minute: " << shown;
    EXPECT_FALSE(run.crashed) << shown;
    if (*c.refusal != '\0') {
      EXPECT_EQ(run.exitCode, 1) << shown;
      EXPECT_EQ(run.errors.toStdString(), std::string(c.refusal) + "\n");
      EXPECT_FALSE(run.output.contains(QStringLiteral("box: "))) << shown;
    } else {
      EXPECT_EQ(run.exitCode, 0) << shown;
      EXPECT_TRUE(run.output.contains(QStringLiteral("box: Really Quit?|"))) << shown;
    }
  }
}

// Started with room to spare, the user's other programs then take all the
// limit allows: Simulate For 3 s left "Simulating! UI is disabled" with the
// clock at 0 for minutes (its thread was never started). It ends in a box
// naming the limit and the system's reason, the window usable and the run
// where it was; with room again the same run goes on.
TEST(RunwrightUnderProcessLimits, ASimulationWhoseThreadCannotStartEndsInItsBoxAndRunsOnceThereIsRoom) {
  const std::optional<uid_t> user = test::unusedUserId();
  if (!user) GTEST_SKIP() << kNeedsRoot;
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const ExampleAsUser example = exampleAsUser(base, *user, display.name());
  if (example.settings.isEmpty()) GTEST_SKIP() << kUnreachable;
  ASSERT_TRUE(example.copied) << example.folder.toStdString();
  QMap<QString, QString> settings = example.settings;
  const QString signal = example.folder + QStringLiteral("/signal");
  settings.insert(QStringLiteral("TES_PROBE_FILLED"), signal);
  constexpr long kLimit = 40;

  ProbeAsUser program(*user, kLimit, settings);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForLine("ready")) << program.said();

  test::UserProcesses others(*user);
  ASSERT_GT(others.fill(kLimit), 0);
  ASSERT_TRUE(touch(signal + QStringLiteral(".full")));
  EXPECT_TRUE(program.waitForLine("pressed: ")) << program.said();
  // Room for the simulation's thread and the integrator's.
  others.end(others.count());
  ASSERT_TRUE(touch(signal + QStringLiteral(".room")));
  ASSERT_TRUE(program.ended()) << "no end within a minute: " << program.said();
  const QString errors = QString::fromLocal8Bit(program.process().readAllStandardError());
  EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(program.process().exitCode(), 0) << errors.toStdString();
  const QString shown = program.output();
  // Nothing ran and nothing is held: the clock at 0, no box open, the
  // button as before the press.
  EXPECT_TRUE(shown.contains(QStringLiteral("pressed: time 0, modal 0, Simulate For X Seconds, 1 boxes\n")))
      << shown.toStdString();
  EXPECT_EQ(shown.count(QStringLiteral("box: Simulation Not Started|The simulation could not start: no thread can be "
                                       "started past the user's process limit, ulimit -u %1 (%2).\n")
                            .arg(kLimit)
                            .arg(tes::test::systemMessage(EAGAIN))),
            1)
      << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("ran to 3\n"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("box: Really Quit?|"))) << shown.toStdString();
}

// The probe's run of the example in TES_PROBE_LOAD_FILLED's steps: at its
// load dialog, its start-up done, `beforeLoading` runs and the description
// is loaded; once the 3-D view has drawn a frame, `beforeClosing` runs and
// the window is closed, answering Yes. No thread without a name of its own
// (the main thread, the workers of VTK's pool) came between the dialog and
// the draw; one of the dialog's that ended meanwhile (a thread of Qt's or
// of the start-up finishing its work) is named, not counted.
void expectDrawnWithTheThreadsOfItsStart(ProbeAsUser& program, const QString& signal,
                                         const std::function<void()>& beforeLoading,
                                         const std::function<void()>& beforeClosing) {
  ASSERT_TRUE(program.started()) << "test machinery: the probe did not start";
  ASSERT_TRUE(program.waitForLine("load dialog")) << "no load dialog within a minute: " << program.said();
  const std::set<QString> ofItsStart = test::unnamedThreads(program.process().processId());
  beforeLoading();
  EXPECT_TRUE(touch(signal + QStringLiteral(".full"))) << "test machinery: " << signal.toStdString() << ".full";
  EXPECT_TRUE(program.waitForLine("drawn")) << "no frame of the 3-D view within a minute: " << program.said();
  const test::UnnamedThreadChanges changes =
      test::unnamedThreadChanges(ofItsStart, test::unnamedThreads(program.process().processId()));
  EXPECT_TRUE(changes.started.empty()) << "threads without a name started between the load dialog and the draw: "
                                       << test::UnnamedThreadChanges::listed(changes.started);
  if (!changes.ended.empty()) {
    const std::string ended = test::UnnamedThreadChanges::listed(changes.ended);
    std::printf("Threads without a name of the load dialog that ended before the draw: %s\n", ended.c_str());
    ::testing::Test::RecordProperty("unnamed_threads_ended", ended);
  }
  beforeClosing();
  EXPECT_TRUE(touch(signal + QStringLiteral(".room"))) << "test machinery: " << signal.toStdString() << ".room";
  EXPECT_TRUE(program.ended()) << "no end within a minute: " << program.said();
  const QString errors = QString::fromLocal8Bit(program.process().readAllStandardError());
  EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(program.process().exitCode(), 0) << errors.toStdString();
  EXPECT_TRUE(program.output().contains(QStringLiteral("box: Really Quit?|"))) << program.said();
}

// The processor masks the programs are tried under: one, two and six
// processors, and all the test may use.
constexpr int kProcessorMasks[] = {1, 2, 6, 0};

// The GL driver's render threads and the workers of VTK's pool are started
// with the program's first dialog and stay its own: with the user's process
// limit filled while the load dialog is open, the description loaded after
// it is drawn with them, and the window closes as asked once there is room
// again; under each processor mask, and with the pool VTK would start its
// own threads for at each parallel loop named in the environment.
TEST(RunwrightUnderProcessLimits, ADescriptionLoadedAfterTheLimitFilledIsDrawnAndTheWindowAnswers) {
  const std::optional<uid_t> user = test::unusedUserId();
  if (!user) GTEST_SKIP() << kNeedsRoot;
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const ExampleAsUser example = exampleAsUser(base, *user, display.name());
  if (example.settings.isEmpty()) GTEST_SKIP() << kUnreachable;
  ASSERT_TRUE(example.copied) << example.folder.toStdString();
  constexpr long kLimit = 40;
  const struct {
    int processors;
    QString backend;  // VTK_SMP_BACKEND_IN_USE; null: unset
  } cases[] = {{1, QString()}, {2, QString()}, {6, QString()}, {0, QString()}, {2, QStringLiteral("STDThread")}};
  for (const auto& c : cases) {
    QMap<QString, QString> settings = example.settings;
    const QString signal = example.folder + QStringLiteral("/signal%1%2").arg(c.processors).arg(c.backend);
    settings.insert(QStringLiteral("TES_PROBE_LOAD_FILLED"), signal);
    settings.insert(QStringLiteral("VTK_SMP_BACKEND_IN_USE"), c.backend);
    ProbeAsUser program(*user, kLimit, settings, c.processors);
    SCOPED_TRACE(std::to_string(program.processors()) + " processors, VTK_SMP_BACKEND_IN_USE " +
                 (c.backend.isNull() ? std::string("unset") : c.backend.toStdString()));
    test::UserProcesses others(*user);
    expectDrawnWithTheThreadsOfItsStart(
        program, signal, [&] { ASSERT_GT(others.fill(kLimit), 0); },
        // The room back (the sanitizers' leak check at the end starts a thread).
        [&] { others.end(others.count()); });
  }
}

// The probe under `processors` of the test's processors with `more`
// settings, the system refusing every thread of VTK's pool beyond those its
// start-up starts (TES_POOL_THREAD_REFUSAL), and every thread at all from
// the load dialog's answer until the window is to close: it loads the
// description and draws it with the threads of its start-up, and closes as
// asked. (The simulation thread it starts with the description cannot
// start then; it is started anew at Simulate.)
void expectDrawnWithEveryLaterThreadRefused(int processors, const QMap<QString, QString>& more) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QTemporaryDir linkFolder(QStringLiteral("/tmp/tes-preload-XXXXXX"));
  const QString preloaded = test::preloadable(QStringLiteral(TES_POOL_THREAD_REFUSAL), linkFolder);
  ASSERT_FALSE(preloaded.isEmpty()) << "test machinery: no link to the refusal library in a folder without blanks";
  const QString signal = folder.filePath(QStringLiteral("signal"));
  const int threads = test::ProcessorMask::processorsOf(processors);
  QMap<QString, QString> settings{{"DISPLAY", display.name()},
                                  {"QT_QPA_PLATFORM", "xcb"},
                                  {"HOME", folder.path()},
                                  {"XDG_CONFIG_HOME", QString()},
                                  {"XDG_CACHE_HOME", QString()},
                                  {"TES_MEMORY_LIMIT_MB", QString()},
                                  {"VTK_SMP_MAX_THREADS", QString()},
                                  {"VTK_SMP_BACKEND_IN_USE", QString()},
                                  {"LD_PRELOAD", preloaded},
                                  {"TES_POOL_THREADS_ALLOWED", QString::number(threads - 1)},
                                  {"TES_ALL_THREADS_REFUSED_WHILE", signal + QStringLiteral(".full")},
                                  {"TES_PROBE_SDC", QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.sdc")},
                                  {"TES_PROBE_LOAD_FILLED", signal}};
  settings.insert(more);
  ProbeAsUser program(std::nullopt, 0, settings, processors);
  expectDrawnWithTheThreadsOfItsStart(program, signal, [] {}, [&signal] {
    EXPECT_TRUE(QFile::remove(signal + QStringLiteral(".full"))) << "test machinery: " << signal.toStdString();
  });
}

// The pool's workers are the threads its start-up started: where the
// system refuses every thread the pool would start after those, and every
// thread at all while the description is loaded and drawn, the description
// is drawn and the window answers. Without the user's process limit, so
// without root too.
TEST(RunwrightUnderProcessLimits, ThePoolDrawsWithTheThreadsOfTheStartUpAndStartsNoOther) {
  for (const int processors : kProcessorMasks) {
    SCOPED_TRACE(std::to_string(test::ProcessorMask::processorsOf(processors)) + " processors");
    expectDrawnWithEveryLaterThreadRefused(processors, {});
  }
}

// Whatever pool the environment names for VTK's parallel loops, and however
// many threads it asks VTK to plan for, the draw asks the system for no
// thread: VTK's other pools start their own at each loop, and TBB's
// workers beyond the threads of the start-up would be started by TBB.
TEST(RunwrightUnderProcessLimits, WhateverPoolTheEnvironmentNamesTheDrawStartsNoThread) {
  for (const Tessura::test::VtkPoolSetting& setting : Tessura::test::vtkPoolSettingsAUserMayHave()) {
    SCOPED_TRACE(setting.trace());
    expectDrawnWithEveryLaterThreadRefused(2, setting.environment());
  }
}

// The program itself, as a user starts it: too few threads for its
// windows are refused before the first dialog.
TEST(RunwrightUnderProcessLimits, TheProgramRefusesBeforeItsFirstDialog) {
  const std::optional<uid_t> user = test::unusedUserId();
  if (!user) GTEST_SKIP() << kNeedsRoot;
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QMap<QString, QString> settings = test::foldersOfUser(base.filePath(QStringLiteral("user")), *user);
  const QString program = QStringLiteral(TES_RUNWRIGHT_DIR "/runwright");
  if (settings.isEmpty() || !test::othersCanPassTo(program)) GTEST_SKIP() << kUnreachable;
  // A display it must not need: the refusal comes before Qt.
  settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  const test::LimitedRun run = test::runAsUser(program, {}, settings, *user, 3, 30000);
  ASSERT_TRUE(run.ended);
  EXPECT_FALSE(run.crashed) << run.errors.toStdString();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors.toStdString(),
            "Not enough processes: Runwright needs 6 threads, more than the 3 that the user's process limit leaves "
            "it (ulimit -u 3).\n");
}

// The user's other programs may take the room between the fit at start and
// the first window. Every thread Qt and the view need is started and
// checked before the first dialog (the GL driver's first frame would wait
// for render threads that never started; VTK's pool would throw where
// nothing catches it): under the limit filled with room for a few threads
// it ends within a minute naming the limit, in its box where Qt's own
// threads run, and with room its load dialog comes.
TEST(RunwrightUnderProcessLimits, WithTheLimitFilledAfterItsFitItNamesTheLimitOrShowsItsFirstDialog) {
  const std::optional<uid_t> user = test::unusedUserId();
  if (!user) GTEST_SKIP() << kNeedsRoot;
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QMap<QString, QString> settings = test::foldersOfUser(base.filePath(QStringLiteral("user")), *user);
  const QString program = QStringLiteral(TES_RUNWRIGHT_DIR "/runwright");
  if (settings.isEmpty() || !test::othersCanPassTo(program)) GTEST_SKIP() << kUnreachable;
  settings.insert(QStringLiteral("DISPLAY"), display.name());
  settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  settings.insert(QStringLiteral("TES_MEMORY_LIMIT_MB"), QString());
  settings.insert(QStringLiteral("VTK_SMP_MAX_THREADS"), QString());
  // Its own line among what Qt writes about the thread it could not start.
  const QRegularExpression namesTheLimit(
      QStringLiteral("(?m)^Not enough processes: Runwright could not start [^\\n]+: no thread can be started past the "
                     "user's process limit, ulimit -u 60 \\([^\\n]+\\)\\.$"));
  for (const QString& driverThreads : {QString(), QStringLiteral("0")}) {
    settings.insert(QStringLiteral("LP_NUM_THREADS"), driverThreads);
    for (const int room : {0, 1, 2, 3, 5, 50}) {
      SCOPED_TRACE("LP_NUM_THREADS " + driverThreads.toStdString() + ", room for " + std::to_string(room) +
                   " threads beside the main thread");
      const test::StartUnderFilledLimit seen =
          test::startUnderFilledLimit(program, display, settings, *user, 60, room,
                                      QStringLiteral("Load Simulation Description"), QStringLiteral("Tessura Simulator"));
      test::expectWindowOrNamedRefusal(seen, room == 50, namesTheLimit, true);
    }
  }
}

// Past a container's memory limit the kernel ends the process without a
// word: a start under a limit too small for the windows was let through
// (and the run after it). The limit is counted as physical memory is:
// too small for the windows, the program refuses at once naming it; with
// room for the windows, a run too large for what is left is refused in its
// box naming it, and the example runs.
TEST(RunwrightInAContainer, ItsMemoryLimitIsCountedAndNamedAtStartAndForTheRun) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QString error;
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"),
                          folder.filePath(QStringLiteral("receptor_ligand.dbf"))));
  ASSERT_TRUE(test::writeLatticeRunFiles(folder.path(), 60, 8, true, &error)) << error.toStdString();
  const QMap<QString, QString> settings{{"QT_QPA_PLATFORM", "offscreen"},
                                        {"TES_MEMORY_LIMIT_MB", QString()},
                                        {"TES_PROBE_CLOSE", "idle"}};
  QString file;
  const auto probe = [&](const QString& description, long long limit) {
    QMap<QString, QString> with = settings;
    with.insert(QStringLiteral("TES_PROBE_SDC"), description);
    const test::ContainerRun contained = test::runInContainer(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, with, limit);
    file = QString::fromStdString(contained.limitFile);
    return contained;
  };
  const QString example = QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.sdc");
  const QString lattice = folder.filePath(QStringLiteral("lattice.sdc"));

  const test::ContainerRun first = probe(example, 100000000);
  if (!first.skipReason.isEmpty()) GTEST_SKIP() << first.skipReason.toStdString();
  const test::LimitedRun& small = first.run;
  ASSERT_TRUE(small.ended);
  EXPECT_FALSE(small.crashed) << small.errors.toStdString();
  EXPECT_EQ(small.exitCode, 1);
  EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                     QStringLiteral("Not enough memory: Runwright needs about \\d+ MB of memory beside "
                                                    "any run, more than the 100 MB that the container's memory limit "
                                                    "leaves \\(%1 of the process's cgroup: 100 MB\\)\\.\n"))
                                     .arg(QRegularExpression::escape(file)))
                  .match(small.errors)
                  .hasMatch())
      << small.errors.toStdString();
  EXPECT_FALSE(small.output.contains(QStringLiteral("box: "))) << small.output.toStdString();

  const test::LimitedRun tooLarge = probe(lattice, 1000000000).run;
  ASSERT_TRUE(tooLarge.ended);
  EXPECT_FALSE(tooLarge.crashed) << tooLarge.errors.toStdString();
  EXPECT_EQ(tooLarge.exitCode, 1) << tooLarge.errors.toStdString();
  EXPECT_EQ(tooLarge.output.count(QStringLiteral("box: Simulation is too large.|")), 1) << tooLarge.output.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Cannot build the run: the grid of 60 x 60 x 60 cubes.* of memory, more "
                                                "than the [0-9.]+ MB that the container's memory limit leaves this run "
                                                "\\(%1 of the process's cgroup: 1.0 GB; the setting "
                                                "TES_MEMORY_LIMIT_MB replaces the limits\\)")
                                     .arg(QRegularExpression::escape(file)))
                  .match(tooLarge.errors)
                  .hasMatch())
      << tooLarge.errors.toStdString();

  const test::LimitedRun runs = probe(example, 1000000000).run;
  ASSERT_TRUE(runs.ended);
  EXPECT_FALSE(runs.crashed) << runs.errors.toStdString();
  EXPECT_EQ(runs.exitCode, 0) << runs.errors.toStdString();
  EXPECT_TRUE(runs.output.contains(QStringLiteral("box: Really Quit?|"))) << runs.output.toStdString();
}

// Started from a desktop menu, a program's standard error is seen nowhere:
// the program itself says the refusal above in a box on a display too,
// which it waits for, and still ends with exit code 1.
TEST(RunwrightInAContainer, TooSmallForItsWindowsTheProgramSaysSoInABox) {
  const tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  const test::RefusalSeen refused = test::refusedInContainerOnDisplay(
      QStringLiteral(TES_RUNWRIGHT_DIR "/runwright"), display, 100000000LL, QStringLiteral("Tessura Simulator"),
      QStringLiteral(TES_SCREENSHOT_DIR "/runwright_refused_in_a_container.png"));
  if (!refused.skipReason.isEmpty()) GTEST_SKIP() << refused.skipReason.toStdString();
  test::expectRefusedInABox(refused, QStringLiteral("Runwright"));
}

// The container's limit counts what the kernel cannot reclaim, the
// program's anonymous memory; the libraries' file pages, which every
// resident byte counted before, it takes back. In a cgroup of 300 MB the
// example was refused ("37.8 MB ... more than the 11.1 MB that the
// container's memory limit leaves") though it runs with about 150 MB
// charged, and the example's cells in a box of 60 x 50 x 50 were refused at
// 600 MB though they run with about 470 MB charged. Now both run; in 450 MB
// the large box, whose run would pass the limit, is refused in its box.
TEST(RunwrightInAMemoryCgroup, RunsWhatItsLimitHoldsAndRefusesTheRestInItsBox) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kCgroupLimitsSkipReason;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The example with its two cells in a larger box.
  QFile exampleGeometry(QStringLiteral(TES_EXAMPLES_DIR "/two_cells.geo"));
  ASSERT_TRUE(exampleGeometry.open(QIODevice::ReadOnly));
  const QByteArray largeBox = exampleGeometry.readAll()
                                  .replace("<width>34</width>", "<width>60</width>")
                                  .replace("<length>18</length>", "<length>50</length>")
                                  .replace("<height>18</height>", "<height>50</height>");
  QFile geometry(folder.filePath(QStringLiteral("two_cells.geo")));
  ASSERT_TRUE(geometry.open(QIODevice::WriteOnly) && geometry.write(largeBox) == largeBox.size());
  geometry.close();
  for (const char* file : {"receptor_ligand.dbf", "receptor_ligand.sdc"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/") + QLatin1String(file),
                            folder.filePath(QLatin1String(file))));
  const QString example = QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.sdc");
  const QString large = folder.filePath(QStringLiteral("receptor_ligand.sdc"));
  // The windows on the display, the 3-D view drawn by the system's GL driver.
  const QMap<QString, QString> settings{{"QT_QPA_PLATFORM", "xcb"}, {"TES_MEMORY_LIMIT_MB", QString()}};

  const struct {
    const char* name;
    QString description;
    long long limit;
    bool runs;
    QMap<QString, QString> closing;
  } cases[] = {
      // 3 s simulated, then closed.
      {"the example in 300 MB", example, 300000000, true, {{"TES_PROBE_TRACE", "3"}}},
      // Closed while it runs, its grid built and its passes going. It runs in
      // 600 MB too, by a few MB only: the test leaves room for another machine's
      // start-up.
      {"the large box in 640 MB", large, 640000000, true,
       {{"TES_PROBE_CLOSE", "timed"}, {"TES_PROBE_SECONDS", "100000"}, {"TES_PROBE_CLOSE_MS", "4000"}}},
      {"the large box in 450 MB", large, 450000000, false,
       {{"TES_PROBE_CLOSE", "timed"}, {"TES_PROBE_SECONDS", "100000"}, {"TES_PROBE_CLOSE_MS", "4000"}}},
  };
  for (const auto& c : cases) {
    QMap<QString, QString> with = settings;
    with.insert(c.closing);
    with.insert(QStringLiteral("TES_PROBE_SDC"), c.description);
    const test::ContainerRun contained = test::runInMemoryCgroup(QStringLiteral(TES_RUNWRIGHT_PROBE), {}, with,
                                                                 c.limit, 120000);
    if (!contained.skipReason.isEmpty()) GTEST_SKIP() << contained.skipReason.toStdString();
    SCOPED_TRACE(std::string(c.name) + ", charged at most " + std::to_string(contained.peakCharge / 1000000) + " MB");
    const test::LimitedRun& run = contained.run;
    ASSERT_TRUE(run.ended) << "still running after 120 s";
    // Past its limit the kernel ends the program with SIGKILL.
    EXPECT_FALSE(run.crashed) << run.errors.toStdString();
    EXPECT_EQ(run.output.count(QStringLiteral("box: Simulation is too large.|")), c.runs ? 0 : 1)
        << run.output.toStdString();
    if (!c.runs) {
      EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
      EXPECT_TRUE(QRegularExpression(QStringLiteral("Cannot build the run: the grid of 60 x 50 x 50 cubes with 5 "
                                                    "species needs about 453.2 MB of memory, more than the [0-9.]+ MB "
                                                    "that the container's memory limit leaves this run \\(%1 of the "
                                                    "process's cgroup: 450.0 MB")
                                         .arg(QRegularExpression::escape(QString::fromStdString(contained.limitFile))))
                      .match(run.errors)
                      .hasMatch())
          << run.errors.toStdString();
      continue;
    }
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("box: Really Quit?|"))) << run.output.toStdString();
    if (c.closing.contains(QStringLiteral("TES_PROBE_TRACE"))) {
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^trace \\S+ 3 "), QRegularExpression::MultilineOption)
                      .match(run.output)
                      .hasMatch())
          << "no point at 3 s in the time trace:\n"
          << run.output.toStdString();
    }
  }
}

// A limit on a parent cgroup that another program shares: what the other
// holds cannot be seen from inside, and the user gives Runwright the part
// left with TES_MEMORY_LIMIT_MB. The setting bounds all that Runwright holds,
// its windows too: in 400 MB beside 300 MB held, a setting of 100 MB is
// refused at start (it bounded the run alone: the example was admitted, took
// about 148 MB and the kernel ended the other program); in 700 MB beside the
// same, a setting of 400 MB runs the example. The other program survives both.
TEST(RunwrightInAMemoryCgroup, TheSettingBoundsAllItHoldsAndAProgramSharingTheLimitSurvives) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (!test::kDataLimitsReachTheProgram) GTEST_SKIP() << test::kCgroupLimitsSkipReason;
  const struct {
    long long parent;
    const char* setting;
    bool runs;
  } cases[] = {{400000000, "100", false}, {700000000, "400", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("TES_MEMORY_LIMIT_MB=") + c.setting);
    const test::MemoryCgroup parent(c.parent);
    const test::MemoryCgroup other(parent, "other");
    const test::MemoryCgroup runwright(parent, "runwright");
    if (!runwright.skipReason().isEmpty()) GTEST_SKIP() << runwright.skipReason().toStdString();
    const test::MemoryHolder held(other, 300000000);
    ASSERT_TRUE(held.holding()) << "the test's own process could not hold 300 MB in its cgroup";

    test::DataLimitedProcess process(0);
    process.inMemoryCgroup(runwright.processesFile());
    const test::LimitedRun run = test::runStarted(
        process, QStringLiteral(TES_RUNWRIGHT_PROBE), {},
        // Refused, the program's box is not made offscreen: standard error says it.
        {{"QT_QPA_PLATFORM", c.runs ? "xcb" : "offscreen"},
         {"TES_MEMORY_LIMIT_MB", QLatin1String(c.setting)},
         {"TES_PROBE_SDC", QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.sdc")},
         {"TES_PROBE_TRACE", "3"}},
        120000, nullptr);
    ASSERT_TRUE(run.ended) << "still running after 120 s";
    ASSERT_NE(run.exitCode, 125) << "the child cannot join a cgroup of the test's own";
    EXPECT_TRUE(held.alive()) << "the kernel ended the program sharing the limit";
    EXPECT_FALSE(run.crashed) << run.errors.toStdString();
    if (c.runs) {
      EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
      EXPECT_TRUE(run.output.contains(QStringLiteral("box: Really Quit?|"))) << run.output.toStdString();
      continue;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                       QStringLiteral("Not enough memory: Runwright needs about \\d+ MB of memory beside "
                                                      "any run, more than the 100 MB that the setting "
                                                      "TES_MEMORY_LIMIT_MB allows\\.\n")))
                    .match(run.errors)
                    .hasMatch())
        << run.errors.toStdString();
  }
}

// A session bus that took the connection and never answered (a stuck bus
// daemon) held Runwright without a window and without a word for good.
// Now its first dialog comes within seconds, with one line naming the bus
// it goes on without; beside no bus it comes as before.
TEST(RunwrightProgramBesideItsSessionBus, WhereTheBusNeverAnswersItsFirstDialogComesAndTheBusIsNamed) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  tes::test::expectWindowBesideBus(display, QStringLiteral(TES_RUNWRIGHT_DIR "/runwright"), QStringLiteral("Runwright"),
                                   folder.path(), QStringLiteral("Load Simulation Description"));
}

// The children of a "unixexec:" entry's program were left running after
// every start of Runwright, and programs that ignore SIGTERM were ended one
// after another and left running too. Now none is left: the first dialog
// comes and the program uses the working bus after them.
TEST(RunwrightProgramBesideItsSessionBus, WhereBusProgramsStartChildrenAndIgnoreSigtermNoneIsLeft) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  tes::test::expectNoBusProgramLeft(display, QStringLiteral(TES_RUNWRIGHT_DIR "/runwright"),
                                    QStringLiteral("Runwright"), folder.path(),
                                    QStringLiteral("Load Simulation Description"));
}

// A "tcp:" bus was left to libdbus unasked: one on the machine that took
// the connection and never answered held Runwright for 30 s and ended it
// without its first dialog. Now it is asked as a Unix one is.
TEST(RunwrightProgramBesideItsSessionBus, WhereATcpBusNeverAnswersItsFirstDialogComesAndTheBusIsNamed) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const tes::test::ScriptedBus bus(tes::test::BusPlace::Tcp, std::string(), {});
  ASSERT_TRUE(bus.listening()) << "test machinery: no port on loopback for the bus";
  const QString address = QString::fromStdString(bus.address());
  tes::test::expectWindowAndLineBesideBus(
      display, QStringLiteral(TES_RUNWRIGHT_DIR "/runwright"), folder.path(), QStringLiteral("Load Simulation Description"),
      address,
      QStringLiteral("Runwright goes on without the session bus: the bus at %1 (DBUS_SESSION_BUS_ADDRESS) took the "
                     "connection but did not answer within 5 s.")
          .arg(address));
}

// A "unixexec:" entry was left to libdbus unasked: a program named there
// that never answered held Runwright 25 s, and the working bus after it
// was not used. Now the program is started and asked within the check's
// one wait, named, and taken out, and Runwright connects to the working bus.
TEST(RunwrightProgramBesideItsSessionBus, WhereABusProgramNeverAnswersItGoesOnWithTheWorkingBusAfterIt) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const tes::test::RealBus good(folder.filePath(QStringLiteral("good")));
  ASSERT_TRUE(good.failure().isEmpty()) << "test machinery: " << good.failure().toStdString();
  const QString goodAddress = QString::fromStdString(good.address());
  const QString program = QStringLiteral("unixexec:path=sleep,argv1=600");
  tes::test::expectWindowAndLineBesideBus(
      display, QStringLiteral(TES_RUNWRIGHT_DIR "/runwright"), folder.path(),
      QStringLiteral("Load Simulation Description"),
      program + QLatin1Char(';') + goodAddress,
      QStringLiteral("Runwright goes on with the session bus at %1: the bus at %2 (DBUS_SESSION_BUS_ADDRESS) took the "
                     "connection but did not answer within 5 s.")
          .arg(goodAddress, program),
      &good);
}

// The workers of VTK's pool are started with the program's first dialog:
// where the system refuses one, the program ends with its box and the
// refusal naming the pool, never a hang or a signal; where all came, its
// load dialog comes. The system refuses from the first of them on, from the
// last, and none.
TEST(RunwrightUnderProcessLimits, WhereTheSystemRefusesThePoolsThreadsItEndsNamingThem) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const int processors : kProcessorMasks) {
    const int workers = test::ProcessorMask::processorsOf(processors) - 1;
    for (const int allowed : std::set<int>{0, std::max(workers - 1, 0), workers}) {
      SCOPED_TRACE(std::to_string(workers + 1) + " processors, " + std::to_string(allowed) + " of the pool's " +
                   std::to_string(workers) + " threads started");
      const test::StartUnderFilledLimit seen = test::startWithPoolThreadsRefused(
          display, QStringLiteral(TES_RUNWRIGHT_DIR "/runwright"), QStringLiteral(TES_POOL_THREAD_REFUSAL), allowed,
          processors, folder.path(), QStringLiteral("Load Simulation Description"),
          QStringLiteral("Tessura Simulator"));
      if (allowed < workers) {
        test::expectPoolRefusalNamed(seen, QStringLiteral("Runwright"));
      } else {
        EXPECT_TRUE(seen.windowShown) << seen.run.errors.toStdString();
        EXPECT_FALSE(seen.run.crashed) << seen.run.errors.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace Tessura
