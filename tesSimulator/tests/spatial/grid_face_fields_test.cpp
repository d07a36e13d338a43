// A grid face reads its area and thickness from the grid and keeps its
// membrane elements in its side block. Areas, thicknesses and layer volumes
// are checked bit for bit against the values a grid stored in every face:
// the square of the grid constant and the grid's layer thickness, replaced
// where graded or compressed spacing wrote the face.

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace Tessura {
namespace {

using Vec = tes::Vector3D<double>;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sides whose faces spacing along x rewrites: those facing along y and z.
bool facesAcrossX(int side) { return side >= 2; }

struct Shape {
  double h;
  int nx, ny, nz;
};

TEST(GridFaceFieldsTest, AreaThicknessAndLayerVolumeAreThoseAStoringGridGave) {
  // 0.7e-6 squared is not exact: the face must compute it as the grid did.
  const Shape shapes[] = {{1e-6, 1, 1, 1}, {1e-6, 3, 2, 4}, {0.7e-6, 5, 1, 2}, {2.5e-7, 2, 3, 1}};
  for (const Shape& s : shapes) {
    for (bool centred : {false, true}) {
      SCOPED_TRACE(std::to_string(s.nx) + "x" + std::to_string(s.ny) + "x" + std::to_string(s.nz) + " h " +
                   std::to_string(s.h) + (centred ? " centred" : " as built"));
      CubicGrid grid(s.h, s.nx, s.ny, s.nz);
      if (centred) grid.center();
      const double area = s.h * s.h;
      const double layerVolume = area * CubicGrid::kLayerThickness;
      for (const auto& face : grid.interfaces()) {
        EXPECT_TRUE(sameBits(face->area, area)) << face->area.value();
        EXPECT_TRUE(sameBits(face->thickness, CubicGrid::kLayerThickness));
        EXPECT_TRUE(sameBits(face->layerElement()->volume, layerVolume));
        EXPECT_EQ(face->side1Membrane, nullptr);
        EXPECT_EQ(face->side2Membrane, nullptr);
        EXPECT_FALSE(face->hasMembrane());
      }
    }
  }
}

// A grid face counts the adjacent faces its slots hold, as the count a grid
// stored (half its layer's links), and every face added later.
TEST(GridFaceFieldsTest, AdjacentCountIsTheNumberOfFilledSlots) {
  const Shape shapes[] = {{1e-6, 1, 1, 1}, {1e-6, 3, 2, 4}, {1e-6, 1, 4, 2}, {1e-6, 2, 1, 3}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.nx) + "x" + std::to_string(s.ny) + "x" + std::to_string(s.nz));
    CubicGrid grid(s.h, s.nx, s.ny, s.nz);
    for (const auto& face : grid.interfaces()) {
      int filled = 0;
      for (const VolumeInterface* adjacent : face->adjacentSlots()) filled += adjacent != nullptr;
      EXPECT_EQ(face->adjacentCount, filled);
      EXPECT_EQ(2 * face->adjacentCount, static_cast<int>(face->layerElement()->neighbourList().size()))
          << "a layer links to a layer and a cube per adjacent face";
    }
  }
  CubicGrid grid(1e-6, 2, 2, 1);
  VolumeInterface* face = grid.getCube(0, 0, 0)->interfaceAt(0);
  const int before = face->adjacentCount;
  face->addAdjacent(grid.getCube(1, 1, 0)->interfaceAt(2), 2);
  EXPECT_EQ(face->adjacentCount, before + 1);
  EXPECT_EQ(grid.getCube(1, 0, 0)->interfaceAt(0)->adjacentCount, before) << "other faces keep their count";
}

// Graded spacing writes the area of every face across x from the column's
// new width; faces along x keep the grid's. Centring afterwards moves faces
// but leaves every area as it is.
TEST(GridFaceFieldsTest, SpacingWritesTheAreasOfTheFacesItMoves) {
  const double h = 0.7e-6;
  for (bool centred : {false, true}) {
    SCOPED_TRACE(centred ? "centred first" : "as built");
    CubicGrid grid(h, 4, 2, 3);
    if (centred) grid.center();
    grid.setGradedSpacing(1.5);
    grid.center();
    for (const Cube* cube : grid.cubes()) {
      // On a centred grid of four columns the widths grow outward from the middle.
      const int steps = centred ? (cube->gridX < 2 ? 1 - cube->gridX : cube->gridX - 2) : cube->gridX;
      const double width = h * std::pow(1.5, steps);
      for (int side = 0; side < kCubeSides; ++side) {
        const VolumeInterface* face = cube->interfaceAt(side);
        const double expected = facesAcrossX(side) ? width * h : h * h;
        EXPECT_TRUE(sameBits(face->area, expected)) << "cube " << cube->id << " side " << side;
        EXPECT_TRUE(sameBits(face->thickness, CubicGrid::kLayerThickness));
      }
    }
  }

  CubicGrid compressed(h, 3, 2, 2);
  compressed.compressX(4.0);
  for (const Cube* cube : compressed.cubes())
    for (int side = 0; side < kCubeSides; ++side)
      EXPECT_TRUE(sameBits(cube->interfaceAt(side)->area, facesAcrossX(side) ? h * h / 4.0 : h * h)) << side;
}

