// The term lists of a volume chemistry and their two fixed-point builders.

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"

#include <boost/container/small_vector.hpp>

#include <cstring>
#include <functional>

namespace Tessura {

namespace {
// Diffusion coefficients below this do not diffuse; the threshold itself does.
constexpr double kSmallestDiffusionCoefficient = 1e-22;

bool diffusionFromLinks = true;

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A volume list is addressed by the id of its kind.
static_assert(static_cast<int>(VolumeList::Transform) == static_cast<int>(TermKindId::VolumeTransform) &&
                  static_cast<int>(VolumeList::HeldBinding) == static_cast<int>(TermKindId::VolumeHeldBinding) &&
                  static_cast<int>(VolumeList::Diffusion) == static_cast<int>(TermKindId::VolumeDiffusion),
              "volume lists follow the volume kinds");
}  // namespace

int VolumeChemistry::localPosition(const SpeciesNode* node) const { return node->localIndexAt(owner->slot); }

void VolumeChemistry::emptyList(VolumeList list) {
  if (!termStore_) return;
  const TermList* made = termStore_->find(list);
  if (made == nullptr) return;
  TermList& terms = termStore_->list(list);
  termCount -= terms.count();
  terms.clearKeepingStorage();
}

// --- adders ---

void VolumeChemistry::addReactionTerm(TermKindId plainKind, const std::array<SpeciesNode*, 3>& nodes,
                                      const std::array<int, 3>& indices, int participantCount, double rate,
                                      const void* rule) {
  std::array<bool, 3> held{};
  bool anyHeld = false;
  for (int p = 0; p < participantCount; ++p) {
    held[static_cast<std::size_t>(p)] = hasConcentrationRule(nodes[static_cast<std::size_t>(p)]);
    anyHeld = anyHeld || held[static_cast<std::size_t>(p)];
  }
  const TermKind& kind = termKind(anyHeld ? termKind(plainKind).heldTwin : plainKind);
  Term term;
  for (int p = 0; p < participantCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    term.index[i] = indices[i];
    const bool zeroed = kind.hasFactors && kind.participants[i].held == HeldTest::ConcentrationRule && held[i];
    term.factor[i] = zeroed ? 0.0 : 1.0;
  }
  term.rate = rate;
  term.rule = rule;
  terms(static_cast<VolumeList>(kind.id)).append(term);
  countTerm();
}

void VolumeChemistry::addDecayTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node,
                                   int source, int product1, int product2, double rate) {
  addReactionTerm(TermKindId::VolumeDecay, {sourceNode, product1Node, product2Node}, {source, product1, product2}, 3,
                  rate, nullptr);
}

void VolumeChemistry::addBindingTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                                     int source, int partner, int product, double rate) {
  addReactionTerm(TermKindId::VolumeBinding, {sourceNode, partnerNode, productNode}, {source, partner, product}, 3,
                  rate, nullptr);
}

void VolumeChemistry::addTransformTerm(SpeciesNode* sourceNode, SpeciesNode* productNode, int source, int product,
                                       double rate, const void* rule) {
  addReactionTerm(TermKindId::VolumeTransform, {sourceNode, productNode, nullptr}, {source, product, -1}, 2, rate,
                  rule);
}

namespace {
bool sameDiffusionTerm(const Term& a, const Term& b) {
  return a.index[VolumeDiffusionField::Local] == b.index[VolumeDiffusionField::Local] &&
         a.index[VolumeDiffusionField::Remote] == b.index[VolumeDiffusionField::Remote] &&
         a.chemistry[VolumeDiffusionField::Remote] == b.chemistry[VolumeDiffusionField::Remote] &&
         bitsOf(a.rate) == bitsOf(b.rate);
}
}  // namespace

void VolumeChemistry::appendDiffusionTerm(const Term& term, bool checkDuplicate) {
  TermList& list = terms(VolumeList::Diffusion);
  if (checkDuplicate)
    for (int i = 0; i < list.count(); ++i)
      if (sameDiffusionTerm(list.entry(i), term)) return;
  list.append(term);
  countTerm();
}

