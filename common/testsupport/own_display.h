#pragma once
// A program as a user starts it, on a virtual display of the test's own:
// a private Xvfb server (started by cmake/with_x_server, so that the display
// is the test's alone and never resets while it runs), the program started
// on it from a shell's state
// (SIGXFSZ at its default, optionally under a file-size limit as `ulimit -f`
// sets it), xdotool for the keys and clicks and to find windows by title,
// and screenshots.
//
//   OwnDisplay display;
//   TES_REQUIRE_OWN_DISPLAY(display);
//   ProgramOnDisplay program(display, PROGRAM_PATH, folder, 4096);
//   display.xdotool({"key", "ctrl+n"});
//   const QString box = display.waitForWindow("Saving failed");

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tes::test {

class OwnDisplay {
 public:
  OwnDisplay();
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  bool isActive() const { return !name_.isEmpty(); }
  // Why there is no display: a tool missing on this machine, or the test
  // machinery's failure, named as such.
  const QString& why() const { return why_; }
  // Xvfb or a tool the display needs is not installed (the test is skipped);
  // otherwise a display that is not active is the machinery's failure.
  bool toolMissing() const { return toolMissing_; }
  // ":<number>", for DISPLAY.
  const QString& name() const { return name_; }

  // Runs xdotool with the arguments on this display; its standard output.
  QString xdotool(const QStringList& arguments, int timeoutMs = 30000) const;
  // The id of a shown window whose whole title matches the regular
  // expression, waited for up to
  // timeoutMs; empty when none came.
  QString waitForWindow(const QString& title, int timeoutMs = 30000) const;
  // Presses `keys` (xdotool's names, "Return", "ctrl+a") in `window` as a
  // user would: the window given the focus, each key pressed and released
  // on the display. xdotool's own "key --window" presses through the
  // display while the window has the focus, but sends the release to the
  // window alone once the press has closed it: the key stays down on the
  // display, repeating into the next program's windows.
  void pressKeys(const QString& window, const QStringList& keys) const;
  // A screenshot of the whole display into the file (PNG).
  bool screenshot(const QString& path) const;

 private:
  QProcess server_;
  QString name_;
  QString why_;
  bool toolMissing_ = false;
};

// Skips the test where this machine has no Xvfb, fails it (naming the test
// machinery and the reason) where the display could not be made.
#define TES_REQUIRE_OWN_DISPLAY(display)                                         \
  do {                                                                           \
    if ((display).isActive()) break;                                             \
    if ((display).toolMissing()) GTEST_SKIP() << (display).why().toStdString(); \
    FAIL() << (display).why().toStdString();                                     \
  } while (false)

// The program on the display with a fresh home, in `folder`; a limit in
// bytes on the files it writes, none when 0; `settings` added to its
// environment (LANG, LC_ALL), or, where a value is null, taken from it.
class ProgramOnDisplay : public QProcess {
 public:
  ProgramOnDisplay(const OwnDisplay& display, const QString& program, const QString& folder,
                   long long fileSizeLimit, const QMap<QString, QString>& settings = {});
  ~ProgramOnDisplay() override;
  ProgramOnDisplay(const ProgramOnDisplay&) = delete;
  ProgramOnDisplay& operator=(const ProgramOnDisplay&) = delete;

  // Still running (not ended by a signal nor by itself).
  bool isAlive() const { return state() == QProcess::Running; }
  // "running", "ended by a signal" or "exit <code>"; where the display
  // refused the program, followed by that, named as the test machinery's
  // failure.
  QString howItEnded();
  // What the program wrote to standard error so far.
  QString errors();

 protected:
  // In the child, between fork and exec: only async-signal-safe calls.
  void setupChildProcess() override;

 private:
  long long limit_;
  QString display_;
  QString errors_;
};

// Watches a started program for up to a minute: its window (whose whole
// title matches `windowTitle`) ends the watch, and so does the program's end;
// a box titled `boxTitle` (when given) is answered with Return and noted in
// `boxShown`. True when the window came.
inline bool watchForWindow(QProcess& process, const OwnDisplay& display, const QString& windowTitle,
                           const QString& boxTitle = QString(), bool* boxShown = nullptr) {
  QElapsedTimer clock;
  clock.start();
  // waitForFinished takes the process's end, which state() alone never
  // sees without an event loop.
  while (process.state() != QProcess::NotRunning && !process.waitForFinished(200) && clock.elapsed() < 60000) {
    if (!display.waitForWindow(windowTitle, 1).isEmpty()) return true;
    if (boxTitle.isEmpty()) continue;
    const QString box = display.waitForWindow(boxTitle, 1);
    if (box.isEmpty()) continue;
    if (boxShown) *boxShown = true;
    display.pressKeys(box, {QStringLiteral("Return")});
  }
  return false;
}

}  // namespace tes::test
