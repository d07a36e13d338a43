#pragma once
// How many cores this process may run on: the CPU affinity mask that the
// shell, a batch system or taskset gave it, not the number the machine has.
// Header only, so leaf libraries need not link anything for it.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace tes {

inline int usableCoreCount() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) return std::max(1, CPU_COUNT(&mask));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace detail {
inline std::atomic<int>& parallelWidthCap() {
  static std::atomic<int> cap{0};
  return cap;
}
}  // namespace detail

// The cores a program spreads its parallel work over: the usable cores, or
// fewer where a start-up check set a cap (the user's process limit leaves
// room for fewer threads, process_threads.h).
inline int parallelWidth() {
  const int cap = detail::parallelWidthCap().load(std::memory_order_relaxed);
  const int usable = usableCoreCount();
  return cap > 0 ? std::min(cap, usable) : usable;
}

// At most `cores` from now on (0: no cap).
inline void capParallelWidth(int cores) { detail::parallelWidthCap().store(std::max(0, cores)); }

}  // namespace tes
