// How a program's threads fit under the user's process limit: the most
// cores whose threads fit, and the refusal where one core's do not.
#include "common/process_threads.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runwright's measured need: 6 threads, 3 per core beyond the first, the GL
// driver's two pools from two cores on.
tes::ThreadNeed runwrightLike() {
  tes::ThreadNeed need;
  need.fixed = 6;
  need.perCoreBeyondFirst = 3;
  need.glDriverPools = true;
  return need;
}

TEST(ProcessThreads, TheThreadsOnCoresCountTheDriverPoolsFromTwoCoresOnAndAtMost32Each) {
  tes::ThreadNeed editor;
  editor.fixed = 5;
  const struct {
    tes::ThreadNeed need;
    int cores;
    int threads;
  } cases[] = {
      {runwrightLike(), 1, 6},       {runwrightLike(), 2, 6 + 3 + 4},        {runwrightLike(), 8, 6 + 21 + 16},
      {runwrightLike(), 40, 6 + 117 + 64}, {runwrightLike(), 0, 6},        {editor, 1, 5},
      {editor, 64, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(tes::threadsOnCores(c.need, c.cores), c.threads) << c.cores << " cores";
}

TEST(ProcessThreads, TheMostCoresThatFitAreKeptAndTooFewThreadsForOneCoreAreRefused) {
  const auto limited = [](long limit, long others) {
    tes::ProcessLimit processLimit;
    processLimit.enforced = true;
    processLimit.limit = limit;
    processLimit.takenByOthers = others;
    return processLimit;
  };
  const struct {
    const char* name;
    tes::ProcessLimit limit;
    int usableCores;
    int cores;
    std::string refusal;
  } cases[] = {
      {"not enforced (root, or no limit): every usable core", tes::ProcessLimit{}, 8, 8, ""},
      {"room for all eight cores' threads", limited(43, 0), 8, 8, ""},
      {"one thread short of eight cores", limited(42, 0), 8, 7, ""},
      {"ulimit -u 40", limited(40, 0), 8, 7, ""},
      {"ulimit -u 24", limited(24, 0), 8, 4, ""},
      {"ulimit -u 12: one core, the driver drawing on the calling thread", limited(12, 0), 8, 1, ""},
      {"exactly one core's threads", limited(6, 0), 8, 1, ""},
      {"ulimit -u 24 with 12 taken by the user's other processes", limited(24, 12), 8, 1, ""},
      {"one thread short of one core's",
       limited(5, 0), 8, 0,
       "Not enough processes: Runwright needs 6 threads, more than the 5 that the user's process limit leaves it "
       "(ulimit -u 5)."},
      {"the user's other processes take most",
       limited(24, 20), 8, 0,
       "Not enough processes: Runwright needs 6 threads, more than the 4 that the user's process limit leaves it "
       "(ulimit -u 24, of which the user's other processes and their threads take 20)."},
      {"the user's other processes take more than the limit",
       limited(12, 30), 2, 0,
       "Not enough processes: Runwright needs 6 threads, more than the 0 that the user's process limit leaves it "
       "(ulimit -u 12, of which the user's other processes and their threads take 30)."},
      {"on one usable core the limit's room beyond it is not used", limited(1000, 0), 1, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tes::ThreadFit fit = tes::fitThreads(runwrightLike(), c.limit, c.usableCores, "Runwright");
    EXPECT_EQ(fit.cores, c.cores);
    EXPECT_EQ(fit.refusal, c.refusal);
  }
}

}  // namespace
