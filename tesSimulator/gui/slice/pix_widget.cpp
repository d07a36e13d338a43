/*
 * Shows a slice of volume elements as coloured rectangles and turns mouse presses into value
 * queries, line starts or gradient anchors. setSliceData copies the given points into
 * masterPoints; these are projected to pixels, given their raw values, mirrored and merged into
 * displayPoints, and shifted to the frame's corner. rebuildAll repeats that chain from the
 * projection on when the scale or the concentrations change, and updateColors relates the raw
 * values to the threshold. A rebuild deletes the display points, so pointers to them, such as the
 * anchors and the path, end with it.
 */
#include "tesSimulator/gui/slice/pix_widget.h"

#include "common/prompter.h"
#include "tesSimulator/gui/slice/gradient_wizard.h"
#include "tesSimulator/gui/slice/slice_graph_windows.h"
#include "tesSimulator/gui/slice/slice_message.h"
#include "tesSimulator/gui/slice/slice_series_folder.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessura {

namespace {

// Molecules per square micron in one mol per square metre.
constexpr double kSurfaceToMolecules = 6.02214179e11;

// Physical lengths become pixels by truncation toward zero; values that are
// not numbers or too large for a pixel are kept inside the int range.
int toPixel(double v) {
  // Converting NaN to int is undefined, hence the early 0. The limit of 1e9 also leaves room for
  // the difference of two limited values, at most 2e9, to fit an int. A value of -1.7 becomes -1.
  if (std::isnan(v)) return 0;
  constexpr double limit = 1.0e9;
  return static_cast<int>(std::max(-limit, std::min(limit, v)));
}

}  // namespace

PixWidget::PixWidget(QWidget* parent, QString name) : QFrame(parent), title(std::move(name)) {
  const QString folder = sliceSeriesFolder();
  // Unique names keep the series of several widgets apart in the shared folder.
  lineSeriesFile = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
  regionSeriesFile = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
  // The prompter is looked up at each call, so one installed after construction is used too.
  dialogRunner_ = [](QDialog& dialog) { return tes::Prompter::current().runDialog(dialog); };
  ownGraphPresenter_ = std::make_unique<SliceGraphWindows>();
  graphPresenter = ownGraphPresenter_.get();
  // The signals name the types as declared inside the namespace.
  qRegisterMetaType<Point*>("Point*");
  qRegisterMetaType<QList<Point*>>("QList<Point*>");
  qRegisterMetaType<QMouseEvent*>("QMouseEvent*");
}

// The widget owns the display points, the master points, the snapshots with their points, and the
// wizard. The wizard is also a child widget, but deleting it here removes it from the children, so
// it is not deleted twice.
PixWidget::~PixWidget() {
  deleteDisplayPoints();
  qDeleteAll(masterPoints);
  for (QVector<Point*>* snapshot : qAsConst(sliceFiles)) {
    qDeleteAll(*snapshot);
    delete snapshot;
  }
  delete gradientWizard;
}

void PixWidget::deleteDisplayPoints() {
  qDeleteAll(displayPoints);
  displayPoints.clear();
  mergeTable.clear();
  // Everything that pointed into the old list goes with it.
  crossedPoints.clear();
  visitedPoints.clear();
  path.clear();
  regionInside.clear();
  anchor1 = anchor2 = nullptr;
}

// The result can be null, which computePointValues and applyGradientProfile check before use.
SliceQuantities* PixWidget::quantities() const { return quantities_; }

int PixWidget::runDialog(QDialog& dialog) { return dialogRunner_(dialog); }

// The assignment destroys the previous adapter, so quantities_ has to be redirected right after
// it. Values already computed stay until the next rebuild.
void PixWidget::setNetworkSource(SpatialStructure* structure) {
  ownQuantities_ = std::make_unique<SimulationSliceQuantities>(structure);
  quantities_ = ownQuantities_.get();
}

// The wizard reads the species only in its constructor, so a new list needs a new wizard. It
// starts out idle, and a pick in progress in the old one is dropped.
void PixWidget::setComplexList(QStringList* list) {
  complexList = list;
  delete gradientWizard;
  gradientWizard = new GradientWizard(list, this);
}

