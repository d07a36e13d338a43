#pragma once
// The processors a program under test may run on, as `taskset`, a cpuset or
// a batch system gives them: while a ProcessorMask lives, the calling thread
// may run on the first `count` processors that the test itself may use, and
// so may every program it starts meanwhile (a child keeps the mask of the
// thread that started it, across exec).

#include <sched.h>

namespace Tessura::test {

class ProcessorMask {
 public:
  // `count` 0 (or more than the test may use): every processor the test may
  // use.
  explicit ProcessorMask(int count) {
    CPU_ZERO(&previous_);
    if (sched_getaffinity(0, sizeof previous_, &previous_) != 0) return;
    held_ = true;
    const cpu_set_t mask = firstOf(previous_, count);
    if (sched_setaffinity(0, sizeof mask, &mask) == 0) processors_ = CPU_COUNT(&mask);
  }
  ~ProcessorMask() {
    if (held_) sched_setaffinity(0, sizeof previous_, &previous_);
  }
  ProcessorMask(const ProcessorMask&) = delete;
  ProcessorMask& operator=(const ProcessorMask&) = delete;

  // The processors in the mask; 0 where it could not be set.
  int processors() const { return processors_; }

  // The processors a mask of `count` would hold, without setting it.
  static int processorsOf(int count) {
    cpu_set_t own;
    CPU_ZERO(&own);
    if (sched_getaffinity(0, sizeof own, &own) != 0) return 0;
    const cpu_set_t mask = firstOf(own, count);
    return CPU_COUNT(&mask);
  }

 private:
  static cpu_set_t firstOf(const cpu_set_t& processors, int count) {
    cpu_set_t first;
    CPU_ZERO(&first);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && (count <= 0 || taken < count); ++cpu) {
      if (!CPU_ISSET(cpu, &processors)) continue;
      CPU_SET(cpu, &first);
      ++taken;
    }
    return first;
  }

  cpu_set_t previous_;
  bool held_ = false;
  int processors_ = 0;
};

}  // namespace Tessura::test
