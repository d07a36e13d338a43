// Runwright's own start-up and main window with scripted answers, for tests
// that need the program's exit code. Every box it was shown is written to
// standard output as "box: <title>|<text>" when the process ends.
//   TES_PROBE_SDC       the description picked in the load dialog
//   TES_PROBE_MODEL, TES_PROBE_GEOMETRY   picked in the loading dialog instead
//   TES_PROBE_CLOSE     "idle": close the window at once and answer Yes;
//                       "timed": start a timed run of TES_PROBE_SECONDS and
//                       close while it runs (after TES_PROBE_CLOSE_MS)
//   TES_PROBE_DATA      "1": print "data <point> <kB>", the data mapped when
//                       main begins ("start"), once the window is set up
//                       ("ready") and when it is closed ("closing"), and
//                       "threads start <n>", the threads when main begins
//                       (the libraries' own, started as they load, and main),
//                       and "held start <data> <address space> <resident>
//                       <anonymous>", in kB, when main begins
//   TES_PROBE_FILLED    "<path>": once the window is set up, print
//                       "ready"; when <path>.full exists, press Simulate
//                       For 3 s and print "pressed: time <t>, modal <0|1>,
//                       <the button's text>, <boxes so far>" once the press
//                       is over; when <path>.room exists, press it again,
//                       print "ran to <t>" once that run is over, and close
//                       (Yes)
//   TES_PROBE_LOAD_FILLED  "<path>": at the first file request (the load
//                       dialog) print "load dialog" and answer it only once
//                       <path>.full exists; once the window's 3-D view has
//                       drawn a frame, print "drawn"; when <path>.room
//                       exists, close (Yes)
//   TES_PROBE_TRACE     "<seconds>": run that many simulated seconds, pick
//                       the first cell, show the time trace of the first
//                       name in the time-trace window and print its points
//                       as "trace <name> <time> <value>" (17 digits), then
//                       close and answer Yes
//   TES_PROBE_RTOL      texts separated by ";": each typed as keys over the
//                       integrator panel's relative tolerance and ended with
//                       Return; printed as "typed <text>|<hint shown>|<the
//                       integrator's tolerance>" (17 digits), then close
#include "common/testsupport/scripted_prompter.h"
#include "common/process_memory.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/integrator_group_box.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/gui/window/load_screen.h"
#include "tesSimulator/gui/window/runwright_startup.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "common/testsupport/limited_process.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <qwt_plot_curve.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// Qt's platform plug-ins and font cache keep a few objects until the process
// ends, and a process that ends through exit() leaves its widgets alive; none
// of it is ours to free, so LeakSanitizer is told to look away (as in the tests).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt5Gui\nleak:libQt5Core\nleak:libQt5Widgets\nleak:libqoffscreen\nleak:libqxcb\n"
         "leak:libfontconfig\nleak:libdbus\nleak:libQt5XcbQpa\n";
}

namespace Tessura {
// A cell picked as a click in the 3-D view picks it (the view needs OpenGL,
// which the offscreen platform lacks).
struct TesWindowTestAccess {
  static void pickCell(TesWindow& window, unsigned int cell) { window.processSelection(1, &cell); }
};
}  // namespace Tessura

