// The pass loop, the reactant's working values, product placement, decays
// and transformations of the membrane reaction-term builder.

#include "tesSimulator/chemistry/membrane_reaction_builder.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_records.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

namespace Tessura {

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::vector<int> decayProductRow(const std::vector<int>& codes, const std::vector<int>& map, int count) {
  std::vector<int> row(at(count));
  for (int j = 0; j < count; ++j) row[at(j)] = codes[at(map[at(j)])];
  return row;
}

// Every code i goes to the product position map[i].
std::vector<int> permuteRow(const TransformSynth& rule, const std::vector<int>& codes, int count) {
  std::vector<int> row(codes.size());
  for (int i = 0; i < count; ++i) row[at(rule.map[at(i)])] = codes[at(i)];
  return row;
}
}  // namespace

void MembraneChemistry::buildReactionTerms() { MembraneReactionBuilder(*this).run(); }

MembraneReactionBuilder::MembraneReactionBuilder(MembraneChemistry& chemistry)
    : chem_(chemistry),
      owner_(*chemistry.owner),
      own_(owner_.id),
      inner_(owner_.innerElement->id),
      outer_(owner_.outerElement != nullptr ? owner_.outerElement->id : -1) {}

void MembraneReactionBuilder::run() {
  while (pass()) {
  }
}

bool MembraneReactionBuilder::pass() {
  changed_ = false;
  chem_.termCount = 0;
  for (int k = kFirstMembraneKind; k <= static_cast<int>(TermKindId::SharedTransform); ++k)
    chem_.terms(static_cast<TermKindId>(k)).clearKeepingStorage();
  // Instances appended during the pass are visited in it; rows appended to a
  // visited instance wait for the next pass.
  for (int i = 0; i < static_cast<int>(chem_.instances.size()); ++i) {
    const int rows = chem_.instances[at(i)].rowCount();
    for (int r = 0; r < rows; ++r) {
      if (chem_.instances[at(i)].isFreeRow(r)) continue;
      const Reactant reactant = reactantOf(i, r);
      // Nodes are not changed by the build; only the instance arrays move.
      SpeciesNode* node = reactant.node;
      for (std::size_t d = 0; d < node->decayTerms.size(); ++d) handleDecay(reactant, node->decayTerms[d]);
      for (std::size_t b = 0; b < node->bindingTerms.size(); ++b) handleBinding(reactant, node->bindingTerms[b]);
      for (std::size_t t = 0; t < node->transformTerms.size(); ++t) handleTransform(reactant, node->transformTerms[t]);
    }
  }
  return changed_;
}

// --- working values ---

bool MembraneReactionBuilder::isLocalCode(int code) const {
  return code == own_ || code == inner_ || (outer_ != -1 && code == outer_);
}

int MembraneReactionBuilder::firstForeignCode(const std::vector<int>& codes) const {
  for (int code : codes)
    if (!isLocalCode(code)) return code;
  return -1;
}

MembraneElement* MembraneReactionBuilder::contactWithCode(int code) const {
  for (const ContactPartner& partner : owner_.contactPartners)
    if (partner.partner->id == code) return partner.partner;
  return nullptr;
}

// The last partner whose own or inner code it is.
MembraneElement* MembraneReactionBuilder::contactWithCodeOrInner(int code) const {
  MembraneElement* found = nullptr;
  for (const ContactPartner& partner : owner_.contactPartners)
    if (partner.partner->id == code || partner.partner->innerElement->id == code) found = partner.partner;
  return found;
}

MembraneReactionBuilder::Reactant MembraneReactionBuilder::reactantOf(int instance, int row) const {
  const MembraneInstance& entry = chem_.instances[at(instance)];
  Reactant reactant{instance, entry.node, entry.positionRows[at(row)], entry.concIndex[at(row)]};
  for (int code : reactant.codes)
    if (!isLocalCode(code)) {
      reactant.foreign = code;
      reactant.hasForeign = true;
      break;
    }
  if (!reactant.hasForeign) return reactant;
  reactant.contact = contactWithCodeOrInner(reactant.foreign);
  if (reactant.contact == nullptr || reactant.contact->chemistry() == nullptr) return reactant;
  const MembraneChemistry& theirs = *reactant.contact->chemistry();
  const int position = theirs.findInstance(reactant.node);
  if (position < 0) return reactant;
  const MembraneInstance& match = theirs.instances[at(position)];
  const int r = theirs.findPositionRow(match, reactant.codes, true);
  if (r >= 0) reactant.sourceContact = match.concIndex[at(r)];
  return reactant;
}

