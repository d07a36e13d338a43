#pragma once
// The slice pixel widget: draws one slice through a region as coloured
// rectangles (one per display point, elements that meet in one pixel merged),
// fits it to the frame, reports the point under the mouse, picks the anchors
// of a concentration profile, and hosts the lines and regions of interest
// with their profiles and series and the slice, series and line-trace files.

#include "tesSimulator/gui/slice/point.h"
#include "tesSimulator/gui/slice/slice_graph.h"
#include "tesSimulator/gui/slice/slice_quantities.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

class QDialog;
struct MoleculeComplex;

namespace Tessura {

class GradientWizard;
class SpatialStructure;

class PixWidget : public QFrame {
  Q_OBJECT

 public:
  PixWidget(QWidget* parent, QString name);
  ~PixWidget() override;

  void setSliceData(QVector<Point*> points, QStringList names, MoleculeComplex* complex, int speciesType,
                    int orientation, int exclusion, int quantityMode);
  void updateColors();
  // The unit of the values shown, by the quantity: "mol/ltr", "molecules/u^2" or "mol".
  QString valueUnit() const;
  void setVectorOrigin(int x, int y);
  void setVectorEnd(int x, int y);
  void setAxisTitles(QString x, QString y);
  void setCellNumber(int n) { cellNumber = n; }
  // The simulation's answers through its spatial structure.
  void setNetworkSource(SpatialStructure* structure);
  // Another source of answers (tests); not owned.
  void setQuantitySource(SliceQuantities* source) { quantities_ = source; }
  void setComplexList(QStringList* list);
  // The widget shows its graphs in windows of its own; another presenter
  // (tests) replaces them and stays the caller's.
  void setGraphPresenter(SliceGraphPresenter* presenter) { graphPresenter = presenter; }
  // Runs a modal dialog through the prompter; tests may replace it to answer the dialog.
  void setDialogRunner(std::function<int(QDialog&)> runner) { dialogRunner_ = std::move(runner); }

  void saveSlices();
  void saveLineAndRegionData(double time);

  // The display point whose painted rectangle holds the position (edges
  // included); null if none.
  Point* pointAt(const QPoint& position) const;
  GradientWizard* wizard() const { return gradientWizard; }
  const QList<Point*>& points() const { return displayPoints; }
  double getScale() const { return scale; }
  // The profile read by showTimeTraceProfile.
  QVector<double> traceFirstValues, traceSecondValues;

  // Members as the owner and tests read them.
  GradientWizard* gradientWizard = nullptr;
  double threshold = 200.0;
  double sliceTime = 0.0;
  bool traceSavingOn = false;
  bool logScale = false;
  bool nonlinearGradient = false;
  QString title;
  MoleculeComplex* speciesComplex = nullptr;
  int orientation = 0;
  int exclusion = 0;
  int speciesType = 0;
  QVector<Point*> masterPoints;
  QList<Point*> displayPoints;
  int vectorOrigin[2] = {0, 0};
  int vectorEnd[2] = {0, 0};
  double scale = 1.0;
  int cellNumber = 0;
  QString graphXTitle = QStringLiteral("Distance along line [m]");
  QString graphYTitle = QStringLiteral("Amount [molecules per square micron]");
  QPoint lineStart, lineEnd;
  QList<Point*> crossedPoints;
  bool showStraightLine = false;
  bool vectorSet = false;
  bool straightLineMode = false;
  bool freehandMode = false;
  QString unitsText = QStringLiteral("**UNITS**");
  QString speciesName = QStringLiteral("**SPECIES-NAME**");
  QString graphShotSuffix = QStringLiteral("_2DSlice_line_intersection");
  QMap<QString, QList<QList<VolumeElement*>>> traceFiles;
  QMap<QString, QVector<Point*>*> sliceFiles;
  int lineWidth = 1;
  const double sliceFileMarker = -99999.0;
  bool sliceSet = false;
  int quantityMode = 0;
  QStringList speciesNames;
  Point* anchor1 = nullptr;
  Point* anchor2 = nullptr;
  QStringList* complexList = nullptr;
  bool profileCircleMode = false;
  QSet<Point*> visitedPoints;
  QList<Point*> path;
  QSet<VolumeElement*> pathElements;
  QSet<VolumeElement*> lineElements;
  bool lineDrawing = false;
  bool regionDrawing = false;
  bool showPath = false;
  bool showRegion = false;
  bool lineSavingOn = false;
  bool regionSavingOn = false;
  QString lineSeriesFile;
  QHash<Point*, bool> regionInside;
  QSet<VolumeElement*> regionElements;
  QString regionSeriesFile;
  QHash<QString, Point*> mergeTable;
  SliceGraphPresenter* graphPresenter = nullptr;  // the widget's own windows unless replaced
  SliceGraph lastProfileGraph, lastSeriesGraph;

