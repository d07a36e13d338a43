#pragma once
// Child processes held to a data limit, for the tests of running out of
// memory: the limit (RLIMIT_DATA, which counts the heap and private
// mappings) is set between fork and exec, so it holds from the child's first
// allocation on, libraries' start-up included, as `ulimit -d` would. A child
// that has not ended within the guard time is killed and reported as hung.
// Children held to a process limit (ulimit -u) run as a user of their own:
// the kernel counts every process of the user against it, and holds root to
// none. Children in a container see a memory limit on their cgroup, in a
// mount namespace of their own; children in a memory cgroup of the test's
// own are held to its limit by the kernel.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Tessura::test {

// A number field of the calling process's /proc/self/status ("VmData:",
// "VmHWM:", "Threads:"); 0 where it is missing.
inline long ownStatusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  return 0;
}

// The data size the calling process has mapped now (VmData), in kB.
inline long mappedDataKb() { return ownStatusField("VmData:"); }

// The most the calling process has held in physical memory (VmHWM), in kB.
inline long residentPeakKb() { return ownStatusField("VmHWM:"); }

// The threads of the calling process now.
inline long threadCount() { return ownStatusField("Threads:"); }

// The address sanitizer maps gigabytes of its own (its shadow, its
// allocator's regions), which a data limit counts, and ends the process
// when one of its mappings is refused instead of failing the allocation:
// under it a data limit tests the sanitizer, not the program.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kDataLimitsReachTheProgram = false;
#else
inline constexpr bool kDataLimitsReachTheProgram = true;
#endif
inline constexpr char kDataLimitsSkipReason[] = "a data limit cannot be tested under the address sanitizer";
// Its shadow and quarantine are the process's anonymous memory, which a
// cgroup's limit counts.
inline constexpr char kCgroupLimitsSkipReason[] =
    "a cgroup's memory limit cannot be tested under the address sanitizer";
// The memory setting (TES_MEMORY_LIMIT_MB) bounds what the process holds
// at start and sets aside beside a run as a cgroup's limit does: under the
// sanitizer its shadow is most of what meets the bound.
inline constexpr char kMemorySettingSkipReason[] =
    "the memory setting's bound cannot be tested under the address sanitizer";

// The most a child process held while it ran, in kB, read from
// /proc/<pid>/status every few milliseconds.
struct MemoryPeaks {
  long data = 0;          // VmData
  long addressSpace = 0;  // VmSize
  long resident = 0;      // VmRSS

  void read(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const auto raise = [&line](const char* name, long& peak) {
      const std::string prefix(name);
      if (line.rfind(prefix, 0) == 0) peak = std::max(peak, std::stol(line.substr(prefix.size())));
    };
    while (std::getline(status, line)) {
      raise("VmData:", data);
      raise("VmSize:", addressSpace);
      raise("VmRSS:", resident);
    }
  }
};

struct LimitedRun {
  bool ended = false;   // false: killed after the guard time
  bool crashed = false;  // ended by a signal
  int exitCode = -1;
  QString output;  // standard output
  QString errors;  // standard error
};

// Where the kernel keeps the memory limit of the calling process's cgroup:
// the mount point of its memory hierarchy (v1's memory controller, or v2),
// the cgroup's path below it and the limit file's name. Only for a
// hierarchy mounted whole (its root at the mount point).
struct MemoryCgroupPlace {
  std::string mountPoint;
  std::string cgroup;
  std::string limitFile;
};

inline std::optional<MemoryCgroupPlace> ownMemoryCgroupPlace() {
  std::ifstream cgroups("/proc/self/cgroup");
  std::string line;
  std::optional<MemoryCgroupPlace> v1, v2;
  while (std::getline(cgroups, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    if (controllers.find(",memory,") != std::string::npos) v1 = MemoryCgroupPlace{"", line.substr(second + 1), "memory.limit_in_bytes"};
    else if (line.rfind("0::", 0) == 0) v2 = MemoryCgroupPlace{"", line.substr(second + 1), "memory.max"};
  }
  std::optional<MemoryCgroupPlace> place = v1 ? v1 : v2;
  if (!place) return std::nullopt;
  std::ifstream mounts("/proc/self/mountinfo");
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, word, type, source, options;
    fields >> id >> parent >> device >> root >> mountPoint;
    while (fields >> word && word != "-") {
    }
    fields >> type >> source >> options;
    const bool memory = v1 ? type == "cgroup" && ("," + options + ",").find(",memory,") != std::string::npos
                           : type == "cgroup2";
    if (!memory || root != "/" || mountPoint.find('\\') != std::string::npos) continue;
    place->mountPoint = mountPoint;
    return place;
  }
  return std::nullopt;
}

