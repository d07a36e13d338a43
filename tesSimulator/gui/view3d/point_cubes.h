#pragma once
// Display points drawn as cubes on the grid: each point's integer grid
// indices (i, j, k) give a cube of edge cubeSize, coloured from its display
// value on the hue scale or in its stored colour.

#include "tesSimulator/gui/view3d/draw_object.h"
#include "tesSimulator/gui/view3d/surface_point.h"

#include <QList>

namespace Tessura {

// The eight corners of the box at index (i, j, k) with edges (sx, sy, sz):
// c0 = (i sx, j sy, k sz), c1 one step along x, c2 along x and y, c3 along
// y, c4 to c7 the same one step along z (c6 the far corner).
std::array<ScenePoint, 8> boxCorners(int i, int j, int k, double sx, double sy, double sz);

// Subtracts size / 2 (integer division) from each of the three values.
void offsetByHalf(int& x, int& y, int& z, int size);

class PointCubes : public DrawObject {
 public:
  // skip not 0: nothing is drawn. The points stay the caller's.
  PointCubes(const QList<SurfacePoint*>& points, double cubeSize, int skip);
  vtkSmartPointer<vtkPolyData> draw() override;

 private:
  QList<SurfacePoint*> points;
  double cubeSize;
  int skip;
};

}  // namespace Tessura
