// Lines and regions of interest of the slice pixel widget: drawing, the
// profiles along straight lines and paths, the region fill, the line and
// region values and their graphs.
#include "tesSimulator/gui/slice/pix_widget.h"

#include "common/diagnostics.h"

#include "common/prompter.h"
#include "tesSimulator/gui/slice/series_file_writer.h"
#include "tesSimulator/gui/slice/slice_files.h"
#include "tesSimulator/gui/slice/slice_message.h"
#include "tesSimulator/spatial/volume_element.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLine>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tessura {

namespace {

// Applied by appendSeriesValue in quantity mode 0 alone, after the amount has been divided by the
// membrane area.
constexpr double kSurfaceToMolecules = 6.02214179e11;

void printLine(const QString& text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(text.trimmed());
}

// An empty list has no element to point at, so it yields 0 and a graph without samples still gets
// usable limits.
double minimumOf(const QVector<double>& v) { return v.isEmpty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double maximumOf(const QVector<double>& v) { return v.isEmpty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

// Lower limits move down and upper limits up by a fifth of themselves.
void widen(double& lower, double& upper) {
  // The factor depends on the sign so that the limits move apart: 10 and 20 become 8 and 24, while
  // -10 and -5 become -12 and -4. A limit of zero stays at zero.
  lower *= lower < 0 ? 1.2 : 0.8;
  upper *= upper < 0 ? 0.8 : 1.2;
}

double distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

}  // namespace

// The difference of two calls is the share of the bell curve lying between two offsets, which is
// how showAlignedLineProfile weights its neighbours. The deviation s must not be zero.
double PixWidget::normalCdf(double x, double s) { return 0.5 * (1.0 + std::erf(x / (s * std::sqrt(2.0)))); }

QString PixWidget::kindText() const {
  switch (speciesType) {
    case 0: return QStringLiteral("molecules");
    case 1: return QStringLiteral("complex");
    case 2: return QStringLiteral("Complex-With-Molecule");
    case 3: return QStringLiteral("pattern");
    default: return QString();
  }
}

// Turns on both the straight and the freehand mode: points are collected along the way while a
// straight line follows the mouse from the last collected point. Refused while either mode is
// active.
void PixWidget::setNewAltLineProfile() {
  if (freehandMode || straightLineMode) return;
  path.clear();
  showStraightLine = false;
  freehandMode = profileCircleMode = showPath = straightLineMode = true;
  update();
}

void PixWidget::setNewLineProfile() { freehandMode = profileCircleMode = showPath = true; }

bool PixWidget::confirmNewDrawing(const QString& question) {
  const int answer = tes::Prompter::current().question(QStringLiteral("Confirm Before Continuing"), question,
                                                       tes::Prompter::Yes | tes::Prompter::No,
                                                       tes::Prompter::NoButton, this);
  if (answer == tes::Prompter::Yes) return true;
  showSliceMessage(this, QStringLiteral("No!"));
  return false;
}

// Asks first, then drops the old line and starts its series file again with the present settings.
// The elements are collected later by the mouse events.
void PixWidget::setNewLine() {
  if (regionDrawing) {
    showSliceMessage(this, QStringLiteral("Creating a region and a line simultaneously is not supported. Please "
                                          "finish drawing your region."));
    return;
  }
  if (!confirmNewDrawing(
          QStringLiteral("Setting a new line will erase the old one. Are you sure you want to do this?")))
    return;
  showStraightLine = false;
  // Emptied before the new header is written, so no value of the old line can enter the new
  // series.
  lineElements.clear();
  path.clear();
  regionInside.clear();
  freehandMode = lineDrawing = showPath = true;
  writeSeriesHeader(lineSeriesFile);
  reportSeriesProblems();
}

// Mirrors setNewLine for the region. The region's elements are not known until the outline is
// finished and fillRegion replaces them.
void PixWidget::setNewRegion() {
  if (lineDrawing) {
    showSliceMessage(this, QStringLiteral("Creating a region and a line simultaneously is not supported. Please "
                                          "finish drawing your line."));
    return;
  }
  if (!confirmNewDrawing(
          QStringLiteral("Setting a new region will erase the old one. Are you sure you want to do this?")))
    return;
  showStraightLine = false;
  path.clear();
  regionInside.clear();
  freehandMode = regionDrawing = showPath = showRegion = true;
  writeSeriesHeader(regionSeriesFile);
  reportSeriesProblems();
}

void PixWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!straightLineMode && !freehandMode) return;
  if (straightLineMode) {
    lineEnd = event->pos();
    showStraightLine = true;
    update();
  }
  if (freehandMode && profileCircleMode) {
    // The straight line restarts at the centre of the point just added, so it always runs from the
    // end of the path to the mouse.
    if (const Point* added = collectPointInCircle(event->pos())) lineStart = QPoint(added->gridX, added->gridY);
  } else if (freehandMode) {
    collectPoint(event->pos());
  }
}

