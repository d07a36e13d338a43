// Runwright's main window on the example run: titles, menus, set-up once,
// the species list, the options, the time step, closing, and the per-step
// work driven step by step.
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/plots/help_mode.h"
#include "tesSimulator/gui/plots/help_pages.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/integrator_group_box.h"
#include "tesSimulator/gui/run/simulation_thread.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/slice/two_d_slice.h"
#include "tesSimulator/gui/view3d/cell_do_normals.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/view3d/surface_point.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/tests/gui_window/window_session.h"
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "common/testsupport/diagnostic_capture.h"
#include "stub_assistant.h"
#include "common/testsupport/system_message.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWaitCondition>
#include <QWheelEvent>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace Tessura {

// One GUI step without the thread: the driver advances, then the window does
// its per-step work as the queued call would.
struct TesWindowTestAccess {
  static void step(TesWindow& window) {
    window.driver->runUntilUiEvent();
    QWaitCondition condition;
    QMutex mutex;
    window.saveSlot(&condition, &mutex);
  }
  static void processSelection(TesWindow& window, int hits, unsigned int* names) {
    window.processSelection(hits, names);
  }
  static void setTimeStep(TesWindow& window) { window.setTimeStep(); }
  static void toggleImageSaving(TesWindow& window) { window.toggleImageSaving(); }
  static void toggleSelectedCellSaving(TesWindow& window) { window.toggleSelectedCellSaving(); }
  static void slicePrompt(TesWindow& window) { window.slicePrompt(); }
  static void forceDraw(TesWindow& window) { window.forceDraw(); }
};

namespace {

QStringList menuTitles(QMenuBar* bar) {
  QStringList titles;
  for (QAction* action : bar->actions()) titles << action->text();
  return titles;
}

QStringList listTexts(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// How many connections a signal has: QObject::receivers is protected, and
// named through a derived class its address may be taken.
struct SignalReceivers : QObject {
  static int of(const QObject* sender, const char* signal) {
    int (QObject::*receivers)(const char*) const = &SignalReceivers::receivers;
    return (sender->*receivers)(signal);
  }
};

class TesWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ScriptedSession>(test::exampleDescription());
    ASSERT_EQ(run->exitCode, std::nullopt);
    window = run->session.window.get();
  }
  tes::test::ScriptedPrompter& prompter() { return run->prompter; }

  std::unique_ptr<test::ScriptedSession> run;
  TesWindow* window = nullptr;
};

TEST_F(TesWindowTest, TitlesAndMenusReadAsTheUserSeesThem) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessura: Simulation Window. small_cell_abc.sdc"));
  EXPECT_EQ(window->getSliceWindow()->windowTitle(), QStringLiteral("Tessura: Slice Selection Window. small_cell_abc.sdc"));
  EXPECT_EQ(window->getSliceWindow()->twoDSlice->windowTitle(),
            QStringLiteral("Tessura: Slice View Window. small_cell_abc.sdc"));
  EXPECT_EQ(window->timeTraceWindow->windowTitle(), QStringLiteral("Tessura: Time Trace Window. small_cell_abc.sdc"));
  EXPECT_EQ(menuTitles(window->menuBar()),
            (QStringList{"File", "Slice Views", "Image Saving", "Window", "Help"}));
  // The companion windows have their own "Window" menu; those with menus of
  // their own also a "Help" menu.
  EXPECT_EQ(menuTitles(window->timeTraceWindow->menuBar()), (QStringList{"File", "Window", "Help"}));
  EXPECT_EQ(menuTitles(window->getSliceWindow()->twoDSlice->menuBar()).mid(3), (QStringList{"Window", "Help"}));
  EXPECT_EQ(menuTitles(window->getSliceWindow()->menuBar()).last(), QStringLiteral("Window"));
  EXPECT_EQ(window->timeStepButton->text(), QStringLiteral("Time Step: 1"));
  EXPECT_FALSE(window->getSliceWindow()->isEnabled());
  // Until a cell is picked the traces are greyed out, but the menus work.
  EXPECT_FALSE(window->timeTraceWindow->tracesEnabled());
  EXPECT_FALSE(window->timeTraceWindow->names()->isEnabled());
  EXPECT_FALSE(window->timeTraceWindow->writePlotAction()->isEnabled());
  EXPECT_TRUE(window->timeTraceWindow->menuBar()->isEnabled());
  EXPECT_TRUE(window->timeTraceWindow->isEnabled());
  EXPECT_EQ(window->cells.size(), 1u);
}

TEST_F(TesWindowTest, TheWindowMenuShowsEachCompanionWindow) {
  QMenu* windowMenu = window->menuBar()->actions()[3]->menu();
  QMenu* show = windowMenu->actions()[0]->menu();
  ASSERT_NE(show, nullptr);
  QStringList entries;
  for (QAction* action : show->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{"Slice Selection Window", "Slice Window", "Time Trace Window"}));
  window->getSliceWindow()->twoDSlice->hide();
  show->actions()[1]->trigger();
  EXPECT_TRUE(window->getSliceWindow()->twoDSlice->isVisible());
}

TEST_F(TesWindowTest, ASecondSetUpChangesNothing) {
  SimulationDriver* driver = window->driver;
  const int docks = window->findChildren<QDockWidget*>().size();
  const int menus = window->menuBar()->actions().size();
  window->setup();
  EXPECT_EQ(window->driver, driver);
  EXPECT_EQ(window->findChildren<QDockWidget*>().size(), docks);
  EXPECT_EQ(window->menuBar()->actions().size(), menus);
}

// Sessions one after another in one process, each torn down right after its
// slice window was brought forward: a torn-down window must not stay the
// application's active window, which the next session's window would then
// try to deactivate.
TEST(TesWindowSessions, FollowOneAnotherInOneProcessAfterTheSliceWindowWasBroughtForward) {
  for (int session = 1; session <= 3; ++session) {
    {
      test::ScriptedSession run(test::exampleDescription());
      ASSERT_EQ(run.exitCode, std::nullopt) << "session " << session;
      TesWindow& window = *run.session.window;
      unsigned int picked[] = {0};
      TesWindowTestAccess::processSelection(window, 1, picked);
      TesWindowTestAccess::slicePrompt(window);
      ASSERT_TRUE(window.getSliceWindow()->isVisible()) << "session " << session;
    }
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "after session " << session;
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "after session " << session;
  }
}

TEST(TesWindowName, TakesTheFileNameOfThePathOrElseOfTheModel) {
  TesDescription description;
  description.ModelName = "/models/abc.dbf";
  QMutex mutex;
  EXPECT_EQ(TesWindow(&description, &mutex, QStringLiteral("C:/runs/a.sdc")).sdcName, QStringLiteral("a.sdc"));
  EXPECT_EQ(TesWindow(&description, &mutex, QString()).sdcName, QStringLiteral("abc.dbf"));
}

