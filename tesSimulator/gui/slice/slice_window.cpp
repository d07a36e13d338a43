/*
 * Cuts a region with a plane and shows the cut in a 3-D preview and, on request, in a 2-D window.
 * setCubeVector turns the region's elements into points centred on their mean. The hidden a, b and
 * c sliders carry the plane's normal and translationSlider its position; their slots end in
 * getSlice, which copies the points near the plane into slicePoints and redraws. view2DSlice hands
 * the latest cut to the 2-D window. A region has to be set first, since no cut is made while
 * allPoints is empty.
 */
#include "tesSimulator/gui/slice/slice_window.h"

#include "tesSimulator/gui/plots/help_mode.h"
#include "tesSimulator/gui/plots/help_pages.h"
#include "tesSimulator/gui/slice/gradient_wizard.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/slice_message.h"
#include "tesSimulator/gui/slice/slice_preview.h"
#include "tesSimulator/gui/slice/slice_region.h"
#include "tesSimulator/gui/slice/two_d_slice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace Tessura {
namespace {

// The range fits the a, b and c slots, which turn -100 to 100 into -1 to 1. translationSlider gets
// its real range from resetPlaneRange.
QSlider* planeSlider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(-100, 100);
  slider->setSingleStep(1);
  slider->setPageStep(20);
  slider->setTickInterval(1);
  slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

}  // namespace

SliceWindow::SliceWindow(SlicePreviewSink* previewSink, QWidget* parent) : QMainWindow(parent), preview(previewSink) {
  if (preview == nullptr) {
    ownPreview_ = std::make_unique<NoPreview>();
    preview = ownPreview_.get();
  }
  twoDSlice = new TwoDSlice;
  icon = QPixmap(QStringLiteral(":Images/one_slice.png"));
  iconLabel = new QLabel;
  iconLabel->setPixmap(icon);

  aSlider = planeSlider(this);
  bSlider = planeSlider(this);
  cSlider = planeSlider(this);
  aSlider->hide();
  bSlider->hide();
  cSlider->hide();
  translationSlider = planeSlider(nullptr);

  buildLowerDock();
  buildRightDock();
  buildHiddenControls();

  // previewWidget must not stay null, as the help pages refer to it. The main window takes
  // ownership of its central widget.
  previewWidget = preview->widget();
  if (previewWidget == nullptr) previewWidget = new QFrame;
  setCentralWidget(previewWidget);
  menuBar()->setNativeMenuBar(false);
  // Connected after the controls are built, so that setting their initial states, such as the
  // checked surfaceBox, runs no slot.
  connectControls();

  addHelpPages();
}

// Where each control of the window meets its help page. The kind selector's
// page explains its entries, each of which has a page of its own in the contents.
// The rest of the window has the page of the preview, which it is built around.
void SliceWindow::addHelpPages() {
  HelpMode::addPages({{this, HelpPage::kSlicePreview},
                      {previewWidget, HelpPage::kSlicePreview},
                      {translationSlider, HelpPage::kTranslation},
                      {alignXYButton, HelpPage::kAlignXY},
                      {alignXZButton, HelpPage::kAlignXZ},
                      {alignZYButton, HelpPage::kAlignZY},
                      {keepUpdatedBox, HelpPage::kSliceKeepUpdated},
                      {surfaceBox, HelpPage::kSurfaceConcentration},
                      {volumeBox, HelpPage::kVolumeConcentration},
                      {projectionBox, HelpPage::kProjection},
                      {excludeBox, HelpPage::kSurfaceConcentration},
                      {viewModeBox, HelpPage::kComplexes},
                      {speciesList, HelpPage::kSliceSpeciesList},
                      {updateButton, HelpPage::kUpdateDisplay},
                      {viewSliceButton, HelpPage::kViewSlice}});
}

SliceWindow::~SliceWindow() {
  // cellPoints needs no deletion, because its pointers are borrowed from allPoints.
  qDeleteAll(slicePoints);
  qDeleteAll(allPoints);
  delete cubeInfoWindow;
  delete twoDSlice;
}

