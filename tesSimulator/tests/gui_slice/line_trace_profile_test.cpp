// The line-trace profile frame: cell layout, colours relative to 1.2 times
// the largest value, empty and degenerate grids.
#include "tesSimulator/gui/slice/line_trace_profile.h"

#include "shot.h"

#include <gtest/gtest.h>

#include <limits>

namespace Tessura {
namespace {

// The colour of a cell, read in its middle.
QColor cellColour(const QImage& image, int side, int column, int row) {
  return image.pixelColor(column * side + side / 2, row * side + side / 2);
}

TEST(LineTraceProfile, ColorForMapsTheSliceScaleToBytes) {
  struct Case {
    double v;
    QColor colour;
  };
  const Case cases[] = {{0.0, QColor(89, 89, 127)},
                        {1.0, QColor(127, 89, 89)},
                        {0.5, QColor(89, 127, 89)},
                        {2.0, QColor(127, 89, 89)},
                        {-3.0, QColor(89, 89, 127)},
                        {std::numeric_limits<double>::quiet_NaN(), QColor(0, 0, 0)}};
  for (const Case& c : cases) EXPECT_EQ(LineTraceProfile::colorFor(c.v), c.colour) << c.v;
}

TEST(LineTraceProfile, SixValuesInTwoRowsOfThree) {
  LineTraceProfile frame(QStringLiteral("trace"), QStringLiteral("kind"), 2, 3, {0.0, 1.0}, {1, 2, 3, 4, 5, 6});
  frame.resize(300, 200);  // cells of 100 pixels
  const QImage image = test::saveShot(frame, QStringLiteral("line_trace_profile"));
  const double top = 6 * 1.2;  // as the frame computes it
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      const double value = 1 + row * 3 + column;
      EXPECT_EQ(cellColour(image, 100, column, row), LineTraceProfile::colorFor(value / top))
          << "row " << row << " column " << column;
    }
}

TEST(LineTraceProfile, BlocksFollowOneAnotherAcross) {
  // Two blocks of two columns, two rows: block j, row k, column l at
  // j*4 + k*2 + l, drawn in column j*2 + l.
  LineTraceProfile frame(QString(), QString(), 2, 2, {1.0}, {1, 2, 3, 4, 5, 6, 7, 8});
  frame.resize(400, 200);
  const QImage image = frame.grab().toImage();
  const double top = 8 * 1.2;  // as the frame computes it
  EXPECT_EQ(cellColour(image, 100, 2, 0), LineTraceProfile::colorFor(5 / top));
  EXPECT_EQ(cellColour(image, 100, 3, 1), LineTraceProfile::colorFor(8 / top));
  EXPECT_EQ(cellColour(image, 100, 1, 1), LineTraceProfile::colorFor(4 / top));
}

TEST(LineTraceProfile, SquareCellsAndLeftOverValues) {
  // Seven values, two rows, blocks of three: the seventh is not drawn, though
  // it sets the top of the scale.
  LineTraceProfile seven(QString(), QString(), 2, 3, {1.0}, {1, 1, 1, 1, 1, 1, 100});
  seven.resize(400, 200);
  const QImage image = seven.grab().toImage();
  EXPECT_EQ(cellColour(image, 100, 0, 0), LineTraceProfile::colorFor(1 / (100 * 1.2)));
  EXPECT_EQ(cellColour(image, 100, 3, 0), image.pixelColor(399, 0));  // nothing in a fourth column

  // A frame twice as wide as high with a single cell: a square at the left.
  LineTraceProfile single(QString(), QString(), 1, 1, {1.0}, {1.0});
  single.resize(200, 100);
  const QImage one = single.grab().toImage();
  EXPECT_EQ(one.pixelColor(50, 50), LineTraceProfile::colorFor(1 / 1.2));
  EXPECT_NE(one.pixelColor(150, 50), LineTraceProfile::colorFor(1 / 1.2));
}

TEST(LineTraceProfile, ZeroOrNegativeValuesUseTheBottomColour) {
  LineTraceProfile frame(QString(), QString(), 1, 2, {1.0}, {0.0, -5.0});
  frame.resize(200, 100);
  const QImage image = frame.grab().toImage();
  EXPECT_EQ(cellColour(image, 100, 0, 0), LineTraceProfile::colorFor(0.0));
  EXPECT_EQ(cellColour(image, 100, 1, 0), LineTraceProfile::colorFor(0.0));
}

TEST(LineTraceProfile, NothingToPaintLeavesTheFrameBlank) {
  struct Case {
    const char* what;
    int rows, block;
    QVector<double> first, values;
  };
  const Case cases[] = {{"empty first series", 1, 1, {}, {1, 2}},
                        {"no values", 1, 1, {1.0}, {}},
                        {"no columns", 3, 1, {1.0}, {1, 2}},
                        {"no whole block", 1, 3, {1.0}, {1, 2}},
                        {"no rows", 0, 1, {1.0}, {1, 2}},
                        {"no block width", 1, 0, {1.0}, {1, 2}}};
  for (const Case& c : cases) {
    LineTraceProfile frame(QString(), QString(), c.rows, c.block, c.first, c.values);
    frame.resize(100, 100);
    const QImage blank = [] {
      QFrame plain;
      plain.resize(100, 100);
      return plain.grab().toImage();
    }();
    EXPECT_EQ(frame.grab().toImage(), blank) << c.what;
  }
}

TEST(LineTraceProfile, NaNValuesDrawBlack) {
  LineTraceProfile frame(QString(), QString(), 1, 2, {1.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0});
  frame.resize(200, 100);
  const QImage image = frame.grab().toImage();
  EXPECT_EQ(cellColour(image, 100, 0, 0), QColor(0, 0, 0));
  EXPECT_EQ(cellColour(image, 100, 1, 0), LineTraceProfile::colorFor(1 / 1.2));
}

}  // namespace
}  // namespace Tessura