TEST_F(TesWindowTest, TheSpeciesListStartsWithComplexesAndFollowsTheSelector) {
  const ReactionNetwork* network = window->cells.front()->structure->network();
  EXPECT_EQ(window->viewModeSelector->currentText(), QStringLiteral("Molecules"));
  EXPECT_EQ(listTexts(window->speciesList), network->getCpxNameList());
  window->viewModeSelector->setCurrentText(QStringLiteral("Complexes"));
  window->viewModeSelector->setCurrentText(QStringLiteral("Molecules"));
  EXPECT_EQ(window->displaySpeciesType, 0);
  EXPECT_EQ(listTexts(window->speciesList), network->getMolNameList());
  EXPECT_EQ(window->speciesList->currentItem(), nullptr);
}

// Every step refills the species list; with a species current and colour
// coding on, a long run must not gather connections or redraws.
// A display update shows an object per cell; the view is drawn once for all
// of them, or a run of thousands of cells would draw the scene thousands of
// times at each step.
TEST(TesWindowOfManyCells, EveryWayOfDrawingTheCellsRepaintsTheViewOnce) {
  QTemporaryDir folder;
  QString error;
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"),
                          folder.filePath(QStringLiteral("receptor_ligand.dbf"))));
  ASSERT_TRUE(test::writeLatticeRunFiles(folder.path(), 12, 2, true, &error)) << error.toStdString();
  test::ScriptedSession run(folder.filePath(QStringLiteral("lattice.sdc")));
  ASSERT_EQ(run.exitCode, std::nullopt);
  TesWindow* window = run.session.window.get();
  ASSERT_EQ(window->cells.size(), 8U);
  const DisplayWidget& view = *window->displayWidget;
  const struct {
    const char* name;
    std::function<void()> draw;
  } draws[] = {
      {"display update", [&] { TesWindowTestAccess::forceDraw(*window); }},
      {"step", [&] { TesWindowTestAccess::step(*window); }},
      {"alternate scheme on", [&] { window->alternateSchemeBox->setChecked(true); }},
      {"alternate scheme off", [&] { window->alternateSchemeBox->setChecked(false); }},
  };
  for (const auto& draw : draws) {
    const int before = view.repaintRequests();
    draw.draw();
    EXPECT_EQ(view.repaintRequests() - before, 1) << draw.name;
  }
}

TEST_F(TesWindowTest, ALongRunKeepsOneSpeciesListConnectionAndOneRedrawPerStep) {
  const char* currentChanged = SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*));
  window->viewModeSelector->setCurrentText(QStringLiteral("Complexes"));
  window->speciesList->setCurrentRow(0);
  window->colourCodingBox->setChecked(true);
  ASSERT_NE(window->speciesList->currentItem(), nullptr);
  const QString species = window->speciesList->currentItem()->text();
  const DisplayWidget& view = *window->displayWidget;
  int before = view.repaintRequests();
  TesWindowTestAccess::forceDraw(*window);
  const int perDraw = view.repaintRequests() - before;
  ASSERT_GT(perDraw, 0);

  for (int step = 1; step <= 200; ++step) {
    before = view.repaintRequests();
    TesWindowTestAccess::step(*window);
    ASSERT_EQ(view.repaintRequests() - before, perDraw) << "step " << step;
    ASSERT_EQ(SignalReceivers::of(window->speciesList, currentChanged), 1) << "step " << step;
  }
  ASSERT_NE(window->speciesList->currentItem(), nullptr);
  EXPECT_EQ(window->speciesList->currentItem()->text(), species);
  EXPECT_TRUE(window->colourCoding);
  // A choice of the user still reaches the window.
  ASSERT_GT(window->speciesList->count(), 1);
  before = view.repaintRequests();
  window->speciesList->setCurrentRow(window->speciesList->count() - 1);
  EXPECT_EQ(view.repaintRequests() - before, perDraw);
}

TEST_F(TesWindowTest, SelectingACellEnablesItsTimeTracesAndEmptySpaceDisablesThem) {
  unsigned int names[] = {0};
  TesWindowTestAccess::processSelection(*window, 1, names);
  EXPECT_EQ(window->selectedCell, 0);
  EXPECT_TRUE(window->timeTraceWindow->tracesEnabled());
  EXPECT_TRUE(window->timeTraceWindow->names()->isEnabled());
  EXPECT_TRUE(window->timeTraceWindow->writePlotAction()->isEnabled());
  EXPECT_GT(window->timeTraceWindow->names()->count(), 0);

  window->colourCoding = true;
  TesWindowTestAccess::processSelection(*window, 0, nullptr);
  EXPECT_EQ(window->selectedCell, -1);
  EXPECT_FALSE(window->timeTraceWindow->tracesEnabled());
  EXPECT_FALSE(window->timeTraceWindow->keepUpdated()->isChecked());
  EXPECT_TRUE(window->colourCodingBox->isChecked());
  EXPECT_EQ(window->timeTraceWindow->names()->count(), 0);
}

TEST_F(TesWindowTest, ViewingASliceOfTheSelectedCellShowsTheSliceWindow) {
  TesWindowTestAccess::slicePrompt(*window);
  EXPECT_FALSE(window->getSliceWindow()->isEnabled()) << "no cell selected: nothing happens";
  unsigned int names[] = {0};
  TesWindowTestAccess::processSelection(*window, 1, names);
  TesWindowTestAccess::slicePrompt(*window);
  EXPECT_TRUE(window->getSliceWindow()->isEnabled());
  EXPECT_FALSE(window->getSliceWindow()->allPoints.empty());
}

TEST_F(TesWindowTest, AutomaticSavingWithoutALocationSwitchesItselfOffAgain) {
  TesWindowTestAccess::toggleImageSaving(*window);
  EXPECT_FALSE(window->autoImageSaving);
  EXPECT_EQ(window->autoSavingAction->text(), QStringLiteral("Automatic Image Saving is ... off"));
  prompter().answerFiles({QStringLiteral("/tmp/shots/img.png")});
  TesWindowTestAccess::toggleImageSaving(*window);
  EXPECT_TRUE(window->autoImageSaving);
  EXPECT_EQ(window->autoSavingAction->text(), QStringLiteral("Automatic Image Saving is ... on"));
  EXPECT_EQ(window->saveLocationAction->text(), QStringLiteral("Currently Saving to ... /tmp/shots/img.png"));
}

