// The colour legend: range checks, step growth, bars, tooltip.
#include "tesSimulator/gui/slice/color_frame.h"

#include "common/testsupport/scripted_prompter.h"
#include "shot.h"

#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace Tessura {
namespace {

// Compared as a whole, with the line end that closes the text.
const QString kRangeMessage = QStringLiteral("statement: 1 > colorFinish > colorStart > 0 is false. Returning.\n");

TEST(ColorFrame, RefusesAWrongRangeWithTheMessageAndKeepsTheOldOne) {
  struct Case {
    double start, finish;
    bool accepted;
  };
  // The ends 0 and 1 themselves are accepted, while an empty range such as 0.5 to 0.5 is refused
  // like a reversed one. The last case is a narrow range well inside the limits.
  const Case cases[] = {{0.0, 1.0, true},    {0.5, 0.5, false}, {0.6, 0.5, false},
                        {-0.1, 0.5, false},  {0.2, 1.01, false}, {0.2, 0.3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.start).arg(c.finish).toStdString());
    // A new prompter for each case, so that the count of messages below belongs to this case
    // alone.
    tes::test::ScriptedPrompter prompter;
    ColorFrame frame;
    // An accepted range goes in first. Its numbers and unit differ from those of the cases, so a
    // refused call that changed even one of the checked fields would show.
    frame.setColorRange(0.1, 0.9, 1.0, 2.0, 0.01, QStringLiteral("old"));
    frame.setColorRange(c.start, c.finish, 5.0, 6.0, 0.002, QStringLiteral("new"));
    if (c.accepted) {
      EXPECT_TRUE(prompter.messages().isEmpty());
      EXPECT_EQ(frame.colorStart, c.start);
      EXPECT_EQ(frame.colorFinish, c.finish);
      EXPECT_EQ(frame.maximumValue, 6.0);
      EXPECT_EQ(frame.colorStep, 0.002);
      EXPECT_EQ(frame.unitText, QStringLiteral("new"));
    } else {
      // Stops the test here when no message came, since the next line reads the first one.
      ASSERT_EQ(prompter.messages().size(), 1);
      EXPECT_EQ(prompter.messages()[0].text, kRangeMessage);
      EXPECT_EQ(frame.colorStart, 0.1);
      EXPECT_EQ(frame.colorFinish, 0.9);
      EXPECT_EQ(frame.minimumValue, 1.0);
      EXPECT_EQ(frame.colorStep, 0.01);
      EXPECT_EQ(frame.unitText, QStringLiteral("old"));
    }
  }
}

// The step given with the range is only a starting value. On a range of 1 spread over 800 pixels a
// step of 0.001 would make bars of 0.8 pixel; at 0.0025 a bar is 800 x 0.0025 = 2 pixels wide.
TEST(ColorFrame, StepGrowsTo0_0025At800PixelsAndKeepsIt) {
  tes::test::ScriptedPrompter prompter;
  ColorFrame frame;
  frame.setColorRange(0.0, 1.0, 0.0, 10.0, 0.001, QString());
  frame.resize(800, 80);
  const QImage image = test::saveShot(frame, QStringLiteral("color_frame_800"));
  // The grown step is a computed number, so it is compared with a tolerance, unlike the steps that
  // are handed back as given.
  EXPECT_NEAR(frame.colorStep, 0.0025, 1e-12);
  EXPECT_TRUE(prompter.messages().isEmpty());
  // Blue on the left, green in the middle, red on the right.
  const QColor left = image.pixelColor(1, 40), middle = image.pixelColor(400, 40), right = image.pixelColor(797, 40);
  EXPECT_GT(left.blue(), left.red());
  EXPECT_GT(middle.green(), middle.red());
  EXPECT_GT(middle.green(), middle.blue());
  EXPECT_GT(right.red(), right.blue());

  // Wider later: the grown step stays, bars get wider.
  frame.resize(1600, 80);
  // The step is checked after a drawing at the new width; without it the check would only see the
  // value left by the first picture.
  frame.grab();
  EXPECT_NEAR(frame.colorStep, 0.0025, 1e-12);
  // A new range starts the growth again.
  frame.setColorRange(0.0, 1.0, 0.0, 10.0, 0.001, QString());
  // Nothing has been drawn since the range was set, so the step is exactly the one given.
  EXPECT_EQ(frame.colorStep, 0.001);
}

