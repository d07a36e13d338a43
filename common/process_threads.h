#pragma once
// The user's process limit (ulimit -u) and the threads a program starts.
// The kernel counts every process and thread of the user against that limit
// and refuses a new thread past it: Qt leaves the thread unstarted, the GL
// driver waits for its render threads for ever, VTK's thread pool throws
// where nothing catches it. A program therefore fits its threads to the
// room the limit leaves before Qt starts one: it spreads its work over fewer
// cores where that is enough, and refuses to start where even one core's
// threads do not fit.

#include <optional>
#include <string>

namespace tes {

// The threads a program starts with its windows shown and at work, by the
// cores it spreads its work over, measured (docs/limits.md).
struct ThreadNeed {
  // Whatever the cores: the main thread, Qt's event reader and bus thread,
  // the file dialog's reader, the GL driver's shader cache writer, the
  // program's own.
  int fixed = 1;
  // For each core beyond the first: VTK's thread pool and the program's own
  // pools.
  int perCoreBeyondFirst = 0;
  // The software GL driver's two pools (its rasterizer and compute threads)
  // of one thread per core from two cores on, at most 32 each; on one core
  // it draws on the calling thread.
  bool glDriverPools = false;
};

// The threads of `need` when its work is spread over `cores` cores.
int threadsOnCores(const ThreadNeed& need, int cores);

// The user's process limit as the kernel holds this process to it.
struct ProcessLimit {
  // False where the kernel does not hold the process to it: no limit is
  // set, or the process runs as root or with CAP_SYS_RESOURCE or
  // CAP_SYS_ADMIN.
  bool enforced = false;
  long limit = 0;
  // The user's processes and threads besides this process's own: the
  // limit counts them too.
  long takenByOthers = 0;

  // The threads this process may have.
  long room() const { return limit - takenByOthers; }
};

// The limit of the calling process, the user's other processes counted from
// /proc.
ProcessLimit processLimit();

// The limit on the processes and threads of a cgroup that holds the
// process (the pids controller's pids.max on its own cgroup or on an
// ancestor, as a container or a service manager sets it): the kernel
// refuses a new thread past it, to root too.
struct CgroupProcessLimit {
  bool limited = false;
  long limit = 0;
  // The processes and threads the cgroup at that level holds now
  // (pids.current), this process's among them.
  long taken = 0;

  // The threads that may still start.
  long room() const { return limit - taken; }
};

// The level that leaves the process the least room, read from the running
// system or from the tree under `root` (common/cgroup_levels.h); not
// limited where no level sets a number.
CgroupProcessLimit cgroupProcessLimit(const std::string& root = std::string());

// The threads of the calling process now.
long ownThreadCount();

// How a program's threads fit under a limit.
struct ThreadFit {
  // The cores to spread its work over; 0 where it cannot start.
  int cores = 0;
  // Why it cannot start ("Not enough processes: Runwright needs 6 threads,
  // more than the 5 that the user's process limit leaves it (ulimit -u
  // 5)."); empty where it can.
  std::string refusal;
};

// The most cores, up to `usableCores`, whose threads fit in the limit's room
// (all of them where the limit is not enforced).
ThreadFit fitThreads(const ThreadNeed& need, const ProcessLimit& limit, int usableCores, const std::string& program);

// For a program's main, before Qt starts a thread: fits the program's
// threads to the calling process's limit. Where the limit is enforced, caps
// the width of its parallel work (tes::parallelWidth), the GL driver's
// render threads (LP_NUM_THREADS) and VTK's pool (VTK_SMP_MAX_THREADS) to
// the cores that fit, keeping a smaller setting the user made; where even
// one core's threads do not fit, writes why on standard error and returns
// the exit code, 1.
std::optional<int> fitThreadsToProcessLimit(const ThreadNeed& need, const std::string& program);

}  // namespace tes