// Every way an image of the view is written names a file it cannot write,
// with the system's reason; the images written at each step say so once.
TEST_F(TesWindowTest, AnImageThatCannotBeWrittenIsNamedWithTheReason) {
  QTemporaryDir folder;
  const QString gone = folder.filePath(QStringLiteral("gone/"));
  const QString reason = tes::test::systemMessage(ENOENT);
  const auto lastBox = [&] { return prompter().messages().isEmpty() ? QString() : prompter().messages().last().text; };

  prompter().answerFiles({gone + QStringLiteral("shot")});
  window->snapshotAction->trigger();
  EXPECT_EQ(lastBox(), QStringLiteral("The image could not be written to \"%1shot\": %2.").arg(gone, reason));
  EXPECT_EQ(prompter().messages().last().title, QStringLiteral("Image Saving"));

  const int before = prompter().messages().size();
  prompter().answerFiles({gone + QStringLiteral("auto")});
  TesWindowTestAccess::toggleImageSaving(*window);
  ASSERT_TRUE(window->autoImageSaving);
  TesWindowTestAccess::step(*window);
  TesWindowTestAccess::step(*window);
  EXPECT_EQ(prompter().messages().size(), before + 1) << "said once";
  EXPECT_TRUE(lastBox().startsWith(QStringLiteral("The image could not be written to \"%1auto").arg(gone)))
      << lastBox().toStdString();
  EXPECT_TRUE(lastBox().endsWith(QStringLiteral("\": %1.").arg(reason))) << lastBox().toStdString();
}

TEST_F(TesWindowTest, SelectedCellSavingNeedsACellAndABaseName) {
  TesWindowTestAccess::toggleSelectedCellSaving(*window);
  ASSERT_FALSE(prompter().messages().isEmpty());
  EXPECT_EQ(prompter().messages().last().text,
            QStringLiteral("Please select a cell to save images of (left shift + left click)."));
  EXPECT_TRUE(window->selectedCellObject.isEmpty());

  unsigned int names[] = {0};
  TesWindowTestAccess::processSelection(*window, 1, names);
  prompter().answerFiles({QStringLiteral("/tmp/cellimg")});
  TesWindowTestAccess::toggleSelectedCellSaving(*window);
  EXPECT_EQ(window->selectedCellObject, QStringLiteral("cell0"));
  EXPECT_EQ(window->selectedCellSavingAction->text(), QStringLiteral("Image Saving For Selected Cell is ... on"));
  EXPECT_EQ(window->selectedCellLocationAction->text(), QStringLiteral("Currently Saving to /tmp/cellimg"));
  TesWindowTestAccess::toggleSelectedCellSaving(*window);
  EXPECT_TRUE(window->selectedCellObject.isEmpty());
  EXPECT_EQ(window->selectedCellSavingAction->text(), QStringLiteral("Image Saving For Selected Cell is ... off"));
}

// The time-step dialog answered with `value`.
void answerTimeStep(tes::test::ScriptedPrompter& prompter, double value) {
  prompter.setDialogHandler([value](QDialog& dialog) {
    auto* input = qobject_cast<QInputDialog*>(&dialog);
    if (input == nullptr) return test::answerDialog(dialog);
    EXPECT_EQ(input->labelText(), QStringLiteral("Please enter the time step (in seconds): "));
    input->setDoubleValue(value);
    return int(QDialog::Accepted);
  });
}

TEST_F(TesWindowTest, ATimeStepOfZeroIsRefused) {
  answerTimeStep(prompter(), 0.0);
  TesWindowTestAccess::setTimeStep(*window);
  ASSERT_FALSE(prompter().messages().isEmpty());
  EXPECT_EQ(prompter().messages().last().text, QStringLiteral("0 is not a valid value for the time step."));
  EXPECT_EQ(window->driver->getTimeStep(), 1.0);
  EXPECT_EQ(window->timeStepButton->text(), QStringLiteral("Time Step: 1"));
}

// A paused timed run with 6 of 10 steps left keeps its remaining time.
struct TimeStepCase {
  double newStep;
  int target, count;
  int expectedTarget;
  const char* buttonText;
};

class TesWindowTimeStep : public TesWindowTest, public testing::WithParamInterface<TimeStepCase> {};

TEST_P(TesWindowTimeStep, ConvertsTheStepsLeftOfATimedRun) {
  const TimeStepCase& c = GetParam();
  SimulationThread* thread = window->controlWidget->thread;
  thread->stepTarget = c.target;
  thread->stepCount = c.count;
  answerTimeStep(prompter(), c.newStep);
  TesWindowTestAccess::setTimeStep(*window);
  EXPECT_EQ(thread->stepTarget, c.expectedTarget);
  EXPECT_EQ(thread->stepCount, c.count);
  EXPECT_EQ(window->driver->getTimeStep(), c.newStep);
  EXPECT_EQ(window->timeStepButton->text(), QString::fromLatin1(c.buttonText));
}

INSTANTIATE_TEST_SUITE_P(Steps, TesWindowTimeStep,
                         testing::Values(TimeStepCase{2.0, 10, 4, 7, "Time Step: 2"},
                                         TimeStepCase{0.5, 10, 4, 16, "Time Step: 0.5"},
                                         TimeStepCase{2.0, 0, 0, 0, "Time Step: 2"},
                                         TimeStepCase{0.5, 0, 3, 0, "Time Step: 0.5"}));

TEST_F(TesWindowTest, AnsweringNoToReallyQuitKeepsTheWindow) {
  prompter().answerButtons({tes::Prompter::No});
  window->show();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_FALSE(prompter().messages().isEmpty());
  const auto& question = prompter().messages().last();
  EXPECT_EQ(question.title, QStringLiteral("Really Quit?"));
  EXPECT_EQ(question.text,
            QStringLiteral("Closing this window will close the entire simulation. Are you sure you want to do that?"));
  EXPECT_EQ(question.buttons, tes::Prompter::Yes | tes::Prompter::No);
}

