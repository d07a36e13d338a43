#include "common/cgroup_levels.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace tes {

namespace {

// A cgroup hierarchy the process belongs to, with the mount that shows it.
struct Hierarchy {
  bool v2 = true;
  std::string cgroup;      // the process's path in the hierarchy
  std::string mountRoot;   // the hierarchy's path the mount shows
  std::string mountPoint;  // where it is mounted
};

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

bool listHas(const std::string& list, const std::string& name) {
  std::vector<std::string> names;
  boost::algorithm::split(names, list, boost::algorithm::is_any_of(","));
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The process's hierarchies of `controller` from proc/self/cgroup
// ("hierarchy:controllers:path"): the v1 one whose controllers name it, and
// the v2 one ("0::path").
std::vector<Hierarchy> hierarchiesOf(const std::string& controller, const std::string& root) {
  std::vector<Hierarchy> found;
  const std::optional<std::string> text = readCgroupFile(root + "/proc/self/cgroup");
  if (!text) return found;
  for (const std::string& line : cgroupFileLines(*text)) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string id = line.substr(0, first);
    const std::string controllers = line.substr(first + 1, second - first - 1);
    Hierarchy hierarchy;
    hierarchy.cgroup = line.substr(second + 1);
    if (hierarchy.cgroup.empty() || hierarchy.cgroup.front() != '/') continue;
    if (id == "0" && controllers.empty()) {
      hierarchy.v2 = true;
    } else if (listHas(controllers, controller)) {
      hierarchy.v2 = false;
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
std::vector<Hierarchy> mounted(std::vector<Hierarchy> hierarchies, const std::string& controller,
                               const std::string& root) {
  std::vector<Hierarchy> result;
  const std::optional<std::string> text = readCgroupFile(root + "/proc/self/mountinfo");
  if (!text) return result;
  const std::vector<std::string> mounts = cgroupFileLines(*text);
  for (Hierarchy& hierarchy : hierarchies) {
    for (const std::string& mount : mounts) {
      std::vector<std::string> fields;
      boost::algorithm::split(fields, mount, boost::algorithm::is_any_of(" "), boost::algorithm::token_compress_on);
      const auto dash = std::find(fields.begin(), fields.end(), "-");
      if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 2) continue;
      const std::string& type = *(dash + 1);
      const std::string superOptions = fields.end() - dash >= 4 ? *(dash + 3) : std::string();
      const bool matches = hierarchy.v2 ? type == "cgroup2" : type == "cgroup" && listHas(superOptions, controller);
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

}  // namespace

std::vector<std::string> cgroupFileLines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) result.push_back(line);
  return result;
}

std::optional<std::string> readCgroupFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

std::optional<double> cgroupWholeNumber(std::string text) {
  boost::algorithm::trim(text);
  unsigned long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return static_cast<double>(value);
}

std::vector<CgroupLevel> cgroupLevels(const std::string& controller, const std::string& root) {
  std::vector<CgroupLevel> levels;
  for (const Hierarchy& hierarchy : mounted(hierarchiesOf(controller, root), controller, root)) {
    // From the process's cgroup up to the mount's root.
    std::string below =
        hierarchy.mountRoot == "/" ? hierarchy.cgroup : hierarchy.cgroup.substr(hierarchy.mountRoot.size());
    if (below == "/") below.clear();
    for (;;) {
      levels.push_back({hierarchy.v2, root + hierarchy.mountPoint + below});
      if (below.empty()) break;
      below.resize(below.find_last_of('/'));
    }
  }
  return levels;
}

}  // namespace tes