void SliceWindow::buildLowerDock() {
  auto* box = new QGroupBox;
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(QStringLiteral("Translation: ")), 3, 0);
  grid->addWidget(translationSlider, 3, 1);
  grid->addWidget(iconLabel, 3, 2, Qt::AlignLeft);
  alignXYButton = new QPushButton(QStringLiteral("Align Cut: XY"));
  alignXZButton = new QPushButton(QStringLiteral("Align Cut: XZ"));
  alignZYButton = new QPushButton(QStringLiteral("Align Cut: ZY"));
  grid->addWidget(alignXYButton, 4, 0);
  grid->addWidget(alignXZButton, 4, 1);
  grid->addWidget(alignZYButton, 4, 2);
  lowerDock = new QDockWidget(this);
  lowerDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  lowerDock->setWidget(box);
  addDockWidget(Qt::BottomDockWidgetArea, lowerDock);
}

void SliceWindow::buildRightDock() {
  auto* box = new QGroupBox(QString());
  auto* grid = new QGridLayout(box);
  keepUpdatedBox = new QCheckBox(QStringLiteral("Keep Window Updated"));
  grid->addWidget(keepUpdatedBox, 2, 0, Qt::AlignLeft);
  surfaceBox = new QCheckBox(QStringLiteral("Surface Concentration"));
  surfaceBox->setChecked(true);
  volumeBox = new QCheckBox(QStringLiteral("Volume Concentration"));
  projectionBox = new QCheckBox(QStringLiteral("Projection"));
  quantityGroup = new QButtonGroup(this);
  quantityGroup->setExclusive(true);
  for (QCheckBox* b : {surfaceBox, volumeBox, projectionBox}) quantityGroup->addButton(b);
  grid->addWidget(surfaceBox, 3, 0, Qt::AlignLeft);
  grid->addWidget(volumeBox, 3, 1, Qt::AlignLeft);
  grid->addWidget(projectionBox, 3, 2, Qt::AlignLeft);
  viewModeBox = new QComboBox;
  viewModeBox->addItems({QStringLiteral("Complexes"), QStringLiteral("Complexes With Molecule"),
                         QStringLiteral("Molecules"), QStringLiteral("Patterns")});
  viewModeBox->setEnabled(false);
  grid->addWidget(viewModeBox, 4, 0, 1, -1, Qt::AlignLeft);
  updateButton = new QPushButton(QStringLiteral("Update Display"));
  viewSliceButton = new QPushButton(QStringLiteral("View Slice"));
  grid->addWidget(updateButton, 6, 0, Qt::AlignLeft);
  grid->addWidget(viewSliceButton, 6, 1, Qt::AlignLeft);
  excludeBox = new QCheckBox(QStringLiteral("Exclude Orthogonal Membrane Elements"));
  grid->addWidget(excludeBox, 7, 0, 1, -1, Qt::AlignLeft);
  speciesList = new QListWidget;
  speciesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(speciesList, 8, 0, 3, 3, Qt::AlignLeft);
  auto* dock = new QDockWidget(this);
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setWidget(box);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->show();
}

// Controls the window keeps but never shows: the species kinds are chosen
// with the combo box, and the dial, line edit and log switch have no place.
void SliceWindow::buildHiddenControls() {
  complexesBox = new QCheckBox(QStringLiteral("Complexes: "), this);
  complexesWithMoleculeBox = new QCheckBox(QStringLiteral("Complexes With Molecule: "), this);
  moleculesBox = new QCheckBox(QStringLiteral("Molecules: "), this);
  auto* typeGroup = new QButtonGroup(this);
  for (QCheckBox* b : {complexesBox, complexesWithMoleculeBox, moleculesBox}) {
    b->setEnabled(false);
    b->hide();
    typeGroup->addButton(b);
  }
  logScaleBox = new QCheckBox(QStringLiteral("Use Log Scale"), this);
  logScaleBox->hide();
  dial = new QDial(this);
  dial->setRange(1, 1000);
  dial->setEnabled(false);
  dial->hide();
  lineEdit = new QLineEdit(this);
  lineEdit->hide();
}

