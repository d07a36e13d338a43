#pragma once
// Runwright's main window: it owns the one running simulation, shows its
// cells in the 3-D view, docks the run control below and the display options
// on the right, and owns the slice selection and time-trace windows. Every
// GUI step of a run arrives in saveSlot, queued from the simulation thread.
//
// Construction, set-up, menus, help and closing: tes_window.cpp; the per-step
// work, drawing and files: tes_window_step.cpp; picking, the species list and
// the options: tes_window_options.cpp.

#include "tesSimulator/gui/plots/cell_trace.h"
#include "tesSimulator/gui/window/snapshot_counter.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLCDNumber;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMutex;
class QPushButton;
class QWaitCondition;
class CellPlotter;
class MdiWindow;
class TimeTraceWindow;
class TrackingFile;
struct TrackingValueNotFinite;

namespace Tessura {

class CellDONormals;
class ControlWidget;
class CubicGridCell;
class DisplayWidget;
class IntegratorGroupBox;
class SimulationDriver;
class SliceRegion;
class SliceWindow;
struct SurfacePoint;
class TesDescription;
class ViewSlicePreview;

class TesWindow : public QMainWindow {
  Q_OBJECT

 public:
  TesWindow(TesDescription* description, QMutex* readyMutex, const QString& sdcPath);
  ~TesWindow() override;

  // Builds the views, the menus and the simulation; once per process.
  void setup();
  void setTitles(MdiWindow* mdiWindow);
  SliceWindow* getSliceWindow() const { return sliceWindow; }
  // The first tracking record (time 0); once per process.
  void saveInitialTrackingRecord();
  void refreshSpeciesLists();

  // Amounts of a cell as the tracking data holds them (molecule numbers):
  // the molecule itself and the complexes that contain it.
  struct MoleculeTotals {
    double molecules = 0.0, complexesWithMolecule = 0.0;
    double moleculeConcentration = 0.0, complexesWithMoleculeConcentration = 0.0;
  };
  MoleculeTotals getMoleculeTotals(CubicGridCell* cell, const QString& name) const;
  // The amount (molecule number) and concentration of one complex species.
  std::pair<double, double> getComplexTotals(CubicGridCell* cell, const QString& name) const;
  Cell_tTrace makeCellTrace(CubicGridCell* cell, double time) const;
  // Why the time traces cannot take the run's state as at `time` (the
  // record the next screen update appends); none when they can. The run
  // asks it from its thread, while the window changes neither the cells nor
  // the names it tracks.
  std::optional<std::string> trackingRefusal(double time) const;
  static void normaliseColourValues(const QList<SurfacePoint*>& points);
  // 1 / (10 x the smallest cube edge of all cells).
  double computeDrawScale() const;

  // --- state, read by tests and the run control ---
  TesDescription* description;
  QMutex* readyMutex;
  QString sdcName;
  SimulationDriver* driver = nullptr;
  double currentTime = 0.0;
  int stepCounter = 1;
  int displaySpeciesType = 1;
  std::vector<CubicGridCell*> cells;
  int selectedCell = -1;
  bool colourCoding = false;
  bool usingConcentrations = false;
  double drawScale = 1.0;
  bool autoImageSaving = false;
  QString imageSaveLocation;
  QString cellPrefix = QStringLiteral("cell");
  QString selectedCellObject;
  QString selectedCellImageBase;
  bool trackingSaving = false;
  QString trackingFile;
  bool timeTraceWantsUpdates = false;
  QStringList moleculeNames, complexNames, patternNames;
  QStringList trackedMoleculeNames, trackedComplexNames, trackedPatternNames;
  QStringList freeComplexNames;
  QList<CellDONormals*> surfaceObjects;

  DisplayWidget* displayWidget = nullptr;
  CellPlotter* cellPlotter = nullptr;
  SliceWindow* sliceWindow = nullptr;
  TimeTraceWindow* timeTraceWindow = nullptr;
  ControlWidget* controlWidget = nullptr;
  IntegratorGroupBox* integratorBox = nullptr;
  QListWidget* speciesList = nullptr;
  QComboBox* viewModeSelector = nullptr;
  QLCDNumber* timeDisplay = nullptr;
  QPushButton* timeStepButton = nullptr;
  QCheckBox* colourCodingBox = nullptr;
  QCheckBox* alternateSchemeBox = nullptr;