namespace {

tes::test::ScriptedPrompter* reported = nullptr;

void printBoxes() {
  if (reported == nullptr) return;
  for (const auto& box : reported->messages())
    std::printf("box: %s|%s\n", qPrintable(box.title), qPrintable(QString(box.text).replace('\n', "\\n")));
  std::printf("ended at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
  std::fflush(stdout);
  reported = nullptr;
}

void printData(const char* point);

int answer(QDialog& dialog) {
  // What the start-up has mapped before each dialog it asks: the last is
  // where the run's build begins.
  printData("dialog");
  if (auto* screen = qobject_cast<Tessura::LoadScreen*>(&dialog)) {
    screen->findChild<QPushButton*>(QStringLiteral("modelButton"))->click();
    screen->findChild<QPushButton*>(QStringLiteral("geometryButton"))->click();
    screen->findChild<QPushButton*>(QStringLiteral("acceptButton"))->click();
    return screen->result();
  }
  if (qobject_cast<QMessageBox*>(&dialog) != nullptr) return dialog.exec();
  return QDialog::Rejected;
}

QString env(const char* name) { return qEnvironmentVariable(name); }

// The first cell's time trace of the first name, as the time-trace window draws it.
void printFirstTrace(Tessura::TesWindow& window) {
  Tessura::TesWindowTestAccess::pickCell(window, 0);
  TimeTraceWindow& traces = *window.timeTraceWindow;
  if (traces.names()->count() == 0) return;
  traces.names()->setCurrentRow(0);
  const QString name = traces.names()->item(0)->text();
  for (const QwtPlotCurve* curve : traces.currentPlot()->curves()) {
    for (size_t i = 0; i < curve->dataSize(); ++i) {
      const QPointF point = curve->sample(i);
      std::printf("trace %s %s %s\n", qPrintable(name), qPrintable(QString::number(point.x(), 'g', 17)),
                  qPrintable(QString::number(point.y(), 'g', 17)));
    }
  }
  std::fflush(stdout);
}

// Runs `seconds` of simulated time, then prints the trace and closes.
void traceAfterRun(Tessura::TesWindow& window, tes::test::ScriptedPrompter& prompter, int seconds) {
  prompter.answerInts({seconds});
  QTimer::singleShot(0, &window, [&window] { window.controlWidget->simulateForButton->click(); });
  auto* poll = new QTimer(&window);
  QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, seconds] {
    if (window.currentTime < seconds || window.controlWidget->runFlag) return;
    poll->stop();
    printFirstTrace(window);
    window.close();
  });
  poll->start(100);
}

// Types each text into the relative tolerance as a user's keys do.
void typeTolerances(Tessura::TesWindow& window, const QStringList& texts) {
  window.integratorBox->setChecked(true);
  auto* edit = window.integratorBox->findChild<QLineEdit*>(QStringLiteral("RtolEdit"));
  const auto press = [edit](int key, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &event);
  };
  for (const QString& text : texts) {
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) press(c.toUpper().unicode(), QString(c));
    const auto* hint = edit->findChild<QLabel*>(QStringLiteral("numberFormHint"));
    const QString shown = hint != nullptr && hint->isVisible() ? hint->text() : QString();
    press(Qt::Key_Return, QString());
    const double rtol = window.driver->getGeometry()->structure->odeSystem()->getRtol();
    std::printf("typed %s|%s|%s\n", qPrintable(text), qPrintable(shown), qPrintable(QString::number(rtol, 'g', 17)));
  }
  std::fflush(stdout);
  window.close();
}

// Presses Simulate For 3 s when the test has filled the user's process
// limit, and again when it has made room.
void simulateWhenFilledAndAgainWithRoom(Tessura::TesWindow& window, tes::test::ScriptedPrompter& prompter,
                                        const QString& path) {
  prompter.answerInts({3, 3});
  auto* poll = new QTimer(&window);
  auto stage = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, &window, [&window, &prompter, path, poll, stage] {
    Tessura::ControlWidget& control = *window.controlWidget;
    if (*stage == 0 && QFile::exists(path + QStringLiteral(".full"))) {
      *stage = 1;
      control.simulateForButton->click();
      std::printf("pressed: time %g, modal %d, %s, %d boxes\n", window.currentTime,
                  QApplication::activeModalWidget() != nullptr, qPrintable(control.simulateForButton->text()),
                  static_cast<int>(prompter.messages().size()));
      std::fflush(stdout);
    } else if (*stage == 1 && QFile::exists(path + QStringLiteral(".room"))) {
      *stage = 2;
      control.simulateForButton->click();
    } else if (*stage == 2 && window.currentTime >= 3 && !control.runFlag) {
      poll->stop();
      std::printf("ran to %g\n", window.currentTime);
      std::fflush(stdout);
      window.close();
    }
  });
  poll->start(50);
  std::printf("ready\n");
  std::fflush(stdout);
}

// Holds the first file request, the load dialog, until the test has filled
// the user's process limit: the description is loaded after that. The
// dialog is shown meanwhile, as the program shows it: Qt starts its own
// threads for it (its bus thread, the dialog's file reader).
void loadWhenFilled(tes::test::ScriptedPrompter& prompter, const QString& path) {
  auto asked = std::make_shared<bool>(false);
  prompter.setFileRequestObserver([path, asked](const tes::Prompter::FileRequest& request) {
    if (*asked) return;
    *asked = true;
    QFileDialog dialog(nullptr, request.caption, request.directory, request.filter);
    dialog.show();
    std::printf("load dialog\n");
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(path + QStringLiteral(".full")) && waited.elapsed() < 120000) {
      QCoreApplication::processEvents();
      QThread::msleep(20);
    }
  });
}

