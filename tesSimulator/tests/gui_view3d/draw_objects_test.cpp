// The geometry of the draw objects, built without a display: boxes, the
// cell surface with its normals and colours, the slicing plane and the
// display points of a cell.
#include "tesSimulator/gui/view3d/cell_do_normals.h"
#include "tesSimulator/gui/view3d/cell_draw_object.h"
#include "tesSimulator/gui/view3d/plane_draw_object.h"
#include "tesSimulator/gui/view3d/point_cubes.h"
#include "tesSimulator/gui/view3d/surface_points.h"

#include "tesSimulator/simulation/display_quantities.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <QColor>

#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkPointData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace Tessura {
namespace {

constexpr double kH = 1e-6;

std::array<int, 3> bytesOf(const RgbColor& c) {
  return {PolyDataBuilder::colorByte(c.red), PolyDataBuilder::colorByte(c.green), PolyDataBuilder::colorByte(c.blue)};
}

std::array<int, 3> colorAt(vtkPolyData* data, vtkIdType point) {
  double rgb[3];
  data->GetPointData()->GetScalars()->GetTuple(point, rgb);
  return {static_cast<int>(rgb[0]), static_cast<int>(rgb[1]), static_cast<int>(rgb[2])};
}

std::array<double, 3> normalAt(vtkPolyData* data, vtkIdType point) {
  double n[3];
  data->GetPointData()->GetNormals()->GetTuple(point, n);
  return {n[0], n[1], n[2]};
}

// The point ids of quad q.
std::vector<vtkIdType> quadPoints(vtkPolyData* data, vtkIdType q) {
  auto ids = vtkSmartPointer<vtkIdList>::New();
  data->GetPolys()->GetCellAtId(q, ids);
  std::vector<vtkIdType> result;
  for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) result.push_back(ids->GetId(i));
  return result;
}

// The quad whose normal is the given axis direction.
vtkIdType quadFacing(vtkPolyData* data, const std::array<double, 3>& direction) {
  for (vtkIdType q = 0; q < data->GetNumberOfPolys(); ++q)
    if (normalAt(data, quadPoints(data, q)[0]) == direction) return q;
  return -1;
}

// --- boxes ---

SurfacePoint pointAt(double x, double y, double z, double extent) {
  SurfacePoint p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.extentX = p.extentY = p.extentZ = extent;
  return p;
}

TEST(CellDrawObject, ScaleMakesTheSmallestExtentATenthOfAUnit) {
  SurfacePoint a = pointAt(0, 0, 0, 0.5);
  SurfacePoint b = pointAt(1, 0, 0, 0.25);
  SurfacePoint c = pointAt(2, 0, 0, 1.0);
  CellDrawObject object({&a, &b, &c});
  object.updateScale();
  EXPECT_DOUBLE_EQ(object.scale, 0.4);
  // One smaller extent along y alone decides as well.
  c.extentY = 0.125;
  object.updateScale();
  EXPECT_DOUBLE_EQ(object.scale, 0.8);
  // No points: the scale stays.
  object.setPoints({});
  object.updateScale();
  EXPECT_DOUBLE_EQ(object.scale, 0.8);
}

