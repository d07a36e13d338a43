#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/parallel_work.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tessura {
namespace {

constexpr double h = 1e-6;
constexpr double kLayer = 3e-8;

bool linked(const VolumeElement* a, const VolumeElement* b) {
  const auto& list = a->neighbourList();
  return std::any_of(list.begin(), list.end(), [b](const VolumeNeighbour& n) { return n.other == b; });
}

// A copy: a grid cube's links to its face neighbours have no stored record.
std::optional<VolumeNeighbour> link(const VolumeElement* a, const VolumeElement* b) {
  for (const VolumeNeighbour& n : a->neighbourList())
    if (n.other == b) return n;
  return std::nullopt;
}

TEST(CubicGridTest, CountsAndLayerIdsOfSmallGrids) {
  struct Case {
    int nx, ny, nz;
    int cubes, vertices, edges, interfaces, openEdges;
  };
  // Hand-counted: interfaces 3N + ny nz + nx nz + nx ny; edges leaving the
  // box start at the vertices on the upper x, y and z planes.
  const Case cases[] = {
      {1, 1, 1, 1, 8, 24, 6, 12},
      {2, 1, 1, 2, 12, 36, 11, 16},  // x = 2: 4 vertices, y = 1: 6, z = 1: 6
      {3, 3, 3, 27, 64, 192, 108, 48},
      {3, 2, 1, 6, 24, 72, 29, 26},   // x = 3: 6, y = 2: 8, z = 1: 12
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + "x" + std::to_string(c.nz));
    CubicGrid grid(h, c.nx, c.ny, c.nz);
    EXPECT_EQ(static_cast<int>(grid.volumeElements().size()), c.cubes);
    EXPECT_EQ(static_cast<int>(grid.gridVertices().size()), c.vertices);
    EXPECT_EQ(static_cast<int>(grid.gridEdgeList().size()), c.edges);
    EXPECT_EQ(static_cast<int>(grid.interfaces().size()), c.interfaces);
    EXPECT_EQ(static_cast<int>(grid.layerElements().size()), c.interfaces);
    const auto open = std::count_if(grid.gridEdgeList().begin(), grid.gridEdgeList().end(),
                                    [](const auto& e) { return e->to == nullptr; });
    EXPECT_EQ(static_cast<int>(open), c.openEdges);
    for (int j = 0; j < c.interfaces; ++j) {
      const VolumeElement* layer = grid.layerElementAt(j);
      EXPECT_EQ(layer->id, c.cubes + j + 3);
      EXPECT_EQ(layer->slot, c.cubes + j + 3);
    }
    EXPECT_EQ(grid.nextId(), c.cubes + c.interfaces + 3);
    ASSERT_EQ(grid.regions().size(), 1u);
    EXPECT_EQ(grid.wholeStructure->name, "Whole Structure");
    EXPECT_EQ(static_cast<int>(grid.wholeStructure->volumeElements.size()), c.cubes);
    EXPECT_NEAR(grid.wholeStructure->getVolume(), c.cubes * h * h * h, 1e-30);
  }
}

TEST(CubicGridTest, OneCubeHasSixBorderFacesAndNoLinks) {
  CubicGrid grid(h, 1, 1, 1);
  Cube* cube = grid.getCube(0, 0, 0);
  EXPECT_EQ(cube->id, 3);
  EXPECT_EQ(cube->slot, 3);
  EXPECT_TRUE(cube->neighbourList().empty());
  std::set<const VolumeInterface*> faces;
  for (int side = 0; side < kCubeSides; ++side) {
    const VolumeInterface* face = cube->interfaceAt(side);
    ASSERT_NE(face, nullptr);
    faces.insert(face);
    EXPECT_EQ(face->side1Element, cube);
    EXPECT_EQ(face->side2Element, nullptr);
    EXPECT_EQ(face->adjacentCount, 0);
    EXPECT_TRUE(face->layerElement()->neighbourList().empty());
    EXPECT_EQ(cube->neighbourCubes[static_cast<std::size_t>(side)], nullptr);
  }
  EXPECT_EQ(faces.size(), 6u);
  EXPECT_EQ(cube->regionList().size(), 1u);
}

