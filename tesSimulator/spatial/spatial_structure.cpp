/*
 * Builds and takes apart a discretised space of volume elements, interfaces with their layer
 * elements, membrane elements and regions, and keeps the element numbering in step with the ODE
 * system. Three placeholders hold slots 0 to 2; a new element takes its slot from the current
 * count just before it joins that count. createMembraneElement replaces the volume link across an
 * interface by a membrane, and removeMembraneElement undoes this. The layer element stands in as
 * outer volume where two membranes meet or the interface has no second side. setReactionNetwork
 * has to run before step.
 */
#include "tesSimulator/spatial/spatial_structure.h"

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/parallel_work.h"
#include "tesSimulator/spatial/region_time_series.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace Tessura {

namespace {
// A cube of edge 1e-6 has this volume, and one of its faces has the area given below.
constexpr double kPlaceholderVolume = 1e-18;
constexpr double kPlaceholderArea = 1e-12;
}  // namespace

// The placeholders take ids and slots 0, 1 and 2, which is why nextElementId starts at 3 and
// elementSlotCount adds 3. The membrane placeholder lies between the two volume placeholders, so
// its inner and outer pointers are never null.
SpatialStructure::SpatialStructure() {
  for (int i = 0; i < 2; ++i) {
    placeholderVolumes_[i] = std::make_unique<VolumeElement>(kPlaceholderVolume, 0.0, 0.0, 0.0, i);
    placeholderVolumes_[i]->slot = i;
  }
  placeholderMembrane_ = std::make_unique<MembraneElement>(2, kPlaceholderArea);
  placeholderMembrane_->slot = 2;
  placeholderMembrane_->innerElement = placeholderVolumes_[0].get();
  placeholderMembrane_->outerElement = placeholderVolumes_[1].get();
}

// The order of the steps matters: membrane elements look up their inner volume, so the unattached
// ones are freed while the volume elements still exist, and the ODE system goes last because the
// elements point to it.
SpatialStructure::~SpatialStructure() {
  timeSeries_.clear();
  gridPoints.clear();
  // A volume element owns the membrane elements it lists; the others (made
  // but never attached to a side) are the structure's to free.
  for (MembraneElement* element : membraneElements_) {
    // An element found in this list is deleted with its volume element; deleting it here as well
    // would free it twice.
    const auto& owned = element->innerElement->membraneElementSlots();
    if (std::find(owned.begin(), owned.end(), element) == owned.end()) delete element;
  }
  volumeElements_.clear();  // cubes delete the membrane elements of their sides
  interfaces_.clear();      // interfaces delete their layer elements
  listedLayers_.clear();
  membraneElements_.clear();
  regions_.clear();
  placeholderMembrane_.reset();
  placeholderVolumes_[0].reset();
  placeholderVolumes_[1].reset();
  ode_.reset();
}

// The three kinds of element share one dense range of slots. With 10 volume elements, 30 layers
// and 5 membrane elements, slots 0 to 47 are taken and the result is 48.
int SpatialStructure::elementSlotCount() const {
  return static_cast<int>(volumeElements_.size() + layerCount_ + membraneElements_.size()) + 3;
}

void SpatialStructure::reserveElements(std::size_t volumes, std::size_t faces) {
  reserveTouched(volumeElements_, volumes);
  reserveTouched(interfaces_, faces);
}

// A second call replaces the ODE system. Elements made before the call still hold the old pointer
// or null, so attachOdeSystem has to follow to give them the new one; elements made later pick it
// up when they are placed.
void SpatialStructure::setReactionNetwork(ReactionNetwork* network, void* reserved) {
  network_ = network;
  ode_ = std::make_unique<OdeSystem>(this, network, 1, reserved);
  attachOdeSystem();
}

bool SpatialStructure::step(double dt, const std::vector<SpatialRegion*>* groups, int groupCount) {
  return ode_->step(dt, groups, groupCount);
}

