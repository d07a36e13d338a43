// The display point and the slice colour scale.
#include "tesSimulator/gui/slice/point.h"

#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Tessura {
namespace {

// Checks the colour scale first as a free function and then through the display point that applies
// it to its stored values. A point colours itself only once its value flag is set, and updating
// clamps what it stores as well as what it shows. The remaining tests cover construction, the
// geometric queries, what a copy leaves behind, and the comparison of regions among merged
// elements.
struct ColorCase {
  double value;
  double red, green, blue;
};

// Hue (1 - v) * 240 degrees at saturation 0.3 and brightness 0.5, worked by
// hand: p = 0.35 and the moving component between 0.35 and 0.5.
const ColorCase kColorCases[] = {
    {0.0, 0.35, 0.35, 0.5},    // blue
    {0.125, 0.35, 0.425, 0.5}, // between blue and cyan: q = 0.5 * (1 - 0.3 * 0.5)
    {0.25, 0.35, 0.5, 0.5},    // cyan
    {0.5, 0.35, 0.5, 0.35},    // green
    {0.75, 0.5, 0.5, 0.35},    // yellow
    {0.875, 0.5, 0.425, 0.35}, // between yellow and red
    {1.0, 0.5, 0.35, 0.35},    // red
    {3.2, 0.5, 0.35, 0.35},    // above the scale: the colour of 1
    {-0.1, 0.35, 0.35, 0.5},   // below the scale: the colour of 0
    {-1e300, 0.35, 0.35, 0.5},
    {std::numeric_limits<double>::infinity(), 0.5, 0.35, 0.35},
    {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 0.0},  // not a number: black
};

TEST(ValueToColor, MapsTheScaleAndClampsOutsideValues) {
  for (const ColorCase& c : kColorCases) {
    SCOPED_TRACE(c.value);
    // Starting from -1, which is no valid component, exposes an output that was never written,
    // including for the black NaN case.
    double r = -1, g = -1, b = -1;
    const double v = c.value;
    valueToColor(v, r, g, b);
    EXPECT_NEAR(r, c.red, 1e-12);
    EXPECT_NEAR(g, c.green, 1e-12);
    EXPECT_NEAR(b, c.blue, 1e-12);
  }
}

TEST(Point, UpdateColorClampsTheStoredValueAndNaNStaysBlack) {
  struct Case {
    double value;
    double stored;
    double red;
  };
  // Holds the input, the value left in the point and the red component: 3.2 is stored as 1 and
  // shown red, -0.1 is stored as 0.
  const Case cases[] = {{3.2, 1.0, 0.5}, {-0.1, 0.0, 0.35}, {0.5, 0.5, 0.35}};
  for (const Case& c : cases) {
    Point p(0, 0, 0);
    p.valueSet = true;
    p.value = c.value;
    p.updateColor();
    EXPECT_DOUBLE_EQ(p.value, c.stored);
    double r, g, b;
    p.getColor(r, g, b);
    EXPECT_NEAR(r, c.red, 1e-12);
  }
  Point nan(0, 0, 0);
  nan.valueSet = true;
  nan.value = std::numeric_limits<double>::quiet_NaN();
  // A colour set beforehand shows that NaN actively turns the point black instead of skipping the
  // update.
  nan.color[0] = nan.color[1] = nan.color[2] = 0.7;
  nan.updateColor();
  // NaN is not clamped into the scale; the stored value stays as it was.
  EXPECT_TRUE(std::isnan(nan.value));
  EXPECT_EQ(nan.color[0] + nan.color[1] + nan.color[2], 0.0);
}

TEST(Point, ColoursWaitForAValue) {
  Point p(0, 0, 0);
  p.value = 1.0;
  p.faceValue[2] = 1.0;
  // Without the value flag, both updates leave colours and values alone, even though 1.0 would
  // give red.
  p.updateColor();
  p.updateFaceColors();
  EXPECT_EQ(p.color[0], 0.0);
  EXPECT_EQ(p.faceColor[2][0], 0.0);
  EXPECT_EQ(p.value, 1.0);

  // One flag releases the cell colour and the face colours alike; the faces have none of their
  // own.
  p.valueSet = true;
  p.faceValue[0] = 2.0;
  p.faceValue[5] = -4.0;
  p.updateFaceColors();
  // Face values are clamped in place like the cell value: 2 becomes 1 and -4 becomes 0.
  EXPECT_EQ(p.faceValue[0], 1.0);
  EXPECT_EQ(p.faceValue[5], 0.0);
  EXPECT_NEAR(p.faceColor[0][0], 0.5, 1e-12);  // red
  EXPECT_NEAR(p.faceColor[5][2], 0.5, 1e-12);  // blue
  EXPECT_NEAR(p.faceColor[2][1], 0.35, 1e-12);
}

TEST(Point, ConstructorsStartEmpty) {
  Point p(3, -4, 5);
  EXPECT_EQ(p.gridY, -4);
  // The integer grid coordinates also become the position, and the size starts at 1; a default
  // point has size 0.
  EXPECT_EQ(p.posZ, 5.0);
  EXPECT_EQ(p.sizeX, 1.0);
  EXPECT_EQ(p.element, nullptr);
  EXPECT_FALSE(p.valueSet);
  EXPECT_EQ(p.rawValue, 0.0);
  EXPECT_TRUE(p.elements.empty());
  Point q;
  EXPECT_EQ(q.sizeX, 0.0);
  EXPECT_FALSE(q.valueSet);
}

TEST(Point, ContainsLowerFacesButNotUpperFaces) {
  Point p(0, 0, 0);
  struct Case {
    double x, y, z;
    bool inside;
  };
  // On each axis the box runs from the position up to, but not including, position + size.
  // Neighbouring boxes thus share no point: x = 1 belongs to the next one.
  const Case cases[] = {{0, 0, 0, true},      {0.999, 0.999, 0.999, true}, {1, 0.5, 0.5, false},
                        {0.5, 1, 0.5, false}, {0.5, 0.5, 1, false},        {-1e-9, 0.5, 0.5, false}};
  for (const Case& c : cases) EXPECT_EQ(p.contains(c.x, c.y, c.z), c.inside) << c.x << " " << c.y << " " << c.z;
}

TEST(Point, IntersectsPlane) {
  Point p(0, 0, 0);  // box from -0.5 to 0.5 around the origin at scale 1
  EXPECT_TRUE(p.intersectsPlane(0, 0, 1, 0, 1.0));      // z = 0 cuts it
  // The arguments give the plane z - 0.8 = 0. The upper corners at z = 0.5 are 0.3 away, just
  // under 1/3.
  EXPECT_TRUE(p.intersectsPlane(0, 0, 1, -0.8, 1.0));   // corners 0.3 from the plane: within the tolerance 1/3
  // The nearest corners are 2.0 - 0.5 = 1.5 from the plane, well over the tolerance.
  EXPECT_FALSE(p.intersectsPlane(0, 0, 1, -2.0, 1.0));  // far away
  EXPECT_FALSE(p.intersectsPlane(0, 0, 1, -2.0, 0.1));
}

TEST(Point, CopyFromLeavesColoursAndContainers) {
  Point source(1, 2, 3);
  source.sizeY = 4.0;
  source.gridSizeZ = 7;
  source.value = 0.25;
  source.valueSet = true;
  source.rawValue = 9.0;
  source.color[0] = 0.9;
  source.faceValue[1] = 0.8;
  source.speciesValues.insert(QStringLiteral("A"), 1.0);
  Point target;
  // The target gets colours and a species entry of its own, so that overwriting or clearing by the
  // copy would show.
  target.color[0] = 0.1;
  target.faceColor[3][1] = 0.2;
  target.speciesValues.insert(QStringLiteral("B"), 2.0);
  target.copyFrom(source);
  EXPECT_EQ(target.gridZ, 3);
  EXPECT_EQ(target.sizeY, 4.0);
  EXPECT_EQ(target.gridSizeZ, 7);
  EXPECT_TRUE(target.valueSet);
  EXPECT_EQ(target.rawValue, 9.0);
  EXPECT_EQ(target.color[0], 0.1);
  EXPECT_EQ(target.faceColor[3][1], 0.2);
  // Face values are not copied: the source has 0.8 here and the target keeps its initial 0.
  EXPECT_EQ(target.faceValue[1], 0.0);
  EXPECT_EQ(target.speciesValues.keys(), QStringList{QStringLiteral("B")});
}

TEST(Point, ElementsShareRegions) {
  // Regions are declared before the elements that refer to them and so are destroyed after them.
  SpatialRegion cell(QStringLiteral("cell"), nullptr);
  SpatialRegion nucleus(QStringLiteral("nucleus"), nullptr);
  SpatialRegion outside(QStringLiteral("ExtraCellular"), nullptr);
  auto a = std::make_unique<VolumeElement>(1e-18, 0, 0, 0, 1);
  auto b = std::make_unique<VolumeElement>(1e-18, 1, 0, 0, 2);
  auto c = std::make_unique<VolumeElement>(1e-18, 2, 0, 0, 3);
  auto d = std::make_unique<VolumeElement>(1e-18, 3, 0, 0, 4);
  a->addRegion(&cell);
  a->addRegion(&nucleus);
  b->addRegion(&nucleus);
  b->addRegion(&cell);  // same regions, other order
  c->addRegion(&cell);  // one region fewer
  d->addRegion(&cell);
  d->addRegion(&outside);  // as many, but another one

  Point p;
  // With no elements there is nothing to disagree, so the answer is true.
  EXPECT_TRUE(p.elementsShareRegions());
  p.elements = {a.get(), b.get()};
  EXPECT_TRUE(p.elementsShareRegions());
  // The third element breaks the agreement of the first two, so comparing only the first pair
  // would not be enough.
  p.elements = {a.get(), b.get(), c.get()};
  EXPECT_FALSE(p.elementsShareRegions());
  // Both have two regions but share only one, so equal counts alone must not pass.
  p.elements = {a.get(), d.get()};
  EXPECT_FALSE(p.elementsShareRegions());
}

}  // namespace
}  // namespace Tessura
