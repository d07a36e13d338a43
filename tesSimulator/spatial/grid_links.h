#pragma once
// What the cubic grid defines of the diffusion links it makes: the order in
// which an element meets its neighbour cubes, the lateral pattern that links
// the layer elements of coplanar faces, and where the elements stood when
// they were linked. A grid cube and the layer element of a grid face read
// their links from here instead of storing them (see VolumeElement::Neighbours).

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "geometry/vector3d.h"

#include <array>
#include <cstdint>

namespace Tessura::gridlinks {

// Order position -> side of the neighbour cube: the grid links the cubes in
// index order, so an element meets its lower neighbours (which come before
// it) first: -z, -y, -x, +x, +y, +z.
constexpr int kNeighbourSides[kCubeSides] = {3, 4, 1, 0, 5, 2};

constexpr int orderPosition(int side) {
  int position = 0;
  while (kNeighbourSides[position] != side) ++position;
  return position;
}

// Mask of order positions -> the position of its n-th set bit: links are
// read by list position on every pass, so no loop over the mask per read.
constexpr std::array<std::array<std::uint8_t, kCubeSides>, 64> kSetBitPositions = [] {
  std::array<std::array<std::uint8_t, kCubeSides>, 64> table{};
  for (unsigned mask = 0; mask < table.size(); ++mask) {
    std::size_t seen = 0;
    for (int position = 0; position < kCubeSides; ++position)
      if ((mask & (1u << position)) != 0) table[mask][seen++] = static_cast<std::uint8_t>(position);
  }
  return table;
}();

// Sides 0 and 1 face along x, 2 and 3 along z, 4 and 5 along y.
constexpr int axisOfSide(int side) { return side < 2 ? 0 : (side < 4 ? 2 : 1); }
// The sides towards larger coordinate along each axis.
constexpr bool isUpperSide(int side) { return side == 0 || side == 5 || side == 2; }

// Two cubes H and I, next to each other along one axis, link the layer
// elements of their faces on the two sides always linked, and on the border
// sides where their index on the border axis is 0 (there the cubes have
// lower border faces). The faces on these sides belong to H and I.
struct LateralRow {
  int always[2];
  int border[2];
  int borderAxis[2];
};
constexpr LateralRow kLateral[3] = {
    {{5, 2}, {4, 3}, {1, 2}},  // x: border 4 when y = 0, 3 when z = 0
    {{0, 2}, {1, 3}, {0, 2}},  // y: border 1 when x = 0, 3 when z = 0
    {{0, 5}, {4, 1}, {1, 0}},  // z: border 4 when y = 0, 1 when x = 0
};

inline int gridIndex(const Cube& cube, int axis) {
  return axis == 0 ? cube.gridX : (axis == 1 ? cube.gridY : cube.gridZ);
}

// The faces of a cube linked through its neighbour along `axis`: the two
// always linked, then the border ones that exist. Returns how many.
inline int lateralSides(const Cube& cube, int axis, int (&sides)[4]) {
  const LateralRow& row = kLateral[axis];
  int count = 0;
  sides[count++] = row.always[0];
  sides[count++] = row.always[1];
  for (int b = 0; b < 2; ++b)
    if (gridIndex(cube, row.borderAxis[b]) == 0) sides[count++] = row.border[b];
  return count;
}

// Where the grid placed a cube's centre when it linked it: later moves of
// the cubes (centring, graded spacing) leave the couplings as they were.
inline tes::Vector3D<double> linkingCentre(const Cube& cube, double h) {
  return tes::Vector3D<double>((cube.gridX + 0.5) * h, (cube.gridY + 0.5) * h, (cube.gridZ + 0.5) * h);
}

// Where the layer element of the face on `side` of its cube stood when it
// was linked: half an edge from the cube's centre, as the grid placed the
// face it was made at.
// The point moved by `offset` along one axis (0 x, 1 y, 2 z).
inline tes::Vector3D<double> movedAlong(tes::Vector3D<double> at, int axis, double offset) {
  const double moved = (axis == 0 ? at.x() : (axis == 1 ? at.y() : at.z())) + offset;
  if (axis == 0)
    at.setX(moved);
  else if (axis == 1)
    at.setY(moved);
  else
    at.setZ(moved);
  return at;
}

inline tes::Vector3D<double> layerLinkingCentre(const Cube& cube, int side, double h) {
  const double half = 0.5 * h;
  return movedAlong(linkingCentre(cube, h), axisOfSide(side), isUpperSide(side) ? half : -half);
}

// The coupling of a lateral link (a layer element to a cube or to another
// layer): the edge times the layer's thickness over the distance of the two
// centres, computed as the grid computed it for every such link.
inline double layerCoupling(double h, const tes::Vector3D<double>& own, const tes::Vector3D<double>& other) {
  const double value = h * CubicGrid::kLayerThickness;
  return value / tes::distance(own, other);
}

}  // namespace Tessura::gridlinks