TEST_F(TesWindowTest, EachStepAddsOneTrackingRecordAfterTheFirstAtTimeZero) {
  for (int i = 0; i < 3; ++i) TesWindowTestAccess::step(*window);
  const TrackingArchiveReading reading = readTrackingArchive(window->trackingFile);
  ASSERT_TRUE(reading.problem.isEmpty()) << reading.problem.toStdString();
  ASSERT_EQ(reading.records.size(), 4u);
  std::vector<double> times;
  for (const TrackingRecord& record : reading.records) times.push_back(record.at(0).getTime());
  EXPECT_EQ(times, (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
  EXPECT_EQ(window->stepCounter, 4);
  EXPECT_DOUBLE_EQ(window->currentTime, 3.0);
}

// Bytes this process has written through system calls so far.
long long bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

// A long run with a time trace of every complex kept updated: a late step
// writes as much and serialises and reads as many records as an early one,
// and every curve follows the run to its last step.
TEST_F(TesWindowTest, ALateStepCostsWhatAnEarlyOneDoesWithEveryCurveKeptUpdated) {
  unsigned int picked[] = {0};
  TesWindowTestAccess::processSelection(*window, 1, picked);
  TimeTraceWindow& traces = *window->timeTraceWindow;
  traces.concentrationsBox()->setChecked(false);
  traces.names()->selectAll();
  const int curves = traces.names()->count();
  ASSERT_GT(curves, 1);
  traces.graphAll()->click();
  traces.keepUpdated()->setChecked(true);

  struct StepCost {
    long long written;
    std::uint64_t traces, parsed;
  };
  std::vector<StepCost> costs;
  for (int step = 0; step < 300; ++step) {
    const long long written = bytesWritten();
    const std::uint64_t tracesBefore = Cell_tTrace::tracesWritten();
    const std::uint64_t parsed = traces.trackingReader().recordsParsed();
    TesWindowTestAccess::step(*window);
    costs.push_back({bytesWritten() - written, Cell_tTrace::tracesWritten() - tracesBefore,
                     traces.trackingReader().recordsParsed() - parsed});
  }
  for (size_t step = 0; step < costs.size(); ++step) {
    EXPECT_EQ(costs[step].traces, window->cells.size()) << "step " << step;
    EXPECT_EQ(costs[step].parsed, 1u) << "step " << step;
  }
  const auto meanWritten = [&costs](size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(costs[i].written);
    return sum / static_cast<double>(to - from);
  };
  EXPECT_LT(meanWritten(250, 300), 1.05 * meanWritten(1, 51))
      << meanWritten(1, 51) << " bytes per early step, " << meanWritten(250, 300) << " late";

  QwtPlotter* plot = traces.currentPlot();
  ASSERT_EQ(plot->curves().size(), curves);
  for (QwtPlotCurve* curve : plot->curves()) {
    ASSERT_EQ(curve->dataSize(), 301u);
    EXPECT_DOUBLE_EQ(curve->sample(300).x(), window->currentTime);
  }
  EXPECT_EQ(traces.names()->selectedItems().size(), curves);
}

TEST_F(TesWindowTest, ColourValuesAreNormalisedPerCellSoTheLargestIsOneOverOnePointTwo) {
  SurfacePoint a, b, c;
  a.displayValue = 0.0;
  b.displayValue = 3.0;
  c.displayValue = 6.0;
  TesWindow::normaliseColourValues({&a, &b, &c});
  EXPECT_DOUBLE_EQ(a.displayValue, 0.0);
  EXPECT_DOUBLE_EQ(b.displayValue, 0.5 / 1.2);
  EXPECT_DOUBLE_EQ(c.displayValue, 1.0 / 1.2);
  SurfacePoint zero;
  TesWindow::normaliseColourValues({&zero});
  EXPECT_DOUBLE_EQ(zero.displayValue, 0.0);
}

TEST_F(TesWindowTest, TheDrawScaleDrawsTheSmallestCubeOneTenthOfASceneUnitWide) {
  const double edge = 1.0 / (10.0 * window->drawScale);
  // The example grid's constant.
  EXPECT_NEAR(edge, run->session.compartment.getGridConstantMeters(), 1e-3 * edge);
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

TEST_F(TesWindowTest, TheAlternateSchemeRegistersOneShadedSurfacePerCellAndBack) {
  EXPECT_EQ(window->displayWidget->objectCount(), 1) << "the compiled cell";
  window->alternateSchemeBox->setChecked(true);
  EXPECT_TRUE(window->displayWidget->immediateMode);
  EXPECT_EQ(window->surfaceObjects.size(), 1);
  EXPECT_EQ(window->displayWidget->shownDrawObjectCount(), 1);
  EXPECT_GT(window->surfaceObjects.front()->getVertexCount(), 0);
  window->alternateSchemeBox->setChecked(false);
  EXPECT_FALSE(window->displayWidget->immediateMode);
  EXPECT_EQ(window->displayWidget->shownObjectCount(), 1);
}

TEST_F(TesWindowTest, TheAboutPageAcknowledgesTheLibraries) {
  window->aboutAction->trigger();
  ASSERT_FALSE(prompter().messages().isEmpty());
  const QString text = prompter().messages().last().text;
  EXPECT_TRUE(text.contains(QStringLiteral("Tessura Simulator")));
  EXPECT_TRUE(text.contains(QStringLiteral("We gratefully acknowledge the use of the following libraries.")));
  int last = -1;
  for (const char* library : {"Boost", "Qt", "Qwt", "SQLite", "rowmap", "OpenBLAS", "VTK"}) {
    const int at = text.indexOf(QStringLiteral("<li>") + QLatin1String(library));
    EXPECT_GT(at, last) << library;
    last = at;
  }
  // The licence texts it names are beside the program, and it names every
  // one that applies to what the program links.
  QStringList named;
  QRegularExpressionMatchIterator files =
      QRegularExpression(QStringLiteral("3rdPartyLicenses/[a-z0-9.-]+\\.txt")).globalMatch(text);
  while (files.hasNext()) named << files.next().captured(0);
  named.sort();
  EXPECT_EQ(named, (QStringList{"3rdPartyLicenses/boost.txt", "3rdPartyLicenses/gpl-3.txt",
                                "3rdPartyLicenses/lgpl-2.1.txt", "3rdPartyLicenses/lgpl-3.txt",
                                "3rdPartyLicenses/openblas.txt", "3rdPartyLicenses/qt.txt", "3rdPartyLicenses/qwt.txt",
                                "3rdPartyLicenses/sqlite.txt", "3rdPartyLicenses/vtk.txt"}));
  for (const QString& file : named)
    EXPECT_TRUE(QFileInfo(QStringLiteral(TES_RUNWRIGHT_DIR "/") + file).isFile()) << file.toStdString();
}

// --- the way into help mode, shared by every window ---

QStringList actionTexts(QMenu* menu) {
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  return texts;
}

QMenu* helpMenuOf(QMainWindow* owner) {
  const QList<QAction*> menus = owner->menuBar()->actions();
  return menus.isEmpty() || menus.last()->text() != QStringLiteral("Help") ? nullptr : menus.last()->menu();
}

// Help › Help Mode of a window's own menu bar, chosen with the mouse.
void pressHelpModeEntry(QMainWindow* owner) {
  QMenu* help = helpMenuOf(owner);
  ASSERT_NE(help, nullptr) << owner->windowTitle().toStdString();
  help->popup(owner->mapToGlobal(QPoint(0, 0)));
  const QPoint at = help->actionGeometry(help->actions().first()).center();
  QTest::mouseClick(help, Qt::LeftButton, Qt::NoModifier, at);
}

bool whatsThisCursorIsOn() {
  return QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WhatsThisCursor;
}

TEST_F(TesWindowTest, TheHelpMenuOffersContentsHelpModeAndAbout) {
  QMenu* help = helpMenuOf(window);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(actionTexts(help), (QStringList{"Contents", "Help Mode", "About"}));
  EXPECT_EQ(window->helpModeAction->shortcut(), QKeySequence(QStringLiteral("Shift+F1")));
  EXPECT_EQ(window->helpModeAction->shortcutContext(), Qt::ApplicationShortcut);
  EXPECT_EQ(window->helpModeAction->statusTip(), QStringLiteral("Click a control to see its help page"));
  // The windows with menu bars of their own offer the very same action, so the
  // application-wide key stays unambiguous.
  for (QMainWindow* other : {static_cast<QMainWindow*>(window->timeTraceWindow),
                             static_cast<QMainWindow*>(window->getSliceWindow()->twoDSlice)}) {
    QMenu* otherHelp = helpMenuOf(other);
    ASSERT_NE(otherHelp, nullptr) << other->windowTitle().toStdString();
    EXPECT_EQ(otherHelp->actions(), QList<QAction*>{window->helpModeAction}) << other->windowTitle().toStdString();
  }
}

// A tolerance typed but not yet confirmed is handed to the run when its
// field loses the focus; a window torn down while shown takes that focus away
// after its run would be gone.
TEST_F(TesWindowTest, AWindowTornDownWhileAToleranceIsBeingTypedEndsCleanly) {
  window->integratorBox->setChecked(true);
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* rtol = window->integratorBox->findChild<QLineEdit*>(QStringLiteral("RtolEdit"));
  ASSERT_NE(rtol, nullptr);
  rtol->setFocus();
  ASSERT_TRUE(rtol->hasFocus());
  QTest::keyClick(rtol, Qt::Key_5);
  run->session.window.reset();
  window = nullptr;
  QApplication::processEvents();
  SUCCEED();
}

TEST_F(TesWindowTest, ContentsShowsTheIndexPageOfTheCollection) {
  tes::test::StubAssistant viewer;
  window->contentsAction->trigger();
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(viewer.shownPages(), QStringList{QStringLiteral("index.html")});
}

TEST_F(TesWindowTest, HelpModeFromTheMainWindowEndsWithAPressInTheSliceSelectionWindow) {
  tes::test::StubAssistant viewer;
  window->show();
  SliceWindow* slice = window->getSliceWindow();
  window->helpModeAction->trigger();
  EXPECT_TRUE(helpMode);
  EXPECT_TRUE(whatsThisCursorIsOn());

  // Still disabled, as before the first slice: the press reaches help mode all the same.
  QTest::mouseClick(slice->alignXYButton, Qt::LeftButton);
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Help mode has ended for the main window too: its next press acts normally.
  const bool checked = window->colourCodingBox->isChecked();
  QTest::mouseClick(window->colourCodingBox, Qt::LeftButton);
  EXPECT_NE(window->colourCodingBox->isChecked(), checked);
  EXPECT_EQ(viewer.shownPages(), QStringList{QStringLiteral("node19.html")});
}

TEST_F(TesWindowTest, HelpModeFromASliceWindowEndsWithAPressInTheMainWindow) {
  struct Case {
    const char* window;
    std::function<void()> enter;
  };
  const Case cases[] = {
      {"Shift+F1", [] { HelpMode::enter(); }},
      {"2-D slice", [this] { pressHelpModeEntry(window->getSliceWindow()->twoDSlice); }},
      {"time trace", [this] { pressHelpModeEntry(window->timeTraceWindow); }},
  };
  window->show();
  for (const Case& c : cases) {
    tes::test::StubAssistant viewer;
    const bool checked = window->colourCodingBox->isChecked();
    c.enter();
    ASSERT_TRUE(helpMode) << c.window;
    QTest::mouseClick(window->colourCodingBox, Qt::LeftButton);
    EXPECT_FALSE(helpMode) << c.window;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.window;
    EXPECT_EQ(window->colourCodingBox->isChecked(), checked) << c.window << ": the press was consumed";
    // A press in the window where help mode began now acts normally.
    QTest::mouseClick(window->getSliceWindow()->alignZYButton, Qt::LeftButton);
    EXPECT_EQ(viewer.shownPages(), QStringList{QStringLiteral("node10.html")}) << c.window;
  }
}

// --- the help table: every control with a page, pressed in help mode ---

// What a press could change, read from every control of the windows: checks,
// values, current entries, texts, open popups, window states. Focus is left
// out: Qt moves it on a press before anyone sees the press.
QStringList stateOf(const QList<QWidget*>& windows) {
  QStringList state;
  for (QWidget* top : windows) {
    QList<QObject*> all{top};
    all += top->findChildren<QObject*>();
    for (QObject* o : all) {
      const QString kind = QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ');
      if (auto* button = qobject_cast<QAbstractButton*>(o))
        state << kind + button->text() + (button->isChecked() ? " on" : " off") + (button->isDown() ? " down" : "");
      else if (auto* slider = qobject_cast<QAbstractSlider*>(o))
        state << kind + QString::number(slider->value());
      else if (auto* combo = qobject_cast<QComboBox*>(o))
        state << kind + QString::number(combo->currentIndex()) + (combo->view()->isVisible() ? " open" : "");
      else if (auto* view = qobject_cast<QAbstractItemView*>(o))
        state << kind + QString::number(view->currentIndex().row()) + QLatin1Char('/') +
                     QString::number(view->selectionModel() ? view->selectionModel()->selectedIndexes().size() : 0);
      else if (auto* edit = qobject_cast<QLineEdit*>(o))
        state << kind + edit->text();
      else if (auto* action = qobject_cast<QAction*>(o))
        state << kind + action->text() + (action->isChecked() ? " on" : " off");
      else if (auto* group = qobject_cast<QGroupBox*>(o))
        state << kind + group->title() + (group->isChecked() ? " on" : " off");
      else if (auto* widget = qobject_cast<QWidget*>(o); widget != nullptr && widget->isWindow())
        state << kind + (widget->isVisible() ? "shown" : "hidden") + (widget->isEnabled() ? " enabled" : " disabled");
    }
  }
  return state;
}

// Opens the menu and presses the entry with the mouse.
void pressInMenu(QMenu* menu, QAction* action) {
  menu->popup(QPoint(0, 0));
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

// A press as the user makes it: on the widget, or on the action's entry in its menu.
void pressControl(QObject* control) {
  if (auto* menu = qobject_cast<QMenu*>(control)) {
    // Its first entry, in the submenu when that entry opens one.
    for (;;) {
      const QList<QAction*> entries = menu->actions();
      const auto entry = std::find_if(entries.begin(), entries.end(), [](QAction* a) { return !a->isSeparator(); });
      ASSERT_NE(entry, entries.end()) << menu->title().toStdString();
      if ((*entry)->menu() == nullptr) return pressInMenu(menu, *entry);
      menu = (*entry)->menu();
    }
  } else if (auto* widget = qobject_cast<QWidget*>(control)) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  } else if (auto* action = qobject_cast<QAction*>(control)) {
    for (QWidget* holder : action->associatedWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(holder)) return pressInMenu(menu, action);
      if (auto* bar = qobject_cast<QMenuBar*>(holder))
        return QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(action).center());
    }
    ADD_FAILURE() << "in no menu: " << action->text().toStdString();
  }
}

QString nameOf(const QObject* control) {
  if (auto* action = qobject_cast<const QAction*>(control)) return QStringLiteral("action ") + action->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return QStringLiteral("button ") + button->text();
  return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') + control->objectName();
}

// The focus target of a widget: a key the user types goes there.
QWidget* focusTarget(QWidget* widget) {
  while (widget->focusProxy() != nullptr) widget = widget->focusProxy();
  return widget;
}

// A key pressed and released on a widget. QTest knows no text for Select,
// which some keyboards have: that one is sent as the window system would.
void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  if (key != Qt::Key_Select) return QTest::keyClick(widget, Qt::Key(key), modifiers);
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

// A key as the user chooses with it: on the focused widget, or on the
// highlighted entry of an open menu.
void keyOnControl(QObject* control, int key, Qt::KeyboardModifiers modifiers) {
  if (auto* widget = qobject_cast<QWidget*>(control)) {
    keyClick(focusTarget(widget), key, modifiers);
  } else if (auto* action = qobject_cast<QAction*>(control)) {
    for (QWidget* holder : action->associatedWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(holder)) {
        menu->popup(QPoint(0, 0));
        menu->setActiveAction(action);
        return keyClick(menu, key, modifiers);
      }
    }
    ADD_FAILURE() << "in no menu: " << action->text().toStdString();
  }
}