TEST(CubicGridTest, TwoCubesShareOneFaceAndCreateFacesInOrder) {
  CubicGrid grid(h, 2, 1, 1);
  Cube* a = grid.getCube(0, 0, 0);
  Cube* b = grid.getCube(1, 0, 0);
  EXPECT_EQ(a->interfaceAt(0), b->interfaceAt(1));
  EXPECT_EQ(a->neighbourCubes[0], b);
  EXPECT_EQ(b->neighbourCubes[1], a);
  const std::optional<VolumeNeighbour> ab = link(a, b);
  ASSERT_TRUE(ab.has_value());
  EXPECT_DOUBLE_EQ(a->distanceTo(b), h);
  EXPECT_DOUBLE_EQ(ab->coupling, h * h / h);

  // Face centres in creation order: cube 0 +x (shared), -x, +y, -y, +z, -z;
  // cube 1 +x, +y, -y, +z, -z.
  const double expected[11][3] = {{1, .5, .5}, {0, .5, .5}, {.5, 1, .5}, {.5, 0, .5}, {.5, .5, 1}, {.5, .5, 0},
                                  {2, .5, .5}, {1.5, 1, .5}, {1.5, 0, .5}, {1.5, .5, 1}, {1.5, .5, 0}};
  for (int k = 0; k < 11; ++k) {
    SCOPED_TRACE(k);
    const VolumeInterface* face = grid.interfaces()[static_cast<std::size_t>(k)].get();
    EXPECT_NEAR(face->position.x(), expected[k][0] * h, 1e-18);
    EXPECT_NEAR(face->position.y(), expected[k][1] * h, 1e-18);
    EXPECT_NEAR(face->position.z(), expected[k][2] * h, 1e-18);
    EXPECT_EQ(face->layerElement()->id, 5 + k);
    EXPECT_DOUBLE_EQ(face->area, h * h);
    EXPECT_DOUBLE_EQ(face->thickness, kLayer);
    EXPECT_TRUE(face->fixedSides);
  }
  // The lower -x border face still points along +x, from outside into the cube.
  EXPECT_EQ(a->interfaceAt(1)->normal, tes::Vector3D<double>(1, 0, 0));
  EXPECT_EQ(a->interfaceAt(1)->side1Element, a);
  EXPECT_EQ(a->interfaceAt(1)->side2Element, nullptr);

  for (int side : {5, 4, 2, 3}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(a->interfaceAt(side)->adjacentSlots()[0], b->interfaceAt(side));
    EXPECT_EQ(b->interfaceAt(side)->adjacentSlots()[1], a->interfaceAt(side));
    EXPECT_EQ(a->interfaceAt(side)->adjacentCount, 1);
  }
}