void PixWidget::setViewTypes(QString species, MoleculeComplex* molcom, Tessura::SpeciesType stype) {
  title = species;
  speciesComplex = molcom;
  speciesType = stype;
}

void PixWidget::toggleAcceptingMousePress() { straightLineMode = !straightLineMode; }

// Hides the vector until setVectorEnd is called, so the origin has to be set first.
void PixWidget::setVectorOrigin(int x, int y) {
  vectorOrigin[0] = x;
  vectorOrigin[1] = y;
  vectorSet = false;
}

void PixWidget::setVectorEnd(int x, int y) {
  vectorEnd[0] = x;
  vectorEnd[1] = y;
  vectorSet = true;
}

void PixWidget::setAxisTitles(QString x, QString y) {
  graphXTitle = std::move(x);
  graphYTitle = std::move(y);
}

// The points are copied, so the caller keeps its own. The steps at the end build on each other:
// projection needs the scale, merging needs pixel positions and raw values, and the shift needs
// the merged points.
void PixWidget::setSliceData(QVector<Point*> points, QStringList names, MoleculeComplex* complex, int type,
                             int sliceOrientation, int exclusionMode, int mode) {
  quantityMode = mode;
  orientation = sliceOrientation;
  exclusion = exclusionMode;
  speciesType = type;
  speciesComplex = complex;
  showPath = showRegion = showStraightLine = false;
  speciesName = names.isEmpty() ? QString() : names.first();
  speciesNames = names;
  crossedPoints.clear();

  qDeleteAll(masterPoints);
  masterPoints.clear();
  for (const Point* given : points) {
    auto* copy = new Point;
    copy->copyFrom(*given);
    masterPoints.append(copy);
  }

  // The shortest edge in the slice gets 20 pixels: with a shortest edge of 5 the scale is 0.25
  // length units per pixel, and an edge of 10 takes 40 pixels.
  double smallest = std::numeric_limits<double>::infinity();
  for (const Point* p : qAsConst(masterPoints)) smallest = std::min({smallest, p->sizeX, p->sizeY, p->sizeZ});
  // An empty slice has no scale; projection then puts everything at 0.
  scale = masterPoints.isEmpty() ? 0.0 : smallest / 20.0;

  for (Point* p : qAsConst(masterPoints)) projectPoint(p);
  sliceSet = true;
  computePointValues();
  buildDisplayPoints();
  placeAtOrigin();
  emit regionConcentrationSignal(0.0, QStringLiteral("-/-"));
}

// Starts from the physical position each time, which discards the mirroring and shifting of an
// earlier pass.
void PixWidget::projectPoint(Point* p) const {
  const bool usable = scale > 0.0 && std::isfinite(scale);
  auto pixels = [&](double length) { return usable ? toPixel(length / scale) : 0; };
  p->gridX = pixels(p->posX);
  p->gridY = pixels(p->posY);
  p->gridZ = pixels(p->posZ);
  p->gridSizeX = pixels(p->sizeX);
  p->gridSizeY = pixels(p->sizeY);
  p->gridSizeZ = pixels(p->sizeZ);
}

// Without a species name and complex the raw values are left as they are; with one of them but no
// source they become 0.
void PixWidget::computePointValues() {
  if (speciesName.isEmpty() && speciesComplex == nullptr) return;
  CountedElements counted;
  for (const Point* c : qAsConst(masterPoints)) counted.insert(c->element);
  for (Point* c : qAsConst(masterPoints)) c->rawValue = 0.0;
  SliceQuantities* source = quantities();
  if (source == nullptr) return;
  // Volume mode sums amounts here; the merged pixels divide by their volume.
  const int kind = quantityMode == 1 ? 3 : quantityMode;
  for (const QString& name : qAsConst(speciesNames)) {
    for (Point* c : qAsConst(masterPoints)) {
      double q = source->elementQuantity(c->element, name, speciesComplex, speciesType, orientation, exclusion, kind,
                                         counted);
      // Surface amounts arrive in mol per square metre and are shown in molecules per square
      // micron: 1e-9 becomes about 602.
      if (kind == 0) q *= kSurfaceToMolecules;
      c->rawValue += q;
    }
  }
}

