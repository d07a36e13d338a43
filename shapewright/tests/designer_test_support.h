#pragma once

#include "geometry/compartment.h"

#include <array>
#include <vector>

namespace tes::test {

using Voxel = std::array<int, 3>;

// A cell at the origin that owns exactly the given voxels: a protrusion of
// radius 1 has kernel 1 at its own voxel and 0 at every other one.
inline Cell* addVoxelCell(Compartment& box, const std::vector<Voxel>& voxels) {
  Cell* cell = box.addCell(Vector3D<float>(0, 0, 0));
  for (const Voxel& v : voxels) {
    cell->addProtrusion(Vector3D<float>(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])))
        ->setRadius(1.0f);
  }
  return cell;
}

// A solid block of voxels, corners included.
inline std::vector<Voxel> block(Voxel from, Voxel to) {
  std::vector<Voxel> voxels;
  for (int x = from[0]; x <= to[0]; ++x) {
    for (int y = from[1]; y <= to[1]; ++y) {
      for (int z = from[2]; z <= to[2]; ++z) voxels.push_back({x, y, z});
    }
  }
  return voxels;
}

// Eight voxels around an empty one in the plane z: a ring, whose surface is a
// torus (Euler characteristic 0).
inline std::vector<Voxel> ring(int x, int y, int z) {
  return {{x, y, z},         {x + 1, y, z},     {x + 2, y, z},     {x + 2, y + 1, z},
          {x + 2, y + 2, z}, {x + 1, y + 2, z}, {x, y + 2, z},     {x, y + 1, z}};
}

}  // namespace tes::test
