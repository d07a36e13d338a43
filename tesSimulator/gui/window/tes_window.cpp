// The main window's construction, set-up, menus, help mode and closing.
#include "tesSimulator/gui/window/tes_window.h"

#include "common/fatal.h"
#include "common/prompter.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/gui/plots/cell_plotter.h"
#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/plots/help_mode.h"
#include "tesSimulator/gui/plots/help_pages.h"
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/integrator_group_box.h"
#include "tesSimulator/gui/run/simulation_thread.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/slice/two_d_slice.h"
#include "tesSimulator/gui/view3d/cell_do_normals.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/window/grid_slice_region.h"
#include "tesSimulator/gui/window/view_slice_preview.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLCDNumber>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
#include <QStatusBar>
#include <QWaitCondition>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Tessura {

namespace {

// A cube gives its stored edge. Any other element is measured as a cube of the same volume, so a
// volume of 8 counts as an edge of 2. The cast holds only while isCube is set on nothing but Cube
// objects.
double edgeOf(const VolumeElement* element) {
  if (element->isCube) return static_cast<const Cube*>(element)->edgeLength;
  return std::cbrt(element->volume);
}

// One "Window" menu with its "Show Window..." entries on a window's menu bar.
// Its help page is the contents, which introduce the windows and this menu.
void addWindowMenu(QMainWindow* owner, const QList<QPair<QString, QWidget*>>& targets) {
  auto* menu = new QMenu(QStringLiteral("Window"), owner);
  QMenu* show = menu->addMenu(QStringLiteral("Show Window..."));
  for (const auto& [text, target] : targets) {
    // The trigger runs two slots, raise and then show. Raising alone would leave a closed window
    // hidden, and showing alone would leave a visible one behind the others. Both connections have
    // the target as receiver, so Qt drops them when that window is deleted.
    QAction* action = show->addAction(text, target, SLOT(raise()));
    QObject::connect(action, &QAction::triggered, target, &QWidget::show);
  }
  owner->menuBar()->addMenu(menu);
  HelpMode::addPages({{menu, HelpPage::kContents}});
}

}  // namespace

// Makes only the title name and the File menu, so a window can exist without a simulation; setup()
// builds the rest. The description and the mutex are kept as plain pointers that the destructor
// does not delete, so both must outlive the window.
TesWindow::TesWindow(TesDescription* description_, QMutex* readyMutex_, const QString& sdcPath)
    : QMainWindow(nullptr), description(description_), readyMutex(readyMutex_) {
  sdcName = sdcPath;
  if (sdcName.isEmpty() && description != nullptr) sdcName = QString::fromStdString(description->ModelName);
  // Only the last part of the name is kept, whichever source it came from: "runs/a/test.sdc"
  // becomes "test.sdc". setTitles puts it behind each window's title.
  if (!sdcName.isEmpty()) sdcName = QFileInfo(sdcName).fileName();
  HelpMode::leave();

  QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("File"));
  // Keeps the menu bar inside the window on platforms that would otherwise move it to a global
  // bar, as macOS does.
  menuBar()->setNativeMenuBar(false);
  exitAction = fileMenu->addAction(QStringLiteral("Exit"));
  // Exit goes through close(), so it asks the same question in closeEvent as the window's own
  // close button does.
  connect(exitAction, &QAction::triggered, this, &QWidget::close);
}

// Deletes by hand the parts whose order matters; what reads the simulation goes before the driver.
// A child widget deleted here leaves its parent's list, so Qt does not delete it again later. The
// cells are borrowed from the driver's geometry and are not deleted through the vector. If setup()
// never ran, the pointers are still null and each delete does nothing.
TesWindow::~TesWindow() {
  qDeleteAll(surfaceObjects);
  surfaceObjects.clear();
  delete timeTraceWindow;
  // The slice window draws through the preview and reads the simulation: it goes first.
  delete sliceWindow;
  slicePreview.reset();
  // The region was built on the first cell's structure, which belongs to the simulation, so it is
  // released while the driver still exists.
  entireRegion.reset();
  delete cellPlotter;
  // The run control's thread has ended before a window is deleted (see closeEvent).
  delete controlWidget;
  // A tolerance being typed is handed to the run when its field loses the
  // focus, which the teardown of a shown window takes away: the fields go
  // before the run does.
  delete integratorBox;
  integratorBox = nullptr;
  delete driver;
}