// --- placement ---

MembraneChemistry& MembraneReactionBuilder::chemistryOf(MembraneElement* element) {
  if (element->chemistry() == nullptr) element->createChemistry();
  return *element->chemistry();
}

int MembraneReactionBuilder::place(MembraneChemistry& target, SpeciesNode* node, const std::vector<int>& codes,
                                   bool exact) {
  const bool foreign = &target != &chem_;
  int position = target.findInstance(node);
  if (position < 0) {
    position = target.addInstance(node);
    if (foreign) target.setDirty();
    changed_ = true;
  }
  const MembraneInstance& instance = target.instances[at(position)];
  const int row = target.findPositionRow(instance, codes, exact);
  if (row >= 0) return instance.concIndex[at(row)];
  const int slot = target.findOrAddRow(node, codes);
  if (foreign) target.setDirty();
  changed_ = true;
  return slot;
}

void MembraneReactionBuilder::ensureInstance(SpeciesNode* node) {
  if (chem_.findInstance(node) >= 0) return;
  chem_.addInstance(node);
  changed_ = true;
}

int MembraneReactionBuilder::placeInVolume(VolumeElement* element, SpeciesNode* node) {
  if (element->chemistry() == nullptr) element->createChemistry();
  VolumeChemistry& target = *element->chemistry();
  int position = node->localIndexAt(element->slot);
  if (position < 0) {
    position = target.addInstance(node);
    target.setDirty();
    changed_ = true;
  }
  return target.instances[at(position)].concIndex;
}

MembraneReactionBuilder::Placement MembraneReactionBuilder::classify(const MoleculeComplex* complex,
                                                                     const std::vector<int>& codes, bool searchContact,
                                                                     int* productContactCode) const {
  Placement placement;
  std::vector<bool> ownMolecule(codes.size(), false);
  for (std::size_t j = 0; j < codes.size(); ++j) {
    // An inside-anchored molecule is recorded with the inner volume's code.
    ownMolecule[j] = codes[j] == own_ || (codes[j] == inner_ && complex->molecules[j]->insideOnlyFlag);
    placement.onOwn = placement.onOwn || ownMolecule[j];
  }
  if (searchContact)
    for (std::size_t j = 0; j < codes.size(); ++j)
      if (!ownMolecule[j] && contactWithCode(codes[j]) != nullptr) {
        placement.onContact = true;
        *productContactCode = codes[j];
      }
  if (placement.onOwn || placement.onContact) return placement;
  for (int code : codes) {
    for (const ContactPartner& partner : owner_.contactPartners)
      if (partner.partner->innerElement->id == code) placement.volume = partner.partner->innerElement;
    if (code == inner_) placement.volume = owner_.innerElement;
    if (outer_ != -1 && code == outer_) placement.volume = owner_.outerElement;
  }
  return placement;
}

// --- decays ---