void VolumeChemistry::addDiffusionTerm(int local, int remote, VolumeChemistry* partner, double rate) {
  Term term;
  term.index[VolumeDiffusionField::Local] = local;
  term.index[VolumeDiffusionField::Remote] = remote;
  term.factor[VolumeDiffusionField::Local] = 1.0;
  term.factor[VolumeDiffusionField::Remote] = 1.0;
  term.chemistry[VolumeDiffusionField::Remote] = partner;
  term.rate = rate;
  appendDiffusionTerm(term, true);
}

void VolumeChemistry::setDiffusionFromLinks(bool on) { diffusionFromLinks = on; }

int VolumeChemistry::partnerIndexOf(const VolumeChemistry& partner, int position) const {
  const int theirs = partner.localPosition(instances[static_cast<std::size_t>(position)].node);
  return theirs < 0 ? -1 : partner.concIndexOf(theirs);
}

Term VolumeChemistry::linkedDiffusionTerm(const VolumeChemistry& own, const VolumeChemistry& partner,
                                          double perVolume, int position) {
  const VolumeInstance& instance = own.instances[static_cast<std::size_t>(position)];
  Term term;
  term.index[VolumeDiffusionField::Local] = instance.concIndex;
  term.index[VolumeDiffusionField::Remote] = own.partnerIndexOf(partner, position);
  term.factor[VolumeDiffusionField::Local] = 1.0;
  term.factor[VolumeDiffusionField::Remote] = 1.0;
  term.chemistry[VolumeDiffusionField::Remote] = const_cast<VolumeChemistry*>(&partner);
  term.rate = instance.node->complex->diffusionCoefficient * perVolume;
  return term;
}

void VolumeChemistry::removeDiffusionTermsWith(VolumeChemistry* other) {
  if (!termStore_) return;
  TermList& list = terms(VolumeList::Diffusion);
  static_assert(VolumeDiffusionField::Remote == 1, "the partner is the second participant");
  // Called for every link across a membrane in every pass: most lists can
  // tell from their partners that they hold no such term.
  if (!list.mayNameSecondChemistry(other)) return;
  // Looking at an entry is no change of the list: only a removal is.
  for (int i = 0; i < list.count();) {
    if (list.secondChemistry(i) != other) {
      ++i;
      continue;
    }
    list.removeSwappingLast(i);
    --termCount;
    setDirty();
  }
}

// --- builders ---

void VolumeChemistry::reserveReactionLists() {
  // Without a rule here no participant is held, so every term goes to its
  // plain list and the present instances tell how many there will be.
  for (const SpatialRegion* region : owner->regions)
    if (!region->rules.empty()) return;
  int decays = 0, bindings = 0, transforms = 0;
  for (const VolumeInstance& instance : instances) {
    const SpeciesNode* node = instance.node;
    for (const SpeciesTerm& decay : node->decayTerms)
      if (decay.second != nullptr) ++decays;
    for (const SpeciesTerm& binding : node->bindingTerms)
      if (localPosition(binding.first) >= 0) ++bindings;
    transforms += static_cast<int>(node->transformTerms.size());
  }
  if (decays > 0) terms(VolumeList::Decay).reserveAppends(decays);
  if (bindings > 0) terms(VolumeList::Binding).reserveAppends(bindings);
  if (transforms > 0) terms(VolumeList::Transform).reserveAppends(transforms);
}

void VolumeChemistry::dropSharedReactionLists() {
  if (!termStore_ || !termStore_->shared) return;
  for (const TermList& list : termStore_->shared->lists) termCount -= list.count();
  termStore_->shared.reset();
}

