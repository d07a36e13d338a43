// A thread that cannot be started is told, with the system's reason, and
// starts once there is room again: in a child of the test's own running
// as a user of its own under a process limit (ulimit -u) that the child
// fills by itself, so that the kernel refuses every new thread, or in a
// pids cgroup of the test's own that the child fills. Without root the
// child can do neither and these tests are skipped. The box names the limit
// that was met.
#include "common/thread_start.h"

#include "common/cgroup_levels.h"

#include "common/testsupport/limited_process.h"
#include "common/testsupport/regex_literal.h"
#include "common/testsupport/scripted_prompter.h"
#include "common/testsupport/system_message.h"
#include "common/testsupport/user_under_process_limit.h"

#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kNeedsRoot = Tessura::test::kUserOfItsOwnSkipReason;

using Tessura::test::becomeUserUnderLimit;
using Tessura::test::raiseProcessLimit;

using ThreadStartDeathTest = ::testing::Test;

// Qt leaves a thread it could not start as neither running nor finished;
// the start says why, and the same thread starts once there is room.
TEST_F(ThreadStartDeathTest, AThreadThatCannotStartGivesTheSystemsReasonAndStartsOnceThereIsRoom) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << kNeedsRoot;
  const std::string refused = tes::test::systemMessage(EAGAIN).toStdString();
  EXPECT_EXIT(
      {
        becomeUserUnderLimit(*user, 1);
        std::unique_ptr<QThread> thread(QThread::create([] {}));
        const std::error_code failure = tes::startThread(*thread);
        std::fprintf(stderr, "refused: %s, running %d, finished %d\n", failure.message().c_str(),
                     thread->isRunning(), thread->isFinished());
        raiseProcessLimit();
        const std::error_code again = tes::startThread(*thread);
        thread->wait();
        std::fprintf(stderr, "then: %s, finished %d\n", again ? again.message().c_str() : "started",
                     thread->isFinished());
        std::exit(failure == std::errc::resource_unavailable_try_again && !again ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "refused: " + tes::test::extendedRegexLiteral(refused) + ", running 0, finished 0\nthen: started, finished 1\n");
}

// The box names the action, the user's process limit where the kernel
// holds the process to one, and the system's reason.
TEST_F(ThreadStartDeathTest, TheBoxNamesTheActionTheProcessLimitAndTheSystemsReason) {
  const std::error_code reason = std::make_error_code(std::errc::resource_unavailable_try_again);
  const std::string systemReason = tes::test::systemMessage(EAGAIN).toStdString();
  {
    tes::test::ScriptedPrompter prompter;
    tes::tellThreadStartFailure(QStringLiteral("Export Not Started"), QStringLiteral("The export"), reason);
    ASSERT_EQ(prompter.messages().size(), 1);
    const tes::Prompter::Message& box = prompter.messages().front();
    EXPECT_EQ(box.icon, tes::Prompter::Icon::Critical);
    EXPECT_EQ(box.title.toStdString(), "Export Not Started");
    if (geteuid() == 0) {
      EXPECT_EQ(box.text.toStdString(), "The export could not start: no thread could be started (" + systemReason + ").");
      EXPECT_EQ(box.informativeText.toStdString(), "Nothing was lost. Try again later.");
    }
    EXPECT_TRUE(box.plainText);
  }
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << kNeedsRoot;
  EXPECT_EXIT(
      {
        becomeUserUnderLimit(*user, 1);
        tes::test::ScriptedPrompter prompter;
        tes::tellThreadStartFailure(QStringLiteral("Simulation Not Started"), QStringLiteral("The simulation"),
                                    reason);
        for (const tes::Prompter::Message& box : prompter.messages())
          std::fprintf(stderr, "box [%s] %s|%s\n", qPrintable(box.title), qPrintable(box.text),
                       qPrintable(box.informativeText));
        raiseProcessLimit();  // the leak checker of a sanitizer build starts a thread at exit
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      Tessura::test::threadStartBoxPattern("Simulation Not Started", "The simulation", 1));
}

// A pids cgroup of the test's own below the test's cgroup, removed with
// the object (its processes gone by then); where none can be made, why.
class PidsCgroupOfTheTest {
 public:
  PidsCgroupOfTheTest() {
    const std::vector<tes::CgroupLevel> levels = tes::cgroupLevels("pids");
    if (geteuid() != 0) {
      skipReason_ = "a pids cgroup of the test's own is made by root";
      return;
    }
    if (levels.empty()) {
      skipReason_ = "no pids controller mounted";
      return;
    }
    folder_ = levels.front().folder + "/tes-thread-start-" + std::to_string(getpid());
    if (mkdir(folder_.c_str(), 0755) != 0) {
      skipReason_ = "no cgroup can be made below the test's own (" + folder_ + ")";
      folder_.clear();
      return;
    }
    if (access((folder_ + "/pids.max").c_str(), W_OK) != 0)
      skipReason_ = "the pids controller does not limit the cgroups below the test's own";
  }
  ~PidsCgroupOfTheTest() {
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  PidsCgroupOfTheTest(const PidsCgroupOfTheTest&) = delete;
  PidsCgroupOfTheTest& operator=(const PidsCgroupOfTheTest&) = delete;

  const std::string& skipReason() const { return skipReason_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string skipReason_;
};

bool writeText(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// In a cgroup whose limit on processes and threads the child fills itself,
// as root (whom no process limit holds): the box names the cgroup's limit,
// not the user's.
TEST_F(ThreadStartDeathTest, InAFullPidsCgroupTheBoxNamesItsLimit) {
  const PidsCgroupOfTheTest cgroup;
  if (!cgroup.skipReason().empty()) GTEST_SKIP() << cgroup.skipReason();
  const std::string folder = cgroup.folder();
  EXPECT_EXIT(
      {
        if (!writeText(folder + "/cgroup.procs", std::to_string(getpid()))) {
          std::fprintf(stderr, "test machinery: the child did not join %s\n", folder.c_str());
          std::_Exit(2);
        }
        // Full: as many as the child's threads now.
        const std::optional<std::string> taken = tes::readCgroupFile(folder + "/pids.current");
        if (!taken || !writeText(folder + "/pids.max", *taken)) std::_Exit(3);
        std::unique_ptr<QThread> thread(QThread::create([] {}));
        const std::error_code failure = tes::startThread(*thread);
        tes::test::ScriptedPrompter prompter;
        tes::tellThreadStartFailure(QStringLiteral("Simulation Not Started"), QStringLiteral("The simulation"),
                                    failure);
        for (const tes::Prompter::Message& box : prompter.messages())
          std::fprintf(stderr, "box [%s] %s|%s\n", qPrintable(box.title), qPrintable(box.text),
                       qPrintable(box.informativeText));
        std::fflush(stderr);
        // Room again for the sanitizers' leak check, which starts a thread.
        writeText(folder + "/pids.max", "max");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      tes::test::extendedRegexLiteral(
          "box [Simulation Not Started] The simulation could not start: no thread can be started past the process "
          "limit of the program's cgroup, pids.max ") +
          "[0-9]+" +
          tes::test::extendedRegexLiteral(" (" + tes::test::systemMessage(EAGAIN).toStdString() +
                                          ").|Nothing was lost. Try again once the programs of the cgroup hold fewer "
                                          "processes and threads.") +
          "\n");
}

// The note names the limit the start met: of the user's process limit and
// the limit of the program's cgroup, the one that leaves the process the
// least room; the cgroup's alone only where it is full; neither where none
// holds it (root, no pids.max).
TEST(ThreadStartNote, NamesTheLimitThatLeavesTheProcessTheLeastRoom) {
  const auto user = [](long limit, long others) {
    tes::ProcessLimit held;
    held.enforced = true;
    held.limit = limit;
    held.takenByOthers = others;
    return held;
  };
  const auto cgroup = [](long limit, long taken) {
    tes::CgroupProcessLimit held;
    held.limited = true;
    held.limit = limit;
    held.taken = taken;
    return held;
  };
  const std::string userMet = "no thread can be started past the user's process limit, ulimit -u ";
  const std::string cgroupMet = "no thread can be started past the process limit of the program's cgroup, pids.max ";
  const struct {
    const char* name;
    tes::ThreadStartLimits limits;
    std::string note;
  } cases[] = {
      {"neither", {tes::ProcessLimit(), 30, tes::CgroupProcessLimit()}, "no thread could be started"},
      {"the user's only", {user(60, 20), 40, tes::CgroupProcessLimit()}, userMet + "60"},
      {"the cgroup's only", {tes::ProcessLimit(), 64, cgroup(64, 64)}, cgroupMet + "64"},
      // Far from full: the start failed for another reason (memory).
      {"the cgroup's only, with room", {tes::ProcessLimit(), 64, cgroup(10000, 300)}, "no thread could be started"},
      {"both, the user's full", {user(60, 20), 40, cgroup(1000, 300)}, userMet + "60"},
      {"both, the cgroup's full", {user(4000, 10), 40, cgroup(64, 64)}, cgroupMet + "64"},
      // A thread of another program ended since: the tighter is still named.
      {"both, the cgroup's tighter", {user(100, 50), 40, cgroup(80, 79)}, cgroupMet + "80"},
  };
  for (const auto& c : cases) EXPECT_EQ(tes::threadStartNote(c.limits).toStdString(), c.note) << c.name;
}

}  // namespace