void SliceWindow::connectControls() {
  connect(aSlider, &QSlider::valueChanged, this, &SliceWindow::aSliderSlot);
  connect(bSlider, &QSlider::valueChanged, this, &SliceWindow::bSliderSlot);
  connect(cSlider, &QSlider::valueChanged, this, &SliceWindow::cSliderSlot);
  connect(translationSlider, &QSlider::valueChanged, this, &SliceWindow::dSliderSlot);
  connect(alignXYButton, &QPushButton::clicked, this, &SliceWindow::snapToXYPlane);
  connect(alignXZButton, &QPushButton::clicked, this, &SliceWindow::snapToXZPlane);
  connect(alignZYButton, &QPushButton::clicked, this, &SliceWindow::snapToZYPlane);
  connect(keepUpdatedBox, &QCheckBox::stateChanged, this, &SliceWindow::toggleKeepUpdated);
  connect(updateButton, &QPushButton::clicked, this, &SliceWindow::setDisplayComplex);
  connect(viewModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { viewModeChanged(viewModeBox->itemText(index)); });
  // buttonPressed comes before the check mark moves, so the slot connected here has to go by the
  // button it receives, not by isChecked.
  connect(quantityGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonPressed), this,
          &SliceWindow::setConcentrationMode);
  connect(excludeBox, &QCheckBox::stateChanged, this, QOverload<int>::of(&SliceWindow::toggleExclusionMode));
  connect(viewSliceButton, &QPushButton::clicked, this, &SliceWindow::view2DSlice);
  for (QCheckBox* b : {complexesBox, complexesWithMoleculeBox, moleculesBox})
    connect(b, &QCheckBox::stateChanged, this, QOverload<int>::of(&SliceWindow::viewModeChanged));
  connect(logScaleBox, &QCheckBox::stateChanged, this, &SliceWindow::toggleLogScale);
  connect(twoDSlice->getPixWidget(), &PixWidget::pointFrom2DSliceSignal, this, &SliceWindow::displayCubeInfo);
}

PixWidget* SliceWindow::getPixWidget() const { return twoDSlice->getPixWidget(); }

void SliceWindow::setTitle(int number, QString name) {
  cellNumber = number;
  twoDSlice->setWindowTitle(QStringLiteral("Tessura: Slice View Window. ") + name);
  PixWidget* pix = getPixWidget();
  if (pix->wizard() != nullptr) pix->wizard()->setWindowTitle(name);
  pix->title = name;
  twoDSlice->setCellNumber(number);
}

// Freezes the lower dock at the height its content has right now, so it belongs after the window's
// layout has run.
void SliceWindow::fitDockHeight() {
  QWidget* content = lowerDock->widget();
  content->setFixedHeight(content->height());
}

// --- plane ---

void SliceWindow::aSliderSlot(int v) { setA(std::clamp(v, -100, 100) * 0.01); }
void SliceWindow::bSliderSlot(int v) { setB(std::clamp(v, -100, 100) * 0.01); }
void SliceWindow::cSliderSlot(int v) { setC(std::clamp(v, -100, 100) * 0.01); }
// Value 1 puts the plane at axisMin and each step moves it half an element: with halfStep 1 and
// axisMin -2, value 0 gives -3, 1 gives -2 and 2 gives -1.
void SliceWindow::dSliderSlot(int v) { setD((v - 1) * halfStep + axisMin); }

void SliceWindow::setNormalComponent(double& component, double v, double other1, double other2) {
  // A zero normal has no plane, and normalising it would divide by zero.
  if (v == 0.0 && other1 == 0.0 && other2 == 0.0) return;
  component = v;
  normalize(planeA, planeB, planeC);
  getSlice();
}