// Prints "drawn" once the window's 3-D view has drawn a frame, and closes
// the window once <path>.room exists.
void closeOnceDrawnAndThereIsRoom(Tessura::TesWindow& window, const QString& path) {
  auto drawn = std::make_shared<bool>(false);
  QObject::connect(window.displayWidget, &QOpenGLWidget::frameSwapped, &window, [&window, drawn, path] {
    if (*drawn) return;
    *drawn = true;
    std::printf("drawn\n");
    std::fflush(stdout);
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, path] {
      if (!QFile::exists(path + QStringLiteral(".room"))) return;
      poll->stop();
      window.close();
    });
    poll->start(50);
  });
}

void printData(const char* point) {
  if (env("TES_PROBE_DATA") != QLatin1String("1")) return;
  std::printf("data %s %ld\n", point, Tessura::test::mappedDataKb());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  printData("start");
  if (env("TES_PROBE_DATA") == QLatin1String("1")) {
    std::printf("threads start %ld\n", Tessura::test::threadCount());
    const tes::ProcessMemory held = tes::heldMemory();
    std::printf("held start %.0f %.0f %.0f %.0f\n", held.data / 1024, held.addressSpace / 1024, held.resident / 1024,
                held.anonymous / 1024);
  }
  if (const std::optional<int> refused = Tessura::fitThreadsToProcessLimit()) return *refused;
  // As the program's own start refuses, less its box: the tests read the
  // refusal on standard error.
  if (const std::string refusal = Tessura::setAsideMemoryBesideRun(); !refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  Tessura::prepareApplication();
  tes::test::ScriptedPrompter prompter;
  reported = &prompter;
  // Fatal exits end through quick_exit.
  std::atexit(printBoxes);
  std::at_quick_exit(printBoxes);
  if (!env("TES_PROBE_SDC").isEmpty()) prompter.answerFiles({env("TES_PROBE_SDC"), QString()});
  else prompter.answerFiles({QString(), env("TES_PROBE_MODEL"), env("TES_PROBE_GEOMETRY"), QString()});
  prompter.setDialogHandler(answer);
  Tessura::startLibraryThreads();
  if (!env("TES_PROBE_LOAD_FILLED").isEmpty()) loadWhenFilled(prompter, env("TES_PROBE_LOAD_FILLED"));

  // Start-up and the event loop guarded as the program guards them.
  const Tessura::GuardedSession guarded;
  Tessura::RunwrightSession session;
  if (const std::optional<int> early = guarded.prepare(argc, session)) {
    printBoxes();
    return *early;
  }
  printData("ready");
  Tessura::TesWindow& window = *session.window;
  window.show();
  // Yes to the question on closing only: a box the run shows before it
  // (a write that failed) is answered as its default.
  prompter.setMessageObserver([&prompter](const tes::Prompter::Message& message) {
    if (message.title == QLatin1String("Really Quit?")) prompter.answerButtons({tes::Prompter::Yes});
  });
  const QString close = env("TES_PROBE_CLOSE");
  if (close == QLatin1String("idle")) {
    QTimer::singleShot(0, &window, [&window] { window.close(); });
  } else if (!env("TES_PROBE_RTOL").isEmpty()) {
    const QStringList texts = env("TES_PROBE_RTOL").split(QLatin1Char(';'));
    QTimer::singleShot(0, &window, [&window, texts] { typeTolerances(window, texts); });
  } else if (!env("TES_PROBE_LOAD_FILLED").isEmpty()) {
    closeOnceDrawnAndThereIsRoom(window, env("TES_PROBE_LOAD_FILLED"));
    window.displayWidget->update();
  } else if (!env("TES_PROBE_FILLED").isEmpty()) {
    simulateWhenFilledAndAgainWithRoom(window, prompter, env("TES_PROBE_FILLED"));
  } else if (!env("TES_PROBE_TRACE").isEmpty()) {
    traceAfterRun(window, prompter, env("TES_PROBE_TRACE").toInt());
  } else if (close == QLatin1String("timed")) {
    prompter.answerInts({env("TES_PROBE_SECONDS").toInt()});
    QTimer::singleShot(0, &window, [&window] { window.controlWidget->simulateForButton->click(); });
    QTimer::singleShot(env("TES_PROBE_CLOSE_MS").toInt(), &window, [&window] {
      printData("closing");
      std::printf("closing at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
      window.close();
    });
  }
  const int result = guarded.exec();
  printBoxes();
  // Only reached when closing did not end the process.
  return 100 + result;
}