// An area assigned by hand is kept; assigning one face's area to another
// copies the value. A face of no grid keeps what it was made with.
TEST(GridFaceFieldsTest, AssignedAreasAndFacesOfNoGridKeepTheirValues) {
  const double h = 1e-6;
  CubicGrid grid(h, 2, 2, 2);
  VolumeInterface* set = grid.getCube(0, 0, 0)->interfaceAt(0);
  VolumeInterface* copied = grid.getCube(1, 1, 1)->interfaceAt(2);
  set->area = 3e-13;
  copied->area = set->area;
  set->area = 5e-13;
  EXPECT_EQ(set->area, 5e-13);
  EXPECT_EQ(copied->area, 3e-13);
  EXPECT_EQ(grid.getCube(1, 0, 0)->interfaceAt(0)->area, h * h);
  grid.center();
  EXPECT_EQ(set->area, 5e-13);

  SpatialStructure structure;
  VolumeElement* a = structure.addVolumeElement(1e-18, 0, 0, 0);
  VolumeElement* b = structure.addVolumeElement(1e-18, 2e-6, 0, 0);
  VolumeInterface* face = structure.createInterface(a, b, 2e-12, Vec(1e-6, 0, 0), Vec(1, 0, 0), 4e-8, false);
  EXPECT_EQ(face->area, 2e-12);
  EXPECT_EQ(face->thickness, 4e-8);
  EXPECT_TRUE(sameBits(face->layerElement()->volume, 2e-12 * 4e-8));
  face->area = 7e-12;
  EXPECT_EQ(face->area * face->thickness, 7e-12 * 4e-8);
}

// The membrane elements on the two sides are separate slots; clearing one
// leaves the other, and a face that never had one reads null on both.
TEST(GridFaceFieldsTest, SideMembranesAreKeptPerSide) {
  CubicGrid grid(1e-6, 2, 1, 1);
  VolumeInterface* face = grid.getCube(0, 0, 0)->interfaceAt(0);
  VolumeInterface* other = grid.getCube(1, 0, 0)->interfaceAt(0);
  auto* inside = new MembraneElement(face, Vec(1, 0, 0), 900);
  auto* outside = new MembraneElement(face, Vec(-1, 0, 0), 901);

  face->side2Membrane = outside;
  EXPECT_EQ(face->side1Membrane, nullptr);
  EXPECT_EQ(face->side2Membrane, outside);
  EXPECT_TRUE(face->hasMembrane());
  EXPECT_EQ(face->membraneOnSideOf(face->side2Element), outside);
  EXPECT_EQ(face->membraneOnSideOf(face->side1Element), nullptr);

  face->side1Membrane = inside;
  face->side2Membrane = nullptr;
  EXPECT_EQ(face->side1Membrane, inside);
  EXPECT_EQ(face->side2Membrane, nullptr);
  EXPECT_EQ(face->membraneOnSideOf(face->side1Element), inside);
  EXPECT_EQ(face->membraneOnSideOf(face->side2Element), nullptr);

  other->side1Membrane = face->side1Membrane;  // the element, not the view
  face->side1Membrane = nullptr;
  EXPECT_FALSE(face->hasMembrane());
  EXPECT_EQ(other->side1Membrane, inside);
  EXPECT_EQ(other->side2Membrane, nullptr);
  other->side1Membrane = nullptr;
  delete inside;
  delete outside;
}

// Through the structure: a membrane element made on a face sits on the side
// of its inner element, and removing it empties that side again.
TEST(GridFaceFieldsTest, StructureSetsAndClearsTheSideOfTheInnerElement) {
  CubicGrid grid(1e-6, 2, 1, 1);
  Cube* left = grid.getCube(0, 0, 0);
  Cube* right = grid.getCube(1, 0, 0);
  VolumeInterface* face = left->interfaceAt(0);
  MembraneElement* onLeft = grid.createMembraneElement(face, left);
  left->addMembraneElement(onLeft, 0);
  MembraneElement* onRight = grid.createMembraneElement(face, right);
  right->addMembraneElement(onRight, 1);
  EXPECT_EQ(face->side1Membrane, onLeft);
  EXPECT_EQ(face->side2Membrane, onRight);
  EXPECT_EQ(onLeft->outerElement, face->layerElement()) << "two cells meet: the layer lies between them";

  grid.removeMembraneElement(onLeft, face);
  EXPECT_EQ(face->side1Membrane, nullptr);
  EXPECT_EQ(face->side2Membrane, onRight);
  EXPECT_EQ(onRight->outerElement, left);
}

}  // namespace
}  // namespace Tessura
