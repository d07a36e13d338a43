/*
 * Draws each point as a cube of six quads, picking four of the eight corners from boxCorners for
 * each face. Colours are read from the points at every draw, so the pointed-to objects must
 * outlive this one.
 */
#include "tesSimulator/gui/view3d/point_cubes.h"

namespace Tessura {

namespace {

// The faces as corner indices; each vertex takes its own position as normal.
constexpr std::array<std::array<int, 4>, 6> kFaces{{
    {0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 6, 7}, {0, 1, 5, 4}, {4, 0, 3, 7}, {5, 1, 2, 6},
}};

}  // namespace

std::array<ScenePoint, 8> boxCorners(int i, int j, int k, double sx, double sy, double sz) {
  const auto at = [&](int a, int b, int c) {
    return ScenePoint{static_cast<float>(a * sx), static_cast<float>(b * sy), static_cast<float>(c * sz)};
  };
  return {at(i, j, k),         at(i + 1, j, k),         at(i + 1, j + 1, k),     at(i, j + 1, k),
          at(i, j, k + 1),     at(i + 1, j, k + 1),     at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)};
}

// Integer division drops the remainder: size 5 takes 2 off each value.
void offsetByHalf(int& x, int& y, int& z, int size) {
  x -= size / 2;
  y -= size / 2;
  z -= size / 2;
}

PointCubes::PointCubes(const QList<SurfacePoint*>& points_, double cubeSize_, int skip_)
    : points(points_), cubeSize(cubeSize_), skip(skip_) {}

vtkSmartPointer<vtkPolyData> PointCubes::draw() {
  PolyDataBuilder builder;
  if (skip != 0) return builder.finish();
  builder.reserveQuads(6 * points.size());
  for (const SurfacePoint* point : points) {
    const RgbColor color = point->colourFromValue ? hueColor(point->displayValue) : point->color;
    const std::array<ScenePoint, 8> c = boxCorners(point->i, point->j, point->k, cubeSize, cubeSize, cubeSize);
    for (const auto& face : kFaces) {
      const std::array<ScenePoint, 4> corners{c[static_cast<std::size_t>(face[0])], c[static_cast<std::size_t>(face[1])],
                                              c[static_cast<std::size_t>(face[2])], c[static_cast<std::size_t>(face[3])]};
      // The corner positions double as normals, so winding follows the direction away from the
      // scene origin. A cube's faces turned towards the origin are therefore wound inwards, which
      // is why facesOutward has to stay false for this class.
      builder.addQuad(corners, corners, color);
    }
  }
  return builder.finish();
}

}  // namespace Tessura
