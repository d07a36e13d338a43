/*
 * Holds the state of one volume element: its links to neighbours, its interfaces, membrane
 * elements and regions, and the concentrations in its chemistry. The side lists and the chemistry
 * are made on first use, so an untouched element stays small, and a change reported before the
 * chemistry exists is remembered in a flag and passed on when it is made. Links come either from
 * the grid, worked out on request, or from a stored list; removing one first turns them all into
 * stored links. Amounts are converted to concentrations through the element's volume, and
 * membrane-bound complexes are passed on to the attached membrane elements.
 */
#include "tesSimulator/spatial/volume_element.h"

#include "common/diagnostics.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace Tessura {

namespace {
// Trimming takes off the line breaks that some of the messages begin with.
void printLine(const char* text) {
  // A problem with the input or the calls, for the diagnostics; never on standard output.
  tes::diag::warningLine(QString::fromLatin1(text).trimmed());
}

// Either flag is enough to send the complex to the membrane elements instead of the volume.
bool isMembraneBound(const MoleculeComplex* complex) {
  return complex->outerMembrane || complex->innerMembrane;
}
}  // namespace

namespace {
using PlainElementPool = PoolOf<VolumeElement>;
using CubePool = PoolOf<Cube>;
}  // namespace

// Cubes and plain elements come from separate pools, told apart only by the requested size.
void* VolumeElement::operator new(std::size_t size) {
  return size == sizeof(Cube) ? CubePool::allocate(size) : PlainElementPool::allocate(size);
}

// The size must be the one given at allocation, since it alone picks the pool the memory returns
// to.
void VolumeElement::operator delete(void* memory, std::size_t size) noexcept {
  if (size == sizeof(Cube))
    CubePool::release(memory, size);
  else
    PlainElementPool::release(memory, size);
}

VolumeElement::VolumeElement(double volume_, double x_, double y_, double z_, int id_)
    : x(x_), y(y_), z(z_), volume(volume_), id(id_) {}

VolumeElement::~VolumeElement() {
  releaseContent();
  delete lists_;
}

// Deletes the membrane elements this one lists, so an element that is deleted elsewhere must first
// be taken out through removeMembraneElement.
void VolumeElement::releaseContent() {
  if (lists_ == nullptr) return;
  lists_->chemistry.reset();
  for (MembraneElement* element : lists_->membraneElements) delete element;
  lists_->membraneElements.clear();
}

// Readers share one empty set of lists when none were made, so looking at an element does not
// allocate them.
const VolumeElement::SideLists& VolumeElement::sideListsOrNone() const {
  static const SideLists none;
  return lists_ != nullptr ? *lists_ : none;
}

// Cubes answer from their own sides. For other elements the result is built on the stored list's
// data pointer, so it should not be kept across addInterface, which may move that storage.
VolumeElement::InterfaceSlots VolumeElement::interfaceSlots() const {
  if (isCube) return static_cast<const Cube*>(this)->interfaceSlotsOfSides();
  const InterfaceList& stored = sideListsOrNone().interfaces;
  return {stored.data(), stored.size(), stored.capacity()};
}

int VolumeElement::interfaceCount() const {
  return isCube ? static_cast<const Cube*>(this)->sideInterfaceCount() : sideListsOrNone().interfaceCount;
}

// Writers come through here and allocate the lists on first use; readers use sideListsOrNone.
VolumeElement::SideLists& VolumeElement::sideLists() {
  if (lists_ == nullptr) lists_ = new SideLists();
  return *lists_;
}

void VolumeElement::addMembraneElement(MembraneElement* element) {
  SideLists& lists = sideLists();
  lists.membraneElements.push_back(element);
  ++lists.membraneCount;
}

// The last entry fills the gap, so the order of the list is not kept. The element itself is not
// deleted; that is left to the caller.
void VolumeElement::removeMembraneElement(MembraneElement* element) {
  if (lists_ == nullptr) return;
  MembraneElementList& elements = lists_->membraneElements;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i] != element) continue;
    elements[i] = elements.back();
    elements.pop_back();
    --lists_->membraneCount;
  }
}

void VolumeElement::addInterface(VolumeInterface* face) {
  SideLists& lists = sideLists();
  lists.interfaces.push_back(face);
  ++lists.interfaceCount;
}

// A new link changes the diffusion terms, so the chemistry is marked as changed, or the mark is
// kept until there is a chemistry.
void VolumeElement::addNeighbour(VolumeElement* other, double value) {
  addNeighbourUnmarked(other, value);
  markChemistryChanged();
}