// A memory cgroup of the test's own below the calling process's cgroup,
// whose limit the kernel holds the children started in it to (it ends them
// past it, as a container's), removed when it goes. Made where the test
// runs as root with the memory hierarchy mounted whole, the memory
// controller of cgroup v1 or one that v2 gives the cgroups below the test's.
class MemoryCgroup {
 public:
  explicit MemoryCgroup(long long limitBytes) {
    static int made = 0;
    const std::optional<MemoryCgroupPlace> place = geteuid() == 0 ? ownMemoryCgroupPlace() : std::nullopt;
    if (!place) {
      skipReason_ = geteuid() != 0 ? QStringLiteral("a memory cgroup of the test's own is made in the cgroup "
                                                    "hierarchy, which only root may write: a user namespace gives "
                                                    "an ordinary user no cgroup")
                                   : QStringLiteral("no cgroup memory hierarchy mounted whole");
      return;
    }
    const std::string parent = place->mountPoint + (place->cgroup == "/" ? "" : place->cgroup);
    removeLeftOvers(parent);
    folder_ = parent + "/tes-test-" + std::to_string(getpid()) + "-" + std::to_string(++made);
    v1_ = place->limitFile == "memory.limit_in_bytes";
    if (mkdir(folder_.c_str(), 0755) != 0) {
      skipReason_ = QStringLiteral("no cgroup can be made below the test's own (%1)").arg(QString::fromStdString(folder_));
      folder_.clear();
      return;
    }
    std::ofstream limit(folder_ + "/" + place->limitFile);
    limit << limitBytes << std::flush;
    if (!limit)
      skipReason_ = QStringLiteral("the memory controller does not limit the cgroups below the test's own (cgroup "
                                   "v2 gives it only to cgroups without processes)");
  }
  // A cgroup below `parent` named `name`, its charge counted in the
  // parent's; with a limit of its own unless limitBytes is 0. Made after
  // the parent, it goes before it.
  MemoryCgroup(const MemoryCgroup& parent, const std::string& name, long long limitBytes = 0)
      : v1_(parent.v1_), skipReason_(parent.skipReason_) {
    if (!skipReason_.isEmpty()) return;
    // Cgroup v1 counts a child's charge in its parent's only where the
    // hierarchy is on; v2 always does.
    std::ifstream hierarchy(parent.folder_ + "/memory.use_hierarchy");
    int hierarchical = 0;
    if (v1_ && !(hierarchy >> hierarchical && hierarchical == 1)) {
      skipReason_ = QStringLiteral("the memory controller does not count a cgroup's children in its limit "
                                   "(memory.use_hierarchy is not 1)");
      return;
    }
    folder_ = parent.folder_ + "/" + name;
    if (mkdir(folder_.c_str(), 0755) != 0) {
      skipReason_ = QStringLiteral("no cgroup can be made below the test's own (%1)").arg(QString::fromStdString(folder_));
      folder_.clear();
      return;
    }
    if (limitBytes == 0) return;
    std::ofstream limit(folder_ + "/" + limitFile());
    limit << limitBytes << std::flush;
    if (!limit) skipReason_ = QStringLiteral("the memory controller does not limit the cgroups below the test's own");
  }
  ~MemoryCgroup() {
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  MemoryCgroup(const MemoryCgroup&) = delete;
  MemoryCgroup& operator=(const MemoryCgroup&) = delete;

  // Empty where the cgroup was made with its limit.
  const QString& skipReason() const { return skipReason_; }
  // "memory.limit_in_bytes" (v1) or "memory.max" (v2).
  std::string limitFile() const { return v1_ ? "memory.limit_in_bytes" : "memory.max"; }
  // The file a process joins it by.
  std::string processesFile() const { return folder_ + "/cgroup.procs"; }
  // The most it has been charged, in bytes (v1's memory.max_usage_in_bytes,
  // v2's memory.peak); 0 where the kernel does not say.
  long long peakCharge() const {
    std::ifstream peak(folder_ + (v1_ ? "/memory.max_usage_in_bytes" : "/memory.peak"));
    long long bytes = 0;
    return peak >> bytes ? bytes : 0;
  }

 private:
  std::string folder_;
  bool v1_ = true;
  QString skipReason_;

  // The cgroups of test processes that ended before they could remove
  // theirs (none of their children is left in them).
  static void removeLeftOvers(const std::string& parent) {
    const QDir folder(QString::fromStdString(parent));
    for (const QString& name : folder.entryList({QStringLiteral("tes-test-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString pid = name.section(QLatin1Char('-'), 2, 2);
      if (!pid.isEmpty() && !QFileInfo::exists(QStringLiteral("/proc/") + pid))
        rmdir(QFile::encodeName(folder.filePath(name)).constData());
    }
  }
};

// A process of the test's own in `cgroup` holding `bytes` of anonymous
// memory, every page touched, until the object goes: another program
// sharing a limit with the one under test. `holding()` is false where it
// could not join the cgroup or take the memory.
class MemoryHolder {
 public:
  MemoryHolder(const MemoryCgroup& cgroup, long long bytes) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string procs = cgroup.processesFile();
    pid_ = fork();
    if (pid_ == 0) {
      // Only calls that are safe in the child of a process with threads.
      ::close(ready[0]);
      const int joined = ::open(procs.c_str(), O_WRONLY);
      const bool inCgroup = joined >= 0 && ::write(joined, "0", 1) == 1;
      void* memory = inCgroup ? mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                              : MAP_FAILED;
      if (memory == MAP_FAILED) _exit(1);
      for (long long at = 0; at < bytes; at += 4096) static_cast<volatile char*>(memory)[at] = 1;
      if (::write(ready[1], "r", 1) != 1) _exit(1);
      for (;;) pause();
    }
    ::close(ready[1]);
    char answer = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
  }
  ~MemoryHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  MemoryHolder(const MemoryHolder&) = delete;
  MemoryHolder& operator=(const MemoryHolder&) = delete;

  bool holding() const { return holding_; }
  // Whether it still runs: the kernel ends it to make room past the limit.
  bool alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

class DataLimitedProcess : public QProcess {
 public:
  // No limit when limitKb is 0. `resource` is the limit's kind: RLIMIT_AS
  // for an address-space limit, as `ulimit -v` sets it, RLIMIT_FSIZE for
  // the size of the files written, as `ulimit -f` does.
  explicit DataLimitedProcess(long limitKb, int resource = RLIMIT_DATA)
      : limitBytes_(static_cast<rlim_t>(limitKb) * 1024), resource_(resource) {}

  // The child runs as `user` (and its group of the same number), held to a
  // limit of `processLimit` processes and threads of that user as `ulimit
  // -u` sets it (none when 0). Only root may start it so; a child that
  // cannot become the user ends with exit code 127 before exec.
  void runAsUser(uid_t user, long processLimit) {
    user_ = user;
    processLimit_ = static_cast<rlim_t>(processLimit);
  }

  // The child is started by root under a limit of `processLimit` processes
  // and threads (ulimit -u), which holds the user it becomes later.
  void holdToProcessLimit(long processLimit) { processLimit_ = static_cast<rlim_t>(processLimit); }

  // The child runs in a mount namespace of its own in which the memory
  // limit of its cgroup reads `limitBytes`: a tmpfs over the hierarchy's
  // mount point holds the cgroup's folders and the limit file, as a
  // container's would. Root makes it so; an ordinary user's child first
  // enters a user namespace of its own, its user and group mapped to
  // themselves (after exec it has an ordinary user's rights, as in a
  // rootless container). A child that cannot ends with exit code 126
  // before exec.
  void inContainerWithMemoryLimit(const MemoryCgroupPlace& place, long long limitBytes) {
    if (geteuid() != 0) {
      containerUserMap_ = std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1\n";
      containerGroupMap_ = std::to_string(getegid()) + " " + std::to_string(getegid()) + " 1\n";
    }
    containerMountPoint_ = place.mountPoint;
    containerFolders_.clear();
    std::string folder = place.mountPoint;
    std::istringstream parts(place.cgroup);
    std::string part;
    while (std::getline(parts, part, '/')) {
      if (part.empty()) continue;
      folder += "/" + part;
      containerFolders_.push_back(folder);
    }
    containerLimitFile_ = folder + "/" + place.limitFile;
    containerLimitText_ = std::to_string(limitBytes) + "\n";
  }

  // The child joins the memory cgroup (MemoryCgroup::processesFile) before
  // exec: everything the program takes is charged there. A child that
  // cannot join ends with exit code 125 before exec.
  void inMemoryCgroup(const std::string& processesFile) { cgroupProcesses_ = processesFile; }

  // The child may run on one core only (the first the caller may use), as
  // `taskset` would have it: what a program takes by its cores is then the
  // same on every machine.
  void runOnOneCore() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &mine)) continue;
      CPU_ZERO(&oneCore_);
      CPU_SET(cpu, &oneCore_);
      pinned_ = true;
      return;
    }
  }

