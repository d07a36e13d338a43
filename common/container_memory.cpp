#include "common/container_memory.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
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

// The anonymous memory of the cgroup in `folder`, its descendants' too
// (v2's "anon", v1's "total_rss", else "rss"); 0 where it cannot be read.
double anonymousMemory(const std::string& folder, Version version) {
  const std::optional<std::string> text = readFile(folder + "/memory.stat");
  if (!text) return 0;
  std::optional<double> own, total;
  for (const std::string& line : lines(*text)) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string name = line.substr(0, blank);
    const std::optional<double> value = wholeNumber(line.substr(blank + 1));
    if (!value) continue;
    if (name == (version == Version::v2 ? "anon" : "rss")) own = value;
    if (version == Version::v1 && name == "total_rss") total = value;
  }
  return total.value_or(own.value_or(0));
}

// The calling process's anonymous memory (RssAnon of proc/self/status).
double ownAnonymousMemory(const std::string& root) {
  const std::optional<std::string> text = readFile(root + "/proc/self/status");
  if (!text) return 0;
  for (const std::string& line : lines(*text)) {
    if (line.rfind("RssAnon:", 0) != 0) continue;
    std::string value = line.substr(8);
    boost::algorithm::trim(value);
    if (value.size() > 3 && value.compare(value.size() - 3, 3, " kB") == 0) value.resize(value.size() - 3);
    return wholeNumber(value).value_or(0) * 1024.0;
  }
  return 0;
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
  if (heldByOthers > 0) text += ", of which its other processes hold " + bytesText(heldByOthers);
  return text;
}

ContainerMemory readContainerMemory(const std::string& root) {
  ContainerMemory tightest;
  const double own = ownAnonymousMemory(root);
  for (const Hierarchy& hierarchy : mounted(memoryHierarchies(root), root)) {
    const std::string file = hierarchy.version == Version::v2 ? "memory.max" : "memory.limit_in_bytes";
    for (const std::string& folder : levelFolders(hierarchy, root)) {
      const std::optional<std::string> text = readFile(folder + "/" + file);
      if (!text) continue;
      const std::optional<double> limit = wholeNumber(*text);
      if (!limit || *limit >= kNoLimitFrom) continue;
      ContainerMemory level;
      level.limit = *limit;
      level.heldByOthers = std::max(0.0, anonymousMemory(folder, hierarchy.version) - own);
      level.limitFile = file;
      if (!tightest.isLimited() || level.room() < tightest.room()) tightest = level;
    }
  }
  return tightest;
}

}  // namespace tes
