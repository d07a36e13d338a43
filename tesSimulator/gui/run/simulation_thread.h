#pragma once
// The thread in which the simulation computes: one GUI step per pass, each
// handed to the GUI thread (saveSystemSignal) and waited for, so the display
// never falls more than one step behind and the GUI reads the simulation only
// while the thread sleeps.

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class QMutex;
class QWaitCondition;

namespace Tessura {

class ControlWidget;
class SimulationDriver;

class SimulationThread : public QThread {
  Q_OBJECT

 public:
  // A thread without parent; neither link is owned.
  SimulationThread(SimulationDriver* driver, ControlWidget* controlWidget);
  ~SimulationThread() override;

  // GUI steps completed since the last countdown reset; the thread counts,
  // the GUI thread reads and resets it while the thread waits or has ended.
  std::atomic<int> stepCount{0};
  // Length of the current timed run in GUI steps (0: none); GUI thread only.
  int stepTarget = 0;
  // Set (non-null) by the main window once the simulation is ready; until
  // then the thread does nothing with the simulation.
  std::atomic<void*> readyPointer{nullptr};

  // Replaces what one GUI step does (by default the driver's
  // runUntilUiEvent); tests use it to make steps slow or failing. Only while
  // the thread is not running.
  void setStepAction(std::function<void()> action);
  // Lets a thread that still waits for readyPointer end without a step, so
  // that an owner torn down before set-up never waits for it.
  void abandon();

 signals:
  // Once per GUI step, with the step's mutex locked by this thread: the
  // receiver locks the mutex, does its work, wakes the condition and unlocks.
  void saveSystemSignal(QWaitCondition*, QMutex*);
  // After every pass once ready, and once more when the loop ends.
  void FINISHED();
  // A step threw instead of returning: its text. No hand-shake follows for
  // that step and the thread ends after the pass; the run is over.
  void stepFailed(const QString& message);
  // A step ran out of memory: the run cannot go on (nor, sensibly, the
  // program). The thread ends after the pass, as after stepFailed.
  void ranOutOfMemory();
  // A pause ended the pass early, at its last finished step: no hand-shake
  // follows (no record of a screen update that did not come), and the run
  // ends after the pass as the pause asked.
  void passPaused();

 protected:
  void run() override;

 private:
  enum class Pass { done, paused, failed };
  // failed after stepFailed or ranOutOfMemory, when the step threw.
  Pass advanceOneStep();
  bool waitUntilReady();

  SimulationDriver* driver;
  ControlWidget* controlWidget;
  std::function<void()> stepAction;
  std::atomic<bool> abandoned{false};
};

}  // namespace Tessura
