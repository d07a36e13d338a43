// The real Shapewright under data and address-space limits, as `ulimit -d`
// and `ulimit -v` set them, and under the user's process limit (`ulimit
// -u`) and in a memory cgroup whose limit the kernel enforces, on a real
// display with the system's GL driver
// (Xvfb), driven with xdotool: a design of two cells loaded through the
// program's own file dialog and drawn. Without a display these tests are
// skipped.
#include "common/testsupport/limited_process.h"
#include "common/testsupport/own_display.h"
#include "common/testsupport/processor_mask.h"
#include "common/testsupport/refusal_box.h"
#include "common/testsupport/silent_bus.h"
#include "common/testsupport/unnamed_threads.h"
#include "common/testsupport/vtk_pool_settings.h"
#include "shapewright/shapewright_widget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <sys/resource.h>

#include <algorithm>

namespace {

constexpr long kMB = 1000 * 1000 / 1024;  // kB in a megabyte of the messages
// The checkout's path may hold any letter: the literal is UTF-8, as a
// QString reads it.
QString twoCellsDesign() { return QStringLiteral(TES_TEST_SOURCE_DIR "/../../examples/two_cells.geo"); }

// Runs xdotool; its standard output, empty when it failed or took too long.
// On `display` (":<number>"), or on the test's own where it is empty.
void onDisplay(QProcess& process, const QString& display) {
  if (display.isEmpty()) return;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
}

QString xdotool(const QStringList& arguments, int timeoutMs = 20000, const QString& display = QString()) {
  QProcess tool;
  onDisplay(tool, display);
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(timeoutMs)) {
    tool.kill();
    tool.waitForFinished();
    return QString();
  }
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return QString();
  return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// Where the Load button lies in the program's window: the window made
// here, at the size the program opens it, has the same layout.
QPoint loadButtonInWindow() {
  ShapewrightWidget window(nullptr);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return QPoint();
  const QPushButton* load = window.loadButton();
  return load->mapTo(&window, load->rect().center());
}

// The share of the middle of the 3-D view (the window's right part) that
// is drawn in other colours than its background, as the screen shows it.
double drawnShareOfView(const QString& windowId, const QString& screenshot, const QString& display) {
  QProcess grab;
  onDisplay(grab, display);
  grab.start(QStringLiteral("import"), {QStringLiteral("-window"), windowId, screenshot});
  if (!grab.waitForFinished(20000) || grab.exitCode() != 0) return 0;
  const QImage image(screenshot);
  if (image.isNull()) return 0;
  QHash<QRgb, int> counts;
  int pixels = 0;
  for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
    for (int x = image.width() * 5 / 8; x < image.width() * 7 / 8; ++x, ++pixels) ++counts[image.pixel(x, y)];
  int background = 0;
  for (const int count : counts) background = std::max(background, count);
  return pixels == 0 ? 0 : 1.0 - static_cast<double>(background) / pixels;
}

// The program started under the limit (kB, 0 for none), its window found,
// two_cells.geo loaded through its dialog and drawn.
struct Session {
  Tessura::test::MemoryPeaks peaks;
  bool windowShown = false;
  bool loaded = false;
  // The load dialog was still there half a minute after the typed name's
  // Return.
  bool dialogLeftOpen = false;
  double drawnShare = 0;  // of the view once the design was loaded
  int othersStarted = 0;  // processes that filled the user's limit after start
  // The program's threads without a name of their own (the main thread, the
  // workers of VTK's pool) once its window came, and once the design was
  // drawn.
  std::set<QString> unnamedAtWindow;
  std::set<QString> unnamedOnceDrawn;
  Tessura::test::LimitedRun run;

