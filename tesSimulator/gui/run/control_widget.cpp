#include "tesSimulator/gui/run/control_widget.h"

#include "common/fatal.h"
#include "common/prompter.h"
#include "common/thread_start.h"
#include "tesSimulator/gui/run/simulation_thread.h"
#include "tesSimulator/simulation/simulation_driver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>

#include <climits>
#include <cmath>

namespace Tessura {
namespace {

const char* const kSimulateText = "Simulate";
const char* const kSimulateForText = "Simulate For X Seconds";

// Whole GUI steps in `seconds`; at least one for any positive answer (a
// timed run shorter than a step would otherwise run until paused), and no
// more than an int holds.
int stepsFor(int seconds, double timeStep) {
  const double steps = std::trunc(double(seconds) / timeStep);
  if (!(steps < double(INT_MAX))) return INT_MAX;
  return steps < 1.0 ? 1 : int(steps);
}

}  // namespace

ControlWidget::ControlWidget(SimulationDriver* driver) : QWidget(nullptr), driver(driver) {
  waitingBox = std::make_unique<QMessageBox>();
  waitingBox->setText(QStringLiteral("Waiting for final time step to finish."));
  waitingBox->setStandardButtons(QMessageBox::NoButton);

  thread = new SimulationThread(driver, this);
  // The thread goes on only once the GUI thread has run accept(): the box
  // closes exactly when the pass in progress is over.
  connect(thread, &SimulationThread::FINISHED, waitingBox.get(), &QMessageBox::accept,
          Qt::BlockingQueuedConnection);
  connect(thread, &SimulationThread::stepFailed, this, &ControlWidget::endRunAfterFailedStep);
  outOfMemoryMessage = outOfMemoryWhileRunning().message;
  connect(thread, &SimulationThread::ranOutOfMemory, this, &ControlWidget::endProgramOutOfMemory);
  runFlag = false;
  // It only waits for the window's set-up here; where it cannot start, the
  // first Simulate starts it, and says so if it still cannot.
  tes::startThread(*thread);

  simulateButton = new QPushButton(QString::fromLatin1(kSimulateText), this);
  simulateForButton = new QPushButton(QString::fromLatin1(kSimulateForText), this);
  for (QPushButton* button : {simulateButton, simulateForButton})
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  connect(simulateButton, &QPushButton::clicked, this, &ControlWidget::continueOrStopSimulation);
  connect(simulateForButton, &QPushButton::clicked, this, &ControlWidget::simulateForXSeconds);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(simulateButton);
  layout->addWidget(simulateForButton);
  resize(500, 50);

  runningBox = std::make_unique<QMessageBox>();
  runningBox->setText(QStringLiteral("Simulating! UI is disabled while simulation is running."));
  runningBox->setStandardButtons(QMessageBox::Ok);
  runningBox->button(QMessageBox::Ok)->setText(QStringLiteral("Pause Simulation"));
}

ControlWidget::~ControlWidget() {
  thread->abandon();
  stopRunAndWaitForThread();
  delete thread;
}

void ControlWidget::continueOrStopSimulation() {
  // The last pass of a run that the countdown ended may still be delivering
  // FINISHED; start() on a thread that has not finished would do nothing.
  if (thread->readyPointer.load() != nullptr) waitForThreadToFinish();
  driver->clearPauseRequest();
  runFlag = true;
  if (const std::error_code failure = tes::startThread(*thread)) {
    // No step was taken: the run stays where it was, and Simulate can be
    // pressed again.
    runFlag = false;
    resetCountdown();
    simulateForButton->setText(QString::fromLatin1(kSimulateForText));
    tes::tellThreadStartFailure(QStringLiteral("Simulation Not Started"), QStringLiteral("The simulation"), failure,
                                this);
    return;
  }
  simulateButton->setText(QStringLiteral("Running"));
  tes::Prompter::current().runDialog(*runningBox);
  simulateButton->setText(QString::fromLatin1(kSimulateText));
  pauseRun();
  // A thread already waited for (a close in progress) sends no FINISHED.
  if (!countdownEnded && thread->isRunning()) tes::Prompter::current().runDialog(*waitingBox);
  countdownEnded = false;
  reportFailedStep();
}

void ControlWidget::simulateForXSeconds() {
  tes::Prompter::IntRequest request;
  request.title = QStringLiteral("Number of Seconds to Simulate For");
  request.label = QStringLiteral("Simulate For: ");
  request.value = 1;
  request.minimum = 0;
  request.maximum = 1000000000;
  const std::optional<int> seconds = tes::Prompter::current().askInt(request);
  if (!seconds || *seconds <= 0) return;
  thread->stepCount = 0;
  thread->stepTarget = stepsFor(*seconds, driver->getTimeStep());
  updateCountdown();
  if (!runFlag) continueOrStopSimulation();
}

void ControlWidget::updateCountdown() {
  const int target = thread->stepTarget;
  const int left = target - thread->stepCount;
  QString text = QString::fromLatin1(kSimulateForText);
  if (target > 0) {
    if (left <= 0) {
      countdownEnded = true;
      runFlag = false;
      runningBox->accept();
      resetCountdown();
    } else if (left == 1) {
      text = QStringLiteral("1 second left");
    } else {
      text = QStringLiteral("%1 seconds left").arg(QString::number(left * driver->getTimeStep(), 'g', 6));
    }
  }
  simulateForButton->setText(text);
}

void ControlWidget::stopRunAndWaitForThread() {
  pauseRun();
  waitForThreadToFinish();
}

void ControlWidget::pauseRun() {
  runFlag = false;
  // A pass may take long (tight tolerances, a stiff model): the integrator
  // ends it at its last finished step instead of making the user wait.
  driver->requestPause();
}

void ControlWidget::waitForThreadToFinish() {
  if (!thread->isRunning()) return;
  QEventLoop loop;
  // Queued: the signal comes from the finishing thread, and quit() runs
  // inside exec() even when the thread ends before exec() begins.
  connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
  // When this wait runs inside the delivery of posted events, calls that the
  // thread queued before that delivery began (a blocking FINISHED) are not
  // seen by a nested loop until something new is posted: hand them over now.
  QCoreApplication::sendPostedEvents();
  if (thread->isRunning()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void ControlWidget::endRunAfterFailedStep(const QString& message) {
  failedStepMessage = message;
  runFlag = false;
  // The thread ends by itself; its FINISHED may already be queued behind
  // this call, so no waitingBox may wait for it.
  countdownEnded = true;
  runningBox->accept();
  resetCountdown();
  simulateForButton->setText(QString::fromLatin1(kSimulateForText));
}

void ControlWidget::endProgramOutOfMemory() {
  // In the GUI thread, so the program ends while no widget is in use
  // elsewhere; the simulation thread has left its step.
  tes::fatalExit(outOfMemoryMessage, 1);
}

void ControlWidget::resetCountdown() {
  thread->stepTarget = 0;
  thread->stepCount = 0;
}

void ControlWidget::reportFailedStep() {
  if (failedStepMessage.isEmpty()) return;
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Critical;
  message.title = QStringLiteral("Simulation Stopped");
  message.text = QStringLiteral("A simulation step failed, so the run was stopped.");
  message.informativeText = failedStepMessage;
  message.plainText = true;
  message.parent = this;
  failedStepMessage.clear();
  tes::Prompter::current().ask(message);
}

}  // namespace Tessura
