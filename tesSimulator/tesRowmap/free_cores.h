#pragma once
// How many of the machine's cores no other work is running on, so that the
// worker team takes only cores that would otherwise stay unused.
#include <chrono>
#include <string_view>

namespace tes::rowmapkernels {

// The number of tasks running or waiting for a core on the whole machine, as
// the fourth field of /proc/loadavg gives it ("0.50 0.40 0.30 3/250 1234"
// gives 3); -1 when the text holds no such count.
int runnableTasksIn(std::string_view loadavg);

// On a machine whose cores are all busy, extra threads only take turns with
// the others' work: a worker descheduled while the caller waits for it costs
// the caller its turn, and the whole run loses even where the passes
// themselves seem to gain. So the team takes, besides the caller's core, only
// cores that nobody else uses. Counts of runnable tasks change from one
// moment to the next; the smallest room of the last few counts is taken, so a
// short lull in the others' work does not hand the team cores it would soon
// have to share.
class FreeCoreWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kCountInterval = std::chrono::milliseconds(10);
  static constexpr int kCounts = 3;

  explicit FreeCoreWatch(int cores) : cores_(cores) {}

  // Whether a fresh count is due at `now`.
  bool countDue(Clock::time_point now) const { return !counted_ || now - lastCount_ >= kCountInterval; }

  // A count of the runnable tasks on the machine, `own` of them this
  // process's (its caller and the workers not asleep); a negative count
  // (no count to be had) leaves the room unlimited.
  void record(Clock::time_point now, int runnable, int own);

  // How many workers may join the caller without sharing a core.
  int spareCores() const;

 private:
  int cores_;
  bool counted_ = false;
  bool known_ = true;  // false once a count could not be had: no limit then
  Clock::time_point lastCount_{};
  int others_[kCounts] = {};  // runnable tasks of other processes, by turns
  int recorded_ = 0;
};

// The runnable tasks on the machine now, from /proc/loadavg; -1 when it
// cannot be read.
int runnableTasksNow();

}  // namespace tes::rowmapkernels
