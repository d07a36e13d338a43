// The run-control panel and the simulation thread on a real run of the
// example description (GUI step 1 s): the hand-shake, pausing, timed runs
// with their countdown, failed steps and waiting for the thread on close.

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/simulation_thread.h"
#include "tesSimulator/tests/gui_run/run_test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>

namespace Tessura::test {
namespace {

const QString kRunningText = QStringLiteral("Simulating! UI is disabled while simulation is running.");
const QString kWaitingText = QStringLiteral("Waiting for final time step to finish.");
const QString kSimulateFor = QStringLiteral("Simulate For X Seconds");

bool waitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }

class RunControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(run.driver, nullptr);
    {
      tes::test::DiagnosticCapture diagnostics;
      panel = std::make_unique<ControlWidget>(run.driver.get());
      EXPECT_FALSE(diagnostics.text().contains(QStringLiteral("No matching signal"))) << diagnostics.text().toStdString();
    }
    receiver = std::make_unique<StepReceiver>(*panel, *run.driver);
    // Connected by the signature the main window uses.
    ASSERT_TRUE(QObject::connect(panel->thread, SIGNAL(saveSystemSignal(QWaitCondition*, QMutex*)), receiver.get(),
                                 SLOT(saveSlot(QWaitCondition*, QMutex*))));
    boxes = std::make_unique<BoxScript>(prompter, *panel);
    boxes->beforeExec = [this](QMessageBox& box) {
      if (box.text() == kRunningText) {
        runningBox = &box;
        countdownAtStart << panel->simulateForButton->text();
        targetAtStart << panel->thread->stepTarget;
      }
    };
  }

  void TearDown() override {
    panel.reset();
    receiver.reset();
  }

  // What the main window's set-up does: releases the thread, which then ends
  // its first pass without a step.
  void markReady() {
    panel->thread->readyPointer = &readyMutex;
    EXPECT_TRUE(waitFor([this] { return panel->thread->isFinished(); }));
  }

  void pauseAfterStep(int pauseStep) {
    receiver->afterStep = [this, pauseStep](int step) {
      if (step == pauseStep) pressPause(*runningBox);
    };
  }

  std::vector<QString> shownTexts() const {
    std::vector<QString> texts;
    for (const ShownBox& box : boxes->shown) {
      texts.push_back(box.text);
      EXPECT_FALSE(box.closedByWatchdog) << box.text.toStdString();
    }
    return texts;
  }

  double simulatedTime() const { return run.driver->getSimulatedTime(); }

  tes::test::ScriptedPrompter prompter;
  ExampleRun run;
  QMutex readyMutex;
  std::unique_ptr<ControlWidget> panel;
  std::unique_ptr<StepReceiver> receiver;
  std::unique_ptr<BoxScript> boxes;
  QMessageBox* runningBox = nullptr;
  QStringList countdownAtStart;
  QList<int> targetAtStart;
};

TEST_F(RunControl, ThePanelHasItsTwoButtonsAndTheBoxesTheirTexts) {
  EXPECT_EQ(panel->parent(), nullptr);
  EXPECT_EQ(panel->size(), QSize(500, 50));
  auto* layout = qobject_cast<QHBoxLayout*>(panel->layout());
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(0)->widget(), panel->simulateButton);
  EXPECT_EQ(layout->itemAt(1)->widget(), panel->simulateForButton);
  EXPECT_EQ(panel->simulateButton->text(), QStringLiteral("Simulate"));
  EXPECT_EQ(panel->simulateForButton->text(), kSimulateFor);
  for (QPushButton* button : {panel->simulateButton, panel->simulateForButton})
    EXPECT_EQ(button->sizePolicy(), QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
  EXPECT_FALSE(panel->runFlag);
  EXPECT_EQ(panel->thread->stepCount, 0);
  EXPECT_EQ(panel->thread->stepTarget, 0);
  EXPECT_EQ(panel->thread->parent(), nullptr);

  panel->show();
  QDir().mkpath(QStringLiteral(TES_SCREENSHOT_DIR));
  EXPECT_TRUE(panel->grab().save(QStringLiteral(TES_SCREENSHOT_DIR "/control_widget.png")));

  markReady();
  pauseAfterStep(1);
  boxes->beforeExec = [this](QMessageBox& box) {
    if (box.text() == kRunningText) runningBox = &box;
    const QString name = box.text() == kRunningText ? QStringLiteral("running_box") : QStringLiteral("waiting_box");
    QTimer::singleShot(0, &box, [&box, name] {
      EXPECT_TRUE(box.grab().save(QStringLiteral(TES_SCREENSHOT_DIR "/%1.png").arg(name)));
    });
  };
  panel->simulateButton->click();
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0].text, kRunningText);
  EXPECT_EQ(boxes->shown[0].buttons, QStringList{QStringLiteral("Pause Simulation")});
  EXPECT_EQ(boxes->shown[1].text, kWaitingText);
  EXPECT_TRUE(boxes->shown[1].buttons.isEmpty());
  for (const ShownBox& box : boxes->shown) EXPECT_TRUE(box.windowTitle.isEmpty());
}