  // Why the design may not be there: the load dialog where it stayed
  // open, and what the program wrote on standard error.
  std::string said() const {
    return (dialogLeftOpen ? std::string("the load dialog stayed open after the typed name's Return; ") : std::string()) +
           run.errors.toStdString();
  }
};

// The program as a user of the test's own, held to a limit on that user's
// processes and threads (ulimit -u), with folders it may write.
struct AsUser {
  uid_t user = 0;
  long processLimit = 0;
  QMap<QString, QString> settings;  // null values are taken away
  QString folder;  // its own, where it starts and the design lies
  QString design;  // the design's file name there
  // The user's other programs take the rest of the limit once the window
  // is there, before the design is loaded.
  bool filledAfterStart = false;
};

// On `display`, a display of the test's own: no other test's windows take
// the keys typed there. With `cgroup`, the program runs in that memory
// cgroup.
// `more` settings are added to (null values: taken from) its environment.
// With `madeOnceTheWindowCame`, that file is made once the window came and
// its threads were looked at (the preloaded refusal's switch), after the
// program was left alone for `idleMs`.
Session startAndLoad(int resource, long limitKb, const QPoint& loadButton, const QString& screenshot,
                     const tes::test::OwnDisplay& display, const AsUser* asUser = nullptr,
                     const Tessura::test::MemoryCgroup* cgroup = nullptr, const QMap<QString, QString>& more = {},
                     const QString& madeOnceTheWindowCame = QString(), int idleMs = 0) {
  Session session;
  Tessura::test::DataLimitedProcess process(limitKb, resource);
  if (cgroup != nullptr) process.inMemoryCgroup(cgroup->processesFile());
  // The program's own file dialog, which xdotool can type into.
  QMap<QString, QString> settings{
      {"QT_QPA_PLATFORM", "xcb"}, {"QT_QPA_PLATFORMTHEME", QString()}, {"DISPLAY", display.name()}};
  if (asUser != nullptr) {
    process.runAsUser(asUser->user, asUser->processLimit);
    settings.insert(asUser->settings);
    // The file dialog opens there: a short name to type, in a folder the
    // user may list.
    process.setWorkingDirectory(asUser->folder);
  }
  // The dialog opens in the working folder: a short name to type there, as
  // keys typed on a loaded machine come slowly and the dialog's completer
  // works through every one of them.
  QTemporaryDir ownFolder;
  // The view's share is measured on screenshots of this session's own:
  // tests that run at once may be given the same name for theirs.
  const QTemporaryDir ownShots;
  if (!ownShots.isValid()) return session;
  QString design = QStringLiteral("two_cells.geo");
  if (asUser != nullptr) {
    design = asUser->design;
  } else if (!ownFolder.isValid() || !QFile::copy(twoCellsDesign(), ownFolder.filePath(design))) {
    return session;
  } else {
    process.setWorkingDirectory(ownFolder.path());
  }
  settings.insert(more);
  const QProcessEnvironment environment = Tessura::test::environmentWith(settings);
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), QStringList());
  if (!process.waitForStarted()) return session;
  const QString pid = QString::number(process.processId());
  // Read every few milliseconds while the steps below wait.
  QThread* reader = QThread::create([&session, &process, pid] {
    while (process.state() != QProcess::NotRunning && !QThread::currentThread()->isInterruptionRequested()) {
      session.peaks.read(pid.toLongLong());
      QThread::msleep(5);
    }
  });
  reader->start();
  // Looked for as long as the program is there: one refused ends at once.
  QString window;
  QElapsedTimer waited;
  waited.start();
  while (window.isEmpty() && !process.waitForFinished(200) && waited.elapsed() < 30000)
    window = display.waitForWindow(QStringLiteral("shapewright"), 1);
  session.windowShown = !window.isEmpty() && !process.waitForFinished(2000);
  if (session.windowShown) session.unnamedAtWindow = Tessura::test::unnamedThreads(process.processId());
  if (session.windowShown) process.waitForFinished(idleMs);
  if (session.windowShown && !madeOnceTheWindowCame.isEmpty()) {
    QFile made(madeOnceTheWindowCame);
    EXPECT_TRUE(made.open(QIODevice::WriteOnly)) << "test machinery: " << madeOnceTheWindowCame.toStdString();
  }
  std::unique_ptr<Tessura::test::UserProcesses> others;
  if (session.windowShown && asUser != nullptr && asUser->filledAfterStart) {
    others = std::make_unique<Tessura::test::UserProcesses>(asUser->user);
    session.othersStarted = others->fill(asUser->processLimit);
  }
  if (session.windowShown) {
    display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(loadButton.x()),
                     QString::number(loadButton.y()), QStringLiteral("click"), QStringLiteral("1")});
    const QString dialog = display.waitForWindow(QStringLiteral("Load geometry"));
    if (!dialog.isEmpty()) {
      // The name is typed once the dialog has the focus (keys before that
      // go elsewhere), once, and taken with Return. A second try in the
      // same dialog would not open the file: once a typed name was
      // cleared, the file name field's completion list takes the Return
      // of the name typed again and empties the field.
      display.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
      display.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), design});
      display.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
      QElapsedTimer answering;
      answering.start();
      bool dialogShown = true;
      while (dialogShown && answering.elapsed() < 30000 && !process.waitForFinished(500))
        dialogShown = !display.waitForWindow(QStringLiteral("Load geometry"), 1).isEmpty();
      session.dialogLeftOpen = dialogShown && process.state() != QProcess::NotRunning;
      // Loaded and drawn: the view has its cells, and the program is still
      // there. On a loaded machine the drawing takes its time: looked at
      // again until the cells are there or half a minute has passed.
      session.loaded = !session.dialogLeftOpen && !process.waitForFinished(500);
      QElapsedTimer drawing;
      drawing.start();
      while (session.loaded) {
        session.drawnShare = drawnShareOfView(window, ownShots.filePath(QStringLiteral("view.png")), display.name());
        if (session.drawnShare > 0.15) {
          session.unnamedOnceDrawn = Tessura::test::unnamedThreads(process.processId());
          break;
        }
        if (drawing.elapsed() > 30000) break;
        session.loaded = !process.waitForFinished(1000);
      }
      QFile::remove(screenshot);
      QFile::copy(ownShots.filePath(QStringLiteral("view.png")), screenshot);
    }
  }
  // Where the design was not drawn, the whole display shows why (a dialog
  // still open, a box).
  if (session.windowShown && session.drawnShare <= 0.15) {
    QProcess grab;
    onDisplay(grab, display.name());
    grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                          QString(screenshot).replace(QStringLiteral(".png"), QStringLiteral("_display.png"))});
    grab.waitForFinished(20000);
  }
  const bool endedByItself = process.state() == QProcess::NotRunning || process.waitForFinished(2000);
  if (!endedByItself) {
    process.kill();
    process.waitForFinished();
  }
  reader->requestInterruption();
  reader->wait();
  delete reader;
  session.run.ended = endedByItself;
  session.run.crashed = endedByItself && process.exitStatus() != QProcess::NormalExit;
  session.run.exitCode = process.exitCode();
  session.run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
  session.run.errors = QString::fromLocal8Bit(process.readAllStandardError());
  return session;
}