TEST(CellDrawObject, OneBoxHasSixFacesAroundItsCentreOutlinedInGrey) {
  SurfacePoint p = pointAt(1e-6, 2e-6, 3e-6, 1e-6);
  p.color = {0.2, 0.4, 0.6};
  CellDrawObject object({&p});
  object.scale = 1e5;  // the element is 0.1 wide, centred at (0.1, 0.2, 0.3)
  vtkSmartPointer<vtkPolyData> data = object.draw();
  ASSERT_EQ(data->GetNumberOfPolys(), 6);
  ASSERT_TRUE(object.outlineColor().has_value());
  EXPECT_EQ(bytesOf(*object.outlineColor()), bytesOf({0.7, 0.7, 0.7}));
  const struct {
    std::array<double, 3> normal;
    int axis;
    double at;
  } faces[] = {{{1, 0, 0}, 0, 0.15}, {{-1, 0, 0}, 0, 0.05}, {{0, 1, 0}, 1, 0.25},
               {{0, -1, 0}, 1, 0.15}, {{0, 0, 1}, 2, 0.35}, {{0, 0, -1}, 2, 0.25}};
  for (const auto& face : faces) {
    const vtkIdType q = quadFacing(data, face.normal);
    ASSERT_GE(q, 0);
    for (vtkIdType id : quadPoints(data, q)) {
      double x[3];
      data->GetPoint(id, x);
      EXPECT_NEAR(x[face.axis], face.at, 1e-6);  // the face lies on its side of the box
      EXPECT_EQ(colorAt(data, id), bytesOf(p.color));  // unflagged: the stored colour
    }
  }
  // Every face is wound counter-clockwise about its normal: the renderer
  // lights a face only from the side it sees it wound that way.
  for (vtkIdType q = 0; q < data->GetNumberOfPolys(); ++q) {
    const std::vector<vtkIdType> ids = quadPoints(data, q);
    double a[3], b[3], c[3];
    data->GetPoint(ids[0], a);
    data->GetPoint(ids[1], b);
    data->GetPoint(ids[2], c);
    const std::array<double, 3> n = normalAt(data, ids[0]);
    EXPECT_FALSE(PolyDataBuilder::turnsAgainst(a, b, c, n.data())) << "quad " << q;
  }
  // Every face is a square one element wide.
  for (vtkIdType q = 0; q < data->GetNumberOfPolys(); ++q) {
    const std::vector<vtkIdType> ids = quadPoints(data, q);
    for (std::size_t k = 0; k < 4; ++k) {
      double a[3], b[3];
      data->GetPoint(ids[k], a);
      data->GetPoint(ids[(k + 1) % 4], b);
      EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 0.1, 1e-6);
    }
  }
}

TEST(CellDrawObject, FacesBetweenNeighbouringBoxesAreLeftOut) {
  // Two boxes side by side along x, a third of another size above them and
  // one off the grid: only the shared faces of the first two go.
  SurfacePoint a = pointAt(0.5, 0.5, 0.5, 1);
  SurfacePoint b = pointAt(1.5, 0.5, 0.5, 1);
  SurfacePoint c = pointAt(0.5, 1.5, 0.5, 1);
  c.extentZ = 2;
  SurfacePoint d = pointAt(0.7, 2.5, 0.5, 1);
  CellDrawObject pair({&a, &b});
  vtkSmartPointer<vtkPolyData> data = pair.draw();
  EXPECT_EQ(data->GetNumberOfPolys(), 10);
  // What is left of the x faces is the outside of the pair: a's -x, b's +x.
  double p[3];
  data->GetPoint(quadPoints(data, quadFacing(data, {1, 0, 0}))[0], p);
  EXPECT_EQ(p[0], 2.0);
  data->GetPoint(quadPoints(data, quadFacing(data, {-1, 0, 0}))[0], p);
  EXPECT_EQ(p[0], 0.0);
  CellDrawObject all({&a, &b, &c, &d});
  EXPECT_EQ(all.draw()->GetNumberOfPolys(), 22);
}

TEST(CellDrawObject, FlaggedPointIsClampedAndColouredFromItsDisplayValue) {
  SurfacePoint p = pointAt(0, 0, 0, 1);
  p.colourFromValue = true;
  p.displayValue = 1.7;
  CellDrawObject object({&p});
  vtkSmartPointer<vtkPolyData> data = object.draw();
  EXPECT_EQ(p.displayValue, 1.0);
  EXPECT_NEAR(p.color.red, 0.5, 1e-12);
  EXPECT_NEAR(p.color.green, 0.35, 1e-12);
  EXPECT_NEAR(p.color.blue, 0.35, 1e-12);
  EXPECT_EQ(colorAt(data, 0), bytesOf({0.5, 0.35, 0.35}));
}

TEST(CellDrawObject, FaceColoursGoToTheirSides) {
  SurfacePoint p = pointAt(0, 0, 0, 1);
  for (int f = 0; f < 6; ++f) p.faceColors[static_cast<std::size_t>(f)] = {f / 10.0, 0.0, 1.0 - f / 10.0};
  CellDrawObject object({&p});
  object.faceColors = true;
  vtkSmartPointer<vtkPolyData> data = object.draw();
  // +x colour 0, -x 1, +z 2, -z 3, -y 4, +y 5.
  const std::pair<std::array<double, 3>, int> sides[] = {{{1, 0, 0}, 0},  {{-1, 0, 0}, 1}, {{0, 0, 1}, 2},
                                                         {{0, 0, -1}, 3}, {{0, -1, 0}, 4}, {{0, 1, 0}, 5}};
  for (const auto& [normal, colour] : sides) {
    const vtkIdType q = quadFacing(data, normal);
    ASSERT_GE(q, 0);
    EXPECT_EQ(colorAt(data, quadPoints(data, q)[0]), bytesOf(p.faceColors[static_cast<std::size_t>(colour)]))
        << "face colour " << colour;
  }
}