// The order of the steps matters. The 3-D view and the slice window come first because makeTes
// draws into the one and hands names to the other. The time-trace window follows, then the menus
// that point at these windows, and last the help pages, which need nearly every control to exist.
void TesWindow::setup() {
  // A second call would build a second simulation under the same window.
  if (displayWidget != nullptr) return;

  driver = nullptr;
  selectedCell = -1;
  stepCounter = 1;
  cells.clear();
  cellPlotter = new CellPlotter;

  displayWidget = new DisplayWidget(this);

  slicePreview = std::make_unique<ViewSlicePreview>();
  sliceWindow = new SliceWindow(slicePreview.get());
  sliceWindow->setEnabled(false);
  connect(sliceWindow, &SliceWindow::keepUpdatingMe, this, &TesWindow::keepUpdated);
  connect(sliceWindow, &SliceWindow::stopUpdatingMe, this, &TesWindow::stopUpdating);
  // These two connections are matched by their text at run time. Renaming the signal or the slot,
  // or changing its parameters, still compiles here but leaves the connection unmade, with only a
  // warning on the console.
  connect(sliceWindow->getPixWidget(), SIGNAL(keepUpdatingMe(QWidget*)), this, SLOT(keepUpdated(QWidget*)));
  connect(sliceWindow->getPixWidget(), SIGNAL(stopUpdatingMe(QWidget*)), this, SLOT(stopUpdating(QWidget*)));

  // The main window now owns the view, which is why the destructor does not name it: it goes with
  // the remaining child widgets, after the driver has been deleted.
  setCentralWidget(displayWidget);

  sliceAction = new QAction(QStringLiteral("View a slice of a cell"), this);
  sliceAction->setObjectName(QStringLiteral("getSliceButton"));
  connect(sliceAction, &QAction::triggered, this, &TesWindow::slicePrompt);
  sliceGridAction = new QAction(QStringLiteral("Slice View of Entire Region"), this);
  connect(sliceGridAction, &QAction::triggered, this, &TesWindow::slicePromptWithGrid);

  connect(displayWidget, &DisplayWidget::clickSignal, this, &TesWindow::clickSlot);
  connect(displayWidget, &DisplayWidget::obtainedHits, this, &TesWindow::processSelection);

  snapshotAction = new QAction(QStringLiteral("Take Snapshot"), this);
  // saveImage has two overloads, and the empty qOverload picks the one without a name. Without it
  // the member pointer would be ambiguous and would not compile.
  connect(snapshotAction, &QAction::triggered, this, qOverload<>(&TesWindow::saveImage));

  autoSavingAction = new QAction(
      QStringLiteral("Automatic Image Saving is ... ") + (autoImageSaving ? "on" : "off"), this);
  connect(autoSavingAction, &QAction::triggered, this, &TesWindow::toggleImageSaving);
  saveLocationAction = new QAction(QStringLiteral("Currently Saving to ... ") + imageSaveLocation, this);
  connect(saveLocationAction, &QAction::triggered, this, &TesWindow::promptForImageSaveLocation);

  auto* imageMenu = new QMenu(QStringLiteral("Image Saving"), this);
  auto* sceneMenu = new QMenu(QStringLiteral("Options for Entire Scene"), this);
  auto* selectedMenu = new QMenu(QStringLiteral("Options for Selected Objects"), this);
  auto* sliceMenu = new QMenu(QStringLiteral("Slice Views"), this);
  sceneMenu->addAction(autoSavingAction);
  sceneMenu->addAction(saveLocationAction);
  sliceMenu->addAction(sliceAction);
  sliceMenu->addAction(sliceGridAction);
  menuBar()->addMenu(sliceMenu);
  menuBar()->addMenu(imageMenu);
  imageMenu->addMenu(sceneMenu);
  imageMenu->addMenu(selectedMenu);
  imageMenu->addAction(snapshotAction);

  selectedCellSavingAction = selectedMenu->addAction(QStringLiteral("Image Saving For Selected Cell is ... off"));
  connect(selectedCellSavingAction, &QAction::triggered, this, &TesWindow::toggleSelectedCellSaving);
  selectedCellLocationAction = selectedMenu->addAction(QStringLiteral("Currently Saving to ..."));
  connect(selectedCellLocationAction, &QAction::triggered, this, &TesWindow::setSelectedCellImageLocation);

  displaySpeciesType = 1;

  makeTes();
  setTrackingSaveLocation();
  // The window receives trackingFile as it stands at this moment, so the save location has to be
  // settled before it is made.
  timeTraceWindow = new TimeTraceWindow(QStringList(), QStringList(), QStringList(), trackingFile);
  connect(timeTraceWindow, &TimeTraceWindow::keepMeUpdated, this, &TesWindow::keepUpdated);
  connect(timeTraceWindow, &TimeTraceWindow::stopUpdatingMe, this, &TesWindow::stopUpdating);
  timeTraceWindow->setTracesEnabled(false);
  refreshSpeciesLists();

  // The order of these three calls is fixed: both menu builders use the slice and time-trace
  // windows made above, and addHelpPages registers contentsAction and helpModeAction, which are
  // null until buildHelpMenus has run.
  buildWindowMenus();
  buildHelpMenus();
  addHelpPages();
}

