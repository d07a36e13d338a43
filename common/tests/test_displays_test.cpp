// The X servers the tests run on: `cmake/with_x_server` (under which
// `./dev test` runs every test, and the small-screen tests run) and a test's
// own display (OwnDisplay). A display that resets when its last client
// leaves refuses the clients that connect meanwhile, and one that another
// server can take loses its socket: either makes a test fail for the
// machinery, which a user cannot tell from a fault of the programs.
#include "common/testsupport/own_display.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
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
// another server or tool to mistake for a display in use.
TEST_P(TestDisplays, LeaveNeitherLockNorSocket) {
  const Outcome outcome = GetParam().run(QStringLiteral("true"));
  ASSERT_FALSE(outcome.display.isEmpty()) << outcome.output.toStdString();
  const QString number = outcome.display.mid(1);
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X") + number + QStringLiteral("-lock")));
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number));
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

}  // namespace
