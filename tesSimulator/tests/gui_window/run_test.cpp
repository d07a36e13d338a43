// Runs through the main window with the real simulation thread: a timed run
// of ten simulated seconds, and the amounts the window reports against the
// simulation's own element concentrations and against a run without window;
// runs whose amounts go beyond what the program's numbers hold.
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/simulation_thread.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/run/integrator_group_box.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/tests/gui_window/window_session.h"
#include "tesSimulator/tests/support/held_evaluation.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/tests/simulation/renamed_example_run.h"
#include "tesSimulator/gui/setup/initial_condition_widget.h"

#include "common/testsupport/diagnostic_capture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLCDNumber>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

namespace Tessura {
namespace {

constexpr double kAvogadro = 6.02214179e23;

// Molecules of each complex in the cell, summed from the element
// concentrations: volume concentration x litres plus, on every membrane
// face, concentration x area.
std::map<std::string, double> amountsOf(const SpatialRegion& cell) {
  std::map<std::string, double> amounts;
  const ReactionNetwork* network = cell.structure->network();
  for (const QString& name : network->getCpxNameList()) {
    MoleculeComplex* complex = network->getComplex(name);
    double mol = 0.0;
    for (const VolumeElement* element : cell.volumeElements) {
      mol += element->getMoleculeComplexConc(complex) * element->volume * 1000.0;
      for (const MembraneElement* face : element->membraneElementSlots())
        if (face != nullptr) mol += face->getMoleculeComplexConc(complex) * face->area;
    }
    amounts[name.toStdString()] = mol * kAvogadro;
  }
  return amounts;
}

std::map<std::string, double> trackedComplexes(const Cell_tTrace& trace) {
  const auto all = trace.getAmounts();
  const auto complexes = all.find("complex");
  return complexes == all.end() ? std::map<std::string, double>{} : complexes->second;
}

void expectSameAmounts(const std::map<std::string, double>& expected, const std::map<std::string, double>& actual,
                       double relative) {
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [name, amount] : expected) {
    ASSERT_TRUE(actual.count(name)) << name;
    EXPECT_NEAR(actual.at(name), amount, relative * std::max(1.0, std::abs(amount))) << name;
  }
}

TEST(RunwrightRun, TenSecondsThroughTheWindowReportTheSimulationsOwnAmounts) {
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  run.prompter.answerInts({10});
  window.controlWidget->simulateForButton->click();
  window.controlWidget->waitForThreadToFinish();

  EXPECT_DOUBLE_EQ(window.driver->getSimulatedTime(), 10.0);
  EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("Simulate For X Seconds"));
  const TrackingArchiveReading reading = readTrackingArchive(window.trackingFile);
  ASSERT_TRUE(reading.problem.isEmpty());
  ASSERT_EQ(reading.records.size(), 11u);
  const Cell_tTrace& last = reading.records.back().at(0);
  EXPECT_DOUBLE_EQ(last.getTime(), 10.0);

  // What the window wrote is what the simulation holds.
  const std::map<std::string, double> own = amountsOf(*window.cells.front());
  expectSameAmounts(own, trackedComplexes(last), 1e-12);

  // And what the same description gives without any window.
  TesDescription description;
  description.load(test::exampleDescription().toLocal8Bit().constData());
  SimulationBuild headless = SimulationDriver::build(&description);
  ASSERT_FALSE(headless.failure);
  for (int i = 0; i < 10; ++i) headless.driver->runUntilUiEvent();
  expectSameAmounts(amountsOf(*headless.driver->getGeometry()->cellRegion(0)), trackedComplexes(last), 1e-9);

  // The run moved something: A + B -> C made C.
  EXPECT_GT(trackedComplexes(last).at("C"), 0.0);
}

TEST(RunwrightRun, ADescriptionWithAProtocolAndNoScreenUpdateRunsThroughTheWindow) {
  test::ScriptedSession run(test::exampleFolder() + QStringLiteral("/small_cell_protocol.sdc"));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  run.prompter.answerInts({2});
  window.controlWidget->simulateForButton->click();
  window.controlWidget->waitForThreadToFinish();
  EXPECT_DOUBLE_EQ(window.driver->getSimulatedTime(), 2.0 * window.driver->getTimeStep());
  EXPECT_EQ(readTrackingArchive(window.trackingFile).records.size(), 3u);
}