void VolumeElement::addNeighbourUnmarked(VolumeElement* other, double value) {
  // The stored value is the coupling divided by the distance between the centres: an area of 1e-12
  // over a distance of 1e-6 gives 1e-6.
  sideLists().storedNeighbours.push_back({other, value / distanceTo(other)});
}

// The cast relies on isCube being set only on real Cube objects. Elements without the flag are
// treated as layers.
VolumeNeighbour VolumeElement::gridLink(std::size_t link) const {
  return isCube ? static_cast<const Cube*>(this)->gridLink(link) : layerGridLink(link);
}

VolumeElement* VolumeElement::gridLinkOther(std::size_t link) const {
  return isCube ? static_cast<const Cube*>(this)->gridLinkOther(link) : layerGridLinkOther(link);
}

// Copies the complete list of links into storage and then switches the grid links off, so the
// element reports the same neighbours as before.
void VolumeElement::storeGridLinks() {
  if (gridLinkCount_ == 0) return;
  const Neighbours links = neighbourList();
  // Filled as a separate list because the view being read may draw on both the grid links and the
  // stored ones; the mask and count are reset only after the copy for the same reason.
  NeighbourList stored;
  stored.reserve(links.size());
  stored.assign(links.begin(), links.end());
  sideLists().storedNeighbours.swap(stored);
  gridNeighbourMask_ = 0;
  gridLinkCount_ = 0;
}

double VolumeElement::distanceTo(const VolumeElement* other) const {
  return tes::distance(getPosition(), other->getPosition());
}

// Removes the link on this side only; the structure calls it once for each end. An unknown
// neighbour returns early, which also keeps the grid links from being stored for nothing.
void VolumeElement::removeNeighbour(VolumeElement* other) {
  const Neighbours links = neighbourList();
  if (std::none_of(links.begin(), links.end(), [other](const VolumeNeighbour& n) { return n.other == other; })) return;
  // The last link moves into the gap, wherever it is: the list must be
  // stored whole for that.
  storeGridLinks();
  // Fetched after storeGridLinks, which swaps in the complete list; the search below then has to
  // find the entry, since it was seen above.
  NeighbourList& stored = sideLists().storedNeighbours;
  auto found =
      std::find_if(stored.begin(), stored.end(), [other](const VolumeNeighbour& n) { return n.other == other; });
  *found = stored.back();
  stored.pop_back();
  // No term can name a chemistry that was never made.
  VolumeChemistry* own = existingChemistry();
  // Terms are taken out only if both chemistries exist, and only from this element's own.
  VolumeChemistry* theirs = other->existingChemistry();
  if (own != nullptr && theirs != nullptr) own->removeDiffusionTermsWith(theirs);
}

// Adding a region twice has no effect. A region with ownerFlag also becomes the element's
// ownerCell, replacing an earlier one.
void VolumeElement::addRegion(SpatialRegion* region) {
  if (isInRegion(region)) return;
  regions.push_back(region);
  if (region->ownerFlag) ownerCell = region;
}

// ownerCell is cleared along with the list entry, so it does not go on pointing to a region the
// element has left.
void VolumeElement::removeRegion(SpatialRegion* region) {
  regions.erase(std::remove(regions.begin(), regions.end(), region), regions.end());
  if (ownerCell == region) ownerCell = nullptr;
}

bool VolumeElement::isInRegion(const SpatialRegion* region) const {
  return std::find(regions.begin(), regions.end(), region) != regions.end();
}

// A null name on either side matches nothing; without the check, Qt would treat a null region name
// as equal to an empty one.
bool VolumeElement::isInRegionNamed(const char* name) const {
  return std::any_of(regions.begin(), regions.end(), [name](const SpatialRegion* r) {
    return name != nullptr && !r->name.isNull() && r->name == QLatin1String(name);
  });
}

bool VolumeElement::isInRegionOfType(const char* typeName) const {
  return std::any_of(regions.begin(), regions.end(), [typeName](const SpatialRegion* r) {
    return typeName != nullptr && !r->typeName.isNull() && r->typeName == QLatin1String(typeName);
  });
}

// --- concentrations ---

void VolumeElement::setMoleculeComplexConc(MoleculeComplex* complex, double concentration) {
  if (complex == nullptr) return printLine("\ncannot set molecule concentration: no such complex");
  chemistry()->setMoleculeComplexConc(complex, concentration);
}

