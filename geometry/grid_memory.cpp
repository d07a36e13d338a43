#include "geometry/grid_memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace tes {

GridMemoryEstimate estimateGridMemory(int width, int length, int height, double species) {
  GridMemoryEstimate estimate;
  // In doubles: a box's cube count overflows every integer type long before
  // it could be built.
  estimate.cubes = static_cast<double>(width) * static_cast<double>(length) * static_cast<double>(height);
  estimate.bytes =
      kProcessBytes + estimate.cubes * (kGridBytesPerCube + std::max(0.0, species) * kBytesPerElementSpecies);
  return estimate;
}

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

}  // namespace

double memoryBoundBytes() {
  if (const char* setting = std::getenv("TES_MEMORY_LIMIT_MB")) {
    char* end = nullptr;
    const double megabytes = std::strtod(setting, &end);
    if (end != setting && *end == '\0' && std::isfinite(megabytes) && megabytes > 0) return megabytes * 1048576.0;
  }
  double bound = physicalMemoryBytes();
  bound = std::min(bound, processLimitBytes(RLIMIT_AS));
  bound = std::min(bound, processLimitBytes(RLIMIT_DATA));
  return bound;
}

std::string readableBytes(double bytes) {
  static const char* const units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  int unit = 0;
  while (bytes >= 1000.0 && unit < 6) {
    bytes /= 1000.0;
    ++unit;
  }
  char text[64];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

std::string findGridMemoryProblem(int width, int length, int height, double species, double boundBytes) {
  const GridMemoryEstimate estimate = estimateGridMemory(width, length, height, species);
  if (estimate.bytes <= boundBytes) return std::string();
  return "the grid of " + std::to_string(width) + " x " + std::to_string(length) + " x " + std::to_string(height) +
         " cubes" + (species > 0 ? " with " + std::to_string(static_cast<long long>(species)) + " species" : "") +
         " needs about " + readableBytes(estimate.bytes) + ", more than the " + readableBytes(boundBytes) +
         " this run may use (the setting TES_MEMORY_LIMIT_MB raises the bound)";
}

}  // namespace tes
