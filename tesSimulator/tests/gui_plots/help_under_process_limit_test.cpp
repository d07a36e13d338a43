// Help > Contents where the user's other programs hold nearly all that the
// process limit (ulimit -u) allows, then free it: the viewer, which starts
// threads before its window, waited for ever for one that could not start,
// and the launcher took that viewer for a running one at every later
// request, so that help stayed dead for the rest of the session.
#include "tesSimulator/gui/plots/help_launcher.h"

#include "common/testsupport/limited_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

namespace test = Tessura::test;

constexpr int kMostWaitMs = 60000;

// The probe's answer to one Help request; empty where none came within a
// minute.
QByteArray requestHelp(QProcess& probe) {
  probe.write("help\n");
  QByteArray answer;
  QElapsedTimer clock;
  clock.start();
  while (!answer.endsWith('\n') && clock.elapsed() < kMostWaitMs &&
         (probe.bytesAvailable() > 0 || probe.waitForReadyRead(1000)))
    answer += probe.readLine();
  return answer.trimmed();
}

// What the stand-in viewer came to with its threads: its log's line, empty
// where it said nothing within a minute.
QByteArray viewerThreads(const QString& log) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kMostWaitMs) {
    QFile said(log);
    if (said.open(QIODevice::ReadOnly))
      for (const QByteArray& line : said.readAll().split('\n'))
        if (line == "threads started" || line == "waiting for a thread") return line;
    QThread::msleep(50);
  }
  return QByteArray();
}

// Whether the viewer got the page's command within a minute.
bool pageReachedViewer(const QString& log) {
  const QByteArray page = AssistantLauncher::pageCommand(QStringLiteral("node16.html"));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kMostWaitMs) {
    QFile received(log + QStringLiteral(".in"));
    if (received.open(QIODevice::ReadOnly) && received.readAll().contains(page)) return true;
    QThread::msleep(50);
  }
  return false;
}

// The processes and threads of `user` now, which its process limit counts.
long tasksOf(uid_t user) {
  long tasks = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(QStringLiteral("/proc/%1/status").arg(entry));
    if (!status.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> lines = status.readAll().split('\n');
    bool ofUser = false;
    for (const QByteArray& line : lines)
      if (line.startsWith("Uid:")) ofUser = line.simplified().split(' ').value(1) == QByteArray::number(user);
    for (const QByteArray& line : lines)
      if (ofUser && line.startsWith("Threads:")) tasks += line.simplified().split(' ').value(1).toLong();
  }
  return tasks;
}

struct LimitCase {
  const char* what;
  // Threads the user may start beside the probe's while the limit is filled.
  int room;
  // The stand-in viewer's threads before its window.
  int viewerThreads;
  // How the probe's answer to the first request, with the limit filled,
  // begins and ends (between them: the system's reason, in the user's
  // language).
  const char* filledAnswer;
  const char* filledEnding;
};

TEST(HelpUnderProcessLimit, FilledTheRequestNamesTheLimitOrItsViewerIsReplacedFreedTheViewerShowsThePage) {
  const std::optional<uid_t> user = test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  const QString probeProgram = QStringLiteral(TES_HELP_REQUEST_PROBE);
  if (!test::othersCanPassTo(probeProgram) || !test::othersCanPassTo(QStringLiteral(TES_ASSISTANT_STUB)))
    GTEST_SKIP() << "the probe or the stand-in viewer cannot be reached by another user";
  constexpr long kLimit = 40;
  const LimitCase cases[] = {
      {"the room left is too small for the viewer", 3, 5,
       "box: The help viewer could not start: no thread can be started past the user's process limit, ulimit -u 40 (",
       "). Nothing was lost. Try again once the user's other programs hold fewer processes and threads."},
      {"the viewer needs more threads than the room the launcher saw", 6, 8, "viewer", ""},
  };
  for (const LimitCase& limitCase : cases) {
    SCOPED_TRACE(limitCase.what);
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    QMap<QString, QString> settings = test::foldersOfUser(base.filePath(QStringLiteral("user")), *user);
    if (settings.isEmpty()) GTEST_SKIP() << "the test's folders cannot be made for another user";
    const QString log = settings.value(QStringLiteral("HOME")) + QStringLiteral("/viewer.log");
    settings.insert(QStringLiteral("TES_ASSISTANT_STUB_LOG"), log);
    settings.insert(QStringLiteral("TES_ASSISTANT_STUB_THREADS"), QString::number(limitCase.viewerThreads));
    settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    test::DataLimitedProcess probe(0);
    probe.runAsUser(*user, kLimit);
    probe.setProcessEnvironment(test::environmentWith(settings));
    probe.start(probeProgram, QStringList());
    ASSERT_TRUE(probe.waitForStarted()) << probe.errorString().toStdString();
    {
      test::UserProcesses others(*user);
      others.fill(kLimit);
      others.end(limitCase.room);
      ASSERT_LE(kLimit - tasksOf(*user), limitCase.room) << "the test's filling of the user's limit left more room";
      const QByteArray filled = requestHelp(probe);
      EXPECT_TRUE(filled.startsWith(limitCase.filledAnswer)) << filled.toStdString();
      EXPECT_TRUE(filled.trimmed().endsWith(limitCase.filledEnding)) << filled.toStdString();
      // A viewer started is left to meet the limit before the room comes back.
      if (filled.startsWith("viewer ")) {
        ASSERT_EQ(viewerThreads(log), "waiting for a thread") << "the stand-in viewer did not meet the limit";
      }
    }
    // The user's other programs ended: the next request shows the page.
    const QByteArray freed = requestHelp(probe);
    EXPECT_TRUE(freed.startsWith("viewer ")) << freed.toStdString();
    EXPECT_TRUE(pageReachedViewer(log)) << "the page never reached a viewer that could show it";
    probe.closeWriteChannel();
    if (!probe.waitForFinished(kMostWaitMs)) probe.kill();
    probe.waitForFinished();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
  }
}

}  // namespace
