#pragma once
// The slice selection window: shows one region in a 3-D preview, lets the
// user pick a species, the displayed quantity and a cutting plane parallel
// to a grid plane, cuts the region's elements along that plane, draws the
// cut beside the region and hands it to the two-dimensional slice window.
// Runwright's main window gives it the region and calls it every step.

#include "tesSimulator/gui/slice/point.h"

#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDial;
class QDockWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QWidget;

namespace Tessura {

class CubicGridCell;
class PixWidget;
class SlicePreviewSink;
class SliceRegion;
class TwoDSlice;

class SliceWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The preview is not owned; null draws nothing.
  explicit SliceWindow(SlicePreviewSink* previewSink = nullptr, QWidget* parent = nullptr);
  ~SliceWindow() override;

  // Shows a region of the running simulation.
  void setCubeVector(CubicGridCell* region, double time, bool resetPlane);
  // Shows a region given through its answers (not owned; kept until the next region).
  void setCubeVector(SliceRegion* region, double time, bool resetPlane);
  void updateSliceForStep(double time);
  PixWidget* getPixWidget() const;
  void setTitle(int number, QString name);
  void fitDockHeight();

  TwoDSlice* twoDSlice = nullptr;
  double currentTime = 0.0;
  QPixmap icon;
  QLabel* iconLabel = nullptr;
  double planeA = 1.0, planeB = 1.0, planeC = 1.0, planeD = 0.0;
  double extentX = 0.0, extentY = 0.0, extentZ = 0.0;
  double planeExtent = 0.0;
  double threshold = 100.0;
  std::vector<Point*> allPoints;
  std::vector<Point*> cellPoints;
  std::vector<Point*> slicePoints;
  SliceRegion* cell = nullptr;
  double drawScale = 1.0, inverseDrawScale = 1.0;
  QStringList molNames, cpxNames, patternNames;
  int speciesType = 0;
  double suggestedThreshold = 1.0;
  int cellNumber = 0;
  bool sliceSaving = false;
  bool normalizeFlag = false;
  double halfStep = 1.0;
  double axisMin = 0.0, axisMax = 0.0;
  int exclusionMode = 1;
  int orientation = 0;
  int quantityKind = 0;
  // Which layers the cut holds: one, or two outside surface mode.
  bool twoLayerCut = false;

  // The widgets, for the main window and tests.
  QSlider* aSlider = nullptr;
  QSlider* bSlider = nullptr;
  QSlider* cSlider = nullptr;
  QSlider* translationSlider = nullptr;
  QPushButton* alignXYButton = nullptr;
  QPushButton* alignXZButton = nullptr;
  QPushButton* alignZYButton = nullptr;
  QCheckBox* keepUpdatedBox = nullptr;
  QCheckBox* surfaceBox = nullptr;
  QCheckBox* volumeBox = nullptr;
  QCheckBox* projectionBox = nullptr;
  QButtonGroup* quantityGroup = nullptr;
  QComboBox* viewModeBox = nullptr;
  QPushButton* updateButton = nullptr;
  QPushButton* viewSliceButton = nullptr;
  QCheckBox* excludeBox = nullptr;
  QListWidget* speciesList = nullptr;
  QCheckBox* complexesBox = nullptr;
  QCheckBox* complexesWithMoleculeBox = nullptr;
  QCheckBox* moleculesBox = nullptr;
  QCheckBox* logScaleBox = nullptr;
  QDial* dial = nullptr;
  QLineEdit* lineEdit = nullptr;
  QWidget* previewWidget = nullptr;
  QDockWidget* lowerDock = nullptr;
  QMainWindow* cubeInfoWindow = nullptr;

 signals:
  void keepUpdatingMe(QWidget*);
  void stopUpdatingMe(QWidget*);

 public slots:
  void toggleExclusionMode(int state);
  void toggleExclusionMode(QString text);
  void setA(double v);
  void setB(double v);
  void setC(double v);
  void setD(double v);
  void toggleKeepUpdated(int state);
  void forceDraw();
  void getSlice();
  void setThresh(int);
  void setDialMin(int v);
  void setDialMax(int v);
  void setDisplayComplex();
  void normalize(double& a, double& b, double& c);
  void view2DSlice();
  void aSliderSlot(int v);
  void bSliderSlot(int v);
  void cSliderSlot(int v);
  void dSliderSlot(int v);
  void redoSliceColors();
  void redoCellColors(int apply);
  void setConcentrationMode(QAbstractButton* button);
  void viewModeChanged(QString text);
  void viewModeChanged(int state);
  void displayNamedTypes();
  void toggleSavingSlice();
  void snapToXYPlane();
  void snapToXZPlane();
  void snapToZYPlane();
  void displayCubeInfo(Point* point);
  void toggleNormalize(int state);
  void toggleLogScale(int state);

 private:
  void buildLowerDock();
  void buildRightDock();
  void buildHiddenControls();
  void addHelpPages();
  void connectControls();
  void resetPlaneRange();
  void showCell(bool faceColors);
  double normalCoordinate(const Point* p) const;
  double& normalCoordinate(Point* p) const;
  double normalSize(const Point* p) const;
  // Sets a plane component unless the normal would vanish.
  void setNormalComponent(double& component, double v, double other1, double other2);

  SlicePreviewSink* preview;
  std::unique_ptr<SlicePreviewSink> ownPreview_;
  std::unique_ptr<SliceRegion> ownRegion_;
  bool firstRegion_ = true;
};

}  // namespace Tessura