TEST(CubicGridTest, FaceLayerLinksOnlyToCoplanarNeighbours) {
  CubicGrid grid(h, 3, 2, 1);
  const VolumeElement* layer = grid.getCube(1, 0, 0)->interfaceAt(5)->layerElement();
  const std::set<const VolumeElement*> expected{grid.getCube(0, 0, 0), grid.getCube(2, 0, 0),
                                                grid.getCube(0, 0, 0)->interfaceAt(5)->layerElement(),
                                                grid.getCube(2, 0, 0)->interfaceAt(5)->layerElement()};
  std::set<const VolumeElement*> actual;
  for (const VolumeNeighbour& n : layer->neighbourList()) {
    actual.insert(n.other);
    EXPECT_TRUE(linked(n.other, layer));
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(layer->neighbourList().size(), 4u);
  // Layer to layer: coupling h x thickness over the distance h.
  for (const VolumeNeighbour& n : layer->neighbourList())
    if (n.other->isLayerElement) {
      EXPECT_DOUBLE_EQ(n.coupling, h * kLayer / h);
    }
}

TEST(CubicGridTest, DiffusionLinkCountsOfCornerAndInnerCubes) {
  CubicGrid grid(h, 3, 3, 3);
  // Inner cube: 6 cubes, and two upper faces of each neighbour pair's upper
  // cube (3 pairs as the lower cube, 3 as the upper one).
  EXPECT_EQ(grid.getCube(1, 1, 1)->neighbourList().size(), 6u + 12u);
  // Corner cube: 3 cubes, and all four faces beside each of them (the lower
  // ones lie on the border).
  EXPECT_EQ(grid.getCube(0, 0, 0)->neighbourList().size(), 3u * 5u);
  // The +y face of the inner cube: 4 coplanar faces and their 4 cubes.
  EXPECT_EQ(grid.getCube(1, 1, 1)->interfaceAt(5)->layerElement()->neighbourList().size(), 8u);
}

TEST(CubicGridTest, FaceCornersAndEdgesGoAroundTheFace) {
  CubicGrid grid(h, 3, 3, 3);
  for (const auto& face : grid.interfaces()) {
    ASSERT_EQ(face->cornerPoints.size(), 4u);
    std::set<const GridVertex*> distinct(face->cornerPoints.begin(), face->cornerPoints.end());
    ASSERT_EQ(distinct.size(), 4u);
    const int axis = face->normal.x() == 1.0 ? 0 : (face->normal.y() == 1.0 ? 1 : 2);
    const double plane = axis == 0 ? face->position.x() : (axis == 1 ? face->position.y() : face->position.z());
    double sum[3] = {0, 0, 0};
    for (int c = 0; c < 4; ++c) {
      const GridVertex* v = face->cornerPoints[static_cast<std::size_t>(c)];
      const double coordinate[3] = {v->x, v->y, v->z};
      EXPECT_NEAR(coordinate[axis], plane, 1e-18);
      for (int a = 0; a < 3; ++a) sum[a] += coordinate[a] / 4;
      const GridEdge* edge = face->edges[static_cast<std::size_t>(c)];
      ASSERT_NE(edge, nullptr);
      const GridVertex* next = face->cornerPoints[static_cast<std::size_t>((c + 1) % 4)];
      EXPECT_TRUE((edge->from == v && edge->to == next) || (edge->from == next && edge->to == v));
    }
    EXPECT_NEAR(sum[0], face->position.x(), 1e-18);
    EXPECT_NEAR(sum[1], face->position.y(), 1e-18);
    EXPECT_NEAR(sum[2], face->position.z(), 1e-18);
  }
}

// A grid face reads its adjacent faces from the grid. Checked against the
// geometry: slot d holds the face of the same orientation one cube further
// along side d's direction, null where that lies outside the box or along
// the face's own axis; the count is that of the filled slots.
TEST(CubicGridTest, AdjacentFacesAreTheCoplanarFacesOneCubeAway) {
  CubicGrid grid(h, 3, 2, 4);
  const double step[kCubeSides][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}};
  std::map<std::array<long, 6>, const VolumeInterface*> byPlace;
  auto place = [](tes::Vector3D<double> at, tes::Vector3D<double> normal) {
    return std::array<long, 6>{std::lround(2 * at.x() / h), std::lround(2 * at.y() / h), std::lround(2 * at.z() / h),
                               std::lround(normal.x()), std::lround(normal.y()), std::lround(normal.z())};
  };
  for (const auto& face : grid.interfaces()) byPlace[place(face->position, face->normal)] = face.get();
  ASSERT_EQ(byPlace.size(), grid.interfaces().size());
  for (const auto& face : grid.interfaces()) {
    ASSERT_EQ(face->adjacentSlots().size(), 6u);
    int filled = 0;
    for (int d = 0; d < kCubeSides; ++d) {
      const tes::Vector3D<double> moved =
          face->position + tes::Vector3D<double>(step[d][0] * h, step[d][1] * h, step[d][2] * h);
      const bool alongNormal = std::abs(step[d][0] * face->normal.x() + step[d][1] * face->normal.y() +
                                        step[d][2] * face->normal.z()) > 0.5;
      const auto found = byPlace.find(place(moved, face->normal));
      const VolumeInterface* expected = alongNormal || found == byPlace.end() ? nullptr : found->second;
      EXPECT_EQ(face->adjacentSlots()[static_cast<std::size_t>(d)], expected) << face->layerElement()->id << " " << d;
      filled += expected != nullptr;
    }
    EXPECT_EQ(face->adjacentCount, filled) << face->layerElement()->id;
  }
}

