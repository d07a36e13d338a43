#pragma once
// The scale bar of the 3-D view: the on-screen length of a segment of the
// scene, measured by a fixed camera of its own, and the bar itself, a 2-D
// line ten times that length at the view's lower left corner.
//
// The measuring camera looks from (0, 0, 15) at the origin like the view's,
// but with a square 90 degree frustum (near 0.1, far 200), and follows only
// the view's depth translation: the bar keeps its length while the user
// turns or shifts the scene.

#include <vtkActor2D.h>
#include <vtkSmartPointer.h>

#include <optional>

namespace Tessura {

// A point in window space: x and y in pixels from the lower left corner of
// the view, z the depth in 0..1.
struct WindowPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class ScaleBarProjection {
 public:
  // zTranslation: the view's depth translation; the viewport in pixels.
  ScaleBarProjection(double zTranslation, int viewportWidth, int viewportHeight);

  // Nothing for a point in the plane of the eye, which has no window
  // position.
  std::optional<WindowPoint> project(double x, double y, double z) const;

  // Distance between the two projected window-space points. When the first
  // point has no window position, an error line goes to the diagnostics and
  // the measure goes on from the window origin; a second point without one
  // counts as the origin too.
  float projectedLength(double x1, double y1, double z1, double x2, double y2, double z2) const;

 private:
  double clip[4][4];  // world to clip coordinates
  int width;
  int height;
};

// Where the bar begins, in pixels from the lower left corner, and how many
// pixels it has per unit of projected length.
constexpr double kScaleBarMargin = 15.0;
constexpr double kScaleBarPixelsPerLength = 10.0;
// The bar's colour, a muted red.
constexpr double kScaleBarRed = 0.8;
constexpr double kScaleBarGreen = 0.35;
constexpr double kScaleBarBlue = 0.35;

// The bar for a projected length: a line in viewport pixels from (15, 15)
// to (15 + 10 x length, 15), on pixel row 15 counted from the bottom,
// drawn over the scene.
vtkSmartPointer<vtkActor2D> makeScaleBarActor(float length);

}  // namespace Tessura