void SpatialStructure::attachOdeSystem() {
  OdeSystem* ode = ode_.get();
  for (auto& element : volumeElements_) element->odeSystem = ode;
  for (VolumeElement* element : layerElements()) element->odeSystem = ode;
  for (MembraneElement* element : membraneElements_) element->odeSystem = ode;
  for (auto& element : placeholderVolumes_) element->odeSystem = ode;
  placeholderMembrane_->odeSystem = ode;
}

SpatialRegion* SpatialStructure::createRegion(const QString& name) {
  auto* region = new SpatialRegion(name, this);
  addRegion(region);
  return region;
}

void SpatialStructure::addRegion(SpatialRegion* region) { regions_.emplace_back(region); }

// Does nothing when the region is not in the list, so it can be called whether or not the region
// had been added.
void SpatialStructure::forgetRegion(const SpatialRegion* region) {
  // The region being built is the last one added.
  const auto found = std::find_if(regions_.rbegin(), regions_.rend(),
                                  [region](const std::unique_ptr<SpatialRegion>& owned) { return owned.get() == region; });
  // Ownership is released before the erase below; otherwise erasing the entry would delete the
  // region.
  if (found == regions_.rend()) return;
  (void)found->release();
  // The base of a reverse iterator points one entry past the one it names, so it is advanced
  // first: for the last of three regions, next(found).base() is begin() + 2.
  regions_.erase(std::next(found).base());
}

// Goes through createRegion, so a derived structure's override decides what kind of region is
// made. A null list excludes nothing, and the region then receives every volume element.
SpatialRegion* SpatialStructure::createComplementRegion(const QString& name, SpatialRegion* const* excluded) {
  SpatialRegion* region = createRegion(name);
  // The excluded regions may be many (every cell of the grid), an element's
  // own regions are few: look each of those up among the excluded.
  std::unordered_set<const SpatialRegion*> excludedSet;
  for (SpatialRegion* const* r = excluded; r != nullptr && *r != nullptr; ++r) excludedSet.insert(*r);
  for (auto& element : volumeElements_) {
    const VolumeElement::RegionList& own = element->regionList();
    // One shared region is enough to exclude an element, even if it also lies in regions that are
    // not excluded.
    const bool isExcluded =
        std::any_of(own.begin(), own.end(), [&](const SpatialRegion* r) { return excludedSet.count(r) > 0; });
    if (!isExcluded) region->addVolumeElement(element.get());
  }
  // Layer elements are not tested against the excluded regions. They list the new region directly,
  // without region->addVolumeElement, and the region is told how many layers exist at this moment;
  // layers made later are not added here.
  for (VolumeElement* layer : layerElements()) layer->addRegion(region);
  region->borrowLayerElements(static_cast<int>(layerCount_));
  return region;
}

// The next id and slot; the ODE system, when there is one, learns the slot.
void SpatialStructure::placeElement(VolumeElement* element) {
  // The slot equals the count before the element is added, so callers must place the element first
  // and store or count it afterwards. Done the other way round, the new slot would be one too high
  // and leave a gap.
  element->slot = elementSlotCount();
  element->odeSystem = ode_.get();
  if (ode_) ode_->addVolumeElementSlot(element->slot);
}

VolumeElement* SpatialStructure::addVolumeElement(double volume, double x, double y, double z) {
  auto element = std::make_unique<VolumeElement>(volume, x, y, z, nextElementId++);
  placeElement(element.get());
  volumeElements_.push_back(std::move(element));
  return volumeElements_.back().get();
}

// The element keeps the id it was made with; unlike addVolumeElement, this takes none from
// nextElementId.
void SpatialStructure::adoptVolumeElement(std::unique_ptr<VolumeElement> element) {
  placeElement(element.get());
  volumeElements_.push_back(std::move(element));
}

VolumeElement* SpatialStructure::addInterfaceVolumeElement(double volume, double x, double y, double z) {
  // This layer belongs to no interface: the interfaces no longer list the
  // layers in order, the structure does.
  if (!layersListed_) {
    // The view still reads the layers from the interfaces here, because layersListed_ is false.
    // Setting the flag before the copy would make the view read the empty list instead.
    const LayerElements made = layerElements();
    listedLayers_.assign(made.begin(), made.end());
    layersListed_ = true;
  }
  // With the flag set, makeLayerElement appends the new layer to the list itself, so the copy
  // above must not contain it.
  return makeLayerElement(volume, x, y, z);
}

