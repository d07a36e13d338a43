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

#include "common/testsupport/diagnostic_capture.h"
#include "stub_assistant.h"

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
#include <QTest>
#include <QWaitCondition>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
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
    const QList<QAction*> entries = menu->actions();
    const auto entry = std::find_if(entries.begin(), entries.end(), [](QAction* a) { return !a->isSeparator(); });
    ASSERT_NE(entry, entries.end()) << menu->title().toStdString();
    pressInMenu(menu, *entry);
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

class HelpTableTest : public TesWindowTest {
 protected:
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
};

TEST_F(HelpTableTest, EveryControlInTheTableShowsItsPageInHelpModeAndDoesNotAct) {
  tes::test::StubAssistant viewer;
  tes::test::DiagnosticCapture messages;
  testing::internal::CaptureStdout();
  const QList<std::pair<QObject*, QString>> table = HelpMode::entries();
  ASSERT_GT(table.size(), 50);
  stateOf(windows());  // makes the children that some controls make on first use
  QStringList expected;
  for (const auto& [control, page] : table) {
    const std::string name = nameOf(control).toStdString();
    ASSERT_TRUE(inOneOfTheWindows(control)) << name;
    const QStringList before = stateOf(windows());
    const int prompts = promptsSoFar();
    const double timeStep = window->driver->getTimeStep();
    HelpMode::enter();
    pressControl(control);
    EXPECT_FALSE(helpMode) << name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name << ": the menus closed";
    EXPECT_EQ(promptsSoFar(), prompts) << name << ": nothing was asked";
    EXPECT_EQ(window->driver->getTimeStep(), timeStep) << name;
    QStringList gone = before, come = stateOf(windows());
    for (const QString& line : before) come.removeOne(line);
    for (const QString& line : stateOf(windows())) gone.removeOne(line);
    EXPECT_TRUE(gone.isEmpty() && come.isEmpty())
        << name << " changed: " << gone.join(QStringLiteral("; ")).toStdString() << " -> "
        << come.join(QStringLiteral("; ")).toStdString();
    expected << page;
  }
  EXPECT_EQ(viewer.shownPages(), expected);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The offscreen platform's own notices about popups and windows aside.
  QStringList said;
  for (const QString& line : messages.lines())
    if (!line.startsWith(QStringLiteral("This plugin does not support"))) said << line;
  EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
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
  EXPECT_EQ(viewer.shownPages(), QStringList{QStringLiteral("node6.html")});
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