 protected:
  // In the child, between fork and exec: only async-signal-safe calls.
  void setupChildProcess() override {
    // A signal the test program ignores would stay ignored across exec; the
    // program starts with the default, as from a shell, and must ignore
    // SIGXFSZ itself to outlive a file-size limit.
    signal(SIGXFSZ, SIG_DFL);
    if (pinned_) sched_setaffinity(0, sizeof oneCore_, &oneCore_);
    if (!containerMountPoint_.empty() && !enterContainer()) _exit(126);
    if (!cgroupProcesses_.empty() && !joinCgroup()) _exit(125);
    if (limitBytes_ != 0) {
      const rlimit limit{limitBytes_, limitBytes_};
      setrlimit(resource_, &limit);
    }
    if (processLimit_ != 0) {
      const rlimit processes{processLimit_, processLimit_};
      setrlimit(RLIMIT_NPROC, &processes);
    }
    if (!user_) return;
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(*user_)) != 0 || setuid(*user_) != 0) _exit(127);
  }

 private:
  rlim_t limitBytes_;
  int resource_;
  bool pinned_ = false;
  cpu_set_t oneCore_{};
  std::optional<uid_t> user_;
  rlim_t processLimit_ = 0;
  std::string containerMountPoint_;
  std::vector<std::string> containerFolders_;
  std::string containerLimitFile_;
  std::string containerLimitText_;
  std::string containerUserMap_;  // empty: no user namespace of its own
  std::string containerGroupMap_;
  std::string cgroupProcesses_;

  // Between fork and exec: system calls only. "0" names the writing process.
  bool joinCgroup() {
    const int file = ::open(cgroupProcesses_.c_str(), O_WRONLY);
    if (file < 0) return false;
    const bool written = ::write(file, "0", 1) == 1;
    return ::close(file) == 0 && written;
  }

  // Between fork and exec: system calls only.
  static bool writeWhole(const char* file, const std::string& text) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
  }

  // Between fork and exec: system calls only.
  bool enterContainer() {
    if (!containerUserMap_.empty() &&
        (unshare(CLONE_NEWUSER) != 0 || !writeWhole("/proc/self/setgroups", "deny") ||
         !writeWhole("/proc/self/uid_map", containerUserMap_) || !writeWhole("/proc/self/gid_map", containerGroupMap_)))
      return false;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", containerMountPoint_.c_str(), "tmpfs", 0, nullptr) != 0)
      return false;
    for (const std::string& folder : containerFolders_)
      if (mkdir(folder.c_str(), 0755) != 0) return false;
    const int file = ::open(containerLimitFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    const bool written = ::write(file, containerLimitText_.data(), containerLimitText_.size()) ==
                         static_cast<ssize_t>(containerLimitText_.size());
    return ::close(file) == 0 && written;
  }
};