// The program's need is measured here on this machine, without a limit:
// its window with two cells loaded and drawn. Under a limit clearly below it
// the program refuses before its window, with exit code 1 and the limit
// named on standard error and in a box (where it started, it crashed in the GL
// driver or in VTK, or hung in the GL driver under the view's drawing). A
// limit comfortably above it lets it load and draw the design.
TEST(ShapewrightUnderMemoryLimits, RefusesToStartBelowItsNeedAndDrawsAboveIt) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (!Tessura::test::kDataLimitsReachTheProgram) GTEST_SKIP() << Tessura::test::kDataLimitsSkipReason;
  if (xdotool({QStringLiteral("version")}).isEmpty()) GTEST_SKIP() << "needs xdotool";
  const QPoint loadButton = loadButtonInWindow();
  ASSERT_FALSE(loadButton.isNull());
  const QString shots = QStringLiteral(TES_SCREENSHOT_DIR "/shapewright_under_limit_%1.png");
  const tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);

  const Session unlimited =
      startAndLoad(RLIMIT_DATA, 0, loadButton, shots.arg(QStringLiteral("none")), display);
  ASSERT_TRUE(unlimited.loaded) << unlimited.said();
  // The two cells fill a third of it; the empty view has only its axes.
  ASSERT_GT(unlimited.drawnShare, 0.15) << "the design was not drawn";
  const Tessura::test::MemoryPeaks& need = unlimited.peaks;
  const auto scaled = [](long kb, double factor) { return static_cast<long>(static_cast<double>(kb) * factor); };

  const struct {
    const char* name;
    int resource;
    long limitKb;
    bool starts;
  } cases[] = {
      {"-d 0.8 of the need", RLIMIT_DATA, scaled(need.data, 0.8), false},
      {"-v 0.8 of the need", RLIMIT_AS, scaled(need.addressSpace, 0.8), false},
      // Two and a half times: on one core the allowance lies up to 1.7 times
      // above the need (the line through the measures on more cores).
      {"-d 2.5 times the need", RLIMIT_DATA, scaled(need.data, 2.5), true},
      {"-v 2.5 times the need", RLIMIT_AS, scaled(need.addressSpace, 2.5), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", need " + std::to_string(need.data / kMB) + " MB of data, " +
                 std::to_string(need.addressSpace / kMB) + " MB of address space");
    const QString shot = shots.arg(QString::fromLatin1(c.name).replace(' ', '_'));
    if (!c.starts) {
      // Said in a box as well, which the program waits for: started from a
      // desktop menu, standard error is seen nowhere.
      Tessura::test::DataLimitedProcess process(c.limitKb, c.resource);
      process.setProcessEnvironment(Tessura::test::environmentWith(
          {{"QT_QPA_PLATFORM", "xcb"}, {"QT_QPA_PLATFORMTHEME", QString()}, {"DISPLAY", display.name()}}));
      process.start(QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), QStringList());
      const Tessura::test::RefusalSeen refused =
          Tessura::test::answerRefusalBox(process, display, QStringLiteral("Tessura Shapewright"), shot);
      const Tessura::test::LimitedRun& run = refused.run;
      const std::string errors = run.errors.toStdString();
      EXPECT_TRUE(refused.boxShown) << errors;
      EXPECT_TRUE(refused.waitedForTheBox) << errors;
      ASSERT_TRUE(run.ended);
      EXPECT_FALSE(run.crashed) << errors;
      EXPECT_EQ(run.exitCode, 1) << errors;
      EXPECT_TRUE(run.errors.startsWith(QStringLiteral("Not enough memory: Shapewright needs about "))) << errors;
      const QString limitText = QStringLiteral(" of %3, more than the %1 MB that the process's %2.\n")
                                    .arg(c.limitKb * 1024 / 1000000)
                                    .arg(c.resource == RLIMIT_AS
                                             ? QStringLiteral("address-space limit allows (ulimit -v)")
                                             : QStringLiteral("data-size limit allows (ulimit -d)"))
                                    .arg(c.resource == RLIMIT_AS ? QStringLiteral("address space")
                                                                 : QStringLiteral("data memory"));
      EXPECT_TRUE(run.errors.endsWith(limitText)) << errors;
      continue;
    }
    const Session limited = startAndLoad(c.resource, c.limitKb, loadButton, shot, display);
    const std::string errors = limited.said();
    EXPECT_TRUE(limited.windowShown) << errors;
    EXPECT_TRUE(limited.loaded) << errors;
    EXPECT_GT(limited.drawnShare, 0.15) << "the design was not drawn";
    EXPECT_FALSE(limited.run.ended) << "ended by itself: " << errors;
  }
}