void MembraneReactionBuilder::handleDecay(const Reactant& reactant, const SpeciesTerm& decay) {
  if (decay.second == nullptr) return;  // the network names two products for every decay
  const auto& rule = *static_cast<const DecaySynth*>(decay.source);
  SpeciesNode* p1 = decay.first;
  SpeciesNode* p2 = decay.second;
  SpeciesNode* n = reactant.node;
  double k = reactant.sourceContact != -1 ? decay.rate * 0.5 : decay.rate;
  const std::vector<int> q1 = decayProductRow(reactant.codes, rule.map1, p1->moleculeCount);
  const std::vector<int> q2 = decayProductRow(reactant.codes, rule.map2, p2->moleculeCount);
  int contactCode = -1;
  const Placement a = classify(p1->complex, q1, reactant.hasForeign, &contactCode);
  const Placement b = classify(p2->complex, q2, reactant.hasForeign, &contactCode);
  const int c = reactant.slot;
  const int sc = reactant.sourceContact;
  MembraneElement* rce = reactant.contact;
  VolumeElement* in = owner_.innerElement;
  VolumeElement* out = owner_.outerElement;

  if (contactCode == -1) {
    if (a.onOwn && b.onOwn) {
      const int s1 = place(chem_, p1, q1, true);
      const int s2 = place(chem_, p2, q2, true);
      chem_.addLocalDecayTerm(n, p1, p2, c, s1, s2, k);
      return;
    }
    if (!a.released() && !b.released()) return;
    const bool intoInner = a.volume == in || b.volume == in;
    if (!intoInner && out == nullptr) return;
    VolumeElement* receiving = intoInner ? in : out;
    if (a.onOwn) {
      const int kept = place(chem_, p1, q1, true);
      const int released = placeInVolume(receiving, p2);
      if (intoInner)
        chem_.addDecayOwnInnerTerm(n, p1, p2, c, kept, released, k);
      else
        chem_.addDecayOwnOuterTerm(n, p1, p2, c, kept, released, k);
    } else {
      const int released = placeInVolume(receiving, p1);
      const int kept = place(chem_, p2, q2, true);
      if (intoInner)
        chem_.addDecayInnerOwnTerm(n, p1, p2, c, released, kept, k);
      else
        chem_.addDecayOuterOwnTerm(n, p1, p2, c, released, kept, k);
    }
    return;
  }

  // A product reaches a contact element: every situation below needs the
  // reactant's contact element for the source's other half.
  if (rce == nullptr) return;
  MembraneChemistry& reactantContact = chemistryOf(rce);
  MembraneElement* productContact = contactWithCode(contactCode);
  const bool aNowhere = !a.onOwn && !a.onContact;
  const bool bNowhere = !b.onOwn && !b.onContact;
  if (aNowhere || bNowhere) {
    VolumeElement* receiving = nullptr;
    if (a.volume == in || b.volume == in) {
      receiving = in;
      k *= 2.0;
    } else if (out != nullptr && (a.volume == out || b.volume == out)) {
      receiving = out;
    }
    if (receiving == nullptr) return;
    const bool keepFirst = bNowhere;
    SpeciesNode* keptNode = keepFirst ? p1 : p2;
    const std::vector<int>& keptRow = keepFirst ? q1 : q2;
    const int kept = place(chem_, keptNode, keptRow, false);
    const int keptContact = place(reactantContact, keptNode, keptRow, false);
    const int released = placeInVolume(receiving, keepFirst ? p2 : p1);
    if (keepFirst)
      chem_.addSharedDecaySharedVolumeTerm(n, p1, p2, c, sc, rce, released, receiving, kept, keptContact, k);
    else
      chem_.addSharedDecayVolumeSharedTerm(n, p1, p2, c, sc, rce, released, receiving, kept, keptContact, k);
    return;
  }
  if ((a.ownOnly() && b.contactOnly()) || (a.contactOnly() && b.ownOnly())) {
    const int s1 = place(a.ownOnly() ? chem_ : reactantContact, p1, q1, false);
    const int s2 = place(b.ownOnly() ? chem_ : reactantContact, p2, q2, false);
    chem_.addSharedDecaySplitTerm(n, p1, p2, c, sc, rce, s1, a.ownOnly() ? &owner_ : rce, s2,
                                  b.ownOnly() ? &owner_ : rce, k);
    return;
  }
  if (productContact == nullptr) return;
  MembraneChemistry& productContactChemistry = chemistryOf(productContact);
  if (a.shared() && b.shared()) {
    const int s1 = place(chem_, p1, q1, false);
    const int s1c = place(reactantContact, p1, q1, false);
    const int s2 = place(chem_, p2, q2, false);
    const int s2c = place(productContactChemistry, p2, q2, false);
    chem_.addSharedDecaySharedSharedTerm(n, p1, p2, c, sc, rce, s1, s1c, s2, s2c, k);
    return;
  }
  const bool firstShared = a.shared();
  if (!(firstShared ? (b.ownOnly() || b.contactOnly()) : (b.shared() && (a.ownOnly() || a.contactOnly())))) return;
  SpeciesNode* sharedNode = firstShared ? p1 : p2;
  const std::vector<int>& sharedRow = firstShared ? q1 : q2;
  const Placement& single = firstShared ? b : a;
  SpeciesNode* singleNode = firstShared ? p2 : p1;
  const std::vector<int>& singleRow = firstShared ? q2 : q1;
  const int shared = place(chem_, sharedNode, sharedRow, false);
  const int sharedContact = place(productContactChemistry, sharedNode, sharedRow, false);
  const int singleSlot = place(single.ownOnly() ? chem_ : reactantContact, singleNode, singleRow, false);
  if (single.ownOnly()) {
    if (firstShared)
      chem_.addSharedDecaySharedOwnTerm(n, p1, p2, c, sc, rce, singleSlot, shared, sharedContact, k);
    else
      chem_.addSharedDecayOwnSharedTerm(n, p1, p2, c, sc, rce, singleSlot, shared, sharedContact, k);
  } else {
    if (firstShared)
      chem_.addSharedDecaySharedContactTerm(n, p1, p2, c, sc, rce, singleSlot, shared, sharedContact, k);
    else
      chem_.addSharedDecayContactSharedTerm(n, p1, p2, c, sc, rce, singleSlot, shared, sharedContact, k);
  }
}

