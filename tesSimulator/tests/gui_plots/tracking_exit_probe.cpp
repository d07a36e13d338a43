// Makes a tracking file, writes one record, prints the file's path and ends
// the process through exit() without destroying the file's owner, as the
// simulator does when its window is closed.
#include "tesSimulator/gui/plots/tracking_archive.h"

#include <cstdio>
#include <cstdlib>

// Reachable to the end, so that leak checkers see an owner that is simply not destroyed.
TrackingFile* owner = nullptr;

int main() {
  auto* file = owner = new TrackingFile;  // never deleted: exit() runs no owner's destructor
  Cell_tTrace trace;
  trace.setAmount("complex", "A", 1.0);
  if (!file->isValid() || !file->append({{0, trace}})) return 1;
  std::printf("%s\n", file->path().toLocal8Bit().constData());
  std::fflush(stdout);
  std::exit(0);
}
