// The choice between the worker team and the calling thread alone, driven by
// made-up times: whichever is faster per piece, the caller's work between
// passes included, takes the passes.
#include "tesSimulator/tesRowmap/team_judge.h"

#include <gtest/gtest.h>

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

  // One pass; answers whether the team ran it.
  bool pass() {
    const bool team = judge_.teamTakes(10, now_);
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

}  // namespace
}  // namespace tes::rowmapkernels