// --- transformations ---

// The product's row on the reactant's contact element: the own row found
// (its stored codes) or, when it had to be added, the probe itself.
int MembraneReactionBuilder::transformContactSlot(const Reactant& reactant, SpeciesNode* product, int ownSlot,
                                                  const std::vector<int>& codes, bool ownAdded) {
  std::vector<int> probe = codes;
  if (!ownAdded) {
    const MembraneInstance& instance = chem_.instances[at(chem_.findInstance(product))];
    for (int r = 0; r < instance.rowCount(); ++r)
      if (instance.concIndex[at(r)] == ownSlot) probe = instance.positionRows[at(r)];
  }
  MembraneChemistry& theirs = chemistryOf(reactant.contact);
  int position = theirs.findInstance(product);
  if (position < 0) {
    position = theirs.addInstance(product);
    theirs.setDirty();
    changed_ = true;
  }
  const int row = theirs.findPositionRow(theirs.instances[at(position)], probe, true);
  if (row >= 0) return theirs.instances[at(position)].concIndex[at(row)];
  const int slot = theirs.findOrAddRow(product, codes);
  theirs.setDirty();
  changed_ = true;
  return slot;
}

void MembraneReactionBuilder::handleTransform(const Reactant& reactant, const SpeciesTerm& transformation) {
  const auto& rule = *static_cast<const TransformSynth*>(transformation.source);
  SpeciesNode* product = transformation.first;
  const int n = reactant.node->moleculeCount;
  const std::vector<int> q = permuteRow(rule, reactant.codes, n);
  std::vector<int> q2;
  bool hasSecondView = false;
  if (reactant.shared()) {
    const MembraneChemistry& theirs = chemistryOf(reactant.contact);
    if (auto view = chem_.translatePositionRow(reactant.node->complex, reactant.codes, &theirs)) {
      q2 = permuteRow(rule, *view, n);
      hasSecondView = true;
    }
  }
  if (rule.molecule != -1 && rule.partnerMolecule != -1) {
    const bool same = q[at(rule.map[at(rule.molecule)])] == q[at(rule.map[at(rule.partnerMolecule)])];
    if ((rule.orientation == 2 && !same) || (rule.orientation == 3 && same)) return;
  }
  const double k = transformation.rate;
  const double rate = !reactant.shared() ? k : hasSecondView ? k / 2.0 * 0.5 : k / 2.0;

  auto addFor = [&](const std::vector<int>& codes, double termRate) {
    const bool changedBefore = changed_;
    changed_ = false;
    const int ownSlot = place(chem_, product, codes, false);
    const bool ownAdded = changed_;
    changed_ = changed_ || changedBefore;
    const int contactSlot =
        reactant.shared() ? transformContactSlot(reactant, product, ownSlot, codes, ownAdded) : -1;
    chem_.addTransformTerm(reactant.node, product, reactant.slot, reactant.contact, reactant.sourceContact, ownSlot,
                           contactSlot, termRate, transformation.source);
  };
  addFor(q, rate);
  if (hasSecondView) addFor(q2, k / 4.0);
}

}  // namespace Tessura
