// The choice between the worker team and the calling thread alone, driven by
// made-up times: whichever is faster per piece, the caller's work between
// passes included, takes the passes.
#include "tesSimulator/tesRowmap/team_judge.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace tes::rowmapkernels {
namespace {

using Clock = TeamJudge::Clock;
using std::chrono::microseconds;

// Feeds a judge one window after another, each pass of ten pieces taking the
// time its way of running is given; records how each window ran.
class JudgedRun {
 public:
  JudgedRun(microseconds alonePass, microseconds teamPass) : alonePass_(alonePass), teamPass_(teamPass) {}

  void setTimes(microseconds alonePass, microseconds teamPass) {
    alonePass_ = alonePass;
    teamPass_ = teamPass;
  }

  // Whether the machine has a core to spare for the team.
  void setRoom(bool room) { room_ = room; }

  // One pass; answers whether the team ran it.
  bool pass() {
    const bool team = judge_.teamTakes(10, now_, room_);
    now_ += team ? teamPass_ : alonePass_;
    return team;
  }

  // Runs whole windows; answers, per window, whether the team ran it.
  std::vector<bool> windows(int count) {
    std::vector<bool> ran;
    for (int w = 0; w < count; ++w) {
      const bool team = pass();
      for (int p = 1; p < TeamJudge::kWindowPasses; ++p) EXPECT_EQ(pass(), team) << "a window runs one way throughout";
      ran.push_back(team);
    }
    return ran;
  }

  void pause(Clock::duration gap) { now_ += gap; }

 private:
  TeamJudge judge_;
  Clock::time_point now_{};
  microseconds alonePass_, teamPass_;
  bool room_ = true;
};

int countTeam(const std::vector<bool>& ran) {
  int count = 0;
  for (bool team : ran) count += team ? 1 : 0;
  return count;
}

TEST(TeamJudge, AFasterTeamKeepsThePassesWithAWindowAloneNowAndThen) {
  JudgedRun run(microseconds(400), microseconds(150));
  const std::vector<bool> ran = run.windows(2 + 3 * (TeamJudge::kWindowsBetweenChecks + 1));
  // The first window alone gives the reference; then the team, and after every
  // kWindowsBetweenChecks team windows one alone.
  EXPECT_FALSE(ran[0]);
  for (std::size_t w = 1; w < ran.size(); ++w) {
    const bool check = w % (TeamJudge::kWindowsBetweenChecks + 1) == 0;
    EXPECT_EQ(ran[w], !check) << "window " << w;
  }
}

TEST(TeamJudge, ATeamNoFasterThanTheMarginLeavesThePassesAloneForLongerAndLonger) {
  // The team's passes take 96% of the caller's: not enough to keep them.
  JudgedRun run(microseconds(400), microseconds(384));
  const std::vector<bool> ran = run.windows(1 + 2 * TeamJudge::kLongestAloneSpan + 64);
  // Each try of the team is followed by twice as many windows alone: 1, 2, 4, ...
  std::vector<int> aloneRuns;
  int alone = 0;
  for (std::size_t w = 1; w < ran.size(); ++w) {
    if (ran[w]) {
      aloneRuns.push_back(alone);
      alone = 0;
    } else {
      ++alone;
    }
  }
  ASSERT_GE(aloneRuns.size(), 8u);
  EXPECT_EQ(aloneRuns[0], 0);  // the team's first try follows the reference window
  for (std::size_t i = 1; i < aloneRuns.size(); ++i)
    EXPECT_EQ(aloneRuns[i], std::min(1 << (i - 1), TeamJudge::kLongestAloneSpan)) << "try " << i;
  // Most windows, by far, run alone.
  EXPECT_LT(countTeam(ran), 10);
}

TEST(TeamJudge, TheChoiceFollowsTheMachineWhenItChanges) {
  JudgedRun run(microseconds(400), microseconds(150));
  run.windows(20);
  // Other work takes the cores: the team's passes now take twice the caller's.
  run.setTimes(microseconds(400), microseconds(800));
  const std::vector<bool> busy = run.windows(200);
  // The team loses every window it gets: at most one before each span alone.
  EXPECT_LE(countTeam(busy), 9);
  // The cores are free again: the team takes the passes back within the longest span.
  run.setTimes(microseconds(400), microseconds(150));
  const std::vector<bool> idle = run.windows(2 * TeamJudge::kLongestAloneSpan + 40);
  EXPECT_GE(countTeam(std::vector<bool>(idle.end() - 40, idle.end())), 36);
}

TEST(TeamJudge, APauseBetweenPassesCountsAgainstNeitherWay) {
  JudgedRun run(microseconds(400), microseconds(150));
  run.windows(3);  // the reference alone, then two with the team
  // The caller stops for a second in the middle of a team window; counted in,
  // the pause would make the team lose to the reference.
  for (int p = 0; p < 10; ++p) EXPECT_TRUE(run.pass());
  run.pause(std::chrono::seconds(1));
  int team = 0;
  const int passes = 5 * TeamJudge::kWindowPasses;
  for (int p = 0; p < passes; ++p) team += run.pass() ? 1 : 0;
  EXPECT_EQ(team, passes);
}

TEST(TeamJudge, WithoutACoreToSpareTheCallerRunsAloneAndTheTeamResumesWhenOneIsFree) {
  JudgedRun run(microseconds(400), microseconds(150));
  run.windows(4);  // the reference alone, then the team
  // Other work takes every core: no window runs on the team, whatever it won.
  run.setRoom(false);
  EXPECT_EQ(countTeam(run.windows(3 * TeamJudge::kLongestAloneSpan)), 0);
  // A core is free again: the team takes the very next window, not after a
  // wait, as it never lost a window meanwhile.
  run.setRoom(true);
  const std::vector<bool> ran = run.windows(TeamJudge::kWindowsBetweenChecks);
  EXPECT_EQ(countTeam(ran), TeamJudge::kWindowsBetweenChecks);
}

TEST(TeamJudge, AWindowAloneForWantOfRoomOnlyRefreshesTheReference) {
  // The caller alone has become slower (other work shares its memory) while
  // the team had no room; the team, measured against the fresh windows alone,
  // wins, though it would lose against the old reference.
  JudgedRun run(microseconds(400), microseconds(380));
  run.windows(1);
  run.setRoom(false);
  run.setTimes(microseconds(600), microseconds(380));
  run.windows(4);
  run.setRoom(true);
  EXPECT_EQ(countTeam(run.windows(8)), 8);
}

// A judge fed window by window from a script: times(team, k) gives the time
// per pass of the k-th window that runs that way, so a test can slow single
// windows as other work on a shared machine does.
class ScriptedWindows {
 public:
  using Times = std::function<microseconds(bool team, int k)>;
  explicit ScriptedWindows(Times times) : times_(std::move(times)) {}