// Where each control of this window meets its help page. The slice and
// time-trace windows have tables of their own. The rest of the window (Help ›
// About, the docks' frames, the status bar) has the contents, which introduce
// the windows; the page of "Simulate" says what File › Exit asks.
void TesWindow::addHelpPages() {
  HelpMode::addPages({{this, HelpPage::kContents},
                      {exitAction, HelpPage::kSimulate},
                      {displayWidget, HelpPage::kView3d},
                      {controlWidget->simulateButton, HelpPage::kSimulate},
                      {controlWidget->simulateForButton, HelpPage::kSimulateFor},
                      {timeDisplay, HelpPage::kSimulatedTime},
                      {timeStepButton, HelpPage::kTimeStep},
                      {integratorBox, HelpPage::kIntegratorSettings},
                      {viewModeSelector, HelpPage::kViewMode},
                      {speciesList, HelpPage::kSpeciesList},
                      {colourCodingBox, HelpPage::kColourCoding},
                      {alternateSchemeBox, HelpPage::kAlternateScheme},
                      {sliceAction, HelpPage::kSliceOfCell},
                      {sliceGridAction, HelpPage::kSliceOfRegion},
                      {snapshotAction, HelpPage::kImageSaving},
                      {autoSavingAction, HelpPage::kImageSaving},
                      {saveLocationAction, HelpPage::kImageSaving},
                      {selectedCellSavingAction, HelpPage::kImageSaving},
                      {selectedCellLocationAction, HelpPage::kImageSaving},
                      {contentsAction, HelpPage::kContents},
                      {helpModeAction, HelpPage::kHelpMode}});
}

// Help mode is the one way to reach a control's page, so every window with a
// menu bar of its own offers it. One action serves them all: Shift+F1 is
// application-wide, and a second action with the same key would make the key
// ambiguous and do nothing.
void TesWindow::buildHelpMenus() {
  QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("Help"));
  contentsAction = helpMenu->addAction(QStringLiteral("Contents"));
  connect(contentsAction, &QAction::triggered, this, [] { showHelpPage(HelpPage::kContents); });
  helpModeAction = helpMenu->addAction(QStringLiteral("Help Mode"));
  helpModeAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  helpModeAction->setShortcutContext(Qt::ApplicationShortcut);
  helpModeAction->setStatusTip(QStringLiteral("Click a control to see its help page"));
  connect(helpModeAction, &QAction::triggered, this, &TesWindow::enterHelpMode);
  aboutAction = helpMenu->addAction(QStringLiteral("About"));
  connect(aboutAction, &QAction::triggered, this, &TesWindow::showAboutPage);

  // The status tip of "Help Mode" needs a status bar to be seen.
  statusBar();

  // The action belongs to this window's Help menu; the menus of the other two windows only list
  // it. Enabling, renaming or disabling it therefore shows in all three at once.
  const QList<QMainWindow*> windowsWithMenus = {timeTraceWindow, sliceWindow->twoDSlice};
  for (QMainWindow* window : windowsWithMenus)
    window->menuBar()->addMenu(QStringLiteral("Help"))->addAction(helpModeAction);
}