// A container's memory limit counts what the kernel cannot reclaim, the
// program's anonymous memory, not the libraries' file pages: in a cgroup of
// 150 MB Shapewright refused to start ("needs about 232 MB"), though it
// draws the design with about 75 MB of anonymous memory. Now it starts and
// draws it there, and the kernel does not end it.
TEST(ShapewrightInAMemoryCgroup, DrawsTheDesignIn150MB) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (!Tessura::test::kDataLimitsReachTheProgram) GTEST_SKIP() << Tessura::test::kCgroupLimitsSkipReason;
  if (xdotool({QStringLiteral("version")}).isEmpty()) GTEST_SKIP() << "needs xdotool";
  const Tessura::test::MemoryCgroup cgroup(150000000LL);
  if (!cgroup.skipReason().isEmpty()) GTEST_SKIP() << cgroup.skipReason().toStdString();
  const tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  const QPoint loadButton = loadButtonInWindow();
  ASSERT_FALSE(loadButton.isNull());

  const Session contained =
      startAndLoad(RLIMIT_DATA, 0, loadButton, QStringLiteral(TES_SCREENSHOT_DIR "/shapewright_in_cgroup_150MB.png"),
                   display, nullptr, &cgroup);
  const std::string errors = contained.said();
  SCOPED_TRACE("charged at most " + std::to_string(cgroup.peakCharge() / 1000000) + " MB");
  EXPECT_TRUE(contained.windowShown) << errors;
  EXPECT_TRUE(contained.loaded) << errors;
  EXPECT_GT(contained.drawnShare, 0.15) << "the design was not drawn";
  // Still there until the test ended it: not refused, not ended by the kernel.
  EXPECT_FALSE(contained.run.ended) << "ended by itself: " << errors;
}

