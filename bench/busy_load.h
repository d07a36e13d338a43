#pragma once
// Processes that keep cores busy for as long as the object lives: the
// benchmarks' stand-in for the other jobs on a shared workstation or cluster
// node, so that a run's behaviour under load is measured, not hoped for.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

class BusyLoad {
 public:
  explicit BusyLoad(int processes) {
    for (int i = 0; i < processes; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        // Ends with the bench, however the bench ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1) _exit(0);
        // The child only counts; it never returns into the parent's code.
        volatile unsigned long count = 0;
        for (;;) count = count + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~BusyLoad() {
    for (pid_t pid : children_) kill(pid, SIGKILL);
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

  int size() const { return static_cast<int>(children_.size()); }

 private:
  std::vector<pid_t> children_;
};

// The four times of one setting: on one thread and on the default number of
// threads, each with the machine as it is and with one busy process per core.
struct LoadComparison {
  double oneIdle = 0.0, defaultIdle = 0.0, oneBusy = 0.0, defaultBusy = 0.0;
};

// run(threads) times one run with at most `threads` threads (0: the default).
template <typename Run>
LoadComparison compareUnderLoad(int busyProcesses, Run&& run) {
  LoadComparison times;
  times.oneIdle = run(1);
  times.defaultIdle = run(0);
  {
    const BusyLoad load(busyProcesses);
    times.oneBusy = run(1);
    times.defaultBusy = run(0);
  }
  return times;
}
