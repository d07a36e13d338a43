#include "tesSimulator/gui/view3d/cell_draw_object.h"

#include <algorithm>
#include <limits>

namespace Tessura {

namespace {

constexpr RgbColor kOutline{0.7, 0.7, 0.7};

struct BoxFace {
  ScenePoint normal;
  std::array<int, 4> corners;
  int faceColor;  // index into the point's face colours
};

// Corner c0 is (-x, +y, -z), c1 (+x, +y, -z), c2 (+x, -y, -z), c3 (-x, -y,
// -z); c4 to c7 the same at +z.
constexpr std::array<BoxFace, 6> kFaces{{
    {{0, 0, -1}, {0, 1, 2, 3}, 3},
    {{0, 0, 1}, {4, 5, 6, 7}, 2},
    {{0, 1, 0}, {0, 1, 5, 4}, 5},
    {{0, -1, 0}, {2, 3, 7, 6}, 4},
    {{1, 0, 0}, {1, 2, 6, 5}, 0},
    {{-1, 0, 0}, {0, 3, 7, 4}, 1},
}};

constexpr std::array<std::array<int, 2>, 12> kEdges{{
    {0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 7}, {6, 7}, {6, 5}, {3, 7},
}};

}  // namespace

CellDrawObject::CellDrawObject(const QList<SurfacePoint*>& points_) : points(points_) {}

void CellDrawObject::setPoints(const QList<SurfacePoint*>& points_) { points = points_; }

void CellDrawObject::updateScale() {
  if (points.isEmpty()) return;
  double smallest = std::numeric_limits<double>::max();
  for (const SurfacePoint* point : points)
    smallest = std::min({smallest, point->extentX, point->extentY, point->extentZ});
  scale = (1.0 / smallest) / 10.0;
}

vtkSmartPointer<vtkPolyData> CellDrawObject::draw() {
  PolyDataBuilder builder;
  builder.reserveQuads(6 * points.size());
  for (SurfacePoint* point : points) {
    color = point->color;
    if (point->colourFromValue) {
      if (faceColors) {
        point->updateFaceColors();
      } else {
        point->updateColor();
        color = point->color;
      }
    }
    const auto x = static_cast<float>(point->x * scale);
    const auto y = static_cast<float>(point->y * scale);
    const auto z = static_cast<float>(point->z * scale);
    const auto hx = static_cast<float>(point->extentX * scale * 0.5);
    const auto hy = static_cast<float>(point->extentY * scale * 0.5);
    const auto hz = static_cast<float>(point->extentZ * scale * 0.5);
    const std::array<ScenePoint, 8> c{{
        {x - hx, y + hy, z - hz},
        {x + hx, y + hy, z - hz},
        {x + hx, y - hy, z - hz},
        {x - hx, y - hy, z - hz},
        {x - hx, y + hy, z + hz},
        {x + hx, y + hy, z + hz},
        {x + hx, y - hy, z + hz},
        {x - hx, y - hy, z + hz},
    }};
    for (const BoxFace& face : kFaces) {
      const std::array<ScenePoint, 4> corners{c[static_cast<std::size_t>(face.corners[0])],
                                              c[static_cast<std::size_t>(face.corners[1])],
                                              c[static_cast<std::size_t>(face.corners[2])],
                                              c[static_cast<std::size_t>(face.corners[3])]};
      const RgbColor& faceColor =
          faceColors ? point->faceColors[static_cast<std::size_t>(face.faceColor)] : color;
      builder.addQuad(corners, face.normal, faceColor);
    }
    for (const auto& edge : kEdges)
      builder.addLine(c[static_cast<std::size_t>(edge[0])], c[static_cast<std::size_t>(edge[1])], kOutline);
  }
  return builder.finish();
}

}  // namespace Tessura