// Turns the projected master points into pixels, with elements that lie behind one another sharing
// one. It negates the grid coordinates in the master points themselves, so projectPoint must run
// before each call; a second call without it would mirror the slice back.
void PixWidget::buildDisplayPoints() {
  deleteDisplayPoints();
  for (Point* c : qAsConst(masterPoints)) {
    c->gridX = -c->gridX;
    c->gridY = -c->gridY;
    c->gridZ = -c->gridZ;
    // The third axis replaces the one across or down, in the physical fields as well. posZ itself
    // is not changed, so projecting and swapping again in a rebuild gives the same result.
    if (orientation == 1) {  // z across
      c->gridX = c->gridZ;
      c->gridSizeX = c->gridSizeZ;
      c->posX = c->posZ;
      c->sizeX = c->sizeZ;
    } else if (orientation == 2) {  // z down
      c->gridY = c->gridZ;
      c->gridSizeY = c->gridSizeZ;
      c->posY = c->posZ;
      c->sizeY = c->sizeZ;
    }
    // Points with the same position across and down get the same key whatever their depth. The
    // separator keeps 1 and 23 apart from 12 and 3.
    const QString key = QStringLiteral("%1_%2").arg(c->gridX).arg(c->gridY);
    auto known = mergeTable.constFind(key);
    if (known != mergeTable.constEnd()) {
      (*known)->elements.push_back(c->element);
      (*known)->rawValue += c->rawValue;
    } else {
      auto* pixel = new Point;
      pixel->copyFrom(*c);
      pixel->elements.push_back(c->element);
      mergeTable.insert(key, pixel);
      displayPoints.append(pixel);
    }
  }
  // Dividing after the merge gives the concentration of all elements in the pixel together:
  // amounts of 2 and 4 in volumes of 1 each give 6 / (1000 * 2) = 0.003. The factor 1000 turns
  // cubic metres into litres. A pixel without volume gets 0.
  if (quantityMode == 1) {
    for (Point* p : qAsConst(displayPoints)) {
      double volume = 0.0;
      for (const VolumeElement* e : p->elements)
        if (e) volume += e->volume;
      p->rawValue = volume > 0.0 ? p->rawValue / (1000.0 * volume) : 0.0;
    }
  }
  // Receivers get pointers that hold only until the next rebuild.
  emit updateDialRequest(displayPoints);
}

// Moves the slice so that its leftmost and topmost points touch the frame's edges. A leftmost
// centre at -40 with a width of 20 gives dx = -50; the centre moves to 10 and the rectangle starts
// at 0.
void PixWidget::placeAtOrigin() {
  if (displayPoints.isEmpty()) return;
  const Point* left = displayPoints.first();
  const Point* top = displayPoints.first();
  for (const Point* p : qAsConst(displayPoints)) {
    if (p->gridX < left->gridX) left = p;
    if (p->gridY < top->gridY) top = p;
  }
  const int dx = toPixel(left->gridX - left->gridSizeX / 2.0);
  const int dy = toPixel(top->gridY - top->gridSizeY / 2.0);
  for (Point* p : qAsConst(displayPoints)) {
    p->gridX -= dx;
    p->gridY -= dy;
  }
}

// Replaces the display points, so the caller has to fetch any element it still needs from them
// beforehand and set the colour values again afterwards.
void PixWidget::rebuildAll() {
  for (Point* p : qAsConst(masterPoints)) projectPoint(p);
  computePointValues();
  buildDisplayPoints();
  placeAtOrigin();
}

// A threshold that is not positive leaves the colours unchanged. With a threshold of 0.5, a raw
// value of 0.25 gives 0.5, or 0.25 with the nonlinear gradient; above a raw value of 1 the
// exponential applies, so 3 against a threshold of 4 gives about 0.37.
void PixWidget::updateColors() {
  if (!(threshold > 0.0)) return;
  for (Point* p : qAsConst(displayPoints)) {
    double v = p->rawValue / threshold;
    if (nonlinearGradient) {
      // e^raw / e^threshold, taken as one exponent so large values do not
      // overflow into inf / inf.
      v = p->rawValue > 1.0 ? std::exp(p->rawValue - threshold) : v * v;
    }
    p->value = v;
    p->valueSet = true;
  }
}