// Turns molecules into mol/l: the volume in cubic metres is first converted to litres, so 1e-18
// becomes 1e-15 l.
void VolumeElement::setMoleculeComplexAmount(MoleculeComplex* complex, double molecules) {
  if (complex == nullptr) return printLine("\ncannot set molecule amount: no such complex");
  chemistry()->setMoleculeComplexConc(complex, molecules / (volume * kLitresPerCubicMetre * kAvogadroElement));
}

// Slots may be null, so the number of slots can exceed the number of elements. The sharing below
// divides by the size of this filtered list.
std::vector<MembraneElement*> VolumeElement::attachedMembraneElements() const {
  std::vector<MembraneElement*> attached;
  for (MembraneElement* element : membraneElementSlots())
    if (element != nullptr) attached.push_back(element);
  return attached;
}

// Only the membrane path can report a refusal; adding to the volume returns nothing.
std::optional<ChemistryFailure> VolumeElement::addMoleculeComplexConc(MoleculeComplex* complex, double concentration) {
  if (complex == nullptr) {
    printLine("\ncannot add molecule concentration: no such complex");
    return std::nullopt;
  }
  if (isMembraneBound(complex)) {
    printLine("VolumeElement::addMoleculeComplexConc specified Complex is Membrane bound");
    // The increment is in mol/l of this element: as moles it is shared
    // equally by the attached membrane elements, each turning its share into
    // mol/m^2 with its own area, so the amount added is the same as in the
    // volume (the same split as addMoleculeComplexAmount).
    const auto attached = attachedMembraneElements();
    // With no membrane element attached there is nowhere to put the complex: nothing is added, no
    // failure is reported, and the division by zero below is avoided.
    if (attached.empty()) return std::nullopt;
    // The shares are equal in moles, not in density: with two elements of areas 1 and 2, the
    // smaller one ends up with twice the increase per area.
    const double molesEach = concentration * volume * kLitresPerCubicMetre / static_cast<double>(attached.size());
    std::optional<ChemistryFailure> failure;
    for (MembraneElement* element : attached) {
      auto refused = element->addMoleculeComplexConc(complex, molesEach / element->area);
      if (refused && !failure) failure = std::move(refused);
    }
    return failure;
  }
  chemistry()->addMoleculeComplexConc(complex, concentration);
  return std::nullopt;
}

std::optional<ChemistryFailure> VolumeElement::addMoleculeComplexAmount(MoleculeComplex* complex, double molecules) {
  if (complex == nullptr) {
    printLine("\ncannot add molecule amount: no such complex");
    return std::nullopt;
  }
  if (!isMembraneBound(complex)) {
    chemistry()->addMoleculeComplexConc(complex, molecules / (volume * kLitresPerCubicMetre * kAvogadroElement));
    return std::nullopt;
  }
  // The historical line names the concentration operation.
  printLine("VolumeElement::addMoleculeComplexConc specified Complex is Membrane bound");
  const auto attached = attachedMembraneElements();
  std::optional<ChemistryFailure> failure;
  for (MembraneElement* element : attached) {
    // 600 molecules on three attached elements give 200 each, whatever their areas. With none
    // attached the loop does not run, so the division by zero never happens.
    auto refused = element->addMoleculeComplexAmount(complex, molecules / static_cast<double>(attached.size()));
    if (refused && !failure) failure = std::move(refused);
  }
  return failure;
}

// Reading does not create a chemistry; an element without one reports 0, as it does for a null
// complex.
double VolumeElement::getMoleculeComplexConc(MoleculeComplex* complex) const {
  return complex != nullptr && existingChemistry() != nullptr ? existingChemistry()->getMoleculeComplexConc(complex) : 0.0;
}

// Reverses the conversion in setMoleculeComplexAmount.
double VolumeElement::getMoleculeComplexAmount(MoleculeComplex* complex) const {
  return getMoleculeComplexConc(complex) * volume * kLitresPerCubicMetre * kAvogadroElement;
}

double VolumeElement::getPatternConc(const char* patternName) const {
  return patternName != nullptr && existingChemistry() != nullptr ? existingChemistry()->getPatternConc(patternName) : 0.0;
}

double VolumeElement::getComplexesWithMoleculeConc(const char* typeName) const {
  return existingChemistry() != nullptr ? existingChemistry()->getComplexesWithMoleculeConc(typeName) : 0.0;
}

double VolumeElement::getMoleculeConc(const char* typeName) const {
  return existingChemistry() != nullptr ? existingChemistry()->getMoleculeConc(typeName) : 0.0;
}