void VolumeChemistry::shareReactionLists() {
  if (!termStore_ || !SharedReactionLists::sharing()) return;
  auto& own = termStore_->lists;
  // Lists of full records are rare (and not worth comparing); nothing
  // to share in empty ones.
  const std::array<std::size_t, 3> slots{TermStore::slotOf(VolumeList::Transform),
                                         TermStore::slotOf(VolumeList::Decay), TermStore::slotOf(VolumeList::Binding)};
  bool anyTerm = false;
  for (std::size_t slot : slots) {
    if (!own[slot].isCompact()) return;
    anyTerm = anyTerm || !own[slot].empty();
  }
  if (!anyTerm) return;
  SharedReactionLists::Lists candidate{std::move(own[slots[0]]), std::move(own[slots[1]]), std::move(own[slots[2]])};
  for (std::size_t i = 0; i < slots.size(); ++i) own[slots[i]] = TermList(SharedReactionLists::kKinds[i]);
  termStore_->shared = SharedReactionLists::intern(std::move(candidate));
}

void VolumeChemistry::buildReactionTerms() {
  dropSharedReactionLists();
  bool added = true;
  while (added) {
    added = false;
    for (VolumeList list : {VolumeList::Transform, VolumeList::HeldTransform, VolumeList::Decay,
                            VolumeList::HeldDecay, VolumeList::Binding, VolumeList::HeldBinding})
      emptyList(list);
    reserveReactionLists();
    // Products are present here by the time a term names them.
    auto ensurePresent = [this, &added](SpeciesNode* node) {
      int position = localPosition(node);
      if (position < 0) {
        position = addInstance(node);
        added = true;
      }
      return concIndexOf(position);
    };
    // Instances appended during the pass are visited in the same pass.
    for (std::size_t i = 0; i < instances.size(); ++i) {
      SpeciesNode* node = instances[i].node;
      const int source = instances[i].concIndex;
      for (const SpeciesTerm& decay : node->decayTerms) {
        if (decay.second == nullptr) continue;  // the network names two products for every decay
        const int product1 = ensurePresent(decay.first);
        const int product2 = ensurePresent(decay.second);
        addDecayTerm(node, decay.first, decay.second, source, product1, product2, decay.rate);
      }
      for (const SpeciesTerm& binding : node->bindingTerms) {
        const int partnerPosition = localPosition(binding.first);
        if (partnerPosition < 0) continue;
        // Each of two different species lists the binding: each term carries half.
        const double rate = binding.first == node ? binding.rate : binding.rate * 0.5;
        const int product = ensurePresent(binding.second);
        addBindingTerm(node, binding.first, binding.second, source, concIndexOf(partnerPosition), product, rate);
      }
      for (const SpeciesTerm& transformation : node->transformTerms) {
        const int product = ensurePresent(transformation.first);
        addTransformTerm(node, transformation.first, source, product, transformation.rate, transformation.source);
      }
    }
  }
  shareReactionLists();
}

bool VolumeChemistry::diffuses(const SpeciesNode* node) const {
  return node->complex->diffusionCoefficient >= kSmallestDiffusionCoefficient && !hasConcentrationRule(node);
}

std::uint64_t VolumeChemistry::linkStamp(const VolumeElement* neighbour) const {
  if (!owner->noMembraneBetween(neighbour)) return kAcrossMembrane;
  // A layer element that no membrane element uses as its outer volume.
  if (neighbour->isLayerElement && !neighbour->layerActive) return kInactiveLayer;
  const VolumeChemistry* theirs = neighbour->existingChemistry();
  return theirs != nullptr ? theirs->instancesStamp_ : kNoChemistry;
}

std::uint64_t VolumeChemistry::inputsStamp() const {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 0x100000001b3ull; };
  auto bits = [](double value) {
    std::uint64_t b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
  };
  mix(bits(owner->volume));
  for (const VolumeNeighbour& link : owner->neighbourList()) {
    mix(reinterpret_cast<std::uintptr_t>(link.other));
    mix(bits(link.coupling));
  }
  for (const VolumeInstance& instance : instances) mix(diffuses(instance.node) ? 1 : 2);
  return hash;
}