// Under a small `ulimit -u` Shapewright draws the design with the threads it
// can get, its work spread over fewer cores, and below the threads of one
// core it refuses before any window, naming the limit. The limit counts
// every process of the user, so the program runs as a user of the test's
// own, which needs root.
TEST(ShapewrightUnderProcessLimits, DrawsWithTheThreadsItCanGetOrRefusesAtStartNamingTheLimit) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (xdotool({QStringLiteral("version")}).isEmpty()) GTEST_SKIP() << "needs xdotool";
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  // A display of its own: the clicks of other tests' programs on the
  // shared one would meet its window.
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString folder = base.filePath(QStringLiteral("user"));
  AsUser asUser;
  asUser.user = *user;
  asUser.settings = Tessura::test::foldersOfUser(folder, *user);
  if (asUser.settings.isEmpty() || !Tessura::test::othersCanPassTo(QStringLiteral(TES_SHAPEWRIGHT_PROGRAM)))
    GTEST_SKIP() << "the test's folders or the program cannot be reached by another user";
  asUser.settings.insert(QStringLiteral("DISPLAY"), display.name());
  asUser.settings.insert(QStringLiteral("LP_NUM_THREADS"), QString());
  asUser.settings.insert(QStringLiteral("VTK_SMP_MAX_THREADS"), QString());
  asUser.folder = folder;
  ASSERT_FALSE(Tessura::test::copyForUser(twoCellsDesign(), folder, *user).isEmpty());
  asUser.design = QStringLiteral("two_cells.geo");
  const QPoint loadButton = loadButtonInWindow();
  ASSERT_FALSE(loadButton.isNull());
  const QString shots = QStringLiteral(TES_SCREENSHOT_DIR "/shapewright_under_process_limit_%1.png");

  // Under 40 the user's other programs take the rest once the window is
  // there: the pools its drawing needs started with the window, and the
  // design is drawn (its file dialog, whose reader Qt cannot start then,
  // lists no files but takes the typed name).
  for (const auto& [limit, filled] : {std::pair{4L, false}, std::pair{5L, false}, std::pair{12L, false},
                                      std::pair{24L, false}, std::pair{40L, true}}) {
    SCOPED_TRACE("ulimit -u " + std::to_string(limit) + (filled ? ", filled after start" : ""));
    asUser.processLimit = limit;
    asUser.filledAfterStart = filled;
    const Session limited = startAndLoad(RLIMIT_DATA, 0, loadButton, shots.arg(limit), display, &asUser);
    const std::string errors = limited.said();
    if (limit < 5) {
      ASSERT_TRUE(limited.run.ended);
      EXPECT_FALSE(limited.run.crashed) << errors;
      EXPECT_EQ(limited.run.exitCode, 1) << errors;
      EXPECT_FALSE(limited.windowShown);
      EXPECT_EQ(errors, "Not enough processes: Shapewright needs 5 threads, more than the " + std::to_string(limit) +
                            " that the user's process limit leaves it (ulimit -u " + std::to_string(limit) + ").\n");
      continue;
    }
    EXPECT_TRUE(limited.windowShown) << errors;
    if (filled) {
      EXPECT_GT(limited.othersStarted, 0);
    }
    EXPECT_TRUE(limited.loaded) << errors;
    EXPECT_GT(limited.drawnShare, 0.15) << "the design was not drawn: " << errors;
    EXPECT_FALSE(limited.run.ended) << "ended by itself: " << errors;
  }
}