// Adds the point under the mouse to the path once, in the order of the first visit. A point
// crossed again is ignored, so the path never holds duplicates.
void PixWidget::collectPoint(const QPoint& position) {
  Point* p = pointAt(position);
  if (p == nullptr || visitedPoints.contains(p)) return;
  path.append(p);
  visitedPoints.insert(p);
  pathElements.insert(p->element);
  for (VolumeElement* e : p->elements) pathElements.insert(e);
  // While a line is drawn its elements follow the path at once, so a value asked for before the
  // button is released covers the part drawn so far.
  if (lineDrawing) lineElements = pathElements;
  update();
}

// Accepts a point only when the mouse comes close to its centre, so brushing a corner does not add
// it to the path. Returns the added point, or null when nothing was added.
Point* PixWidget::collectPointInCircle(const QPoint& position) {
  Point* p = pointAt(position);
  if (p == nullptr || visitedPoints.contains(p)) return nullptr;
  // A painted size of 12 by 18 pixels gives a radius of 12 / 6 = 2 pixels.
  const double radius = std::min(p->gridSizeX, p->gridSizeY) / 6.0;
  if (!(distance(position.x(), position.y(), p->gridX, p->gridY) < radius)) return nullptr;
  collectPoint(position);
  return p;
}

void PixWidget::mouseReleaseEvent(QMouseEvent*) {
  if (!straightLineMode && !freehandMode) return;
  // Freehand takes precedence when both modes are on, as after setNewAltLineProfile. Only a purely
  // straight line is measured by the points it crosses.
  if (straightLineMode && !freehandMode) {
    findCrossedPoints(lineStart, lineEnd);
    if (isAxisAligned())
      showAlignedLineProfile();
    else
      showObliqueLineProfile();
    update();
    straightLineMode = false;
    return;
  }
  finishFreehand();
  if (!path.isEmpty()) lineEnd = QPoint(path.last()->gridX, path.last()->gridY);
}

// Completes whatever was being drawn. The mode flags are cleared only after the step that belongs
// to them, since several may be set together.
void PixWidget::finishFreehand() {
  if (lineDrawing) {
    lineElements = pathElements;
    lineDrawing = false;
  }
  if (regionDrawing) {
    // Must come before the value below, because it fills the element set that appendSeriesValue
    // sums for the region.
    fillRegion(path);
    regionDrawing = false;
    // With write false the value is computed and signalled but not stored, so the time of 0 has no
    // effect.
    appendSeriesValue(regionSeriesFile, 0.0, false);
  }
  freehandMode = false;
  if (profileCircleMode) {
    showPathProfile();
    profileCircleMode = false;
    straightLineMode = false;
  }
  update();
}

// Finds where the segment meets the lines through the four edges and tests whether that place lies
// in the rectangle. From (0,5) to (20,5) with a left edge at 10, t is 10 / 20 = 0.5 and the place
// tested is (10,5).
bool PixWidget::segmentCrossesRect(int x1, int y1, int x2, int y2, const QRect& rect) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  auto hits = [&](double t) {
    if (!(t >= 0.0 && t <= 1.0)) return false;  // also false for NaN
    // The place is cut to whole pixels before the test, since QRect works on integers and counts
    // its edges as inside.
    return rect.contains(static_cast<int>(x1 + dx * t), static_cast<int>(y1 + dy * t));
  };
  // A zero dx or dy never meets that pair of edges.
  if (dx != 0.0 && (hits((rect.left() - x1) / dx) || hits((rect.right() - x1) / dx))) return true;
  if (dy != 0.0 && (hits((rect.top() - y1) / dy) || hits((rect.bottom() - y1) / dy))) return true;
  return false;
}

