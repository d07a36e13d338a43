/*
 * Builds cube grids step by step: cubes are linked to neighbours already present, faces are laid
 * between them on shared corner vertices, and membrane elements are set on faces. Cubes and
 * vertices are found again through maps keyed by integer position. Add the cubes before the faces,
 * because a face takes its second cube from what the grid holds at that moment.
 */
#include "tesSimulator/tests/support/test_grid.h"

#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <array>

namespace Tessura::test {

namespace {
// Offsets of the six sides.
constexpr std::array<std::array<int, 3>, 6> kOffset{{{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}}};
}  // namespace

Cube* TestGrid::addCube(int i, int j, int k) {
  auto cube = std::make_unique<Cube>(h * h * h, (i + 0.5) * h, (j + 0.5) * h, (k + 0.5) * h, nextElementId++);
  cube->gridX = i;
  cube->gridY = j;
  cube->gridZ = k;
  cube->planeEdgeLengths = {h, h, h};
  cube->edgeLength = h;
  Cube* raw = cube.get();
  adoptVolumeElement(std::move(cube));
  cubes_[{i, j, k}] = raw;
  // Links are set in both directions, so cubes may come in any order: adding (1,0,0) after (0,0,0)
  // finds it on side 1 and also fills side 0 of the older cube.
  for (int side = 0; side < kCubeSides; ++side) {
    const auto& o = kOffset[static_cast<std::size_t>(side)];
    if (Cube* other = cubeAt(i + o[0], j + o[1], k + o[2])) {
      raw->neighbourCubes[static_cast<std::size_t>(side)] = other;
      other->neighbourCubes[static_cast<std::size_t>(oppositeSide(side))] = raw;
    }
  }
  return raw;
}

Cube* TestGrid::cubeAt(int i, int j, int k) const {
  auto found = cubes_.find({i, j, k});
  return found == cubes_.end() ? nullptr : found->second;
}

GridVertex* TestGrid::vertex(int i, int j, int k) {
  // The reference is to the map's own slot, null for a new key, so assigning v below also records
  // the vertex for later faces that share it.
  GridVertex*& v = vertices_[{i, j, k}];
  if (v == nullptr) {
    gridPoints.push_back(std::make_unique<GridVertex>());
    v = gridPoints.back().get();
    v->x = i * h;
    v->y = j * h;
    v->z = k * h;
    v->i = i;
    v->j = j;
    v->k = k;
  }
  return v;
}

VolumeInterface* TestGrid::addFace(Cube* cube, int side) {
  if (VolumeInterface* existing = cube->interfaceAt(side)) return existing;
  const auto& o = kOffset[static_cast<std::size_t>(side)];
  Cube* other = cubeAt(cube->gridX + o[0], cube->gridY + o[1], cube->gridZ + o[2]);
  // Side 1 is the cube of smaller coordinate, or the only one at the border.
  const bool cubeIsLower = o[0] + o[1] + o[2] > 0 || other == nullptr;
  // For side 1 of cube (1,0,0) the offset is negative and a neighbour exists, so (0,0,0) becomes
  // side1. At the border side2 is null.
  Cube* side1 = cubeIsLower ? cube : other;
  Cube* side2 = cubeIsLower ? other : cube;
  const int axis = o[0] != 0 ? 0 : (o[1] != 0 ? 1 : 2);
  std::array<int, 3> low{cube->gridX, cube->gridY, cube->gridZ};
  if (o[static_cast<std::size_t>(axis)] > 0) low[static_cast<std::size_t>(axis)] += 1;
  // Two directions across the face, walked as a cycle.
  const int a = (axis + 1) % 3;
  const int b = (axis + 2) % 3;
  // The corners run around the face, so consecutive ones share an edge. Side 0 of cube (0,0,0)
  // gives (1,0,0), (1,1,0), (1,1,1), (1,0,1).
  std::array<std::array<int, 3>, 4> corners{low, low, low, low};
  corners[1][static_cast<std::size_t>(a)] += 1;
  corners[2][static_cast<std::size_t>(a)] += 1;
  corners[2][static_cast<std::size_t>(b)] += 1;
  corners[3][static_cast<std::size_t>(b)] += 1;
  // The normal points along the positive axis whichever side was asked for, hence from side1 to
  // side2 where both exist.
  tes::Vector3D<double> normal(axis == 0, axis == 1, axis == 2);
  tes::Vector3D<double> position((cube->gridX + 0.5) * h, (cube->gridY + 0.5) * h, (cube->gridZ + 0.5) * h);
  position += tes::Vector3D<double>(o[0] * 0.5 * h, o[1] * 0.5 * h, o[2] * 0.5 * h);
  VolumeInterface* face = createInterface(side1, side2, h * h, position, normal, 3e-8, true);
  for (const auto& c : corners) face->cornerPoints.push_back(vertex(c[0], c[1], c[2]));
  // Entering the face in both cubes is what makes a later call from either one return it instead
  // of making another.
  cube->setInterface(face, side);
  if (other != nullptr) other->setInterface(face, oppositeSide(side));
  return face;
}

void TestGrid::addAllFaces() {
  // A shared face is visited from both cubes but made once: two cubes in a row give 12 calls and
  // 11 faces.
  for (const auto& entry : cubes_)
    for (int side = 0; side < kCubeSides; ++side) addFace(entry.second, side);
}

MembraneElement* TestGrid::addMembrane(Cube* cube, int side) {
  MembraneElement* element = createMembraneElement(addFace(cube, side), cube);
  cube->addMembraneElement(element, side);
  return element;
}

std::unique_ptr<TestGrid> rowOfCubes(int n, double h) {
  auto grid = std::make_unique<TestGrid>(h);
  for (int i = 0; i < n; ++i) grid->addCube(i, 0, 0);
  grid->addAllFaces();
  return grid;
}

}  // namespace Tessura::test