// The ways to choose a control in help mode: the mouse, and every key that
// acts on some control when it is not (buttons, check boxes, drop-down lists,
// spin boxes, sliders, lists, fields, the 3-D view and the plot).
struct Way {
  const char* name;
  std::function<void(QObject*)> choose;
};

std::vector<Way> waysToChoose() {
  std::vector<Way> ways{{"mouse", pressControl}};
  const std::pair<const char*, std::pair<int, Qt::KeyboardModifiers>> keys[] = {
      {"Space", {Qt::Key_Space, Qt::NoModifier}},       {"Return", {Qt::Key_Return, Qt::NoModifier}},
      {"Enter", {Qt::Key_Enter, Qt::KeypadModifier}},   {"Select", {Qt::Key_Select, Qt::NoModifier}},
      {"Up", {Qt::Key_Up, Qt::NoModifier}},             {"Down", {Qt::Key_Down, Qt::NoModifier}},
      {"Right", {Qt::Key_Right, Qt::NoModifier}},       {"PageDown", {Qt::Key_PageDown, Qt::NoModifier}},
      {"End", {Qt::Key_End, Qt::NoModifier}},           {"F4", {Qt::Key_F4, Qt::NoModifier}},
      {"Alt+Down", {Qt::Key_Down, Qt::AltModifier}},    {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
      {"Backspace", {Qt::Key_Backspace, Qt::NoModifier}}, {"typed L", {Qt::Key_L, Qt::NoModifier}},
      {"typed z", {Qt::Key_Z, Qt::NoModifier}},         {"typed 5", {Qt::Key_5, Qt::NoModifier}},
      {"typed -", {Qt::Key_Minus, Qt::NoModifier}},     {"Escape", {Qt::Key_Escape, Qt::NoModifier}}};
  for (const auto& [name, key] : keys) {
    const auto [code, modifiers] = key;
    ways.push_back({name, [code = code, modifiers = modifiers](QObject* c) { keyOnControl(c, code, modifiers); }});
  }
  ways.push_back({"input method", [](QObject* c) {
                    QInputMethodEvent typed;
                    typed.setCommitString(QStringLiteral("5"));
                    QApplication::sendEvent(focusTarget(qobject_cast<QWidget*>(c)), &typed);
                  }});
  return ways;
}

// The keys that choose the highlighted entry of a menu.
bool choosesInMenus(const Way& way) {
  for (const char* name : {"mouse", "Space", "Return", "Enter", "Select", "typed L"})
    if (std::string(way.name) == name) return true;
  return false;
}

class HelpTableTest : public TesWindowTest {
 protected:
  void SetUp() override {
    TesWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // A picked cell and a slice on view: every window is in use, with all its
    // controls enabled, and the slice's "Slice Parameters" bar is there.
    unsigned int names[] = {0};
    TesWindowTestAccess::processSelection(*window, 1, names);
    window->integratorBox->setChecked(true);
    TesWindowTestAccess::slicePrompt(*window);
    SliceWindow* slices = window->getSliceWindow();
    ASSERT_TRUE(slices->isEnabled());
    ASSERT_GT(slices->speciesList->count(), 0);
    slices->speciesList->setCurrentRow(0);
    QTest::mouseClick(slices->viewSliceButton, Qt::LeftButton);
    ASSERT_NE(slices->twoDSlice->parameterBar, nullptr);
    ASSERT_TRUE(window->timeTraceWindow->tracesEnabled());
    stateOf(windows());  // makes the children that some controls make on first use
    testing::internal::CaptureStdout();
    capturingStdout_ = true;
  }
  void TearDown() override {
    // The failures said while standard output was caught are shown all the same.
    if (!capturingStdout_) return;
    const std::string caught = testing::internal::GetCapturedStdout();
    if (HasFailure()) std::cout << caught;
  }

  QList<QWidget*> windows() const {
    return {window, window->getSliceWindow(), window->getSliceWindow()->twoDSlice, window->timeTraceWindow};
  }
  int promptsSoFar() {
    return prompter().messages().size() + prompter().fileRequests().size() + prompter().dialogs().size() +
           prompter().intRequests().size();
  }
  bool inOneOfTheWindows(QObject* control) const {
    for (QObject* o = control; o != nullptr; o = o->parent())
      if (windows().contains(qobject_cast<QWidget*>(o))) return true;
    return false;
  }

  // Every widget of the windows that the keyboard can reach (by Tab or a
  // press), and the windows themselves, which take the keys when nothing in
  // them has the focus. The menus are chosen from by their entries.
  QList<QWidget*> focusableControls() const {
    QList<QWidget*> controls;
    for (QWidget* top : windows()) {
      controls << top;
      for (QWidget* widget : top->findChildren<QWidget*>()) {
        if (qobject_cast<QMenu*>(widget) != nullptr || qobject_cast<QMenuBar*>(widget) != nullptr) continue;
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(top) || !widget->isEnabled()) continue;
        if (!controls.contains(focusTarget(widget))) controls << focusTarget(widget);
      }
    }
    return controls;
  }

  // Every entry of every menu of the windows' menu bars, submenus included.
  QList<QAction*> menuEntries() const {
    QList<QAction*> entries;
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
      for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        if (action->menu() != nullptr) collect(action->menu());
        else entries << action;
      }
    };
    for (QWidget* top : windows())
      for (QAction* title : static_cast<QMainWindow*>(top)->menuBar()->actions())
        if (title->menu() != nullptr) collect(title->menu());
    return entries;
  }

  // Chooses a control in help mode and checks what the user sees: help mode
  // over, the pointer back, the menus closed, nothing asked, nothing in the
  // windows changed. The page asked for is checked at the end (expectPagesShown).
  void expectHelpWithoutAction(const std::string& name, const QString& page, const std::function<void()>& choose) {
    ASSERT_FALSE(page.isEmpty()) << name << " has no page";
    const QStringList before = stateOf(windows());
    const int prompts = promptsSoFar();
    const double timeStep = window->driver->getTimeStep();
    HelpMode::enter();
    choose();
    EXPECT_FALSE(helpMode) << name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name << ": the menus closed";
    EXPECT_EQ(promptsSoFar(), prompts) << name << ": nothing was asked";
    EXPECT_EQ(window->driver->getTimeStep(), timeStep) << name;
    const QStringList after = stateOf(windows());
    QStringList gone = before, come = after;
    for (const QString& line : before) come.removeOne(line);
    for (const QString& line : after) gone.removeOne(line);
    EXPECT_TRUE(gone.isEmpty() && come.isEmpty())
        << name << " changed: " << gone.join(QStringLiteral("; ")).toStdString() << " -> "
        << come.join(QStringLiteral("; ")).toStdString();
    names_.push_back(name);
    pages_ << page;
  }

  // The pages the viewer was asked for are those expected, one per choice,
  // and nothing was written on standard output or said as a diagnostic.
  void expectPagesShown(tes::test::StubAssistant& viewer, const tes::test::DiagnosticCapture& messages) {
    const QStringList shown = viewer.shownPages();
    EXPECT_EQ(shown.size(), pages_.size());
    for (int i = 0; i < std::min(shown.size(), pages_.size()); ++i)
      EXPECT_EQ(shown[i], pages_[i]) << names_[i];
    capturingStdout_ = false;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The offscreen platform's own notices about popups and windows aside.
    QStringList said;
    for (const QString& line : messages.lines())
      if (!line.startsWith(QStringLiteral("This plugin does not support"))) said << line;
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
  }

  std::vector<std::string> names_;
  QStringList pages_;
  bool capturingStdout_ = false;
};