// The user's other programs may take the room between the fit at start and
// the first window. Qt's session-bus thread (asked for by the first
// widget's accessibility), the GL driver's render threads (its first frame
// waits for them) and VTK's pool are started and checked before its window:
// under the limit filled with room for a few threads it ends within a minute
// naming the limit, in its box where Qt's own threads run, and with room its
// window comes; with the driver drawing on the calling thread too.
TEST(ShapewrightUnderProcessLimits, WithTheLimitFilledAfterItsFitItNamesTheLimitOrShowsItsWindow) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  QMap<QString, QString> settings = Tessura::test::foldersOfUser(base.filePath(QStringLiteral("user")), *user);
  if (settings.isEmpty() || !Tessura::test::othersCanPassTo(QStringLiteral(TES_SHAPEWRIGHT_PROGRAM)))
    GTEST_SKIP() << "the test's folders or the program cannot be reached by another user";
  settings.insert(QStringLiteral("DISPLAY"), display.name());
  settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  settings.insert(QStringLiteral("VTK_SMP_MAX_THREADS"), QString());
  // Its own line among what Qt writes about the thread it could not start.
  const QRegularExpression namesTheLimit(
      QStringLiteral("(?m)^Not enough processes: Shapewright could not start [^\\n]+: no thread can be started past the "
                     "user's process limit, ulimit -u 60 \\([^\\n]+\\)\\.$"));
  for (const QString& driverThreads : {QString(), QStringLiteral("0")}) {
    settings.insert(QStringLiteral("LP_NUM_THREADS"), driverThreads);
    for (const int room : {0, 1, 2, 3, 5, 50}) {
      SCOPED_TRACE("LP_NUM_THREADS " + driverThreads.toStdString() + ", room for " + std::to_string(room) +
                   " threads beside the main thread");
      const Tessura::test::StartUnderFilledLimit seen = Tessura::test::startUnderFilledLimit(
          QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), display, settings, *user, 60, room,
          QStringLiteral("shapewright"), QStringLiteral("Tessura Shapewright"));
      Tessura::test::expectWindowOrNamedRefusal(seen, room == 50, namesTheLimit, true);
    }
  }
}

// A session bus that took the connection and never answered (a stuck bus
// daemon) held Shapewright without a window and without a word for good.
// Now its window comes within seconds, with one line naming the bus it
// goes on without; beside no bus it comes as before.
TEST(ShapewrightProgram, BesideASessionBusThatNeverAnswersItsWindowComesAndTheBusIsNamed) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  tes::test::expectWindowBesideBus(display, QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), QStringLiteral("Shapewright"),
                                   folder.path(), QStringLiteral("shapewright"));
}

// The children of a "unixexec:" entry's program were left running after
// every start of Shapewright, and programs that ignore SIGTERM were ended
// one after another and left running too. Now none is left: the window
// comes and the program uses the working bus after them.
TEST(ShapewrightProgram, BesideBusProgramsThatStartChildrenAndIgnoreSigtermNoneIsLeft) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  tes::test::expectNoBusProgramLeft(display, QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), QStringLiteral("Shapewright"),
                                    folder.path(), QStringLiteral("shapewright"));
}

// A bus that took the connection and sent a line that is no reply of the
// authentication, or bytes without a line end, counted as one that
// answered: libdbus then waited on it, and Shapewright ended after 30 s
// without a window. Now such a bus is named and the program goes on
// without it.
TEST(ShapewrightProgram, BesideABusWhoseAnswerIsNoWholeReplyLineItsWindowComesAndTheBusIsNamed) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the buses' sockets are made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* socket;
    const char* answer;
    const char* why;
  };
  const Case cases[] = {
      {"garbage", "HELLO THERE\r\n", "took the connection but answered with a line that is no reply of the authentication"},
      {"no-line-end", "OK 0123456789abcdef0123456789abcdef", "took the connection but sent no whole line within 5 s"},
  };
  for (const Case& c : cases) {
    const tes::test::ScriptedBus bus(tes::test::BusPlace::UnixPath,
                                     folder.filePath(QLatin1String(c.socket)).toStdString(), {c.answer});
    ASSERT_TRUE(bus.listening()) << "test machinery: no socket for the bus";
    const QString address = QString::fromStdString(bus.address());
    tes::test::expectWindowAndLineBesideBus(
        display, QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), folder.path(), QStringLiteral("shapewright"), address,
        QStringLiteral("Shapewright goes on without the session bus: the bus at %1 (DBUS_SESSION_BUS_ADDRESS) %2.")
            .arg(address, QLatin1String(c.why)));
  }
}

