#pragma once
// The two-dimensional slice window: the slice pixel widget in the centre, the
// colour legend with its value labels and profile buttons below, the colour
// threshold dial on the right, image saving (once or at every step), the
// regions-of-interest menu and the "Slice Parameters" toolbar.

#include "tesSimulator/gui/slice/point.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVector>

class QAction;
class QCheckBox;
class QDial;
class QGridLayout;
class QGroupBox;
class QLCDNumber;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolBar;
struct MoleculeComplex;

namespace Tessura {

class ColorFrame;
class PixWidget;

class TwoDSlice : public QMainWindow {
  Q_OBJECT

 public:
  TwoDSlice();
  ~TwoDSlice() override;

  // slicePoints must not be empty.
  void showSlice(QVector<Point*> allPoints, QVector<Point*> slicePoints, QStringList species,
                 MoleculeComplex* pattern, int speciesType, int orientation, int exclusion, int quantity,
                 double time);
  void setSpeciesTexts(QString type, QString species, QString quantity);
  void setAxisTitles(QString xTitle, QString yTitle);
  void setPlane(double a, double b, double c, double d);
  static void normalize(double& x, double& y, double& z);
  double minimumOf(QVector<double> values) const;
  void setCellNumber(int number);
  PixWidget* getPixWidget() const { return pixWidget; }
  bool isAutoSaving() const { return autoSaving; }
  // The file name automatic saving writes for a simulation time. Names
  // stay distinct for distinct times (see the definition).
  static QString autoSaveName(const QString& location, double t);

  double time = 0.0;
  bool autoSaving = false;
  QPushButton* straightLineButton = nullptr;
  QMenu* regionsMenu = nullptr;
  PixWidget* pixWidget = nullptr;
  QDial* thresholdDial = nullptr;
  QAction* fitAction = nullptr;
  QAction* saveImageAction = nullptr;
  QAction* autoSaveAction = nullptr;
  QAction* regionConcentrationAction = nullptr;
  QLabel* regionConcentrationLabel = nullptr;
  QGroupBox* regionInfoBox = nullptr;  // the "Region Info" box around regionConcentrationLabel
  QSpinBox* dialMinimumBox = nullptr;
  QSpinBox* dialMaximumBox = nullptr;
  QLabel originXLabel, endXLabel, originYLabel, endYLabel;
  double sliceWeight = 1e-22;
  int originX = 0, endX = 0, originY = 0, endY = 0;
  bool waitingForOrigin = false, waitingForEnd = false;
  QVector<Point*> slicePoints;
  QVector<Point*> allPoints;
  double planeA = 1.0, planeB = 1.0, planeC = 1.0, planeD = 0.0;
  int cellNumber = 0;
  ColorFrame* legend = nullptr;
  QGridLayout* legendGrid = nullptr;
  QString speciesName, speciesTypeText, quantityText;
  QLCDNumber* lcd = nullptr;
  bool nonLinear = false;
  QString autoSaveLocation;
  QAction* lineSavingAction = nullptr;
  QAction* regionSavingAction = nullptr;
  QToolBar* parameterBar = nullptr;
  QLabel* lowLabel = nullptr;   // lowest displayed value, row 0 column 0 of the legend grid
  QLabel* highLabel = nullptr;  // highest displayed value, row 0 column 3
  QPushButton* lineProfileButton = nullptr;
  QPushButton* gradientButton = nullptr;
  QCheckBox* nonLinearBox = nullptr;
  QAction* locationAction = nullptr;

 signals:
  void requestForUpdate();

 public slots:
  void paintEvent(QPaintEvent* event) override;
  void mouseClick(QMouseEvent* event);
  void saveImageOnce();
  QString setImageAutoSaveLocation();
  void autoSaveImage(double t);
  // Writes the slice as a PNG file, whole or not at all; false (and the
  // user told which file and why) when it cannot be written.
  bool saveImage(QString name);
  void lcdNormalize(int v);

 private slots:
  void toggleNonLinearColorGradient(int state);
  void setDialMin(int v);
  void setDialMax(int v);
  void setVector();
  void setThreshold(int t);
  void setSliceWeight(QList<Point*> points);
  void manageUpdateDialRequest(QList<Point*> slice);
  void toggleAutoSaving();
  void toggleLineSaving();
  void toggleRegionSaving();
  void setRegionConcentration(double value, QString unit);

 private:
  void createLegendDock();
  void addHelpPages();
  void createThresholdDock();
  void computeSliceWeight();
  void makeSliceParameterBar(QString name, int speciesType, int orientation, int exclusion, int quantity);
  QString askImageFile(const char* caption);
  enum class ImageReport { always, oncePerRun };
  bool writeImage(const QString& name, ImageReport report);

  bool autoSaveProblemShown = false;
};

}  // namespace Tessura
