/*
 * Starts an X server of the test's own through a script, then runs tools and programs on it by
 * putting its name into the DISPLAY of each child's environment. The OwnDisplay constructor blocks
 * until the script prints that name or a failure is settled, and the other calls build on the
 * name. Each tool call is a separate process that is waited for. ProgramOnDisplay copies the name
 * but not the server, so the OwnDisplay must outlive the programs started on it.
 */
#include "common/testsupport/own_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

#include <sys/resource.h>

namespace tes::test {
namespace {

// Works on a copy of the test's environment, so the test process keeps its own DISPLAY.
QProcessEnvironment environmentFor(const OwnDisplay& display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display.name());
  return environment;
}

// Blocks until the tool ends. The answer is empty for a tool that did not start, one that ran out
// of time and one that printed nothing: callers cannot tell these apart, and the exit code is not
// looked at.
QString runTool(const OwnDisplay& display, const QString& tool, const QStringList& arguments, int timeoutMs) {
  QProcess process;
  process.setProcessEnvironment(environmentFor(display));
  process.start(tool, arguments);
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return QString();
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

}  // namespace

OwnDisplay::OwnDisplay() {
  // The script makes the display the test's alone (locked, never reset) and
  // runs a command there that names it and waits for this process to close
  // its input: the server then stops, and with it, should the test end
  // without this destructor.
  server_.start(QStringLiteral(TES_WITH_X_SERVER),
                {QStringLiteral("1280x1024x24"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("echo \"$DISPLAY\"; exec cat >/dev/null")});
  if (!server_.waitForStarted(10000)) {
    why_ = QStringLiteral("test machinery: cmake/with_x_server cannot be started: ") + server_.errorString();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  QByteArray number;
  // The output may come in pieces, so only the newline shows that the name is whole: ":1" could
  // still become ":12". Waiting at most a second at a time lets the loop notice a stopped script
  // or the 60 s limit.
  while (!number.endsWith('\n') && clock.elapsed() < 60000 && server_.state() == QProcess::Running) {
    server_.waitForReadyRead(1000);
    number += server_.readAllStandardOutput();
  }
  if (number.endsWith('\n') && number.startsWith(':')) {
    name_ = QString::fromLatin1(number.trimmed());
    return;
  }
  const QString reason = QString::fromLocal8Bit(server_.readAllStandardError()).trimmed();
  // 127 is a shell's code for a command not found. It counts only after a normal exit, and it
  // makes TES_REQUIRE_OWN_DISPLAY skip the test instead of failing it.
  if (server_.state() == QProcess::NotRunning && server_.exitStatus() == QProcess::NormalExit &&
      server_.exitCode() == 127) {
    toolMissing_ = true;
    why_ = reason;
    return;
  }
  why_ = QStringLiteral("test machinery: the test's own X server gave no display: ") +
         (reason.isEmpty() ? QStringLiteral("no display named within 60 s") : reason);
}

// Closing the input ends the script's cat, the orderly way to stop the server. Only when that, and
// then a terminate, have each had 10 s does the kill follow.
OwnDisplay::~OwnDisplay() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.closeWriteChannel();
  if (server_.waitForFinished(10000)) return;
  server_.terminate();
  if (!server_.waitForFinished(10000)) {
    server_.kill();
    server_.waitForFinished();
  }
}

QString OwnDisplay::xdotool(const QStringList& arguments, int timeoutMs) const {
  return runTool(*this, QStringLiteral("xdotool"), arguments, timeoutMs);
}

// Both commands go in one xdotool call: --sync holds the keys back until the window has the focus,
// which matters because the key command names no window.
void OwnDisplay::pressKeys(const QString& window, const QStringList& keys) const {
  xdotool(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key")} + keys);
}

// The pattern is anchored, so "Saving" does not find "Saving failed". Time is checked only between
// rounds: a round in progress is finished, and a timeoutMs of 1, as watchForWindow passes,
// normally gives one look at the windows.
QString OwnDisplay::waitForWindow(const QString& title, int timeoutMs) const {
  const QRegularExpression titleMatch(QRegularExpression::anchoredPattern(title));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    // Qt names its windows in _NET_WM_NAME, which xdotool's search leaves
    // out: every shown window is listed, and its name read.
    const QStringList shown = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral(".*")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& window : shown)
      if (titleMatch.match(xdotool({QStringLiteral("getwindowname"), window})).hasMatch()) return window;
    QThread::msleep(200);
  }
  return QString();
}

bool OwnDisplay::screenshot(const QString& path) const {
  QProcess process;
  process.setProcessEnvironment(environmentFor(*this));
  process.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
  return process.waitForFinished(30000) && process.exitCode() == 0;
}

ProgramOnDisplay::ProgramOnDisplay(const OwnDisplay& display, const QString& program, const QString& folder,
                                   long long fileSizeLimit, const QMap<QString, QString>& settings)
    : limit_(fileSizeLimit), display_(display.name()) {
  QProcessEnvironment environment = environmentFor(display);
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    // Null and empty differ here: QString() takes the variable away, while "" sets it to an empty
    // value.
    if (it.value().isNull())
      environment.remove(it.key());
    else
      environment.insert(it.key(), it.value());
  }
  // Set after the caller's settings, so these cannot replace the home or the platform. The XDG
  // folders are removed because they would take precedence over HOME and lead the program out of
  // its fresh home.
  QDir().mkpath(folder + QStringLiteral("/home"));
  environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
  environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
  environment.remove(QStringLiteral("XDG_CACHE_HOME"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  setProcessEnvironment(environment);
  setWorkingDirectory(folder);
  // Comes last, since the child gets the environment, the folder and limit_ as they stand at the
  // start.
  start(program, QStringList());
}

ProgramOnDisplay::~ProgramOnDisplay() {
  if (state() == QProcess::NotRunning) return;
  kill();
  waitForFinished();
}

QString ProgramOnDisplay::howItEnded() {
  // Without an event loop the state changes only inside a wait, so a short one lets a program that
  // has just ended be seen as ended.
  if (state() != QProcess::NotRunning) waitForFinished(100);
  if (state() != QProcess::NotRunning) return QStringLiteral("running");
  const QString ended = exitStatus() == QProcess::CrashExit ? QStringLiteral("ended by a signal")
                                                             : QStringLiteral("exit ") + QString::number(exitCode());
  // Qt's and Xlib's words for a display that took no client.
  static const QRegularExpression refused(QStringLiteral("[^\n]*(could not connect to display|cannot open display|"
                                                         "unable to open display)[^\n]*"));
  const QRegularExpressionMatch refusal = refused.match(errors());
  if (!refusal.hasMatch()) return ended;
  return ended + QStringLiteral(" (test machinery: the test's X server ") + display_ +
         QStringLiteral(" took no client: ") + refusal.captured(0).trimmed() + QLatin1Char(')');
}

// Reading empties the process's buffer, so the text is gathered in errors_: howItEnded can search
// it and a later call still returns everything.
QString ProgramOnDisplay::errors() {
  errors_ += QString::fromLocal8Bit(readAllStandardError());
  return errors_;
}

void ProgramOnDisplay::setupChildProcess() {
  // A shell starts a program with SIGXFSZ at its default, whatever the test
  // program does with it.
  signal(SIGXFSZ, SIG_DFL);
  if (limit_ <= 0) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  // Only the soft limit changes; the hard one is kept as getrlimit read it. With 4096, a write
  // that would start past byte 4096 of a file raises SIGXFSZ, which at its default ends the
  // program.
  limit.rlim_cur = static_cast<rlim_t>(limit_);
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace tes::test