// The layer starts inactive; it is activated when a membrane element needs it as outer volume.
VolumeElement* SpatialStructure::makeLayerElement(double volume, double x, double y, double z) {
  auto* element = new VolumeElement(volume, x, y, z, nextElementId++);
  element->isLayerElement = true;
  element->layerActive = false;
  placeElement(element);
  ++layerCount_;
  if (layersListed_) listedLayers_.push_back(element);
  return element;
}

VolumeInterface* SpatialStructure::createInterface(VolumeElement* side1, VolumeElement* side2, double area,
                                                   tes::Vector3D<double> position, tes::Vector3D<double> normal,
                                                   double thickness, bool fixedSides) {
  return adoptInterface(std::make_unique<VolumeInterface>(side1, side2, area, position, normal, thickness, fixedSides));
}

// Adds one interface and one layer together. While the layers are not listed separately, layer i
// is read from interface i, so an interface added without its layer would break that lookup.
VolumeInterface* SpatialStructure::adoptInterface(std::unique_ptr<VolumeInterface> made) {
  interfaces_.push_back(std::move(made));
  VolumeInterface* face = interfaces_.back().get();
  const tes::Vector3D<double> position = face->position;
  // The layer is a slab over the interface: an area of 1e-12 and a thickness of 1e-8 give a volume
  // of 1e-20.
  VolumeElement* layer = makeLayerElement(face->area * face->thickness, position.x(), position.y(), position.z());
  face->setLayerElement(std::unique_ptr<VolumeElement>(layer));
  layer->layerInterface = face;
  // An interface at the edge of the space has a null side and therefore no volume link.
  if (face->side1Element != nullptr && face->side2Element != nullptr)
    connectNeighbours(face->side1Element, face->side2Element, face->area);
  return face;
}

// Slots follow the order of the list, which removeMembraneElement uses to find an element without
// searching. The slot is taken before the push, as in placeElement.
void SpatialStructure::registerMembraneElement(MembraneElement* element) {
  element->slot = elementSlotCount();
  membraneElements_.push_back(element);
  if (ode_) {
    ode_->addMembraneElementSlot(element->slot);
    element->odeSystem = ode_.get();
  }
}

// The layer's neighbours are marked because a layer switched on or off changes what they exchange
// with; their chemistry has to take this into account.
void SpatialStructure::setLayerActive(VolumeElement* layer, bool active) {
  layer->layerActive = active;
  for (const VolumeNeighbour& neighbour : layer->neighbourList()) neighbour.other->markChemistryChanged();
}

