// Whether a membrane separates two neighbouring volume elements: decides if
// the volume chemistry builds diffusion terms between them.

#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

namespace Tessura {

namespace {
// The interface carries a membrane element on the side of `element`.
bool membraneOnSide(const VolumeInterface* face, const VolumeElement* element) {
  return face->membraneOnSideOf(element) != nullptr;
}

template <typename Slots>
VolumeInterface* slotAt(const Slots& slots, int index) {
  if (index < 0 || index >= static_cast<int>(slots.size())) return nullptr;
  return slots[static_cast<std::size_t>(index)];
}
}  // namespace

bool VolumeElement::noMembraneBetween(const VolumeElement* other) const {
  if (other->isLayerElement && !other->layerActive) return false;
  if (isLayerElement && other->isLayerElement) {
    if (layerInterface == nullptr) return false;
    for (const VolumeInterface* adjacent : layerInterface->adjacentSlots())
      if (adjacent != nullptr && adjacent->layerElement() == other) return true;
    return false;
  }
  if (isLayerElement) return !other->wallBetweenLayerAnd(this);
  if (other->isLayerElement) return !wallBetweenLayerAnd(other);
  for (const VolumeInterface* face : interfaceSlots()) {
    if (face == nullptr) continue;
    if ((face->side1Element == other || face->side2Element == other) && face->hasMembrane()) return false;
  }
  return true;
}

// Called on the element P that is not a layer element; true when a membrane
// lies between P and the layer element.
bool VolumeElement::wallBetweenLayerAnd(const VolumeElement* layer) const {
  int matchI = -1;
  int matchJ = -1;
  const InterfaceSlots faces = interfaceSlots();
  for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
    const VolumeInterface* face = faces[static_cast<std::size_t>(i)];
    if (face == nullptr) continue;
    const auto& adjacent = face->adjacentSlots();
    for (int j = 0; j < static_cast<int>(adjacent.size()); ++j) {
      const VolumeInterface* g = adjacent[static_cast<std::size_t>(j)];
      if (g == nullptr || g->layerElement() != layer) continue;
      matchI = i;
      matchJ = j;
      if (membraneOnSide(face, this)) return true;
      const VolumeInterface* sideJ = slotAt(faces, j);
      if (sideJ != nullptr && membraneOnSide(sideJ, this)) return true;
    }
  }
  if (matchI < 0) return false;
  // The membrane of a neighbour may close the corner between P and the layer.
  auto blocks = [](const VolumeInterface* g, const VolumeElement* n) {
    return (n == g->side1Element && g->side1Membrane != nullptr) ||
           (n == g->side2Element && g->side2Membrane != nullptr);
  };
  const VolumeInterface* faceI = slotAt(faces, matchI);
  const VolumeInterface* faceJ = slotAt(faces, matchJ);
  const VolumeInterface* g = faceI != nullptr ? slotAt(faceI->adjacentSlots(), matchJ) : nullptr;
  const VolumeInterface* h = faceJ != nullptr ? slotAt(faceJ->adjacentSlots(), matchI) : nullptr;
  const Neighbours links = neighbourList();
  for (std::size_t l = 0; l < links.size(); ++l) {
    const VolumeElement* other = links.otherAt(l);
    if (g != nullptr && blocks(g, other)) return true;
    if (h != nullptr && blocks(h, other)) return true;
  }
  return false;
}

}  // namespace Tessura