TEST_F(HelpTableTest, EveryControlInTheTableShowsItsPageInHelpModeAndDoesNotAct) {
  tes::test::StubAssistant viewer;
  tes::test::DiagnosticCapture messages;
  const QList<std::pair<QObject*, QString>> table = HelpMode::entries();
  ASSERT_GT(table.size(), 50);
  for (const auto& [control, page] : table) {
    const std::string name = nameOf(control).toStdString();
    ASSERT_TRUE(inOneOfTheWindows(control)) << name;
    expectHelpWithoutAction(name, page, [control = control] { pressControl(control); });
  }
  expectPagesShown(viewer, messages);
}

// Space on a focused button, check box or drop-down list, an arrow on a list,
// slider or spin box, a letter in a field or the 3-D view: in help mode none
// of them acts, each shows the page of the focused control or of its window.
TEST_F(HelpTableTest, EveryFocusableControlShowsItsPageForAMouseOrKeyPressAndDoesNotAct) {
  tes::test::StubAssistant viewer;
  tes::test::DiagnosticCapture messages;
  const QList<QWidget*> controls = focusableControls();
  ASSERT_GT(controls.size(), 25);
  for (QWidget* control : controls) {
    for (const Way& way : waysToChoose()) {
      const std::string name = nameOf(control).toStdString() + " by " + way.name;
      expectHelpWithoutAction(name, HelpMode::pageOf(control), [&] { way.choose(control); });
      // A key that acted may have started the run: the first is enough.
      if (HasFailure()) return;
    }
  }
  expectPagesShown(viewer, messages);
}

