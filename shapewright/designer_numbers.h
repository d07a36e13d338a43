#pragma once

#include <QString>

#include <cmath>
#include <limits>

namespace tes {

// A model value truncated towards zero for an integer control. Values from a
// file may lie beyond int; they are held at its ends.
inline int truncatedToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Lengths and volumes are shown with 6 significant digits.
inline QString designerNumber(double value) { return QString::number(value, 'g', 6); }

// A grid constant the model may hold: a positive number that is still
// positive and finite once it is stored as a float in metres.
inline bool isUsableGridConstant(double microns) {
  if (!std::isfinite(microns) || !(microns > 0.0) || microns > static_cast<double>(std::numeric_limits<float>::max())) {
    return false;
  }
  return static_cast<float>(microns) * 1e-6f > 0.0f;
}

}  // namespace tes
