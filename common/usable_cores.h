#pragma once
// How many cores this process may run on: the CPU affinity mask that the
// shell, a batch system or taskset gave it, not the number the machine has.
// Header only, so leaf libraries need not link anything for it.

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tes {

inline int usableCoreCount() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) return std::max(1, CPU_COUNT(&mask));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace tes