// Adjacency changed by hand on a grid face keeps the slots the grid gave it.
TEST(CubicGridTest, AddedAdjacencyKeepsTheGridSlots) {
  CubicGrid grid(h, 2, 2, 1);
  VolumeInterface* face = grid.getCube(0, 0, 0)->interfaceAt(2);
  VolumeInterface* other = grid.getCube(1, 1, 0)->interfaceAt(2);
  std::vector<VolumeInterface*> before(face->adjacentSlots().begin(), face->adjacentSlots().end());
  ASSERT_EQ(before.size(), 6u);
  ASSERT_EQ(face->adjacentCount, 2);
  face->addAdjacent(other, 4);
  before[4] = other;
  EXPECT_EQ(std::vector<VolumeInterface*>(face->adjacentSlots().begin(), face->adjacentSlots().end()), before);
  EXPECT_EQ(face->adjacentCount, 3);
  // Corners and edges still come from the grid.
  EXPECT_EQ(face->cornerPoints[0], grid.getGridVertex(1, 1, 1));
  EXPECT_EQ(face->edges[0], grid.getGridVertex(0, 1, 1)->edgeX);
}

TEST(CubicGridTest, CentredGridSlotsAndLookups) {
  struct Case {
    int n;
    double px, py, pz;
    bool centre;
    int ix, iy, iz;
  };
  const Case cases[] = {
      {4, 0, 0, 0, true, 2, 2, 2},
      {3, 0, 0, 0, true, 1, 1, 1},
      {4, -2 * h, -2 * h, 1.99 * h, true, 0, 0, 3},
      {3, -0.5 * h, 0, 0, false, 0, 0, 0},   // truncation toward zero
      {3, 2.5 * h, 1.0 * h, 0, false, 2, 1, 0},  // on a face: the larger index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.px / h));
    CubicGrid grid(h, c.n, c.n, c.n);
    if (c.centre) grid.center();
    const Cube* cube = grid.getCubeAt(c.px, c.py, c.pz);
    EXPECT_EQ(cube->gridX, c.ix);
    EXPECT_EQ(cube->gridY, c.iy);
    EXPECT_EQ(cube->gridZ, c.iz);
    EXPECT_EQ(cube->slot, c.ix + c.n * (c.iy + c.n * c.iz) + 3);
  }
}

TEST(CubicGridTest, CentringMovesCubesFacesVerticesAndLayers) {
  CubicGrid grid(h, 4, 4, 4);
  grid.center();
  const Cube* cube = grid.getCube(2, 2, 2);
  EXPECT_NEAR(cube->x, 0.5 * h, 1e-18);
  EXPECT_NEAR(cube->y, 0.5 * h, 1e-18);
  EXPECT_NEAR(cube->z, 0.5 * h, 1e-18);
  EXPECT_NEAR(cube->interfaceAt(1)->position.x(), 0.0, 1e-18);
  EXPECT_NEAR(grid.getGridVertex(0, 0, 0)->x, -2 * h, 1e-18);
  EXPECT_EQ(grid.getGridVertex(4, 4, 4), grid.gridVertices().back().get());
  EXPECT_NEAR(grid.getGridVertex(4, 4, 4)->z, 2 * h, 1e-18);
  for (const auto& face : grid.interfaces()) {
    EXPECT_EQ(face->layerElement()->getPosition(), face->position);
  }
}