// Why a test whose child must be a user of its own is skipped for an
// ordinary user. A user namespace of the child's own would give the limit's
// count (the kernel counts a namespace's processes apart), but not the
// program's: it counts its user's processes in /proc, where every process
// of the user shows under the one number such a namespace maps. Only a PID
// namespace whose first process is the program itself would hide them, and
// the children beside it would have to join the same user namespace; the
// machinery makes neither.
inline constexpr char kUserOfItsOwnSkipReason[] =
    "the process limit counts every process of the user: the test starts the program as a user of its own, which "
    "needs root (in a user namespace of an ordinary user's own the program still sees every process of the user, "
    "under the one number the namespace maps)";

// A user number for a child of the tests' own: no account has it and no
// process runs as it, so that a process limit counts only the child's
// processes, not those of other tests running beside it. Empty where the
// test cannot start a child as another user (it does not run as root).
inline std::optional<uid_t> unusedUserId() {
  if (geteuid() != 0) return std::nullopt;
  const auto inUse = [](uid_t user) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      struct stat status {};
      if (stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &status) == 0 && status.st_uid == user)
        return true;
    }
    return false;
  };
  // Far above the numbers of accounts, one range per test process.
  const uid_t first = 3000000000u + static_cast<uid_t>(getpid() % 100000) * 16;
  for (uid_t user = first; user < first + 16; ++user)
    if (getpwuid(user) == nullptr && getgrgid(static_cast<gid_t>(user)) == nullptr && !inUse(user)) return user;
  return std::nullopt;
}

