// Storage a grid keeps once instead of per element: the grid edges in one
// array in vertex order, a cube's interface slots inside the cube, and the
// rarely used lists and chemistry of an element in its side block.

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace Tessura {
namespace {

constexpr double h = 1e-6;

struct Shape {
  int nx, ny, nz;
};
constexpr Shape kShapes[] = {{1, 1, 1}, {3, 2, 4}, {2, 5, 1}, {4, 4, 4}};

bool joins(const VolumeInterface* face, const VolumeElement* element) {
  return face->side1Element == element || face->side2Element == element;
}

// A cell of the 2 x 2 x 2 cubes at the grid's origin corner plus one.
CubicGridCell* addCell(CubicGrid& grid) {
  std::vector<Cube*> cubes;
  for (int z = 1; z < 3; ++z)
    for (int y = 1; y < 3; ++y)
      for (int x = 1; x < 3; ++x) cubes.push_back(grid.getCube(x, y, z));
  cubes.push_back(nullptr);
  return new CubicGridCell(QStringLiteral("Cell0"), QStringLiteral("CellType1"), QStringLiteral("Membrane1"), &grid,
                           cubes.data(), static_cast<int>(cubes.size()) - 1, 2);
}

// Edge 3v + a starts at vertex v along axis a (x, y, z) and ends at the next
// vertex along it, or nowhere on the border; the vertices point at them.
TEST(ElementSideStorageTest, GridEdgesLieInVertexOrder) {
  for (const Shape& s : kShapes) {
    for (const bool centred : {false, true}) {
      CubicGrid grid(h, s.nx, s.ny, s.nz);
      if (centred) grid.center();
      const auto edges = grid.gridEdgeList();
      ASSERT_EQ(edges.size(), 3 * grid.gridVertices().size());
      std::size_t v = 0;
      for (int z = 0; z <= s.nz; ++z)
        for (int y = 0; y <= s.ny; ++y)
          for (int x = 0; x <= s.nx; ++x, ++v) {
            GridVertex* vertex = grid.getGridVertex(x, y, z);
            const std::array<GridEdge*, 3> own = {vertex->edgeX, vertex->edgeY, vertex->edgeZ};
            const std::array<GridVertex*, 3> next = {x < s.nx ? grid.getGridVertex(x + 1, y, z) : nullptr,
                                                     y < s.ny ? grid.getGridVertex(x, y + 1, z) : nullptr,
                                                     z < s.nz ? grid.getGridVertex(x, y, z + 1) : nullptr};
            for (std::size_t axis = 0; axis < 3; ++axis) {
              const GridEdge* edge = edges[3 * v + axis];
              EXPECT_EQ(own[axis], edge) << v << " axis " << axis;
              EXPECT_EQ(edge->from, vertex);
              EXPECT_EQ(edge->to, next[axis]);
              EXPECT_EQ(edge->counter, 0);
            }
          }
      // The iteration hands out the same records as the index.
      std::size_t e = 0;
      for (const GridEdge* edge : edges) EXPECT_EQ(edge, edges[e++]);
      EXPECT_EQ(e, edges.size());
    }
  }
}

void expectSideSlots(const CubicGrid& grid) {
  for (const Cube* cube : grid.cubes()) {
    const auto slots = cube->interfaceSlots();
    ASSERT_EQ(slots.size(), static_cast<std::size_t>(kCubeSides));
    EXPECT_EQ(slots.capacity(), static_cast<std::size_t>(kCubeSides));
    EXPECT_EQ(cube->interfaceCount(), kCubeSides);
    int side = 0;
    for (const VolumeInterface* face : slots) {
      EXPECT_EQ(face, cube->interfaceAt(side));
      ASSERT_NE(face, nullptr);
      EXPECT_TRUE(joins(face, cube)) << cube->id << " side " << side;
      const Cube* across = cube->neighbourCubes[static_cast<std::size_t>(side)];
      if (across != nullptr) {
        EXPECT_EQ(across->interfaceAt(oppositeSide(side)), face);
      }
      ++side;
    }
  }
}

// Every cube has its six faces in its slots, the face between two cubes in
// both, before and after centring and after a cell put membranes on faces.
TEST(ElementSideStorageTest, CubeSlotsHoldTheFacesOfItsSides) {
  for (const Shape& s : kShapes) {
    CubicGrid grid(h, s.nx, s.ny, s.nz);
    expectSideSlots(grid);
    grid.center();
    expectSideSlots(grid);
  }
  CubicGrid grid(h, 4, 4, 4);
  std::vector<VolumeInterface*> before;
  for (const Cube* cube : grid.cubes())
    for (VolumeInterface* face : cube->interfaceSlots()) before.push_back(face);
  addCell(grid);
  expectSideSlots(grid);
  std::vector<VolumeInterface*> after;
  for (const Cube* cube : grid.cubes())
    for (VolumeInterface* face : cube->interfaceSlots()) after.push_back(face);
  EXPECT_EQ(after, before);
  // The cell's membrane lies on the faces of its border cubes.
  const Cube* corner = grid.getCube(1, 1, 1);
  EXPECT_EQ(corner->membraneElementSlots().size(), static_cast<std::size_t>(kCubeSides));
  EXPECT_EQ(corner->membraneElementCount(), 3);
  for (const int side : {1, 3, 4}) {
    const MembraneElement* membrane = corner->membraneElementAt(side);
    ASSERT_NE(membrane, nullptr) << side;
    EXPECT_EQ(corner->interfaceAt(side)->membraneOnSideOf(corner), membrane);
  }
  EXPECT_TRUE(grid.getCube(0, 0, 0)->membraneElementSlots().empty());
}

// A layer element's stored links and chemistry come with its side block and
// do not disturb each other or the links the grid defines.
TEST(ElementSideStorageTest, LinksAndChemistryShareTheSideBlock) {
  CubicGrid grid(h, 3, 3, 3);
  VolumeElement* layer = grid.getCube(1, 1, 1)->interfaceAt(0)->layerElement();
  VolumeElement* far = grid.getCube(0, 0, 0);
  const std::size_t gridLinks = layer->neighbourList().size();
  ASSERT_GT(gridLinks, 0u);
  ASSERT_EQ(layer->existingChemistry(), nullptr);

  layer->addNeighbour(far, 2.0);
  ASSERT_EQ(layer->neighbourList().size(), gridLinks + 1);
  const VolumeNeighbour added = layer->neighbourList()[gridLinks];
  EXPECT_EQ(added.other, far);
  EXPECT_EQ(added.coupling, 2.0 / layer->distanceTo(far));
  EXPECT_EQ(layer->existingChemistry(), nullptr) << "a link makes no chemistry";
  EXPECT_TRUE(layer->isChemistryMarkedChanged());
  EXPECT_TRUE(layer->interfaceSlots().empty());
  EXPECT_EQ(layer->interfaceCount(), 0);

  VolumeChemistry* chemistry = layer->chemistry();
  ASSERT_NE(chemistry, nullptr);
  EXPECT_EQ(layer->existingChemistry(), chemistry);
  EXPECT_TRUE(chemistry->dirty) << "the kept mark goes to the chemistry";
  EXPECT_EQ(layer->neighbourList()[gridLinks].other, far);

  layer->removeNeighbour(far);
  EXPECT_EQ(layer->neighbourList().size(), gridLinks);
  EXPECT_EQ(layer->existingChemistry(), chemistry);

  // A cube's chemistry leaves its interface slots as they were.
  Cube* cube = grid.getCube(2, 2, 2);
  const std::array<VolumeInterface*, kCubeSides> faces = {cube->interfaceAt(0), cube->interfaceAt(1),
                                                          cube->interfaceAt(2), cube->interfaceAt(3),
                                                          cube->interfaceAt(4), cube->interfaceAt(5)};
  ASSERT_NE(cube->chemistry(), nullptr);
  EXPECT_TRUE(std::equal(faces.begin(), faces.end(), cube->interfaceSlots().begin()));
  EXPECT_TRUE(cube->membraneElementSlots().empty());
}

}  // namespace
}  // namespace Tessura