// A copy of the receptor-ligand example (its description changed by `edit`,
// its model and geometry) in the folder; the description's path.
QString editedReceptorExample(const QTemporaryDir& folder, const std::function<void(TesDescription&)>& edit) {
  for (const char* name : {"receptor_ligand.dbf", "two_cells.geo"})
    QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/") + name, folder.filePath(QString::fromLatin1(name)));
  TesDescription description;
  EXPECT_TRUE(description.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
  edit(description);
  const QString path = folder.filePath(QStringLiteral("receptor_ligand.sdc"));
  EXPECT_TRUE(description.save(path.toLocal8Bit().constData()));
  description.deleteUntakenProtocol();
  return path;
}

// The abc example in its round cell, cell shapes off, in the folder.
QString editedRoundCellExample(const QTemporaryDir& folder) {
  for (const char* name : {"abc_model.dbf", "round_cell.geo"})
    QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/") + name, folder.filePath(QString::fromLatin1(name)));
  TesDescription description;
  EXPECT_TRUE(description.load(TES_EXAMPLES_DIR "/abc_round_cell.sdc"));
  description.ThePottsParameters.doPottsUpdate = false;
  const QString path = folder.filePath(QStringLiteral("abc_round_cell.sdc"));
  EXPECT_TRUE(description.save(path.toLocal8Bit().constData()));
  description.deleteUntakenProtocol();
  return path;
}

// A click on the button, until the run's thread has ended; the run's
// diagnostics are kept from the test's output.
void clickAndWait(TesWindow& window, QPushButton& button) {
  tes::test::DiagnosticCapture diagnostics;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  button.click();
  window.controlWidget->waitForThreadToFinish();
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
}

// Simulate For `seconds`, as the user asks for them.
void simulateFor(test::ScriptedSession& run, int seconds) {
  run.prompter.answerInts({seconds});
  clickAndWait(*run.session.window, *run.session.window->controlWidget->simulateForButton);
}

void simulateForThreeSeconds(test::ScriptedSession& run) { simulateFor(run, 3); }

void simulate(test::ScriptedSession& run) {
  clickAndWait(*run.session.window, *run.session.window->controlWidget->simulateButton);
}

// The times of the tracking records, of the first cell.
std::vector<double> recordTimes(const TesWindow& window) {
  const TrackingArchiveReading reading = readTrackingArchive(window.trackingFile);
  EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  std::vector<double> times;
  for (const auto& record : reading.records) times.push_back(record.at(0).getTime());
  return times;
}

// The user picks the first cell in the view and the first name of the time
// traces: the curve drawn from the tracking data.
const QwtPlotCurve* drawFirstName(TesWindow& window) {
  unsigned int cell = 0;
  emit window.displayWidget->obtainedHits(1, &cell);
  TimeTraceWindow& traces = *window.timeTraceWindow;
  if (traces.names()->count() == 0) return nullptr;
  traces.names()->setCurrentRow(0);
  const QList<QwtPlotCurve*> curves = traces.currentPlot()->curves();
  return curves.size() == 1 ? curves.front() : nullptr;
}

void expectStoppedBox(const tes::Prompter::Message& box, const QString& why) {
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Simulation Stopped"));
  EXPECT_EQ(box.text, QStringLiteral("A simulation step failed, so the run was stopped."));
  EXPECT_EQ(box.informativeText, why);
}

// The example's binding at 1e308 per mol/l per second: the first second
// runs; when the ligand arrives at 1 s, the receptor's rate of change is
// infinite and the run stops there with a box. The time traces keep the
// records of 0 and 1 s and draw them.
TEST(RunwrightRun, ARateBeyondTheNumbersStopsTheRunWithABoxAndTheTimeTracesBeforeStayReadable) {
  QTemporaryDir folder;
  test::ScriptedSession run(editedReceptorExample(
      folder, [](TesDescription& description) { description.ParameterMap["cpi-000001"] = 1e302; }));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  ASSERT_TRUE(run.prompter.messages().isEmpty());
  simulateForThreeSeconds(run);

  EXPECT_DOUBLE_EQ(window.driver->getSimulatedTime(), 1.0);
  EXPECT_FALSE(window.controlWidget->runFlag);
  EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("Simulate For X Seconds"));
  ASSERT_EQ(run.prompter.messages().size(), 1);
  expectStoppedBox(run.prompter.messages().front(),
                   QStringLiteral("The amount of R u on the membrane of the cell \"Cell 1\" went beyond what the "
                                  "program's numbers hold at t = 1 s (it or its rate of change is no longer a finite "
                                  "number). The run stays at t = 1 s, its last state with finite amounts."));

  const TrackingArchiveReading reading = readTrackingArchive(window.trackingFile);
  EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  ASSERT_EQ(reading.records.size(), 2u);
  EXPECT_EQ(reading.records.front().at(0).getTime(), 0.0);
  EXPECT_EQ(reading.records.back().at(0).getTime(), 1.0);
  const QwtPlotCurve* curve = drawFirstName(window);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->dataSize(), 2u);
  EXPECT_EQ(run.prompter.messages().size(), 1) << "no box about the tracking data";
}