// --- grid cubes of display points ---

TEST(PointCubes, CornersFromTheGridIndicesAndOffsetByHalf) {
  const std::array<ScenePoint, 8> c = boxCorners(1, 2, 3, 0.5, 0.25, 2.0);
  EXPECT_EQ(c[0], (ScenePoint{0.5f, 0.5f, 6.0f}));
  EXPECT_EQ(c[1], (ScenePoint{1.0f, 0.5f, 6.0f}));
  EXPECT_EQ(c[3], (ScenePoint{0.5f, 0.75f, 6.0f}));
  EXPECT_EQ(c[6], (ScenePoint{1.0f, 0.75f, 8.0f}));
  int x = 5, y = 6, z = -7;
  offsetByHalf(x, y, z, 5);  // 5 / 2 = 2
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(z, -9);
}

TEST(PointCubes, FlaggedPointsTakeTheHueScaleOthersTheirColour) {
  SurfacePoint flagged;
  flagged.colourFromValue = true;
  flagged.displayValue = 0.5;
  SurfacePoint plain;
  plain.i = 3;
  plain.color = {0.2, 0.4, 0.6};
  vtkSmartPointer<vtkPolyData> data = PointCubes({&flagged, &plain}, 0.1, 0).draw();
  ASSERT_EQ(data->GetNumberOfPolys(), 12);
  EXPECT_EQ(colorAt(data, 0), bytesOf(hueColor(0.5)));  // green
  EXPECT_EQ(colorAt(data, 24), bytesOf(plain.color));
  double p[3];
  data->GetPoint(24, p);  // c0 of the second cube
  EXPECT_NEAR(p[0], 0.3, 1e-6);
  EXPECT_EQ(normalAt(data, 24), (std::array<double, 3>{p[0], p[1], p[2]}));  // its position as normal
  EXPECT_EQ(PointCubes({&flagged}, 0.1, 1).draw()->GetNumberOfPolys(), 0);  // skipped
}

// --- plane ---

TEST(PlaneDrawObject, AxesPerpendicularToTheNormal) {
  const double r = 1 / std::sqrt(2.0);
  const struct {
    std::array<double, 3> normal;
    std::array<double, 3> u;
    std::array<double, 3> v;
  } cases[] = {
      {{0, 0, 1}, {r, r, 0}, {-r, r, 0}},
      {{1, 0, 0}, {0, r, r}, {0, -r, r}},
      {{0, 1, 0}, {r, 0, r}, {r, 0, -r}},
  };
  for (const auto& c : cases) {
    PlaneDrawObject plane(c.normal[0], c.normal[1], c.normal[2], 0.0, 1.0, 8.0);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(plane.getAxisU()[k], c.u[k], 1e-6);
      EXPECT_NEAR(plane.getAxisV()[k], c.v[k], 1e-6);
    }
  }
  // An oblique normal: both axes unit length and perpendicular to it.
  const double n = 1 / std::sqrt(3.0);
  PlaneDrawObject oblique(n, n, n, 0.0, 1.0, 8.0);
  const ScenePoint& u = oblique.getAxisU();
  EXPECT_NEAR(u[0] * n + u[1] * n + u[2] * n, 0.0, 1e-6);
  EXPECT_NEAR(std::hypot(u[0], u[1], u[2]), 1.0, 1e-6);
}

TEST(PlaneDrawObject, SquarePatchAroundItsCentreInItsOwnColour) {
  // size 8: l = sqrt(4) / 2 + 1 = 2; centre 0.5 x 4 = 2 along z.
  PlaneDrawObject plane(0, 0, 1, 4.0, 0.5, 8.0);
  EXPECT_DOUBLE_EQ(plane.getOffset(), 2.0);
  const double d = 2.0 / std::sqrt(2.0);
  const std::array<ScenePoint, 4> expected{{{float(d), float(d), 2}, {float(-d), float(-d), 2},
                                             {float(-d), float(d), 2}, {float(d), float(-d), 2}}};
  for (std::size_t c = 0; c < 4; ++c)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(plane.getCorners()[c][k], expected[c][k], 1e-6);
  vtkSmartPointer<vtkPolyData> data = plane.draw();
  ASSERT_EQ(data->GetNumberOfPolys(), 1);
  EXPECT_EQ(colorAt(data, 0), bytesOf({0.35, 0.26, 0.26}));
  EXPECT_EQ(normalAt(data, 0), (std::array<double, 3>{0, 0, 1}));
}

