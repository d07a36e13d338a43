#pragma once
// The memory limit of the container a process runs in: the cgroup memory
// controller's limit on the process's own cgroup or on an ancestor of it.
// Past it the kernel ends the process without a word, however much physical
// memory the machine has. It counts what the kernel cannot take back: file
// pages (the libraries' among them) are reclaimed first, so the checks hold
// a process's anonymous and shared memory against it.

#include <cmath>
#include <functional>
#include <string>

namespace tes {

struct ContainerMemory {
  // The limit of the level of the cgroup tree that leaves the process the
  // least room, in bytes; HUGE_VAL where no level sets one.
  double limit = HUGE_VAL;
  // What that level's cgroup is charged that cannot be reclaimed (its
  // anonymous and shared memory, its unevictable pages) beside what the
  // process holds of it: what its other processes hold.
  double heldByOthers = 0;
  // The file that set it: "memory.max" (cgroup v2), "memory.limit_in_bytes"
  // (v1) or, for a v1 limit on an ancestor the mount does not show,
  // "hierarchical_memory_limit in memory.stat".
  std::string limitFile;

  bool isLimited() const { return std::isfinite(limit); }
  // What the limit leaves the process's anonymous and shared memory.
  double room() const { return limit - heldByOthers; }
  // Where the room comes from, for messages: "memory.max of the process's
  // cgroup: 512 MB, of which its other processes hold 212 MB", with the
  // byte counts written by `bytesText`.
  std::string source(const std::function<std::string(double)>& bytesText) const;
};

// Reads the limit from the files of the running system, or of the tree
// under `root` (a folder standing for "/"): the process's cgroups from
// proc/self/cgroup, the hierarchies' mount points from
// proc/self/mountinfo, its own anonymous and shared memory from
// proc/self/status, and at each level from the process's cgroup up to the
// mounted root its limit and memory.stat (v1's hierarchical_memory_limit
// there too). A level whose files are missing, unreadable or hold no number
// sets no limit; "max" and v1's huge "unlimited" value neither.
ContainerMemory readContainerMemory(const std::string& root = std::string());

}  // namespace tes
