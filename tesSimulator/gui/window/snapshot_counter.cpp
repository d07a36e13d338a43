#include "tesSimulator/gui/window/snapshot_counter.h"

#include <cmath>
#include <limits>

namespace Tessura {

int SnapshotCounter::next(const QString& base, double shownTime) {
  // Truncated toward zero, as the time display shows it; times beyond an int are capped.
  const double whole = std::trunc(shownTime);
  int counter = 0;
  if (whole >= static_cast<double>(std::numeric_limits<int>::max())) counter = std::numeric_limits<int>::max();
  else if (whole > 0.0) counter = static_cast<int>(whole);
  if (base == lastBase && counter <= last && last < std::numeric_limits<int>::max()) counter = last + 1;
  lastBase = base;
  last = counter;
  return counter;
}

}  // namespace Tessura
