// How a program's threads fit under the user's process limit: the most
// cores whose threads fit, and the refusal where one core's do not; the
// limit of the cgroup on its processes and threads, read from its files.
#include "common/process_threads.h"

#include "common/testsupport/limited_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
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

namespace {

// Files of a tree standing for "/", by their path under its root.
using Tree = std::map<std::string, std::string>;

bool makeTree(const QString& root, const Tree& tree) {
  for (const auto& [path, text] : tree) {
    const QString at = root + QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(at).path())) return false;
    QFile file(at);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0)
      return false;
  }
  return true;
}

constexpr char kV1PidsMount[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime shared:5 - cgroup cgroup rw,cpu\n"
    "37 32 0:34 / /sys/fs/cgroup/pids rw,relatime shared:10 - cgroup cgroup rw,pids\n";
constexpr char kV2Mount[] = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                            "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
                            "rw,nsdelegate\n";
// A container's mount shows its own cgroup as the root.
constexpr char kV2ContainerMount[] = "30 23 0:26 /box /sys/fs/cgroup ro,nosuid shared:4 - cgroup2 cgroup2 rw\n";

}  // namespace

// The limit on the cgroup's processes and threads, read from the tree: the
// level that leaves the process the least room, the process's own cgroup
// or an ancestor, in either version; "max", missing or unreadable files
// set none.
TEST(CgroupProcessLimit, IsTheLevelWithTheLeastRoomInEitherVersion) {
  const struct {
    const char* name;
    Tree tree;
    bool limited;
    long limit;
    long taken;
  } cases[] = {
      {"v1, on the process's cgroup",
       {{"/proc/self/cgroup", "9:pids:/user.slice/app\n4:cpu:/\n"},
        {"/proc/self/mountinfo", kV1PidsMount},
        {"/sys/fs/cgroup/pids/user.slice/app/pids.max", "60\n"},
        {"/sys/fs/cgroup/pids/user.slice/app/pids.current", "42\n"},
        {"/sys/fs/cgroup/pids/user.slice/pids.max", "max\n"},
        {"/sys/fs/cgroup/pids/user.slice/pids.current", "300\n"}},
       true, 60, 42},
      {"v2, an ancestor with less room",
       {{"/proc/self/cgroup", "0::/user.slice/app\n"},
        {"/proc/self/mountinfo", kV2Mount},
        {"/sys/fs/cgroup/user.slice/app/pids.max", "100\n"},
        {"/sys/fs/cgroup/user.slice/app/pids.current", "10\n"},
        {"/sys/fs/cgroup/user.slice/pids.max", "500\n"},
        {"/sys/fs/cgroup/user.slice/pids.current", "495\n"}},
       true, 500, 495},
      {"v2 in a container whose mount shows its cgroup as the root",
       {{"/proc/self/cgroup", "0::/box/job\n"},
        {"/proc/self/mountinfo", kV2ContainerMount},
        {"/sys/fs/cgroup/job/pids.max", "max\n"},
        {"/sys/fs/cgroup/job/pids.current", "7\n"},
        {"/sys/fs/cgroup/pids.max", "32\n"},
        {"/sys/fs/cgroup/pids.current", "30\n"}},
       true, 32, 30},
      {"no level sets a number",
       {{"/proc/self/cgroup", "0::/user.slice/app\n"},
        {"/proc/self/mountinfo", kV2Mount},
        {"/sys/fs/cgroup/user.slice/app/pids.max", "max\n"},
        {"/sys/fs/cgroup/user.slice/app/pids.current", "10\n"}},
       false, 0, 0},
      {"a limit without its count, and a count without a number",
       {{"/proc/self/cgroup", "9:pids:/app\n"},
        {"/proc/self/mountinfo", kV1PidsMount},
        {"/sys/fs/cgroup/pids/app/pids.max", "60\n"},
        {"/sys/fs/cgroup/pids/pids.max", "70\n"},
        {"/sys/fs/cgroup/pids/pids.current", "many\n"}},
       false, 0, 0},
      {"no pids hierarchy mounted",
       {{"/proc/self/cgroup", "9:pids:/app\n"},
        {"/proc/self/mountinfo", "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"},
        {"/sys/fs/cgroup/pids/app/pids.max", "60\n"},
        {"/sys/fs/cgroup/pids/app/pids.current", "60\n"}},
       false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(makeTree(root.path(), c.tree));
    const tes::CgroupProcessLimit read = tes::cgroupProcessLimit(root.path().toStdString());
    EXPECT_EQ(read.limited, c.limited);
    if (!c.limited) continue;
    EXPECT_EQ(read.limit, c.limit);
    EXPECT_EQ(read.taken, c.taken);
  }
}
