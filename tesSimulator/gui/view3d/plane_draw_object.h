#pragma once
// The slicing plane of the slice viewer's preview: a square patch on the
// plane nx x + ny y + nz z = dist with its corners on two axes of the plane.

#include "tesSimulator/gui/view3d/draw_object.h"

namespace Tessura {

class PlaneDrawObject : public DrawObject {
 public:
  // (nx, ny, nz) a unit normal; scale from element to scene coordinates;
  // size the patch size in elements.
  PlaneDrawObject(double nx, double ny, double nz, double dist, double scale, double size);

  vtkSmartPointer<vtkPolyData> draw() override;

  const std::array<double, 3>& getNormal() const { return normal; }
  const ScenePoint& getAxisU() const { return axisU; }
  const ScenePoint& getAxisV() const { return axisV; }
  // M + l axisU, M - l axisU, M + l axisV, M - l axisV.
  const std::array<ScenePoint, 4>& getCorners() const { return corners; }
  double getOffset() const { return offset; }

 private:
  std::array<double, 3> normal;
  double offset;
  std::array<ScenePoint, 4> corners{};
  ScenePoint axisU{};
  ScenePoint axisV{};
  double scale;
  double halfSize;
};

}  // namespace Tessura