// Three cases follow from the other side of the interface. If it already has a membrane element,
// the layer becomes the outer volume of both; if there is no volume there, the layer is the outer
// volume; otherwise the outer volume is the one across the interface.
MembraneElement* SpatialStructure::createMembraneElement(VolumeInterface* face, VolumeElement* inside) {
  tes::Vector3D<double> direction = face->position - inside->getPosition();
  direction.normalize();
  // The direction points from the enclosed volume to the interface. A negative cosine means the
  // interface normal points into that volume, so the corners are walked backwards to keep their
  // winding consistent with the outward direction.
  const bool reversed = tes::cosAngle(direction, face->normal.value()) < 0.0;
  auto* element = new MembraneElement(face, direction, nextElementId);

  const int n = static_cast<int>(face->cornerPoints.size());
  MembranePolygon& polygon = element->polygon;
  polygon.corners.resize(static_cast<std::size_t>(n));
  polygon.edgeNeighbours.assign(static_cast<std::size_t>(n), nullptr);
  polygon.edgeIndexOnNeighbour.assign(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    // Reversed: the same cycle walked the other way (1, 0, 3, 2 for four corners).
    GridVertex* point = face->cornerPoints[static_cast<std::size_t>(reversed ? (n + 1 - i) % n : i)];
    PolygonCorner& corner = polygon.corners[static_cast<std::size_t>(i)];
    corner.x = point->x;
    corner.y = point->y;
    corner.z = point->z;
    // Grid indices are copied only for cubes; for other elements the corner keeps its own initial
    // values.
    if (inside->isCube) {
      corner.i = point->i;
      corner.j = point->j;
      corner.k = point->k;
    }
    corner.gridPoint = point;
  }
  ++nextElementId;

  const bool onSide1 = inside == face->side1Element;
  VolumeElement* outside = onSide1 ? face->side2Element : face->side1Element;
  MembraneElement* partner = onSide1 ? face->side2Membrane.get() : face->side1Membrane.get();
  VolumeElement* layer = face->layerElement();
  // The membrane now separates the two volumes, so their direct link has to go. If a partner
  // already removed it, the call finds no link and changes nothing.
  if (outside != nullptr) disconnectNeighbours(inside, outside);
  element->innerElement = inside;
  element->outerElement = outside;
  if (onSide1)
    face->side1Membrane = element;
  else
    face->side2Membrane = element;
  if (partner != nullptr) {
    // Two cells touch on this face: the layer between them is both outer volumes.
    element->addContact(partner, face->thickness);
    partner->addContact(element, face->thickness);
    element->outerElement = layer;
    // The old outer volume is read from partner->outerElement, so this has to come before that
    // pointer is overwritten.
    partner->replaceOuter(partner->outerElement, layer);
    partner->outerElement = layer;
    setLayerActive(layer, true);
    // Both contacts and outer volumes are in place before the regions on either side hear of the
    // new contact, each from its own element's point of view.
    for (SpatialRegion* region : element->innerElement->regionList()) region->contactAdded(element, partner);
    for (SpatialRegion* region : partner->innerElement->regionList()) region->contactAdded(partner, element);
  } else if (outside == nullptr) {
    element->outerElement = layer;
    layer->layerActive = true;
  }
  // Registration comes last and gives the element its slot, and tells the ODE system when there is
  // one.
  registerMembraneElement(element);
  return element;
}

// The interface must be the one the element sits on. The element is deleted at the end, so the
// caller's pointer is invalid afterwards.
void SpatialStructure::removeMembraneElement(MembraneElement* element, VolumeInterface* face) {
  VolumeElement* layer = face->layerElement();
  if (face->side1Element != nullptr && face->side2Element != nullptr) {
    const bool isSide1 = face->side1Membrane == element;
    MembraneElement* partner = isSide1 ? face->side2Membrane.get() : face->side1Membrane.get();
    VolumeElement* ownSide = isSide1 ? face->side1Element : face->side2Element;
    VolumeElement* otherSide = isSide1 ? face->side2Element : face->side1Element;
    if (partner != nullptr) {
      // The regions are told while the partner still lists the contact and both elements are
      // alive.
      for (SpatialRegion* region : element->innerElement->regionList()) region->contactRemoved(element, partner);
      for (SpatialRegion* region : partner->innerElement->regionList()) region->contactRemoved(partner, element);
      partner->removeContact(element);
      // The layer's content goes to the volume the removed element enclosed,
      // which becomes the survivor's outer volume.
      VolumeElement* target = ownSide;
      // With a single target, the concentration is scaled by layer volume over target volume: a
      // layer of volume 1 at concentration 8 adds 2 to a target of volume 4.
      layer->distributeContent(&target, 1);
      partner->replaceOuter(layer, ownSide);
      partner->outerElement = ownSide;
    } else {
      // No membrane is left on the interface, so the volume link that createMembraneElement cut is
      // restored. With a partner still there, the two volumes stay unlinked.
      connectNeighbours(ownSide, otherSide, face->area);
    }
  }
  // Runs after the content was handed on and the partner stopped using the layer as its outer
  // volume.
  setLayerActive(layer, false);

  // Membrane elements hold the highest slots, in list order: the slot gives
  // the position without a scan (a scan only if that ever fails to hold).
  const long position = element->slot - (elementSlotCount() - static_cast<long>(membraneElements_.size()));
  auto found = position >= 0 && position < static_cast<long>(membraneElements_.size()) &&
                       membraneElements_[static_cast<std::size_t>(position)] == element
                   ? membraneElements_.begin() + position
                   : std::find(membraneElements_.begin(), membraneElements_.end(), element);
  if (found != membraneElements_.end()) {
    // The last element fills the gap in both the list and the slots, which stay dense: removing
    // slot 45 from 43 to 47 moves 47 to 45, and the next element gets 47 again.
    MembraneElement* last = membraneElements_.back();
    if (last != element) {
      *found = last;
      // The ODE system's entry is moved while last->slot still holds the old number; the
      // assignment below overwrites it.
      if (ode_) ode_->moveElementSlot(last->slot, element->slot);
      last->slot = element->slot;
    } else if (ode_) {
      ode_->releaseElementSlot(element->slot);
    }
    membraneElements_.pop_back();
  }
  if (face->side1Membrane == element)
    face->side1Membrane = nullptr;
  else
    face->side2Membrane = nullptr;
  // The element may still sit in its inner element's list, which owns it.
  if (element->innerElement != nullptr) element->innerElement->removeMembraneElement(element);
  delete element;
}