// Until the window marks the simulation ready the thread does nothing; then
// it ends after one FINISHED, and the first click starts it again at once.
TEST_F(RunControl, TheFirstClickAfterStartUpStepsAtOnce) {
  QSignalSpy finished(panel->thread, &SimulationThread::FINISHED);
  EXPECT_TRUE(panel->thread->isRunning());
  EXPECT_EQ(finished.count(), 0);
  markReady();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(simulatedTime(), 0.0);

  QStringList buttonDuringRun;
  receiver->afterStep = [&](int step) {
    buttonDuringRun << panel->simulateButton->text();
    if (step == 1) pressPause(*runningBox);
  };
  panel->simulateButton->click();
  EXPECT_EQ(shownTexts(), (std::vector<QString>{kRunningText, kWaitingText}));
  ASSERT_FALSE(receiver->times.empty());
  EXPECT_DOUBLE_EQ(receiver->times.front(), 1.0);
  EXPECT_EQ(buttonDuringRun.front(), QStringLiteral("Running"));
  EXPECT_EQ(panel->simulateButton->text(), QStringLiteral("Simulate"));
  EXPECT_FALSE(panel->runFlag);
  // The waiting box closed on the thread's last FINISHED: it ends at once,
  // having handed over every step it computed.
  EXPECT_TRUE(waitFor([this] { return panel->thread->isFinished(); }));
  EXPECT_EQ(panel->thread->stepCount, int(receiver->times.size()));
  EXPECT_DOUBLE_EQ(simulatedTime(), receiver->times.back());
}

// A requested run waits for the window's set-up: no step and no FINISHED
// until the ready pointer is set.
TEST_F(RunControl, NothingHappensBeforeTheSimulationIsMarkedReady) {
  QSignalSpy finished(panel->thread, &SimulationThread::FINISHED);
  panel->runFlag = true;
  EXPECT_FALSE(finished.wait(200));
  EXPECT_TRUE(receiver->times.empty());
  EXPECT_EQ(simulatedTime(), 0.0);

  receiver->afterStep = [this](int step) {
    if (step == 2) panel->runFlag = false;
  };
  markReady();
  EXPECT_EQ(receiver->times.size(), 2u);
  EXPECT_EQ(finished.count(), 2);
}

// A panel torn down before the window's set-up does not wait forever for a
// thread that waits for the ready pointer.
TEST_F(RunControl, APanelTornDownBeforeSetUpEndsItsThread) {
  QPointer<SimulationThread> thread = panel->thread;
  EXPECT_TRUE(thread->isRunning());
  panel.reset();
  EXPECT_TRUE(thread.isNull());
  EXPECT_TRUE(receiver->times.empty());
}

