/*
 * Counts the threads a program will start against the limits Linux sets, and shrinks its parallel
 * work until they fit. At startup fitThreadsToProcessLimit reads the user's limit, lets fitThreads
 * look for the largest core count whose threads fit, and then either reports a refusal or caps the
 * parallel width and two environment settings. The counts come from status files under /proc,
 * which one parser reads for the user's other processes, the process's own threads and its
 * capabilities. cgroupProcessLimit answers separately for the pids controller; the startup path
 * does not consult it.
 */
#include "common/process_threads.h"

#include "common/cgroup_levels.h"
#include "common/environment_table.h"
#include "common/usable_cores.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace tes {

namespace {

// The GL driver starts no more render threads than this per pool.
constexpr int kGlDriverMostThreadsPerPool = 32;

// A whole number at the start of `text` after blanks, of the given base.
std::optional<unsigned long long> leadingNumber(const std::string& text, int base = 10) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  unsigned long long value = 0;
  // Parsing stops at the first character that is no digit of the base, so "\t1000\t1001" gives
  // 1000. A number too large for the type sets the error and gives nothing.
  const auto [stop, error] = std::from_chars(text.data() + first, text.data() + text.size(), value, base);
  if (error != std::errc() || stop == text.data() + first) return std::nullopt;
  return value;
}

// The "Name:" fields of a /proc/<pid>/status file that the checks read.
struct TaskStatus {
  std::optional<unsigned long long> realUid;
  std::optional<unsigned long long> threads;
  std::optional<unsigned long long> effectiveCapabilities;
};

// A file that cannot be opened yields no lines, so every field stays empty; callers must treat
// empty as unknown.
TaskStatus readStatus(const std::string& path) {
  TaskStatus status;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // The line lists the real, effective, saved and filesystem ids in that order; only the first,
    // the real one, is kept.
    if (line.rfind("Uid:", 0) == 0) status.realUid = leadingNumber(line.substr(4));
    else if (line.rfind("Threads:", 0) == 0) status.threads = leadingNumber(line.substr(8));
    else if (line.rfind("CapEff:", 0) == 0) status.effectiveCapabilities = leadingNumber(line.substr(7), 16);
  }
  return status;
}

// The processes and threads of the user besides the calling process, as
// /proc shows them.
long othersTasksOfUser(uid_t user) {
  const std::string own = std::to_string(getpid());
  long tasks = 0;
  std::error_code error;
  // Given the error code, a /proc that cannot be opened makes an empty range and a count of 0
  // instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Process folders have names of digits only. The calling process is left out because its
    // threads are the ones being fitted.
    if (name == own || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const TaskStatus status = readStatus(entry.path().string() + "/status");
    // A process that ended while the folder was read has no status.
    if (status.realUid && *status.realUid == user && status.threads) tasks += static_cast<long>(*status.threads);
  }
  return tasks;
}

bool exemptFromProcessLimit() {
  if (getuid() == 0) return true;
  const TaskStatus own = readStatus("/proc/self/status");
  const unsigned long long capabilities = own.effectiveCapabilities.value_or(0);
  // The CAP_ constants are bit positions, not masks, hence the shifts. A missing CapEff line
  // counts as no capabilities, so the limit is then taken to hold.
  return (capabilities & (1ULL << CAP_SYS_RESOURCE)) != 0 || (capabilities & (1ULL << CAP_SYS_ADMIN)) != 0;
}

// The environment setting lowered to `most` unless it is a smaller
// whole number already. A value its declaration does not take is left as
// it is: the program's start refuses it.
void capSetting(const EnvironmentSetting& setting, int most) {
  if (environmentRefused(setting.name)) return;
  // With `most` 8, a setting of 4 or 8 stays, while 16 or an unset one becomes 8.
  if (const std::optional<double> set = environmentNumber(setting.name); set && *set <= most) return;
  setEnvironment(setting.name, std::to_string(most));
}

}  // namespace