// The example's ligand at 1e300 mol/l in the first cell: its molecules there
// pass the largest number from the start. The first record is not written,
// and a box says why; the run stays stopped: Simulate For and Simulate say
// the same without a step. The time traces hold nothing and draw nothing,
// without a word about the tracking data.
TEST(RunwrightRun, AnAmountTheTimeTracesCannotHoldStopsTheRunWithABox) {
  QTemporaryDir folder;
  test::ScriptedSession run(editedReceptorExample(folder, [](TesDescription& description) {
    for (InitialBiochemistry& entry : description.InitialConditions)
      if (entry.Complex == "L") entry.Concentration = 1e300;
  }));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  const QString why = QStringLiteral(
      "The amount of L in the cell \"Cell 1\" went beyond what the program's numbers hold at t = 0 s: the time "
      "traces cannot take it and keep the steps before.");
  ASSERT_EQ(run.prompter.messages().size(), 1);
  EXPECT_EQ(run.prompter.messages().front().title, QStringLiteral("Tracking data"));
  EXPECT_EQ(run.prompter.messages().front().text, why);

  simulateForThreeSeconds(run);
  simulate(run);
  EXPECT_DOUBLE_EQ(window.driver->getSimulatedTime(), 0.0);
  EXPECT_EQ(window.timeDisplay->value(), 0.0);
  EXPECT_FALSE(window.controlWidget->runFlag);
  ASSERT_EQ(run.prompter.messages().size(), 3);
  expectStoppedBox(run.prompter.messages()[1], why);
  expectStoppedBox(run.prompter.messages()[2], why);

  EXPECT_TRUE(recordTimes(window).empty());
  const QwtPlotCurve* curve = drawFirstName(window);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->dataSize(), 0u);
  EXPECT_EQ(run.prompter.messages().size(), 3) << "no box about the tracking data";
}