// Processes of `user` running beside a program under test, as the user's
// other programs would: each holds the number of threads it was started
// with until the object goes. `holder` is the tests' thread_holder program
// (TES_THREAD_HOLDER), which other users must be able to reach; one thread
// is a `sleep`.
class UserProcesses {
 public:
  explicit UserProcesses(uid_t user, QString holder = QString()) : user_(user), holder_(std::move(holder)) {}
  ~UserProcesses() { end(count()); }
  UserProcesses(const UserProcesses&) = delete;
  UserProcesses& operator=(const UserProcesses&) = delete;

  // Starts one process holding `threads` threads, held to the user's
  // process limit `processLimit` (none when 0); false where the kernel
  // refused it or its threads.
  bool add(int threads, long processLimit = 0) {
    auto process = std::make_unique<DataLimitedProcess>(0);
    process->runAsUser(user_, processLimit);
    if (threads == 1)
      process->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    else
      process->start(holder_, {QString::number(threads)});
    bool holding = process->waitForStarted();
    if (holding && threads != 1) {
      QByteArray said;
      while (!said.contains('\n') && process->waitForReadyRead(20000)) said += process->readAllStandardOutput();
      holding = said == "holding " + QByteArray::number(threads) + "\n";
    }
    if (!holding) {
      process->kill();
      process->waitForFinished();
      return false;
    }
    processes_.push_back(std::move(process));
    return true;
  }

  // Starts processes of one thread until the kernel refuses the next: the
  // user then holds all that `processLimit` allows. The processes started.
  int fill(long processLimit) {
    int started = 0;
    while (started < processLimit && add(1, processLimit)) ++started;
    return started;
  }

  // Ends the last `count` started: room for as many threads of the user.
  void end(int count) {
    for (; count > 0 && !processes_.empty(); --count) {
      processes_.back()->kill();
      processes_.back()->waitForFinished();
      processes_.pop_back();
    }
  }

  int count() const { return static_cast<int>(processes_.size()); }

 private:
  uid_t user_;
  QString holder_;
  std::vector<std::unique_ptr<DataLimitedProcess>> processes_;
};

// Starts `program` as `user` under a limit of `processLimit` processes and
// threads of that user, in a PID namespace of its own whose /proc shows
// none of the user's other processes: the program's fit at start counts
// none of them and finds room that the kernel, counting them all, does not
// give, as where the user's other programs take it after the fit counted
// it and before the first window. Needs root, unshare and setpriv. End it
// with endWithItsPidNamespace (PidNamespaceEnd), never by killing
// `process` alone: the program outlives unshare (see there).
inline void startUnseeingOthers(DataLimitedProcess& process, const QString& program, uid_t user,
                                long processLimit, const QStringList& arguments = {}) {
  process.holdToProcessLimit(processLimit);
  process.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"),
                            QStringLiteral("--kill-child"), QStringLiteral("setpriv"),
                            QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                    arguments);
}

// The processes whose parent is `parent`, read from /proc.
inline std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isProcess = false;
    const pid_t pid = static_cast<pid_t>(entry.toLongLong(&isProcess));
    if (!isProcess) continue;
    std::ifstream stat("/proc/" + entry.toStdString() + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    std::istringstream after(line.substr(line.rfind(')') + 1));
    std::string state;
    long parentOfEntry = 0;
    if (after >> state >> parentOfEntry && parentOfEntry == parent) children.push_back(pid);
  }
  return children;
}

// Ends a program started by startUnseeingOthers with every process of its
// PID namespace: the namespace's first process (unshare's child) is
// killed, and the kernel kills the rest with it. unshare's --kill-child
// alone does not: the death signal it gives its child is cleared when
// setpriv changes the child's user, so a program whose unshare was killed
// ran on, as a user nobody watches.
inline void endWithItsPidNamespace(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  for (const pid_t first : childrenOf(static_cast<pid_t>(process.processId()))) ::kill(first, SIGKILL);
  // unshare ends with its child; should it not, it is killed too.
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished();
  }
}

