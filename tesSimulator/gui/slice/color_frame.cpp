#include "tesSimulator/gui/slice/color_frame.h"

#include "tesSimulator/gui/slice/point.h"
#include "tesSimulator/gui/slice/slice_message.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace Tessura {

namespace {

// Bars fitting the range at one step, truncated; 0 when the count is not a
// usable number.
int barCount(double range, double step) {
  const double n = range / step;
  if (!std::isfinite(n) || n >= 2147483647.0) return 0;
  return static_cast<int>(n);
}

}  // namespace

ColorFrame::ColorFrame(QWidget* parent) : QFrame(parent) { setFrameStyle(QFrame::Panel | QFrame::Plain); }

ColorFrame::~ColorFrame() = default;

void ColorFrame::setColorRange(double start, double finish, double minimum, double maximum, double step,
                               QString unit) {
  if (!(finish <= 1.0 && finish > start && start >= 0.0)) {
    showSliceMessage(this, QStringLiteral("statement: 1 > colorFinish > colorStart > 0 is false. Returning.\n"));
    return;
  }
  colorStart = start;
  colorFinish = finish;
  minimumValue = minimum;
  maximumValue = maximum;
  colorStep = step;
  unitText = unit;
}

QSize ColorFrame::minimumSizeHint() const { return QSize(800, 80); }

void ColorFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  if (!painter.isActive()) return;
  const int W = width();
  const int H = height();
  // A frame narrower than two pixels never gets bars wider than one pixel,
  // and a step that is not positive never ends the bar loop: draw nothing.
  if (W < 2 || !(colorStep > 0.0) || !std::isfinite(colorStep)) return;

  const double step0 = colorStep;
  const double range = colorFinish - colorStart;
  int n = barCount(range, colorStep);
  if (n <= 0) n = 1;
  int barWidth = W / n;
  while (barWidth <= 1) {
    colorStep += step0 / 10.0;
    n = barCount(range, colorStep);
    if (n <= 0) return;
    barWidth = W / n;
  }

  int i = 0;
  for (double v = colorStart; v <= colorFinish; v += colorStep) {
    double r = 0.0, g = 0.0, b = 0.0;
    valueToColor(v, r, g, b);
    painter.setBrush(QBrush(QColor(static_cast<int>(r * 255), static_cast<int>(g * 255),
                                   static_cast<int>(b * 255), 180)));
    painter.drawRect(i * barWidth, 0, barWidth, H);
    ++i;
  }
  if (i == 0) showSliceMessage(this, QStringLiteral("ColorFrame \n No Drawing was done."));
}

// The colour at the position, as a fraction of the range, stands for that
// fraction of the maximum (the colour threshold); with the nonlinear gradient
// the slice squares the fraction before colouring, so the position stands for
// its square root.
double ColorFrame::valueAt(int x) const {
  const int last = width() - 1;
  if (last <= 0 || !(colorFinish > 0.0)) return 0.0;
  const double f = std::clamp(static_cast<double>(x) / last, 0.0, 1.0);
  const double colour = colorStart + f * (colorFinish - colorStart);
  const double fraction = colour / colorFinish;
  return maximumValue * (nonLinear ? std::sqrt(fraction) : fraction);
}

QString ColorFrame::valueText(int x) const {
  const QString value = QStringLiteral("%1").arg(valueAt(x), 0, 'g', 6);
  return unitText.isEmpty() ? value : QStringLiteral("%1 [%2]").arg(value, unitText);
}

void ColorFrame::mousePressEvent(QMouseEvent* event) {
  QToolTip::showText(event->globalPos(), valueText(event->x()), this, QRect());
}

}  // namespace Tessura