  QAction* sliceAction = nullptr;
  QAction* sliceGridAction = nullptr;
  QAction* snapshotAction = nullptr;
  QAction* autoSavingAction = nullptr;
  QAction* saveLocationAction = nullptr;
  QAction* selectedCellSavingAction = nullptr;
  QAction* selectedCellLocationAction = nullptr;
  QAction* exitAction = nullptr;
  QAction* contentsAction = nullptr;
  QAction* helpModeAction = nullptr;
  QAction* aboutAction = nullptr;

 signals:
  void pauseTesSignal(QMutex*);

 public slots:
  void saveImage();
  void saveImage(QString name);
  void enterHelpMode();
  void listWidgetSelectionChanged(QListWidgetItem* current, QListWidgetItem* previous);
  bool startSavingSelectedCellImage();
  void stopSavingSelectedCellImage();
  void showAboutPage();
  void viewModeChanged(QString text);
  bool setSelectedCellImageLocation();
  void keepUpdated(QWidget* widget);
  void stopUpdating(QWidget* widget);

 private slots:
  void toggleColorCoding();
  void toggleColorCoding(int state);
  void slicePromptWithGrid();
  void toggleOtherCells();
  void toggleDrawScheme();
  void toggleDrawScheme(int state);
  void forceDraw();
  void displayNamedTypes(QString currentString);
  void displayNamedTypes();
  void viewModeChanged(int index);
  void toggleImageSaving();
  void toggleSelectedCellSaving();
  void promptForImageSaveLocation();
  void saveSlot(QWaitCondition* c, QMutex* m);
  // After a pass that stopped the run or that a pause ended early: the
  // clock and the views show the state and time the run stays at, which a
  // pass may have moved before its failed or paused step (a cell-shape
  // step, an event) without a screen update.
  void showWhereTheRunStays();
  void updateDisplaySlot();
  void readyForNextUpdate();
  void slicePrompt();
  void clickSlot(int xClick, int yClick);
  void processSelection(int hits, unsigned int* allHits);
  void spitComplex(QString, Tessura::CubicGridCell*);
  void setTrackingSaveLocation();
  void saveTrackingData();
  void makeTes();
  void setUsingConcentrations(int state);
  void logScaleToggle(int);
  void setTimeStep();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend struct TesWindowTestAccess;

  void buildOptionsDock();
  void buildEntireRegion();
  void buildWindowMenus();
  void buildHelpMenus();
  void addHelpPages();
  // One tracking record of the current state. A record holding a number
  // that is not finite is not written and the run stops (the driver's
  // stopRun) with that amount named: during a run (`running`) in the run's
  // box, else in a box of its own.
  void appendTrackingRecord(bool running);
  void reportTrackingValueNotFinite(const TrackingValueNotFinite& value, bool running);
  // "The amount of L in the cell "Cell 1" went beyond what the program's
  // numbers hold at t = 1 s: the time traces cannot take it and keep the
  // steps before."
  QString trackingRefusalText(const TrackingValueNotFinite& value) const;
  // Every cell's trace as at `time`.
  TrackingRecord trackingRecordAt(double time) const;
  // The box of an image the view could not write, with the system's reason.
  void reportImageNotWritten(const QString& fileName);
  void saveSelectedCellImage();
  void showCellInSliceWindow(CubicGridCell* region);
  void showRegionInSliceWindow(SliceRegion* region);
  static void bringForward(QWidget* window);
  // The cell's display points, each coloured from value 0 (blue).
  QList<SurfacePoint*> uncolouredPoints(CubicGridCell* cell) const;
  // Waits, still delivering the thread's queued calls, until the simulation thread has ended.
  void waitForSimulationThread();

  std::unique_ptr<ViewSlicePreview> slicePreview;
  std::unique_ptr<SliceRegion> entireRegion;
  std::unique_ptr<TrackingFile> tracking;
  bool trackingProblemShown = false;
  bool imageProblemShown = false;
  bool initialRecordWritten = false;
  bool otherCellsShown = false;
  SnapshotCounter snapshotCounter;
};

}  // namespace Tessura
