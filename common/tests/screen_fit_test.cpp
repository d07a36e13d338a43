/*
 * Checks how windows are brought inside the available screen area. A table tests the calculation
 * on plain rectangles; the fixture then tests the calls that size and place a real QDialog. Those
 * read the area from a replaceable source shared by the whole process, which the fixture sets
 * before each test and clears after it.
 */
#include "common/widgets/screen_fit.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(FitIntoArea, KeepsWhatFitsAndBringsTheRestInside) {
  struct Case {
    const char* what;
    QRect frame;
    QRect area;
    // A case written {} gives a default QSize, which is invalid (-1 x -1) and stands for no
    // minimum.
    QSize minimum;
    QRect fitted;
  };
  // Size is settled before position. For {900, 600, 600, 400} the size fits, but 900 + 600 passes
  // 1280 and 600 + 400 passes 800, so the corner moves to 1280 - 600 = 680 and 800 - 400 = 400.
  const QRect screen(0, 0, 1280, 800);
  const QList<Case> cases = {
      {"fits: left as asked", {100, 50, 1000, 700}, screen, {}, {100, 50, 1000, 700}},
      {"as large as the area", {0, 0, 1280, 800}, screen, {}, {0, 0, 1280, 800}},
      {"taller than the area: as tall as it", {100, 0, 1000, 1000}, screen, {}, {100, 0, 1000, 800}},
      {"centred 50 above the middle of an equal screen", {0, -50, 1280, 800}, screen, {}, {0, 0, 1280, 800}},
      {"larger both ways, above and left", {-80, -50, 1440, 900}, screen, {}, {0, 0, 1280, 800}},
      {"past the right and bottom edges: moved back", {900, 600, 600, 400}, screen, {}, {680, 400, 600, 400}},
      {"area below a top panel", {200, 0, 600, 400}, {0, 30, 1280, 770}, {}, {200, 30, 600, 400}},
      {"second screen to the right", {100, 100, 600, 400}, {1280, 0, 1920, 1200}, {}, {1280, 100, 600, 400}},
      {"minimum above the area: top left kept inside", {-20, -20, 1000, 1000}, screen, {1000, 900}, {0, 0, 1000, 900}},
      {"minimum within the area: shrinks to the area", {0, 0, 1000, 1000}, screen, {500, 700}, {0, 0, 1000, 800}},
      {"smaller than its minimum: left as asked", {0, 0, 300, 200}, screen, {500, 400}, {0, 0, 300, 200}},
      {"no area: unchanged", {0, -50, 1440, 900}, QRect(), {}, {0, -50, 1440, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tes::fitIntoArea(c.frame, c.area, c.minimum), c.fitted);
  }
}

// A window on a fixed 1280 x 800 area.
class WindowInsideScreen : public ::testing::Test {
 protected:
  void SetUp() override { tes::setAvailableAreaSource([] { return QRect(0, 0, 1280, 800); }); }
  // An empty source takes the fixed area out again, so it does not reach tests outside this
  // fixture.
  void TearDown() override { tes::setAvailableAreaSource({}); }
};

TEST_F(WindowInsideScreen, ResizeKeepsWhatFitsAndLeavesAnUnplacedWindowWhereItIs) {
  QDialog dialog;
  tes::resizeInsideScreen(&dialog, QSize(600, 400));
  EXPECT_EQ(dialog.size(), QSize(600, 400));
  // Only the height is cut, from 1000 to 800; the width already fits.
  tes::resizeInsideScreen(&dialog, QSize(1000, 1000));
  EXPECT_EQ(dialog.size(), QSize(1000, 800));
  // Not placed yet: the window system (or the dialog's parent) places it.
  EXPECT_FALSE(dialog.testAttribute(Qt::WA_Moved));
}

TEST_F(WindowInsideScreen, PlacedWindowsComeInside) {
  QDialog dialog;
  tes::placeInsideScreen(&dialog, QSize(1280, 800), QPoint(0, -50));
  EXPECT_EQ(dialog.pos(), QPoint(0, 0));
  EXPECT_EQ(dialog.size(), QSize(1280, 800));
  // Moved past the corner: it comes back in at its own size.
  dialog.resize(600, 400);
  // An explicit move marks the window as placed, so its position may now be corrected.
  dialog.move(1000, 700);
  tes::keepInsideScreen(&dialog);
  EXPECT_EQ(dialog.pos(), QPoint(680, 400));
  EXPECT_EQ(dialog.size(), QSize(600, 400));
}

TEST_F(WindowInsideScreen, ALayoutsMinimumIsKept) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* tall = new QLabel(QStringLiteral("tall"));
  // 900 is above the area's 800, so the layout's minimum wins over the area and the dialog stays
  // taller than the screen, with its top edge brought down to 0.
  tall->setMinimumSize(300, 900);
  layout->addWidget(tall);
  tes::placeInsideScreen(&dialog, QSize(400, 1000), QPoint(100, -30));
  EXPECT_EQ(dialog.pos(), QPoint(100, 0));
  EXPECT_EQ(dialog.width(), 400);
  // Not an exact height, because the layout's margins, which depend on the style, add to the
  // label's 900.
  EXPECT_GE(dialog.height(), 900);
}

}  // namespace