 signals:
  void keepUpdatingMe(QWidget*);
  void stopUpdatingMe(QWidget*);
  void mousePressSignal(QMouseEvent* event);
  void pointFrom2DSliceSignal(Point* point);
  void updateDialRequest(QList<Point*>);
  void regionConcentrationSignal(double, QString);

 public slots:
  void updateVolumeElements() {}
  void setViewTypes(QString species, MoleculeComplex* molcom, Tessura::SpeciesType stype);
  void toggleAcceptingMousePress();
  void paintEvent(QPaintEvent* event) override;
  void setThreshold(double t);
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void setNewLineProfile();
  void setNewAltLineProfile();
  void saveCubeList();
  void showTimeTraceProfile();
  void sizeToFit();
  void beginSavingSlice();
  void toggleKeepUpdated(int) {}
  void setGradient();
  void toggleLineSaving(bool on) { lineSavingOn = on; }
  void toggleRegionSaving(bool onoff) { regionSavingOn = onoff; }
  void setNewLine();
  void setNewRegion();
  void showLineGraph();
  void showRegionGraph();

 public:
  // Line and region internals, open for tests.
  static double normalCdf(double x, double s);
  static bool segmentCrossesRect(int x1, int y1, int x2, int y2, const QRect& rect);
  static bool edgeCrossesRay(int x1, int y1, int x2, int y2, int px, int py);
  void findCrossedPoints(const QPoint& from, const QPoint& to);
  bool isAxisAligned() const;
  void showAlignedLineProfile();
  void showObliqueLineProfile();
  void fillRegion(const QList<Point*>& outline);
  void showPathProfile();
  double appendSeriesValue(const QString& file, double time, bool write);
  // (Gaussian chosen, width 1, 3 or 5; width 0 when cancelled).
  std::pair<bool, int> askLineProfileParameters();
  void writeSeriesHeader(const QString& name);
  void writeSlice(const QString& name);
  void writeTraceProfileData(const QString& name);

 private:
  SliceQuantities* quantities() const;
  int runDialog(QDialog& dialog);
  QRect paintedRect(const Point* p) const;
  // The smallest rectangle holding every painted display point.
  QRect paintedBounds() const;
  // Elements of the given size whose centres span the given length.
  static int elementsAlong(double span, double elementSize);
  void projectPoint(Point* p) const;
  void computePointValues();
  void buildDisplayPoints();
  void placeAtOrigin();
  void rebuildAll();
  void pickGradientAnchor(QMouseEvent* event);
  void applyGradientProfile();
  void finishGradient();
  void collectPoint(const QPoint& position);
  Point* collectPointInCircle(const QPoint& position);
  void finishFreehand();
  void showProfileGraph(const QVector<double>& x, const QVector<double>& y);
  void showSeriesGraph(const QString& file, const QString& graphName);
  bool confirmNewDrawing(const QString& question);
  void appendToSeries(const QString& file, double time, double value);
  // Ends the series at its last whole value and keeps the reason for the report.
  void stopSeries(const QString& file, const QString& reason);
  // The problems kept since the last report, in one box the first time in
  // the window's life, on the diagnostics after that.
  void reportSeriesProblems();
  QString kindText() const;
  void deleteDisplayPoints();

  std::unique_ptr<SliceQuantities> ownQuantities_;
  std::unique_ptr<SliceGraphPresenter> ownGraphPresenter_;
  SliceQuantities* quantities_ = nullptr;
  std::function<int(QDialog&)> dialogRunner_;
  QSet<QString> headerlessWarned_;
  // Series whose file refused a write: they take no more values until a new
  // line or region starts them again.
  QSet<QString> stoppedSeries_;
  // What the last writes could not write, to be reported together.
  QStringList seriesProblems_;
  bool seriesProblemShown_ = false;
};

}  // namespace Tessura
