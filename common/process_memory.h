#pragma once
// The memory the process holds and the limits it runs under, by the three
// measures the limits count, and the room they leave for a run once a
// program has said what it takes beside its run (Runwright's windows).

#include "common/container_memory.h"

#include <string>

namespace tes {

struct ProcessMemory {
  // Private writable mappings, the heap and thread stacks (VmData): what a
  // data-size limit (ulimit -d) counts.
  double data = 0;
  // Every mapping, libraries and reserved regions included (VmSize): what an
  // address-space limit (ulimit -v) counts.
  double addressSpace = 0;
  // Pages in physical memory (VmRSS).
  double resident = 0;
  // Anonymous and shared pages in physical memory (RssAnon + RssShmem): what
  // a container's memory limit counts, as the kernel reclaims file pages
  // (the libraries') before it ends a process.
  double anonymous = 0;
};

// What a program takes beside any run with its windows shown, measured
// (docs/limits.md): a part every process takes, and a part for each core
// the process may use (its affinity: the C library's memory arenas, the
// software GL driver's render threads and their stacks follow it), counted
// up to the cores past which nothing more is started.
struct NeedByCores {
  ProcessMemory base;
  ProcessMemory perCore;
  int coresThatCount = 1;
};

// The need on `usableCores` cores.
ProcessMemory needOnCores(const NeedByCores& need, int usableCores);

// The need on the cores this process spreads its work over
// (tes::parallelWidth: the cores it may use, fewer where the user's process
// limit leaves room for fewer threads).
ProcessMemory needOnUsableCores(const NeedByCores& need);

// What the calling process holds now; zeros where /proc cannot be read.
ProcessMemory heldMemory();

// The bounds by each measure, and what sets the resident one.
struct MemoryBounds : ProcessMemory {
  // The container's memory limit where it leaves less than the machine's
  // physical memory (then `resident` is what it leaves); not limited where
  // the physical memory is the bound.
  ContainerMemory container{};

  bool residentIsContainerLimit() const { return container.isLimited(); }
};

// For a program's main, before Qt starts a thread (under a limit too small
// for its windows, Qt or the GL driver would hang or crash where nothing
// could say why; tes::refuseStart says why a program cannot start).
// Sets aside, for the rest of the process, what it holds now and
// `besideRun` on top of it: from then on roomForRunByMeasure() leaves both out of
// every limit. Returns why the program cannot start ("Not enough memory:
// <program> needs about X MB of address space<beside>, more than the Y MB
// ...") when a limit leaves no room even for that, empty when every limit
// does. `beside` says what the need is beside (" beside any run"), empty
// for a program without runs.
std::string setAsideBesideRun(const ProcessMemory& besideRun, const std::string& program,
                              const std::string& beside);

// For a program whose user gave its memory bound (Runwright's
// TES_MEMORY_LIMIT_MB): the bound replaces every limit and holds all that the
// process holds, counted as a container's limit counts it (anonymous and
// shared memory). Sets aside what the process holds now and `besideRun` on
// top of it against `bound`, so that roomWithinBound() leaves both out; where
// they do not fit, sets nothing aside and returns why, as setAsideBesideRun
// does, the bound named by `boundName` ("that the setting X allows").
std::string setAsideWithinBound(const ProcessMemory& besideRun, double bound, const std::string& program,
                                const std::string& beside, const std::string& boundName);

// The memory a run may take within `bound`: the bound less the anonymous
// memory set aside by setAsideWithinBound (nothing before it); no data or
// address-space bound.
MemoryBounds roomWithinBound(double bound);

// Why `besideRun` on top of what the process holds now does not fit its
// limits, in the words of setAsideBesideRun; empty where it fits. Sets
// nothing aside.
std::string memoryRefusal(const ProcessMemory& besideRun, const std::string& program, const std::string& beside);

// The memory a run may take by each measure: each limit less what was set
// aside against it (nothing before setAsideBesideRun). A run's memory is
// anonymous: `resident` is the less of what the physical memory leaves
// beside the resident memory set aside and what the container's limit
// leaves beside the anonymous memory set aside (`anonymous`, HUGE_VAL
// where no container limits it).
MemoryBounds roomForRunByMeasure();

}  // namespace tes