// Each of the four windows lists the other three and leaves itself out, twelve entries in all. A
// further window needs a menu of its own and an entry in each of these lists.
void TesWindow::buildWindowMenus() {
  QWidget* twoD = sliceWindow->twoDSlice;
  addWindowMenu(this, {{QStringLiteral("Slice Selection Window"), sliceWindow},
                       {QStringLiteral("Slice Window"), twoD},
                       {QStringLiteral("Time Trace Window"), timeTraceWindow}});
  addWindowMenu(sliceWindow, {{QStringLiteral("Tes Window"), this},
                              {QStringLiteral("Slice Window"), twoD},
                              {QStringLiteral("Time Trace Window"), timeTraceWindow}});
  addWindowMenu(sliceWindow->twoDSlice, {{QStringLiteral("Tes Window"), this},
                                         {QStringLiteral("Slice Selection Window"), sliceWindow},
                                         {QStringLiteral("Time Trace Window"), timeTraceWindow}});
  addWindowMenu(timeTraceWindow, {{QStringLiteral("Tes Window"), this},
                                  {QStringLiteral("Slice Selection Window"), sliceWindow},
                                  {QStringLiteral("Slice Window"), twoD}});
}

// Builds the simulation from the description and ties it to the window: run control, cells, first
// drawing, thread signals, options dock and slice data. It either leaves a usable driver behind or
// ends the process, so the code that follows uses the driver without a null check.
void TesWindow::makeTes() {
  SimulationBuild build = SimulationDriver::build(description);
  if (build.failure) {
    // Ownership of the protocol events depends on how far the build came. If the run had not taken
    // them, they still belong to the description and are deleted here; if it had, deleting them
    // again would free them twice.
    if (!build.protocolTaken) description->deleteUntakenProtocol();
    tes::fatalExit(build.failure->message, build.failure->exitCode);
  }
  // From here the window owns the driver through a plain pointer, and the destructor deletes it
  // after the widgets that use it.
  driver = build.driver.release();
  // A step whose state the time traces cannot take counts nowhere.
  driver->setRecordCheck([this](double time) { return trackingRefusal(time); });

  controlWidget = new ControlWidget(driver);

  auto* bottomDock = new QDockWidget(this);
  bottomDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  bottomDock->setAllowedAreas(Qt::BottomDockWidgetArea);
  bottomDock->setWidget(controlWidget);
  addDockWidget(Qt::BottomDockWidgetArea, bottomDock);
  // Pins the run control at the height it has now, so that enlarging the window gives the added
  // height to the 3-D view and not to the dock.
  controlWidget->setFixedHeight(controlWidget->height());

  CubicFileBasedGeometry* geometry = driver->getGeometry();
  // The position in this vector is the cell's number in the geometry, and toggleOtherCells builds
  // the names of the drawn objects from it. Entries can be null as far as the other methods are
  // concerned, so they test before use.
  for (int i = 0; i < geometry->getNumberOfCells(); ++i) cells.push_back(geometry->cellRegion(i));

  // The scale is taken from the cells' elements, so the vector has to be filled before this and
  // the scale set before the first drawing.
  drawScale = computeDrawScale();
  forceDraw();

  SimulationThread* thread = controlWidget->thread;
  thread->readyPointer = readyMutex;
  // An automatic connection compares threads at the moment of the signal. Emitted from the
  // simulation thread, it is queued and saveSlot runs in the window's thread, where widgets may be
  // touched.
  connect(thread, &SimulationThread::saveSystemSignal, this, &TesWindow::saveSlot, Qt::AutoConnection);
  connect(thread, &SimulationThread::stepFailed, this, &TesWindow::showWhereTheRunStays);
  connect(thread, &SimulationThread::passPaused, this, &TesWindow::showWhereTheRunStays);

  buildOptionsDock();

  // The names come from the first cell's network only. If there is no cell, structure or network,
  // the list stays empty and the slice window is handed an empty list.
  if (!cells.empty() && cells.front() != nullptr && cells.front()->structure != nullptr &&
      cells.front()->structure->network() != nullptr)
    freeComplexNames = cells.front()->structure->network()->getFreeCpxNameList();
  // What is passed is the address of the member, so the list must not go away while the slice
  // window can read it. The destructor deletes that window in its body, before the members are
  // destroyed.
  sliceWindow->getPixWidget()->setComplexList(&freeComplexNames);

  buildEntireRegion();

  // buildOptionsDock made the button with a fixed text of 1.0; only here does it show the driver's
  // step. The button does not exist before that call, so this line cannot move above it.
  timeStepButton->setText(QStringLiteral("Time Step: %1").arg(driver->getTimeStep(), 0, 'g', -1));
}

