// A grid face reads its normal and position from the grid, and an element's
// interface and membrane-element lists exist only where something is attached.
// Positions are checked bit for bit against the values a grid placed in every
// face when it stored them: built half an edge from the cube that made the
// face, then centred half an edge from the cube above it.

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace Tessura {
namespace {

using Vec = tes::Vector3D<double>;

constexpr double h = 1e-6;

bool sameBits(const Vec& a, const Vec& b) {
  const double av[3] = {a.x(), a.y(), a.z()};
  const double bv[3] = {b.x(), b.y(), b.z()};
  return std::memcmp(av, bv, sizeof av) == 0;
}

std::string text(const Vec& v) {
  return "(" + std::to_string(v.x()) + ", " + std::to_string(v.y()) + ", " + std::to_string(v.z()) + ")";
}

// Side s faces along axis a with sign d.
struct SideDirection {
  int axis;
  double sign;
};
constexpr SideDirection kSides[kCubeSides] = {{0, 1}, {0, -1}, {2, 1}, {2, -1}, {1, -1}, {1, 1}};

Vec unit(int axis, double length) {
  return Vec(axis == 0 ? length : 0.0, axis == 1 ? length : 0.0, axis == 2 ? length : 0.0);
}

// The positions as a grid that stores them computes them: every face is made
// by its lower cube (or its only cube on the lower border) at the cube's
// centre plus half an edge along the side; centring moves every cube and
// writes each face it finds on a lower side, and on the upper border, from
// the moved cube.
std::map<const VolumeInterface*, Vec> storedPositions(const CubicGrid& grid, bool centred) {
  std::map<const VolumeInterface*, Vec> at;
  const double half = 0.5 * h;
  for (const Cube* cube : grid.cubes()) {
    const Vec built((cube->gridX + 0.5) * h, (cube->gridY + 0.5) * h, (cube->gridZ + 0.5) * h);
    for (int side = 0; side < kCubeSides; ++side) {
      const VolumeInterface* face = cube->interfaceAt(side);
      if (face->side1Element != cube) continue;
      const SideDirection d = kSides[side];
      at[face] = d.sign > 0 ? built + unit(d.axis, half) : built - unit(d.axis, half);
    }
  }
  if (!centred) return at;
  const Vec shift(grid.nx * (-0.5) * h, grid.ny * (-0.5) * h, grid.nz * (-0.5) * h);
  for (const Cube* cube : grid.cubes()) {
    const Vec c = Vec((cube->gridX + 0.5) * h, (cube->gridY + 0.5) * h, (cube->gridZ + 0.5) * h) + shift;
    const int index[3] = {cube->gridX, cube->gridY, cube->gridZ};
    const int size[3] = {grid.nx, grid.ny, grid.nz};
    for (int side = 0; side < kCubeSides; ++side) {
      const SideDirection d = kSides[side];
      if (d.sign > 0 && index[d.axis] != size[d.axis] - 1) continue;
      Vec moved = c;
      const double along = (d.axis == 0 ? c.x() : (d.axis == 1 ? c.y() : c.z())) + (d.sign > 0 ? half : -half);
      if (d.axis == 0) moved.setX(along);
      if (d.axis == 1) moved.setY(along);
      if (d.axis == 2) moved.setZ(along);
      at[cube->interfaceAt(side)] = moved;
    }
  }
  return at;
}

TEST(GridFaceGeometryTest, NormalsAndPositionsAreThoseAStoringGridGave) {
  for (bool centred : {false, true}) {
    SCOPED_TRACE(centred ? "centred" : "as built");
    CubicGrid grid(h, 3, 2, 4);
    if (centred) grid.center();
    const auto expected = storedPositions(grid, centred);
    ASSERT_EQ(expected.size(), grid.interfaces().size());
    for (const Cube* cube : grid.cubes()) {
      for (int side = 0; side < kCubeSides; ++side) {
        const VolumeInterface* face = cube->interfaceAt(side);
        const Vec position = face->position;
        EXPECT_TRUE(sameBits(position, expected.at(face)))
            << "cube " << cube->id << " side " << side << ": " << text(position) << " not " << text(expected.at(face));
        EXPECT_TRUE(sameBits(face->normal, unit(kSides[side].axis, 1.0))) << side;
        EXPECT_TRUE(sameBits(face->layerElement()->getPosition(), position)) << "the layer sits on its face";
      }
    }
  }
}

TEST(GridFaceGeometryTest, APositionSetByHandStaysUntilCentring) {
  CubicGrid grid(h, 2, 2, 2);
  VolumeInterface* moved = grid.getCube(0, 0, 0)->interfaceAt(0);
  VolumeInterface* copied = grid.getCube(1, 1, 1)->interfaceAt(2);
  const auto before = storedPositions(grid, false);
  const Vec target(7 * h, -3 * h, 0.25 * h);

  moved->position = target;
  copied->position = moved->position;  // the value, not the view
  moved->position.setX(9 * h);

  EXPECT_EQ(moved->position, Vec(9 * h, -3 * h, 0.25 * h));
  EXPECT_EQ(copied->position, target);
  for (const auto& face : grid.interfaces()) {
    if (face.get() == moved || face.get() == copied) continue;
    EXPECT_TRUE(sameBits(face->position, before.at(face.get())));
  }

  // Centring places every grid face anew, as it always did.
  grid.center();
  const auto centred = storedPositions(grid, true);
  for (const auto& face : grid.interfaces()) EXPECT_TRUE(sameBits(face->position, centred.at(face.get())));
  EXPECT_TRUE(sameBits(moved->layerElement()->getPosition(), moved->position));
}

// Graded spacing moves the cubes and writes the faces it moves; a face it
// does not write (the lower border face of the first column) stays where it
// was, though its cube has moved.
TEST(GridFaceGeometryTest, GradedSpacingLeavesTheFacesItDoesNotWrite) {
  CubicGrid grid(h, 3, 1, 1);
  grid.setGradedSpacing(2.0);
  const Cube* first = grid.getCube(0, 0, 0);
  EXPECT_DOUBLE_EQ(first->x, 0.5 * h);
  EXPECT_EQ(first->interfaceAt(1)->position, Vec(0.0, 0.5 * h, 0.5 * h));
  const Cube* last = grid.getCube(2, 0, 0);
  EXPECT_DOUBLE_EQ(last->x, 5 * h);
  EXPECT_DOUBLE_EQ(last->interfaceAt(0)->position.x(), 7 * h);
  EXPECT_DOUBLE_EQ(last->interfaceAt(1)->position.x(), 3 * h);
}

// A face of no grid keeps the normal and position it was made with.
TEST(GridFaceGeometryTest, AFaceOfNoGridKeepsWhatItWasGiven) {
  SpatialStructure structure;
  VolumeElement* a = structure.addVolumeElement(1e-18, 0, 0, 0);
  VolumeElement* b = structure.addVolumeElement(1e-18, 2e-6, 0, 0);
  const Vec normal(0.6, 0.8, 0.0);
  const Vec position(1e-6, 0.5e-6, -0.25e-6);
  VolumeInterface* face = structure.createInterface(a, b, 1e-12, position, normal, 3e-8, false);
  EXPECT_EQ(face->normal, normal);
  EXPECT_EQ(face->position, position);
  EXPECT_EQ(face->layerElement()->getPosition(), position);
  EXPECT_EQ(face->grid(), nullptr);
  face->position.followGrid();  // no grid to follow: the face keeps its place
  EXPECT_EQ(face->position, position);
  face->position = Vec(1, 2, 3);
  EXPECT_EQ(face->position, Vec(1, 2, 3));
}

// Layer elements have no interface or membrane-element lists; a plain
// element gets them with its first entry and owns its membrane elements
// (a leak here shows under the address sanitizer); a cube keeps six slots.
TEST(ElementSideListsTest, ListsExistWhereSomethingIsAttached) {
  CubicGrid grid(h, 2, 1, 1);
  for (const VolumeElement* layer : grid.layerElements()) {
    EXPECT_TRUE(layer->interfaceSlots().empty());
    EXPECT_TRUE(layer->membraneElementSlots().empty());
    EXPECT_EQ(layer->interfaceCount(), 0);
    EXPECT_EQ(layer->membraneElementCount(), 0);
  }
  for (const Cube* cube : grid.cubes()) {
    EXPECT_EQ(cube->interfaceSlots().size(), static_cast<std::size_t>(kCubeSides));
    EXPECT_EQ(cube->interfaceCount(), kCubeSides);
  }

  VolumeElement* plain = grid.addVolumeElement(1e-18, 5e-6, 0, 0);
  EXPECT_TRUE(plain->interfaceSlots().empty());
  VolumeInterface* face = grid.createInterface(plain, nullptr, 1e-12, Vec(6e-6, 0, 0), Vec(1, 0, 0), 3e-8, false);
  plain->addInterface(face);
  ASSERT_EQ(plain->interfaceSlots().size(), 1u);
  EXPECT_EQ(plain->interfaceSlots()[0], face);
  EXPECT_EQ(plain->interfaceCount(), 1);

  MembraneElement* first = grid.createMembraneElement(face, plain);
  plain->addMembraneElement(first);
  MembraneElement* second = new MembraneElement(face, Vec(1, 0, 0), 999);
  plain->addMembraneElement(second);
  EXPECT_EQ(plain->membraneElementCount(), 2);
  plain->removeMembraneElement(second);
  delete second;
  ASSERT_EQ(plain->membraneElementSlots().size(), 1u);
  EXPECT_EQ(plain->membraneElementSlots()[0], first);
  EXPECT_EQ(plain->membraneElementCount(), 1);
}

}  // namespace
}  // namespace Tessura
