// Colour scales, rotation angles, image names, grid indices and the tables
// of named objects: the view's rules without a display.
#include "tesSimulator/gui/view3d/named_objects.h"
#include "tesSimulator/gui/view3d/view_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace Tessura {
namespace {

void expectColor(const RgbColor& actual, const RgbColor& expected, const std::string& what) {
  EXPECT_NEAR(actual.red, expected.red, 1e-12) << what;
  EXPECT_NEAR(actual.green, expected.green, 1e-12) << what;
  EXPECT_NEAR(actual.blue, expected.blue, 1e-12) << what;
}

TEST(HueColor, FollowsTheHueScaleInWholeDegrees) {
  struct Case {
    double value;
    RgbColor expected;
  };
  const Case cases[] = {
      {-3.0, {0, 0, 1}},         // clamped to 0: blue
      {0.0, {0, 0, 1}},
      {0.25, {0, 1, 1}},         // h = 180, sector 3, f = 0
      {0.5, {0, 1, 0}},          // green
      {0.75, {1, 1, 0}},         // h = 60, sector 1, f = 0
      {0.9, {1, 23.0 / 60, 0}},  // (1 - 0.9) x 240 lies just below 24: 23 degrees
      {1.0, {1, 0, 0}},          // red
      {1.7, {1, 0, 0}},
      {0.6, {0.4, 1, 0}},        // h = 96: sector 1, f = 0.6, q = 0.4
  };
  for (const Case& c : cases) expectColor(hueColor(c.value), c.expected, "hue of " + std::to_string(c.value));
}

TEST(MutedValueColor, RunsFromGreyBlueToGreyRed) {
  struct Case {
    double value;
    RgbColor expected;
  };
  const Case cases[] = {
      {0.0, {0.35, 0.35, 0.5}},
      {-1.0, {0.35, 0.35, 0.5}},
      {0.5, {0.35, 0.5, 0.35}},
      {1.0, {0.5, 0.35, 0.35}},
      {1.7, {0.5, 0.35, 0.35}},
      // hue 60 exactly: sector 1 with f = 0, q = 0.5.
      {0.75, {0.5, 0.5, 0.35}},
      // hue 30: sector 0, f = 0.5, t = (1 - 0.15) x 0.5.
      {0.875, {0.5, 0.425, 0.35}},
  };
  for (const Case& c : cases)
    expectColor(mutedValueColor(c.value), c.expected, "muted colour of " + std::to_string(c.value));
}

TEST(RotationAngle, KeptBetweenZeroAndAFullTurnBothIncluded) {
  const std::pair<int, int> cases[] = {{-1, 5759}, {5760, 5760}, {11521, 1}, {0, 0},
                                       {-5760, 0}, {5761, 1},    {-11521, 5759}, {2880, 2880}};
  for (const auto& [angle, expected] : cases) EXPECT_EQ(normalizeAngle(angle), expected) << angle;
}

TEST(ImageFileName, CounterPaddedToFourDigitsOrTheExactName) {
  const struct {
    QString name;
    int counter;
    QString expected;
  } cases[] = {
      {"img", 0, "img0000.png"},       {"img", 7, "img0007.png"},       {"img", 10, "img0010.png"},
      {"img", 99, "img0099.png"},      {"img", 123, "img0123.png"},     {"img", 999, "img0999.png"},
      {"img", 1000, "img1000.png"},    {"img", 12345, "img12345.png"},  {"img.png", -1, "img.png"},
      {"/tmp/a b/img.png", -1, "/tmp/a b/img.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(frameFileName(c.name, c.counter), c.expected) << c.counter;
  // The pixmap names have no exact-name case: a negative counter is padded.
  EXPECT_EQ(pixmapFileName("img", -1), "img000-1.png");
  EXPECT_EQ(pixmapFileName("img", 42), "img0042.png");
}

TEST(GridIndex, NearWholeValuesCountAsWholeAndNegativeOnesStayApart) {
  const double g = 1e-6;
  const std::pair<double, int> cases[] = {
      {2.9999999, 3},   // a rounding error below 3
      {2.5, 2},         {3.0, 3},  {0.5, 0}, {0.0, 0},
      {-0.5, -1},       // the centre cube left of the middle of a centred grid
      {-1.5, -2},       {-2.9999999, -3},
  };
  for (const auto& [coordinate, expected] : cases)
    EXPECT_EQ(gridIndexOf(coordinate * g, g), expected) << coordinate;
}

TEST(NamedObjects, AddTwiceKeepsTheFirstAndReturnsZero) {
  NamedObjects<int> table;
  EXPECT_EQ(table.add("cell0", 1), 1);
  EXPECT_EQ(table.add("plane", 2), 2);
  EXPECT_EQ(table.add("cell0", 3), 0);
  EXPECT_EQ(table.value("cell0"), 1);
  EXPECT_EQ(table.count(), 2);
  int removed = 0;
  EXPECT_TRUE(table.remove("cell0", &removed));
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(table.remove("cell0", nullptr));
  EXPECT_EQ(table.add("cell0", 3), 2);  // free again after removal
}

TEST(NamedObjects, PrefixIsCaseSensitiveAndEmptyMatchesAll) {
  NamedObjects<int> table;
  for (const char* name : {"cell0", "cell12", "cellular", "plane", "Cell3", "slice"}) table.add(name, 0);
  EXPECT_EQ(table.namesWithPrefix("cell"), QStringList({"cell0", "cell12", "cellular"}));
  EXPECT_EQ(table.namesWithPrefix("").size(), 6);
  EXPECT_TRUE(table.namesWithPrefix("x").isEmpty());
}

TEST(NamedObjects, ShowAndHideReturnCountsAndTellWhenSomethingWasAdded) {
  NamedObjects<int> table;
  table.add("a", 1);
  table.add("b", 2);
  bool added = true;
  EXPECT_EQ(table.show("zzz", &added), -1);
  EXPECT_FALSE(added);
  EXPECT_EQ(table.show("a", &added), 1);
  EXPECT_TRUE(added);
  EXPECT_EQ(table.show("a", &added), 1);  // already shown: no repaint due
  EXPECT_FALSE(added);
  EXPECT_EQ(table.show("b", &added), 2);
  EXPECT_EQ(table.hide("a"), 1);
  EXPECT_EQ(table.hide("a"), -1);
  // Removing a shown object drops it from the shown table as well.
  EXPECT_TRUE(table.remove("b", nullptr));
  EXPECT_EQ(table.shownCount(), 0);
}

}  // namespace
}  // namespace Tessura
