#include "common/container_memory.h"

#include "common/cgroup_levels.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace tes {

namespace {

// v1 reads "unlimited" as the largest page count in bytes (9223372036854771712);
// no machine has a fraction of this.
constexpr double kNoLimitFrom = 4611686018427387904.0;  // 2^62

enum class Version { v1, v2 };

// The figures of the cgroup in `folder`'s memory.stat, by name; none where
// it cannot be read or a line holds no whole number.
std::map<std::string, double> memoryStat(const std::string& folder) {
  std::map<std::string, double> figures;
  const std::optional<std::string> text = readCgroupFile(folder + "/memory.stat");
  if (!text) return figures;
  for (const std::string& line : cgroupFileLines(*text)) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    if (const std::optional<double> value = cgroupWholeNumber(line.substr(blank + 1))) figures[line.substr(0, blank)] = *value;
  }
  return figures;
}

// What the cgroup is charged (its descendants too) that the kernel cannot
// reclaim without swap: the pages on its anonymous lists (anonymous and
// shared memory) and its unevictable ones. File pages, the libraries' among
// them, are reclaimed before the kernel ends a process; they do not count.
// v1 names the figures of the whole subtree "total_..."; kernels without
// the lists give "anon" (v2) or "total_rss" / "rss" (v1). 0 where none is
// there.
double unreclaimableCharge(const std::map<std::string, double>& stat, Version version) {
  const std::string prefix = version == Version::v1 && stat.count("total_inactive_anon") ? "total_" : "";
  double lists = 0;
  bool listed = false;
  for (const char* name : {"inactive_anon", "active_anon", "unevictable"}) {
    const auto figure = stat.find(prefix + name);
    if (figure == stat.end()) continue;
    lists += figure->second;
    listed = true;
  }
  if (listed) return lists;
  const std::vector<std::string> older =
      version == Version::v2 ? std::vector<std::string>{"anon"} : std::vector<std::string>{"total_rss", "rss"};
  for (const std::string& name : older) {
    const auto figure = stat.find(name);
    if (figure != stat.end()) return figure->second;
  }
  return 0;
}

// What the calling process holds that a container's limit counts: its
// anonymous and shared memory (RssAnon and RssShmem of proc/self/status).
double ownUnreclaimableMemory(const std::string& root) {
  const std::optional<std::string> text = readCgroupFile(root + "/proc/self/status");
  if (!text) return 0;
  double held = 0;
  for (const std::string& line : cgroupFileLines(*text)) {
    const bool counted = line.rfind("RssAnon:", 0) == 0 || line.rfind("RssShmem:", 0) == 0;
    if (!counted) continue;
    std::string value = line.substr(line.find(':') + 1);
    boost::algorithm::trim(value);
    if (value.size() > 3 && value.compare(value.size() - 3, 3, " kB") == 0) value.resize(value.size() - 3);
    held += cgroupWholeNumber(value).value_or(0) * 1024.0;
  }
  return held;
}

}  // namespace

std::string ContainerMemory::source(const std::function<std::string(double)>& bytesText) const {
  std::string text = limitFile + " of the process's cgroup: " + bytesText(limit);
  // A few pages charged beside the process's own would read "0 MB".
  if (heldByOthers > 0 && bytesText(heldByOthers) != bytesText(0))
    text += ", of which its other processes hold " + bytesText(heldByOthers);
  return text;
}

ContainerMemory readContainerMemory(const std::string& root) {
  ContainerMemory tightest;
  const double own = ownUnreclaimableMemory(root);
  const auto consider = [&tightest](const ContainerMemory& level) {
    if (!tightest.isLimited() || level.room() < tightest.room()) tightest = level;
  };
  for (const CgroupLevel& cgroup : cgroupLevels("memory", root)) {
    const Version version = cgroup.v2 ? Version::v2 : Version::v1;
    const std::string file = version == Version::v2 ? "memory.max" : "memory.limit_in_bytes";
    const std::map<std::string, double> stat = memoryStat(cgroup.folder);
    ContainerMemory level;
    level.heldByOthers = std::max(0.0, unreclaimableCharge(stat, version) - own);
    const std::optional<std::string> text = readCgroupFile(cgroup.folder + "/" + file);
    const std::optional<double> limit = text ? cgroupWholeNumber(*text) : std::nullopt;
    if (limit && *limit < kNoLimitFrom) {
      level.limit = *limit;
      level.limitFile = file;
      consider(level);
    }
    // v1 holds a cgroup to the limits of its ancestors too, and names the
    // least of them in memory.stat: in a container the mount shows only
    // the container's own cgroup, and a limit above it is seen only here.
    const auto hierarchical = stat.find("hierarchical_memory_limit");
    if (version == Version::v1 && hierarchical != stat.end() && hierarchical->second < kNoLimitFrom &&
        (!limit || hierarchical->second < *limit)) {
      level.limit = hierarchical->second;
      level.limitFile = "hierarchical_memory_limit in memory.stat";
      consider(level);
    }
  }
  return tightest;
}

}  // namespace tes
