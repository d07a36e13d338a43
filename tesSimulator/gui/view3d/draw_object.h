#pragma once
// Objects of the 3-D view. A draw object knows its own geometry: quads and
// lines in scene coordinates, every point with a normal and a colour. The
// view turns that geometry into what it renders; building it needs no
// display, so the geometry is tested on its own.

#include "tesSimulator/gui/view3d/view_rules.h"

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <array>
#include <optional>

namespace Tessura {

class DrawObject {
 public:
  DrawObject() = default;
  virtual ~DrawObject();
  DrawObject(const DrawObject&) = delete;
  DrawObject& operator=(const DrawObject&) = delete;

  // The object's geometry as it is now. Point data: "Normals" (three
  // floats) and the active scalars "Colors" (red, green, blue bytes).
  virtual vtkSmartPointer<vtkPolyData> draw() = 0;
  // When set, the view outlines every face of the geometry in this colour.
  // Outlines drawn by the renderer cost no vertices of their own, which
  // keeps a cell of thousands of boxes quick to turn.
  virtual std::optional<RgbColor> outlineColor() const { return std::nullopt; }
  // True when the geometry is closed and every face is wound
  // counter-clockwise seen from outside. The view then leaves out the faces
  // turned away from the eye, which front faces hide anyway: that halves
  // what a software renderer fills for a cell of boxes.
  virtual bool facesOutward() const { return false; }
};

using ScenePoint = std::array<float, 3>;

// Collects quads and lines, each with points of its own, into one poly data.
class PolyDataBuilder {
 public:
  PolyDataBuilder();
  void reserveQuads(vtkIdType quads);
  // One quad in one colour with one normal. The renderer lights a face from
  // the side it sees it wound counter-clockwise, so the corners are walked
  // the way that turns counter-clockwise about the normal.
  void addQuad(const std::array<ScenePoint, 4>& corners, const ScenePoint& normal, const RgbColor& color);
  // The same with a normal per corner, wound about their mean.
  void addQuad(const std::array<ScenePoint, 4>& corners, const std::array<ScenePoint, 4>& normals,
               const RgbColor& color);
  // A line from a to b; lines take the normal (0, 0, 1).
  void addLine(const ScenePoint& a, const ScenePoint& b, const RgbColor& color);
  vtkSmartPointer<vtkPolyData> finish();

  // 0..1 to a byte, rounded.
  static unsigned char colorByte(double component);
  // True when the corners a, b, c turn clockwise seen from the side the
  // normal points to.
  static bool turnsAgainst(const double* a, const double* b, const double* c, const double* normal);

 private:
  vtkIdType addPoint(const ScenePoint& point, const ScenePoint& normal, const RgbColor& color);

  vtkSmartPointer<vtkPoints> points;
  vtkSmartPointer<vtkFloatArray> normals;
  vtkSmartPointer<vtkUnsignedCharArray> colors;
  vtkSmartPointer<vtkCellArray> quads;
  vtkSmartPointer<vtkCellArray> lines;
};

}  // namespace Tessura