void SliceWindow::setA(double v) { setNormalComponent(planeA, v, planeB, planeC); }
void SliceWindow::setB(double v) { setNormalComponent(planeB, v, planeA, planeC); }
void SliceWindow::setC(double v) { setNormalComponent(planeC, v, planeA, planeB); }

// The value is a position along the normal axis, relative to the region's mean centre. getSlice
// also reads the translation slider, so the two have to agree, as they do when dSliderSlot calls.
void SliceWindow::setD(double v) {
  planeD = v;
  getSlice();
}

// Works in place, so 0, 3, 4 becomes 0, 0.6, 0.8. The vector must not be zero.
void SliceWindow::normalize(double& a, double& b, double& c) {
  const double length = std::sqrt(a * a + b * b + c * c);
  a /= length;
  b /= length;
  c /= length;
}

// Each slider goes through 1 first so that its final value always signals.
void SliceWindow::snapToXYPlane() {
  // orientation comes first because resetPlaneRange and getSlice pick their axis by it. c is
  // raised before a and b are cleared, or setNormalComponent could refuse the last zero. From 1,
  // 0, 0, c at 0.02 and a at 0.01 give about 0.447, 0, 0.894, and a at 0 then leaves 0, 0, 1.
  orientation = 0;
  resetPlaneRange();
  cSlider->setValue(1);
  cSlider->setValue(2);
  aSlider->setValue(1);
  aSlider->setValue(0);
  bSlider->setValue(1);
  bSlider->setValue(0);
}

void SliceWindow::snapToXZPlane() {
  orientation = 2;
  resetPlaneRange();
  bSlider->setValue(1);
  bSlider->setValue(2);
  aSlider->setValue(1);
  aSlider->setValue(0);
  cSlider->setValue(1);
  cSlider->setValue(0);
}

void SliceWindow::snapToZYPlane() {
  orientation = 1;
  resetPlaneRange();
  aSlider->setValue(1);
  aSlider->setValue(2);
  bSlider->setValue(1);
  bSlider->setValue(0);
  cSlider->setValue(1);
  cSlider->setValue(0);
}

// Orientation 0 means z is the normal axis, 1 means x, and any other value y. normalSize, and
// normalAxis in getSlice, repeat this mapping and have to change with it.
double SliceWindow::normalCoordinate(const Point* p) const {
  return orientation == 0 ? p->posZ : orientation == 1 ? p->posX : p->posY;
}

double& SliceWindow::normalCoordinate(Point* p) const {
  return orientation == 0 ? p->posZ : orientation == 1 ? p->posX : p->posY;
}

double SliceWindow::normalSize(const Point* p) const {
  return orientation == 0 ? p->sizeZ : orientation == 1 ? p->sizeX : p->sizeY;
}

void SliceWindow::resetPlaneRange() {
  if (allPoints.empty()) return;
  // The first element stands for all, so the slider steps meet the layers only if the elements
  // share one size along the normal.
  halfStep = normalSize(allPoints.front()) / 2.0;
  axisMin = axisMax = normalCoordinate(allPoints.front());
  for (const Point* p : allPoints) {
    axisMin = std::min(axisMin, normalCoordinate(p));
    axisMax = std::max(axisMax, normalCoordinate(p));
  }
  // Two slider steps make one layer. Centres at -2, 0 and 2 with edge 2 give halfStep 1, n = 5 and
  // a slider from 0 to 6: 1, 3 and 5 lie on the centres, 2 and 4 between layers, 0 and 6 on the
  // outer faces.
  const int n = static_cast<int>((axisMax - axisMin) / halfStep + 1.0);
  // setRange can clamp the old value and signal at once, so halfStep and axisMin have to be set by
  // now.
  translationSlider->setRange(0, n + 1);
  planeExtent = orientation == 0 ? std::max(extentX, extentY)
                : orientation == 2 ? std::max(extentX, extentZ)
                                   : std::max(extentY, extentZ);
  // Passing through 1 forces a change even if the slider stood at 0, so dSliderSlot runs with the
  // new range.
  translationSlider->setValue(1);
  translationSlider->setValue(0);
}