void PixWidget::setThreshold(double t) {
  threshold = t;
  updateColors();
  update();
}

// The grid position is the centre of the rectangle. Painting, hit testing and the fit to the frame
// share this method, so a press finds what is drawn there.
QRect PixWidget::paintedRect(const Point* p) const {
  return QRect(toPixel(p->gridX - p->gridSizeX / 2.0), toPixel(p->gridY - p->gridSizeY / 2.0), p->gridSizeX,
               p->gridSizeY);
}

// Where truncated rectangles overlap, the first in list order is taken; between rectangles the
// answer is null.
Point* PixWidget::pointAt(const QPoint& position) const {
  for (Point* p : displayPoints)
    if (paintedRect(p).contains(position)) return p;
  return nullptr;
}

// Later layers cover earlier ones: pixels with their circles, the straight line, the path, the
// anchors and last the vector.
void PixWidget::paintEvent(QPaintEvent*) {
  if (displayPoints.isEmpty()) return;
  QPainter painter(this);
  QPen pen(Qt::SolidPattern, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (Point* p : qAsConst(displayPoints)) {
    p->updateColor();
    // Pixels inside the marked region are drawn more transparent, which sets them off from the
    // rest.
    const bool inRegion = showRegion && regionInside.value(p, false);
    QColor colour(toPixel(255 * p->color[0]), toPixel(255 * p->color[1]), toPixel(255 * p->color[2]),
                  inRegion ? 100 : 180);
    pen.setColor(colour);
    painter.setPen(pen);
    painter.setBrush(colour);
    painter.drawRect(paintedRect(p));
    if (profileCircleMode) {
      const double r = std::min(p->gridSizeX, p->gridSizeY) / 6.0;
      colour.setAlpha(75);
      pen.setColor(colour);
      painter.setPen(pen);
      painter.setBrush(colour);
      // Qt counts angles in sixteenths of a degree, so 5760 is the full circle.
      painter.drawPie(toPixel(p->gridX - r), toPixel(p->gridY - r), toPixel(2 * r), toPixel(2 * r), 0, 5760);
    }
  }
  if (showStraightLine) {
    painter.setPen(Qt::red);
    painter.setBrush(Qt::red);
    painter.drawLine(lineStart, lineEnd);
  }
  if (showPath) {
    const QPen previous = painter.pen();
    const QPen red(Qt::red, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (int i = 0; i + 1 < path.size(); ++i) {
      painter.setPen(red);
      painter.drawLine(path[i]->gridX, path[i]->gridY, path[i + 1]->gridX, path[i + 1]->gridY);
      painter.setPen(previous);
    }
  }
  for (const Point* anchor : {anchor1, anchor2}) {
    if (anchor == nullptr) continue;
    const int radius = std::min(anchor->gridSizeX, anchor->gridSizeY) / 3;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(anchor->gridX, anchor->gridY), radius, radius);
  }
  // Equal end points have no direction and would make the length a divisor of 0.
  if (vectorSet && (vectorOrigin[0] != vectorEnd[0] || vectorOrigin[1] != vectorEnd[1])) {
    const double dx = vectorEnd[0] - vectorOrigin[0];
    const double dy = vectorEnd[1] - vectorOrigin[1];
    const double length = std::hypot(dx, dy);
    double sumX = 0.0, sumY = 0.0;
    for (const Point* p : qAsConst(displayPoints)) {
      sumX += p->gridX;
      sumY += p->gridY;
    }
    // The line starts at the mean pixel centre and shows direction only, at a fixed length of 300
    // pixels: a vector of (3, 4) has length 5 and is drawn 180 across and 240 down.
    const int startX = toPixel(sumX / displayPoints.size());
    const int startY = toPixel(sumY / displayPoints.size());
    painter.setPen(Qt::black);
    painter.drawLine(startX, startY, startX + toPixel(300 * dx / length), startY + toPixel(300 * dy / length));
  }
}

// Chooses the largest whole number of pixels per element that fits both directions, then corrects
// it by measuring. Ten columns in a width of 400 allow 40 pixels, five rows in a height of 150
// allow 30, so 30 is tried first.
void PixWidget::sizeToFit() {
  showRegion = showPath = showStraightLine = false;
  update();
  if (!sliceSet || displayPoints.isEmpty()) return;

  double minX = displayPoints.first()->posX, maxX = minX;
  double minY = displayPoints.first()->posY, maxY = minY;
  double sizeSum = 0.0, widthSum = 0.0, heightSum = 0.0;
  for (const Point* p : qAsConst(displayPoints)) {
    minX = std::min(minX, p->posX);
    maxX = std::max(maxX, p->posX);
    minY = std::min(minY, p->posY);
    maxY = std::max(maxY, p->posY);
    sizeSum += p->sizeX + p->sizeY;
    widthSum += p->sizeX;
    heightSum += p->sizeY;
  }
  const int n = displayPoints.size();
  const double meanSize = sizeSum / (2.0 * n);
  // Counted from the centres in the grid's own units, rounded: centres
  // measured from a floating-point origin lie a hair off whole multiples
  // of the edge, and whole pixels cut off more, which lost a column.
  const int columns = elementsAlong(maxX - minX, widthSum / n);
  const int rows = elementsAlong(maxY - minY, heightSum / n);
  int pixel = std::min(width() / columns, height() / rows);
  // A frame too small for one pixel per element keeps the current scale.
  if (pixel <= 0) return;
  scale = meanSize / pixel;
  rebuildAll();
  // Positions and sizes truncated to whole pixels can still reach a pixel
  // or two past the frame (or more for elements longer than wide): the
  // next smaller pixel that fits is taken.
  for (QRect covered = paintedBounds(); pixel > 1 && (covered.right() >= width() || covered.bottom() >= height());
       covered = paintedBounds()) {
    // The bounds end at right() inclusive, hence the + 1. At a width of 400 and a right edge of
    // 409, 50 pixels shrink by 400 / 410 to 48. Going down by at least one each time makes the
    // loop end, at the latest at 1.
    const double shrink = std::min(double(width()) / (covered.right() + 1), double(height()) / (covered.bottom() + 1));
    pixel = std::max(1, std::min(pixel - 1, toPixel(pixel * shrink)));
    scale = meanSize / pixel;
    rebuildAll();
  }
  // The rebuilds created new display points, so their colour values are set again from the
  // unchanged threshold.
  setThreshold(threshold);
  emit regionConcentrationSignal(0.0, QStringLiteral("-/-"));
}

// The span runs between centres, so one element is added: a span of 8.9999 with size 1 rounds to 9
// and gives 10. The result is at least 1, also for a size of 0 or NaN, because sizeToFit divides
// by it.
int PixWidget::elementsAlong(double span, double elementSize) {
  const double count = span / elementSize;
  if (!(elementSize > 0.0) || !(count >= 0.0)) return 1;
  // More elements than a frame has pixels need no exact count.
  return static_cast<int>(std::lround(std::min(count, 1.0e6))) + 1;
}

// Uniting with the initial null rectangle yields the other one, so the frame's origin is not
// included by itself.
QRect PixWidget::paintedBounds() const {
  QRect bounds;
  for (const Point* p : displayPoints) bounds |= paintedRect(p);
  return bounds;
}

QString PixWidget::valueUnit() const {
  return quantityMode == 1   ? QStringLiteral("mol/ltr")
         : quantityMode == 0 ? QStringLiteral("molecules/u^2")
                             : QStringLiteral("mol");
}

// A press is a value query only while no line mode is on and the wizard is idle. With the wizard
// in another mode it picks an anchor; in the line modes it starts a new line and drops the
// previous one.
void PixWidget::mousePressEvent(QMouseEvent* event) {
  const bool wizardIdle = gradientWizard == nullptr || gradientWizard->mode() == GradientWizard::Idle;
  if (!straightLineMode && !freehandMode && wizardIdle) {
    Point* p = pointAt(event->pos());
    if (p && event->button() == Qt::LeftButton && event->modifiers() == Qt::ShiftModifier)
      emit pointFrom2DSliceSignal(p);
    if (p) {
      QToolTip::showText(event->globalPos(),
                         QStringLiteral("%1 [%2]").arg(p->rawValue, 0, 'g', 6).arg(valueUnit()), this);
    }
    emit mousePressSignal(event);
    return;
  }
  if (!wizardIdle) pickGradientAnchor(event);
  if (straightLineMode) {
    lineStart = event->pos();
    showStraightLine = false;
  }
  if (freehandMode) {
    visitedPoints.clear();
    pathElements.clear();
    path.clear();
  }
}

// The mode is set after the reset, which would put it back to idle. The result needs no check: an
// anchor button leaves a pick mode for the next press, Cancel leaves idle, and Apply cannot
// succeed yet because point 1 was just cleared.
void PixWidget::setGradient() {
  if (gradientWizard == nullptr) return;
  gradientWizard->reset();
  gradientWizard->setMode(GradientWizard::Open);
  anchor1 = anchor2 = nullptr;
  runDialog(*gradientWizard);
}

// Continues the dialog after a press. A press beside the slice shows a message and sets nothing,
// but the dialog opens again so the user can retry or cancel.
void PixWidget::pickGradientAnchor(QMouseEvent* event) {
  Point* p = pointAt(event->pos());
  if (p == nullptr) {
    showSliceMessage(this, QStringLiteral("Volume Element Not Found."));
  } else if (gradientWizard->mode() == GradientWizard::PickAnchor2) {
    anchor2 = p;
    gradientWizard->markPoint2Set();
  } else {
    anchor1 = p;
    gradientWizard->markPoint1Set();
  }
  update();
  gradientWizard->setMode(GradientWizard::Open);
  const int result = runDialog(*gradientWizard);
  // Accepted without Apply means that another anchor was requested, so the anchors and the input
  // are kept for the next press.
  if (result == QDialog::Accepted && gradientWizard->mode() != GradientWizard::Apply) return;
  if (gradientWizard->mode() == GradientWizard::Apply) applyGradientProfile();
  finishGradient();
}

// Returning the wizard to idle lets mouse presses act as value queries again.
void PixWidget::finishGradient() {
  if (gradientWizard) gradientWizard->reset();
  anchor1 = anchor2 = nullptr;
  update();
}

void PixWidget::applyGradientProfile() {
  // The elements are taken from the anchors now, because the rebuild in the loop deletes the
  // display points and clears both anchors.
  VolumeElement* e1 = anchor1 ? anchor1->element : nullptr;
  VolumeElement* e2 = anchor2 ? anchor2->element : nullptr;
  int kind = 0;
  QString species;
  double c1 = 0.0, c2 = 0.0;
  if (!gradientWizard->getProfile(kind, species, c1, c2)) return;
  const char* extracellular = "ExtraCellular";
  // The first anchor must lie on an element; the second may be missing, as with the constant
  // profile, but is checked whenever it was picked.
  if (e1 == nullptr || !e1->isInRegionNamed(extracellular) || (e2 && !e2->isInRegionNamed(extracellular))) {
    showSliceMessage(this, QStringLiteral("At least one of the selected volume elements is NOT extra-cellular. A "
                                          "gradient can only be applied to extra cellular regions. Please choose "
                                          "again"));
    return;
  }
  SliceQuantities* source = quantities();
  if (source == nullptr) return;
  const VolumeElement::RegionList regions = e1->regionList();
  for (SpatialRegion* region : regions) {
    // An element can belong to several regions; the profile goes to those with the extracellular
    // name.
    if (region->name != QLatin1String(extracellular)) continue;
    if (kind == 0)
      source->setConstantConcentration(region, species, c1);
    else
      source->setLinearGradient(region, species, c1, c2, e1, e2);
    // sizeToFit returns early when the frame has less than one pixel per element, so this rebuild
    // makes sure that the new concentrations are read.
    rebuildAll();
    sizeToFit();
    emit updateDialRequest(displayPoints);
  }
}

}  // namespace Tessura
