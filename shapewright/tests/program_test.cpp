// Shapewright as a user starts it: the program on a virtual display of the
// test's own, driven with keys and clicks, under a file-size limit as
// `ulimit -f` sets it, in a container with a memory limit, and under a
// French locale where numbers are typed with a comma. A box's text
// cannot be read from outside: its title, the program's diagnostic (the
// reason the box names) and a screenshot in the build folder show it.
#include "common/testsupport/decimal_comma_locale.h"
#include "common/testsupport/limited_process.h"
#include "common/testsupport/own_display.h"
#include "common/testsupport/refusal_box.h"
#include "common/testsupport/system_message.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using tes::test::OwnDisplay;
using tes::test::ProgramOnDisplay;

// Save, second in the left pane (scrolled to its top), into `design`: a
// compartment without regions is told so first, then the file dialog.
void saveAs(const OwnDisplay& display, ProgramOnDisplay& program, const QString& window, const QString& design) {
  display.xdotool({"mousemove", "--sync", "--window", window, "180", "55", "click", "1"});
  const QString regions = display.waitForWindow(QStringLiteral("No regions defined\\."));
  ASSERT_FALSE(regions.isEmpty()) << program.howItEnded().toStdString();
  display.xdotool({"windowfocus", "--sync", regions});
  display.xdotool({"key", "Return"});
  const QString dialog = display.waitForWindow(QStringLiteral("Save Compartment definition"));
  ASSERT_FALSE(dialog.isEmpty()) << program.howItEnded().toStdString();
  display.xdotool({"windowfocus", "--sync", dialog});
  display.xdotool({"type", "--delay", "20", design});
  display.xdotool({"key", "Return"});
}

