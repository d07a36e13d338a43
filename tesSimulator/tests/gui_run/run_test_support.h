#pragma once
// Helpers of the run-control tests: a real run of the example description,
// a receiver of the per-step hand-shake that does what the main window's
// saveSlot does for the run control, and a script for the panel's modal boxes.

#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class QMutex;
class QWaitCondition;

namespace Tessura {
class ControlWidget;
}
namespace tes::test {
class ScriptedPrompter;
}

namespace Tessura::test {

// "small_cell_abc.sdc" built into a driver, cell shapes fixed (GUI step 1 s).
struct ExampleRun {
  ExampleRun();
  TesDescription description;
  std::unique_ptr<SimulationDriver> driver;
};

// Stands in for the main window's per-step slot: under the step's mutex it
// records the simulated time, brings the countdown up to date and records
// the countdown text, then releases the thread.
class StepReceiver : public QObject {
  Q_OBJECT

 public:
  StepReceiver(ControlWidget& panel, SimulationDriver& driver);

  std::vector<double> times;
  QStringList countdownTexts;
  // Runs at the end of every step, still under the mutex (the step number
  // counts from 1).
  std::function<void(int step)> afterStep;
  // Runs after the thread has been released.
  std::function<void(int step)> afterRelease;

 public slots:
  void saveSlot(QWaitCondition* condition, QMutex* mutex);

 private:
  ControlWidget& panel;
  SimulationDriver& driver;
};

// What the script saw of one modal box of the panel.
struct ShownBox {
  QString text;
  QString windowTitle;
  QStringList buttons;
  bool threadRunningWhenShown = false;
  bool closedByWatchdog = false;
};

// Answers the panel's modal boxes through the scripted prompter: every box
// is recorded and run for real (exec), so only the thread's FINISHED, the
// countdown or a click closes it; a watchdog rejects a box still open after
// `watchdogMs`, so a fault fails the test instead of hanging it.
class BoxScript {
 public:
  BoxScript(tes::test::ScriptedPrompter& prompter, ControlWidget& panel, int watchdogMs = 20000);

  std::vector<ShownBox> shown;
  // Runs after a box is recorded and before it is executed; a box it has
  // closed already is not executed.
  std::function<void(QMessageBox& box)> beforeExec;

 private:
  int run(QMessageBox& box);

  ControlWidget& panel;
  int watchdogMs;
};

// The "Pause Simulation" button of the box that runs a simulation.
void pressPause(QMessageBox& runningBox);

}  // namespace Tessura::test
