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
// work or cores are busy, it may save nothing in the passes themselves.
//
// On a shared machine a window's time follows the other work more than the
// way it ran: one window alone may take ten times the next. So the team is
// measured against the median of the last three windows alone, which one
// window slowed (or sped up) by the others' work does not move, and one
// lucky window of the team only halves the time it must wait for its next
// try, so a team that loses on the whole cannot win the passes back by
// chance. The team keeps the passes while its windows take at most
// kKeepShare of that reference per piece. When it loses, the caller runs
// alone for a number of windows that doubles with every loss in a row (up to
// kLongestAloneSpan); while the team wins, a window alone now and then keeps
// the reference current. A pause (the caller stopped integrating) ends a
// span alone early: the machine may have changed meanwhile. The first window
// runs alone, as the reference. Where other work leaves no core to spare, a
// window the team would get runs alone: it is no loss of the team's, only a
// fresh reference.
class TeamJudge {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kWindowPasses = 64;
  static constexpr double kKeepShare = 0.95;
  static constexpr int kLongestAloneSpan = 64;  // windows
  static constexpr int kWindowsBetweenChecks = 16;
  static constexpr auto kLongestPause = std::chrono::milliseconds(100);

  // Called at the start of every pass of `pieces` pieces; answers whether
  // the team takes it. With teamHasRoom false when a window starts (the
  // machine has no core to spare), a window the team was to run runs alone;
  // it only refreshes the reference, and the team runs the next window that
  // has room.
  bool teamTakes(int pieces, Clock::time_point now, bool teamHasRoom = true) {
    // A pause between two passes would count against whichever way the
    // window ran: the window starts afresh.
    if (passes_ > 0 && now - last_ > kLongestPause) {
      passes_ = 0;
      if (!team_) aloneLeft_ = std::min(aloneLeft_, 1);
    }
    if (passes_ == kWindowPasses) {
      closeWindow(now - start_);
      passes_ = 0;
    }
    if (passes_ == 0) {
      start_ = now;
      pieces_ = 0;
      byTeam_ = team_ && teamHasRoom;
    }
    ++passes_;
    pieces_ += pieces;
    last_ = now;
    return byTeam_;
  }

 private:
  void closeWindow(Clock::duration elapsed) {
    const double perPiece = std::chrono::duration<double>(elapsed).count() / static_cast<double>(pieces_);
    if (!byTeam_) {
      recordAlone(perPiece);
      if (team_)
        teamWindows_ = 0;  // the reference is fresh
      else
        team_ = --aloneLeft_ <= 0;
      return;
    }
    if (perPiece > kKeepShare * aloneReference()) {
      team_ = false;
      aloneLeft_ = aloneSpan_;
      aloneSpan_ = std::min(2 * aloneSpan_, kLongestAloneSpan);
      teamWindows_ = 0;
      return;
    }
    aloneSpan_ = std::max(aloneSpan_ / 2, 1);
    if (++teamWindows_ == kWindowsBetweenChecks) {
      team_ = false;
      aloneLeft_ = 1;
      teamWindows_ = 0;
    }
  }

  void recordAlone(double perPiece) {
    alone_[aloneCount_ % kReferenceWindows] = perPiece;
    ++aloneCount_;
  }

  // The median of the last three windows alone; at the start, of fewer, the
  // lower middle one (the faster of two), so that the team must beat the
  // caller at its better.
  double aloneReference() const {
    const double a = alone_[0], b = alone_[1], c = alone_[2];
    switch (std::min(aloneCount_, kReferenceWindows)) {
      case 0: return 0.0;  // not reached: the first window runs alone
      case 1: return a;
      case 2: return std::min(a, b);
      default: return std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
  }

  static constexpr int kReferenceWindows = 3;

  bool team_ = false;    // whether the judge gives the team the current window
  bool byTeam_ = false;  // how the current window runs: alone too where the machine had no room
  int passes_ = 0;     // in the current window
  long pieces_ = 0;
  Clock::time_point start_{}, last_{};
  double alone_[kReferenceWindows] = {};  // seconds per piece of the last windows alone, by turns
  int aloneCount_ = 0;
  int aloneLeft_ = 1;    // windows alone before the team is tried again
  int aloneSpan_ = 1;    // windows alone after the team's next loss
  int teamWindows_ = 0;  // team windows since the last one alone
};

}  // namespace tes::rowmapkernels