void TesWindow::buildEntireRegion() {
  // Builds the region at most once. Without a first cell entireRegion stays null, so whoever uses
  // it has to allow for that.
  if (entireRegion || cells.empty() || cells.front() == nullptr) return;
  entireRegion = std::make_unique<GridSliceRegion>(cells.front()->structure);
}

double TesWindow::computeDrawScale() const {
  // Starting from infinity, any finite edge replaces it, and a value still infinite after the
  // loops means that no element was found.
  double smallest = std::numeric_limits<double>::infinity();
  for (const CubicGridCell* cell : cells) {
    if (cell == nullptr) continue;
    // With this order of arguments std::min keeps the smallest value so far when an edge is not a
    // number. An edge of zero is taken over, and the test after the loops then returns 1 instead
    // of dividing by zero.
    for (const VolumeElement* element : cell->volumeElements) smallest = std::min(smallest, edgeOf(element));
  }
  // Without cells there is nothing to scale: one grid unit is drawn one scene unit wide.
  if (!(smallest > 0.0) || std::isinf(smallest)) return 1.0;
  // The smallest cube is thus drawn a tenth of a scene unit wide. With a smallest edge of 0.05 the
  // scale is 1 / 0.5 = 2, and 0.05 times 2 gives 0.1.
  return 1.0 / (10.0 * smallest);
}

