#pragma once
// The memory the process holds and the limits it runs under, by the three
// measures the limits count, and the room they leave for a run once a
// program has said what it takes beside its run (Runwright's windows).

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
};

// What the calling process holds now; zeros where /proc cannot be read.
ProcessMemory heldMemory();

// The machine's physical memory as `resident`, the process's address-space
// and data-size limits (HUGE_VAL where none is set).
ProcessMemory memoryLimits();

// Sets aside, for the rest of the process, what it holds now and
// `besideRun` on top of it: from then on roomForRun() leaves both out of
// every limit. Returns why the program cannot start ("... needs about X of
// address space ..., more than the Y ...") when a limit leaves no room
// even for that, empty when every limit does.
std::string setAsideBesideRun(const ProcessMemory& besideRun, const std::string& program);

// The memory a run may take by each measure: each limit less what was set
// aside against it (nothing before setAsideBesideRun).
ProcessMemory roomForRunByMeasure();

// The memory a run may take: the smallest of roomForRunByMeasure().
double roomForRun();

}  // namespace tes
