/*
 * Decides which species take part in the integration: starting from the nodes already added, it
 * follows the network's reactions until no product lacks a node. The table is indexed by pool
 * index and owns its nodes, while the reaction lists link them by plain pointers. Every node also
 * carries a table of element slots, and the slot functions run over all nodes so that a slot means
 * the same element in each. Other functions trace a numbered variable back to its species and
 * check a tolerance before it is stored.
 */
#include "tesSimulator/ode/ode_system.h"

#include "modeldb/network/reaction_network.h"
#include "tesSimulator/ode/integrator_tolerances.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include <utility>

namespace Tessura {

namespace {
int speciesCountOf(const ReactionNetwork* network) {
  return network != nullptr && network->pool ? network->pool->allSpecies.top() : 0;
}
}  // namespace

OdeSystem::OdeSystem(SpatialStructure* structure, ReactionNetwork* network, int maxPartitions, void* reserved)
    : structure_(structure), network_(network), reserved_(reserved), maxPartitions_(maxPartitions) {
  speciesNodes_.resize(static_cast<std::size_t>(speciesCountOf(network)));
}

OdeSystem::~OdeSystem() = default;

SpeciesNode* OdeSystem::speciesNodeAt(int index) const {
  if (index < 0 || index >= speciesTableSize()) return nullptr;
  return speciesNodes_[static_cast<std::size_t>(index)].get();
}

SpeciesNode* OdeSystem::speciesNode(const MoleculeComplex* complex) const {
  return complex != nullptr ? speciesNodeAt(complex->poolIndex) : nullptr;
}

void OdeSystem::growSpeciesNodes() {
  const int count = speciesCountOf(network_);
  // The table only grows, so no node is dropped here. Growing moves the owning pointers but not
  // the nodes, and a SpeciesNode* held by a caller or a term list stays valid.
  if (count > speciesTableSize()) speciesNodes_.resize(static_cast<std::size_t>(count));
}

// A membrane variable is looked up through its element's chemistry, a volume variable through the
// instance at its local index. An element without a chemistry gives null.
const MoleculeComplex* OdeSystem::complexOfVariable(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= variables.size()) return nullptr;
  const OdeVariable& variable = variables[static_cast<std::size_t>(index)];
  if (variable.membraneElement != nullptr) {
    const MembraneChemistry* chemistry = variable.membraneElement->existingChemistry();
    return chemistry != nullptr ? chemistry->complexOfIndex(variable.localIndex) : nullptr;
  }
  const VolumeChemistry* chemistry =
      variable.volumeElement != nullptr ? variable.volumeElement->existingChemistry() : nullptr;
  if (chemistry == nullptr || variable.localIndex < 0 ||
      static_cast<std::size_t>(variable.localIndex) >= chemistry->instances.size())
    return nullptr;
  const SpeciesNode* node = chemistry->instances[static_cast<std::size_t>(variable.localIndex)].node;
  return node != nullptr ? node->complex : nullptr;
}

// A node made late must start with the slots that already exist, because the slot functions reach
// only nodes present at the time of the call.
int OdeSystem::currentSlotCount() const {
  return structure_ != nullptr ? structure_->elementSlotCount() : 3;
}

bool OdeSystem::addSpeciesNode(MoleculeComplex* complex, bool close) {
  // A complex the network activated after the table was sized.
  if (complex->poolIndex >= speciesTableSize()) growSpeciesNodes();
  // The assignment destroys any node the entry held, while the lists of other nodes may still
  // point to it. The entry must therefore be empty, which ensureNode checks first.
  speciesNodes_[static_cast<std::size_t>(complex->poolIndex)] =
      std::make_unique<SpeciesNode>(complex, currentSlotCount());
  return close ? closeSpeciesSet() : false;
}

// Sets the flag when it makes a node and never clears it, so one flag can gather the result of
// many calls.
SpeciesNode* OdeSystem::ensureNode(MoleculeComplex* complex, bool* created) {
  SpeciesNode* node = speciesNode(complex);
  if (node == nullptr) {
    addSpeciesNode(complex, false);
    node = speciesNode(complex);
    *created = true;
  }
  return node;
}

