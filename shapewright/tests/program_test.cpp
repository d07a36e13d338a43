// Shapewright as a user starts it: the program on a virtual display of the
// test's own, driven with keys and clicks, under a file-size limit as
// `ulimit -f` sets it, and in a container with a memory limit. A box's text
// cannot be read from outside: its title, the program's diagnostic (the
// reason the box names) and a screenshot in the build folder show it.
#include "common/testsupport/limited_process.h"
#include "common/testsupport/own_display.h"
#include "common/testsupport/system_message.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using tes::test::OwnDisplay;
using tes::test::ProgramOnDisplay;

// A save whose design file would pass the limit fails in the program's box,
// naming the system's reason; the designer stays open with the design.
TEST(ShapewrightProgram, UnderAFileSizeLimitASaveFailsInItsBoxAndTheDesignerStays) {
  OwnDisplay display;
  if (!display.isActive()) GTEST_SKIP() << display.why().toStdString();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ProgramOnDisplay program(display, QStringLiteral(TES_SHAPEWRIGHT), folder.path(), 16);
  const QString window = display.waitForWindow(QStringLiteral("shapewright"), 60000);
  ASSERT_FALSE(window.isEmpty()) << program.howItEnded().toStdString();
  // New Cell, then Save, second in the left pane.
  display.xdotool({"mousemove", "--sync", "--window", window, "180", "327", "click", "1"});
  QThread::msleep(1000);
  display.xdotool({"mousemove", "--sync", "--window", window, "180", "55", "click", "1"});
  // An empty compartment has no regions: said first, then the file dialog.
  const QString regions = display.waitForWindow(QStringLiteral("No regions defined\\."));
  ASSERT_FALSE(regions.isEmpty()) << program.howItEnded().toStdString();
  display.xdotool({"windowfocus", "--sync", regions});
  display.xdotool({"key", "Return"});
  const QString dialog = display.waitForWindow(QStringLiteral("Save Compartment definition"));
  ASSERT_FALSE(dialog.isEmpty()) << program.howItEnded().toStdString();
  const QString design = folder.filePath(QStringLiteral("design.geo"));
  display.xdotool({"windowfocus", "--sync", dialog});
  display.xdotool({"type", "--delay", "20", design});
  display.xdotool({"key", "Return"});

  // The program's box comes, and the program is still there; the reason it
  // names is the system's, as the designer's diagnostics say it.
  const QString box = display.waitForWindow(QStringLiteral("Saving failed"));
  display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/shapewright_saving_failed.png"));
  EXPECT_FALSE(box.isEmpty()) << program.howItEnded().toStdString();
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
  EXPECT_TRUE(program.errors().contains(QStringLiteral("cannot write \"") + design + QStringLiteral("\": ") +
                                        tes::test::systemMessage(EFBIG)))
      << program.errors().toStdString();
  // Answered, the box goes and the designer is still there.
  display.xdotool({"windowfocus", "--sync", box});
  display.xdotool({"key", "Return"});
  QThread::msleep(500);
  EXPECT_TRUE(display.waitForWindow(QStringLiteral("Saving failed"), 2000).isEmpty());
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
  EXPECT_FALSE(display.waitForWindow(QStringLiteral("shapewright"), 5000).isEmpty());
}

// Past a container's memory limit the kernel ends the process without a
// word; a limit too small for the designer's window and its 3-D view is counted as physical memory is:
// the program refuses at once, naming it.
TEST(ShapewrightProgram, InAContainerTooSmallForItsWindowItRefusesAtOnceNamingItsMemoryLimit) {
  const Tessura::test::ContainerRun contained = Tessura::test::runInContainer(
      QStringLiteral(TES_SHAPEWRIGHT), {}, {{"QT_QPA_PLATFORM", "offscreen"}}, 60000000LL, 30000);
  if (!contained.skipReason.isEmpty()) GTEST_SKIP() << contained.skipReason.toStdString();
  const Tessura::test::LimitedRun& run = contained.run;
  ASSERT_TRUE(run.ended) << "still running after 30 s";
  EXPECT_FALSE(run.crashed) << run.errors.toStdString();
  EXPECT_EQ(run.exitCode, 1);
  const QRegularExpression refusal(QRegularExpression::anchoredPattern(
      QStringLiteral("Not enough memory: Shapewright needs about \\d+ MB of memory, more than the 60 MB that the "
                     "container's memory limit leaves \\(%1 of the process's cgroup: 60 MB\\)\\.\n")
          .arg(QRegularExpression::escape(QString::fromStdString(contained.limitFile)))));
  EXPECT_TRUE(refusal.match(run.errors).hasMatch()) << run.errors.toStdString();
}

}  // namespace
