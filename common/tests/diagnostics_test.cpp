#include "common/diagnostics.h"
#include "common/fatal.h"
#include "common/prompter.h"
#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/regex_literal.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace {

struct Reporter {
  static void report() { TES_ERROR_AT(QStringLiteral("no such table")); }
  static int warn(int value) {
    TES_WARNING_AT(QStringLiteral("value %1").arg(value));
    return value;
  }
};

TEST(Diagnostics, LinesCarryTheFullSignatureOfTheReporter) {
  tes::test::DiagnosticCapture capture;
  Reporter::report();
  Reporter::warn(3);
  ASSERT_EQ(capture.lines().size(), 2);
  EXPECT_EQ(capture.lines().at(0),
            "Error found at static void {anonymous}::Reporter::report(): no such table");
  EXPECT_EQ(capture.lines(QtWarningMsg), QStringList{"Warning at static int {anonymous}::Reporter::warn(int): value 3"});
}

TEST(Diagnostics, QueryErrorGivesStatementThenDriverError) {
  tes::test::DiagnosticCapture capture;
  tes::diag::queryError("select x from y", "no such table: y Unable to execute statement");
  EXPECT_EQ(capture.lines(), (QStringList{"Error during query: select x from y",
                                          "no such table: y Unable to execute statement"}));
}

TEST(Diagnostics, NestedCapturesGiveLinesToTheInnermost) {
  tes::test::DiagnosticCapture outer;
  {
    tes::test::DiagnosticCapture inner;
    tes::diag::line("inner");
    EXPECT_EQ(inner.lines(), QStringList{"inner"});
  }
  tes::diag::line("outer");
  EXPECT_EQ(outer.lines(), QStringList{"outer"});
}

TEST(FatalExitDeathTest, PrintsTheMessageAndExitsWithTheCode) {
  EXPECT_EXIT(tes::fatalExit("Model file is missing.", 255), testing::ExitedWithCode(255), "Model file is missing\\.");
  EXPECT_EXIT(tes::fatalExit("done", 0), testing::ExitedWithCode(0), "done");
}

TEST(FatalExitDeathTest, InstalledReporterSeesTheMessageFirst) {
  EXPECT_EXIT(
      {
        tes::setFatalReporter([](const QString& title, const QString& m) {
          fprintf(stderr, "reported: [%s] %s\n", qPrintable(title), qPrintable(m));
        });
        tes::fatalExit("out of memory", 3);
      },
      testing::ExitedWithCode(3), "out of memory\nreported: \\[\\] out of memory");
}

// Prints each box it is asked to show, with the thread it was shown in.
class PrintingPrompter final : public tes::Prompter {
 public:
  PrintingPrompter() { install(this); }
  ~PrintingPrompter() override { install(nullptr); }
  int ask(const Message& message) override {
    const bool mainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    fprintf(stderr, "box %s [%s] %s%s in the %s thread\n", message.icon == Icon::Critical ? "critical" : "other",
            qPrintable(message.title), qPrintable(message.text), message.plainText ? " (plain)" : "",
            mainThread ? "application's" : "other");
    return Ok;
  }
  QString openFileName(const FileRequest&) override { return {}; }
  QString saveFileName(const FileRequest&) override { return {}; }
  QString existingDirectory(const FileRequest&) override { return {}; }
};

// The programs' box: the exit's title or the program's, plain text, shown in
// the application's thread also for an exit in another thread.
TEST(FatalExitDeathTest, TheProgramsShowTheMessageInACriticalBox) {
  EXPECT_EXIT(
      {
        PrintingPrompter prompter;
        tes::reportFatalExitsInBoxes(QStringLiteral("Program"));
        tes::fatalExit(QStringLiteral("Cannot go on"), QStringLiteral("file <a.geo> is damaged"), 255);
      },
      testing::ExitedWithCode(255),
      "box critical \\[Cannot go on\\] file <a.geo> is damaged \\(plain\\) in the application's thread");
  EXPECT_EXIT(
      {
        PrintingPrompter prompter;
        tes::reportFatalExitsInBoxes(QStringLiteral("Program"));
        tes::fatalExit(QStringLiteral("out of memory"), 1);
      },
      testing::ExitedWithCode(1), "box critical \\[Program\\] out of memory \\(plain\\) in the application's thread");
  EXPECT_EXIT(
      {
        PrintingPrompter prompter;
        tes::reportFatalExitsInBoxes(QStringLiteral("Program"));
        std::unique_ptr<QThread> worker(QThread::create([] { tes::fatalExit(QStringLiteral("from a worker"), 4); }));
        worker->start();
        // The box comes to the application's event loop.
        QCoreApplication::exec();
      },
      testing::ExitedWithCode(4), "box critical \\[Program\\] from a worker \\(plain\\) in the application's thread");
}

using tes::test::extendedRegexLiteral;

// An exception of any type that reaches the event loop (VTK's thread pool throws when
// it cannot start a thread) ends the program with its text and exit code 1
// in the box, not with the signal of std::terminate; a thread that could
// not be started is named so, with the user's process limit where the
// kernel holds the process to one.
TEST(FatalExitDeathTest, AnExceptionThatReachesTheEventLoopEndsInTheBoxWithExitCodeOne) {
  const char* const threadNote =
      " \\((no thread could be started|no thread can be started past the user's process limit, ulimit -u [0-9]+)\\)";
  const struct {
    std::function<void()> fail;
    std::string shown;  // a regular expression
  } cases[] = {
      {[] { throw std::runtime_error("pthread_create has failed: Resource temporarily unavailable"); },
       std::string("box critical \\[Program\\] Shapewright cannot go on: pthread_create has failed: Resource "
                   "temporarily unavailable") +
           threadNote + "\\. \\(plain\\)"},
      // The system names its reason in the user's language.
      {[] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread"); },
       "box critical \\[Program\\] Shapewright cannot go on: thread: " +
           extendedRegexLiteral(std::make_error_code(std::errc::resource_unavailable_try_again).message()) +
           threadNote + "\\. \\(plain\\)"},
      {[] { throw std::logic_error("a state the window cannot show"); },
       "box critical \\[Program\\] Shapewright cannot go on: a state the window cannot show\\. \\(plain\\)"},
      // A library's own type, no std::exception: std::terminate's SIGABRT
      // before.
      {[] { throw 42; },
       "box critical \\[Program\\] Shapewright cannot go on: a failure of an unknown kind\\. \\(plain\\)"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          PrintingPrompter prompter;
          tes::reportFatalExitsInBoxes(QStringLiteral("Program"));
          QTimer::singleShot(0, c.fail);
          tes::execOrFatalExit(QStringLiteral("Shapewright"));
        },
        testing::ExitedWithCode(1), c.shown);
  }
}

}  // namespace
