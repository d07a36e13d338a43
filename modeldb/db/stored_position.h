#pragma once
// A position as the model file stores it (a component's, a state's, a
// site's, a molecule's within its complex): decimal text that another
// version or program may have written otherwise.

#include <QString>

#include <cmath>
#include <limits>

namespace tes::db {

// The position as a number: "1.0" is 1; a text that is no number, a
// missing one too, counts as 0.
inline double positionValue(const QString& text) {
  bool ok = false;
  const double number = text.toDouble(&ok);  // always the C form
  return ok && std::isfinite(number) ? number : 0;
}

// The position as a whole number, as pairs and bonds name a part by it; a
// position that is no whole number counts as 0.
inline int positionNumber(const QString& text) {
  const double number = positionValue(text);
  const bool whole = number == std::trunc(number) && std::fabs(number) <= std::numeric_limits<int>::max();
  return whole ? static_cast<int>(number) : 0;
}

}  // namespace tes::db
