// The scale bar's measure, checked against perspective projections worked
// by hand, and the bar in the view without a display.
//
// The measuring camera sees a point at eye depth d = 15 - z - zTranslation
// at window x = W/2 (1 + x/d), y = H/2 (1 + y/d) (the frustum is 0.2 wide
// at the near plane 0.1), depth (1 + 200.1/199.9 - 40/(199.9 d)) / 2.
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/view3d/scale_bar.h"

#include <QTest>

#include <vtkActor2DCollection.h>
#include <vtkCoordinate.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace Tessura {
namespace {

TEST(ScaleBarProjectionTest, ProjectsLikeTheHandWorkedFrustum) {
  const ScaleBarProjection projection(0.0, 400, 300);
  struct Case {
    double x, y, z;
    WindowPoint expected;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, {200.0, 150.0, 0.99383024845756}},  // d = 15
      {2.0, 0.0, 5.0, {240.0, 150.0, 0.99049524762381}},  // d = 10
      {2.0, 0.0, -5.0, {220.0, 150.0, 0.99549774887444}},  // d = 20
      {-3.0, 6.0, 0.0, {160.0, 210.0, 0.99383024845756}},
  };
  for (const Case& c : cases) {
    const std::optional<WindowPoint> point = projection.project(c.x, c.y, c.z);
    ASSERT_TRUE(point) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(point->x, c.expected.x, 1e-9) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(point->y, c.expected.y, 1e-9) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(point->z, c.expected.z, 1e-12) << c.x << " " << c.y << " " << c.z;
  }
  // In the plane of the eye there is no window position.
  EXPECT_FALSE(projection.project(1.0, 2.0, 15.0));
  EXPECT_FALSE(ScaleBarProjection(5.0, 400, 300).project(0.0, 0.0, 10.0));
}

