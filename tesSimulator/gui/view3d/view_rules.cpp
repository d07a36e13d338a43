/*
 * Holds display-free rules as functions without shared state: values to colours, angles to one
 * turn, counters to file names and coordinates to grid indices. Both colour scales clamp their
 * value and run the hue from 240 degrees down to 0.
 */
#include "tesSimulator/gui/view3d/view_rules.h"

#include <algorithm>
#include <cmath>

namespace Tessura {

namespace {

double clampUnit(double value) {
  // Comparisons with NaN are false, so the negated test catches it where value < 0.0 would not.
  if (!(value >= 0.0)) return 0.0;  // also NaN
  return std::min(value, 1.0);
}

}  // namespace

RgbColor hueColor(double value) {
  const double v = clampUnit(value);
  // Whole degrees: (1 - 0.9) x 240 lies just below 24 and gives 23.
  const int hue = static_cast<int>((1.0 - v) * 240.0);
  const int sector = (hue / 60) % 6;
  // The second division is an integer one, leaving the fraction within the sector: hue 90 gives
  // 1.5 - 1 = 0.5.
  const double f = hue / 60.0 - hue / 60;
  const double q = 1.0 - f;
  switch (sector) {
    case 0: return {1.0, f, 0.0};
    case 1: return {q, 1.0, 0.0};
    case 2: return {0.0, 1.0, f};
    case 3: return {0.0, q, 1.0};
    case 4: return {f, 0.0, 1.0};
    default: return {1.0, 0.0, q};
  }
}

RgbColor mutedValueColor(double value) {
  constexpr double kSaturation = 0.3;
  constexpr double kBrightness = 0.5;
  constexpr double kLow = (1.0 - kSaturation) * kBrightness;
  // The hue keeps its fraction here, unlike in hueColor. Value 0.5 gives 120, sector 2 with f = 0,
  // and so (0.35, 0.5, 0.35).
  const double hue = (1.0 - clampUnit(value)) * 240.0;
  const int sector = static_cast<int>(hue / 60.0) % 6;
  const double f = hue / 60.0 - static_cast<int>(hue / 60.0);
  const double q = (1.0 - kSaturation * f) * kBrightness;
  const double t = (1.0 - kSaturation * (1.0 - f)) * kBrightness;
  switch (sector) {
    case 0: return {kBrightness, t, kLow};
    case 1: return {q, kBrightness, kLow};
    case 2: return {kLow, kBrightness, t};
    case 3: return {kLow, q, kBrightness};
    case 4: return {t, kLow, kBrightness};
    default: return {kBrightness, kLow, q};
  }
}

// A full turn is not folded to 0: 5760 stays, 5761 becomes 1 and -1 becomes 5759.
int normalizeAngle(int angle) {
  while (angle < 0) angle += kFullTurn;
  while (angle > kFullTurn) angle -= kFullTurn;
  return angle;
}

QString frameFileName(const QString& name, int counter) {
  if (counter < 0) return name;
  return pixmapFileName(name, counter);
}

// Counters above 999 get no padding and are never cut: 12345 keeps all five digits.
QString pixmapFileName(const QString& name, int counter) {
  QString padding;
  if (counter <= 9) {
    padding = QStringLiteral("000");
  } else if (counter <= 99) {
    padding = QStringLiteral("00");
  } else if (counter <= 999) {
    padding = QStringLiteral("0");
  }
  return name + padding + QString::number(counter) + QStringLiteral(".png");
}

int gridIndexOf(double coordinate, double gridConstant) {
  // floor rather than a bare cast, which would round -0.5 up to 0 instead of down to -1. The
  // tolerance is a fraction of one grid constant: 2.999999 gives 3.
  return static_cast<int>(std::floor(coordinate / gridConstant + 1e-5));
}

}  // namespace Tessura
