// Amounts a structure adds to the elements of a region found by name.

#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include <algorithm>

namespace Tessura {

// Where several regions share the name, the one added earliest among those still in the list is
// returned.
SpatialRegion* SpatialStructure::firstRegionNamed(const QString& name) const {
  for (const auto& region : regions_)
    if (region->name == name) return region.get();
  return nullptr;
}

// Sums the region's volume first, then gives every element the same concentration, so the
// molecules spread in proportion to volume.
std::optional<ChemistryFailure> SpatialStructure::addMoleculesToRegion(MoleculeComplex* complex, double molecules,
                                                                       const QString& regionName) {
  SpatialRegion* region = firstRegionNamed(regionName);
  if (region == nullptr) return std::nullopt;
  double volume = 0.0;
  for (const VolumeElement* element : region->volumeElements) volume += element->volume;
  // For 400 molecules in elements of volume 1 and 3, the common concentration puts 100 in the
  // first and 300 in the second. For a region without elements the volume is 0, but the quotient
  // is then never used.
  const double concentration = molecules / (volume * kAvogadroElement * kLitresPerCubicMetre);
  std::optional<ChemistryFailure> failure;
  for (VolumeElement* element : region->volumeElements) {
    auto refused = element->addMoleculeComplexConc(complex, concentration);
    // Later refusals are dropped, yet the loop goes on to the remaining elements.
    if (refused && !failure) failure = std::move(refused);
  }
  return failure;
}

// Works like addMoleculesToRegion, but over the membrane elements' areas.
std::optional<ChemistryFailure> SpatialStructure::addMoleculesToRegionMembrane(MoleculeComplex* complex, double molecules,
                                                                               const QString& regionName) {
  SpatialRegion* region = firstRegionNamed(regionName);
  if (region == nullptr) return std::nullopt;
  double area = 0.0;
  for (const MembraneElement* element : region->membraneElements) area += element->area;
  // This is an amount per area, so no conversion to litres appears.
  const double concentration = molecules / (area * kAvogadroElement);
  std::optional<ChemistryFailure> failure;
  for (MembraneElement* element : region->membraneElements) {
    auto refused = element->addMoleculeComplexConc(complex, concentration);
    if (refused && !failure) failure = std::move(refused);
  }
  return failure;
}

// The ramp is added on top of what the elements already hold; it does not replace it.
std::optional<ChemistryFailure> SpatialStructure::addLinearRampAlongX(MoleculeComplex* complex, const QString& regionName,
                                                                      double top, double bottom, bool hold) {
  SpatialRegion* region = firstRegionNamed(regionName);
  if (region == nullptr) return std::nullopt;
  double xmax = 0.0;
  double xmin = 1e10;
  for (const VolumeElement* element : region->volumeElements) {
    xmax = std::max(xmax, element->x);
    xmin = std::min(xmin, element->x);
  }
  // Elements all in one plane have no ramp to follow: they get the top value
  // (instead of 0/0).
  const double span = xmax - xmin;
  std::optional<ChemistryFailure> failure;
  for (VolumeElement* element : region->volumeElements) {
    // The share is 0 at the largest x and 1 at the smallest. For elements at x = 2, 4 and 6 with
    // top 5 and bottom 1, the shares 1, 0.5 and 0 add 1, 3 and 5.
    const double belowTop = span > 0.0 ? (xmax - element->x) / span : 0.0;
    auto refused = element->addMoleculeComplexConc(complex, top - (top - bottom) * belowTop);
    if (refused && !failure) failure = std::move(refused);
    // Follows the addition and names only the complex, not the element. Without an ODE system the
    // hold is skipped.
    if (hold && ode_) ode_->markSpeciesConstant(complex);
  }
  return failure;
}

}  // namespace Tessura
