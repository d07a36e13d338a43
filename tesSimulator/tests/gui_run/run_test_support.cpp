/*
 * Builds the example run and plays the two partners a run-control panel needs: the receiver of
 * each step and the user who answers its message boxes. For each step, saveSlot() takes the mutex
 * it is handed, records time and countdown, wakes the waiting thread and only then unlocks. A box
 * arrives through the prompter's dialog handler and is recorded, offered to beforeExec and, unless
 * that closed it, executed under a timer that rejects it.
 */
#include "tesSimulator/tests/gui_run/run_test_support.h"

#include "common/testsupport/scripted_prompter.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/simulation_thread.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QTimer>
#include <QWaitCondition>

#include <gtest/gtest.h>

namespace Tessura::test {

ExampleRun::ExampleRun() {
  EXPECT_TRUE(description.load(TES_SMALL_RUN_DIR "/small_cell_abc.sdc"));
  description.ThePottsParameters.doPottsUpdate = false;
  SimulationBuild build = SimulationDriver::build(&description);
  // The streamed message is evaluated only when the check fails, so failure is never dereferenced
  // while empty.
  EXPECT_FALSE(build.failure.has_value()) << build.failure->message.toStdString();
  driver = std::move(build.driver);
}

StepReceiver::StepReceiver(ControlWidget& panel, SimulationDriver& driver) : panel(panel), driver(driver) {}

void StepReceiver::saveSlot(QWaitCondition* condition, QMutex* mutex) {
  mutex->lock();
  times.push_back(driver.getSimulatedTime());
  panel.updateCountdown();
  countdownTexts << panel.simulateForButton->text();
  if (afterStep) afterStep(int(times.size()));
  // Woken under the mutex, the thread cannot go on before unlock().
  condition->wakeAll();
  mutex->unlock();
  if (afterRelease) afterRelease(int(times.size()));
}

BoxScript::BoxScript(tes::test::ScriptedPrompter& prompter, ControlWidget& panel, int watchdogMs)
    : panel(panel), watchdogMs(watchdogMs) {
  prompter.setDialogHandler([this](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    EXPECT_NE(box, nullptr) << "the panel runs only message boxes";
    return box != nullptr ? run(*box) : 0;
  });
}

int BoxScript::run(QMessageBox& box) {
  ShownBox seen;
  seen.text = box.text();
  seen.windowTitle = box.windowTitle();
  for (QAbstractButton* button : box.buttons()) seen.buttons << button->text();
  seen.threadRunningWhenShown = panel.thread->isRunning();
  shown.push_back(seen);
  bool watchdogFired = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, &box, [&] {
    watchdogFired = true;
    box.reject();
  });
  // No button or reject() gives -1, so another value later means beforeExec closed the box; exec()
  // would show it again.
  box.setResult(-1);
  if (beforeExec) beforeExec(box);
  if (box.result() != -1 && !box.isVisible()) return box.result();
  watchdog.start(watchdogMs);
  const int result = box.exec();
  shown.back().closedByWatchdog = watchdogFired;
  return result;
}

void pressPause(QMessageBox& runningBox) { runningBox.button(QMessageBox::Ok)->click(); }

}  // namespace Tessura::test