// The same amount set in the first cell between runs, as the slice window
// sets it: no step goes on from a state the time traces cannot take. The
// run stops with a box where it is, without a step, and a further Simulate
// says the same, until the user sets the ligand back; the run then goes on
// from there as a run without a window does.
TEST(RunwrightRun, AnAmountTheTimeTracesCannotHoldSetBetweenRunsStopsItWithoutAStepUntilTheUserChangesIt) {
  QTemporaryDir folder;
  test::ScriptedSession run(editedReceptorExample(folder, [](TesDescription&) {}));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  ASSERT_TRUE(run.prompter.messages().isEmpty());
  window.cells.front()->setConstantConcentration("L", 1e300);
  simulateFor(run, 3);

  const QString why = QStringLiteral(
      "The amount of L in the cell \"Cell 1\" went beyond what the program's numbers hold at t = 0 s: the time "
      "traces cannot take it and keep the steps before. The run stays at t = 0 s.");
  ASSERT_EQ(run.prompter.messages().size(), 1);
  expectStoppedBox(run.prompter.messages().front(), why);
  EXPECT_EQ(window.driver->getSimulatedTime(), 0.0);
  EXPECT_EQ(window.timeDisplay->value(), 0.0);
  EXPECT_EQ(recordTimes(window), std::vector<double>{0.0});

  simulate(run);
  ASSERT_EQ(run.prompter.messages().size(), 2);
  expectStoppedBox(run.prompter.messages().back(), why);
  EXPECT_EQ(window.driver->getSimulatedTime(), 0.0);
  EXPECT_EQ(recordTimes(window), std::vector<double>{0.0});

  window.cells.front()->setConstantConcentration("L", 0.0);
  simulateFor(run, 1);
  EXPECT_EQ(run.prompter.messages().size(), 2);
  EXPECT_DOUBLE_EQ(window.driver->getSimulatedTime(), 1.0);
  EXPECT_EQ(window.timeDisplay->value(), 1.0);
  EXPECT_EQ(recordTimes(window), (std::vector<double>{0.0, 1.0}));

  // The record after the stop is that of a run without a window from the
  // same state: the ligand set in the cell and set back, a second.
  TesDescription description;
  ASSERT_TRUE(description.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
  SimulationBuild plain = SimulationDriver::build(&description);
  ASSERT_FALSE(plain.failure);
  SpatialRegion& cell = *plain.driver->getGeometry()->cellRegion(0);
  cell.setConstantConcentration("L", 1e300);
  cell.setConstantConcentration("L", 0.0);
  plain.driver->runUntilUiEvent();
  const TrackingArchiveReading reading = readTrackingArchive(window.trackingFile);
  ASSERT_EQ(reading.records.size(), 2u);
  expectSameAmounts(amountsOf(cell), trackedComplexes(reading.records.back().at(0)), 1e-12);
}

// The example's ligand outside the cells set to 1e300 mol/l at 3 s (or
// within a screen update, at 3.5 s); every trial step of the binding after
// it is singular. Simulate For 5 s stops there
// with a box naming the failure; the clock shows the time the run stays
// at, the time traces hold no record past it, and Simulate says the same
// without a step.
TEST(RunwrightRun, AnIntegrationThatFailsStopsTheRunWithABoxAtItsLastStateAndStaysThere) {
  for (const double at : {3.0, 3.5}) {
    SCOPED_TRACE(at);
    QTemporaryDir folder;
    test::ScriptedSession run(editedReceptorExample(folder, [at](TesDescription& description) {
      description.Protocol[EventTime(at, 0.0)] =
          new SetConstantConcentrationEvent(nullptr, "L", 1e300, nullptr, true);
    }));
    ASSERT_EQ(run.exitCode, std::nullopt);
    TesWindow& window = *run.session.window;
    simulateFor(run, 5);

    const QString why =
        QStringLiteral("The integration in the cells \"Cell 1\" and \"Cell 2\" stopped at t = "
                       "%1 s: the matrix of the integrator's step was repeatedly singular. The run stays at t = %1 s, "
                       "its last state before the failed step.")
            .arg(at);
    ASSERT_EQ(run.prompter.messages().size(), 1);
    expectStoppedBox(run.prompter.messages().front(), why);
    EXPECT_EQ(window.driver->getSimulatedTime(), at);
    EXPECT_EQ(window.timeDisplay->value(), at);
    EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("Simulate For X Seconds"));
    const std::vector<double> records{0.0, 1.0, 2.0, 3.0};
    EXPECT_EQ(recordTimes(window), records);

    simulate(run);
    ASSERT_EQ(run.prompter.messages().size(), 2);
    expectStoppedBox(run.prompter.messages().back(), why);
    EXPECT_EQ(window.driver->getSimulatedTime(), at);
    EXPECT_EQ(window.timeDisplay->value(), at);
    EXPECT_EQ(recordTimes(window), records);
  }
}