// --- chemistry ---

void VolumeElement::createChemistry() {
  std::unique_ptr<VolumeChemistry>& made = sideLists().chemistry;
  made = std::make_unique<VolumeChemistry>(this);
  // Hands a mark set before the chemistry existed on to it and clears the flag, so the mark is
  // held in one place at a time.
  if (std::exchange(chemistryMarked_, false)) made->setDirty();
}

// Creates the chemistry if needed, even through a const element. Code that only wants to look uses
// existingChemistry, which may return null.
VolumeChemistry* VolumeElement::chemistry() const {
  // Elements are never const objects: a const one is only a view.
  if (existingChemistry() == nullptr) const_cast<VolumeElement*>(this)->createChemistry();
  return existingChemistry();
}

bool VolumeElement::isChemistryMarkedChanged() const {
  const VolumeChemistry* own = existingChemistry();
  return own != nullptr ? own->dirty : chemistryMarked_;
}

// Marking does not create a chemistry; the flag waits for createChemistry.
void VolumeElement::markChemistryChanged() {
  if (VolumeChemistry* own = existingChemistry())
    own->setDirty();
  else
    chemistryMarked_ = true;
}

void VolumeElement::clearChemistry() {
  if (VolumeChemistry* own = existingChemistry())
    own->clear();
  else
    chemistryMarked_ = false;
}

// Shares the content equally by amount among the targets. They must not include this element,
// because its concentrations are held by reference during the loop and set to zero afterwards.
void VolumeElement::distributeContent(VolumeElement* const* targets, int count) {
  // Nothing to hand on; the element ends cleared, as an emptied one does.
  if (existingChemistry() == nullptr) return clearChemistry();
  bool keptSome = false;
  VolumeChemistry& own = *existingChemistry();
  for (std::size_t i = 0; i < own.instances.size(); ++i) {
    SpeciesNode* node = own.instances[i].node;
    double& concentration = own.concentrations[static_cast<std::size_t>(own.instances[i].concIndex)];
    for (int t = 0; t < count; ++t) {
      VolumeElement* target = targets[t];
      VolumeChemistry& theirs = *target->chemistry();
      // A rule fixes the species there; that share is not passed on.
      if (theirs.hasConcentrationRule(node)) continue;
      // A species the target does not have yet is added and marks its chemistry as changed; for
      // one already present only the concentration grows.
      int index = theirs.findInstance(node);
      if (index < 0) {
        index = theirs.addInstance(node);
        theirs.setDirty();
      }
      // Scaling by the volumes preserves the amount. For volume 2 at concentration 3 and two
      // targets of volumes 1 and 4, each receives an amount of 3, which raises them by 3 and 0.75.
      theirs.concentrations[static_cast<std::size_t>(theirs.instances[static_cast<std::size_t>(index)].concIndex)] +=
          concentration * volume / (count * target->volume);
    }
    // A layer element keeps species fixed by its own rules; the others are zeroed. If one was
    // kept, the chemistry is not cleared below, since that would lose it.
    if (isLayerElement && own.hasConcentrationRule(node))
      keptSome = true;
    else
      concentration = 0.0;
  }
  if (!keptSome) clearChemistry();
}

QString VolumeElement::infoHeader() const {
  return QString::asprintf("Volume\nPosition = (%g,%g,%g)\n", x, y, z);
}

// The caller owns the returned text.
QString* VolumeElement::getInfoText(const QString& pattern) const {
  // The temporary chemistry below lets the report run without creating a lasting one for an
  // element that is only being read.
  auto* text = new QString(infoHeader());
  // An element whose chemistry is not made yet reports an empty one.
  const VolumeChemistry empty(const_cast<VolumeElement*>(this));
  // The report comes back as an allocated string, which the unique_ptr frees once it has been
  // appended.
  std::unique_ptr<QString> report((existingChemistry() != nullptr ? *existingChemistry() : empty).patternReport(pattern));
  *text += *report;
  return text;
}

// Built like getInfoText, with the reactions in place of the pattern report; this text too belongs
// to the caller.
QString* VolumeElement::getReactionInfoText() const {
  auto* text = new QString(infoHeader());
  const VolumeChemistry empty(const_cast<VolumeElement*>(this));
  std::unique_ptr<QString> report((existingChemistry() != nullptr ? *existingChemistry() : empty).reactionReport());
  *text += *report;
  return text;
}

}  // namespace Tessura