// Keeps the order of the display points, not the order along the line; the profile methods must
// not rely on the latter.
void PixWidget::findCrossedPoints(const QPoint& from, const QPoint& to) {
  crossedPoints.clear();
  for (Point* p : qAsConst(displayPoints))
    if (segmentCrossesRect(from.x(), from.y(), to.x(), to.y(), paintedRect(p))) crossedPoints.append(p);
}

// Judged by the centres of the crossed points and not by the mouse positions, so a slightly tilted
// line that stays within one row or column still counts as aligned.
bool PixWidget::isAxisAligned() const {
  // With nothing crossed, mouseReleaseEvent goes to the aligned profile, which returns at once
  // without opening a dialog.
  if (crossedPoints.isEmpty()) return true;
  const int x = crossedPoints.first()->gridX;
  const int y = crossedPoints.first()->gridY;
  const bool sameX = std::all_of(crossedPoints.begin(), crossedPoints.end(), [&](const Point* p) { return p->gridX == x; });
  const bool sameY = std::all_of(crossedPoints.begin(), crossedPoints.end(), [&](const Point* p) { return p->gridY == y; });
  return sameX || sameY;
}

// Asks for the width and weighting of an aligned profile. The dialog lives on the stack and owns
// its child widgets, so nothing has to be deleted here.
std::pair<bool, int> PixWidget::askLineProfileParameters() {
  QDialog dialog;
  auto* grid = new QGridLayout(&dialog);
  auto* widthGroup = new QGroupBox(QStringLiteral("Line Width"), &dialog);
  auto* widthLayout = new QVBoxLayout(widthGroup);
  auto* widthBox = new QComboBox(widthGroup);
  // The object names let a replaced dialog runner find the boxes and buttons.
  widthBox->setObjectName(QStringLiteral("lineWidthBox"));
  widthBox->addItems({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")});
  widthLayout->addWidget(widthBox);
  auto* functionGroup = new QGroupBox(QStringLiteral("Function Type"), &dialog);
  auto* functionLayout = new QVBoxLayout(functionGroup);
  auto* functionBox = new QComboBox(functionGroup);
  functionBox->setObjectName(QStringLiteral("functionTypeBox"));
  functionBox->addItems({QStringLiteral("Gaussian Function"), QStringLiteral("Box Function")});
  functionLayout->addWidget(functionBox);
  auto* accept = new QPushButton(QStringLiteral("Accept"), &dialog);
  accept->setObjectName(QStringLiteral("acceptButton"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  grid->addWidget(widthGroup, 0, 0);
  grid->addWidget(functionGroup, 0, 1);
  grid->addWidget(accept, 1, 0);
  grid->addWidget(cancel, 1, 1);
  QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  // The caller recognises a cancelled dialog by the width 0, which the box does not offer.
  if (runDialog(dialog) != QDialog::Accepted) return {false, 0};
  return {functionBox->currentText() == QLatin1String("Gaussian Function"), widthBox->currentText().toInt()};
}

// Gives one value for each crossed point, taken from the point itself and, for widths above 1,
// from neighbours at right angles to the line. Distances are measured between the points' own
// positions and not in pixels.
void PixWidget::showAlignedLineProfile() {
  if (crossedPoints.isEmpty()) return;
  const auto [gaussian, width] = askLineProfileParameters();
  lineWidth = width;
  if (width == 0) {
    showStraightLine = false;
    update();
    return;
  }
  // The crossed point nearest to the start of the line becomes distance zero. It has to be
  // searched for, because the list is not sorted along the line.
  const Point* reference = crossedPoints.first();
  double nearest = distance(lineStart.x(), lineStart.y(), reference->gridX, reference->gridY);
  for (const Point* p : qAsConst(crossedPoints)) {
    const double d = distance(lineStart.x(), lineStart.y(), p->gridX, p->gridY);
    if (d < nearest) {
      nearest = d;
      reference = p;
    }
  }
  bool horizontal = true;
  // A single point shows no direction, so there is no telling which way to widen it and the width
  // falls back to 1.
  if (crossedPoints.size() < 2) {
    lineWidth = 1;
  } else {
    // Two points of an aligned line differ along one axis. A larger difference in x means a
    // horizontal line, whose neighbours are then looked for above and below.
    horizontal = std::abs(crossedPoints[0]->gridX - crossedPoints[1]->gridX) >
                 std::abs(crossedPoints[0]->gridY - crossedPoints[1]->gridY);
  }

  QVector<double> xs, ys;
  for (const Point* a : qAsConst(crossedPoints)) {
    xs.append(distance(reference->posX, reference->posY, a->posX, a->posY));
    // For the box this is the reach on each side: width 3 gives 1 and width 5 gives 2, so together
    // with the centre that many points are averaged.
    int half = lineWidth / 2;
    double w0 = 1.0;
    double s = 1.0;
    const bool weighted = gaussian && lineWidth > 1;
    if (weighted) {
      // The Gaussian reaches three deviations to each side, beyond the chosen width. Width 3 gives
      // s of about 1.27 and a reach of 4 points; width 5 gives about 2.12 and a reach of 7.
      s = lineWidth / 2.354820045030949;
      // The weight of the centre is the area under the curve from -0.5 to 0.5, about 0.31 for
      // width 3. A neighbour at offset k gets the area from k - 0.5 to k + 0.5.
      w0 = normalCdf(0.5, s) - normalCdf(-0.5, s);
      half = static_cast<int>(std::ceil(3.0 * s));
    }
    double sum = a->rawValue * w0;
    int count = 1;
    if (lineWidth > 1) {
      for (int k = -half; k <= half; ++k) {
        if (k == 0) continue;
        // Neighbours are found by stepping whole painted sizes in pixels and asking which point
        // lies there. A probe outside the slice finds none and is skipped.
        const QPoint probe = horizontal ? QPoint(a->gridX, a->gridY + k * a->gridSizeY)
                                        : QPoint(a->gridX + k * a->gridSizeX, a->gridY);
        const Point* neighbour = pointAt(probe);
        if (neighbour == nullptr) continue;
        const double w = weighted ? normalCdf(k + 0.5, s) - normalCdf(k - 0.5, s) : 1.0;
        sum += neighbour->rawValue * w;
        ++count;
      }
    }
    // The box divides by the points actually found, so at the border a width of 3 may average only
    // 2. The Gaussian sum is not divided, since its weights already are shares of the whole curve.
    ys.append(gaussian ? sum : sum / count);
  }
  showProfileGraph(xs, ys);
}

// Samples the line at even steps of about half a point's width and blends the crossed points near
// each sample. The first display point's width stands for all of them.
void PixWidget::showObliqueLineProfile() {
  if (displayPoints.isEmpty()) return;
  const int W = displayPoints.first()->gridSizeX;
  const int step = W / 2;
  // Points narrower than two pixels give no step and no sample.
  if (step <= 0) return;
  const double dx = lineEnd.x() - lineStart.x();
  const double dy = lineEnd.y() - lineStart.y();
  const double L = std::hypot(dx, dy);
  // With a width of 10 the step is 5. A line of 52 pixels gives n = 10, thus 11 samples including
  // both ends, spaced 5.2 pixels apart.
  const int n = static_cast<int>(L / step);
  QVector<double> xs, ys;
  for (int l = 0; l <= n; ++l) {
    // A line shorter than one step has its single sample at its start.
    const double t = n > 0 ? static_cast<double>(l) / n : 0.0;
    const double sx = lineStart.x() + dx * t;
    const double sy = lineStart.y() + dy * t;
    QVector<double> distances, values;
    double total = 0.0;
    for (const Point* c : qAsConst(crossedPoints)) {
      const double d = distance(sx, sy, c->gridX, c->gridY);
      // Only points whose centre lies within one width of the sample take part; with none in reach
      // the sample is 0.
      if (d <= W) {
        distances.append(d);
        values.append(c->rawValue);
        total += d;
      }
    }
    const int m = distances.size();
    double y = 0.0;
    for (int u = 0; u < m; ++u) {
      const double share = total > 0.0 ? distances[u] / total : 0.0;
      // Nearer points weigh more and the weights add up to 1. Distances 2 and 6 have shares 0.25
      // and 0.75, hence weights 0.75 and 0.25. A lone point takes the full weight, which also
      // avoids dividing by zero.
      const double w = m == 1 ? 1.0 : (1.0 - share) / (m - 1);
      y += values[u] * w;
    }
    // The position is measured in pixels, so the scale turns it into the length shown on the axis.
    xs.append(scale * L * t);
    ys.append(y);
  }
  showProfileGraph(xs, ys);
}

// Plots the raw value of each collected point against the length walked so far. The distances
// between successive points are added up, so x never decreases even when the path bends back.
void PixWidget::showPathProfile() {
  if (path.isEmpty()) return;
  QVector<double> xs, ys;
  double x = 0.0;
  for (int i = 0; i < path.size(); ++i) {
    if (i > 0) x += distance(path[i - 1]->posX, path[i - 1]->posY, path[i]->posX, path[i]->posY);
    xs.append(x);
    ys.append(path[i]->rawValue);
  }
  showProfileGraph(xs, ys);
}

// Tells whether a ray from (px, py) towards larger x meets the edge. fillRegion counts these
// crossings to decide what lies inside.
bool PixWidget::edgeCrossesRay(int x1, int y1, int x2, int y2, int px, int py) {
  // The lower end is left out and the upper end included, so a corner shared by two edges is not
  // counted twice as the outline passes through it. For edges spanning 10 to 20 and 20 to 30, a
  // ray at 20 meets only the first.
  if (!(std::min(y1, y2) < py && py <= std::max(y1, y2))) return false;
  if (!(px <= std::max(x1, x2)) || y1 == y2) return false;
  if (x1 == x2) return true;
  // The 64-bit product cannot overflow for pixel coordinates. For the edge (0,0) to (10,10) and
  // the point (3,5), the crossing is at 5, so the ray meets it.
  const qint64 crossing = x1 + static_cast<qint64>(py - y1) * (x2 - x1) / (y2 - y1);
  return px <= crossing;
}

// Closes the drawn outline to a polygon and marks each display point as inside or outside by its
// centre. Fewer than three points enclose nothing: the problem is noted, and all points are marked
// outside.
void PixWidget::fillRegion(const QList<Point*>& outline) {
  const int n = outline.size();
  const bool illFormed = n <= 2;
  if (illFormed) {
    printLine(QStringLiteral("Ill Formed"));
    printLine(QStringLiteral("num vertices: ") + QString::number(n));
  }
  QVector<QLine> edges;
  for (int i = 1; i < n; ++i) {
    edges.append(QLine(outline[i - 1]->gridX, outline[i - 1]->gridY, outline[i]->gridX, outline[i]->gridY));
    // The last step adds the edge between the first and last points, so the user need not return
    // to the start.
    if (i == n - 1) edges.append(QLine(outline[0]->gridX, outline[0]->gridY, outline[i]->gridX, outline[i]->gridY));
  }
  regionInside.clear();
  regionElements.clear();
  for (Point* p : qAsConst(displayPoints)) {
    bool inside = false;
    if (!illFormed) {
      // Points the mouse passed over belong to the region without a test, since their centres lie
      // on the outline itself, where counting crossings is unreliable.
      if (visitedPoints.contains(p)) {
        inside = true;
      } else {
        // Each crossing flips the answer, so an odd number means inside.
        for (const QLine& e : qAsConst(edges))
          if (edgeCrossesRay(e.x1(), e.y1(), e.x2(), e.y2(), p->gridX, p->gridY)) inside = !inside;
      }
    }
    regionInside.insert(p, inside);
    if (inside)
      for (VolumeElement* e : p->elements) regionElements.insert(e);
  }
  update();
}

// Computes the present value of the line or region from the settings in its series file and
// returns it. With write true it is also appended to the file; with write false it is only
// signalled, and a missing header is replaced by default settings.
double PixWidget::appendSeriesValue(const QString& file, double time, bool write) {
  SliceFiles::SeriesHeader header;
  bool headerRead = false;
  {
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) {
      SliceFiles::StreamReader reader(&in);
      headerRead = SliceFiles::readSeriesHeader(reader, header);
    }
  }
  if (!headerRead) {
    header = SliceFiles::SeriesHeader();
    // Records without their header could never be read back.
    if (write) {
      // A series stopped by a refused write was reported then.
      if (!headerlessWarned_.contains(file) && !stoppedSeries_.contains(file))
        printLine(QStringLiteral("No line or region of interest has been set; nothing saved to ") + file);
      // Remembered so that the warning comes once for each file and not at every time step.
      // writeSeriesHeader removes the mark.
      headerlessWarned_.insert(file);
      return 0.0;
    }
  }
  // The file name alone decides whose elements are summed; a name other than the region's means
  // the line.
  const bool region = file == regionSeriesFile;
  const QSet<VolumeElement*>& elements = region ? regionElements : lineElements;
  SliceQuantities* source = quantities();
  MoleculeComplex* complex =
      header.speciesType == 1 && source != nullptr ? source->complexNamed(header.species) : nullptr;
  const int mode = header.quantityMode;
  // Two sums are kept. The first asks for kind 2 in mode 0 and kind 3 in mode 1, the second for
  // the mode itself; the latter is used only in mode 1.
  const int kindA = mode == 0 ? 2 : mode == 1 ? 3 : mode;
  CountedElements counted;
  for (const VolumeElement* e : elements) counted.insert(e);
  double a = 0.0, b = 0.0, area = 0.0;
  if (source != nullptr) {
    for (const VolumeElement* e : elements) {
      if (e == nullptr) continue;
      a += source->elementQuantity(e, header.species, complex, header.speciesType, header.orientation,
                                   header.exclusion, kindA, counted);
      b += source->elementQuantity(e, header.species, complex, header.speciesType, header.orientation,
                                   header.exclusion, mode, counted);
      if (mode == 0) area += source->membraneArea(e, header.orientation, header.exclusion);
    }
  }
  double value = a;
  // Mode 0 divides the total amount by the total membrane area, not the average of the elements'
  // own densities. An area of zero is replaced by 1 to avoid dividing by zero.
  if (mode == 0) value = a / (area > 0.0 ? area : 1.0) * kSurfaceToMolecules;
  // Mode 1 is the plain mean over the elements, each with equal weight whatever its volume.
  if (mode == 1) value = elements.isEmpty() ? 0.0 : b / elements.size();
  const QString unit = mode == 1 ? QStringLiteral("mol / ltr")
                       : mode == 3 ? QStringLiteral("mol")
                                   : QStringLiteral("molecules / u^2");
  if (write) {
    // A stopped series takes no more values, but the region's value is still signalled, so a live
    // display goes on.
    if (!stoppedSeries_.contains(file)) appendToSeries(file, time, value);
    if (region) emit regionConcentrationSignal(value, unit);
  } else {
    emit regionConcentrationSignal(value, unit);
  }
  return value;
}

// The report comes after both writes, so a line and a region that fail together appear in one
// message.
void PixWidget::saveLineAndRegionData(double time) {
  if (lineSavingOn) appendSeriesValue(lineSeriesFile, time, true);
  if (regionSavingOn) appendSeriesValue(regionSeriesFile, time, true);
  reportSeriesProblems();
}

// The record is built in memory first, so the writer receives time and value as one block.
void PixWidget::appendToSeries(const QString& file, double time, double value) {
  QByteArray record;
  {
    QDataStream out(&record, QIODevice::WriteOnly);
    SliceFiles::prepare(out);
    SliceFiles::writeSeriesValue(out, time, value);
  }
  QString reason;
  if (!SeriesFileWriter::append(file, record, reason)) stopSeries(file, reason);
}

void PixWidget::stopSeries(const QString& file, const QString& reason) {
  // Values after a refused one would join the graph as if none were missing;
  // the series ends with its last whole value instead.
  stoppedSeries_.insert(file);
  // The arg call with three texts fills both uses of %1 and does not look for place marks inside
  // the file name or the reason.
  const QString kind = file == regionSeriesFile ? QStringLiteral("region") : QStringLiteral("line");
  seriesProblems_ << QStringLiteral("The %1 values cannot be written to %2: %3. The %1 graph stops here.")
                         .arg(kind, file, reason);
}

void PixWidget::reportSeriesProblems() {
  if (seriesProblems_.isEmpty()) return;
  // The list is emptied before anything is shown, so no problem is reported twice.
  const QStringList problems = std::exchange(seriesProblems_, {});
  // Said once a window: the folder that refused one value refuses the next
  // for the same reason. Later ones go to the diagnostics.
  if (seriesProblemShown_) {
    for (const QString& problem : problems) printLine(problem);
    return;
  }
  // Set before the message is shown, so a report made while the box is open goes to the
  // diagnostics and opens no second box.
  seriesProblemShown_ = true;
  showSliceMessage(this, problems.join(QLatin1Char('\n')));
}

// Builds the graph, keeps a copy in lastProfileGraph and hands it to the presenter. The copy is
// kept even when there is no presenter.
void PixWidget::showProfileGraph(const QVector<double>& x, const QVector<double>& y) {
  SliceGraph graph;
  graph.windowTitle = title;
  graph.plotTitle = title;
  graph.screenShotName =
      QStringLiteral("_") + unitsText + QStringLiteral("_") + kindText() + QStringLiteral("_") + speciesName +
      graphShotSuffix;
  graph.curveTitle = speciesNames.join(QLatin1Char('+'));
  graph.x = x;
  graph.y = y;
  graph.xMin = minimumOf(x);
  graph.xMax = maximumOf(x);
  graph.yMin = minimumOf(y);
  graph.yMax = maximumOf(y);
  // A flat or nearly flat curve would fill the plot with tiny differences. Values from 100 to 105
  // qualify, as 10 is more than their range of 5, and the limits become 94.5 and 115.5.
  if (graph.yMin == graph.yMax || 0.1 * graph.yMin > graph.yMax - graph.yMin) {
    if (graph.yMin != 0.0) {
      // The lower limit is taken from the maximum before the next line raises it, so the order of
      // these two lines matters.
      graph.yMin = 0.9 * graph.yMax;
      graph.yMax = 1.1 * graph.yMax;
    } else {
      graph.yMin = -0.1;
      graph.yMax = 0.1;
    }
  }
  widen(graph.xMin, graph.xMax);
  widen(graph.yMin, graph.yMax);
  graph.xTitle = QStringLiteral("Distance along line [m]");
  graph.yTitle = graphYTitle;
  graph.logScale = logScale;
  graph.simulationTime = sliceTime;
  graph.viewMode = kindText();
  // The last word of the title is taken as the simulation file. Splitting an empty title still
  // gives one empty item, so last is valid.
  graph.simulationFile = title.split(QLatin1Char(' ')).last();
  lastProfileGraph = graph;
  if (graphPresenter) graphPresenter->showProfileGraph(graph);
}

// Draws a series from its file and not from memory, with species and unit taken from the header. A
// file that cannot be opened gives an empty graph, and a damaged one is reported before what was
// read is shown.
void PixWidget::showSeriesGraph(const QString& file, const QString& graphName) {
  SliceFiles::SeriesHeader header;
  QVector<double> times, values;
  QFile in(file);
  if (in.open(QIODevice::ReadOnly)) {
    SliceFiles::StreamReader reader(&in);
    if (SliceFiles::readSeriesHeader(reader, header)) SliceFiles::readSeriesValues(reader, times, values);
    if (reader.failed())
      showSliceMessage(this, QStringLiteral("The file %1 is damaged: %2.").arg(file, reader.error()));
  }
  SliceGraph graph;
  graph.windowTitle = graphName + QStringLiteral("; ") + title;
  graph.plotTitle = title;
  graph.curveTitle = header.species;
  graph.x = times;
  graph.y = values;
  graph.xMin = minimumOf(times);
  graph.xMax = maximumOf(times);
  graph.yMin = minimumOf(values);
  graph.yMax = maximumOf(values);
  // Unlike in the profile graph, a flat series gets no special limits: a constant value of 10 is
  // shown between 8 and 12.
  widen(graph.xMin, graph.xMax);
  widen(graph.yMin, graph.yMax);
  graph.xTitle = QStringLiteral("Time [s]");
  graph.yTitle = header.quantityMode == 0   ? QStringLiteral("Molecules / u^2")
                 : header.quantityMode == 3 ? QStringLiteral("Mol")
                                            : QStringLiteral("Mol / ltr");
  graph.logScale = logScale;
  graph.simulationTime = sliceTime;
  lastSeriesGraph = graph;
  if (graphPresenter) graphPresenter->showSeriesGraph(graph);
}

void PixWidget::showLineGraph() { showSeriesGraph(lineSeriesFile, QStringLiteral("Line Graph")); }

void PixWidget::showRegionGraph() { showSeriesGraph(regionSeriesFile, QStringLiteral("Region Graph")); }

}  // namespace Tessura