// Every entry of every menu, pressed or chosen with the keyboard, shows its
// page (or its window's) and does not run: no window shown or closed, no box.
TEST_F(HelpTableTest, EveryMenuEntryShowsItsPageWhenPressedOrChosenWithTheKeyboard) {
  tes::test::StubAssistant viewer;
  tes::test::DiagnosticCapture messages;
  const QList<QAction*> entries = menuEntries();
  ASSERT_GT(entries.size(), 20);
  for (QAction* entry : entries) {
    for (const Way& way : waysToChoose()) {
      if (!choosesInMenus(way)) continue;
      const std::string name = nameOf(entry).toStdString() + " by " + way.name;
      expectHelpWithoutAction(name, HelpMode::pageOf(entry), [&] { way.choose(entry); });
      if (HasFailure()) return;
    }
  }
  expectPagesShown(viewer, messages);
}

// What has no page of its own shows the page that explains it, or its window's.
TEST_F(HelpTableTest, EntriesAndFieldsWithoutAPageOfTheirOwnShowTheRightPage) {
  tes::test::StubAssistant viewer;
  tes::test::DiagnosticCapture messages;
  SliceWindow* slices = window->getSliceWindow();
  TwoDSlice* slice = slices->twoDSlice;
  const auto entryOf = [](QMainWindow* owner, const QStringList& path) -> QAction* {
    QList<QAction*> actions = owner->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& text : path) {
      const auto it = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == text; });
      if (it == actions.end()) return nullptr;
      found = *it;
      if (found->menu() != nullptr) actions = found->menu()->actions();
    }
    return found;
  };
  struct Case {
    std::string name;
    QObject* control;
    const char* page;
  };
  std::vector<Case> cases = {
      {"File > Exit", entryOf(window, {"File", "Exit"}), "node3.html"},
      {"Help > About", entryOf(window, {"Help", "About"}), "index.html"},
      {"Region Info", slice->regionInfoBox, "node36.html"},
      {"Region Info's value", slice->regionConcentrationLabel, "node36.html"},
  };
  const std::pair<QMainWindow*, QStringList> showWindow[] = {
      {window, {"Slice Selection Window", "Slice Window", "Time Trace Window"}},
      {slices, {"Tes Window", "Slice Window", "Time Trace Window"}},
      {slice, {"Tes Window", "Slice Selection Window", "Time Trace Window"}},
      {window->timeTraceWindow, {"Tes Window", "Slice Selection Window", "Slice Window"}}};
  for (const auto& [owner, targets] : showWindow)
    for (const QString& target : targets)
      cases.push_back({owner->windowTitle().toStdString() + ": Show Window > " + target.toStdString(),
                       entryOf(owner, {"Window", "Show Window...", target}), "index.html"});
  // The five greyed fields of the "Slice Parameters" bar.
  const QList<QAction*> fields = slice->parameterBar->actions();
  int fieldCount = 0;
  for (QAction* field : fields) {
    if (field->isSeparator()) continue;
    ++fieldCount;
    EXPECT_FALSE(field->isEnabled()) << field->text().toStdString();
    cases.push_back({"field " + field->text().toStdString(), slice->parameterBar->widgetForAction(field), "node34.html"});
  }
  EXPECT_EQ(fieldCount, 5);

  for (const Case& c : cases) {
    ASSERT_NE(c.control, nullptr) << c.name;
    expectHelpWithoutAction(c.name, QString::fromLatin1(c.page), [&] { pressControl(c.control); });
    if (auto* entry = qobject_cast<QAction*>(c.control))
      expectHelpWithoutAction(c.name + " by Return", QString::fromLatin1(c.page),
                              [&] { keyOnControl(entry, Qt::Key_Return, Qt::NoModifier); });
  }
  expectPagesShown(viewer, messages);
}

