/*
 * Keeps a region's element lists, volume and rules in step while volume elements join and leave.
 * Regions are linked by two pointers: joining one region takes the element out of its outer
 * region, and leaving one hands it to the receiving region, so a single call can change several
 * regions. Membership is recorded on both sides for cubes, in the region's list and in the
 * element. Removal fills gaps with the last entry, so the order of the lists carries no meaning.
 */
#include "tesSimulator/spatial/spatial_region.h"

#include "common/diagnostics.h"

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include <algorithm>

namespace Tessura {

namespace {
// Trimming removes the leading line break that the messages carry. Callers return this void call
// directly to report and leave in one statement.
void printLine(const char* text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(QString::fromLatin1(text).trimmed());
}

template <typename T>
bool listed(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Every occurrence goes; the last entry moves into the freed place.
template <typename T>
void removeBySwap(std::vector<T*>& list, const T* item) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] != item) continue;
    list[i] = list.back();
    list.pop_back();
    // The entry moved in may be the item too, so the same place is looked at again. With {A, B, A}
    // and A to remove, the last A lands at 0, is found again and leaves {B}. At 0 the unsigned
    // index wraps round and the loop's increment brings it back to 0. The size check matters when
    // the last entry was the one removed.
    if (i < list.size() && list[i] == item) --i;
  }
}
}  // namespace

SpatialRegion::SpatialRegion(const QString& name_, SpatialStructure* structure_)
    : structure(structure_), name(name_) {}

// Sums the volume here because the elements do not pass through addVolumeElement.
SpatialRegion::SpatialRegion(VolumeElement* const* elements, int count, const QString& name_,
                             SpatialStructure* structure_)
    : structure(structure_), volumeElements(elements, elements + count), name(name_) {
  for (const VolumeElement* element : volumeElements) volume += element->volume;
}

// Defined where the membrane and rule types are complete, as their unique_ptr members require.
SpatialRegion::~SpatialRegion() = default;

// The elements stay in this region as well; the new one shares them. A null or empty exclusion
// list shares them all.
SpatialRegion* SpatialRegion::createComplementRegion(const QString& newName, SpatialRegion* const* excluded) {
  SpatialRegion* region = structure->createRegion(newName);
  // Copy: adding to the new region never changes this list, but stay safe
  // if a rule-driven move reaches back into this region.
  const std::vector<VolumeElement*> elements = volumeElements;
  for (VolumeElement* element : elements) {
    bool isExcluded = false;
    for (SpatialRegion* const* r = excluded; r != nullptr && *r != nullptr && !isExcluded; ++r)
      isExcluded = element->isInRegion(*r);
    if (!isExcluded) region->addVolumeElement(element);
  }
  return region;
}

// These two do nothing in the base class and exist for derived regions to override.
void SpatialRegion::contactAdded(MembraneElement*, MembraneElement*) {}
void SpatialRegion::contactRemoved(MembraneElement*, MembraneElement*) {}

void SpatialRegion::addOwnMembraneElementsOf(VolumeElement* element) {
  // A membrane element is listed only with the region of its inner element, so a neighbour that
  // merely touches it does not count it as well.
  for (MembraneElement* member : element->membraneElementSlots())
    if (member != nullptr && member->innerElement == element && !listed(membraneElements, member))
      membraneElements.push_back(member);
}

void SpatialRegion::addVolumeElement(VolumeElement* element) {
  if (element->isInRegion(this)) return printLine("\nattempt to add already listed volume element to spatial region.");
  volumeElements.push_back(element);
  // Brings the newcomer to the concentrations the region imposes, which setConcentration otherwise
  // applied only to the elements present at the time.
  for (const auto& rule : rules) element->setMoleculeComplexConc(rule->species->complex, rule->valueAt(element, rule.get()));
  volume += element->volume;
  if (element->isCube) element->addRegion(this);
  addOwnMembraneElementsOf(element);
  // For a cell growing into the extracellular region, this is the step that takes the element away
  // from there.
  if (outerRegion != nullptr) {
    outerRegion->removeVolumeElement(element);
    if (element->isCube) element->removeRegion(outerRegion);
  }
}

void SpatialRegion::removeVolumeElement(VolumeElement* element) {
  for (std::size_t i = 0; i < volumeElements.size(); ++i) {
    if (volumeElements[i] != element) continue;
    if (element->isCube) element->removeRegion(this);
    // Must go along with the element, or the region would keep counting membrane that is no longer
    // its own.
    for (MembraneElement* member : element->membraneElementSlots())
      if (member != nullptr) removeBySwap(membraneElements, member);
    volume -= element->volume;
    volumeElements[i] = volumeElements.back();
    volumeElements.pop_back();
  }
  // The receiving region may in turn take the element from its own outer region. The handover ends
  // where these pointers are null.
  if (receivingRegion != nullptr) {
    receivingRegion->addVolumeElement(element);
    if (element->isCube) element->addRegion(receivingRegion);
  }
}

void SpatialRegion::addMembraneElement(MembraneElement* element) {
  if (listed(membraneElements, element))
    return printLine("\nattempt to add already listed membrane element to spatial region.");
  membraneElements.push_back(element);
}

void SpatialRegion::removeMembraneElement(MembraneElement* element) { removeBySwap(membraneElements, element); }

void SpatialRegion::addChildRegion(SpatialRegion* region) {
  if (listed(childRegions, region)) return printLine("\nattempt to add already listed ChildRegion to spatial region.");
  childRegions.push_back(region);
}

// A region that is not a child is ignored without a message.
void SpatialRegion::removeChildRegion(SpatialRegion* region) {
  auto found = std::find(childRegions.begin(), childRegions.end(), region);
  if (found == childRegions.end()) return;
  *found = childRegions.back();
  childRegions.pop_back();
}

void SpatialRegion::setMembrane(Membrane* newMembrane) {
  // The region owns its membrane. Resetting to the pointer already held would delete the membrane
  // and keep its address, hence the comparison.
  if (membrane.get() != newMembrane) membrane.reset(newMembrane);
}

void SpatialRegion::adoptMembrane(Membrane* newMembrane) {
  setMembrane(newMembrane);
  // Replaces the previous list entirely. The membrane must not be null here, though setMembrane
  // alone accepts null.
  membraneElements = newMembrane->elementList();
}

void SpatialRegion::updateMembraneGeometry() {
  for (MembraneElement* element : membraneElements) {
    // Read before it is cleared: the flag holds for one update only, and is used up even when the
    // element has no chemistry yet.
    const bool keep = element->fresh;
    element->fresh = false;
    // An empty chemistry has no concentrations or factors to follow the area.
    if (MembraneChemistry* chemistry = element->existingChemistry()) chemistry->updateGeometryFactors(keep);
  }
}

// Needs a membrane to be set; a region without one must not be asked.
double SpatialRegion::getMembraneArea() const { return membrane->totalArea; }

VolumeElement* SpatialRegion::borrowedLayerElement(int index) const {
  return structure->layerElementAt(index);
}

}  // namespace Tessura
