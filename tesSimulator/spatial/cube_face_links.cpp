// The diffusion links of a grid cube that the grid defines: those to its
// face neighbours and, through each of them, to the layer elements of the
// neighbour's faces beside the cube's own. The grid makes them from the
// cube's indices, so they are computed when read instead of stored: every
// link a cube of a fresh grid has.

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/grid_links.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <array>
#include <cstdint>


namespace Tessura {

using gridlinks::kNeighbourSides;
using gridlinks::linkingCentre;

void Cube::addFaceNeighbourLink(int side) {
  const auto bit = static_cast<std::uint8_t>(1u << gridlinks::orderPosition(side));
  if ((gridNeighbourMask_ & bit) != 0) return;
  gridNeighbourMask_ = static_cast<std::uint8_t>(gridNeighbourMask_ | bit);
  int sides[4];
  const int layers = gridlinks::lateralSides(*this, gridlinks::axisOfSide(side), sides);
  gridLinkCount_ = static_cast<std::uint8_t>(gridLinkCount_ + 1 + layers);
}

namespace {
// Set bits of a six-bit mask, without a library call per read.
constexpr int bitCount(unsigned mask) { return mask == 0 ? 0 : static_cast<int>(mask & 1u) + bitCount(mask >> 1); }
constexpr std::array<std::uint8_t, 64> kBitCounts = [] {
  std::array<std::uint8_t, 64> counts{};
  for (unsigned mask = 0; mask < counts.size(); ++mask) counts[mask] = static_cast<std::uint8_t>(bitCount(mask));
  return counts;
}();
}  // namespace

VolumeNeighbour Cube::gridLink(std::size_t link) const {
  const std::size_t faceLinks = kBitCounts[gridNeighbourMask_];
  return link < faceLinks ? faceNeighbourLink(link) : layerLink(link - faceLinks);
}

VolumeNeighbour Cube::faceNeighbourLink(std::size_t link) const {
  int position = 0;
  for (std::size_t seen = 0;; ++position) {
    if ((gridNeighbourMask_ & (1u << position)) == 0) continue;
    if (seen++ == link) break;
  }
  Cube* other = neighbourCubes[static_cast<std::size_t>(kNeighbourSides[position])];
  // The value the link was made with: face area h^2 over the distance of the
  // two centres, as the structure computes it for any pair it connects.
  const double h = edgeLength;
  return {other, (h * h) / tes::distance(linkingCentre(*this, h), linkingCentre(*other, h))};
}

// After the face-neighbour links, one group per face neighbour in the same
// order: the layers of the neighbour's faces on the lateral sides of their
// axis (see gridlinks::kLateral). Read in every diffusion pass, so the
// groups are counted without building them.
VolumeNeighbour Cube::layerLink(std::size_t link) const {
  const bool atLowerBorder[3] = {gridX == 0, gridY == 0, gridZ == 0};
  for (int position = 0; position < kCubeSides; ++position) {
    if ((gridNeighbourMask_ & (1u << position)) == 0) continue;
    const int side = kNeighbourSides[position];
    const gridlinks::LateralRow& row = gridlinks::kLateral[gridlinks::axisOfSide(side)];
    const bool border[2] = {atLowerBorder[row.borderAxis[0]], atLowerBorder[row.borderAxis[1]]};
    const std::size_t count = 2u + border[0] + border[1];
    if (link >= count) {
      link -= count;
      continue;
    }
    // The two always linked, then the border sides that exist.
    const int layerSide = link < 2 ? row.always[link] : row.border[border[0] && link == 2 ? 0 : 1];
    const Cube* neighbour = neighbourCubes[static_cast<std::size_t>(side)];
    VolumeElement* layer = neighbour->interfaceAt(layerSide)->layerElement();
    const double h = edgeLength;
    return {layer, gridlinks::layerCoupling(h, linkingCentre(*this, h), gridlinks::layerLinkingCentre(*neighbour, layerSide, h))};
  }
  return {nullptr, 0.0};  // not reached: the list view asks for existing links only
}

}  // namespace Tessura