// The example's binding at 1e10 per mol/l per second and the ligand
// outside set to 1e300 mol/l at 3 s. Simulate For 5 s
// stops at 3 s with a box; the ligand outside set back to 1e-7 mol/l, as a
// constant profile of the gradient wizard sets it, Simulate For 2 s goes on
// to 5 s. The records after the stop are those of the same run without the
// flush, within the integrator's tolerance.
TEST(RunwrightRun, TheLigandOutsideSetBackAfterTheStopLetsSimulateForGoOnAsARunWithoutTheFlush) {
  const auto bindingAt1e10 = [](TesDescription& description) { description.ParameterMap["cpi-000001"] = 1e4; };
  QTemporaryDir folder;
  test::ScriptedSession run(editedReceptorExample(folder, [&](TesDescription& description) {
    bindingAt1e10(description);
    description.Protocol[EventTime(3.0, 0.0)] = new SetConstantConcentrationEvent(nullptr, "L", 1e300, nullptr, true);
  }));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  simulateFor(run, 5);
  ASSERT_EQ(run.prompter.messages().size(), 1);
  EXPECT_EQ(run.prompter.messages().front().title, QStringLiteral("Simulation Stopped"));
  EXPECT_TRUE(run.prompter.messages().front().informativeText.contains(QStringLiteral("The run stays at t = 3 s")))
      << run.prompter.messages().front().informativeText.toStdString();
  EXPECT_EQ(window.driver->getSimulatedTime(), 3.0);
  EXPECT_EQ(recordTimes(window), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));

  window.driver->findRegion("ExtraCellular")->setConstantConcentration("L", 1e-7);
  simulateFor(run, 2);
  EXPECT_EQ(run.prompter.messages().size(), 1) << run.prompter.messages().back().informativeText.toStdString();
  EXPECT_EQ(window.driver->getSimulatedTime(), 5.0);
  EXPECT_EQ(window.timeDisplay->value(), 5.0);
  EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("Simulate For X Seconds"));
  const TrackingArchiveReading reading = readTrackingArchive(window.trackingFile);
  ASSERT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  ASSERT_EQ(reading.records.size(), 6u);

  TesDescription description;
  ASSERT_TRUE(description.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
  bindingAt1e10(description);
  SimulationBuild plain = SimulationDriver::build(&description);
  ASSERT_FALSE(plain.failure);
  for (int second = 1; second <= 5; ++second) {
    SCOPED_TRACE(second);
    plain.driver->runUntilUiEvent();
    const TrackingRecord& record = *std::next(reading.records.begin(), second);
    ASSERT_EQ(record.at(0).getTime(), second);
    for (int cell = 0; cell < 2; ++cell)
      expectSameAmounts(amountsOf(*plain.driver->getGeometry()->cellRegion(cell)), trackedComplexes(record.at(cell)),
                        second <= 3 ? 1e-12 : 1e-3);
  }
}

// The user's Pause in the real window while a pass is held inside its
// integration, as a long one is (a stiff model, a large grid): the pass
// ends within seconds, without a box; the clock, the view and the tracking
// records stay at the last finished step, and the timed run keeps the
// seconds it had. Simulate goes on from there to the end of the timed run.
TEST(RunwrightRun, PauseEndsALongPassWithinSecondsAtItsLastFinishedStepAndTheRunGoesOn) {
  QTemporaryDir folder;
  test::ScriptedSession run(editedRoundCellExample(folder));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow& window = *run.session.window;
  OdeSystem& ode = *window.driver->getGeometry()->structure->odeSystem();
  // Numbered for the first pass: a pass paused before it begins leaves the
  // run as if never paused.
  window.driver->requestPause();
  ASSERT_FALSE(window.driver->runUntilUiEvent());
  window.driver->clearPauseRequest();
  std::optional<test::HeldEvaluation> held(std::in_place, ode);

  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> pausedAt;
  bool neverHeld = false;
  run.prompter.setDialogHandler([&](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (box != nullptr && box->button(QMessageBox::Ok) != nullptr &&
        box->button(QMessageBox::Ok)->text() == QStringLiteral("Pause Simulation")) {
      // The user pauses while the pass is inside its integration.
      QTimer::singleShot(0, box, [&, box] {
        neverHeld = !held->waitUntilHeld(std::chrono::seconds(60));
        pausedAt = Clock::now();
        box->button(QMessageBox::Ok)->click();
      });
    } else if (box != nullptr && box->text() == QStringLiteral("Waiting for final time step to finish.")) {
      // The pause is asked for: the integration goes on until it sees it.
      held->release();
    }
    return test::answerDialog(dialog);
  });
  simulateFor(run, 3);
  ASSERT_FALSE(neverHeld) << "the pass never reached its integration";
  ASSERT_TRUE(pausedAt.has_value());
  const double seconds = std::chrono::duration<double>(Clock::now() - *pausedAt).count();
  EXPECT_LT(seconds, 5.0) << "from the pause to the end of the run";
  EXPECT_TRUE(run.prompter.messages().isEmpty());
  EXPECT_EQ(window.driver->getSimulatedTime(), 0.0);
  EXPECT_EQ(window.timeDisplay->value(), 0.0);
  EXPECT_EQ(recordTimes(window), (std::vector<double>{0.0}));
  EXPECT_EQ(window.controlWidget->simulateButton->text(), QStringLiteral("Simulate"));
  // The paused pass counts for nothing: the timed run still has its 3 s.
  EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("3 seconds left"));

  held.reset();
  run.prompter.setDialogHandler(test::answerDialog);
  simulate(run);
  EXPECT_TRUE(run.prompter.messages().isEmpty());
  EXPECT_EQ(window.driver->getSimulatedTime(), 3.0);
  EXPECT_EQ(window.timeDisplay->value(), 3.0);
  EXPECT_EQ(recordTimes(window), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
  EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("Simulate For X Seconds"));
}