// A grid large enough to be centred by several threads: every position must
// be the one a single pass in list order gives, where a face shared by two
// cubes ends with the value the later cube writes.
TEST(CubicGridTest, CentringALargeGridGivesTheValuesOfOnePassInListOrder) {
  const int nx = 41, ny = 40, nz = 41;
  CubicGrid grid(h, nx, ny, nz);
  grid.center();
  const double dx = nx * (-0.5) * h, dy = ny * (-0.5) * h, dz = nz * (-0.5) * h;
  const double half = 0.5 * h;
  std::map<const VolumeInterface*, tes::Vector3D<double>> expected;
  for (const Cube* cube : grid.cubes()) {
    const double x = (cube->gridX + 0.5) * h + dx, y = (cube->gridY + 0.5) * h + dy, z = (cube->gridZ + 0.5) * h + dz;
    ASSERT_EQ(cube->x, x);
    ASSERT_EQ(cube->y, y);
    ASSERT_EQ(cube->z, z);
    expected[cube->interfaceAt(1)] = tes::Vector3D<double>(x - half, y, z);
    expected[cube->interfaceAt(0)] = tes::Vector3D<double>(x + half, y, z);
    expected[cube->interfaceAt(2)] = tes::Vector3D<double>(x, y, z + half);
    expected[cube->interfaceAt(3)] = tes::Vector3D<double>(x, y, z - half);
    expected[cube->interfaceAt(5)] = tes::Vector3D<double>(x, y + half, z);
    expected[cube->interfaceAt(4)] = tes::Vector3D<double>(x, y - half, z);
  }
  ASSERT_EQ(expected.size(), grid.interfaces().size());
  for (const auto& face : grid.interfaces()) {
    ASSERT_EQ(face->position, expected[face.get()]);
    ASSERT_EQ(face->layerElement()->getPosition(), face->position);
  }
  for (const auto& vertex : grid.gridVertices()) {
    ASSERT_EQ(vertex->x, vertex->i * h + dx);
    ASSERT_EQ(vertex->y, vertex->j * h + dy);
    ASSERT_EQ(vertex->z, vertex->k * h + dz);
  }
}

// A large grid is linked and centred by several threads; whatever their
// number, every list holds the same entries in the same order, and every
// position and flag is the same.
TEST(CubicGridTest, ALargeGridIsTheSameWhateverTheNumberOfThreads) {
  // Everything the linking and centring write, as numbers in list order.
  auto build = [](unsigned threads) {
    setParallelWorkerLimit(threads);
    CubicGrid grid(h, 41, 40, 41);
    grid.center();
    setParallelWorkerLimit(0);
    std::vector<std::uint64_t> record;
    auto bits = [](double value) {
      std::uint64_t word;
      std::memcpy(&word, &value, sizeof word);
      return word;
    };
    auto faceCode = [](const VolumeInterface* face) {
      return face == nullptr ? std::uint64_t{0} : static_cast<std::uint64_t>(face->layerElement()->id);
    };
    auto vertexCode = [](const GridVertex* v) { return static_cast<std::uint64_t>(v->i + 100 * (v->j + 100 * v->k)); };
    auto describe = [&](const VolumeElement* element) {
      record.insert(record.end(), {static_cast<std::uint64_t>(element->id), element->chemistry()->dirty ? 1u : 0u,
                                   bits(element->x), bits(element->y), bits(element->z)});
      for (const VolumeNeighbour& n : element->neighbourList())
        record.insert(record.end(), {static_cast<std::uint64_t>(n.other->id), bits(n.coupling)});
    };
    for (const auto& element : grid.volumeElements()) describe(element.get());
    for (const VolumeElement* layer : grid.layerElements()) describe(layer);
    for (const auto& face : grid.interfaces()) {
      record.push_back(static_cast<std::uint64_t>(face->adjacentCount));
      for (const VolumeInterface* adjacent : face->adjacentSlots()) record.push_back(faceCode(adjacent));
      for (const GridVertex* corner : face->cornerPoints) record.push_back(vertexCode(corner));
      for (const GridEdge* edge : face->edges) record.insert(record.end(), {vertexCode(edge->from), edge->to != nullptr});
    }
    return record;
  };
  const std::vector<std::uint64_t> one = build(1);
  for (unsigned threads : {3u, 8u}) {
    SCOPED_TRACE(threads);
    const std::vector<std::uint64_t> many = build(threads);
    ASSERT_EQ(many.size(), one.size());
    const auto differ = std::mismatch(one.begin(), one.end(), many.begin());
    EXPECT_TRUE(differ.first == one.end()) << "first difference at entry " << (differ.first - one.begin());
  }
}

