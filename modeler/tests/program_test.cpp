// Netwright as a user starts it: the program on a virtual display of the
// test's own, driven with keys, under a file-size limit as `ulimit -f` sets
// it.
#include "common/testsupport/own_display.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tes::test::OwnDisplay;
using tes::test::ProgramOnDisplay;

// A new model larger than the limit is not made: its box names the limit,
// no file stands at the path, and the editor stays open.
TEST(NetwrightProgram, UnderAFileSizeLimitANewModelFailsInItsBoxAndTheEditorStays) {
  OwnDisplay display;
  if (!display.isActive()) GTEST_SKIP() << display.why().toStdString();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ProgramOnDisplay program(display, QStringLiteral(TES_NETWRIGHT), folder.path(), 4096);
  const QString window = display.waitForWindow(QStringLiteral("Tessura Modeler.*"), 60000);
  ASSERT_FALSE(window.isEmpty()) << program.howItEnded().toStdString();
  display.xdotool({"windowfocus", "--sync", window});
  display.xdotool({"key", "ctrl+n"});
  const QString dialog = display.waitForWindow(QStringLiteral("New Model File"));
  ASSERT_FALSE(dialog.isEmpty()) << program.howItEnded().toStdString();
  const QString model = folder.filePath(QStringLiteral("new.dbf"));
  display.xdotool({"windowfocus", "--sync", dialog});
  display.xdotool({"type", "--delay", "20", model});
  display.xdotool({"key", "Return"});

  // The box (titled with the program's name) comes, and the program is
  // still there; nothing stands at the path.
  const QString box = display.waitForWindow(QStringLiteral("netwright"));
  display.screenshot(QStringLiteral(TES_SCREENSHOT_DIR "/netwright_new_model_refused.png"));
  EXPECT_FALSE(box.isEmpty()) << program.howItEnded().toStdString();
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
  EXPECT_FALSE(QFileInfo::exists(model));
  // Answered, the box goes and the editor is still there.
  display.xdotool({"windowfocus", "--sync", box});
  display.xdotool({"key", "Return"});
  EXPECT_TRUE(display.waitForWindow(QStringLiteral("netwright"), 2000).isEmpty());
  EXPECT_FALSE(display.waitForWindow(QStringLiteral("Tessura Modeler.*"), 5000).isEmpty());
  EXPECT_EQ(program.howItEnded().toStdString(), "running");
}

}  // namespace