// The range is as wide as one step, 0.001, so it holds a single bar. The first and the last pixel
// must then have the same colour, and it is the blue of the low end because the range starts at 0.
TEST(ColorFrame, NarrowRangeIsOneBarOverTheWholeWidth) {
  tes::test::ScriptedPrompter prompter;
  ColorFrame frame;
  frame.setColorRange(0.0, 0.001, 0.0, 1.0, 0.001, QString());
  frame.resize(300, 40);
  const QImage image = test::saveShot(frame, QStringLiteral("color_frame_one_bar"));
  EXPECT_EQ(frame.colorStep, 0.001);
  EXPECT_EQ(image.pixelColor(0, 20), image.pixelColor(299, 20));
  EXPECT_GT(image.pixelColor(150, 20).blue(), image.pixelColor(150, 20).red());
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST(ColorFrame, TooNarrowOrStepLessFramesDrawNothingAndSayNothing) {
  tes::test::ScriptedPrompter prompter;
  for (int width : {0, 1}) {
    ColorFrame frame;
    frame.setColorRange(0.0, 1.0, 0.0, 1.0, 0.001, QString());
    frame.resize(width, 20);
    frame.repaint();
    frame.grab(QRect(0, 0, 1, 1));
    // A frame without room for a bar must leave the step as given and not try to grow it.
    EXPECT_EQ(frame.colorStep, 0.001);
  }
  ColorFrame stepless;
  // A step of 0 would never get from start to finish, so the test also depends on grab() coming
  // back at all.
  stepless.setColorRange(0.0, 1.0, 0.0, 1.0, 0.0, QString());
  stepless.resize(100, 20);
  stepless.grab();
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST(ColorFrame, FinishBelowStartSaysNoDrawing) {
  tes::test::ScriptedPrompter prompter;
  ColorFrame frame;
  frame.colorStart = 0.6;  // only reachable by writing the fields directly
  frame.colorFinish = 0.5;
  frame.resize(100, 20);
  frame.grab();
  // One drawing gives exactly one message.
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("ColorFrame \n No Drawing was done."));
}

// The left edge stands for 0 and the right edge for the maximum of the range;
// a frame 401 wide puts x = 100 at a quarter.
TEST(ColorFrame, TooltipGivesTheValueOfThePressedPositionInTheRangesUnit) {
  struct Case {
    bool nonLinear;
    double finish, maximum;
    QString unit;
    int x;
    QString text;
  };
  // Position 133 of 400 gives 133 / 400 x 1 = 0.3325. A third is cut to six significant digits,
  // and an empty unit leaves out the brackets as well.
  const Case cases[] = {{false, 1.0, 2.0, QStringLiteral("uM"), 100, QStringLiteral("0.5 [uM]")},
                        {true, 1.0, 2.0, QStringLiteral("uM"), 100, QStringLiteral("1 [uM]")},  // sqrt(1/4) x 2
                        {false, 1.0, 3.0, QStringLiteral("uM"), 400, QStringLiteral("3 [uM]")},
                        {false, 1.0, 3.0, QStringLiteral("uM"), 0, QStringLiteral("0 [uM]")},
                        {false, 1.0, 1.0, QStringLiteral("uM"), 133, QStringLiteral("0.3325 [uM]")},
                        {false, 1.0, 1.0 / 3.0, QStringLiteral("mol"), 400, QStringLiteral("0.333333 [mol]")},
                        {false, 0.001, 0.0, QStringLiteral("mol"), 400, QStringLiteral("0 [mol]")},  // nothing to show
                        {false, 1.0, 2.0, QString(), 100, QStringLiteral("0.5")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    ColorFrame frame;
    frame.setColorRange(0.0, c.finish, 0.0, c.maximum, 0.001, c.unit);
    frame.resize(401, 40);
    frame.nonLinear = c.nonLinear;
    EXPECT_EQ(frame.valueText(c.x), c.text);
    // The press must show the same text that valueText() works out for this position.
    QTest::mousePress(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 20));
    EXPECT_EQ(QToolTip::text(), c.text);
    // The tooltip belongs to the whole application and not to the frame, so it is put away before
    // the next case makes its own frame.
    QToolTip::hideText();
  }
}

TEST(ColorFrame, MinimumSizeHint) { EXPECT_EQ(ColorFrame().minimumSizeHint(), QSize(800, 80)); }

}  // namespace
}  // namespace Tessura