// --- cell surface ---

// Cells on the test grid: cubes of edge 1 um placed by hand, a cell region
// that holds them, membrane elements on chosen faces.
class CellSurfaceTest : public testing::Test {
 protected:
  void SetUp() override { grid.setReactionNetwork(net.network.get()); }

  CubicGridCell* cellOf(const std::vector<Cube*>& cubes) {
    // The cell's own membrane is built from its cubes at construction: the
    // cubes join afterwards, so only the faces set up by hand carry membrane.
    Cube* none[] = {nullptr};
    auto* cell = new CubicGridCell("Cell0", "CellType1", "Membrane1", &grid, none, 1, 0);
    for (Cube* cube : cubes) cell->addVolumeElement(cube);
    return cell;
  }

  test::MembraneNetwork net;
  test::TestGrid grid{kH};
};

TEST_F(CellSurfaceTest, OneMembraneFaceGivesOneQuadOfFourVertices) {
  Cube* cube = grid.addCube(0, 0, 0);
  MembraneElement* face = grid.addMembrane(cube, 0);
  CellDONormals surface(cellOf({cube}), "", 1);
  surface.setScale(1e5);
  surface.buildSurface();
  ASSERT_EQ(surface.getVertexCount(), 4);
  ASSERT_EQ(surface.getVertices().size(), 12u);
  ASSERT_EQ(surface.getNormals().size(), 12u);
  ASSERT_EQ(surface.getColors().size(), 12u);
  for (int k = 0; k < 4; ++k) {
    const PolygonCorner& corner = face->polygon.corners[static_cast<std::size_t>(k)];
    const auto at = static_cast<std::size_t>(3 * k);
    const double x = corner.gridPoint ? corner.gridPoint->x : corner.x;
    EXPECT_NEAR(surface.getVertices()[at], x * 1e5, 1e-9);
    EXPECT_NEAR(surface.getVertices()[at], 0.1, 1e-9);  // the +x face of the cube at the origin
    const double* n = &surface.getNormals()[at];
    EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-12);
  }
  // Nothing to colour by: every vertex at the low end of the scale.
  const RgbColor low = mutedValueColor(0.0);
  for (std::size_t i = 0; i < 12; i += 3) {
    EXPECT_DOUBLE_EQ(surface.getColors()[i], low.red);
    EXPECT_DOUBLE_EQ(surface.getColors()[i + 1], low.green);
    EXPECT_DOUBLE_EQ(surface.getColors()[i + 2], low.blue);
  }
  vtkSmartPointer<vtkPolyData> data = surface.draw();
  EXPECT_EQ(data->GetNumberOfPolys(), 1);
  EXPECT_EQ(data->GetNumberOfPoints(), 4);
  const std::vector<vtkIdType> quad = quadPoints(data, 0);
  double a[3], b[3], c[3];
  data->GetPoint(quad[0], a);
  data->GetPoint(quad[1], b);
  data->GetPoint(quad[2], c);
  EXPECT_FALSE(PolyDataBuilder::turnsAgainst(a, b, c, normalAt(data, quad[0]).data()));
  EXPECT_EQ(surface.draw().GetPointer(), data.GetPointer());  // one geometry per build
  surface.buildSurface();
  EXPECT_NE(surface.draw().GetPointer(), data.GetPointer());
}

TEST_F(CellSurfaceTest, HighestSurfaceConcentrationReachesOneOverOnePointThreeOfTheScale) {
  Cube* a = grid.addCube(0, 0, 0);
  Cube* b = grid.addCube(3, 0, 0);
  // Surface concentrations of L: 1 nmol/m^2 on a, 2 on b.
  grid.addMembrane(a, 4)->setMoleculeComplexConc(net.receptorLigand, 1e-9);
  grid.addMembrane(b, 4)->setMoleculeComplexConc(net.receptorLigand, 2e-9);
  CellDONormals surface(cellOf({a, b}), "L", SpeciesMolecules);
  surface.buildSurface();
  ASSERT_EQ(surface.getVertexCount(), 8);
  const RgbColor expected[] = {mutedValueColor(0.5 / 1.3), mutedValueColor(1.0 / 1.3)};
  for (int v = 0; v < 8; ++v) {
    const RgbColor& c = expected[v / 4];
    const auto at = static_cast<std::size_t>(3 * v);
    EXPECT_NEAR(surface.getColors()[at], c.red, 1e-12) << v;
    EXPECT_NEAR(surface.getColors()[at + 1], c.green, 1e-12) << v;
    EXPECT_NEAR(surface.getColors()[at + 2], c.blue, 1e-12) << v;
  }
  // The default colour replaces the values.
  surface.useDefaultColor();
  surface.buildSurface();
  EXPECT_DOUBLE_EQ(surface.getColors()[21], mutedValueColor(0).red);
  EXPECT_DOUBLE_EQ(surface.getColors()[23], mutedValueColor(0).blue);
}