// "Pause Simulation" shows the waiting box, which only the end of the step
// in progress closes: neither Escape nor the close control does.
TEST_F(RunControl, PauseWaitsForTheStepInProgress) {
  markReady();
  size_t stepsWhenClosed = 0;
  QStringList buttonsWhileShown{QStringLiteral("not shown")};
  boxes->beforeExec = [&](QMessageBox& box) {
    if (box.text() == kRunningText) runningBox = &box;
    if (box.text() != kWaitingText) return;
    QTimer::singleShot(0, &box, [&] {
      buttonsWhileShown.clear();
      for (QAbstractButton* button : box.buttons()) buttonsWhileShown << button->text();
      QTest::keyClick(&box, Qt::Key_Escape);
      box.close();
    });
    QObject::connect(&box, &QDialog::finished, &box, [&] { stepsWhenClosed = receiver->times.size(); });
  };
  // A slow step: the pause comes while it is still being computed.
  panel->thread->setStepAction([this] {
    QThread::msleep(300);
    run.driver->runUntilUiEvent();
  });
  receiver->afterStep = [this](int step) {
    if (step == 1) QTimer::singleShot(50, runningBox, [this] { pressPause(*runningBox); });
  };
  panel->simulateButton->click();
  EXPECT_EQ(shownTexts(), (std::vector<QString>{kRunningText, kWaitingText}));
  EXPECT_TRUE(boxes->shown[1].threadRunningWhenShown);
  EXPECT_TRUE(buttonsWhileShown.isEmpty()) << buttonsWhileShown.join(',').toStdString();
  // The step that was in progress at the pause was computed and handed over
  // before the box closed.
  EXPECT_EQ(stepsWhenClosed, 2u);
  EXPECT_EQ(receiver->times.size(), 2u);
  EXPECT_TRUE(waitFor([this] { return panel->thread->isFinished(); }));
  EXPECT_EQ(panel->thread->stepCount, 2);
}

struct CountdownCase {
  double timeStep;
  int answer;
  int target;
  QString first;
  QStringList perStep;
};

// Named in test lists by its step and answer.
void PrintTo(const CountdownCase& c, std::ostream* out) { *out << "step " << c.timeStep << ", answer " << c.answer; }

class Countdown : public RunControl, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(Countdown, CountsDownAndEndsExactlyAtTheTarget) {
  const CountdownCase& c = GetParam();
  run.driver->setTimeStep(c.timeStep);
  markReady();
  prompter.answerInts({c.answer});
  panel->simulateForButton->click();

  ASSERT_EQ(prompter.intRequests().size(), 1);
  const tes::Prompter::IntRequest& asked = prompter.intRequests().front();
  EXPECT_EQ(asked.title, QStringLiteral("Number of Seconds to Simulate For"));
  EXPECT_EQ(asked.label, QStringLiteral("Simulate For: "));
  EXPECT_EQ(asked.value, 1);
  EXPECT_EQ(asked.minimum, 0);
  EXPECT_EQ(asked.maximum, 1000000000);
  EXPECT_EQ(asked.step, 1);
  EXPECT_EQ(asked.parent, nullptr);

  EXPECT_EQ(targetAtStart, QList<int>{c.target});
  EXPECT_EQ(countdownAtStart, QStringList{c.first});
  EXPECT_EQ(receiver->countdownTexts, c.perStep);
  // The countdown closed the running box: no waiting box follows.
  EXPECT_EQ(shownTexts(), std::vector<QString>{kRunningText});
  EXPECT_EQ(panel->simulateButton->text(), QStringLiteral("Simulate"));
  EXPECT_EQ(panel->simulateForButton->text(), kSimulateFor);
  EXPECT_EQ(panel->thread->stepTarget, 0);
  EXPECT_EQ(panel->thread->stepCount, 0);
  EXPECT_TRUE(waitFor([this] { return panel->thread->isFinished(); }));
  // Exactly the target: the thread saw the cleared flag before another step.
  EXPECT_EQ(int(receiver->times.size()), c.target);
  EXPECT_DOUBLE_EQ(simulatedTime(), c.target * c.timeStep);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Countdown,
    ::testing::Values(CountdownCase{1.0, 5, 5, QStringLiteral("5 seconds left"),
                                    {QStringLiteral("4 seconds left"), QStringLiteral("3 seconds left"),
                                     QStringLiteral("2 seconds left"), QStringLiteral("1 second left"), kSimulateFor}},
                      CountdownCase{0.5, 3, 6, QStringLiteral("3 seconds left"),
                                    {QStringLiteral("2.5 seconds left"), QStringLiteral("2 seconds left"),
                                     QStringLiteral("1.5 seconds left"), QStringLiteral("1 seconds left"),
                                     QStringLiteral("1 second left"), kSimulateFor}},
                      // Shorter than one GUI step: one step, not a run without end.
                      CountdownCase{4.0, 3, 1, QStringLiteral("1 second left"), {kSimulateFor}}));