// Where no address is set, libdbus connects to the socket "bus" in
// XDG_RUNTIME_DIR: a stuck bus there held Shapewright 25 s unasked, and so
// did it where the check had taken the same bus out of the address (the
// address unset sent libdbus back to it). Now it is asked as an address's
// entry is, named, and libdbus is told to go on without a bus.
TEST(ShapewrightProgram, WithNoAddressAndAStuckBusInItsRuntimeFolderItsWindowComesAndTheBusIsNamed) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  // Short: the bus's socket is made in it.
  QTemporaryDir folder(QStringLiteral("/tmp/busXXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const QString runtime = folder.filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkdir(runtime) && QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner));
  const tes::test::SilentBus stuck(runtime);
  ASSERT_TRUE(stuck.listening()) << "test machinery: no socket for the stuck bus";
  const QString expected =
      QStringLiteral("Shapewright goes on without the session bus: the bus at %1 (XDG_RUNTIME_DIR) took the connection "
                     "but did not answer within 5 s.")
          .arg(stuck.address());
  for (const QString& unset : {QString(), QStringLiteral("")}) {
    SCOPED_TRACE(unset.isNull() ? "no address" : "an empty address");
    const tes::test::StartBesideBus seen = tes::test::startBesideBus(
        display, QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), folder.path(), QStringLiteral("shapewright"),
        {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), unset}, {QStringLiteral("XDG_RUNTIME_DIR"), runtime}});
    EXPECT_TRUE(seen.windowShown) << seen.howItEnded.toStdString() << ": " << seen.errors.toStdString();
    EXPECT_TRUE(seen.errors.split(QLatin1Char('\n')).contains(expected))
        << "expected the line\n" << expected.toStdString() << "\nin\n" << seen.errors.toStdString();
  }
}

// The processor masks the program is tried under: one, two and six
// processors, and all the test may use.
constexpr int kProcessorMasks[] = {1, 2, 6, 0};

// The workers of VTK's pool are started with the program's window: where
// the system refuses one, the program ends with its box and the refusal
// naming the pool, never a hang or a signal; where all came, its window
// comes. The system refuses from the first of them on, from the last, and
// none.
TEST(ShapewrightUnderProcessLimits, WhereTheSystemRefusesThePoolsThreadsItEndsNamingThem) {
  tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const int processors : kProcessorMasks) {
    const int workers = Tessura::test::ProcessorMask::processorsOf(processors) - 1;
    for (const int allowed : std::set<int>{0, std::max(workers - 1, 0), workers}) {
      SCOPED_TRACE(std::to_string(workers + 1) + " processors, " + std::to_string(allowed) + " of the pool's " +
                   std::to_string(workers) + " threads started");
      const Tessura::test::StartUnderFilledLimit seen = Tessura::test::startWithPoolThreadsRefused(
          display, QStringLiteral(TES_SHAPEWRIGHT_PROGRAM), QStringLiteral(TES_POOL_THREAD_REFUSAL), allowed,
          processors, folder.path(), QStringLiteral("shapewright"), QStringLiteral("Tessura Shapewright"));
      if (allowed < workers) {
        Tessura::test::expectPoolRefusalNamed(seen, QStringLiteral("Shapewright"));
      } else {
        EXPECT_TRUE(seen.windowShown) << seen.run.errors.toStdString();
        EXPECT_FALSE(seen.run.crashed) << seen.run.errors.toStdString();
      }
    }
  }
}

