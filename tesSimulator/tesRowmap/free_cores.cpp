/*
 * Reads the count of runnable tasks from the load average text, keeps the last few counts less the
 * caller's own share, and derives from the highest how many cores remain for workers.
 */
#include "tesSimulator/tesRowmap/free_cores.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace tes::rowmapkernels {

int runnableTasksIn(std::string_view loadavg) {
  // Skip the three load averages.
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    at = loadavg.find(' ', at);
    if (at == std::string_view::npos) return -1;
    at = loadavg.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return -1;
  }
  long count = 0;
  std::size_t digits = 0;
  for (; at < loadavg.size() && loadavg[at] >= '0' && loadavg[at] <= '9'; ++at, ++digits) {
    count = 10 * count + (loadavg[at] - '0');
    if (count > std::numeric_limits<int>::max()) return -1;
  }
  // The slash must follow the digits directly, so "3/250" gives 3 while "3 250" gives -1.
  if (digits == 0 || at >= loadavg.size() || loadavg[at] != '/') return -1;
  return static_cast<int>(count);
}

int runnableTasksNow() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return -1;
  char text[128];
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  return runnableTasksIn(std::string_view(text, length));
}

void FreeCoreWatch::record(Clock::time_point now, int runnable, int own) {
  // Set before the failure check, so a failed count also waits out the interval before the next is
  // due.
  counted_ = true;
  lastCount_ = now;
  if (runnable < 0) {
    known_ = false;
    return;
  }
  known_ = true;
  others_[recorded_ % kCounts] = std::max(runnable - own, 0);
  ++recorded_;
}

// With 8 cores and counts 3, 5 and 2, the result is 8 - 5 - 1 = 2.
int FreeCoreWatch::spareCores() const {
  if (!known_ || recorded_ == 0) return std::numeric_limits<int>::max();
  const int busiest = *std::max_element(others_, others_ + std::min(recorded_, kCounts));
  // One core is the caller's.
  return std::max(cores_ - busiest - 1, 0);
}

}  // namespace tes::rowmapkernels
