/*
 * Builds model labels from stored properties, takes sines and cosines of angles in degrees, and
 * prints a test line.
 */
#include "modeldb/share/tes_helpers.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_property.h"

#include <cmath>

namespace tes {
namespace {
constexpr double kPi = 3.141592653589793;
}

QString getModelTag(int modelIndex) {
  if (modelIndex == 0) return getProperty(QStringLiteral("model_tag_current"));
  // Index 2 gives the reference tag, a space and 2.
  if (modelIndex > 0)
    return getProperty(QStringLiteral("model_tag_reference")) + QLatin1Char(' ') + QString::number(modelIndex);
  return getProperty(QStringLiteral("model_tag_no"));
}

// std::sin takes radians: 90 becomes 90 * kPi / 180, about 1.5708.
double sinDeg(double angleDegrees) { return std::sin(angleDegrees * kPi / 180); }
double cosDeg(double angleDegrees) { return std::cos(angleDegrees * kPi / 180); }

void printTest() { diag::line(QStringLiteral("test")); }

}  // namespace tes
