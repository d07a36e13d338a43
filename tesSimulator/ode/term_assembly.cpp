// Term assembly: the fixed-point passes that build the terms of every element
// the region groups reach, and the sizes that follow from them.

#include "common/diagnostics.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/element_walk.h"
#include "tesSimulator/ode/ode_system.h"

namespace Tessura {

namespace {

// The minimum ROWMAP needs for n variables with its default Krylov dimension.
int workLengthFor(int n) {
  constexpr int l = 70;
  return (l + 11) * n + (l + 4) * l + 10;
}

template <typename F>
void forEachRegion(const RegionGroup* groups, int groupCount, F&& f) {
  for (int g = 0; g < groupCount; ++g)
    for (SpatialRegion* region : groups[g]) {
      if (region == nullptr) break;
      f(*region);
    }
}

// Rebuilds the reaction terms of a dirty chemistry; true when it did.
bool buildIfDirty(VolumeElement* element) {
  VolumeChemistry* chemistry = element->chemistry();
  if (chemistry == nullptr) return false;
  const bool build = chemistry->dirty;
  if (build) chemistry->buildReactionTerms();
  chemistry->dirty = false;
  return build;
}

}  // namespace

bool OdeSystem::assembleTerms(const RegionGroup* groups, int groupCount) {
  bool changed = false;
  bool again = true;
  while (again) {
    again = false;
    std::unordered_set<const void*> handled;
    forEachRegion(groups, groupCount, [&](SpatialRegion& region) {
      for (VolumeElement* element : region.volumeElements)
        if (element != nullptr && handled.insert(element).second && buildIfDirty(element)) again = changed = true;
    });
    forEachRegion(groups, groupCount, [&](SpatialRegion& region) {
      // A layer element that a membrane uses as its outer volume gets its
      // reaction terms when a membrane element of the region reaches it.
      for (MembraneElement* membrane : region.membraneElements) {
        const VolumeInterface* face = membrane != nullptr ? membrane->sourceInterface : nullptr;
        VolumeElement* layer = face != nullptr ? face->layerElement() : nullptr;
        if (layer != nullptr && layer->layerActive && handled.insert(layer).second && buildIfDirty(layer))
          again = changed = true;
      }
      for (VolumeElement* element : region.volumeElements) {
        if (element == nullptr || element->chemistry() == nullptr) continue;
        int added = 0;
        element->chemistry()->buildDiffusionTerms(&added);
        if (added != 0) again = changed = true;
      }
    });
  }
  if (!changed) return false;

  // Every chemistry the groups reach gets its range, in visiting order.
  variableTotal_ = 0;
  termCount_ = 0;
  std::unordered_set<const void*> seen;
  for (int g = 0; g < groupCount; ++g)
    walkGroup(
        groups[g], seen,
        [&](SpatialRegion&, VolumeElement* element, int, int) {
          if (VolumeChemistry* c = element->chemistry()) {
            c->firstVariable = variableTotal_;
            variableTotal_ += static_cast<int>(c->instances.size());
            termCount_ += c->termCount;
          }
        },
        [&](SpatialRegion&, MembraneElement* element, int) {
          if (MembraneChemistry* c = element->chemistry()) {
            c->firstVariable = variableTotal_;
            variableTotal_ += c->concentrationCount();
            termCount_ += c->termCount;
          }
        });
  variableCount_ = variableTotal_;
  state.assign(static_cast<std::size_t>(variableCount_) + 1, 0.0);
  variables.assign(static_cast<std::size_t>(variableCount_) + 1, OdeVariable());
  work.assign(static_cast<std::size_t>(workLengthFor(variableCount_)), 0.0);
  return true;
}

}  // namespace Tessura
