/*
 * Answers the slice window's questions from a borrowed spatial structure. Cubes are listed by
 * walking its volume elements, names and complexes are looked up afresh through its network, and
 * quantities are worked out by StandardCocentration. Without a structure or a network, lists come
 * back empty and lookups null. The two text methods call through the element they are given, so it
 * must not be null.
 */
#include "tesSimulator/gui/window/grid_slice_region.h"

#include "modeldb/network/reaction_network.h"
#include "tesSimulator/simulation/display_quantities.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include <memory>

namespace Tessura {

namespace {

// Takes ownership of the string: it is copied out and freed on return, so the caller must not use
// the pointer again. Null gives an empty string.
QString takeText(QString* text) {
  const std::unique_ptr<QString> owned(text);
  return owned ? *owned : QString();
}

}  // namespace

std::vector<SliceElement> GridSliceRegion::elements() const {
  std::vector<SliceElement> list;
  if (structure_ == nullptr) return list;
  for (const std::unique_ptr<VolumeElement>& owned : structure_->volumeElements()) {
    VolumeElement* e = owned.get();
    // The isCube test is what makes the static_cast below valid; other shapes are left out of the
    // list.
    if (e == nullptr || !e->isCube) continue;
    const double edge = static_cast<const Cube*>(e)->edgeLength;
    // One edge length serves all three extents: an edge of 2 gives 2, 2, 2. The entry points at
    // the structure's own element, so it must not outlive it.
    list.push_back({e, e->x, e->y, e->z, edge, edge, edge,
                    e->isInRegionOfType("CellType1") || e->isInRegionOfType("CellType2")});
  }
  return list;
}

QStringList GridSliceRegion::moleculeNames() const {
  const ReactionNetwork* network = structure_ ? structure_->network() : nullptr;
  return network ? network->getMolNameList() : QStringList();
}

QStringList GridSliceRegion::complexNames() const {
  const ReactionNetwork* network = structure_ ? structure_->network() : nullptr;
  return network ? network->getCpxNameList() : QStringList();
}

QStringList GridSliceRegion::patternNames() const {
  const ReactionNetwork* network = structure_ ? structure_->network() : nullptr;
  return network ? network->getPatternNameList() : QStringList();
}

MoleculeComplex* GridSliceRegion::complexNamed(const QString& name) const {
  const ReactionNetwork* network = structure_ ? structure_->network() : nullptr;
  return network ? network->getComplex(name) : nullptr;
}

double GridSliceRegion::elementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex* complex,
                                        int speciesType, int orientation, int exclusion, int kind) const {
  return StandardCocentration::getVolumeElementQuantity(element, name, complex, speciesType, orientation, exclusion,
                                                        kind, CountedElements());
}

double GridSliceRegion::faceQuantity(const VolumeElement* element, int face, const QString& name,
                                     MoleculeComplex* complex, int speciesType) const {
  return StandardCocentration::getMembraneFaceQuantity(element, face, name, complex, speciesType);
}

QString GridSliceRegion::elementInfo(const VolumeElement* element, const QString& pattern) const {
  return takeText(element->getInfoText(pattern));
}

QStringList GridSliceRegion::membraneInfos(const VolumeElement* element, const QString& pattern) const {
  QStringList texts;
  // Empty slots are skipped, so a text's index is not its slot: with only slots 0 and 3 filled,
  // the texts are 0 and 1.
  for (const MembraneElement* m : element->membraneElementSlots())
    if (m != nullptr) texts << takeText(m->getInfoText(pattern));
  return texts;
}

}  // namespace Tessura