// The largest answer over a short GUI step is more steps than an int holds:
// the target stops at the largest int instead of overflowing.
TEST_F(RunControl, AHugeAnswerOverAShortStepKeepsAValidTarget) {
  run.driver->setTimeStep(0.001);
  markReady();
  prompter.answerInts({1000000000});
  pauseAfterStep(1);
  panel->simulateForButton->click();
  EXPECT_EQ(targetAtStart, QList<int>{INT_MAX});
  EXPECT_EQ(countdownAtStart, QStringList{QStringLiteral("2.14748e+06 seconds left")});
  EXPECT_EQ(panel->thread->stepTarget, INT_MAX);
  EXPECT_EQ(shownTexts(), (std::vector<QString>{kRunningText, kWaitingText}));
}

TEST_F(RunControl, AnAnswerOfZeroOrCancelChangesNothing) {
  markReady();
  for (std::optional<int> answer : {std::optional<int>(0), std::optional<int>()}) {
    panel->thread->stepTarget = 7;
    panel->thread->stepCount = 2;
    prompter.answerInts({answer});
    panel->simulateForButton->click();
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(panel->thread->stepTarget, 7);
    EXPECT_EQ(panel->thread->stepCount, 2);
    EXPECT_EQ(panel->simulateForButton->text(), kSimulateFor);
    EXPECT_FALSE(panel->runFlag);
    EXPECT_TRUE(panel->thread->isFinished());
  }
  EXPECT_EQ(prompter.intRequests().size(), 2);
  EXPECT_EQ(simulatedTime(), 0.0);
}

// Pausing keeps the countdown: resumed with "Simulate", the run still ends at
// the target first set. A new timed run in between counts from 0 again.
TEST_F(RunControl, APausedTimedRunKeepsItsTarget) {
  markReady();
  prompter.answerInts({4});
  pauseAfterStep(2);
  panel->simulateForButton->click();
  const int stepsAtPause = int(receiver->times.size());
  ASSERT_TRUE(stepsAtPause == 2 || stepsAtPause == 3) << stepsAtPause;
  EXPECT_EQ(panel->thread->stepTarget, 4);
  EXPECT_EQ(panel->thread->stepCount, stepsAtPause);
  EXPECT_NE(panel->simulateForButton->text(), kSimulateFor);

  receiver->afterStep = nullptr;
  panel->simulateButton->click();
  EXPECT_EQ(shownTexts(), (std::vector<QString>{kRunningText, kWaitingText, kRunningText}));
  EXPECT_EQ(receiver->times.size(), 4u);
  EXPECT_DOUBLE_EQ(simulatedTime(), 4.0);
  EXPECT_EQ(panel->simulateForButton->text(), kSimulateFor);

  // Paused again part-way, then a new timed run of 3 seconds.
  prompter.answerInts({5, 3});
  pauseAfterStep(6);
  panel->simulateForButton->click();
  const int stepsAtSecondPause = int(receiver->times.size());
  receiver->afterStep = nullptr;
  panel->simulateForButton->click();
  EXPECT_EQ(int(receiver->times.size()), stepsAtSecondPause + 3);
  EXPECT_DOUBLE_EQ(simulatedTime(), double(stepsAtSecondPause + 3));
  EXPECT_EQ(panel->thread->stepTarget, 0);
}

// A step that throws (a damaged file, no memory) ends the run with a message;
// the process lives on and the next run works.
TEST_F(RunControl, AFailedStepEndsTheRunWithAMessage) {
  markReady();
  int calls = 0;
  panel->thread->setStepAction([&] {
    if (++calls == 2) throw std::runtime_error("the tracking archive is damaged");
    run.driver->runUntilUiEvent();
  });
  prompter.answerInts({10});
  tes::test::DiagnosticCapture diagnostics;
  panel->simulateForButton->click();

  EXPECT_EQ(shownTexts(), std::vector<QString>{kRunningText});
  ASSERT_EQ(prompter.messages().size(), 1);
  const tes::Prompter::Message& message = prompter.messages().front();
  EXPECT_EQ(message.icon, tes::Prompter::Icon::Critical);
  EXPECT_EQ(message.title, QStringLiteral("Simulation Stopped"));
  EXPECT_EQ(message.text, QStringLiteral("A simulation step failed, so the run was stopped."));
  EXPECT_EQ(message.informativeText, QStringLiteral("the tracking archive is damaged"));
  EXPECT_TRUE(message.plainText);
  EXPECT_TRUE(diagnostics.containsPrefix(QStringLiteral("Error found at "))) << diagnostics.text().toStdString();
  EXPECT_EQ(receiver->times.size(), 1u);
  EXPECT_FALSE(panel->runFlag);
  EXPECT_EQ(panel->simulateButton->text(), QStringLiteral("Simulate"));
  EXPECT_EQ(panel->simulateForButton->text(), kSimulateFor);
  EXPECT_EQ(panel->thread->stepTarget, 0);
  EXPECT_TRUE(waitFor([this] { return panel->thread->isFinished(); }));

  panel->thread->setStepAction(nullptr);
  pauseAfterStep(2);
  panel->simulateButton->click();
  ASSERT_GE(receiver->times.size(), 2u);
  EXPECT_DOUBLE_EQ(receiver->times[1], 2.0);
  EXPECT_EQ(prompter.messages().size(), 1);
}

