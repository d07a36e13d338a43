// How a program's threads fit under the user's process limit: the most
// cores whose threads fit, and the refusal where one core's do not.
#include "common/process_threads.h"

#include "common/testsupport/limited_process.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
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

// What a child of the test wrote to standard error and its exit code.
struct ChildEnd {
  std::string errors;
  int exitCode = -1;
};

// Fits `need` as a program's main does, in a child of the test that
// becomes `user` under a process limit of `limit`. A plain fork: a death
// test's child would run the test anew, programs it starts included.
ChildEnd fitAsUser(const tes::ThreadNeed& need, uid_t user, rlim_t limit) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDERR_FILENO);
    const rlimit processes{limit, limit};
    if (setrlimit(RLIMIT_NPROC, &processes) != 0 || setgroups(0, nullptr) != 0 ||
        setgid(static_cast<gid_t>(user)) != 0 || setuid(user) != 0)
      _exit(90);
    std::fprintf(stderr, "taken by others %ld\n", tes::processLimit().takenByOthers);
    const int code = tes::fitThreadsToProcessLimit(need, "Runwright").value_or(0);
    std::fflush(stderr);
    _exit(code);
  }
  close(pipeEnds[1]);
  ChildEnd end;
  char buffer[512];
  for (ssize_t read = 0; (read = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) end.errors.append(buffer, read);
  close(pipeEnds[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  return end;
}

// The user's other programs hold threads when a program starts: the
// fitting counts every one of them, not their processes only, against the
// limit. Two such programs hold 7 threads of the user; a child of the
// test becomes that user under the limit and fits Runwright's need as the
// program does at start.
TEST(ProcessThreads, TheThreadsOfTheUsersOtherProcessesAreCountedAtStart) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  if (!Tessura::test::othersCanPassTo(QStringLiteral(TES_THREAD_HOLDER)))
    GTEST_SKIP() << "the thread holder cannot be reached by another user";
  Tessura::test::UserProcesses others(*user, QStringLiteral(TES_THREAD_HOLDER));
  ASSERT_TRUE(others.add(4));
  ASSERT_TRUE(others.add(3));
  // Room for one core's six threads beside the others' seven: it starts.
  const ChildEnd fits = fitAsUser(runwrightLike(), *user, 13);
  EXPECT_EQ(fits.exitCode, 0);
  EXPECT_EQ(fits.errors, "taken by others 7\n");
  const ChildEnd refused = fitAsUser(runwrightLike(), *user, 12);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.errors,
            "taken by others 7\nNot enough processes: Runwright needs 6 threads, more than the 5 that the user's "
            "process limit leaves it (ulimit -u 12, of which the user's other processes and their threads take 7).\n");
}

// The tests that fill the user's limit start a program in a PID namespace
// of its own (startUnseeingOthers). However its test ends, nothing of the
// program is left running: its whole namespace ends with it.
TEST(UnseeingOthers, AProgramEndedWithItsTestLeavesNoProcessOfItsUser) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  const auto waitUntil = [](const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) usleep(10000);
    return done();
  };
  {
    Tessura::test::DataLimitedProcess process(0);
    const Tessura::test::PidNamespaceEnd ended(process);
    Tessura::test::startUnseeingOthers(process, QStringLiteral("sleep"), *user, 0, {QStringLiteral("600")});
    ASSERT_TRUE(process.waitForStarted()) << "test machinery: unshare did not start";
    ASSERT_TRUE(waitUntil([&] { return !Tessura::test::processesOfUser(*user).empty(); }))
        << "test machinery: the program never ran as the user";
  }
  EXPECT_TRUE(waitUntil([&] { return Tessura::test::processesOfUser(*user).empty(); }))
      << Tessura::test::processesOfUser(*user).size() << " processes of the user left running";
}

}  // namespace
