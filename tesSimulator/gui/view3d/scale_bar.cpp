#include "tesSimulator/gui/view3d/scale_bar.h"

#include "common/diagnostics.h"

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkTransform.h>

#include <cmath>

namespace Tessura {

namespace {

constexpr double kEyeDistance = 15.0;
// A square frustum 0.2 wide at the near plane 0.1: 90 degrees both ways,
// whatever the shape of the viewport.
constexpr double kMeasureViewAngle = 90.0;
constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 200.0;

}  // namespace

ScaleBarProjection::ScaleBarProjection(double zTranslation, int viewportWidth, int viewportHeight)
    : width(viewportWidth), height(viewportHeight) {
  auto camera = vtkSmartPointer<vtkCamera>::New();
  camera->SetPosition(0.0, 0.0, kEyeDistance);
  camera->SetFocalPoint(0.0, 0.0, 0.0);
  camera->SetViewUp(0.0, 1.0, 0.0);
  camera->SetViewAngle(kMeasureViewAngle);
  camera->SetClippingRange(kNearPlane, kFarPlane);
  // Depth -1..1 as OpenGL's, so the window depth is the one the view draws with.
  auto worldToClip = vtkSmartPointer<vtkTransform>::New();
  worldToClip->SetMatrix(camera->GetCompositeProjectionTransformMatrix(1.0, -1.0, 1.0));
  worldToClip->Translate(0.0, 0.0, zTranslation);  // applied to the point first
  vtkMatrix4x4* matrix = worldToClip->GetMatrix();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) clip[row][column] = matrix->GetElement(row, column);
}

std::optional<WindowPoint> ScaleBarProjection::project(double x, double y, double z) const {
  const double in[4] = {x, y, z, 1.0};
  double out[4] = {0.0, 0.0, 0.0, 0.0};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) out[row] += clip[row][column] * in[column];
  if (out[3] == 0.0) return std::nullopt;
  WindowPoint point;
  point.x = (out[0] / out[3] + 1.0) * width / 2.0;
  point.y = (out[1] / out[3] + 1.0) * height / 2.0;
  point.z = (out[2] / out[3] + 1.0) / 2.0;
  return point;
}

float ScaleBarProjection::projectedLength(double x1, double y1, double z1, double x2, double y2, double z2) const {
  const std::optional<WindowPoint> first = project(x1, y1, z1);
  if (!first) {
    tes::diag::errorAt(Q_FUNC_INFO, QStringLiteral("the first end of the scale bar cannot be projected"));
  }
  const WindowPoint a = first.value_or(WindowPoint{});
  const WindowPoint b = project(x2, y2, z2).value_or(WindowPoint{});
  return static_cast<float>(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)));
}

vtkSmartPointer<vtkActor2D> makeScaleBarActor(float length) {
  // The segment is filled as a strip one pixel high over pixel row 15: the
  // view is multisampled, and a one-pixel GL line there comes out as two
  // rows in half the colour.
  const double left = kScaleBarMargin;
  const double right = kScaleBarMargin + kScaleBarPixelsPerLength * length;
  const double bottom = kScaleBarMargin;
  const double top = kScaleBarMargin + 1.0;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->InsertNextPoint(left, bottom, 0.0);
  points->InsertNextPoint(right, bottom, 0.0);
  points->InsertNextPoint(right, top, 0.0);
  points->InsertNextPoint(left, top, 0.0);
  auto strip = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType corners[4] = {0, 1, 2, 3};
  strip->InsertNextCell(4, corners);
  auto segment = vtkSmartPointer<vtkPolyData>::New();
  segment->SetPoints(points);
  segment->SetPolys(strip);

  auto mapper = vtkSmartPointer<vtkPolyDataMapper2D>::New();
  mapper->SetInputData(segment);
  // Points in pixels of the viewport, counted from its lower left corner.
  auto pixels = vtkSmartPointer<vtkCoordinate>::New();
  pixels->SetCoordinateSystemToViewport();
  mapper->SetTransformCoordinate(pixels);
  auto actor = vtkSmartPointer<vtkActor2D>::New();
  actor->SetMapper(mapper);
  actor->GetProperty()->SetColor(kScaleBarRed, kScaleBarGreen, kScaleBarBlue);
  return actor;
}

}  // namespace Tessura
