#pragma once
// The run-control panel: "Simulate" starts a run and keeps an
// application-modal box open until the user pauses it (the pass in progress
// ends at its last finished step); "Simulate For X
// Seconds" runs a given simulated time and counts it down. The panel owns the
// simulation thread for its whole life and restarts it for every run.

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class QMessageBox;
class QPushButton;

namespace Tessura {

class SimulationDriver;
class SimulationThread;

class ControlWidget : public QWidget {
  Q_OBJECT

 public:
  // A panel without parent (the main window docks it); starts the thread,
  // which waits until thread->readyPointer is set. The driver is not owned.
  explicit ControlWidget(SimulationDriver* driver);
  // Ends a run in progress (at the last finished step of its pass) and
  // waits for the thread.
  ~ControlWidget() override;

  // Refreshes the countdown of a timed run and ends the run once its target
  // is reached. Called once per GUI step while the thread waits in the
  // hand-shake.
  void updateCountdown();

  // For closing while the thread works: asks the run to end at the last
  // finished step of the pass in progress and returns once the thread has
  // finished. Queued calls from the thread (saveSystemSignal, FINISHED) are
  // handled meanwhile, so the hand-shake can complete; user input is held
  // back.
  void stopRunAndWaitForThread();
  // Returns once the thread has finished, handling queued calls as above.
  void waitForThreadToFinish();
  // Ends the run in progress after its pass, as a step that failed with this
  // message does: the "Simulation Stopped" box names it once the run's box
  // has closed. Called by the thread's failed step and by the window's step
  // work.
  void endRunAfterFailedStep(const QString& message);

  QPushButton* simulateButton = nullptr;
  QPushButton* simulateForButton = nullptr;
  SimulationThread* thread = nullptr;
  // A run is requested: written by the GUI thread, read by the simulation
  // thread at every pass.
  std::atomic<bool> runFlag{false};

 public slots:
  void continueOrStopSimulation();
  void simulateForXSeconds();

 private slots:
  // Ends the program with the out-of-memory message in a box (exit code 1).
  void endProgramOutOfMemory();

 private:
  void resetCountdown();
  void reportFailedStep();
  // Ends the run: the pass in progress stops at its last finished step.
  void pauseRun();

  SimulationDriver* driver;
  // The countdown (or a failed step) closed runningBox: the thread ends the
  // run by itself and no waitingBox follows.
  bool countdownEnded = false;
  QString failedStepMessage;
  // Made with the panel: when memory has run out, making it may fail too.
  QString outOfMemoryMessage;
  std::unique_ptr<QMessageBox> runningBox;
  std::unique_ptr<QMessageBox> waitingBox;
};

}  // namespace Tessura
