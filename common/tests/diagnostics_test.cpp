#include "common/diagnostics.h"
#include "common/fatal.h"
#include "common/testsupport/diagnostic_capture.h"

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
        tes::setFatalReporter([](const QString& m) { fprintf(stderr, "reported: %s\n", qPrintable(m)); });
        tes::fatalExit("out of memory", 3);
      },
      testing::ExitedWithCode(3), "out of memory\nreported: out of memory");
}

}  // namespace