// A way a run is refused through the window, and what the run stays at.
struct WindowRefusal {
  const char* name;
  std::function<void(TesDescription&)> edit;
  // Seconds run before the refusal, and what the user does then.
  int secondsBefore;
  std::function<void(TesWindow&)> beforeTheRefusal;
  double stayAt;
  std::vector<double> records;
  QString why;
};

// Every refusal of a pass through the window (the integration fails, an
// amount goes beyond the numbers, the time traces cannot take a state an
// event or the user set) leaves the clock where the run stays and the time
// traces, as the window draws them, up to it and no further: the refused
// step is counted nowhere. Another tolerance typed then, Simulate For is
// refused again without a step: the clock and the traces stay.
TEST(RunwrightRun, EveryRefusalLeavesTheClockAndTheTimeTracesAgreeingAndAnotherToleranceChangesNeither) {
  const auto flushInTheFirstCellAt = [](double time) {
    return [time](TesWindow& window) {
      window.driver->getEventList()->registerEvent(
          new SetConstantConcentrationEvent(window.driver, "L", 1e300, window.driver->findRegion("Cell 1"), true),
          time);
    };
  };
  const QString tracesRefuse = QStringLiteral(
      "The amount of L in the cell \"Cell 1\" went beyond what the program's numbers hold at t = %1 s: the time "
      "traces cannot take it and keep the steps before. The run stays at t = %1 s.");
  const std::vector<WindowRefusal> refusals{
      {"the integration fails after the ligand outside is flushed at 2.5 s",
       [](TesDescription& description) {
         description.Protocol[EventTime(2.5, 0.0)] =
             new SetConstantConcentrationEvent(nullptr, "L", 1e300, nullptr, true);
       },
       0, [](TesWindow&) {}, 2.5, {0.0, 1.0, 2.0},
       QStringLiteral("The integration in the cells \"Cell 1\" and \"Cell 2\" stopped at t = 2.5 s: the matrix of "
                      "the integrator's step was repeatedly singular. The run stays at t = 2.5 s, its last state "
                      "before the failed step.")},
      {"an amount beyond the numbers when the ligand arrives at 1 s",
       [](TesDescription& description) { description.ParameterMap["cpi-000001"] = 1e302; }, 0, [](TesWindow&) {},
       1.0, {0.0, 1.0},
       QStringLiteral("The amount of R u on the membrane of the cell \"Cell 1\" went beyond what the program's "
                      "numbers hold at t = 1 s (it or its rate of change is no longer a finite number). The run "
                      "stays at t = 1 s, its last state with finite amounts.")},
      {"the time traces cannot take the ligand an event sets in the first cell at 2.5 s",
       [](TesDescription&) {}, 0, flushInTheFirstCellAt(2.5), 2.5, {0.0, 1.0, 2.0}, tracesRefuse.arg(2.5)},
      {"the time traces cannot take the ligand the user sets in the first cell at 2 s", [](TesDescription&) {}, 2,
       [](TesWindow& window) { window.cells.front()->setConstantConcentration("L", 1e300); }, 2.0,
       {0.0, 1.0, 2.0}, tracesRefuse.arg(2)},
  };
  for (const WindowRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    QTemporaryDir folder;
    test::ScriptedSession run(editedReceptorExample(folder, refusal.edit));
    ASSERT_EQ(run.exitCode, std::nullopt);
    TesWindow& window = *run.session.window;
    if (refusal.secondsBefore > 0) simulateFor(run, refusal.secondsBefore);
    refusal.beforeTheRefusal(window);
    ASSERT_TRUE(run.prompter.messages().isEmpty());
    simulateFor(run, 5);

    const auto expectWhereTheRunStays = [&] {
      ASSERT_FALSE(run.prompter.messages().isEmpty());
      expectStoppedBox(run.prompter.messages().back(), refusal.why);
      EXPECT_EQ(window.driver->getSimulatedTime(), refusal.stayAt);
      EXPECT_EQ(window.timeDisplay->value(), refusal.stayAt);
      EXPECT_EQ(recordTimes(window), refusal.records);
      EXPECT_EQ(window.controlWidget->simulateForButton->text(), QStringLiteral("Simulate For X Seconds"));
    };
    ASSERT_EQ(run.prompter.messages().size(), 1);
    expectWhereTheRunStays();

    // Another tolerance, typed as the user types it; Simulate For again.
    window.integratorBox->setChecked(true);
    auto* rtolEdit = window.integratorBox->findChild<QLineEdit*>(QStringLiteral("RtolEdit"));
    ASSERT_NE(rtolEdit, nullptr);
    rtolEdit->setFocus();
    rtolEdit->selectAll();
    QTest::keyClicks(rtolEdit, QStringLiteral("2e-4"));
    QTest::keyClick(rtolEdit, Qt::Key_Return);
    ASSERT_EQ(window.driver->getGeometry()->structure->odeSystem()->getRtol(), 2e-4);
    simulateFor(run, 1);
    ASSERT_EQ(run.prompter.messages().size(), 2);
    expectWhereTheRunStays();

    // The traces as the window draws them end where the run stays too.
    const QwtPlotCurve* curve = drawFirstName(window);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->dataSize(), refusal.records.size());
    ASSERT_GT(curve->dataSize(), 0u);
    EXPECT_EQ(curve->sample(static_cast<int>(curve->dataSize()) - 1).x(), refusal.records.back());
  }
}

