// The diffusion links of the layer element of a grid face. The grid links
// it, through each neighbour of the face's cube within the face's plane, to
// the layer of the neighbour's face on the same side and to the neighbour
// itself; both follow from the face's cube and side, so they are computed
// when read instead of stored (about eight records per face).

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/grid_links.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

namespace Tessura {

void VolumeElement::addLayerGridLinks(int towardSide) {
  const auto bit = static_cast<std::uint8_t>(1u << gridlinks::orderPosition(towardSide));
  if ((gridNeighbourMask_ & bit) != 0) return;
  gridNeighbourMask_ = static_cast<std::uint8_t>(gridNeighbourMask_ | bit);
  gridLinkCount_ = static_cast<std::uint8_t>(gridLinkCount_ + 2);
}

namespace {
// The face neighbour a layer link goes through: the link pairs follow the
// neighbours in the order the grid met them.
Cube* neighbourOfLink(const VolumeInterface& face, std::uint8_t neighbourMask, std::size_t link) {
  const auto* cube = static_cast<const Cube*>(face.side1Element);
  const int position = gridlinks::kSetBitPositions[neighbourMask][link / 2];
  return cube->neighbourCubes[static_cast<std::size_t>(gridlinks::kNeighbourSides[position])];
}
}  // namespace

// Per neighbour, in the order the grid met them: the neighbour's layer, then
// the neighbour.
VolumeNeighbour VolumeElement::layerGridLink(std::size_t link) const {
  const auto* cube = static_cast<const Cube*>(layerInterface->side1Element);
  const int side = layerInterface->gridSide();
  Cube* neighbour = neighbourOfLink(*layerInterface, gridNeighbourMask_, link);
  const double h = cube->edgeLength;
  const tes::Vector3D<double> own = gridlinks::layerLinkingCentre(*cube, side, h);
  if (link % 2 == 0) {
    VolumeElement* layer = neighbour->interfaceAt(side)->layerElement();
    return {layer, gridlinks::layerCoupling(h, own, gridlinks::layerLinkingCentre(*neighbour, side, h))};
  }
  return {neighbour, gridlinks::layerCoupling(h, own, gridlinks::linkingCentre(*neighbour, h))};
}

VolumeElement* VolumeElement::layerGridLinkOther(std::size_t link) const {
  Cube* neighbour = neighbourOfLink(*layerInterface, gridNeighbourMask_, link);
  return link % 2 == 0 ? neighbour->interfaceAt(layerInterface->gridSide())->layerElement() : neighbour;
}

}  // namespace Tessura
