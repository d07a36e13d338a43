// The diffusion links of a grid cube to its face neighbours. The grid
// defines them from the cube's indices, so they are computed when read
// instead of stored: six of a cube's eighteen links, by far the most
// numerous kind.

#include "tesSimulator/spatial/cube.h"

namespace Tessura {

namespace {
// Order position -> side, in the order the grid linked the face neighbours:
// the lower ones (made by the cubes before this one) first.
constexpr int kFaceLinkSides[kCubeSides] = {3, 4, 1, 0, 5, 2};

constexpr int orderPosition(int side) {
  int position = 0;
  while (kFaceLinkSides[position] != side) ++position;
  return position;
}

// Where the grid placed a cube's centre when it linked it: later moves of
// the cubes (centring, graded spacing) leave the coupling as it was.
tes::Vector3D<double> linkingCentre(const Cube& cube, double h) {
  return tes::Vector3D<double>((cube.gridX + 0.5) * h, (cube.gridY + 0.5) * h, (cube.gridZ + 0.5) * h);
}
}  // namespace

void Cube::addFaceNeighbourLink(int side) {
  const auto bit = static_cast<std::uint8_t>(1u << orderPosition(side));
  if ((faceLinkMask_ & bit) != 0) return;
  faceLinkMask_ = static_cast<std::uint8_t>(faceLinkMask_ | bit);
  ++faceLinkCount_;
}

VolumeNeighbour Cube::faceNeighbourLink(std::size_t link) const {
  int position = 0;
  for (std::size_t seen = 0;; ++position) {
    if ((faceLinkMask_ & (1u << position)) == 0) continue;
    if (seen++ == link) break;
  }
  Cube* other = neighbourCubes[static_cast<std::size_t>(kFaceLinkSides[position])];
  // The value the link was made with: face area h^2 over the distance of the
  // two centres, as the structure computes it for any pair it connects.
  const double h = edgeLength;
  return {other, (h * h) / tes::distance(linkingCentre(*this, h), linkingCentre(*other, h))};
}

}  // namespace Tessura
