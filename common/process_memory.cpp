#include "common/process_memory.h"

#include "common/usable_cores.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace tes {

namespace {

double physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0.0;
  return static_cast<double>(pages) * static_cast<double>(pageSize);
}

double processLimitBytes(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return HUGE_VAL;
  return static_cast<double>(limit.rlim_cur);
}

// What the process may hold by each measure.
struct Limits {
  double physical = 0;  // the machine's physical memory
  // Past its container's limit the kernel ends the process, whatever the
  // machine has.
  ContainerMemory container{};
  double addressSpace = HUGE_VAL;
  double data = HUGE_VAL;
};

Limits processLimits() {
  Limits limits;
  limits.physical = physicalMemoryBytes();
  limits.container = readContainerMemory();
  limits.addressSpace = processLimitBytes(RLIMIT_AS);
  limits.data = processLimitBytes(RLIMIT_DATA);
  return limits;
}

// What was set aside for the program beside its run, by measure.
ProcessMemory& setAside() {
  static ProcessMemory kept;
  return kept;
}

// In whole megabytes: rounded to a tenth of a gigabyte, a need just above
// the limit would read as the limit itself.
std::string wholeMegabytes(double bytes) { return std::to_string(std::llround(std::floor(bytes / 1e6))) + " MB"; }

// "Not enough memory: <program> needs about N MB of <what><beside>, more
// than the M MB <which>."
std::string notEnoughMemory(const std::string& program, double need, const char* what, const std::string& beside,
                            double limit, const std::string& which) {
  return "Not enough memory: " + program + " needs about " + std::to_string(std::llround(std::ceil(need / 1e6))) +
         " MB of " + what + beside + ", more than the " + wholeMegabytes(limit) + " " + which + ".";
}

// Why what the process holds and `besideRun` on top of it do not fit its
// limits (empty where they do), and what they come to.
std::pair<std::string, ProcessMemory> refusalAndNeed(const ProcessMemory& besideRun, const std::string& program,
                                                     const std::string& beside) {
  const ProcessMemory held = heldMemory();
  const Limits limits = processLimits();
  ProcessMemory needed;
  needed.data = held.data + besideRun.data;
  needed.addressSpace = held.addressSpace + besideRun.addressSpace;
  needed.resident = held.resident + besideRun.resident;
  needed.anonymous = held.anonymous + besideRun.anonymous;
  const auto refusal = [&](double need, const char* what, double limit, const std::string& which) {
    return notEnoughMemory(program, need, what, beside, limit, which);
  };
  if (needed.addressSpace >= limits.addressSpace)
    return {refusal(needed.addressSpace, "address space", limits.addressSpace,
                   "that the process's address-space limit allows (ulimit -v)"),
            needed};
  if (needed.data >= limits.data)
    return {refusal(needed.data, "data memory", limits.data, "that the process's data-size limit allows (ulimit -d)"),
            needed};
  if (limits.container.isLimited() && needed.anonymous >= limits.container.room())
    return {refusal(needed.anonymous, "memory", std::max(0.0, limits.container.room()),
                    "that the container's memory limit leaves (" + limits.container.source(wholeMegabytes) + ")"),
            needed};
  if (needed.resident >= limits.physical)
    return {refusal(needed.resident, "memory", limits.physical, "of the machine's physical memory"), needed};
  return {std::string(), needed};
}

}  // namespace

ProcessMemory needOnCores(const NeedByCores& need, int usableCores) {
  const double cores = std::clamp(usableCores, 1, std::max(1, need.coresThatCount));
  ProcessMemory total;
  total.data = need.base.data + need.perCore.data * cores;
  total.addressSpace = need.base.addressSpace + need.perCore.addressSpace * cores;
  total.resident = need.base.resident + need.perCore.resident * cores;
  total.anonymous = need.base.anonymous + need.perCore.anonymous * cores;
  return total;
}

ProcessMemory needOnUsableCores(const NeedByCores& need) { return needOnCores(need, parallelWidth()); }

ProcessMemory heldMemory() {
  ProcessMemory held;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string name;
    double kilobytes = 0;
    if (!(fields >> name >> kilobytes)) continue;
    if (name == "VmData:") held.data = kilobytes * 1024.0;
    else if (name == "VmSize:") held.addressSpace = kilobytes * 1024.0;
    else if (name == "VmRSS:") held.resident = kilobytes * 1024.0;
    else if (name == "RssAnon:" || name == "RssShmem:") held.anonymous += kilobytes * 1024.0;
  }
  return held;
}

std::string memoryRefusal(const ProcessMemory& besideRun, const std::string& program, const std::string& beside) {
  return refusalAndNeed(besideRun, program, beside).first;
}

std::string setAsideBesideRun(const ProcessMemory& besideRun, const std::string& program,
                              const std::string& beside) {
  auto [refusal, needed] = refusalAndNeed(besideRun, program, beside);
  if (refusal.empty()) setAside() = needed;
  return refusal;
}

std::string setAsideWithinBound(const ProcessMemory& besideRun, double bound, const std::string& program,
                                const std::string& beside, const std::string& boundName) {
  const ProcessMemory held = heldMemory();
  ProcessMemory needed;
  needed.anonymous = held.anonymous + besideRun.anonymous;
  if (needed.anonymous >= bound) return notEnoughMemory(program, needed.anonymous, "memory", beside, bound, boundName);
  setAside() = needed;
  return std::string();
}

MemoryBounds roomWithinBound(double bound) {
  MemoryBounds room;
  room.resident = std::max(0.0, bound - setAside().anonymous);
  room.anonymous = room.resident;
  room.data = HUGE_VAL;
  room.addressSpace = HUGE_VAL;
  return room;
}

MemoryBounds roomForRunByMeasure() {
  const Limits limits = processLimits();
  const ProcessMemory& kept = setAside();
  MemoryBounds room;
  room.data = limits.data - kept.data;
  room.addressSpace = limits.addressSpace - kept.addressSpace;
  room.resident = limits.physical - kept.resident;
  room.anonymous = limits.container.isLimited() ? limits.container.room() - kept.anonymous : HUGE_VAL;
  if (room.anonymous < room.resident) {
    room.resident = std::max(0.0, room.anonymous);
    room.container = limits.container;
  }
  return room;
}

}  // namespace tes