// The grid gives every link list its final room before linking: a list that
// had to grow would show a capacity above its size.
TEST(CubicGridTest, LinkListsAreBuiltInTheRoomReservedForThem) {
  const int shapes[][3] = {{1, 1, 1}, {2, 1, 1}, {1, 3, 2}, {4, 3, 2}, {3, 3, 3}, {5, 1, 4}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + "x" + std::to_string(shape[2]));
    CubicGrid grid(h, shape[0], shape[1], shape[2]);
    for (const auto& element : grid.volumeElements())
      EXPECT_EQ(element->neighbourList().capacity(), element->neighbourList().size());
    for (const VolumeElement* layer : grid.layerElements())
      EXPECT_EQ(layer->neighbourList().capacity(), layer->neighbourList().size());
  }
}

// Linking marks an element's chemistry changed; the grid marks its elements
// after linking them all, on several threads for a large grid.
TEST(CubicGridTest, EveryLinkedElementHasItsChemistryMarkedChanged) {
  for (const auto& shape : {std::array<int, 3>{1, 1, 1}, std::array<int, 3>{3, 1, 2}, std::array<int, 3>{41, 40, 41}}) {
    SCOPED_TRACE(shape[0]);
    CubicGrid grid(h, shape[0], shape[1], shape[2]);
    for (const auto& element : grid.volumeElements())
      ASSERT_EQ(element->chemistry()->dirty, !element->neighbourList().empty());
    for (const VolumeElement* layer : grid.layerElements())
      ASSERT_EQ(layer->chemistry()->dirty, !layer->neighbourList().empty());
  }
}

TEST(CubicGridTest, InnerCubeIsNullOnlyOutsideTheBox) {
  CubicGrid grid(h, 3, 2, 2);
  EXPECT_EQ(grid.getInnerCube(0, 0, 0), grid.getCube(0, 0, 0));
  EXPECT_EQ(grid.getInnerCube(2, 1, 1), grid.cubes().back());
  const int outside[][3] = {{-1, 0, 0}, {3, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, -1}, {0, 0, 2}};
  for (const auto& o : outside) EXPECT_EQ(grid.getInnerCube(o[0], o[1], o[2]), nullptr);
}

TEST(CubicGridTest, GradedSpacingFromTheLeftBorder) {
  CubicGrid grid(h, 4, 1, 1);
  grid.setGradedSpacing(2.0);
  const double spacing[] = {1, 2, 4, 8};
  const double centre[] = {0.5, 2, 5, 11};
  for (int i = 0; i < 4; ++i) {
    const Cube* cube = grid.getCube(i, 0, 0);
    EXPECT_NEAR(cube->planeEdgeLengths[0], spacing[i] * h, 1e-18);
    EXPECT_NEAR(cube->x, centre[i] * h, 1e-18);
    EXPECT_NEAR(cube->volume, spacing[i] * h * h * h, 1e-30);
    EXPECT_NEAR(cube->interfaceAt(0)->position.x(), (centre[i] + spacing[i] / 2) * h, 1e-18);
    EXPECT_NEAR(cube->interfaceAt(5)->area, spacing[i] * h * h, 1e-24);
  }
}

