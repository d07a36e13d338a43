// The diffusion links of a grid cube that the grid defines: those to its
// face neighbours and, through each of them, to the layer elements of the
// neighbour's faces beside the cube's own. The grid makes them from the
// cube's indices, so they are computed when read instead of stored: every
// link a cube of a fresh grid has.

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/grid_links.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <bitset>

namespace Tessura {

using gridlinks::kNeighbourSides;
using gridlinks::linkingCentre;

void Cube::addFaceNeighbourLink(int side) {
  const auto bit = static_cast<std::uint8_t>(1u << gridlinks::orderPosition(side));
  if ((gridNeighbourMask_ & bit) != 0) return;
  gridNeighbourMask_ = static_cast<std::uint8_t>(gridNeighbourMask_ | bit);
  int sides[4];
  gridLinkCount_ = static_cast<std::uint8_t>(gridLinkCount_ + 1 + gridlinks::lateralSides(*this, gridlinks::axisOfSide(side), sides));
}

VolumeNeighbour Cube::gridLink(std::size_t link) const {
  const std::size_t faceLinks = std::bitset<kCubeSides>(gridNeighbourMask_).count();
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
// axis (see gridlinks::kLateral).
VolumeNeighbour Cube::layerLink(std::size_t link) const {
  for (int position = 0; position < kCubeSides; ++position) {
    if ((gridNeighbourMask_ & (1u << position)) == 0) continue;
    const int side = kNeighbourSides[position];
    int sides[4];
    const auto count = static_cast<std::size_t>(gridlinks::lateralSides(*this, gridlinks::axisOfSide(side), sides));
    if (link >= count) {
      link -= count;
      continue;
    }
    const Cube* neighbour = neighbourCubes[static_cast<std::size_t>(side)];
    const int layerSide = sides[link];
    VolumeElement* layer = neighbour->interfaceAt(layerSide)->layerElement();
    const double h = edgeLength;
    return {layer, gridlinks::layerCoupling(h, linkingCentre(*this, h), gridlinks::layerLinkingCentre(*neighbour, layerSide, h))};
  }
  return {nullptr, 0.0};  // not reached: the list view asks for existing links only
}

}  // namespace Tessura