// What a user reads of a run of two simulated seconds: the complexes the
// initial-condition dialog offers and lists, the main window's list of
// complexes, the time traces' names, curves and legend for the first cell,
// the files the traces write, and the amounts the tracking records hold.
struct RunAsShown {
  QStringList offered;
  QStringList entries;
  QStringList speciesList;
  QStringList traceNames;
  QStringList curves;
  QStringList legend;
  QStringList files;
  std::map<std::string, double> tracked;
};

QStringList itemTexts(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
  return texts;
}

std::optional<RunAsShown> runAsShown(const QString& description, const QString& traceFolder) {
  RunAsShown shown;
  test::ScriptedSession run(description, [&shown](QDialog& dialog) {
    if (auto* conditions = qobject_cast<InitialConditionWidget*>(&dialog)) {
      const auto* selector = conditions->findChild<QComboBox*>(QStringLiteral("complexSelector"));
      for (int i = 0; selector != nullptr && i < selector->count(); ++i) shown.offered << selector->itemText(i);
      const auto* table = conditions->findChild<QTableWidget*>(QStringLiteral("entryTable"));
      for (int row = 0; table != nullptr && row < table->rowCount(); ++row) shown.entries << table->item(row, 3)->text();
    }
    return test::answerDialog(dialog);
  });
  if (run.exitCode) {
    ADD_FAILURE() << description.toStdString() << " ended the start-up with " << *run.exitCode;
    return std::nullopt;
  }
  TesWindow& window = *run.session.window;
  simulateFor(run, 2);
  window.viewModeSelector->setCurrentText(QStringLiteral("Complexes"));
  shown.speciesList = itemTexts(*window.speciesList);

  unsigned int cell = 0;
  emit window.displayWidget->obtainedHits(1, &cell);
  TimeTraceWindow& traces = *window.timeTraceWindow;
  traces.kinds()->setCurrentText(QStringLiteral("Complexes"));
  shown.traceNames = itemTexts(*traces.names());
  traces.names()->selectAll();
  traces.graphAll()->click();
  for (QwtPlotCurve* curve : traces.currentPlot()->curves()) shown.curves << curve->title().text();
  for (const QwtLegendLabel* label : traces.currentPlot()->legend()->findChildren<QwtLegendLabel*>())
    shown.legend << label->text().text();
  shown.legend.sort();
  run.prompter.answerFiles({traceFolder + QStringLiteral("/trace_")});
  traces.writePlotAction()->trigger();
  shown.files = QDir(traceFolder).entryList(QDir::Files, QDir::Name);

  const TrackingArchiveReading reading = readTrackingArchive(window.trackingFile);
  EXPECT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  if (!reading.records.empty()) shown.tracked = trackedComplexes(reading.records.back().at(0));
  return shown;
}

