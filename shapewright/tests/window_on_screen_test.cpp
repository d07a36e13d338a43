// Shapewright's window opens inside the screen's free area on the smallest
// screen the program is made for, 1280 x 800, empty and with a design of two
// cells loaded. Registered a second time to run on such a screen under Xvfb.
#include "common/testsupport/screen_check.h"
#include "common/testsupport/scripted_prompter.h"
#include "shapewright/shapewright_widget.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ShapewrightWindowOnScreen, OpensInsideTheScreenEmptyAndWithALoadedDesign) {
  if (!tes::test::smallestScreenHere()) GTEST_SKIP() << "needs a screen of at least 1280 x 800";
  tes::test::ScriptedPrompter prompter;
  ShapewrightWidget window(nullptr);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(tes::test::outsideOfScreen(window).toStdString(), "");
  // Left at the size it asks for where that fits.
  EXPECT_EQ(window.size(), QSize(800, 600));

  prompter.answerFiles({QStringLiteral(TES_TEST_SOURCE_DIR "/../../examples/two_cells.geo")});
  QMetaObject::invokeMethod(&window, "loadModel");
  QCoreApplication::processEvents();
  EXPECT_EQ(tes::test::outsideOfScreen(window).toStdString(), "");
}

}  // namespace
