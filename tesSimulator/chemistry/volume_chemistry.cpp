/*
 * Keeps the run-time chemistry of one volume element: a table of the species present with their
 * concentrations, and the term lists, whose store is made only on first write access. Setting or
 * adding a concentration is what brings a species in: it gets the next position in parallel
 * arrays, and the species' node in the ODE system records that position under the element's slot,
 * so a lookup can start from either side. A new species marks this chemistry and its neighbourhood
 * changed. Reading creates nothing; absent species read as 0 and absent lists as empty.
 */
#include "tesSimulator/chemistry/volume_chemistry.h"

#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <algorithm>
#include <atomic>

namespace Tessura {

namespace {
using ChemistryPool = PoolOf<VolumeChemistry>;
}  // namespace

void* VolumeChemistry::operator new(std::size_t size) { return ChemistryPool::allocate(size); }

void VolumeChemistry::operator delete(void* memory, std::size_t size) noexcept {
  ChemistryPool::release(memory, size);
}

VolumeChemistry::VolumeChemistry(VolumeElement* owner_) : owner(owner_) {}

std::uint64_t VolumeChemistry::freshStamp() {
  // Above the link values that are not stamps.
  static std::atomic<std::uint64_t> next{kNoChemistry + 1};
  // Relaxed order is enough: a stamp only has to differ from the others, and no other data is
  // published through it.
  return next.fetch_add(1, std::memory_order_relaxed);
}

const TermList& VolumeChemistry::terms(VolumeList list) const {
  // Indexed by the list's own value, so the order here must be that of VolumeList. The entries
  // serve every chemistry, and a reference to one does not follow a list made later.
  static const std::array<TermList, kVolumeListCount> kEmpty{
      TermList(TermKindId::VolumeTransform), TermList(TermKindId::VolumeHeldTransform),
      TermList(TermKindId::VolumeDecay),     TermList(TermKindId::VolumeHeldDecay),
      TermList(TermKindId::VolumeBinding),   TermList(TermKindId::VolumeHeldBinding),
      TermList(TermKindId::VolumeDiffusion)};
  const TermList* made = termStore_ ? termStore_->find(list) : nullptr;
  return made != nullptr ? *made : kEmpty[static_cast<std::size_t>(list)];
}

// Write access, so a list still read from the shared block is first copied into this store; the
// other sharers keep theirs unchanged.
TermList& VolumeChemistry::TermStore::list(VolumeList list) {
  if (shared && isSharable(list)) unshare();
  if (!isHeld(list)) return lists[slotOf(list)];
  // One block holds all three held lists and is made when the first of them is asked for, so a
  // store without held terms pays only for the pointer.
  if (!held)
    held = std::make_unique<HeldLists>(HeldLists{TermList(TermKindId::VolumeHeldTransform),
                                                 TermList(TermKindId::VolumeHeldDecay),
                                                 TermList(TermKindId::VolumeHeldBinding)});
  return (*held)[slotOf(list)];
}

void VolumeChemistry::TermStore::unshare() {
  static_assert(SharedReactionLists::kKinds[0] == TermKindId::VolumeTransform &&
                    SharedReactionLists::kKinds[1] == TermKindId::VolumeDecay &&
                    SharedReactionLists::kKinds[2] == TermKindId::VolumeBinding,
                "shared lists sit where the own plain reaction lists do");
  // Copied before the reset, since dropping this reference may destroy the block being read.
  for (std::size_t i = 0; i < shared->lists.size(); ++i) lists[i] = shared->lists[i];
  shared.reset();
}

namespace {
std::atomic<std::uint64_t> termListsMadeSoFar{0};
}  // namespace

std::uint64_t VolumeChemistry::termListsMade() { return termListsMadeSoFar.load(std::memory_order_relaxed); }

VolumeChemistry::TermStore& VolumeChemistry::termStore() {
  if (!termStore_) {
    termStore_ = std::make_unique<TermStore>();
    // Counts stores, not single lists, and never goes down.
    termListsMadeSoFar.fetch_add(1, std::memory_order_relaxed);
  }
  return *termStore_;
}

std::size_t VolumeChemistry::termStorageBytes() const {
  if (!termStore_) return 0;
  std::size_t bytes = sizeof(TermStore) + termStore_->diffusionStamp.links.capacity() * sizeof(std::uint64_t);
  if (termStore_->held) bytes += sizeof(TermStore::HeldLists);
  termStore_->forEachList([&bytes](const TermList& list) { bytes += list.storageBytes(); });
  // Each holder reports its share of the common block, so a sum over the holders counts it about
  // once: 3000 bytes with 3 holders add 1000 to each.
  if (const auto& shared = termStore_->shared)
    bytes += shared->storageBytes() / static_cast<std::size_t>(std::max(1L, shared.use_count()));
  return bytes;
}

void VolumeChemistry::clear() {
  // Swapping with an empty temporary gives the memory back, which clearing the vector would keep.
  decltype(instances)().swap(instances);
  decltype(concentrations)().swap(concentrations);
  std::vector<int>().swap(variableIndex);
  if (termStore_) {
    termStore_->forEachList([](TermList& list) { list.release(); });
    termStore_->shared.reset();
    termStore_->diffusionStamp = DiffusionStamp();
  }
  instancesStamp_ = freshStamp();
  freeVariableCount = 0;
  firstVariable = 0;
  termCount = 0;
  dirty = false;
  if (owner->odeSystem != nullptr) owner->odeSystem->clearElementSlot(owner->slot);
}

// Does not look for an existing entry and does not mark anything changed; the caller does both, as
// concentrationFor shows.
int VolumeChemistry::addInstance(SpeciesNode* node) {
  const int position = static_cast<int>(instances.size());
  // The three slot arrays share one capacity, grown in steps of two.
  if (instances.size() == instances.capacity()) {
    // The capacity test looks at `instances` alone, so the other two arrays must be reserved with
    // it. Starting from nothing the requests are 2, 4, 6, which leaves little unused in a small
    // table.
    const std::size_t capacity = instances.capacity() + 2;
    instances.reserve(capacity);
    concentrations.reserve(capacity);
    variableIndex.reserve(capacity);
  }
  instances.push_back({node, position});
  instancesStamp_ = freshStamp();
  concentrations.push_back(0.0);
  variableIndex.push_back(-1);
  // Without a slot the node is not told. Otherwise slot 7 and position 2 give localIndex[7] = 2,
  // which is what getPatternConc reads.
  if (owner->slot >= 0) {
    if (owner->slot >= static_cast<int>(node->localIndex.size())) node->addElementSlot(owner->slot);
    node->localIndex[static_cast<std::size_t>(owner->slot)] = position;
  }
  return position;
}

int VolumeChemistry::findInstance(const SpeciesNode* node) const {
  for (std::size_t i = 0; i < instances.size(); ++i)
    if (instances[i].node == node) return static_cast<int>(i);
  return -1;
}

bool VolumeChemistry::hasConcentrationRule(const SpeciesNode* node) const {
  for (const SpatialRegion* region : owner->regions)
    for (const auto& rule : region->rules)
      if (rule->species == node) return true;
  return false;
}

void VolumeChemistry::markNeighbourhoodChanged() {
  for (const VolumeInterface* face : owner->interfaceSlots()) {
    if (face == nullptr) continue;
    auto mark = [](MembraneElement* preferred, MembraneElement* other) {
      MembraneElement* element = preferred != nullptr ? preferred : other;
      if (element != nullptr) element->markChemistryChanged();
    };
    // Two separate tests, because a face may have this element on both sides. The membrane on the
    // element's own side is preferred, and the opposite one stands in where there is none.
    if (face->side1Element == owner) mark(face->side1Membrane, face->side2Membrane);
    if (face->side2Element == owner) mark(face->side2Membrane, face->side1Membrane);
  }
  for (const VolumeNeighbour& neighbour : owner->neighbourList()) neighbour.other->markChemistryChanged();
}

// Needs an ODE system, which the callers check. The reference points into `concentrations`, so it
// must be used before another species is added.
double& VolumeChemistry::concentrationFor(MoleculeComplex* complex) {
  OdeSystem* ode = owner->odeSystem;
  SpeciesNode* node = ode->speciesNode(complex);
  if (node == nullptr) {
    ode->addSpeciesNode(complex, true);
    node = ode->speciesNode(complex);
  }
  int index = findInstance(node);
  if (index < 0) {
    index = addInstance(node);
    // Only a new species gets here; changing the value of one already present leaves the term
    // lists valid.
    setDirty();
    markNeighbourhoodChanged();
  }
  return concentrations[static_cast<std::size_t>(index)];
}

// Without an ODE system (no network attached yet) there is no species to set.
void VolumeChemistry::setMoleculeComplexConc(MoleculeComplex* complex, double concentration) {
  // Setting 0.0 still adds an absent species.
  if (owner->odeSystem != nullptr) concentrationFor(complex) = concentration;
}

void VolumeChemistry::addMoleculeComplexConc(MoleculeComplex* complex, double increment) {
  // A new entry starts at 0.0, so the first increment becomes its concentration.
  if (owner->odeSystem != nullptr) concentrationFor(complex) += increment;
}

double VolumeChemistry::getMoleculeComplexConc(const MoleculeComplex* complex) const {
  if (owner->odeSystem == nullptr) return 0.0;
  const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
  const int index = node != nullptr ? findInstance(node) : -1;
  return index < 0 ? 0.0 : concentrations[static_cast<std::size_t>(index)];
}

double VolumeChemistry::getPatternConc(const char* patternName) const {
  if (owner->odeSystem == nullptr || owner->odeSystem->network() == nullptr) return 0.0;
  const ComplexList* list = owner->odeSystem->network()->patternList(patternName);
  if (list == nullptr) return 0.0;
  double sum = 0.0;
  for (MoleculeComplex* complex : *list) {
    const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
    // Read from the node by slot, which avoids scanning the instances for each complex of the
    // pattern.
    const int index = node != nullptr ? node->localIndexAt(owner->slot) : -1;
    if (index >= 0) sum += concentrations[static_cast<std::size_t>(index)];
  }
  return sum;
}

// Counts a complex once however many such molecules it has: two of them at concentration 3 add 3
// here, but 6 in getMoleculeConc.
double VolumeChemistry::getComplexesWithMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const VolumeInstance& instance : instances)
    if (instance.node->complex->countMol(typeName) != 0)
      sum += concentrations[static_cast<std::size_t>(instance.concIndex)];
  return sum;
}

double VolumeChemistry::getMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const VolumeInstance& instance : instances)
    sum += instance.node->complex->countMol(typeName) * concentrations[static_cast<std::size_t>(instance.concIndex)];
  return sum;
}

}  // namespace Tessura