// Shapewright under `processors` of the test's processors with `more`
// settings, the system refusing every thread of VTK's pool beyond those its
// start-up starts (TES_POOL_THREAD_REFUSAL), and every thread at all once
// its window came: it builds its view of a design loaded through its
// dialog (whose reader Qt cannot start then: it lists no file and takes
// the typed name),
// draws it and runs on. No thread without a name of its own came between
// its window and the draw; one of the window's that ended meanwhile is
// named, not counted. The view as drawn is kept in `screenshot`, a name
// under the build's screenshot folder. Before the refusals begin, the
// program is left alone for `idleMs`, as a user who pauses leaves it.
void expectDrawnWithTheThreadsOfItsStart(int processors, const QMap<QString, QString>& more,
                                         const QString& screenshot, int idleMs = 0) {
  const tes::test::OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  const QPoint loadButton = loadButtonInWindow();
  ASSERT_FALSE(loadButton.isNull());
  const QTemporaryDir linkFolder(QStringLiteral("/tmp/tes-preload-XXXXXX"));
  const QString preloaded = Tessura::test::preloadable(QStringLiteral(TES_POOL_THREAD_REFUSAL), linkFolder);
  ASSERT_FALSE(preloaded.isEmpty()) << "test machinery: no link to the refusal library in a folder without blanks";
  const QTemporaryDir switches;
  ASSERT_TRUE(switches.isValid());
  const QString everyThreadRefused = switches.filePath(QStringLiteral("every-thread-refused"));
  const Tessura::test::ProcessorMask mask(processors);
  QMap<QString, QString> settings{
      {QStringLiteral("LD_PRELOAD"), preloaded},
      {QStringLiteral("TES_POOL_THREADS_ALLOWED"), QString::number(mask.processors() - 1)},
      {QStringLiteral("TES_ALL_THREADS_REFUSED_WHILE"), everyThreadRefused},
      {QStringLiteral("VTK_SMP_MAX_THREADS"), QString()},
      {QStringLiteral("VTK_SMP_BACKEND_IN_USE"), QString()}};
  settings.insert(more);
  const Session drawn = startAndLoad(RLIMIT_DATA, 0, loadButton, QStringLiteral(TES_SCREENSHOT_DIR "/") + screenshot,
                                     display, nullptr, nullptr, settings, everyThreadRefused, idleMs);
  const std::string errors = drawn.said();
  EXPECT_TRUE(drawn.windowShown) << errors;
  EXPECT_TRUE(drawn.loaded) << errors;
  EXPECT_GT(drawn.drawnShare, 0.15) << "the design was not drawn: " << errors;
  // The second look is taken once the design is drawn: without it there is
  // nothing to compare.
  if (drawn.unnamedOnceDrawn.empty()) return;
  const Tessura::test::UnnamedThreadChanges changes =
      Tessura::test::unnamedThreadChanges(drawn.unnamedAtWindow, drawn.unnamedOnceDrawn);
  EXPECT_TRUE(changes.started.empty()) << "threads without a name started between the window and the draw: "
                                       << Tessura::test::UnnamedThreadChanges::listed(changes.started);
  if (!changes.ended.empty()) {
    const std::string ended = Tessura::test::UnnamedThreadChanges::listed(changes.ended);
    std::printf("Threads without a name of the window that ended before the draw: %s\n", ended.c_str());
    ::testing::Test::RecordProperty("unnamed_threads_ended", ended);
  }
  EXPECT_FALSE(drawn.run.ended) << "ended by itself: " << errors;
}

// The pool's workers are the threads its start-up started, under each
// processor mask.
TEST(ShapewrightUnderProcessLimits, ThePoolDrawsWithTheThreadsOfTheStartUpAndStartsNoOther) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (xdotool({QStringLiteral("version")}).isEmpty()) GTEST_SKIP() << "needs xdotool";
  for (const int processors : kProcessorMasks) {
    SCOPED_TRACE(std::to_string(Tessura::test::ProcessorMask::processorsOf(processors)) + " processors");
    expectDrawnWithTheThreadsOfItsStart(
        processors, {},
        QStringLiteral("shapewright_pool_on_%1_processors.png").arg(Tessura::test::ProcessorMask::processorsOf(processors)));
  }
}

// Whatever pool the environment names for VTK's parallel loops, and however
// many threads it asks VTK to plan for, the draw asks the system for no
// thread: VTK's other pools start their own at each loop, and TBB's
// workers beyond the threads of the start-up would be started by TBB.
TEST(ShapewrightUnderProcessLimits, WhateverPoolTheEnvironmentNamesTheDrawStartsNoThread) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (xdotool({QStringLiteral("version")}).isEmpty()) GTEST_SKIP() << "needs xdotool";
  int settingNumber = 0;
  for (const Tessura::test::VtkPoolSetting& setting : Tessura::test::vtkPoolSettingsAUserMayHave()) {
    SCOPED_TRACE(setting.trace());
    expectDrawnWithTheThreadsOfItsStart(2, setting.environment(),
                                        QStringLiteral("shapewright_pool_setting_%1.png").arg(++settingNumber));
  }
}

// Threads that end when idle (a pool's workers that expire) and are asked
// for again at the next draw would fail a user near the process limit who
// paused: the program left alone for longer than such a pool keeps an idle
// worker (Qt's keeps one 30 s) draws the design loaded then as at once,
// with every thread start refused from the load on.
TEST(ShapewrightUnderProcessLimits, LeftAloneForHalfAMinuteItDrawsWithTheThreadsItHad) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X display (xvfb-run)";
  if (xdotool({QStringLiteral("version")}).isEmpty()) GTEST_SKIP() << "needs xdotool";
  expectDrawnWithTheThreadsOfItsStart(2, {}, QStringLiteral("shapewright_pool_after_a_pause.png"), 35000);
}

}  // namespace