int threadsOnCores(const ThreadNeed& need, int cores) {
  cores = std::max(cores, 1);
  // With fixed 6, perCoreBeyondFirst 2 and the driver pools, 4 cores need 6 + 2*3 + 2*4 = 20
  // threads and 1 core needs 6. Beyond 32 cores the pools' share stays at 64.
  int threads = need.fixed + need.perCoreBeyondFirst * (cores - 1);
  if (need.glDriverPools && cores > 1) threads += 2 * std::min(cores, kGlDriverMostThreadsPerPool);
  return threads;
}

ProcessLimit processLimit() {
  ProcessLimit result;
  rlimit limit{};
  if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return result;
  if (exemptFromProcessLimit()) return result;
  result.enforced = true;
  // The minimum is taken in the unsigned rlim_t, so a huge limit cannot turn negative in the cast.
  result.limit = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<long>::max()));
  result.takenByOthers = othersTasksOfUser(getuid());
  return result;
}

CgroupProcessLimit cgroupProcessLimit(const std::string& root) {
  CgroupProcessLimit tightest;
  for (const CgroupLevel& level : cgroupLevels("pids", root)) {
    const std::optional<std::string> limitText = readCgroupFile(level.folder + "/pids.max");
    const std::optional<std::string> takenText = readCgroupFile(level.folder + "/pids.current");
    // "max": no limit at this level.
    const std::optional<double> limit = limitText ? cgroupWholeNumber(*limitText) : std::nullopt;
    const std::optional<double> taken = takenText ? cgroupWholeNumber(*takenText) : std::nullopt;
    // Room is limit less taken, so a level that lacks either number cannot be compared.
    if (!limit || !taken) continue;
    CgroupProcessLimit candidate;
    candidate.limited = true;
    candidate.limit = static_cast<long>(std::min<double>(*limit, std::numeric_limits<long>::max()));
    candidate.taken = static_cast<long>(*taken);
    // Levels are ranked by room, not by limit: 100 with 95 taken leaves 5 and wins over 50 with 10
    // taken, which leaves 40.
    if (!tightest.limited || candidate.room() < tightest.room()) tightest = candidate;
  }
  return tightest;
}

long ownThreadCount() { return static_cast<long>(readStatus("/proc/self/status").threads.value_or(1)); }

ThreadFit fitThreads(const ThreadNeed& need, const ProcessLimit& limit, int usableCores, const std::string& program) {
  ThreadFit fit;
  usableCores = std::max(usableCores, 1);
  if (!limit.enforced) {
    fit.cores = usableCores;
    return fit;
  }
  // Counting down makes the first fit the largest. With fixed 6, 2 per further core, no driver
  // pools and a room of 11, 4 cores need 12 and fail, 3 need 10 and are chosen.
  for (int cores = usableCores; cores >= 1; --cores) {
    if (threadsOnCores(need, cores) <= limit.room()) {
      fit.cores = cores;
      return fit;
    }
  }
  std::string limitText = "ulimit -u " + std::to_string(limit.limit);
  if (limit.takenByOthers > 0)
    limitText += ", of which the user's other processes and their threads take " +
                 std::to_string(limit.takenByOthers);
  // The room is negative when the others already exceed the limit; the message then says 0.
  fit.refusal = "Not enough processes: " + program + " needs " + std::to_string(threadsOnCores(need, 1)) +
                " threads, more than the " + std::to_string(std::max(0L, limit.room())) +
                " that the user's process limit leaves it (" + limitText + ").";
  return fit;
}

std::optional<int> fitThreadsToProcessLimit(const ThreadNeed& need, const std::string& program) {
  const ProcessLimit limit = processLimit();
  const ThreadFit fit = fitThreads(need, limit, usableCoreCount(), program);
  if (!fit.refusal.empty()) {
    std::fprintf(stderr, "%s\n", fit.refusal.c_str());
    std::fflush(stderr);
    return 1;
  }
  if (!limit.enforced) return std::nullopt;
  // On one core LP_NUM_THREADS is capped to 0 rather than 1, which matches threadsOnCores counting
  // no driver pool threads there.
  capParallelWidth(fit.cores);
  // Read as the driver and VTK start their threads, after this.
  capSetting(environmentSetting("LP_NUM_THREADS"), fit.cores > 1 ? fit.cores : 0);
  capSetting(environmentSetting("VTK_SMP_MAX_THREADS"), fit.cores);
  return std::nullopt;
}

}  // namespace tes