// Ends the program's PID namespace when it goes, whatever the test ended
// in: its time out, a failed assertion, an exception.
class PidNamespaceEnd {
 public:
  explicit PidNamespaceEnd(QProcess& process) : process_(process) {}
  ~PidNamespaceEnd() { endWithItsPidNamespace(process_); }
  PidNamespaceEnd(const PidNamespaceEnd&) = delete;
  PidNamespaceEnd& operator=(const PidNamespaceEnd&) = delete;

 private:
  QProcess& process_;
};

// The processes that run as `user` now.
inline std::vector<pid_t> processesOfUser(uid_t user) {
  std::vector<pid_t> processes;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isProcess = false;
    const pid_t pid = static_cast<pid_t>(entry.toLongLong(&isProcess));
    struct stat status {};
    if (isProcess && stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &status) == 0 &&
        status.st_uid == user)
      processes.push_back(pid);
  }
  return processes;
}

// Whether every folder above `path` lets other users pass.
inline bool othersCanPassTo(const QString& path) {
  for (QString above = QFileInfo(path).absolutePath(); !QDir(above).isRoot(); above = QFileInfo(above).absolutePath())
    if (!(QFile::permissions(above) & QFileDevice::ExeOther)) return false;
  return true;
}

// Folders a child running as `user` may write, in `folder` (a folder to be
// made in the test's temporary folder, which is made passable for it): its
// home, its temporary folder and its runtime folder, and the settings that
// name them; none where the folder cannot be made so.
inline QMap<QString, QString> foldersOfUser(const QString& folder, uid_t user) {
  const auto own = [user](const QString& path) {
    return chown(QFile::encodeName(path).constData(), user, static_cast<gid_t>(user)) == 0;
  };
  // The test's own temporary folder may be passed (not read) by the user;
  // the folders above it are not the test's to change.
  const QString temporary = QDir::tempPath();
  if (!QFileInfo(folder).absoluteFilePath().startsWith(temporary + QLatin1Char('/')) || !othersCanPassTo(temporary))
    return {};
  for (QString above = QFileInfo(folder).absolutePath(); above.startsWith(temporary);
       above = QFileInfo(above).absolutePath()) {
    const QFileDevice::Permissions permissions = QFile::permissions(above);
    if (!(permissions & QFileDevice::ExeOther)) QFile::setPermissions(above, permissions | QFileDevice::ExeOther);
  }
  QMap<QString, QString> settings;
  if (!QDir().mkpath(folder) || !own(folder)) return settings;
  for (const char* name : {"home", "tmp", "runtime"}) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (!QDir().mkpath(path) || !own(path) ||
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
      return {};
  }
  settings.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
  settings.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
  settings.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
  settings.insert(QStringLiteral("XDG_CONFIG_HOME"), QString());
  settings.insert(QStringLiteral("XDG_CACHE_HOME"), QString());
  return settings;
}

// A copy of the file in `folder` that `user` owns; its path, empty when it
// cannot be made.
inline QString copyForUser(const QString& file, const QString& folder, uid_t user) {
  const QString copy = folder + QLatin1Char('/') + QFileInfo(file).fileName();
  if (!QFile::copy(file, copy) ||
      chown(QFile::encodeName(copy).constData(), user, static_cast<gid_t>(user)) != 0)
    return QString();
  return copy;
}

// Starts the program in `process` with the settings added to (or, null,
// taken from) the environment; waits at most guardMs. With `peaks`, reads
// the child's memory while it runs.
// The test's environment with the settings added to it, or, where a
// setting's value is null, taken from it.
inline QProcessEnvironment environmentWith(const QMap<QString, QString>& settings) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    if (it.value().isNull())
      environment.remove(it.key());
    else
      environment.insert(it.key(), it.value());
  }
  return environment;
}

