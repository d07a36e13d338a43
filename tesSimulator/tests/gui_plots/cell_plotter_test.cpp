#include "tesSimulator/gui/plots/cell_plotter.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"

#include "plot_test_support.h"

#include <QTest>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A grid point as the slice viewer makes them: integer position, values by index.
class FakeGridPoint {
 public:
  FakeGridPoint(int x, int y, int z, double value) : x_(x), y_(y), z_(z), values_{-1.0, -2.0, value} {}
  int getX() const { return x_; }
  int getY() const { return y_; }
  int getZ() const { return z_; }
  double getValue(int index) const { return index < 3 ? values_[index] : 0.0; }
  void setValue(double value) { values_[2] = value; }

 private:
  int x_, y_, z_;
  double values_[3];
};

TEST(PolarisationProfile, ProjectsOntoTheDirectionOfTheWeightedCentre) {
  struct Case {
    const char* what;
    std::vector<ProfilePoint> points;
    double threshold;
    std::map<double, double> profile;
  };
  const Case cases[] = {
      // Centre x = 3.75, weighted centre x = 5: u = +x, the three share s = 1.25.
      {"pairwise mean", {{5, 0, 0, 2}, {5, 0, 0, 4}, {5, 0, 0, 8}, {0, 0, 0, 0}}, 1.0, {{1.25, 5.5}}},
      {"two equal projections", {{5, 0, 0, 4}, {5, 0, 0, 6}, {0, 0, 0, 0}}, 1.0, {{5.0 / 3.0, 5.0}}},
      // The point below the threshold still pulls the centre to x = 1.
      {"below threshold counts in the centres", {{0, 0, 0, 5}, {2, 0, 0, 20}}, 10.0, {{1.0, 20.0}}},
      // Along -y: the profile is ordered by projection.
      {"ordered by projection", {{0, 0, 0, 30}, {0, 2, 0, 10}, {0, 4, 0, 10}}, 10.0, {{-2.0, 10.0}, {0.0, 10.0}, {2.0, 30.0}}},
      {"no direction: all values zero", {{0, 0, 0, 0}, {1, 0, 0, 0}}, 0.0, {}},
      {"no direction: centres coincide", {{-1, 0, 0, 10}, {1, 0, 0, 10}}, 0.0, {}},
      {"no points", {}, 0.0, {}},
  };
  for (const Case& c : cases) {
    const std::map<double, double> profile = polarisationProfile(c.points, c.threshold);
    ASSERT_EQ(profile.size(), c.profile.size()) << c.what;
    auto expected = c.profile.begin();
    for (const auto& [s, v] : profile) {
      EXPECT_NEAR(s, expected->first, 1e-12) << c.what;
      EXPECT_DOUBLE_EQ(v, expected->second) << c.what;
      ++expected;
    }
  }
}

TEST(CellPlotter, ArraysGrowToOnePointThreeTimesTheCountAndNeverShrink) {
  CellPlotter plotter;
  std::vector<FakeGridPoint> storage;
  for (int i = 0; i < 10; ++i) storage.emplace_back(i, 0, 0, 0.0);
  QVector<FakeGridPoint*> points;
  for (FakeGridPoint& p : storage) points << &p;
  plotter.setPoints(points, 10);
  EXPECT_EQ(plotter.sampleCapacity(), 13);
  EXPECT_EQ(plotter.plotWidget()->singleCurve()->dataSize(), 13u);
  plotter.setPoints(points.mid(0, 5), 5);
  EXPECT_EQ(plotter.sampleCapacity(), 13);
  EXPECT_EQ(plotter.plotWidget()->singleCurve()->dataSize(), 13u);
}

TEST(CellPlotter, RecomputeFillsTheProfileAndZerosTheRest) {
  CellPlotter plotter;
  // Values 2, 4 and 8 at one projection, one point elsewhere below the threshold.
  std::vector<FakeGridPoint> storage{{5, 0, 0, 2}, {5, 0, 0, 4}, {5, 0, 0, 8}, {0, 0, 0, 0}, {1, 0, 0, 0},
                                     {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
  QVector<FakeGridPoint*> points;
  for (FakeGridPoint& p : storage) points << &p;
  plotter.setThreshold(1.0);
  plotter.setPoints(points, 10);
  plotter.recompute();
  const QwtPlotCurve* curve = plotter.plotWidget()->singleCurve();
  ASSERT_EQ(curve->dataSize(), 13u);
  // Centre x = 3.8, weighted centre x = 5: s = 1.2.
  EXPECT_NEAR(curve->sample(0).x(), 1.2, 1e-12);
  EXPECT_DOUBLE_EQ(curve->sample(0).y(), 5.5);
  for (int i = 1; i < 13; ++i) EXPECT_EQ(curve->sample(i), QPointF(0, 0)) << i;

  // The points stay the caller's: a changed value shows at the next recompute.
  storage[0].setValue(0.5);  // now below the threshold, but still in the centres
  plotter.recompute();
  EXPECT_DOUBLE_EQ(curve->sample(0).y(), 6.0);
  EXPECT_EQ(curve->sample(1), QPointF(0, 0));
}

TEST(CellPlotter, ShowSlotShowsTheWindowAndThePlot) {
  CellPlotter plotter;
  EXPECT_FALSE(plotter.isVisible());
  plotter.showSlot();
  EXPECT_TRUE(plotter.isVisible());
  EXPECT_TRUE(plotter.plotWidget()->isVisible());
  EXPECT_EQ(plotter.centralWidget(), plotter.plotWidget());
}

}  // namespace
