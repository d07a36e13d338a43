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

// Rebuilds the reaction terms of a dirty chemistry; true when it did. An
// element without chemistry has nothing to build: its changed flag counts
// as an empty chemistry's would.
bool buildIfDirty(VolumeElement* element) {
  VolumeChemistry* chemistry = element->existingChemistry();
  if (chemistry == nullptr) return element->takeChemistryMark();
  const bool build = chemistry->dirty;
  if (build) chemistry->buildReactionTerms();
  chemistry->dirty = false;
  return build;
}

// The one place where a membrane chemistry gets complete reaction terms: a
// copy of the representative of its neighbourhood, or its own build.
void assembleMembraneReactionTerms(MembraneRepresentatives& representatives, MembraneChemistry* chemistry) {
  representatives.assembleMembraneTerms(*chemistry);
}

// The same for the two chemistries on both sides of a contact gap: their
// terms refer to each other's rows, so both come from one pair
// representative or are built together.
void assembleContactPairReactionTerms(MembraneRepresentatives& representatives, MembraneChemistry* a,
                                      MembraneChemistry* b) {
  representatives.assembleContactPairTerms(*a, *b);
}

// A dirty membrane chemistry gets its reaction terms and the factors of its
// current area and volumes (its concentrations are already per its area).
// An element without chemistry but marked changed is built as the empty
// chemistry it stands for (representatives see it as before), which is
// dropped again when it stays empty. One made earlier is kept: the last
// numbering's partitions may list it.
bool buildMembraneIfDirty(MembraneRepresentatives& representatives, MembraneElement* element) {
  if (!element->isChemistryMarkedChanged()) return false;
  const bool madeHere = element->existingChemistry() == nullptr;
  MembraneChemistry* chemistry = element->chemistry();
  assembleMembraneReactionTerms(representatives, chemistry);
  chemistry->updateGeometryFactors(true);
  chemistry->dirty = false;
  if (madeHere) element->releaseEmptyChemistry();
  return true;
}

// Whether a membrane element's diffusion build can do anything: pores
// deliver between its volumes even without species of its own, and a
// chemistry with species or diffusion terms refills them. Otherwise the
// build would only clear empty lists (and make the neighbours' chemistries).
bool spreadsFromMembrane(const MembraneElement& membrane) {
  if (!membrane.pores.empty()) return true;
  const MembraneChemistry* c = membrane.existingChemistry();
  if (c == nullptr) return false;
  return !c->instances.empty() || !c->terms(TermKindId::LateralDiffusion).empty() ||
         !c->terms(TermKindId::PoreTransport).empty() || !c->terms(TermKindId::SharedDiffusion).empty();
}

// The membrane terms one membrane element of a region leads to: the layer
// it uses as outer volume, the contact pair across that layer together, or
// the element alone. `marked` keeps each element to once per pass.
bool buildMembraneTerms(MembraneRepresentatives& representatives, MembraneElement* membrane,
                        ElementMarks& marked) {
  const VolumeInterface* face = membrane->sourceInterface;
  VolumeElement* gap = face != nullptr ? face->layerElement() : nullptr;
  if (gap == nullptr || !gap->layerActive)
    return marked.mark(membrane) && buildMembraneIfDirty(representatives, membrane);

  bool built = false;
  if (marked.mark(gap)) built = buildIfDirty(gap);
  MembraneElement* a = face->side1Membrane;
  MembraneElement* b = face->side2Membrane;
  if (a != nullptr && b != nullptr) {
    const bool aNew = marked.mark(a);
    const bool bNew = marked.mark(b);
    if (!aNew && !bNew) return built;
    if (!(a->isChemistryMarkedChanged() || b->isChemistryMarkedChanged())) return built;
    const bool aMadeHere = a->existingChemistry() == nullptr;
    const bool bMadeHere = b->existingChemistry() == nullptr;
    MembraneChemistry* ca = a->chemistry();
    MembraneChemistry* cb = b->chemistry();
    assembleContactPairReactionTerms(representatives, ca, cb);
    ca->updateGeometryFactors(true);
    cb->updateGeometryFactors(true);
    ca->dirty = cb->dirty = false;
    // Their terms name each other's rows: dropped only together.
    if (ca->instances.empty() && cb->instances.empty()) {
      if (aMadeHere) a->releaseEmptyChemistry();
      if (bMadeHere) b->releaseEmptyChemistry();
    }
    return true;
  }
  for (MembraneElement* side : {a, b})
    if (side != nullptr && marked.mark(side) && buildMembraneIfDirty(representatives, side)) built = true;
  return built;
}

}  // namespace

bool OdeSystem::assembleTerms(const RegionGroup* groups, int groupCount) {
  bool changed = false;
  bool again = true;
  // Only the passes below change the chemistries until the loop ends.
  const std::uint64_t round = VolumeChemistry::newBuildRound();
  ElementMarks marked(groups, groupCount);
  while (again) {
    again = false;
    marked.clear();
    forEachRegion(groups, groupCount, [&](SpatialRegion& region) {
      for (VolumeElement* element : region.volumeElements)
        if (element != nullptr && marked.mark(element) && buildIfDirty(element)) again = changed = true;
    });
    // Region by region: the diffusion terms of one region are built before
    // the membrane terms of the next.
    forEachRegion(groups, groupCount, [&](SpatialRegion& region) {
      for (MembraneElement* membrane : region.membraneElements)
        if (membrane != nullptr && buildMembraneTerms(membraneRepresentatives_, membrane, marked))
          again = changed = true;
      for (VolumeElement* element : region.volumeElements) {
        // Without a chemistry nothing can spread from it.
        if (element == nullptr || element->existingChemistry() == nullptr) continue;
        int added = 0;
        element->chemistry()->buildDiffusionTerms(&added, round);
        if (added != 0) again = changed = true;
      }
      // What these add to neighbouring chemistries leaves them dirty: a later
      // membrane sub-step of this pass, or the next call, builds them.
      for (MembraneElement* membrane : region.membraneElements)
        if (membrane != nullptr && spreadsFromMembrane(*membrane)) membrane->chemistry()->buildDiffusionTerms();
    });
  }
  if (!changed) return false;

  // Every chemistry the groups reach gets its range, in visiting order.
  variableTotal_ = 0;
  termCount_ = 0;
  ElementMarks& seen = marked;
  seen.clear();
  for (int g = 0; g < groupCount; ++g)
    walkGroup(
        groups[g], seen,
        [&](SpatialRegion&, VolumeElement* element, int, int) {
          if (VolumeChemistry* c = element->existingChemistry()) {
            c->firstVariable = variableTotal_;
            variableTotal_ += static_cast<int>(c->instances.size());
            termCount_ += c->termCount;
          }
        },
        [&](SpatialRegion&, MembraneElement* element, int) {
          if (MembraneChemistry* c = element->existingChemistry()) {
            c->firstVariable = variableTotal_;
            variableTotal_ += c->concentrationCount();
            termCount_ += c->termCount;
          }
        });
  variableCount_ = variableTotal_;
  state.assign(static_cast<std::size_t>(variableCount_) + 1, 0.0);
  variables.assign(static_cast<std::size_t>(variableCount_) + 1, OdeVariable());
  resizeWork(workLengthFor(variableCount_));
  return true;
}

}  // namespace Tessura
