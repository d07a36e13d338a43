// The main window's small rules on their own: the step target kept over a new
// time step, and snapshot numbers that never repeat.
#include "tesSimulator/gui/window/snapshot_counter.h"
#include "tesSimulator/gui/window/step_target.h"

#include <gtest/gtest.h>

#include <climits>

namespace Tessura {
namespace {

struct StepTargetCase {
  double oldStep, newStep;
  int target, count, expected;
};

class StepTarget : public testing::TestWithParam<StepTargetCase> {};

TEST_P(StepTarget, KeepsTheSimulatedTimeStillToGo) {
  const StepTargetCase& c = GetParam();
  EXPECT_EQ(convertStepTarget(c.oldStep, c.newStep, c.target, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepTarget,
    testing::Values(StepTargetCase{1.0, 2.0, 10, 4, 7},    // 6 s left: 3 steps of 2 s
                    StepTargetCase{1.0, 0.5, 10, 4, 16},   // 12 steps of 0.5 s
                    StepTargetCase{1.0, 100.0, 10, 4, 5},  // less than one step left: one step
                    StepTargetCase{1.0, 2.0, 0, 0, 0},     // no timed run: unchanged
                    StepTargetCase{1.0, 2.0, 4, 4, 4},     // nothing left: unchanged
                    StepTargetCase{1.0, 1e-300, 10, 4, INT_MAX}));  // capped, never overflowing

TEST(SnapshotCounter, NumbersByWholeSecondsWhileTheyDiffer) {
  SnapshotCounter counter;
  EXPECT_EQ(counter.next("img", 0.0), 0);
  EXPECT_EQ(counter.next("img", 1.0), 1);
  EXPECT_EQ(counter.next("img", 2.0), 2);
  EXPECT_EQ(counter.next("img", 5.7), 5);
}

TEST(SnapshotCounter, StepsShorterThanASecondEachKeepTheirOwnNumber) {
  SnapshotCounter counter;
  std::vector<int> numbers;
  for (double t : {0.0, 0.5, 1.0, 1.5, 2.0}) numbers.push_back(counter.next("img", t));
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4}));
  // Another base name starts again from its time.
  EXPECT_EQ(counter.next("other", 2.0), 2);
}

}  // namespace
}  // namespace Tessura