inline LimitedRun runStarted(DataLimitedProcess& process, const QString& program, const QStringList& arguments,
                             const QMap<QString, QString>& settings, int guardMs, MemoryPeaks* peaks) {
  process.setProcessEnvironment(environmentWith(settings));
  process.start(program, arguments);
  LimitedRun run;
  bool finished = false;
  if (peaks != nullptr && process.waitForStarted()) {
    QElapsedTimer clock;
    clock.start();
    while (!(finished = process.waitForFinished(5)) && clock.elapsed() < guardMs) peaks->read(process.processId());
  } else {
    finished = process.waitForFinished(guardMs);
  }
  if (!finished) {
    process.kill();
    process.waitForFinished();
  } else {
    run.ended = true;
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
  }
  run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.errors = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

// Runs the program with the settings added to (or, null, taken from) the environment and the
// limit of that kind (kB; 0 for none); waits at most guardMs. With `peaks`,
// reads the child's memory while it runs; with `oneCore`, runs it on one core.
inline LimitedRun runLimited(const QString& program, const QStringList& arguments,
                             const QMap<QString, QString>& settings, int resource, long limitKb,
                             int guardMs = 60000, MemoryPeaks* peaks = nullptr, bool oneCore = false) {
  DataLimitedProcess process(limitKb, resource);
  if (oneCore) process.runOnOneCore();
  return runStarted(process, program, arguments, settings, guardMs, peaks);
}

// Why a child could not enter its container (exit code 126).
inline constexpr char kNoContainerReason[] =
    "no mount namespace of the child's own (it needs root, or for an ordinary user a user namespace of the "
    "child's own, which the system refused)";

// A run in a container (runInContainer, runInMemoryCgroup), or why there can
// be none here.
struct ContainerRun {
  QString skipReason;  // empty where the child ran in the container
  std::string limitFile;  // "memory.max" or "memory.limit_in_bytes"
  LimitedRun run;
  long long peakCharge = 0;  // in a memory cgroup: the most it was charged, in bytes
};

// The same in a container whose memory limit on the child's cgroup is
// `limitBytes` (see DataLimitedProcess::inContainerWithMemoryLimit); a
// reason to skip where the test cannot make one (not root, no memory
// hierarchy mounted whole, no mount namespace of the child's own).
inline ContainerRun runInContainer(const QString& program, const QStringList& arguments,
                                   const QMap<QString, QString>& settings, long long limitBytes, int guardMs = 60000) {
  ContainerRun result;
  const std::optional<MemoryCgroupPlace> place = ownMemoryCgroupPlace();
  if (!place) {
    result.skipReason = QStringLiteral("no cgroup memory hierarchy mounted whole");
    return result;
  }
  result.limitFile = place->limitFile;
  DataLimitedProcess process(0);
  process.inContainerWithMemoryLimit(*place, limitBytes);
  result.run = runStarted(process, program, arguments, settings, guardMs, nullptr);
  if (result.run.ended && result.run.exitCode == 126) result.skipReason = QString::fromLatin1(kNoContainerReason);
  return result;
}

// The same in a memory cgroup of the test's own whose limit of `limitBytes`
// the kernel holds the child to (MemoryCgroup); a reason to skip where the
// test cannot make one.
inline ContainerRun runInMemoryCgroup(const QString& program, const QStringList& arguments,
                                      const QMap<QString, QString>& settings, long long limitBytes,
                                      int guardMs = 60000) {
  ContainerRun result;
  const MemoryCgroup cgroup(limitBytes);
  result.skipReason = cgroup.skipReason();
  if (!result.skipReason.isEmpty()) return result;
  result.limitFile = cgroup.limitFile();
  DataLimitedProcess process(0);
  process.inMemoryCgroup(cgroup.processesFile());
  result.run = runStarted(process, program, arguments, settings, guardMs, nullptr);
  if (result.run.ended && result.run.exitCode == 125)
    result.skipReason = QStringLiteral("the child cannot join a cgroup of the test's own");
  result.peakCharge = cgroup.peakCharge();
  return result;
}

// The same as `user` under a limit of `processLimit` processes and threads
// of that user (ulimit -u).
inline LimitedRun runAsUser(const QString& program, const QStringList& arguments,
                            const QMap<QString, QString>& settings, uid_t user, long processLimit,
                            int guardMs = 60000) {
  DataLimitedProcess process(0);
  process.runAsUser(user, processLimit);
  return runStarted(process, program, arguments, settings, guardMs, nullptr);
}

// The same with a data limit.
inline LimitedRun runDataLimited(const QString& program, const QStringList& arguments,
                                 const QMap<QString, QString>& settings, long limitKb, int guardMs = 60000) {
  return runLimited(program, arguments, settings, RLIMIT_DATA, limitKb, guardMs);
}

}  // namespace Tessura::test
