#pragma once
// Numbers of the automatic snapshots of the 3-D view. A snapshot is numbered
// by the whole seconds of the simulated time it shows, so that a run with a
// step of one second or more writes base0000, base0001, ... in time order.
// Steps shorter than a second would give two snapshots one number; such a
// snapshot takes the number after the last one instead, so no step's image
// replaces another's.
#include <QString>

namespace Tessura {

class SnapshotCounter {
 public:
  // The number of the next snapshot of `base` that shows time `shownTime`.
  int next(const QString& base, double shownTime);

 private:
  QString lastBase;
  int last = -1;
};

}  // namespace Tessura