// --- region ---

void SliceWindow::setCubeVector(CubicGridCell* region, double time, bool resetPlane) {
  if (region == nullptr) {
    setCubeVector(static_cast<SliceRegion*>(nullptr), time, resetPlane);
    return;
  }
  // The wrapper is kept while the cell stays the same. Otherwise the old one dies here, and the
  // call below moves the member cell to the new one.
  auto* current = dynamic_cast<CellSliceRegion*>(ownRegion_.get());
  if (current == nullptr || current->cell() != region) ownRegion_ = std::make_unique<CellSliceRegion>(region);
  setCubeVector(ownRegion_.get(), time, resetPlane);
}

// The region is borrowed and must live until another replaces it, because getSlice asks it for its
// elements again on later slider moves. A null region leaves the previous one in place.
void SliceWindow::setCubeVector(SliceRegion* region, double time, bool resetPlane) {
  currentTime = time;
  if (region == nullptr) {
    showSliceMessage(this, QStringLiteral("SliceWinddow::setCubeVector(CubicGridCell * cell)\n Error: cell == 0 "
                                          "returned true.\n Returning function"));
    return;
  }
  PixWidget* pix = getPixWidget();
  if (SliceQuantities* answers = region->pixelQuantities()) pix->setQuantitySource(answers);
  else pix->setNetworkSource(region->structure());
  for (QWidget* w : std::initializer_list<QWidget*>{complexesBox, complexesWithMoleculeBox, moleculesBox, viewModeBox})
    w->setEnabled(true);

  cell = region;
  const std::vector<SliceElement> elements = region->elements();
  // The mean centre becomes the origin of the points: z centres 10, 12 and 14 turn into -2, 0 and
  // 2. An empty region skips the division by zero.
  double meanX = 0.0, meanY = 0.0, meanZ = 0.0;
  for (const SliceElement& e : elements) {
    meanX += e.x;
    meanY += e.y;
    meanZ += e.z;
  }
  if (!elements.empty()) {
    const double count = static_cast<double>(elements.size());
    meanX /= count;
    meanY /= count;
    meanZ /= count;
  }

  // cellPoints borrows from allPoints, so it is emptied before surplus points are deleted. The
  // remaining points are reused and overwritten below.
  cellPoints.clear();
  while (allPoints.size() > elements.size()) {
    delete allPoints.back();
    allPoints.pop_back();
  }
  double edgeSum = 0.0;
  double low[3] = {0.0, 0.0, 0.0}, high[3] = {0.0, 0.0, 0.0};
  for (std::size_t k = 0; k < elements.size(); ++k) {
    const SliceElement& e = elements[k];
    Point* p = nullptr;
    if (k < allPoints.size()) {
      p = allPoints[k];
      p->value = 0.5;
    } else {
      p = new Point;
      allPoints.push_back(p);
      p->value = 0.8;
    }
    p->posX = e.x - meanX;
    p->posY = e.y - meanY;
    p->posZ = e.z - meanZ;
    p->sizeX = e.sizeX;
    p->sizeY = e.sizeY;
    p->sizeZ = e.sizeZ;
    p->rawValue = 1.0;
    p->valueSet = true;
    p->element = e.element;
    if (e.inCell) cellPoints.push_back(p);
    edgeSum += e.sizeX + e.sizeY + e.sizeZ;
    const double position[3] = {p->posX, p->posY, p->posZ};
    for (int axis = 0; axis < 3; ++axis) {
      if (k == 0 || position[axis] < low[axis]) low[axis] = position[axis];
      if (k == 0 || position[axis] > high[axis]) high[axis] = position[axis];
    }
  }
  const double meanEdge = elements.empty() ? 1.0 : edgeSum / (3.0 * static_cast<double>(elements.size()));

  molNames = region->moleculeNames();
  cpxNames = region->complexNames();
  patternNames = region->patternNames();

  showCell(false);

  // Runs for the first region only, and after allPoints is filled, since resetPlaneRange returns
  // early without points. Later regions keep the chosen orientation.
  if (firstRegion_) {
    firstRegion_ = false;
    snapToXYPlane();
  }
  // The distance between the outermost centres leaves out half an element at each end, hence the
  // added 1: centres from -2 to 2 with a mean edge of 2 give 4 / 2 + 1 = 3 elements.
  extentX = (high[0] - low[0]) / meanEdge + 1.0;
  extentY = (high[1] - low[1]) / meanEdge + 1.0;
  extentZ = (high[2] - low[2]) / meanEdge + 1.0;
  planeExtent = extentZ > extentY ? extentZ : extentY;

  // The points may have moved while the sliders kept their values, in which case no signal would
  // refresh the cut.
  getSlice();
  if (resetPlane) resetPlaneRange();
  if (speciesList->currentItem() != nullptr) setDisplayComplex();
  else viewModeChanged(viewModeBox->currentText());
  update();
}

