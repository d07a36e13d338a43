#pragma once
// Child processes held to a data limit, for the tests of running out of
// memory: the limit (RLIMIT_DATA, which counts the heap and private
// mappings) is set between fork and exec, so it holds from the child's first
// allocation on, libraries' start-up included, as `ulimit -d` would. A child
// that has not ended within the guard time is killed and reported as hung.

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>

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

class DataLimitedProcess : public QProcess {
 public:
  // No limit when limitKb is 0. `resource` is the limit's kind: RLIMIT_AS
  // for an address-space limit, as `ulimit -v` sets it, RLIMIT_FSIZE for
  // the size of the files written, as `ulimit -f` does.
  explicit DataLimitedProcess(long limitKb, int resource = RLIMIT_DATA)
      : limitBytes_(static_cast<rlim_t>(limitKb) * 1024), resource_(resource) {}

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
    if (limitBytes_ == 0) return;
    const rlimit limit{limitBytes_, limitBytes_};
    setrlimit(resource_, &limit);
  }

 private:
  rlim_t limitBytes_;
  int resource_;
  bool pinned_ = false;
  cpu_set_t oneCore_{};
};

// Runs the program with the settings added to (or, null, taken from) the environment and the
// limit of that kind (kB; 0 for none); waits at most guardMs. With `peaks`,
// reads the child's memory while it runs; with `oneCore`, runs it on one core.
inline LimitedRun runLimited(const QString& program, const QStringList& arguments,
                             const QMap<QString, QString>& settings, int resource, long limitKb,
                             int guardMs = 60000, MemoryPeaks* peaks = nullptr, bool oneCore = false) {
  DataLimitedProcess process(limitKb, resource);
  if (oneCore) process.runOnOneCore();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    // A null value takes the setting away.
    if (it.value().isNull())
      environment.remove(it.key());
    else
      environment.insert(it.key(), it.value());
  }
  process.setProcessEnvironment(environment);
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

// The same with a data limit.
inline LimitedRun runDataLimited(const QString& program, const QStringList& arguments,
                                 const QMap<QString, QString>& settings, long limitKb, int guardMs = 60000) {
  return runLimited(program, arguments, settings, RLIMIT_DATA, limitKb, guardMs);
}

}  // namespace Tessura::test
