// A thread that cannot be started is told, with the system's reason, and
// starts once there is room again: in a child of the test's own running
// as a user of its own under a process limit (ulimit -u) that the child
// fills by itself, so that the kernel refuses every new thread. Without
// root the child cannot become another user and these tests are skipped.
#include "common/thread_start.h"

#include "common/testsupport/limited_process.h"
#include "common/testsupport/regex_literal.h"
#include "common/testsupport/scripted_prompter.h"
#include "common/testsupport/system_message.h"
#include "common/testsupport/user_under_process_limit.h"

#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

}  // namespace