bool VolumeChemistry::diffusionListIsCurrentInItsRound() const {
  const DiffusionStamp& stamp = termStore_->diffusionStamp;
  const auto& links = owner->neighbourList();
  // Membranes, layers, links, volumes and rules stay as they are during a
  // round: a link that was closed stays closed, and the list changes only
  // with the instances on either side of an open link.
  for (std::size_t l = 0; l < links.size(); ++l) {
    const std::uint64_t before = stamp.links[l];
    if (before == kAcrossMembrane || before == kInactiveLayer) continue;
    const VolumeChemistry* theirs = links.otherAt(l)->existingChemistry();
    if ((theirs != nullptr ? theirs->instancesStamp_ : kNoChemistry) != before) return false;
  }
  return true;
}

bool VolumeChemistry::diffusionListIsCurrent(std::uint64_t round) const {
  if (round == 0 || !termStore_) return false;
  const DiffusionStamp& stamp = termStore_->diffusionStamp;
  const TermList& list = *termStore_->find(VolumeList::Diffusion);
  const auto& links = owner->neighbourList();
  if (stamp.round == 0 || stamp.ownInstances != instancesStamp_ || stamp.listRevision != list.revision() ||
      stamp.listCount != list.count() || stamp.links.size() != links.size())
    return false;
  if (stamp.round == round) return diffusionListIsCurrentInItsRound();
  // Between rounds cells change shape and rules come and go: every link is
  // looked at again, and so is everything else the list is made of.
  for (std::size_t l = 0; l < links.size(); ++l)
    if (linkStamp(links.otherAt(l)) != stamp.links[l]) return false;
  return stamp.inputs == inputsStamp();
}

