#include "tesSimulator/gui/run/simulation_thread.h"

#include "common/diagnostics.h"
#include "common/memory_reserve.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/simulation/run_stopped.h"
#include "tesSimulator/simulation/simulation_driver.h"

#include <QMetaType>
#include <QMutex>
#include <QWaitCondition>

#include <exception>
#include <new>

namespace Tessura {
namespace {

// How often a thread that waits for the window's set-up looks again.
constexpr unsigned long kReadyPollMilliseconds = 5;

}  // namespace

SimulationThread::SimulationThread(SimulationDriver* driver, ControlWidget* controlWidget)
    : QThread(nullptr), driver(driver), controlWidget(controlWidget) {
  // The hand-shake crosses threads, so its pointer arguments are queued; Qt 5
  // queues only types it knows by name.
  qRegisterMetaType<QWaitCondition*>("QWaitCondition*");
  qRegisterMetaType<QMutex*>("QMutex*");
}

SimulationThread::~SimulationThread() = default;

void SimulationThread::setStepAction(std::function<void()> action) { stepAction = std::move(action); }

void SimulationThread::abandon() { abandoned = true; }

void SimulationThread::run() {
  QWaitCondition condition;
  if (!waitUntilReady()) return;
  bool running = true;
  while (running) {
    if (controlWidget->runFlag) {
      const Pass pass = advanceOneStep();
      if (pass == Pass::failed) {
        emit FINISHED();
        return;
      }
      if (pass == Pass::paused) {
        emit passPaused();
        emit FINISHED();
        return;
      }
      QMutex mutex;
      mutex.lock();
      emit saveSystemSignal(&condition, &mutex);
      // The receiver can lock the mutex only once wait() has released it, so
      // its wake-up cannot come before this wait.
      condition.wait(&mutex);
      mutex.unlock();
    }
    running = controlWidget->runFlag;
    emit FINISHED();
  }
}

bool SimulationThread::waitUntilReady() {
  while (readyPointer.load() == nullptr) {
    if (abandoned) return false;
    msleep(kReadyPollMilliseconds);
  }
  return true;
}

SimulationThread::Pass SimulationThread::advanceOneStep() {
  QString failure;
  // An exception must not leave the thread: it would end the whole process.
  try {
    if (stepAction)
      stepAction();
    else if (!driver->runUntilUiEvent())
      return Pass::paused;
    ++stepCount;
    return Pass::done;
  } catch (const std::bad_alloc&) {
    // Nothing is made here: memory is what is missing. The run may still hold
    // all there was, so the reserve goes now, for the message the window makes.
    tes::releaseMemoryReserve();
    emit ranOutOfMemory();
    return Pass::failed;
  } catch (const RunStopped& stopped) {
    // Its text is made of UTF-8 (the cells' names), whatever the locale.
    failure = QString::fromUtf8(stopped.what());
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
    if (failure.isEmpty()) failure = QStringLiteral("unknown failure");
  } catch (...) {
    failure = QStringLiteral("unknown failure");
  }
  TES_ERROR_AT(QStringLiteral("the simulation step failed: %1").arg(failure));
  emit stepFailed(failure);
  return Pass::failed;
}

}  // namespace Tessura
