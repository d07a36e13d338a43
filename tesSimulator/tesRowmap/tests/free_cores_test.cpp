// The cores the worker team may take: only those no other work runs on, from
// counts of runnable tasks as /proc/loadavg gives them.
#include "tesSimulator/tesRowmap/free_cores.h"

#include <gtest/gtest.h>

#include <limits>

namespace tes::rowmapkernels {
namespace {

TEST(FreeCores, TheRunnableCountIsReadFromTheFourthField) {
  struct Case {
    const char* text;
    int runnable;
  };
  const Case cases[] = {
      {"0.50 0.40 0.30 3/250 1234\n", 3},
      {"17.08 16.05 15.52 17/253 27426", 17},
      {"0.00 0.00 0.00 1/80 11206", 1},
      {"1.00  2.00  3.00  12/99 5", 12},  // wider spacing
      {"", -1},
      {"0.50 0.40 0.30", -1},         // no fourth field
      {"0.50 0.40 0.30 /250 1", -1},  // no count
      {"0.50 0.40 0.30 3 250", -1},   // no total after it
      {"0.50 0.40 0.30 x/250 1", -1},
      {"0.50 0.40 0.30 99999999999/250 1", -1},  // too large for a count
  };
  for (const Case& c : cases) EXPECT_EQ(runnableTasksIn(c.text), c.runnable) << '"' << c.text << '"';
}

TEST(FreeCores, TheMachineNowGivesACount) {
  // Where /proc is mounted (every Linux machine these tests run on), this
  // process itself is running while it reads.
  EXPECT_GE(runnableTasksNow(), 1);
}

using Clock = FreeCoreWatch::Clock;

// Eight cores; `own` is this process's caller and waking workers.
TEST(FreeCores, TheTeamTakesOnlyCoresNoOtherWorkUses) {
  struct Case {
    const char* what;
    int runnable, own, spare;
  };
  const Case cases[] = {
      {"an idle machine: all cores but the caller's", 1, 1, 7},
      {"the caller and three awake workers alone", 4, 4, 7},
      {"four other tasks", 5, 1, 3},
      {"seven other tasks: only the caller's core is left", 8, 1, 0},
      {"one busy process per core", 9, 1, 0},
      {"twice as many tasks as cores", 20, 4, 0},
  };
  for (const Case& c : cases) {
    FreeCoreWatch watch(8);
    watch.record(Clock::time_point{}, c.runnable, c.own);
    EXPECT_EQ(watch.spareCores(), c.spare) << c.what;
  }
}

TEST(FreeCores, TheBusiestOfTheLastCountsDecides) {
  FreeCoreWatch watch(8);
  Clock::time_point now{};
  auto count = [&](int runnable) {
    now += FreeCoreWatch::kCountInterval;
    watch.record(now, runnable, 1);
    return watch.spareCores();
  };
  EXPECT_EQ(count(3), 5);
  EXPECT_EQ(count(9), 0);  // the others' work starts
  EXPECT_EQ(count(2), 0);  // a lull of one count is not room
  EXPECT_EQ(count(2), 0);
  EXPECT_EQ(count(2), 6);  // three quiet counts in a row are
}

TEST(FreeCores, ACountIsDueOncePerInterval) {
  FreeCoreWatch watch(4);
  const Clock::time_point start{};
  EXPECT_TRUE(watch.countDue(start));
  watch.record(start, 2, 1);
  EXPECT_FALSE(watch.countDue(start + FreeCoreWatch::kCountInterval / 2));
  EXPECT_TRUE(watch.countDue(start + FreeCoreWatch::kCountInterval));
}

TEST(FreeCores, WithoutACountTheRoomIsNotLimited) {
  FreeCoreWatch watch(4);
  EXPECT_EQ(watch.spareCores(), std::numeric_limits<int>::max());
  watch.record(Clock::time_point{}, 9, 1);
  EXPECT_EQ(watch.spareCores(), 0);
  // The count could not be had (no /proc): the judge alone decides again.
  watch.record(Clock::time_point{} + FreeCoreWatch::kCountInterval, -1, 1);
  EXPECT_EQ(watch.spareCores(), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace tes::rowmapkernels