// A real cell of the cubic grid, with its membrane built and linked.
class GridCellTest : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<Cube*> cubes;
    for (int z = 1; z < 3; ++z)
      for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) cubes.push_back(grid.getCube(x, y, z));
    cubes.push_back(nullptr);
    cell = new CubicGridCell("Cell0", "CellType1", "Membrane1", &grid, cubes.data(), 8, 2);
  }

  CubicGrid grid{kH, 4, 4, 4};
  CubicGridCell* cell = nullptr;
};

TEST_F(GridCellTest, SurfaceOfTwoByTwoByTwoCubesHasTwentyFourFacesWithOutwardNormals) {
  CellDONormals surface(cell, "", 1);
  surface.setScale(1e5);
  surface.buildSurface();
  ASSERT_EQ(surface.getVertexCount(), 24 * 4);
  // The cell fills (1..3 um)^3: every vertex lies on its boundary and its
  // normal points away from the centre (2, 2, 2) um.
  for (int v = 0; v < surface.getVertexCount(); ++v) {
    const double* p = &surface.getVertices()[static_cast<std::size_t>(3 * v)];
    const double* n = &surface.getNormals()[static_cast<std::size_t>(3 * v)];
    EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-9);
    EXPECT_GT(n[0] * (p[0] - 0.2) + n[1] * (p[1] - 0.2) + n[2] * (p[2] - 0.2), 0.0) << "vertex " << v;
  }
  surface.buildSurfaceFromMembrane();
  ASSERT_EQ(surface.getVertexCount(), 24 * 4);
  // No species: the maximum is reset and every face takes hue 0 of the pale circle.
  const QColor pale = QColor::fromHsvF(0.0, 0.2, 1.0, 1.0);
  EXPECT_DOUBLE_EQ(surface.getColors()[0], pale.redF());
  EXPECT_DOUBLE_EQ(surface.getColors()[1], pale.greenF());
}

TEST_F(GridCellTest, SurfacePointsOnePerElementWithMembrane) {
  QList<SurfacePoint*> points = makeCellSurfacePoints(cell, "", true, 4.0);
  ASSERT_EQ(points.size(), 8);  // every cube of the 2 x 2 x 2 cell touches the membrane
  for (const SurfacePoint* p : points) {
    EXPECT_EQ(p->value, 1.0);  // no concentration found
    EXPECT_TRUE(p->colourFromValue);
    EXPECT_EQ(p->displayValue, 0.0);
    EXPECT_EQ(p->extentX, kH);
    EXPECT_EQ(p->extentZ, kH);
    EXPECT_EQ(p->x, p->element->x);
  }
  qDeleteAll(points);
  points = makeCellSurfacePoints(cell, "", false, 4.0);
  for (const SurfacePoint* p : points) EXPECT_EQ(p->value, 0.25);
  qDeleteAll(points);
}

TEST(GridPoints, CentredGridKeepsEveryCubeOnItsOwnIndex) {
  CubicGrid grid(kH, 4, 4, 4);
  grid.center();
  std::vector<VolumeElement*> elements;
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) elements.push_back(grid.getCube(x, y, z));
  const std::vector<GridIndex> indices = makeGridPoints(elements.data(), static_cast<int>(elements.size()), kH);
  ASSERT_EQ(indices.size(), 64u);
  const std::set<GridIndex> distinct(indices.begin(), indices.end());
  EXPECT_EQ(distinct.size(), 64u);
  // Centres at -1.5 .. 1.5 grid constants: indices -2 .. 1, in cube order.
  EXPECT_EQ(indices.front(), (GridIndex{-2, -2, -2}));
  EXPECT_EQ(indices.back(), (GridIndex{1, 1, 1}));
}

}  // namespace
}  // namespace Tessura
