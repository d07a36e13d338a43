/*
 * Paints a value series as squares whose colour shows each value relative to the largest.
 * paintEvent derives the grid from the number of values, finds the common divisor and passes each
 * quotient to colorFor. The first series is only tested for being empty; the colours come from
 * values.
 */
#include "tesSimulator/gui/slice/line_trace_profile.h"

#include "tesSimulator/gui/slice/point.h"

#include <QPainter>

#include <algorithm>

namespace Tessura {

LineTraceProfile::LineTraceProfile(QString name, QString kind, int rows, int block, QVector<double> first,
                                   QVector<double> painted, QWidget* parent)
    : QFrame(parent),
      firstSeries(std::move(first)),
      values(std::move(painted)),
      nameText(std::move(name)),
      kindText(std::move(kind)),
      rowCount(rows),
      blockWidth(block) {
  update();
}

LineTraceProfile::~LineTraceProfile() = default;

QColor LineTraceProfile::colorFor(double v) {
  double r = 0.0, g = 0.0, b = 0.0;
  valueToColor(v, r, g, b);
  return QColor(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255), 255);
}

void LineTraceProfile::paintEvent(QPaintEvent*) {
  if (firstSeries.isEmpty() || values.isEmpty()) return;
  // A grid without rows, columns or blocks has nothing to paint (and nothing
  // to divide by).
  if (rowCount < 1 || blockWidth < 1) return;
  // With 25 values, 3 rows and blocks of 2 columns this gives 8 columns and 4 blocks. Both
  // divisions round down, so the index below stays within the series and the leftover value is not
  // painted.
  const int cols = values.size() / rowCount;
  const int blocks = cols / blockWidth;
  if (cols < 1 || blocks < 1) return;

  double cellWidth = static_cast<double>(width()) / cols;
  double cellHeight = static_cast<double>(height()) / rowCount;
  // The smaller edge serves both directions, which keeps the cells square and the grid inside the
  // frame.
  cellWidth = cellHeight = std::min(cellWidth, cellHeight);

  double top = 0.0;
  for (double v : values) top = std::max(top, v);  // NaN never wins
  top *= 1.2;
  // Without a positive value the divisor would be 0.
  if (top == 0.0) top = 1.0;

  QPainter painter(this);
  const int side = static_cast<int>(cellWidth);
  for (int j = 0; j < blocks; ++j) {
    for (int k = 0; k < rowCount; ++k) {
      for (int l = 0; l < blockWidth; ++l) {
        const double v = values[j * rowCount * blockWidth + k * blockWidth + l];
        // Positions come from the untruncated cell size, so rounding does not add up across the
        // grid.
        const int x = static_cast<int>(j * cellWidth * blockWidth + l * cellWidth);
        const int y = static_cast<int>((k + 1) * cellHeight);
        const QColor colour = colorFor(v / top);
        painter.setBrush(QBrush(colour));
        painter.setPen(colour);
        painter.drawRect(x, y - side, side, side);
      }
    }
  }
}

}  // namespace Tessura
