#include "tesSimulator/spatial/volume_interface.h"

#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/volume_element.h"

namespace Tessura {

namespace {
using InterfacePool = PoolOf<VolumeInterface>;
}  // namespace

void* VolumeInterface::operator new(std::size_t size) { return InterfacePool::allocate(size); }

void VolumeInterface::operator delete(void* memory, std::size_t size) noexcept {
  InterfacePool::release(memory, size);
}

VolumeInterface::VolumeInterface(VolumeElement* side1, VolumeElement* side2, double area_,
                                 tes::Vector3D<double> position_, tes::Vector3D<double> normal_,
                                 double thickness_, bool fixedSides_)
    : fixedSides(fixedSides_),
      normal(normal_),
      position(position_),
      area(area_),
      thickness(thickness_),
      side1Element(side1),
      side2Element(side2) {
  if (fixedSides) adjacentInterfaces.assign(6, nullptr);
}

VolumeInterface::~VolumeInterface() = default;

void VolumeInterface::addAdjacent(VolumeInterface* other, int direction) {
  if (fixedSides)
    adjacentInterfaces[static_cast<std::size_t>(direction)] = other;
  else
    adjacentInterfaces.push_back(other);
  ++adjacentCount;
}

MembraneElement* VolumeInterface::membraneOnSideOf(const VolumeElement* element) const {
  if (side1Element == element && side1Membrane != nullptr) return side1Membrane;
  if (side2Element == element && side2Membrane != nullptr) return side2Membrane;
  return nullptr;
}

void VolumeInterface::setLayerElement(std::unique_ptr<VolumeElement> element) {
  layerElement_ = std::move(element);
}

}  // namespace Tessura
