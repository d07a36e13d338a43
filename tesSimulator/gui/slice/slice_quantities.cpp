/*
 * Answers the slice widget's questions from the running simulation. Quantities, membrane areas and
 * face exclusion go to StandardCocentration, a face's area is read from the element itself,
 * complexes come from the structure's network, and concentration rules are passed to the region.
 * The only state is the structure pointer, which only complexNamed uses.
 */
#include "tesSimulator/gui/slice/slice_quantities.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

namespace Tessura {

double SimulationSliceQuantities::elementQuantity(const VolumeElement* element, const QString& name,
                                                  MoleculeComplex* complex, int speciesType, int orientation,
                                                  int exclusion, int kind, const CountedElements& counted) const {
  return StandardCocentration::getVolumeElementQuantity(element, name, complex, speciesType, orientation, exclusion,
                                                        kind, counted);
}

double SimulationSliceQuantities::membraneArea(const VolumeElement* element, int orientation, int exclusion) const {
  return StandardCocentration::getMembraneArea(element, orientation, exclusion);
}

double SimulationSliceQuantities::faceArea(const VolumeElement* element, int face) const {
  const auto& faceSlots = element->membraneElementSlots();
  // The range test comes before the slot is read. The result is -1.0 for a missing element, so
  // that callers can tell it from a real area of 0.
  if (face < 0 || static_cast<std::size_t>(face) >= faceSlots.size() || faceSlots[static_cast<std::size_t>(face)] == nullptr)
    return -1.0;
  return faceSlots[static_cast<std::size_t>(face)]->area;
}

bool SimulationSliceQuantities::isFaceExcluded(int orientation, int face, int exclusion) const {
  return StandardCocentration::isFaceExcluded(orientation, face, exclusion);
}

MoleculeComplex* SimulationSliceQuantities::complexNamed(const QString& name) const {
  // The network is looked up on each call, so one that the structure gets later is found without a
  // new object.
  if (structure_ == nullptr || structure_->network() == nullptr) return nullptr;
  return structure_->network()->getComplex(name);
}

void SimulationSliceQuantities::setConstantConcentration(SpatialRegion* region, const QString& name,
                                                         double concentration) {
  // The bytes are a temporary that lives until the end of this statement, so the pointer is valid
  // only during the call.
  region->setConstantConcentration(modelTextBytes(name).constData(), concentration);
}

void SimulationSliceQuantities::setLinearGradient(SpatialRegion* region, const QString& name, double c1, double c2,
                                                  VolumeElement* e1, VolumeElement* e2) {
  region->setLinearGradient(modelTextBytes(name).constData(), c1, c2, e1, e2);
}

}  // namespace Tessura
