#include "common/container_memory.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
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

// A cgroup hierarchy the process belongs to, with the mount that shows it.
struct Hierarchy {
  Version version = Version::v2;
  std::string cgroup;      // the process's path in the hierarchy
  std::string mountRoot;   // the hierarchy's path the mount shows
  std::string mountPoint;  // where it is mounted
};

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) result.push_back(line);
  return result;
}

// A whole non-negative integer, blanks and the line end around it allowed.
std::optional<double> wholeNumber(std::string text) {
  boost::algorithm::trim(text);
  unsigned long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return static_cast<double>(value);
}

// mountinfo writes blanks, tabs, new lines and backslashes in paths as
// octal escapes ("\040").
std::string unescapeMountPath(const std::string& text) {
  std::string path;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool octal = text[at] == '\\' && at + 3 < text.size() &&
                       std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                   text.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                                   [](char c) { return c >= '0' && c <= '7'; });
    if (!octal) {
      path += text[at];
      continue;
    }
    path += static_cast<char>((text[at + 1] - '0') * 64 + (text[at + 2] - '0') * 8 + (text[at + 3] - '0'));
    at += 3;
  }
  return path;
}

std::vector<std::string> splitOn(const std::string& text, const char* separators) {
  std::vector<std::string> parts;
  boost::algorithm::split(parts, text, boost::algorithm::is_any_of(separators));
  return parts;
}

bool listHas(const std::string& list, const std::string& name) {
  const std::vector<std::string> names = splitOn(list, ",");
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The process's memory hierarchies from proc/self/cgroup
// ("hierarchy:controllers:path"): the v1 one whose controllers name memory,
// and the v2 one ("0::path").
std::vector<Hierarchy> memoryHierarchies(const std::string& root) {
  std::vector<Hierarchy> found;
  const std::optional<std::string> text = readFile(root + "/proc/self/cgroup");
  if (!text) return found;
  for (const std::string& line : lines(*text)) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string id = line.substr(0, first);
    const std::string controllers = line.substr(first + 1, second - first - 1);
    Hierarchy hierarchy;
    hierarchy.cgroup = line.substr(second + 1);
    if (hierarchy.cgroup.empty() || hierarchy.cgroup.front() != '/') continue;
    if (id == "0" && controllers.empty()) {
      hierarchy.version = Version::v2;
    } else if (listHas(controllers, "memory")) {
      hierarchy.version = Version::v1;
    } else {
      continue;
    }
    found.push_back(hierarchy);
  }
  return found;
}

// Where each hierarchy is mounted, from proc/self/mountinfo: "id parent
// major:minor root mount-point options [optional fields] - type source
// super-options". Hierarchies without a mount that shows their cgroup are
// left out.
std::vector<Hierarchy> mounted(std::vector<Hierarchy> hierarchies, const std::string& root) {
  std::vector<Hierarchy> result;
  const std::optional<std::string> text = readFile(root + "/proc/self/mountinfo");
  if (!text) return result;
  const std::vector<std::string> mounts = lines(*text);
  for (Hierarchy& hierarchy : hierarchies) {
    for (const std::string& mount : mounts) {
      std::vector<std::string> fields;
      boost::algorithm::split(fields, mount, boost::algorithm::is_any_of(" "), boost::algorithm::token_compress_on);
      const auto dash = std::find(fields.begin(), fields.end(), "-");
      if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 2) continue;
      const std::string& type = *(dash + 1);
      const std::string superOptions = fields.end() - dash >= 4 ? *(dash + 3) : std::string();
      const bool matches = hierarchy.version == Version::v2
                               ? type == "cgroup2"
                               : type == "cgroup" && listHas(superOptions, "memory");
      if (!matches) continue;
      const std::string mountRoot = unescapeMountPath(fields[3]);
      // The mount must show the process's cgroup: its root is the cgroup
      // or one of its ancestors.
      const bool shows = mountRoot == "/" || hierarchy.cgroup == mountRoot ||
                         hierarchy.cgroup.rfind(mountRoot + "/", 0) == 0;
      if (!shows) continue;
      hierarchy.mountRoot = mountRoot;
      hierarchy.mountPoint = unescapeMountPath(fields[4]);
      result.push_back(hierarchy);
      break;
    }
  }
  return result;
}

// The figures of the cgroup in `folder`'s memory.stat, by name; none where
// it cannot be read or a line holds no whole number.
std::map<std::string, double> memoryStat(const std::string& folder) {
  std::map<std::string, double> figures;
  const std::optional<std::string> text = readFile(folder + "/memory.stat");
  if (!text) return figures;
  for (const std::string& line : lines(*text)) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    if (const std::optional<double> value = wholeNumber(line.substr(blank + 1))) figures[line.substr(0, blank)] = *value;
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
  const std::optional<std::string> text = readFile(root + "/proc/self/status");
  if (!text) return 0;
  double held = 0;
  for (const std::string& line : lines(*text)) {
    const bool counted = line.rfind("RssAnon:", 0) == 0 || line.rfind("RssShmem:", 0) == 0;
    if (!counted) continue;
    std::string value = line.substr(line.find(':') + 1);
    boost::algorithm::trim(value);
    if (value.size() > 3 && value.compare(value.size() - 3, 3, " kB") == 0) value.resize(value.size() - 3);
    held += wholeNumber(value).value_or(0) * 1024.0;
  }
  return held;
}

// Every level from the process's cgroup up to the mount's root, in the
// mounted tree under `root`: the cgroup's folder, its parent's, ..., the
// mount point.
std::vector<std::string> levelFolders(const Hierarchy& hierarchy, const std::string& root) {
  std::vector<std::string> folders;
  std::string below = hierarchy.mountRoot == "/" ? hierarchy.cgroup : hierarchy.cgroup.substr(hierarchy.mountRoot.size());
  if (below == "/") below.clear();
  for (;;) {
    folders.push_back(root + hierarchy.mountPoint + below);
    if (below.empty()) return folders;
    below.resize(below.find_last_of('/'));
  }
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
  for (const Hierarchy& hierarchy : mounted(memoryHierarchies(root), root)) {
    const std::string file = hierarchy.version == Version::v2 ? "memory.max" : "memory.limit_in_bytes";
    for (const std::string& folder : levelFolders(hierarchy, root)) {
      const std::map<std::string, double> stat = memoryStat(folder);
      ContainerMemory level;
      level.heldByOthers = std::max(0.0, unreclaimableCharge(stat, hierarchy.version) - own);
      const std::optional<std::string> text = readFile(folder + "/" + file);
      const std::optional<double> limit = text ? wholeNumber(*text) : std::nullopt;
      if (limit && *limit < kNoLimitFrom) {
        level.limit = *limit;
        level.limitFile = file;
        consider(level);
      }
      // v1 holds a cgroup to the limits of its ancestors too, and names the
      // least of them in memory.stat: in a container the mount shows only
      // the container's own cgroup, and a limit above it is seen only here.
      const auto hierarchical = stat.find("hierarchical_memory_limit");
      if (hierarchy.version == Version::v1 && hierarchical != stat.end() && hierarchical->second < kNoLimitFrom &&
          (!limit || hierarchical->second < *limit)) {
        level.limit = hierarchical->second;
        level.limitFile = "hierarchical_memory_limit in memory.stat";
        consider(level);
      }
    }
  }
  return tightest;
}

}  // namespace tes
