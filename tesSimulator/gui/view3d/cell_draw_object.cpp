#include "tesSimulator/gui/view3d/cell_draw_object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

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

// The boxes of one object that lie on one regular grid, by their position in
// half extents. A face shared with another such box of the object is never
// seen (both boxes are opaque) and is left out: on a cell of 10^4 membrane
// faces that halves what the renderer fills.
class GridNeighbours {
 public:
  explicit GridNeighbours(const QList<SurfacePoint*>& points) {
    for (const SurfacePoint* point : points) {
      Key key;
      if (keyOf(*point, &key)) keys.insert(key);
    }
  }
  // Is there a box of the same size beside the point on the face's side?
  bool covers(const SurfacePoint& point, const ScenePoint& normal) const {
    Key key;
    if (!keyOf(point, &key)) return false;
    for (std::size_t axis = 0; axis < 3; ++axis) std::get<3>(key)[axis] += 2 * static_cast<long long>(normal[axis]);
    return keys.count(key) != 0;
  }

 private:
  using Key = std::tuple<double, double, double, std::array<long long, 3>>;
  static bool keyOf(const SurfacePoint& point, Key* key) {
    const double extents[3] = {point.extentX, point.extentY, point.extentZ};
    const double centre[3] = {point.x, point.y, point.z};
    std::array<long long, 3> halves{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      if (!(extents[axis] > 0.0)) return false;
      const double h = 2.0 * centre[axis] / extents[axis];
      if (!std::isfinite(h) || std::fabs(h - std::round(h)) > 1e-6) return false;
      halves[axis] = std::llround(h);
    }
    *key = Key(extents[0], extents[1], extents[2], halves);
    return true;
  }
  std::set<Key> keys;
};

}  // namespace

CellDrawObject::CellDrawObject(const QList<SurfacePoint*>& points_) : points(points_) {}

std::optional<RgbColor> CellDrawObject::outlineColor() const { return kOutline; }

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
  const GridNeighbours neighbours(points);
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
      if (neighbours.covers(*point, face.normal)) continue;
      const std::array<ScenePoint, 4> corners{c[static_cast<std::size_t>(face.corners[0])],
                                              c[static_cast<std::size_t>(face.corners[1])],
                                              c[static_cast<std::size_t>(face.corners[2])],
                                              c[static_cast<std::size_t>(face.corners[3])]};
      const RgbColor& faceColor =
          faceColors ? point->faceColors[static_cast<std::size_t>(face.faceColor)] : color;
      builder.addQuad(corners, face.normal, faceColor);
    }
  }
  return builder.finish();
}

}  // namespace Tessura
