#pragma once
// The processors a program under test may run on, as `taskset`, a cpuset or
// a batch system gives them: while a ProcessorMask lives, the calling thread
// may run on `count` of the processors that the test itself may use, and so
// may every program it starts meanwhile (a child keeps the mask of the
// thread that started it, across exec).

#include <sched.h>
#include <unistd.h>

namespace Tessura::test {

class ProcessorMask {
 public:
  // `count` 0 (or more than the test may use): every processor the test may
  // use.
  explicit ProcessorMask(int count) {
    CPU_ZERO(&previous_);
    if (sched_getaffinity(0, sizeof previous_, &previous_) != 0) return;
    held_ = true;
    const cpu_set_t mask = chosenOf(previous_, count);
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
    const cpu_set_t mask = chosenOf(own, count);
    return CPU_COUNT(&mask);
  }

 private:
  // `count` of `processors` (all where count is 0 or more than there are),
  // from one that the test process's number picks on: tests that run side
  // by side seldom put their programs on the same processors.
  static cpu_set_t chosenOf(const cpu_set_t& processors, int count) {
    cpu_set_t taken;
    CPU_ZERO(&taken);
    const int available = CPU_COUNT(&processors);
    if (available == 0) return taken;
    if (count <= 0 || count >= available) return processors;
    int skip = static_cast<int>(getpid() % available);
    int left = count;
    for (int round = 0; round < 2 && left > 0; ++round) {
      for (int cpu = 0; cpu < CPU_SETSIZE && left > 0; ++cpu) {
        if (!CPU_ISSET(cpu, &processors) || CPU_ISSET(cpu, &taken)) continue;
        if (skip > 0) {
          --skip;
          continue;
        }
        CPU_SET(cpu, &taken);
        --left;
      }
    }
    return taken;
  }

  cpu_set_t previous_;
  bool held_ = false;
  int processors_ = 0;
};

}  // namespace Tessura::test
