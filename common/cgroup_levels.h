#pragma once
// Where the kernel keeps a controller's limits on the calling process: the
// cgroup the process belongs to in the hierarchy of that controller (v1) or
// the unified one (v2), and every ancestor of it up to the root the mount
// shows. A limit at any of these levels holds the process.

#include <optional>
#include <string>
#include <vector>

namespace tes {

struct CgroupLevel {
  bool v2 = false;
  // The level's folder in the mounted tree.
  std::string folder;
};

// The levels for `controller` ("memory", "pids"), the process's own cgroup
// first, read from the running system or from the tree under `root` (a
// folder standing for "/"): the cgroups from proc/self/cgroup, where each
// hierarchy is mounted from proc/self/mountinfo. None where neither tells.
std::vector<CgroupLevel> cgroupLevels(const std::string& controller, const std::string& root = std::string());

// The text of a file; none where it cannot be read.
std::optional<std::string> readCgroupFile(const std::string& path);

// The lines of a cgroup file's text.
std::vector<std::string> cgroupFileLines(const std::string& text);

// A whole non-negative number, blanks and the line end around it allowed;
// none for anything else ("max" among them).
std::optional<double> cgroupWholeNumber(std::string text);

}  // namespace tes
