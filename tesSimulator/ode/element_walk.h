#pragma once
// The order in which the ODE system visits the elements of a region group:
// per region its volume elements, then what their interfaces reach (the
// layer element when a membrane uses it as outer volume, then the elements
// on both sides), then its membrane elements. An element reached twice is
// visited once (`seen` carries that across calls). A null region ends the
// group.

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

namespace Tessura {

// The elements the group's regions list (a walk may reach a few more), for
// sizing the set of elements seen once.
inline std::size_t listedElementCount(const RegionGroup& group) {
  std::size_t count = 0;
  for (const SpatialRegion* region : group) {
    if (region == nullptr) break;
    count += region->volumeElements.size() + region->membraneElements.size();
  }
  return count;
}

// The elements already handled, as a set of elements (see walkGroup). A pass
// over a large grid handles millions of elements: they are marked in a table
// by element id, which costs no allocation per element, and only an element
// whose id another one already holds goes to a set.
class ElementMarks {
 public:
  ElementMarks() = default;
  // Sized for the ids of the elements the groups list, so that a walk over
  // a large grid does not grow the table step by step.
  ElementMarks(const RegionGroup* groups, int groupCount) {
    int largest = -1;
    for (int g = 0; g < groupCount; ++g)
      for (const SpatialRegion* region : groups[g]) {
        if (region == nullptr) break;
        for (const VolumeElement* element : region->volumeElements)
          if (element != nullptr) largest = std::max(largest, element->id);
        for (const MembraneElement* element : region->membraneElements)
          if (element != nullptr) largest = std::max(largest, element->id);
      }
    if (largest >= 0 && largest < kLargestTableId) byId_.resize(static_cast<std::size_t>(largest) + 1, nullptr);
  }
  // Forgets every mark; the table keeps its size.
  void clear() {
    std::fill(byId_.begin(), byId_.end(), nullptr);
    shared_.clear();
  }
  // True when the element was not marked yet; marks it.
  bool mark(const VolumeElement* element) { return mark(element, element->id); }
  bool mark(const MembraneElement* element) { return mark(element, element->id); }
  // As std::unordered_set::insert, for walkGroup.
  template <typename Element>
  std::pair<const void*, bool> insert(const Element* element) {
    return {element, mark(element)};
  }

 private:
  // Ids are handed out from 3 upwards, one per element; larger ones than this
  // come only from elements made by hand and are kept in the set.
  static constexpr int kLargestTableId = 1 << 27;

  bool mark(const void* element, int id) {
    if (id >= 0 && id < kLargestTableId) {
      const auto at = static_cast<std::size_t>(id);
      if (at >= byId_.size()) byId_.resize(std::max(at + 1, 2 * byId_.size()), nullptr);
      const void*& entry = byId_[at];
      if (entry == nullptr) {
        entry = element;
        return true;
      }
      if (entry == element) return false;
    }
    return shared_.insert(element).second;
  }

  std::vector<const void*> byId_;
  std::unordered_set<const void*> shared_;
};

// onVolume(region, element, kind, position): kind 1 for a layer element;
// onMembrane(region, element, position). Positions are in the region's lists.
// `seen`: a std::unordered_set<const void*> or ElementMarks.
template <typename Seen, typename OnVolume, typename OnMembrane>
void walkGroup(const RegionGroup& group, Seen& seen, OnVolume&& onVolume, OnMembrane&& onMembrane) {
  for (SpatialRegion* region : group) {
    if (region == nullptr) break;
    const std::vector<VolumeElement*>& volumes = region->volumeElements;
    for (std::size_t j = 0; j < volumes.size(); ++j)
      if (volumes[j] != nullptr && seen.insert(volumes[j]).second)
        onVolume(*region, volumes[j], 0, static_cast<int>(j));
    for (std::size_t j = 0; j < volumes.size(); ++j) {
      if (volumes[j] == nullptr) continue;
      for (const VolumeInterface* face : volumes[j]->interfaceSlots()) {
        if (face == nullptr) continue;
        VolumeElement* layer = face->layerElement();
        if (layer != nullptr && layer->layerActive && seen.insert(layer).second)
          onVolume(*region, layer, 1, static_cast<int>(j));
        for (VolumeElement* side : {face->side1Element, face->side2Element})
          if (side != nullptr && seen.insert(side).second) onVolume(*region, side, 0, static_cast<int>(j));
      }
    }
    const std::vector<MembraneElement*>& membranes = region->membraneElements;
    for (std::size_t j = 0; j < membranes.size(); ++j)
      if (membranes[j] != nullptr && seen.insert(membranes[j]).second)
        onMembrane(*region, membranes[j], static_cast<int>(j));
  }
}

}  // namespace Tessura