// Both ends store the link. Neither checks for an existing one, so connecting the same pair twice
// stores it twice.
void SpatialStructure::connectNeighbours(VolumeElement* a, VolumeElement* b, double coupling) {
  a->addNeighbour(b, coupling);
  b->addNeighbour(a, coupling);
}

void SpatialStructure::disconnectNeighbours(VolumeElement* a, VolumeElement* b) {
  a->removeNeighbour(b);
  b->removeNeighbour(a);
}

// As with volume neighbours, the link is stored at both ends and must be removed at both.
void SpatialStructure::linkLateralNeighbours(MembraneElement* a, MembraneElement* b, double distance, double length) {
  a->addLateralNeighbourByCorners(b, distance, length);
  b->addLateralNeighbourByCorners(a, distance, length);
}

void SpatialStructure::unlinkLateralNeighbours(MembraneElement* a, MembraneElement* b) {
  a->removeLateralNeighbour(b);
  b->removeLateralNeighbour(a);
}

void SpatialStructure::addToRegion(VolumeElement* element, SpatialRegion* region) { region->addVolumeElement(element); }

void SpatialStructure::removeFromRegion(VolumeElement* element, SpatialRegion* region) {
  region->removeVolumeElement(element);
}

// Stops at the first region of that name, whereas removeFromRegionsNamed goes through every region
// with it. An unknown name changes nothing.
void SpatialStructure::addToRegionNamed(VolumeElement* element, const QString& name) {
  for (auto& region : regions_)
    if (region->name == name) return region->addVolumeElement(element);
}

void SpatialStructure::removeFromRegionsNamed(VolumeElement* element, const QString& name) {
  for (auto& region : regions_)
    if (region->name == name) region->removeVolumeElement(element);
}

// Without an ODE system there are no per-element tables to clear.
void SpatialStructure::clearElementSlot(int slot) {
  if (ode_) ode_->clearElementSlot(slot);
}

// Each element counts its own neighbours, so a pair linked both ways counts as 2. An element
// listed by two regions is counted twice in the region total, which makes the totals differ and
// gives -1.
int SpatialStructure::verifyLateralLinks() const {
  auto countLinks = [](const MembraneElement* element) { return static_cast<int>(element->lateralNeighbours.size()); };
  int overStructure = 0;
  for (const MembraneElement* element : membraneElements_) overStructure += countLinks(element);
  int overRegions = 0;
  for (const auto& region : regions_)
    for (const MembraneElement* element : region->membraneElements) overRegions += countLinks(element);
  int overCubes = 0;
  // Only cubes contribute here, and their empty sides are skipped.
  for (const auto& element : volumeElements_) {
    if (!element->isCube) continue;
    for (const MembraneElement* side : element->membraneElementSlots())
      if (side != nullptr) overCubes += countLinks(side);
  }
  return overStructure == overRegions && overRegions == overCubes ? overStructure : -1;
}

}  // namespace Tessura
