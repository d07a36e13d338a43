// The grid's cube list and the structure's layer list are read from the
// volume elements and the interfaces: every entry, id and slot as the grid
// makes them, on boxes of several shapes, after centring, graded spacing and
// a cell's membranes, and on a structure where a layer was made alone.

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Tessura {
namespace {

struct Shape {
  int nx, ny, nz;
};

enum class Change { None, Centred, Graded, CellMembranes };

// Elements are numbered from 3 in the order made: every cube in index
// order, then one layer per face; membrane elements after.
void expectListsFollowMadeOrder(const CubicGrid& grid, std::size_t membranes) {
  const std::size_t cubes = static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz;
  const std::size_t faces = 3 * cubes + static_cast<std::size_t>(grid.ny) * grid.nz +
                            static_cast<std::size_t>(grid.nx) * grid.nz + static_cast<std::size_t>(grid.nx) * grid.ny;
  ASSERT_EQ(grid.cubes().size(), cubes);
  ASSERT_FALSE(grid.cubes().empty());
  std::size_t index = 0;
  for (Cube* cube : grid.cubes()) {
    EXPECT_EQ(cube, grid.cubes()[index]);
    EXPECT_EQ(cube, grid.volumeElements()[index].get());
    EXPECT_EQ(cube->id, static_cast<int>(3 + index));
    EXPECT_EQ(cube->slot, static_cast<int>(3 + index));
    EXPECT_EQ(static_cast<std::size_t>(cube->gridX + grid.nx * (cube->gridY + grid.ny * cube->gridZ)), index);
    EXPECT_EQ(grid.getCube(cube->gridX, cube->gridY, cube->gridZ), cube);
    ++index;
  }
  EXPECT_EQ(index, cubes);
  EXPECT_EQ(grid.cubes().front(), grid.getCube(0, 0, 0));
  EXPECT_EQ(grid.cubes().back(), grid.getCube(grid.nx - 1, grid.ny - 1, grid.nz - 1));

  const auto layers = grid.layerElements();
  ASSERT_EQ(layers.size(), faces);
  ASSERT_EQ(grid.interfaces().size(), faces);
  std::size_t layer = 0;
  for (VolumeElement* element : layers) {
    EXPECT_EQ(element, grid.interfaces()[layer]->layerElement());
    EXPECT_EQ(element, grid.layerElementAt(static_cast<int>(layer)));
    EXPECT_EQ(element->layerInterface, grid.interfaces()[layer].get());
    EXPECT_TRUE(element->isLayerElement);
    EXPECT_EQ(element->id, static_cast<int>(3 + cubes + layer));
    EXPECT_EQ(element->slot, static_cast<int>(3 + cubes + layer));
    ++layer;
  }
  EXPECT_EQ(layer, faces);
  EXPECT_EQ(layers.front(), grid.interfaces().front()->layerElement());
  EXPECT_EQ(layers.back(), grid.interfaces().back()->layerElement());
  EXPECT_EQ(grid.membraneElements().size(), membranes);
  EXPECT_EQ(grid.elementSlotCount(), static_cast<int>(3 + cubes + faces + membranes));
}

TEST(GridElementListsTest, CubesAndLayersFollowTheMadeOrderOnEveryShape) {
  const Shape shapes[] = {{1, 1, 1}, {5, 1, 1}, {1, 6, 1}, {1, 1, 4}, {2, 1, 7}, {4, 3, 5}};
  for (const Shape& shape : shapes) {
    for (const Change change : {Change::None, Change::Centred, Change::Graded, Change::CellMembranes}) {
      SCOPED_TRACE(testing::Message() << shape.nx << "x" << shape.ny << "x" << shape.nz << " change "
                                      << static_cast<int>(change));
      CubicGrid grid(1e-6, shape.nx, shape.ny, shape.nz);
      std::size_t membranes = 0;
      if (change == Change::Centred) grid.center();
      if (change == Change::Graded) {
        grid.center();
        grid.setGradedSpacing(1.1);
      }
      if (change == Change::CellMembranes) {
        // A cell of the lowest cube, registered in the grid as it is made.
        Cube* cells[] = {grid.getCube(0, 0, 0), nullptr};
        new CubicGridCell(QStringLiteral("Cell"), QStringLiteral("CellType1"), QStringLiteral("Membrane1"), &grid,
                          cells, 1, 1);
        membranes = grid.membraneElements().size();
        EXPECT_GT(membranes, 0u);
      }
      expectListsFollowMadeOrder(grid, membranes);
    }
  }
}

TEST(GridElementListsTest, AVolumeElementAddedLaterIsNoCube) {
  CubicGrid grid(1e-6, 2, 2, 1);
  VolumeElement* extra = grid.addVolumeElement(1e-18, 0.0, 0.0, 0.0);
  EXPECT_EQ(grid.cubes().size(), 4u);
  EXPECT_EQ(grid.volumeElements().size(), 5u);
  for (Cube* cube : grid.cubes()) EXPECT_NE(static_cast<VolumeElement*>(cube), extra);
  EXPECT_EQ(grid.cubes().back(), grid.getCube(1, 1, 0));
}

// A layer made alone belongs to no interface: the list keeps the order in
// which layers were made, before and after it, and so do the slots.
TEST(GridElementListsTest, ALayerMadeAloneKeepsItsPlaceInTheList) {
  SpatialStructure structure;
  VolumeElement* a = structure.addVolumeElement(1e-18, 0.0, 0.0, 0.0);
  VolumeElement* b = structure.addVolumeElement(1e-18, 1e-6, 0.0, 0.0);
  const tes::Vector3D<double> at(0.5e-6, 0.0, 0.0);
  const tes::Vector3D<double> normal(1.0, 0.0, 0.0);
  VolumeInterface* first = structure.createInterface(a, b, 1e-12, at, normal, 3e-8, false);
  EXPECT_EQ(structure.layerElements().size(), 1u);
  // Nobody owns a layer made alone but its maker.
  std::unique_ptr<VolumeElement> alone(structure.addInterfaceVolumeElement(1e-20, 0.0, 0.0, 0.0));
  VolumeInterface* second = structure.createInterface(a, nullptr, 1e-12, at, normal, 3e-8, false);
  VolumeElement* third = structure.addVolumeElement(1e-18, 2e-6, 0.0, 0.0);

  const std::vector<VolumeElement*> expected{first->layerElement(), alone.get(), second->layerElement()};
  const auto layers = structure.layerElements();
  ASSERT_EQ(layers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(layers[i], expected[i]);
    EXPECT_EQ(structure.layerElementAt(static_cast<int>(i)), expected[i]);
    EXPECT_TRUE(layers[i]->isLayerElement);
  }
  EXPECT_EQ(std::vector<VolumeElement*>(layers.begin(), layers.end()), expected);
  // Slots in the order made: a, b at 3, 4; the layers at 5, 6, 7; the last
  // volume element after them.
  EXPECT_EQ(a->slot, 3);
  EXPECT_EQ(b->slot, 4);
  EXPECT_EQ(first->layerElement()->slot, 5);
  EXPECT_EQ(alone->slot, 6);
  EXPECT_EQ(second->layerElement()->slot, 7);
  EXPECT_EQ(third->slot, 8);
  EXPECT_EQ(structure.elementSlotCount(), 9);
}

}  // namespace
}  // namespace Tessura
