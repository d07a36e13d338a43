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

// The layer links of a cube follow from its neighbour mask and from which
// of its indices are 0 (bit a for axis a): per pair, for each link in list
// order, the side of the face neighbour and the side of that neighbour's
// face, packed as neighbourSide * 8 + layerSide. 12 KiB shared by all cubes
// instead of a walk over the groups on every read.
constexpr std::size_t kMostLayerLinks = 4 * kCubeSides;
using LayerLinkRow = std::array<std::uint8_t, kMostLayerLinks>;
constexpr std::array<LayerLinkRow, 64 * 8> kLayerLinks = [] {
  std::array<LayerLinkRow, 64 * 8> table{};
  for (unsigned mask = 0; mask < 64; ++mask)
    for (unsigned lowerBorders = 0; lowerBorders < 8; ++lowerBorders) {
      LayerLinkRow& row = table[mask * 8 + lowerBorders];
      std::size_t link = 0;
      for (int position = 0; position < kCubeSides; ++position) {
        if ((mask & (1u << position)) == 0) continue;
        const int side = kNeighbourSides[position];
        const gridlinks::LateralRow& lateral = gridlinks::kLateral[gridlinks::axisOfSide(side)];
        // The two always linked, then the border sides that exist.
        int layerSides[4] = {lateral.always[0], lateral.always[1], -1, -1};
        int count = 2;
        for (int b = 0; b < 2; ++b)
          if ((lowerBorders & (1u << lateral.borderAxis[b])) != 0) layerSides[count++] = lateral.border[b];
        for (int k = 0; k < count; ++k) row[link++] = static_cast<std::uint8_t>(side * 8 + layerSides[k]);
      }
    }
  return table;
}();

// Where a cube's layer link leads: through the face neighbour on
// `neighbourSide` to the layer of its face on `layerSide`.
struct LayerLinkAt {
  int neighbourSide;
  int layerSide;
};

LayerLinkAt layerLinkAt(const Cube& cube, std::size_t link, std::uint8_t neighbourMask) {
  const unsigned lowerBorders = (cube.gridX == 0 ? 1u : 0u) | (cube.gridY == 0 ? 2u : 0u) | (cube.gridZ == 0 ? 4u : 0u);
  const std::uint8_t packed = kLayerLinks[neighbourMask * 8u + lowerBorders][link];
  return {packed / 8, packed % 8};
}

VolumeElement* layerOf(const Cube& cube, const LayerLinkAt& at) {
  const Cube* neighbour = cube.neighbourCubes[static_cast<std::size_t>(at.neighbourSide)];
  return neighbour->interfaceAt(at.layerSide)->layerElement();
}
}  // namespace

VolumeNeighbour Cube::gridLink(std::size_t link) const {
  const std::size_t faceLinks = kBitCounts[gridNeighbourMask_];
  return link < faceLinks ? faceNeighbourLink(link) : layerLink(link - faceLinks);
}

VolumeElement* Cube::gridLinkOther(std::size_t link) const {
  const std::size_t faceLinks = kBitCounts[gridNeighbourMask_];
  if (link < faceLinks) return neighbourCubes[kNeighbourSides[gridlinks::kSetBitPositions[gridNeighbourMask_][link]]];
  return layerOf(*this, layerLinkAt(*this, link - faceLinks, gridNeighbourMask_));
}

VolumeNeighbour Cube::faceNeighbourLink(std::size_t link) const {
  const int position = gridlinks::kSetBitPositions[gridNeighbourMask_][link];
  Cube* other = neighbourCubes[static_cast<std::size_t>(kNeighbourSides[position])];
  // The value the link was made with: face area h^2 over the distance of the
  // two centres, as the structure computes it for any pair it connects.
  const double h = edgeLength;
  return {other, (h * h) / tes::distance(linkingCentre(*this, h), linkingCentre(*other, h))};
}

// After the face-neighbour links, one group per face neighbour in the same
// order: the layers of the neighbour's faces on the lateral sides of their
// axis (see gridlinks::kLateral).
VolumeNeighbour Cube::layerLink(std::size_t link) const {
  const LayerLinkAt at = layerLinkAt(*this, link, gridNeighbourMask_);
  const Cube& neighbour = *neighbourCubes[static_cast<std::size_t>(at.neighbourSide)];
  const double h = edgeLength;
  return {layerOf(*this, at),
          gridlinks::layerCoupling(h, linkingCentre(*this, h), gridlinks::layerLinkingCentre(neighbour, at.layerSide, h))};
}

}  // namespace Tessura