  // Runs whole windows; answers how many of them the team ran.
  int teamWindows(int count) {
    int team = 0;
    for (int w = 0; w < count; ++w) {
      const bool byTeam = judge_.teamTakes(10, now_);
      const microseconds pass = times_(byTeam, byTeam ? teamCount_++ : aloneCount_++);
      now_ += pass;
      for (int p = 1; p < TeamJudge::kWindowPasses; ++p) {
        EXPECT_EQ(judge_.teamTakes(10, now_), byTeam) << "a window runs one way throughout";
        now_ += pass;
      }
      team += byTeam ? 1 : 0;
    }
    return team;
  }

  void pause(Clock::duration gap) { now_ += gap; }

 private:
  TeamJudge judge_;
  Clock::time_point now_{};
  Times times_;
  int teamCount_ = 0, aloneCount_ = 0;
};

// On a shared machine single windows are slowed or sped up by the others'
// work. A team that is slower on the whole must keep losing the passes: a
// lucky window of the team, or a slow window alone, is no reason to hand it
// the passes for long.
TEST(TeamJudge, SingleLuckyOrUnluckyWindowsDoNotHandTheTeamThePasses) {
  struct Case {
    const char* what;
    ScriptedWindows::Times times;
  };
  const Case cases[] = {
      {"every third window of the team is lucky",
       [](bool team, int k) { return microseconds(team ? (k % 3 == 2 ? 300 : 600) : 400); }},
      {"every fourth window alone is slowed tenfold",
       [](bool team, int k) { return microseconds(team ? 600 : (k % 4 == 3 ? 4000 : 400)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedWindows run(c.times);
    // The team takes 1.5 times the caller's usual time: every window it runs
    // costs a run half a window. At most about one in twenty here.
    EXPECT_LE(run.teamWindows(400), 24);
  }
}

TEST(TeamJudge, AFasterTeamStillWinsAgainstAnOccasionallySlowCaller) {
  // Every fifth window alone is slowed; the team is faster than the caller's
  // usual windows and keeps the passes but for its check windows.
  ScriptedWindows run([](bool team, int k) { return microseconds(team ? 250 : (k % 5 == 4 ? 4000 : 400)); });
  const int windows = 20 * (TeamJudge::kWindowsBetweenChecks + 1);
  EXPECT_GE(run.teamWindows(windows), windows - 22);
}

TEST(TeamJudge, APauseEndsTheWaitAlone) {
  // A busy machine: the team loses until the caller waits the longest span.
  bool busy = true;
  ScriptedWindows run([&](bool team, int) { return microseconds(team ? (busy ? 800 : 150) : 400); });
  run.teamWindows(4 * TeamJudge::kLongestAloneSpan);
  // The caller stops integrating for a while; the machine is free when it goes on.
  busy = false;
  run.pause(std::chrono::seconds(2));
  EXPECT_EQ(run.teamWindows(1), 0);  // alone: a fresh reference after the pause
  EXPECT_EQ(run.teamWindows(10), 10);
}

}  // namespace
}  // namespace tes::rowmapkernels