// If A decays to B and B has no node, the first pass makes B and a second pass follows. The loop
// ends with a pass that creates nothing, so the lists it leaves were built with every node
// present.
bool OdeSystem::closeSpeciesSet() {
  bool anyCreated = false;
  bool created = true;
  while (created) {
    created = false;
    for (auto& node : speciesNodes_) {
      if (!node) continue;
      // Each pass fills the lists from the start; without clearing them, a second pass would enter
      // every reaction twice.
      node->decayTerms.clear();
      node->bindingTerms.clear();
      node->transformTerms.clear();
    }
    // Nodes made at a higher index during a pass are visited in the same pass.
    for (int i = 0; i < speciesTableSize(); ++i) {
      SpeciesNode* node = speciesNodeAt(i);
      if (node == nullptr) continue;
      MoleculeComplex* complex = node->complex;
      for (const auto& binding : complex->bindings) {
        SpeciesNode* partner = speciesNode(binding->partner);
        // A binding counts only when both partners are active, so a missing partner is skipped
        // rather than created. If it gets its node later in this pass, the next pass adds the
        // term.
        if (partner == nullptr) continue;
        SpeciesNode* product = ensureNode(binding->product, &created);
        // The rate is copied, so a rate changed in the network reaches the term only when the set
        // is closed again.
        node->bindingTerms.push_back({partner, product, binding->rate, binding.get()});
      }
      for (const auto& decay : complex->decays) {
        SpeciesNode* first = ensureNode(decay->product1, &created);
        // A bond cut inside a ring leaves one piece.
        SpeciesNode* second = decay->product2 != nullptr ? ensureNode(decay->product2, &created) : nullptr;
        node->decayTerms.push_back({first, second, decay->rate, decay.get()});
      }
      for (const auto& transformation : complex->transformations) {
        SpeciesNode* product = ensureNode(transformation->product, &created);
        node->transformTerms.push_back({product, nullptr, transformation->rate, transformation.get()});
      }
    }
    anyCreated = anyCreated || created;
  }
  return anyCreated;
}

void OdeSystem::markSpeciesConstant(MoleculeComplex* complex) {
  // A complex without a node is passed over, and a node made later starts with held at 0.
  if (SpeciesNode* node = speciesNode(complex)) node->held = 1;
}

void OdeSystem::unmarkSpeciesConstant(MoleculeComplex* complex) {
  if (SpeciesNode* node = speciesNode(complex)) node->held = 0;
}

void OdeSystem::addVolumeElementSlot(int slot) {
  for (auto& node : speciesNodes_)
    if (node) node->addElementSlot(slot);
}

void OdeSystem::addMembraneElementSlot(int slot) { addVolumeElementSlot(slot); }

void OdeSystem::moveElementSlot(int from, int to) {
  for (auto& node : speciesNodes_) {
    if (!node) continue;
    auto& table = node->localIndex;
    // The const access reads the slot without making its page; the writing operator would allocate
    // one just to return -1.
    table.set(static_cast<std::size_t>(to), std::as_const(table)[static_cast<std::size_t>(from)]);
    table.set(static_cast<std::size_t>(from), -1);
    // With five slots, moving 4 to 1 leaves four; a move from a middle slot keeps the length and
    // leaves -1 there.
    if (from == static_cast<int>(table.size()) - 1) table.pop_back();
  }
}

void OdeSystem::releaseElementSlot(int slot) {
  for (auto& node : speciesNodes_) {
    if (!node) continue;
    auto& table = node->localIndex;
    table.set(static_cast<std::size_t>(slot), -1);
    if (slot == static_cast<int>(table.size()) - 1) table.pop_back();
  }
}

void OdeSystem::clearElementSlot(int slot) {
  // Unlike a release, clearing keeps the table's length even for the last slot, and a slot outside
  // the table is ignored.
  for (auto& node : speciesNodes_)
    if (node && slot >= 0 && slot < static_cast<int>(node->localIndex.size()))
      node->localIndex.set(static_cast<std::size_t>(slot), -1);
}

QString OdeSystem::setRtol(double value) {
  QString refusal = relativeToleranceRefusal(value);
  // An empty refusal means the value was accepted; storing the value already held does not count
  // as a change.
  if (refusal.isEmpty()) changeSetting(rtol_, value);
  return refusal;
}

QString OdeSystem::setAtol(double value) {
  QString refusal = absoluteToleranceRefusal(value);
  if (refusal.isEmpty()) changeSetting(atol_, value);
  return refusal;
}

}  // namespace Tessura