TEST(CubicGridTest, GradedSpacingOnACentredGridIsSilent) {
  CubicGrid grid(h, 5, 1, 1);
  grid.center();
  testing::internal::CaptureStdout();
  grid.setGradedSpacing(1.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The middle plane is the left face of column nx/2, so an odd grid ends
  // up half a cube to the right of where centring put it.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(grid.getCube(i, 0, 0)->x, (i - 1.5) * h, 1e-18);
    EXPECT_DOUBLE_EQ(grid.getCube(i, 0, 0)->planeEdgeLengths[0], h);
  }
}

TEST(CubicGridTest, CompressXHalvesVolumesAndXFaces) {
  CubicGrid grid(h, 2, 2, 1);
  grid.compressX(2.0);
  for (const Cube* cube : grid.cubes()) {
    EXPECT_NEAR(cube->volume, h * h * h / 2, 1e-30);
    EXPECT_NEAR(cube->planeEdgeLengths[0], h / 2, 1e-18);
    EXPECT_NEAR(cube->x, (cube->gridX + 0.5) * h / 2, 1e-18);
    EXPECT_NEAR(cube->interfaceAt(0)->position.x(), (cube->gridX + 1) * h / 2, 1e-18);
    EXPECT_NEAR(cube->interfaceAt(1)->position.x(), cube->gridX * h / 2, 1e-18);
    for (int side : {2, 3, 4, 5}) EXPECT_NEAR(cube->interfaceAt(side)->area, h * h / 2, 1e-24);
  }
}

TEST(CubicGridTest, DiffusionLinkCheckReportsAMissingLink) {
  CubicGrid grid(h, 2, 2, 2);
  tes::test::DiagnosticCapture said;
  grid.checkDiffusionLinks();
  EXPECT_TRUE(said.lines().isEmpty());
  grid.disconnectNeighbours(grid.getCube(0, 0, 0), grid.getCube(1, 0, 0));
  grid.checkDiffusionLinks();
  // Seen from both cubes.
  EXPECT_EQ(said.lines(), (QStringList{
                              "Error found at CubicGrid::checkDiffusionLinks: the diffusion link of cube (0, 0, 0) "
                              "across side 0 does not match its membrane",
                              "Error found at CubicGrid::checkDiffusionLinks: the diffusion link of cube (1, 0, 0) "
                              "across side 1 does not match its membrane"}));
}

// A cube's membrane-element slots come with its first membrane element and
// stay after the last one goes; before that every side reads as empty.
TEST(CubicGridTest, MembraneSlotsComeWithTheFirstMembraneElement) {
  CubicGrid grid(h, 2, 1, 1);
  Cube* cube = grid.getCube(0, 0, 0);
  Cube* next = grid.getCube(1, 0, 0);
  for (const Cube* c : grid.cubes()) {
    EXPECT_EQ(c->membraneElementSlots().capacity(), 0u);
    for (int side = 0; side < kCubeSides; ++side) EXPECT_EQ(c->membraneElementAt(side), nullptr);
  }

  VolumeInterface* face = cube->interfaceAt(0);
  MembraneElement* element = grid.createMembraneElement(face, cube);
  cube->addMembraneElement(element, 0);
  ASSERT_EQ(cube->membraneElementSlots().size(), static_cast<std::size_t>(kCubeSides));
  for (int side = 0; side < kCubeSides; ++side)
    EXPECT_EQ(cube->membraneElementAt(side), side == 0 ? element : nullptr) << side;
  EXPECT_EQ(cube->membraneElementCount(), 1);
  EXPECT_TRUE(next->membraneElementSlots().empty()) << "the membrane lies in the other cube";
  EXPECT_FALSE(linked(cube, next));

  grid.removeMembraneElement(element, face);
  EXPECT_EQ(cube->membraneElementCount(), 0);
  EXPECT_EQ(cube->membraneElementSlots().size(), static_cast<std::size_t>(kCubeSides));
  for (int side = 0; side < kCubeSides; ++side) EXPECT_EQ(cube->membraneElementAt(side), nullptr) << side;
  EXPECT_TRUE(linked(cube, next));
}

}  // namespace
}  // namespace Tessura
