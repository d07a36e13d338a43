#pragma once
// Structures built in code for the simulator's tests: cubes of edge h at
// grid positions, the faces between them with their four corner vertices,
// and membrane elements on chosen faces. Sides as everywhere: 0 +x, 1 -x,
// 2 +z, 3 -z, 4 -y, 5 +y. Adjacency between interfaces is not set.

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include <map>
#include <memory>
#include <tuple>

namespace Tessura::test {

class TestGrid : public SpatialStructure {
 public:
  explicit TestGrid(double h = 1e-6) : h(h) {}

  // A cube of volume h^3 centred at ((i + .5)h, (j + .5)h, (k + .5)h).
  Cube* addCube(int i, int j, int k);
  Cube* cubeAt(int i, int j, int k) const;
  // The face on `side` of the cube, shared with the cube there if any (made once).
  VolumeInterface* addFace(Cube* cube, int side);
  // Every face of every cube.
  void addAllFaces();
  // A membrane element inside `cube` on its face `side`, in the cube's side slot.
  MembraneElement* addMembrane(Cube* cube, int side);

  const double h;

 private:
  using Key = std::tuple<int, int, int>;
  GridVertex* vertex(int i, int j, int k);
  std::map<Key, Cube*> cubes_;
  std::map<Key, GridVertex*> vertices_;
};

// n cubes (1 to 4) in a row along +x with all their faces.
std::unique_ptr<TestGrid> rowOfCubes(int n, double h = 1e-6);

}  // namespace Tessura::test
