#pragma once
// A program refused at start by a limit, as a desktop user meets it: on a
// display of the test's own, its box found by title and answered with
// Return, and how the program ended then.

#include "common/testsupport/limited_process.h"
#include "common/testsupport/own_display.h"
#include "common/testsupport/processor_mask.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace Tessura::test {

struct RefusalSeen {
  QString skipReason;  // empty where the program ran as asked
  bool boxShown = false;
  // Still running while its box was there: it waited for the answer.
  bool waitedForTheBox = false;
  LimitedRun run;
};

// Ends `process` where it still runs (`run.ended` false; with its PID
// namespace, where it has one), else takes how it ended; then what it
// wrote.
inline void finishRun(DataLimitedProcess& process, LimitedRun& run) {
  if (!run.ended) {
    endWithItsPidNamespace(process);
  } else {
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
  }
  run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.errors = QString::fromLocal8Bit(process.readAllStandardError());
}

// Waits up to 30 s for the box whose whole title is `title` from the
// started `process`, keeps a screenshot of it (when `screenshot` is not
// empty), answers it and waits up to 30 s more for the end.
inline RefusalSeen answerRefusalBox(DataLimitedProcess& process, const tes::test::OwnDisplay& display,
                                    const QString& title, const QString& screenshot) {
  RefusalSeen seen;
  if (!process.waitForStarted()) return seen;
  const QString box = display.waitForWindow(title, 30000);
  seen.boxShown = !box.isEmpty();
  if (seen.boxShown) {
    if (!screenshot.isEmpty()) display.screenshot(screenshot);
    seen.waitedForTheBox = !process.waitForFinished(1000);
    display.pressKeys(box, {QStringLiteral("Return")});
  }
  // waitForFinished is false for a process that has already ended.
  seen.run.ended = process.state() == QProcess::NotRunning || process.waitForFinished(30000);
  finishRun(process, seen.run);
  return seen;
}

// `program` in a container whose memory limit is `limitBytes` (see
// runInContainer), on `display` with Qt's X11 platform, the box of its
// refusal answered as answerRefusalBox does; a reason to skip where no
// container can be made, or under the address sanitizer.
inline RefusalSeen refusedInContainerOnDisplay(const QString& program, const tes::test::OwnDisplay& display,
                                               long long limitBytes, const QString& title,
                                               const QString& screenshot) {
  RefusalSeen seen;
  // Whether the box fits in the container's room would be decided by the
  // sanitizer's shadow, which the limit counts as the program's memory.
  if (!kDataLimitsReachTheProgram) {
    seen.skipReason = QString::fromLatin1(kCgroupLimitsSkipReason);
    return seen;
  }
  const std::optional<MemoryCgroupPlace> place = ownMemoryCgroupPlace();
  if (!place) {
    seen.skipReason = QStringLiteral("no cgroup memory hierarchy mounted whole");
    return seen;
  }
  DataLimitedProcess process(0);
  process.inContainerWithMemoryLimit(*place, limitBytes);
  process.setProcessEnvironment(environmentWith(
      {{QStringLiteral("DISPLAY"), display.name()}, {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}}));
  process.start(program, QStringList());
  seen = answerRefusalBox(process, display, title, screenshot);
  if (seen.run.ended && seen.run.exitCode == 126) seen.skipReason = QString::fromLatin1(kNoContainerReason);
  return seen;
}

// `program` on `display` with `settings` added to (or, null, taken from) its
// environment, Qt's X11 platform unless they name another, the box of its
// refusal answered as answerRefusalBox does.
inline RefusalSeen refusedOnDisplay(const QString& program, const tes::test::OwnDisplay& display,
                                    QMap<QString, QString> settings, const QString& title, const QString& screenshot) {
  settings.insert(QStringLiteral("DISPLAY"), display.name());
  if (!settings.contains(QStringLiteral("QT_QPA_PLATFORM")))
    settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  DataLimitedProcess process(0);
  process.setProcessEnvironment(environmentWith(settings));
  process.start(program, QStringList());
  return answerRefusalBox(process, display, title, screenshot);
}