// A save whose design file would pass the limit fails in the program's box,
// naming the system's reason; the designer stays open with the design.
TEST(ShapewrightProgram, UnderAFileSizeLimitASaveFailsInItsBoxAndTheDesignerStays) {
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ProgramOnDisplay program(display, QStringLiteral(TES_SHAPEWRIGHT), folder.path(), 16);
  const QString window = display.waitForWindow(QStringLiteral("shapewright"), 60000);
  ASSERT_FALSE(window.isEmpty()) << program.howItEnded().toStdString() << "\n"
                                 << program.errors().toStdString();
  // New Cell, then Save.
  display.xdotool({"mousemove", "--sync", "--window", window, "180", "327", "click", "1"});
  QThread::msleep(1000);
  const QString design = folder.filePath(QStringLiteral("design.geo"));
  saveAs(display, program, window, design);
  if (testing::Test::HasFatalFailure()) return;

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

// Typed under fr_FR.UTF-8 as a French user types: the comma of "1,5" in the
// Size, the group separator of "1,500" in the grid constant and the point of
// "1.5" in the Width (whole cubes) are refused, not read as 15, 1500 um and
// 15; a number in the C form ("2.5") is stored as typed. The saved design
// says which.
TEST(ShapewrightProgram, UnderAFrenchLocaleTypedNumbersAreStoredInTheCFormOrRefused) {
  if (!tes::test::DecimalCommaLocale::isInstalled(tes::test::DecimalCommaLocale::kFrenchName))
    GTEST_SKIP() << tes::test::DecimalCommaLocale::kFrenchMissing;
  OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString french = QString::fromLatin1(tes::test::DecimalCommaLocale::kFrenchName);
  ProgramOnDisplay program(display, QStringLiteral(TES_SHAPEWRIGHT), folder.path(), 0,
                           {{"LANG", french}, {"LC_ALL", french}});
  const QString window = display.waitForWindow(QStringLiteral("shapewright"), 60000);
  ASSERT_FALSE(window.isEmpty()) << program.howItEnded().toStdString() << "\n"
                                 << program.errors().toStdString();
  const auto click = [&](int x, int y, const char* times = "1") {
    display.xdotool({"mousemove", "--sync", "--window", window, QString::number(x), QString::number(y), "click",
                     "--repeat", times, "1"});
    QThread::msleep(300);
  };
  const auto type = [&](const char* text, const char* finish) {
    display.xdotool({"type", "--delay", "50", text});
    display.xdotool({"key", finish});
    QThread::msleep(300);
  };
  const auto wheel = [&](const char* button) {
    display.xdotool({"mousemove", "--sync", "--window", window, "100", "400"});
    for (int i = 0; i < 12; ++i) display.xdotool({"click", button});
    QThread::msleep(500);
  };
  // New Cell; the Width and the grid constant at the top of the left pane.
  click(180, 327);
  click(261, 141, "3");
  type("1.5", "Return");
  click(209, 236, "3");
  type("1,500", "Tab");
  // The cell's fields at the bottom of the pane: the Size of its first
  // protrusion, its relative relaxed volume.
  wheel("5");
  click(293, 572, "3");
  display.xdotool({"type", "--delay", "50", "1,5"});
  display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/shapewright_typed_comma.png"));
  display.xdotool({"key", "Return"});
  click(271, 458, "3");
  type("2.5", "Tab");
  wheel("4");
  const QString design = folder.filePath(QStringLiteral("d.geo"));
  saveAs(display, program, window, design);
  if (testing::Test::HasFatalFailure()) return;

  QString text;
  for (int waited = 0; waited < 10000 && text.isEmpty(); waited += 200) {
    QThread::msleep(200);
    QFile file(design);
    if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
  }
  ASSERT_FALSE(text.isEmpty()) << program.howItEnded().toStdString();
  const auto value = [&text](const char* tag) {
    const QRegularExpression element(QStringLiteral("<%1>([^<]*)</%1>").arg(QString::fromLatin1(tag)));
    return element.match(text).captured(1);
  };
  EXPECT_EQ(value("width"), QStringLiteral("20"));
  EXPECT_NEAR(value("gridConstant").toDouble(), 1e-6, 1e-12);  // metres: 1 um, not 1.5 mm
  EXPECT_EQ(value("radius").toDouble(), 2.0);
  EXPECT_EQ(value("relativeRelaxedVolume").toDouble(), 2.5);
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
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

// Started from a desktop menu, a program's standard error is seen nowhere:
// on a display the refusal above comes in a box too, which the program
// waits for, and it still ends with exit code 1. Under a limit too small
// even for a box it is on standard error alone, at once.
TEST(ShapewrightProgram, InAContainerTooSmallForItsWindowItSaysSoInABoxWhereThereIsRoomForOne) {
  const OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  const Tessura::test::RefusalSeen refused = Tessura::test::refusedInContainerOnDisplay(
      QStringLiteral(TES_SHAPEWRIGHT), display, 60000000LL, QStringLiteral("Tessura Shapewright"),
      QStringLiteral(TES_SCREENSHOT_DIR "/shapewright_refused_in_a_container.png"));
  if (!refused.skipReason.isEmpty()) GTEST_SKIP() << refused.skipReason.toStdString();
  Tessura::test::expectRefusedInABox(refused, QStringLiteral("Shapewright"));

  const Tessura::test::ContainerRun tiny = Tessura::test::runInContainer(
      QStringLiteral(TES_SHAPEWRIGHT), {}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.name()}}, 10000000LL,
      30000);
  ASSERT_TRUE(tiny.run.ended) << "still running after 30 s";
  EXPECT_FALSE(tiny.run.crashed) << tiny.run.errors.toStdString();
  EXPECT_EQ(tiny.run.exitCode, 1);
  EXPECT_TRUE(tiny.run.errors.startsWith(QStringLiteral("Not enough memory: Shapewright needs about ")))
      << tiny.run.errors.toStdString();
}

// An environment setting the designer reads that holds no value its
// declaration takes refuses the start, in a box and on standard error, in
// the words every program gives it, and the program ends with 1.
TEST(ShapewrightProgram, AnEnvironmentSettingOutsideItsDeclarationRefusesTheStartInABox) {
  const OwnDisplay display;
  TES_REQUIRE_OWN_DISPLAY(display);
  const Tessura::test::RefusalSeen refused = Tessura::test::refusedOnDisplay(
      QStringLiteral(TES_SHAPEWRIGHT), display, {{"LP_NUM_THREADS", "4abc"}}, QStringLiteral("Tessura Shapewright"),
      QStringLiteral(TES_SCREENSHOT_DIR "/shapewright_refused_setting.png"));
  Tessura::test::expectRefusedInABoxWith(refused, QLatin1String(Tessura::test::kDriverThreadsRefused));
}

}  // namespace