// Has to run before a cut is drawn: the preview chooses the scale here, and forceDraw reuses it so
// that slab and plane match the cell.
void SliceWindow::showCell(bool faceColors) {
  drawScale = preview->showCell(cellPoints, faceColors);
  inverseDrawScale = drawScale != 0.0 ? 1.0 / drawScale : 1.0;
}

// --- the cut ---

void SliceWindow::getSlice() {
  // Which points are cut depends on orientation, planeD, quantityKind and the translation slider.
  // The normal's components take no part in that choice; they shape the plane that is drawn.
  if (planeA == 0.0 && planeB == 0.0 && planeC == 0.0 && planeD == 0.0) return;

  double centroid[3] = {0.0, 0.0, 0.0};
  int inCell = 0;
  for (const Point* p : cellPoints) {
    centroid[0] += p->posX;
    centroid[1] += p->posY;
    centroid[2] += p->posZ;
    ++inCell;
  }
  if (inCell > 0)
    for (double& c : centroid) c /= inCell;

  if (allPoints.empty()) return;
  // The cut consists of copies this window owns, so the old ones are deleted before the list is
  // refilled.
  qDeleteAll(slicePoints);
  slicePoints.clear();

  double extent = 0.0;
  if (cell != nullptr) {
    const std::vector<SliceElement> elements = cell->elements();
    if (!elements.empty()) {
      double low[3] = {elements[0].x, elements[0].y, elements[0].z};
      double high[3] = {low[0], low[1], low[2]};
      for (const SliceElement& e : elements) {
        const double c[3] = {e.x, e.y, e.z};
        for (int axis = 0; axis < 3; ++axis) {
          low[axis] = std::min(low[axis], c[axis]);
          high[axis] = std::max(high[axis], c[axis]);
        }
      }
      extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    }
  }
  // Centres from -2 to 2 have an extent of 4, which puts the slab 4.8 from the centroid, clear of
  // an outer face at 3.
  const double offset = 1.2 * extent;
  const int normalAxis = orientation == 0 ? 2 : orientation == 1 ? 0 : 1;

  const int v = translationSlider->value();
  const double w = (v + 1) % 2;
  bool haveFirst = false;
  double firstLayer = 0.0;
  for (const Point* source : allPoints) {
    normalize(planeA, planeB, planeC);
    const double p = normalCoordinate(source);
    const double s = normalSize(source);
    // w is 1 at even slider values, where the plane lies between layers. With layers at -2, 0 and
    // 2, value 2 means planeD -1: d1 is 0 for the layer at 0 and d2 for the one at -2, so
    // quantityKind 0 takes only the first and other kinds take both. At odd values w is 0, and d1
    // and d2 are equal.
    const double d1 = std::fabs(p - halfStep * w - planeD);
    const double d2 = std::fabs(p + halfStep * w - planeD);
    const double m = quantityKind == 0 ? d1 : std::min(d1, d2);
    if (!(m < s / 10.0)) continue;

    auto* cut = new Point(0, 0, 0);
    cut->posX = source->posX;
    cut->posY = source->posY;
    cut->posZ = source->posZ;
    cut->sizeX = source->sizeX;
    cut->sizeY = source->sizeY;
    cut->sizeZ = source->sizeZ;
    cut->rawValue = source->rawValue;
    cut->element = source->element;
    cut->speciesValues = source->speciesValues;
    // A raw 3 at threshold 6 becomes 0.5. A raw 0 skips the division, so a threshold of 0 cannot
    // turn it into NaN.
    cut->value = source->rawValue == 0.0 ? 0.0 : source->rawValue / threshold;
    cut->valueSet = true;
    // Drawn as a slab beside the cell; the two layers of a two-layer cut
    // one element apart.
    if (!haveFirst) {
      haveFirst = true;
      firstLayer = p;
    }
    // With the first layer at -2 and the next at 0, both of edge 2, the offsets are 0 and 2, so
    // around a centroid of 0 the slabs sit at 4.8 and 6.8.
    const double layerOffset = std::fabs(p - firstLayer) < s / 10.0 ? 0.0 : (p < firstLayer ? -s : s);
    normalCoordinate(cut) = offset + layerOffset + centroid[normalAxis];
    slicePoints.push_back(cut);
  }

  // Slabs at 4.8 and 6.8 differ by 2 against a limit of 0.0048, so they count as two layers;
  // rounding within one layer stays below it.
  twoLayerCut = false;
  if (!slicePoints.empty()) {
    const double first = normalCoordinate(slicePoints.front());
    for (const Point* p : slicePoints)
      if (std::fabs(normalCoordinate(p) - first) > std::fabs(first) / 1000.0) twoLayerCut = true;
  }
  icon = QPixmap(quantityKind != 0 && twoLayerCut ? QStringLiteral(":Images/two_slice.png")
                                                  : QStringLiteral(":Images/one_slice.png"));
  iconLabel->setPixmap(icon);
  forceDraw();
}