// The refusal of every program whose environment sets the GL driver's
// threads to no whole number, in the words each gives.
inline const char* const kDriverThreadsRefused =
    "The setting LP_NUM_THREADS is \"4abc\", which is not a whole number, 0 or more: it gives the render threads of "
    "the GL driver's pools (for example LP_NUM_THREADS=4). Set it to such a number, or unset it.";

// A refused start's box, which the program waited for, and its end with
// exit code 1 once the box was answered.
inline void expectBoxThenExitCodeOne(const RefusalSeen& refused) {
  const std::string errors = refused.run.errors.toStdString();
  EXPECT_TRUE(refused.boxShown) << errors;
  EXPECT_TRUE(refused.waitedForTheBox) << errors;
  ASSERT_TRUE(refused.run.ended) << "still running after its box was answered";
  EXPECT_FALSE(refused.run.crashed) << errors;
  EXPECT_EQ(refused.run.exitCode, 1);
}

// What a program refused at start for its environment shows: its box, its
// end with exit code 1, and the refusal on standard error.
inline void expectRefusedInABoxWith(const RefusalSeen& refused, const QString& refusal) {
  expectBoxThenExitCodeOne(refused);
  EXPECT_EQ(refused.run.errors, refusal + QLatin1Char('\n'));
}

// What every program refused at start for lack of memory shows: its box,
// which it waits for, and then its end with exit code 1, the refusal
// ("Not enough memory: <program> needs about ...") on standard error.
inline void expectRefusedInABox(const RefusalSeen& refused, const QString& program) {
  const std::string errors = refused.run.errors.toStdString();
  expectBoxThenExitCodeOne(refused);
  EXPECT_TRUE(refused.run.errors.startsWith(QStringLiteral("Not enough memory: ") + program +
                                            QStringLiteral(" needs about ")))
      << errors;
}

// How a program started where the user's other programs had filled the
// process limit after its fit counted the room (startUnseeingOthers).
struct StartUnderFilledLimit {
  bool windowShown = false;  // its first window, which the test closes
  bool boxShown = false;     // its refusal box, answered with Return
  LimitedRun run;
};

// Fills the user's limit of `limit` with processes of the user but for the
// program's main thread and `room` threads more, starts `program` and
// waits up to 60 s for its window (whose whole title matches
// `windowTitle`), its box (`boxTitle`) or its end; the program is killed
// after its window came or when nothing came.
inline StartUnderFilledLimit startUnderFilledLimit(const QString& program, const tes::test::OwnDisplay& display,
                                                   const QMap<QString, QString>& settings, uid_t user, long limit,
                                                   int room, const QString& windowTitle, const QString& boxTitle) {
  StartUnderFilledLimit seen;
  UserProcesses others(user);
  others.fill(limit);
  others.end(1 + room);
  DataLimitedProcess process(0);
  const PidNamespaceEnd ended(process);
  process.setProcessEnvironment(environmentWith(settings));
  startUnseeingOthers(process, program, user, limit);
  seen.windowShown = tes::test::watchForWindow(process, display, windowTitle, boxTitle, &seen.boxShown);
  seen.run.ended = process.state() == QProcess::NotRunning || process.waitForFinished(seen.windowShown ? 0 : 5000);
  finishRun(process, seen.run);
  return seen;
}

// What a program started by startUnderFilledLimit must have done: where the
// room is whole, shown its window; otherwise shown its window or ended with
// exit code 1 and a line of its standard error matching `namesTheLimit`, and
// where `boxWhereQtRan`, shown its box too unless Qt's own threads were the
// ones that could not start.
inline void expectWindowOrNamedRefusal(const StartUnderFilledLimit& seen, bool roomIsWhole,
                                       const QRegularExpression& namesTheLimit, bool boxWhereQtRan) {
  const std::string errors = seen.run.errors.toStdString();
  EXPECT_FALSE(seen.run.crashed) << errors;
  if (roomIsWhole) {
    EXPECT_TRUE(seen.windowShown) << errors;
    return;
  }
  ASSERT_TRUE(seen.windowShown || seen.run.ended) << "neither the window nor an end within a minute: " << errors;
  if (seen.windowShown) return;
  EXPECT_EQ(seen.run.exitCode, 1) << errors;
  EXPECT_TRUE(namesTheLimit.match(seen.run.errors).hasMatch()) << errors;
  // Without Qt's own threads no window of the process can be used.
  if (boxWhereQtRan && !seen.run.errors.contains(QStringLiteral("Qt's"))) {
    EXPECT_TRUE(seen.boxShown) << errors;
  }
}