// Makes the display options and connects them before laying them out in a dock that cannot be
// moved, floated or closed. It needs the driver, because the integrator box is built on it.
void TesWindow::buildOptionsDock() {
  speciesList = new QListWidget(this);
  speciesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(speciesList, &QListWidget::currentItemChanged, this, &TesWindow::listWidgetSelectionChanged);

  viewModeSelector = new QComboBox(this);
  viewModeSelector->addItems({QStringLiteral("Molecules"), QStringLiteral("Patterns"), QStringLiteral("Complexes"),
                              QStringLiteral("Complexes With Molecules")});
  // Connected after the entries are added, since adding the first one already changes the current
  // text and would call the slot during set-up. The overload taking the text is chosen; the one
  // taking an index does nothing.
  connect(viewModeSelector, &QComboBox::currentTextChanged, this, qOverload<QString>(&TesWindow::viewModeChanged));

  usingConcentrations = false;

  // Made without a parent. Adding it to the grid below makes the group box its parent, which then
  // deletes it; the two check boxes are handled the same way.
  timeDisplay = new QLCDNumber;
  timeDisplay->display(0);
  // Large enough to read the simulated time at a glance.
  timeDisplay->setMinimumSize(110, 36);

  colourCodingBox = new QCheckBox(QStringLiteral("Enable Color Coding"));
  connect(colourCodingBox, &QCheckBox::stateChanged, this, qOverload<int>(&TesWindow::toggleColorCoding));

  alternateSchemeBox = new QCheckBox(QStringLiteral("Use Alternate Draw Scheme"));
  // The overload with the tick state is the one that acts; the one without arguments is empty.
  connect(alternateSchemeBox, &QCheckBox::stateChanged, this, qOverload<int>(&TesWindow::toggleDrawScheme));

  auto* group = new QGroupBox(QString());
  auto* grid = new QGridLayout(group);
  auto* rightDock = new QDockWidget(this);
  rightDock->setAllowedAreas(Qt::RightDockWidgetArea);
  rightDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  rightDock->setWidget(group);
  addDockWidget(Qt::RightDockWidgetArea, rightDock);

  trackingSaving = false;

  timeStepButton = new QPushButton(QStringLiteral("Time Step: 1.0"), this);
  // Reacts when the mouse button goes down, not when it is released as a click would.
  connect(timeStepButton, &QPushButton::pressed, this, &TesWindow::setTimeStep);

  integratorBox = new IntegratorGroupBox(driver, this);

  grid->addWidget(alternateSchemeBox, 0, 0, 1, -1, Qt::AlignLeft);
  grid->addWidget(colourCodingBox, 1, 0, 1, -1, Qt::AlignLeft);
  grid->addWidget(viewModeSelector, 3, 0, 1, -1, Qt::AlignLeft);
  // Three rows from row 5 take rows 5, 6 and 7, so the clock and the time-step button share row 8
  // in columns 0 and 1. A column span of -1 reaches to the right edge of the grid.
  grid->addWidget(speciesList, 5, 0, 3, -1, Qt::AlignLeft);
  grid->addWidget(timeDisplay, 8, 0, 1, 1, Qt::AlignLeft);
  grid->addWidget(timeStepButton, 8, 1, 1, 1, Qt::AlignLeft);
  // At the top of its row: unticked, the panel shrinks to its title instead
  // of keeping an empty frame the row's height.
  grid->addWidget(integratorBox, 9, 0, 1, 1, Qt::AlignLeft | Qt::AlignTop);
}

// Call this after setup(), since it uses the slice and time-trace windows without testing them.
void TesWindow::setTitles(MdiWindow* mdiWindow) {
  // No multi-document window is ever made; the slice viewer's graphs go to windows of their own.
  (void)mdiWindow;
  sliceWindow->setTitle(0, sdcName);
  sliceWindow->setWindowTitle(QStringLiteral("Tessura: Slice Selection Window. ") + sdcName);
  setWindowTitle(QStringLiteral("Tessura: Simulation Window. ") + sdcName);
  timeTraceWindow->setWindowTitle(QStringLiteral("Tessura: Time Trace Window. ") + sdcName);
  // These two windows become visible here, while showing the main window is left to the caller.
  sliceWindow->show();
  timeTraceWindow->show();
}

// --- help mode ---

void TesWindow::enterHelpMode() { HelpMode::enter(); }

// --- closing ---

void TesWindow::closeEvent(QCloseEvent* event) {
  const int answer = tes::Prompter::current().question(
      QStringLiteral("Really Quit?"),
      QStringLiteral("Closing this window will close the entire simulation. Are you sure you want to do that?"),
      tes::Prompter::Yes | tes::Prompter::No, tes::Prompter::NoButton, this);
  // Only a clear Yes closes the program. No, or any other answer, keeps the window and the run
  // going.
  if (answer != tes::Prompter::Yes) {
    // A close event arrives accepted, so without this Qt would hide the window although the user
    // chose to stay.
    event->ignore();
    return;
  }
  waitForSimulationThread();
  // Ends the process at once with code 0 and never returns to the event loop. Static objects are
  // destroyed during the exit, so the simulation thread must have ended first, or it could still
  // be using them.
  std::exit(0);
}

void TesWindow::waitForSimulationThread() {
  // A run still going ends after the pass in progress; the thread's last
  // step and its FINISHED() are delivered meanwhile, so the wait never holds
  // up the thread it waits for.
  if (controlWidget != nullptr) controlWidget->stopRunAndWaitForThread();
}