// The example runs with every name of their models in Greek, accented
// Latin, superscripts or CJK, through the program's start-up and windows:
// every list, curve, legend and file name shows the names as typed (the
// traces' files are named by them), and the traces hold the example's own
// amounts under them.
TEST(RunwrightRun, NamesInAnyScriptShowAsTypedInTheDialogListsTimeTracesAndTheirFiles) {
  for (const tes::test::RenamedExample& names : tes::test::renamedExamples()) {
    SCOPED_TRACE(names.caseName);
    QTemporaryDir folder;
    const QDir root(folder.path());
    for (const char* sub : {"example", "renamed", "example traces", "renamed traces"})
      ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
    QString error;
    const QString exampleRun = test::writeExampleRunCopy(root.filePath(QStringLiteral("example")), names, false, &error);
    ASSERT_FALSE(exampleRun.isEmpty()) << "the test cannot copy the example: " << error.toStdString();
    const QString renamedRun = test::writeExampleRunCopy(root.filePath(QStringLiteral("renamed")), names, true, &error);
    ASSERT_FALSE(renamedRun.isEmpty()) << "the test cannot write the renamed example: " << error.toStdString();

    const std::optional<RunAsShown> example = runAsShown(exampleRun, root.filePath(QStringLiteral("example traces")));
    const std::optional<RunAsShown> renamed = runAsShown(renamedRun, root.filePath(QStringLiteral("renamed traces")));
    ASSERT_TRUE(example && renamed);
    const auto alias = [&names](QStringList texts, bool sorted) {
      for (QString& text : texts) text = names.alias(text);
      if (sorted) texts.sort();
      return texts;
    };
    ASSERT_FALSE(example->offered.isEmpty());
    EXPECT_EQ(renamed->offered, alias(example->offered, true));
    EXPECT_EQ(renamed->entries, alias(example->entries, false));
    ASSERT_FALSE(example->speciesList.isEmpty());
    EXPECT_EQ(renamed->speciesList, alias(example->speciesList, true));
    EXPECT_EQ(renamed->traceNames, alias(example->traceNames, true));
    ASSERT_FALSE(renamed->traceNames.isEmpty());
    EXPECT_EQ(renamed->curves, renamed->traceNames);
    EXPECT_EQ(renamed->legend, renamed->traceNames);
    QStringList files;
    for (const QString& name : renamed->traceNames) files << QStringLiteral("trace_") + name;
    files.sort();
    EXPECT_EQ(renamed->files, files);
    EXPECT_EQ(renamed->files.size(), example->files.size());

    ASSERT_EQ(renamed->tracked.size(), example->tracked.size());
    ASSERT_GT(std::count_if(example->tracked.begin(), example->tracked.end(), [](const auto& e) { return e.second > 0; }), 0);
    for (const auto& [name, amount] : example->tracked) {
      const std::string renamedName = names.alias(QString::fromStdString(name)).toStdString();
      ASSERT_TRUE(renamed->tracked.count(renamedName)) << renamedName;
      EXPECT_NEAR(renamed->tracked.at(renamedName), amount, 1e-9 * std::max(1.0, std::abs(amount))) << renamedName;
    }
  }
}

}  // namespace
}  // namespace Tessura