// Keys that only move (Tab, through an open menu), modifiers and the wheel
// leave help mode on and act on nothing; the menus still open.
TEST_F(HelpTableTest, MovingThroughTheWindowsAndMenusKeepsHelpModeOn) {
  tes::test::StubAssistant viewer;
  SliceWindow* slices = window->getSliceWindow();
  const int slider = slices->translationSlider->value();
  const int messages = prompter().messages().size();
  HelpMode::enter();
  QTest::keyClick(slices->alignXYButton, Qt::Key_Shift);
  QTest::keyClick(slices->alignXYButton, Qt::Key_Tab);
  QWheelEvent wheel(QPointF(5, 5), slices->translationSlider->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(slices->translationSlider, &wheel);
  EXPECT_EQ(slices->translationSlider->value(), slider);
  EXPECT_TRUE(helpMode);

  // File › Exit reached with the keyboard in an open menu: Down moves to it, Return shows its page.
  QMenu* file = window->menuBar()->actions().first()->menu();
  ASSERT_NE(file, nullptr);
  file->popup(QPoint(0, 0));
  QTest::keyClick(file, Qt::Key_Down);
  EXPECT_TRUE(helpMode);
  ASSERT_EQ(file->activeAction(), window->exitAction);
  QTest::keyClick(file, Qt::Key_Return);
  EXPECT_FALSE(helpMode);
  EXPECT_FALSE(file->isVisible());
  EXPECT_EQ(prompter().messages().size(), messages) << "Really Quit? was not asked";
  EXPECT_EQ(viewer.shownPages(), QStringList{QStringLiteral("node3.html")});
}

// A right press, through the window as the user makes it, opens no field's own menu.
TEST_F(HelpTableTest, ARightPressOnAFieldOpensNoMenu) {
  tes::test::StubAssistant viewer;
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* field = window->integratorBox->findChild<QLineEdit*>(QStringLiteral("RtolEdit"));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->isVisible());
  const QPoint at = field->mapTo(window, field->rect().center());
  HelpMode::enter();
  QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Out of help mode the same press opens the field's menu.
  QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  QApplication::activePopupWidget()->close();
  // The press gave the field the focus; it gives it up while the run is still
  // there, as closing the window would.
  field->clearFocus();
  EXPECT_EQ(viewer.shownPages(), QStringList{QStringLiteral("node7.html")});
}

TEST_F(HelpTableTest, TimeStepInHelpModeShowsItsPageAndAsksNothing) {
  tes::test::StubAssistant viewer;
  window->show();
  const int dialogs = prompter().dialogs().size();
  window->helpModeAction->trigger();
  QTest::mouseClick(window->timeStepButton, Qt::LeftButton);
  EXPECT_EQ(prompter().dialogs().size(), dialogs);
  EXPECT_EQ(window->timeStepButton->text(), QStringLiteral("Time Step: 1"));
  // Out of help mode the same press asks for the step.
  QTest::mouseClick(window->timeStepButton, Qt::LeftButton);
  EXPECT_EQ(prompter().dialogs().size(), dialogs + 1);

  // Space held down on the focused button: the first press shows the page;
  // its repeats, which come after help mode has ended, and its release do not
  // press the button either.
  window->helpModeAction->trigger();
  QTest::keyPress(window->timeStepButton, Qt::Key_Space);
  for (int repeat = 0; repeat < 3; ++repeat) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(window->timeStepButton, &release);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(window->timeStepButton, &press);
  }
  QTest::keyRelease(window->timeStepButton, Qt::Key_Space);
  EXPECT_FALSE(window->timeStepButton->isDown());
  EXPECT_EQ(prompter().dialogs().size(), dialogs + 1);
  // The next Space, out of help mode, asks for the step again.
  QTest::keyClick(window->timeStepButton, Qt::Key_Space);
  EXPECT_EQ(prompter().dialogs().size(), dialogs + 2);
  EXPECT_EQ(viewer.shownPages(), (QStringList{QStringLiteral("node6.html"), QStringLiteral("node6.html")}));
}

// Every page of the collection is reached: from a control in help mode, or
// from the contents (the index page links it).
TEST_F(HelpTableTest, EveryPageIsOpenedByAControlOrLinkedFromTheContents) {
  QSet<QString> byControls;
  for (const auto& entry : HelpMode::entries()) byControls.insert(entry.second);
  for (const QLatin1String& page : HelpPage::kOpenedByWindows)
    EXPECT_TRUE(byControls.contains(page)) << "no control opens " << std::string(page.data(), page.size());

  const QDir pages(QStringLiteral(TES_HELP_PAGES_DIR));
  QFile index(pages.filePath(QStringLiteral("index.html")));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  const QString contents = QString::fromUtf8(index.readAll());
  QSet<QString> linked;
  for (auto it = QRegularExpression(QStringLiteral("href=\"([^\"#]+)")).globalMatch(contents); it.hasNext();)
    linked.insert(it.next().captured(1));
  const QStringList all = pages.entryList({QStringLiteral("*.html")}, QDir::Files);
  ASSERT_GT(all.size(), 40);
  for (const QString& page : all)
    EXPECT_TRUE(byControls.contains(page) || linked.contains(page) || page == QLatin1String("index.html"))
        << page.toStdString() << " is reached neither by a control nor from the contents";
  // The pages no control opens are those about a whole subject.
  QStringList onlyFromContents;
  for (const QString& page : all)
    if (!byControls.contains(page)) onlyFromContents << page;
  EXPECT_EQ(onlyFromContents, (QStringList{"cell_shapes.html", "node25.html", "node26.html", "walkthrough.html"}));
}

}  // namespace
}  // namespace Tessura