bool VolumeChemistry::diffusionPass(int* changed, std::uint64_t round) {
  // Without instances a pass only opens the neighbours' chemistries and
  // drops terms across membranes towards this one; once done in a round,
  // nothing can have brought such a term back while this stays empty (a
  // term towards it would have given it the species).
  if (round != 0 && instances.empty() && instancesStamp_ == round) return false;
  // The list computes a grid's links when read: the checks read only the
  // linked elements, and a coupling is computed only for a link that makes
  // terms.
  const auto links = owner->neighbourList();
  if (diffusionListIsCurrent(round)) {
    // The list would come out the same, and it holds no term across a
    // membrane; a neighbour there may have gained one towards this side.
    const auto& stamps = termStore_->diffusionStamp.links;
    for (std::size_t l = 0; l < links.size(); ++l)
      if (stamps[l] == kAcrossMembrane)
        if (VolumeChemistry* theirs = links.otherAt(l)->existingChemistry()) theirs->removeDiffusionTermsWith(this);
    return false;
  }
  // Read once: the pass looks at each linked element several times.
  boost::container::small_vector<VolumeElement*, 48> others(links.size());
  for (std::size_t l = 0; l < links.size(); ++l) others[l] = links.otherAt(l);
  bool added = false;
  emptyList(VolumeList::Diffusion);
  boost::container::small_vector<bool, 8> excluded(others.size(), false);
  for (std::size_t l = 0; l < others.size(); ++l) {
    VolumeElement* neighbour = others[l];
    if (owner->noMembraneBetween(neighbour)) continue;
    if (VolumeChemistry* theirs = neighbour->existingChemistry()) {
      removeDiffusionTermsWith(theirs);
      theirs->removeDiffusionTermsWith(this);
    }
    excluded[l] = true;
  }
  int reachable = 0;
  for (std::size_t l = 0; l < others.size(); ++l)
    if (!excluded[l] && !(others[l]->isLayerElement && !others[l]->layerActive)) ++reachable;
  int diffusing = 0;
  if (reachable > 0)
    for (const VolumeInstance& instance : instances)
      if (diffuses(instance.node)) ++diffusing;
  // The entries of one link differ in their local index; only a neighbour
  // linked twice can repeat an entry. Without such a neighbour the list is
  // every reachable link with every diffusing species and needs no record
  // per term (LinkedDiffusion); a list once turned into full records stays so.
  auto linkedBefore = [&others](std::size_t l) {
    for (std::size_t k = 0; k < l; ++k)
      if (others[k] == others[l]) return true;
    return false;
  };
  bool linkable = diffusionFromLinks && diffusing > 0 && reachable > 0 && terms(VolumeList::Diffusion).isCompact();
  for (std::size_t l = 0; linkable && l < others.size(); ++l)
    if (!excluded[l] && !(others[l]->isLayerElement && !others[l]->layerActive) && linkedBefore(l)) linkable = false;
  thread_local LinkedDiffusion made;
  made.owner = this;
  made.partners.clear();
  made.perVolume.clear();
  made.positions.clear();
  if (linkable) {
    for (std::size_t i = 0; i < instances.size(); ++i)
      if (diffuses(instances[i].node)) made.positions.push_back(static_cast<int>(i));
  } else if (diffusing > 0) {
    terms(VolumeList::Diffusion).reserveAppends(reachable * diffusing);
  }
  // Nothing that spreads: no neighbour needs a chemistry for it.
  for (std::size_t l = 0; diffusing > 0 && l < others.size(); ++l) {
    VolumeElement* neighbour = others[l];
    // A layer element that no membrane element uses as its outer volume.
    if (excluded[l] || (neighbour->isLayerElement && !neighbour->layerActive)) continue;
    if (neighbour->chemistry() == nullptr) neighbour->createChemistry();
    VolumeChemistry& theirs = *neighbour->chemistry();
    const double perCoefficient = links[l].coupling / owner->volume;
    if (linkable) {
      made.partners.push_back(&theirs);
      made.perVolume.push_back(perCoefficient);
    }
    const bool checkDuplicate = !linkable && linkedBefore(l);
    for (const VolumeInstance& instance : instances) {
      SpeciesNode* node = instance.node;
      if (!diffuses(node)) continue;
      const double coefficient = node->complex->diffusionCoefficient;
      int position = theirs.localPosition(node);
      if (position < 0) {
        position = theirs.addInstance(node);
        theirs.setDirty();
        for (MembraneElement* membrane : neighbour->membraneElementSlots())
          if (membrane != nullptr) membrane->markChemistryChanged();
        added = true;
        *changed = 1;
      }
      if (linkable) continue;
      Term term;
      term.index[VolumeDiffusionField::Local] = instance.concIndex;
      term.index[VolumeDiffusionField::Remote] = theirs.concIndexOf(position);
      term.factor[VolumeDiffusionField::Local] = 1.0;
      term.factor[VolumeDiffusionField::Remote] = 1.0;
      term.chemistry[VolumeDiffusionField::Remote] = &theirs;
      term.rate = coefficient * perCoefficient;
      appendDiffusionTerm(term, checkDuplicate);
    }
  }
  if (linkable) {
    terms(VolumeList::Diffusion).setLinked(made);
    termCount += made.termCount();
  }
  // Rounds and stamps come from one counter: no change of the instances
  // ever gets this value, and a neighbour that saw the old one merely looks
  // at this chemistry again.
  if (round != 0 && instances.empty()) instancesStamp_ = round;
  if (round != 0 && termStore_) {
    DiffusionStamp& stamp = termStore_->diffusionStamp;
    const TermList& list = *termStore_->find(VolumeList::Diffusion);
    stamp.round = round;
    stamp.ownInstances = instancesStamp_;
    stamp.listRevision = list.revision();
    stamp.listCount = list.count();
    stamp.links.resize(others.size());
    for (std::size_t l = 0; l < others.size(); ++l) stamp.links[l] = linkStamp(others[l]);
    stamp.inputs = inputsStamp();
  }
  return added;
}

void VolumeChemistry::buildDiffusionTerms(int* changed, std::uint64_t round) {
  while (diffusionPass(changed, round)) {
  }
}

}  // namespace Tessura
