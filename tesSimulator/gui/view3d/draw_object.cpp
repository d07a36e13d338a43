/*
 * Gathers coloured, lit quads and lines into parallel arrays and hands them over as one
 * vtkPolyData. Quads and line ends alike go through addPoint, which appends to points, normals and
 * colours together, so one index is valid in all three arrays. Winding is settled as each quad is
 * stored. finish passes on the builder's own arrays rather than copies, so geometry added
 * afterwards would reach the data already returned.
 */
#include "tesSimulator/gui/view3d/draw_object.h"

#include <vtkPointData.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tessura {

DrawObject::~DrawObject() = default;

PolyDataBuilder::PolyDataBuilder()
    : points(vtkSmartPointer<vtkPoints>::New()),
      normals(vtkSmartPointer<vtkFloatArray>::New()),
      colors(vtkSmartPointer<vtkUnsignedCharArray>::New()),
      quads(vtkSmartPointer<vtkCellArray>::New()),
      lines(vtkSmartPointer<vtkCellArray>::New()) {
  points->SetDataTypeToFloat();
  normals->SetName("Normals");
  normals->SetNumberOfComponents(3);
  colors->SetName("Colors");
  colors->SetNumberOfComponents(3);
}

// vtkPoints counts whole points here, while the data arrays count single values: two quads need 8
// points but 24 normal and 24 colour values. Allocating also empties the arrays, so call this
// before adding geometry.
void PolyDataBuilder::reserveQuads(vtkIdType count) {
  points->Allocate(4 * count);
  normals->Allocate(12 * count);
  colors->Allocate(12 * count);
  quads->AllocateEstimate(count, 4);
}

unsigned char PolyDataBuilder::colorByte(double component) {
  // NaN is replaced first because std::clamp would let it through to lround. 0.35 becomes 89.25
  // and then 89.
  const double clamped = std::clamp(std::isnan(component) ? 0.0 : component, 0.0, 1.0);
  return static_cast<unsigned char>(std::lround(clamped * 255.0));
}

vtkIdType PolyDataBuilder::addPoint(const ScenePoint& point, const ScenePoint& normal, const RgbColor& color) {
  const vtkIdType id = points->InsertNextPoint(point.data());
  normals->InsertNextTuple3(normal[0], normal[1], normal[2]);
  colors->InsertNextTuple3(colorByte(color.red), colorByte(color.green), colorByte(color.blue));
  return id;
}

// Takes the cross product of the edges a to b and a to c, and looks at the sign of its dot product
// with the normal. A zero result, as for collinear corners, counts as not turned, so the caller
// keeps its order.
bool PolyDataBuilder::turnsAgainst(const double* a, const double* b, const double* c, const double* normal) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double turn[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return turn[0] * normal[0] + turn[1] * normal[1] + turn[2] * normal[2] < 0.0;
}

void PolyDataBuilder::addQuad(const std::array<ScenePoint, 4>& corners, const ScenePoint& normal,
                              const RgbColor& color) {
  vtkIdType ids[4];
  for (int k = 0; k < 4; ++k) ids[k] = addPoint(corners[static_cast<std::size_t>(k)], normal, color);
  const double a[3] = {corners[0][0], corners[0][1], corners[0][2]};
  const double b[3] = {corners[1][0], corners[1][1], corners[1][2]};
  const double c[3] = {corners[2][0], corners[2][1], corners[2][2]};
  const double n[3] = {normal[0], normal[1], normal[2]};
  // Swapping the second and fourth index reverses the walk from 0, 1, 2, 3 to 0, 3, 2, 1; the
  // stored points stay where they are.
  if (turnsAgainst(a, b, c, n)) std::swap(ids[1], ids[3]);
  quads->InsertNextCell(4, ids);
}

void PolyDataBuilder::addQuad(const std::array<ScenePoint, 4>& corners, const std::array<ScenePoint, 4>& normals,
                              const RgbColor& color) {
  vtkIdType ids[4];
  double mean[3] = {0.0, 0.0, 0.0};
  for (std::size_t k = 0; k < 4; ++k) {
    ids[k] = addPoint(corners[k], normals[k], color);
    // The sum is left undivided, since turnsAgainst uses only the sign and a positive factor
    // cannot change it.
    for (std::size_t c = 0; c < 3; ++c) mean[c] += normals[k][c];
  }
  const double a[3] = {corners[0][0], corners[0][1], corners[0][2]};
  const double b[3] = {corners[1][0], corners[1][1], corners[1][2]};
  const double c[3] = {corners[2][0], corners[2][1], corners[2][2]};
  if (turnsAgainst(a, b, c, mean)) std::swap(ids[1], ids[3]);
  quads->InsertNextCell(4, ids);
}

void PolyDataBuilder::addLine(const ScenePoint& a, const ScenePoint& b, const RgbColor& color) {
  const ScenePoint normal{0.0f, 0.0f, 1.0f};
  vtkIdType ids[2] = {addPoint(a, normal, color), addPoint(b, normal, color)};
  lines->InsertNextCell(2, ids);
}

vtkSmartPointer<vtkPolyData> PolyDataBuilder::finish() {
  auto data = vtkSmartPointer<vtkPolyData>::New();
  data->SetPoints(points);
  data->SetPolys(quads);
  data->SetLines(lines);
  data->GetPointData()->SetNormals(normals);
  data->GetPointData()->SetScalars(colors);
  return data;
}

}  // namespace Tessura