// `library` as LD_PRELOAD takes it: the loader splits LD_PRELOAD at blanks
// and colons and knows no escape, so a build folder holding one ("/tmp/fresh
// dé/src") is reached through a link in `linkFolder`, a folder of the
// test's own under /tmp. Empty where that link cannot be made.
inline QString preloadable(const QString& library, const QTemporaryDir& linkFolder) {
  if (!library.contains(QLatin1Char(' ')) && !library.contains(QLatin1Char(':'))) return library;
  const QString link = linkFolder.filePath(QFileInfo(library).fileName());
  if (!linkFolder.isValid() || !QFile::link(library, link)) return QString();
  return link;
}

// `program` on `display` with a fresh home in `folder`, on the first
// `processors` processors the test may use (0: all of them), the system
// refusing the threads of VTK's pool once `allowed` of them started (the
// tests' preloaded library `refusal`, TES_POOL_THREAD_REFUSAL), as where the
// user's other programs take the room between the program's count of it
// and the pool's threads: within 60 s its box (`boxTitle`, answered with
// Return) and its end, or its window (`windowTitle`); the program is killed
// after its window came or when nothing came.
inline StartUnderFilledLimit startWithPoolThreadsRefused(const tes::test::OwnDisplay& display, const QString& program,
                                                         const QString& refusal, int allowed, int processors,
                                                         const QString& folder, const QString& windowTitle,
                                                         const QString& boxTitle) {
  StartUnderFilledLimit seen;
  const QTemporaryDir linkFolder(QStringLiteral("/tmp/tes-preload-XXXXXX"));
  const QString preloaded = preloadable(refusal, linkFolder);
  if (preloaded.isEmpty()) {
    ADD_FAILURE() << "test machinery: no link to " << refusal.toStdString() << " in a folder without blanks";
    return seen;
  }
  auto mask = std::make_unique<ProcessorMask>(processors);
  tes::test::ProgramOnDisplay started(display, program, folder, 0,
                                      {{QStringLiteral("LD_PRELOAD"), preloaded},
                                       {QStringLiteral("TES_POOL_THREADS_ALLOWED"), QString::number(allowed)},
                                       {QStringLiteral("VTK_SMP_MAX_THREADS"), QString()}});
  mask.reset();
  if (!started.waitForStarted()) {
    ADD_FAILURE() << "test machinery: " << program.toStdString() << " did not start";
    return seen;
  }
  seen.windowShown = tes::test::watchForWindow(started, display, windowTitle, boxTitle, &seen.boxShown);
  seen.run.ended = started.state() == QProcess::NotRunning || started.waitForFinished(seen.windowShown ? 0 : 5000);
  if (seen.run.ended) {
    seen.run.crashed = started.exitStatus() != QProcess::NormalExit;
    seen.run.exitCode = started.exitCode();
  }
  seen.run.errors = started.errors();
  return seen;
}

// What a program whose pool's threads the system refused must have done:
// ended within the minute with exit code 1, its box shown and the
// refusal naming the pool on standard error; never a hang or a signal.
inline void expectPoolRefusalNamed(const StartUnderFilledLimit& seen, const QString& program) {
  const std::string errors = seen.run.errors.toStdString();
  EXPECT_FALSE(seen.run.crashed) << errors;
  ASSERT_TRUE(seen.run.ended) << "neither its end nor a box within a minute: " << errors;
  EXPECT_EQ(seen.run.exitCode, 1) << errors;
  EXPECT_TRUE(seen.boxShown) << errors;
  EXPECT_TRUE(seen.run.errors.contains(QStringLiteral("Not enough processes: ") + program +
                                       QStringLiteral(" could not start the threads of VTK's pool: ")))
      << errors;
}

}  // namespace Tessura::test