// An empty cut is passed on as well, so that it replaces the slab drawn before.
void SliceWindow::forceDraw() {
  preview->showSlice(slicePoints, drawScale);
  preview->showPlane(planeA, planeB, planeC, planeD, drawScale, planeExtent);
}

void SliceWindow::view2DSlice() {
  // With extended selection a row can stay current after it was deselected, so the current row and
  // the selection are tested separately.
  if (speciesList->currentItem() == nullptr) {
    showSliceMessage(this, QStringLiteral("Please select something to display."));
    return;
  }
  const QList<QListWidgetItem*> selected = speciesList->selectedItems();
  // Nothing picked, no region yet, or a plane that cuts no element: there is nothing to show.
  if (selected.isEmpty() || cell == nullptr || slicePoints.empty()) return;
  const QString kindText = speciesType == 0   ? QStringLiteral("molecule")
                           : speciesType == 1 ? QStringLiteral("complex")
                                              : QStringLiteral("complex_containing_molecule");
  const QString quantityText = quantityKind == 1   ? QStringLiteral("volume")
                               : quantityKind == 3 ? QStringLiteral("projection")
                                                   : QStringLiteral("surface");
  const QString current = speciesList->currentItem()->text();
  twoDSlice->setSpeciesTexts(kindText, current, quantityText);
  MoleculeComplex* complex = speciesType == 1 ? cell->complexNamed(current) : nullptr;
  QStringList names;
  for (const QListWidgetItem* item : selected) names << item->text();
  // The vectors hold the same Point pointers, not copies. This window keeps ownership, and its
  // next cut deletes the slice points.
  twoDSlice->showSlice(QVector<Point*>(allPoints.begin(), allPoints.end()),
                       QVector<Point*>(slicePoints.begin(), slicePoints.end()), names, complex, speciesType,
                       orientation, exclusionMode, quantityKind, currentTime);
  twoDSlice->setPlane(planeA, planeB, planeC, planeD);
  twoDSlice->show();
  getPixWidget()->sizeToFit();
}

}  // namespace Tessura