// What the main window does on close: the thread may be computing or waiting
// in the hand-shake; the wait keeps handing the steps over, so it ends. Here
// the wait starts inside the delivery of posted events while the thread's
// blocking FINISHED is already queued behind it, which a nested loop alone
// would never deliver.
TEST_F(RunControl, StoppingAndWaitingDuringARunNeverDeadlocks) {
  markReady();
  bool stopped = false;
  receiver->afterStep = [&](int step) {
    if (step != 1) return;
    QTimer::singleShot(0, runningBox, [&] {
      panel->stopRunAndWaitForThread();
      stopped = true;
      EXPECT_TRUE(panel->thread->isFinished());
      pressPause(*runningBox);
    });
  };
  // Gives the released thread time to queue its FINISHED before the GUI
  // thread delivers the call above.
  receiver->afterRelease = [](int step) {
    if (step == 1) QThread::msleep(100);
  };
  panel->simulateButton->click();
  EXPECT_TRUE(stopped);
  // The thread has finished: no waiting box is left waiting for it.
  EXPECT_EQ(shownTexts(), std::vector<QString>{kRunningText});
  EXPECT_EQ(panel->thread->stepCount, int(receiver->times.size()));
  EXPECT_LE(receiver->times.size(), 2u);
}

// The same wait while a slow step is still being computed.
TEST_F(RunControl, StoppingAndWaitingDuringASlowStepHandsItOver) {
  markReady();
  panel->thread->setStepAction([this] {
    QThread::msleep(200);
    run.driver->runUntilUiEvent();
  });
  receiver->afterStep = [&](int step) {
    if (step == 1) QTimer::singleShot(50, runningBox, [&] {
        panel->stopRunAndWaitForThread();
        EXPECT_TRUE(panel->thread->isFinished());
        pressPause(*runningBox);
      });
  };
  panel->simulateButton->click();
  EXPECT_EQ(shownTexts(), std::vector<QString>{kRunningText});
  // The step in progress at the stop was computed and handed over.
  EXPECT_EQ(receiver->times.size(), 2u);
  EXPECT_EQ(panel->thread->stepCount, 2);
}

// Right after a timed run has ended by itself the thread may still be
// finishing its pass; waiting then (closing) and starting again both work.
TEST_F(RunControl, AfterATimedRunEndsTheThreadCanBeWaitedForAndRestarted) {
  markReady();
  prompter.answerInts({2, 1});
  bool waited = false;
  receiver->afterStep = [&](int step) {
    if (step == 2) QTimer::singleShot(0, [&] {
        panel->waitForThreadToFinish();
        waited = true;
      });
  };
  panel->simulateForButton->click();
  EXPECT_TRUE(waitFor([&] { return waited; }));
  EXPECT_TRUE(panel->thread->isFinished());

  // A click straight after a timed run, before any event is handled: the new
  // run starts even though the old pass may still be delivering FINISHED.
  receiver->afterStep = nullptr;
  panel->simulateForButton->click();
  pauseAfterStep(4);
  panel->simulateButton->click();
  EXPECT_TRUE(waitFor([this] { return panel->thread->isFinished(); }));
  EXPECT_GE(receiver->times.size(), 4u);
  EXPECT_EQ(shownTexts(), (std::vector<QString>{kRunningText, kRunningText, kRunningText, kWaitingText}));
}

}  // namespace
}  // namespace Tessura::test