TEST(ScaleBarProjectionTest, LengthFollowsDepthAndViewportButNotTheSegmentsPlace) {
  struct Case {
    double zTranslation;
    int width, height;
    int x1, y1, z1, x2, y2, z2;
    float expected;
  };
  const Case cases[] = {
      {0.0, 400, 300, 0, 0, 0, 1, 0, 0, 200.0F / 15.0F},
      {0.0, 400, 300, 5, -2, 0, 6, -2, 0, 200.0F / 15.0F},  // same depth, elsewhere
      {5.0, 400, 300, 0, 0, 0, 1, 0, 0, 20.0F},             // nearer
      {-5.0, 400, 300, 0, 0, 0, 1, 0, 0, 10.0F},            // farther
      {0.0, 400, 300, 0, 0, 0, 0, 1, 0, 10.0F},             // y spans only 300 pixels
      {0.0, 400, 300, 0, 0, 0, 3, 4, 0, 56.568542F},        // (40, 40) pixels
      // Along the line of sight: 20 pixels across and a depth step of 0.005.
      {0.0, 400, 300, 2, 0, 5, 2, 0, -5, 20.000000626F},
  };
  for (const Case& c : cases) {
    const ScaleBarProjection projection(c.zTranslation, c.width, c.height);
    EXPECT_NEAR(projection.projectedLength(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.expected, 1e-4)
        << c.zTranslation << ": " << c.x1 << " " << c.y1 << " " << c.z1 << " - " << c.x2 << " " << c.y2 << " " << c.z2;
  }
}

TEST(ScaleBarProjectionTest, FirstPointInTheEyesPlanePrintsAndMeasuresFromTheOrigin) {
  const ScaleBarProjection projection(0.0, 400, 300);
  tes::test::DiagnosticCapture said;
  const float length = projection.projectedLength(0, 0, 15, 1, 0, 0);
  ASSERT_EQ(said.lines().size(), 1);
  EXPECT_TRUE(said.lines().first().startsWith(QStringLiteral("Error found at ")));
  EXPECT_TRUE(said.lines().first().endsWith(QStringLiteral(": the first end of the scale bar cannot be projected")));
  // From (0, 0, 0) to (213.33, 150, 0.9938).
  EXPECT_NEAR(length, 260.79129F, 1e-3);

  // Only the first point is checked.
  said.clear();
  EXPECT_NEAR(projection.projectedLength(1, 0, 0, 0, 0, 15), 260.79129F, 1e-3);
  EXPECT_TRUE(said.lines().isEmpty());
}

// The ends of the bar in viewport pixels: its lower edge.
std::pair<std::array<double, 3>, std::array<double, 3>> barEnds(vtkActor2D* bar) {
  auto* mapper = vtkPolyDataMapper2D::SafeDownCast(bar->GetMapper());
  vtkPolyData* strip = mapper->GetInput();
  std::array<double, 3> a{}, b{};
  strip->GetPoint(0, a.data());
  strip->GetPoint(1, b.data());
  return {a, b};
}

TEST(ScaleBarProjectionTest, BarIsTenPixelsPerLengthFromTheLowerLeftCorner) {
  const vtkSmartPointer<vtkActor2D> bar = makeScaleBarActor(13.5F);
  auto* mapper = vtkPolyDataMapper2D::SafeDownCast(bar->GetMapper());
  vtkPolyData* strip = mapper->GetInput();
  ASSERT_EQ(strip->GetNumberOfPolys(), 1);
  // Pixel row 15 from x = 15 to 15 + 10 x 13.5.
  double bounds[6];
  strip->GetBounds(bounds);
  EXPECT_DOUBLE_EQ(bounds[0], 15.0);
  EXPECT_DOUBLE_EQ(bounds[1], 150.0);
  EXPECT_DOUBLE_EQ(bounds[2], 15.0);
  EXPECT_DOUBLE_EQ(bounds[3], 16.0);
  EXPECT_STREQ(mapper->GetTransformCoordinate()->GetCoordinateSystemAsString(), "Viewport");
  double colour[3];
  bar->GetProperty()->GetColor(colour);
  EXPECT_DOUBLE_EQ(colour[0], 0.8);
  EXPECT_DOUBLE_EQ(colour[1], 0.35);
  EXPECT_DOUBLE_EQ(colour[2], 0.35);
}

TEST(ScaleBarWidgetTest, SetScaleBarMeasuresInTheViewsViewportAndShowsOneBar) {
  DisplayWidget view;
  view.resize(400, 300);
  EXPECT_FALSE(view.isScaleBarShown());
  view.setScaleBar(0, 0, 0, 1, 0, 0);
  EXPECT_TRUE(view.isScaleBarShown());
  const double ratio = view.devicePixelRatioF();
  EXPECT_NEAR(view.projectedLength(), 200.0 * ratio / 15.0, 1e-4);
  ASSERT_NE(view.getScaleBar(), nullptr);
  EXPECT_NEAR(barEnds(view.getScaleBar()).second[0], 15.0 + 10.0 * 200.0 * ratio / 15.0, 1e-3);
  EXPECT_EQ(view.getRenderer()->GetActors2D()->GetNumberOfItems(), 1);

  // Two steps nearer: the measure follows at once, the bar at the next
  // setScaleBar, which replaces it.
  QTest::keyClick(&view, Qt::Key_Z);
  QTest::keyClick(&view, Qt::Key_Z);
  EXPECT_NEAR(view.projectedLength(), 200.0 * ratio / 14.0, 1e-4);
  EXPECT_NEAR(barEnds(view.getScaleBar()).second[0], 15.0 + 10.0 * 200.0 * ratio / 15.0, 1e-3);
  view.setScaleBar(0, 0, 0, 1, 0, 0);
  EXPECT_NEAR(barEnds(view.getScaleBar()).second[0], 15.0 + 10.0 * 200.0 * ratio / 14.0, 1e-3);
  EXPECT_EQ(view.getRenderer()->GetActors2D()->GetNumberOfItems(), 1);
}

}  // namespace
}  // namespace Tessura