void TesWindow::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void TesWindow::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }

void TesWindow::showAboutPage() {
  tes::Prompter::Message about;
  about.icon = tes::Prompter::Icon::None;
  // The paths in this text name licence files under 3rdPartyLicenses, so moving or renaming one of
  // them means changing the text as well.
  about.text = QStringLiteral(
      "<h3>Tessura Simulator</h3>"
      "<p>The Tessura project<br>Cell signalling in space and time<br>Contact: tessura@example.org</p>"
      "<p>We gratefully acknowledge the use of the following libraries.</p>"
      "<ul>"
      "<li>Boost, by the Boost authors, under the Boost Software License 1.0 "
      "(3rdPartyLicenses/boost.txt), https://www.boost.org</li>"
      "<li>Qt, by The Qt Company, under the GNU Lesser General Public License 3 "
      "(3rdPartyLicenses/qt.txt, 3rdPartyLicenses/lgpl-3.txt, 3rdPartyLicenses/gpl-3.txt), https://www.qt.io</li>"
      "<li>Qwt, by the Qwt project, under the Qwt License "
      "(3rdPartyLicenses/qwt.txt, 3rdPartyLicenses/lgpl-2.1.txt), https://qwt.sourceforge.io</li>"
      "<li>SQLite, by the SQLite developers, in the public domain (3rdPartyLicenses/sqlite.txt), "
      "https://www.sqlite.org</li>"
      "<li>rowmap, the Rosenbrock-Krylov integrator, by its authors, used with permission</li>"
      "<li>OpenBLAS, by the OpenBLAS contributors, under the BSD 3-clause license "
      "(3rdPartyLicenses/openblas.txt), https://www.openblas.net</li>"
      "<li>VTK, by Kitware and the VTK contributors, under the BSD 3-clause license "
      "(3rdPartyLicenses/vtk.txt), https://vtk.org</li>"
      "</ul>");
  tes::Prompter::current().ask(about);
}

// --- slots that nothing connects ---

void TesWindow::toggleDrawScheme() {}
void TesWindow::viewModeChanged(int) {}
void TesWindow::readyForNextUpdate() {}
void TesWindow::spitComplex(QString, CubicGridCell*) {}
void TesWindow::logScaleToggle(int) {}
void TesWindow::saveTrackingData() {}
// The state is Qt's check state as a number: 0 unticked, 1 partly ticked, 2 ticked. Only 2 turns
// the option on.
void TesWindow::setUsingConcentrations(int state) { usingConcentrations = state == 2; }

// The slice window and its pix widget send their requests here too, but only the time-trace window
// sets a flag. The null test matters before that window is made: its pointer is null then, and a
// null argument would compare equal to it.
void TesWindow::keepUpdated(QWidget* widget) {
  if (widget != nullptr && widget == timeTraceWindow) timeTraceWantsUpdates = true;
}

void TesWindow::stopUpdating(QWidget* widget) {
  if (widget != nullptr && widget == timeTraceWindow) timeTraceWantsUpdates = false;
}

// Flips the flag and renames the box but leaves its tick alone. The overload below, to which the
// box is connected, takes the flag from the tick and leaves the text alone.
void TesWindow::toggleColorCoding() {
  colourCoding = !colourCoding;
  colourCodingBox->setText(colourCoding ? QStringLiteral("Disable Color Coding")
                                        : QStringLiteral("Enable Color Coding"));
  updateDisplaySlot();
}

void TesWindow::toggleColorCoding(int state) {
  colourCoding = state == 2;
  updateDisplaySlot();
}

// Shows or hides every cell but the first, which stays visible either way. With three cells, the
// first call shows cell0, cell1 and cell2, and the next hides cell1 and cell2 again. The names
// built here must match those the cells were drawn under.
void TesWindow::toggleOtherCells() {
  otherCellsShown = !otherCellsShown;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const QString name = cellPrefix + QString::number(i);
    if (otherCellsShown || i == 0) displayWidget->showObject(name);
    else displayWidget->hideObject(name);
  }
}

}  // namespace Tessura
