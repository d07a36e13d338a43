#pragma once
// When the integrator's passes go to its worker team, and when the calling
// thread runs them alone.
#include <algorithm>
#include <chrono>

namespace tes::rowmapkernels {

// Decides from measured time whether the team or the caller alone runs the
// passes. Passes are judged in windows, each timed from the start of its
// first pass to the start of the next window, so a window also holds the
// caller's work between its passes: the team costs there too (it leaves the
// vectors in other cores' caches), and where memory is shared with other
// work or cores are busy, it may save nothing in the passes themselves. The
// team keeps the passes while its windows take at most kKeepShare of the
// time per piece the caller alone took in its last window. When the team
// loses, the caller runs alone for a number of windows that doubles with
// every loss in a row; while the team wins, a window alone now and then keeps
// the comparison current. The first window runs alone, as the reference.
class TeamJudge {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kWindowPasses = 64;
  static constexpr double kKeepShare = 0.95;
  static constexpr int kLongestAloneSpan = 128;  // windows
  static constexpr int kWindowsBetweenChecks = 16;
  static constexpr auto kLongestPause = std::chrono::milliseconds(100);

  // Called at the start of every pass of `pieces` pieces; answers whether
  // the team takes it.
  bool teamTakes(int pieces, Clock::time_point now) {
    // A pause between two passes (the caller stopped integrating) would count
    // against whichever way the window ran: the window starts afresh.
    if (passes_ > 0 && now - last_ > kLongestPause) passes_ = 0;
    if (passes_ == kWindowPasses) {
      closeWindow(now - start_);
      passes_ = 0;
    }
    if (passes_ == 0) {
      start_ = now;
      pieces_ = 0;
    }
    ++passes_;
    pieces_ += pieces;
    last_ = now;
    return team_;
  }

 private:
  void closeWindow(Clock::duration elapsed) {
    perPiece_[team_ ? 1 : 0] = std::chrono::duration<double>(elapsed).count() / static_cast<double>(pieces_);
    if (!team_) {
      team_ = --aloneLeft_ <= 0;
      return;
    }
    if (perPiece_[1] > kKeepShare * perPiece_[0]) {
      team_ = false;
      aloneLeft_ = aloneSpan_;
      aloneSpan_ = std::min(2 * aloneSpan_, kLongestAloneSpan);
      teamWindows_ = 0;
      return;
    }
    aloneSpan_ = 1;
    if (++teamWindows_ == kWindowsBetweenChecks) {
      team_ = false;
      aloneLeft_ = 1;
      teamWindows_ = 0;
    }
  }

  bool team_ = false;  // how the current window runs
  int passes_ = 0;     // in the current window
  long pieces_ = 0;
  Clock::time_point start_{}, last_{};
  double perPiece_[2] = {0.0, 0.0};  // seconds per piece of the last window alone, with the team
  int aloneLeft_ = 1;                // windows alone before the team is tried again
  int aloneSpan_ = 1;                // windows alone after the team's next loss
  int teamWindows_ = 0;              // team windows since the last one alone
};

}  // namespace tes::rowmapkernels
