// The term lists of a membrane chemistry: one adder per list, all reading the
// kind table for places, factors and held tests, and the geometry update,
// which recomputes the geometric factors with the adders' own formulas.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

namespace Tessura {

namespace {
// Conversion constants of bindings, exactly as decimal constants.
constexpr double kTwoDimensionalK = 1.66e-12;
// Must agree with the number that reactionReport divides by when it turns scaled rates back into
// rates; the same holds for kMembraneScale.
constexpr double kTwoDimensionalScale = 3.626e23;
// Used as the factor of bindings that are neither two-dimensional nor across a gap. Multiplied
// with kMembraneScale it gives 1e5, the net effect on a rate where both are applied.
constexpr double kMembraneK = 1e-5;
constexpr double kMembraneScale = 1e10;
// Turns volumes in cubic metres into litres: a volume of 1e-18 becomes 1e-15.
constexpr double kLitresPerCubicMetre = 1000.0;

// The pointer type is not checked, so it may be used only for participants whose place is a
// volume. A membrane chemistry passed here would be read as the wrong type.
double volumeOf(const void* chemistry) {
  return static_cast<const VolumeChemistry*>(chemistry)->owner->volume;
}
}  // namespace

// List l holds the kind numbered kFirstMembraneKind + l, so the membrane kinds must form one
// unbroken run in the enumeration. Inserting another kind among them would shift every later list.
std::array<TermList, kMembraneListCount> MembraneChemistry::makeTermLists() {
  std::array<TermList, kMembraneListCount> lists;
  for (int l = 0; l < kMembraneListCount; ++l)
    lists[static_cast<std::size_t>(l)] = TermList(static_cast<TermKindId>(kFirstMembraneKind + l));
  return lists;
}

// Counts what the lists hold at the moment by asking each of them, independently of the countTerm
// call made on each append.
int MembraneChemistry::totalTermEntries() const {
  int total = 0;
  for (const TermList& list : termLists_) total += list.count();
  return total;
}

// --- factors ---

double MembraneChemistry::volumeOfSide(TermPlace side) const {
  // Every side other than Outer is read as the inner one. The chosen element must exist, since its
  // volume is read without a test.
  const VolumeElement* element = side == TermPlace::Outer ? owner->outerElement : owner->innerElement;
  return element->volume;
}

// The two-dimensional flag takes precedence over the conversion, so a gap binding with the flag
// set does not read the thickness and needs no source interface. scaledRateOf decides in the same
// order, which keeps the factor and the rate it is combined with consistent.
double MembraneChemistry::bindingK(const TermKind& kind, const Term& term) const {
  if (term.twoDimensionalRate == 1) return kTwoDimensionalK;
  if (kind.conversion == BindingConversion::Gap) return owner->sourceInterface->thickness * kLitresPerCubicMetre;
  return kMembraneK;
}

// Converts the entered rate once, so it can be stored in the term. reactionReport reverses these
// formulas to display the original rate, so a change here has to be repeated there.
double MembraneChemistry::scaledRateOf(const TermKind& kind, const Term& term) const {
  switch (kind.conversion) {
    case BindingConversion::None:
      return 0.0;
    case BindingConversion::Membrane:
      // A rate of 2 becomes 2e10 with the membrane scale, or 7.252e23 when the two-dimensional
      // flag is 1.
      return term.rate * (term.twoDimensionalRate == 1 ? kTwoDimensionalScale : kMembraneScale);
    case BindingConversion::Gap: {
      if (term.twoDimensionalRate == 1) return term.rate * kTwoDimensionalScale;
      const double t = owner->sourceInterface->thickness;
      // Divides by the square of thickness times 1000. For a thickness of 2e-8 and a rate of 1
      // this is 1 / 4e-10 = 2.5e9; combined with the bindingK of 2e-5 it gives 5e4, which is 1 /
      // (thickness * 1000).
      return term.rate / (t * kLitresPerCubicMetre * kLitresPerCubicMetre * t);
    }
    case BindingConversion::Volume:
      // With an area of 1e-12 and a volume of 1e-18 a rate of 1 becomes 1e-12 / 1e-15 = 1000. The
      // Uptake factor for the same geometry is 0.001, so the two cancel for the participant in the
      // volume or membrane that carries it.
      return term.rate * owner->area / (volumeOfSide(kind.volumeSide) * kLitresPerCubicMetre);
  }
  return 0.0;
}

// Computes one participant's factor from the current geometry, following the rule in the kind
// table. appendTerm and updateGeometryFactors both call it, so a term that is updated gets the
// value it would have had if it were added now. The rules differ in what the term must carry: a
// contact element, a product element or a volume chemistry, none of which is tested for null.
double MembraneChemistry::geometricFactor(const TermKind& kind, int participant, const Term& term) const {
  const TermParticipant& role = kind.participants[static_cast<std::size_t>(participant)];
  const double a = owner->area;
  // Wrapped in a lambda so that the contact element is dereferenced only by the rules that need
  // it; terms without a contact have none to read.
  auto contactArea = [&term] { return term.contactElement->area; };
  switch (role.factor) {
    case FactorRule::Unity:
      return 1.0;
    case FactorRule::AreaRatio:
      // Converts an amount per own area into an amount per contact area: with an own area of 2 and
      // a contact area of 4 the factor is 0.5, as the same number of molecules spreads over twice
      // the surface.
      return a / contactArea();
    case FactorRule::BindingK:
      return bindingK(kind, term);
    case FactorRule::AreaRatioK:
      return a * bindingK(kind, term) / contactArea();
    case FactorRule::Release:
      // Molecules per area that leave the membrane become a concentration in litres of the
      // receiving volume. An area of 1e-12 and a volume of 1e-18 give 1000.
      return a / (volumeOf(term.chemistry[static_cast<std::size_t>(participant)]) * kLitresPerCubicMetre);
    case FactorRule::Uptake:
      // The reciprocal of the Release formula for the same volume. It takes the volume from the
      // kind's side, not from the participant's chemistry.
      return volumeOfSide(kind.volumeSide) * kLitresPerCubicMetre / a;
    case FactorRule::UptakeContact:
      return volumeOfSide(kind.volumeSide) * kLitresPerCubicMetre / contactArea();
    case FactorRule::AreaOverProduct1Element:
      // The two product rules look at the elements stored with the term, which
      // addSharedDecaySplitTerm sets. If the product stays on this membrane, the ratio is 1.
      return a / term.product1Element->area;
    case FactorRule::AreaOverProduct2Element:
      return a / term.product2Element->area;
    case FactorRule::InverseVolume:
      // Unlike Release this uses neither the area nor the litre conversion, so the result is per
      // cubic metre.
      return 1.0 / volumeOf(term.chemistry[static_cast<std::size_t>(participant)]);
  }
  return 1.0;
}

// Finds the chemistry that a participant's index refers to. The result is untyped, because places
// may be membranes or volumes; whoever casts it back has to go by the place in the kind table.
void* MembraneChemistry::chemistryOfPlace(TermPlace place, const TermLinks& links, int participant) const {
  switch (place) {
    case TermPlace::Own:
      // A participant on this membrane is marked by null and not by a pointer to this chemistry.
      return nullptr;
    case TermPlace::Inner:
      // The volume must already have its chemistry when the term is added, because the pointer is
      // stored in the term and not looked up again by the geometry update.
      return owner->innerElement->chemistry();
    case TermPlace::Outer:
      return owner->outerElement->chemistry();
    // A contact element takes precedence over an explicitly given chemistry, so an adder that
    // fills links.chemistries for this place has to leave contactElement unset.
    case TermPlace::Contact:
      // The diffusion builder names the contact chemistry itself.
      return links.contactElement != nullptr ? links.contactElement->chemistry()
                                             : links.chemistries[static_cast<std::size_t>(participant)];
    // These neighbours cannot be derived from the owner, so the adder has to supply them under the
    // participant's own number.
    case TermPlace::VolumePartner:
    case TermPlace::MembraneNeighbour:
    case TermPlace::ContactNeighbour:
    case TermPlace::PoreVolume:
      return links.chemistries[static_cast<std::size_t>(participant)];
  }
  return nullptr;
}

// --- the one append every adder goes through ---

void MembraneChemistry::appendTerm(TermKindId kindId, const std::array<SpeciesNode*, 3>& nodes,
                                   const std::vector<int>& indices, const TermLinks& links, double rate) {
  // The steps depend on each other. Places and held tests come first, then the possible change to
  // the held twin, and only then the factors and the scaled rate, which must follow the final
  // kind. The indices must be listed in the order of the kind's participants, with at least one
  // entry for each.
  const TermKind* kind = &termKind(kindId);
  Term term;
  term.rate = rate;
  term.contactElement = links.contactElement;
  term.product1Element = links.product1Element;
  term.product2Element = links.product2Element;
  term.twoDimensionalRate = links.twoDimensionalRate;
  term.innerLeaflet = links.innerLeaflet;
  term.rule = links.rule;

  // Kept apart from the term because the held state is needed twice: to choose the kind and later
  // to set the factors to zero.
  std::array<bool, kMaxTermParticipants> held{};
  bool anyHeld = false;
  for (int p = 0; p < kind->participantCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const TermParticipant& role = kind->participants[i];
    term.index[i] = indices[i];
    term.chemistry[i] = chemistryOfPlace(role.place, links, p);
    // The role picks one of the three nodes, so several participants can share a node, such as a
    // complex seen from both sides of a contact. A null node is acceptable only where the held
    // test does not look at it.
    SpeciesNode* node = nodes[static_cast<std::size_t>(role.node)];
    switch (role.held) {
      case HeldTest::Never:
      // Nothing is decided here for this test; the participant keeps its geometric factor and the
      // term stays in its normal list.
      case HeldTest::ConcentrationRule:
        break;
      case HeldTest::NodeHeld:
        held[i] = node->held != 0;
        break;
      case HeldTest::VolumeRule:
        // The chemistry was set a few lines above and is needed now, so that assignment has to
        // stay before this switch. The cast requires a participant whose place is a volume.
        held[i] = static_cast<VolumeChemistry*>(term.chemistry[i])->hasConcentrationRule(node);
        break;
    }
    anyHeld = anyHeld || held[i];
  }
  // One held participant is enough to move the whole term. A kind that names itself as its twin
  // stays where it is. The held flags were found with the first kind's participants, so a twin
  // must list the same participants in the same order.
  if (anyHeld && kind->heldTwin != kindId) {
    kindId = kind->heldTwin;
    kind = &termKind(kindId);
  }
  for (int p = 0; p < kind->participantCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    // A zero factor removes the term's effect on a held participant while the others still change.
    // Kinds without factors get 1.0 throughout, even for held participants.
    term.factor[i] = !kind->hasFactors ? 1.0 : held[i] ? 0.0 : geometricFactor(*kind, p, term);
  }
  // This comes after the links were copied, since the conversion reads the two-dimensional flag
  // from the term.
  if (kind->usesScaledRate) term.scaledRate = scaledRateOf(*kind, term);
  // A plain local transformation keeps no rule.
  if (kindId == TermKindId::LocalTransform) term.rule = nullptr;
  // The term goes into the list of the final kind, which may be the held twin, and is counted once
  // either way.
  terms(kindId).append(term);
  countTerm();
}

// --- adders ---

void MembraneChemistry::addLocalDecayTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                          SpeciesNode* product2Node, int source, int product1, int product2,
                                          double rate) {
  // The adders list their indices in the order of the kind's participants and their nodes as
  // source, first product and second product. This kind involves no other element, so the links
  // stay empty.
  appendTerm(TermKindId::LocalDecay, {sourceNode, product1Node, product2Node}, {source, product1, product2}, {},
             rate);
}

void MembraneChemistry::addDecayInnerOwnTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                             SpeciesNode* product2Node, int source, int product1, int product2,
                                             double rate) {
  // product1 is an index in the inner volume's chemistry, while source and product2 are slots of
  // this membrane. The owner must have an inner element, whose chemistry is looked up during the
  // append.
  appendTerm(TermKindId::DecayInnerOwn, {sourceNode, product1Node, product2Node}, {source, product1, product2}, {},
             rate);
}

void MembraneChemistry::addDecayOwnInnerTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                             SpeciesNode* product2Node, int source, int product1, int product2,
                                             double rate) {
  // The mirrored case: the first product stays on the membrane and product2 indexes the inner
  // volume. The separate kind preserves which product came first.
  appendTerm(TermKindId::DecayOwnInner, {sourceNode, product1Node, product2Node}, {source, product1, product2}, {},
             rate);
}

void MembraneChemistry::addDecayOuterOwnTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                             SpeciesNode* product2Node, int source, int product1, int product2,
                                             double rate) {
  // As with the inner variant, but product1 indexes the outer volume, so the owner needs an outer
  // element.
  appendTerm(TermKindId::DecayOuterOwn, {sourceNode, product1Node, product2Node}, {source, product1, product2}, {},
             rate);
}

void MembraneChemistry::addDecayOwnOuterTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                             SpeciesNode* product2Node, int source, int product1, int product2,
                                             double rate) {
  appendTerm(TermKindId::DecayOwnOuter, {sourceNode, product1Node, product2Node}, {source, product1, product2}, {},
             rate);
}

void MembraneChemistry::addSharedDecayVolumeSharedTerm(SpeciesNode* sourceNode, SpeciesNode* releasedNode,
                                                       SpeciesNode* keptNode, int source, int sourceContact,
                                                       MembraneElement* contactElement, int released,
                                                       VolumeElement* volumeElement, int kept, int keptContact,
                                                       double rate) {
  TermLinks links;
  links.contactElement = contactElement;
  // Any volume that is not the inner element is taken as the outer one, so the caller must pass
  // one of the owner's two volumes.
  const TermKindId kind = volumeElement == owner->innerElement ? TermKindId::SharedDecayInnerShared
                                                                : TermKindId::SharedDecayOuterShared;
  // The released product is named first among the nodes but the membrane slots come in pairs, own
  // slot before contact slot, for the source and for the kept product.
  appendTerm(kind, {sourceNode, releasedNode, keptNode}, {source, sourceContact, released, kept, keptContact}, links,
             rate);
}

void MembraneChemistry::addSharedDecaySharedVolumeTerm(SpeciesNode* sourceNode, SpeciesNode* keptNode,
                                                       SpeciesNode* releasedNode, int source, int sourceContact,
                                                       MembraneElement* contactElement, int released,
                                                       VolumeElement* volumeElement, int kept, int keptContact,
                                                       double rate) {
  TermLinks links;
  links.contactElement = contactElement;
  const TermKindId kind = volumeElement == owner->innerElement ? TermKindId::SharedDecaySharedInner
                                                                : TermKindId::SharedDecaySharedOuter;
  // Only the nodes change places compared with the method above; the indices keep the order
  // source, sourceContact, released, kept, keptContact. Mind the parameters as well: keptNode
  // comes before releasedNode, yet released comes before kept.
  appendTerm(kind, {sourceNode, keptNode, releasedNode}, {source, sourceContact, released, kept, keptContact}, links,
             rate);
}

void MembraneChemistry::addSharedDecaySplitTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                                SpeciesNode* product2Node, int source, int sourceContact,
                                                MembraneElement* contactElement, int product1,
                                                MembraneElement* product1Element, int product2,
                                                MembraneElement* product2Element, double rate) {
  TermLinks links;
  links.contactElement = contactElement;
  links.product1Element = product1Element;
  links.product2Element = product2Element;
  // The indices are arranged so that the own product precedes the contact product in both kinds.
  // If product1 lies on the contact, its index moves behind product2; for source 1, sourceContact
  // 2, product1 7 and product2 8 the list is 1, 2, 8, 7. The nodes and product elements are not
  // swapped, so they still follow the order of the reaction.
  if (product1Element == owner)
    appendTerm(TermKindId::SharedDecayOwnContact, {sourceNode, product1Node, product2Node},
               {source, sourceContact, product1, product2}, links, rate);
  else
    appendTerm(TermKindId::SharedDecayContactOwn, {sourceNode, product1Node, product2Node},
               {source, sourceContact, product2, product1}, links, rate);
}

void MembraneChemistry::addSharedDecaySharedSharedTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                                       SpeciesNode* product2Node, int source, int sourceContact,
                                                       MembraneElement* contactElement, int product1,
                                                       int product1Contact, int product2, int product2Contact,
                                                       double rate) {
  TermLinks links;
  links.contactElement = contactElement;
  // Each of the three complexes spans the contact and so has two slots, one in each membrane's
  // chemistry, which makes six participants.
  appendTerm(TermKindId::SharedDecaySharedShared, {sourceNode, product1Node, product2Node},
             {source, sourceContact, product1, product1Contact, product2, product2Contact}, links, rate);
}

// The common path of the four decays in which one product remains shared and the other lies on a
// single membrane. The kind tells both where the single product is and whether it is the first or
// the second product.
void MembraneChemistry::addSharedDecayWithSingle(TermKindId kind, SpeciesNode* sourceNode,
                                                 SpeciesNode* product1Node, SpeciesNode* product2Node, int source,
                                                 int sourceContact, MembraneElement* contactElement, int single,
                                                 int shared, int sharedContact, double rate) {
  TermLinks links;
  links.contactElement = contactElement;
  // The single product goes last although it is the first index parameter. Passing the parameters
  // in their own order would put its index in a place meant for a shared slot.
  appendTerm(kind, {sourceNode, product1Node, product2Node}, {source, sourceContact, shared, sharedContact, single},
             links, rate);
}

void MembraneChemistry::addSharedDecayOwnSharedTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                                    SpeciesNode* product2Node, int source, int sourceContact,
                                                    MembraneElement* contactElement, int single, int shared,
                                                    int sharedContact, double rate) {
  // The single product is the first one here and sits on this membrane, so product1Node belongs to
  // single and product2Node to shared.
  addSharedDecayWithSingle(TermKindId::SharedDecayOwnShared, sourceNode, product1Node, product2Node, source,
                           sourceContact, contactElement, single, shared, sharedContact, rate);
}

void MembraneChemistry::addSharedDecaySharedOwnTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                                    SpeciesNode* product2Node, int source, int sourceContact,
                                                    MembraneElement* contactElement, int single, int shared,
                                                    int sharedContact, double rate) {
  // The single product is now the second, so product2Node belongs to single; the index parameters
  // nevertheless keep single before shared.
  addSharedDecayWithSingle(TermKindId::SharedDecaySharedOwn, sourceNode, product1Node, product2Node, source,
                           sourceContact, contactElement, single, shared, sharedContact, rate);
}

void MembraneChemistry::addSharedDecayContactSharedTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                                        SpeciesNode* product2Node, int source, int sourceContact,
                                                        MembraneElement* contactElement, int single, int shared,
                                                        int sharedContact, double rate) {
  // single is a slot of the contact's chemistry in this kind, not of this membrane.
  addSharedDecayWithSingle(TermKindId::SharedDecayContactShared, sourceNode, product1Node, product2Node, source,
                           sourceContact, contactElement, single, shared, sharedContact, rate);
}

void MembraneChemistry::addSharedDecaySharedContactTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                                        SpeciesNode* product2Node, int source, int sourceContact,
                                                        MembraneElement* contactElement, int single, int shared,
                                                        int sharedContact, double rate) {
  addSharedDecayWithSingle(TermKindId::SharedDecaySharedContact, sourceNode, product1Node, product2Node, source,
                           sourceContact, contactElement, single, shared, sharedContact, rate);
}

void MembraneChemistry::addLocalBindingTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                            SpeciesNode* productNode, int source, int partner, int product,
                                            double rate, int twoDimensionalRate) {
  TermLinks links;
  // The flag has to reach the term because both bindingK and scaledRateOf choose their constants
  // by it.
  links.twoDimensionalRate = twoDimensionalRate;
  appendTerm(TermKindId::LocalBinding, {sourceNode, partnerNode, productNode}, {source, partner, product}, links,
             rate);
}

void MembraneChemistry::addBindingOwnSharedTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                                SpeciesNode* productNode, int source, int partner,
                                                int partnerContact, MembraneElement* contactElement, int product,
                                                int productContact, double rate, bool innerLeaflet,
                                                int twoDimensionalRate) {
  TermLinks links;
  links.contactElement = contactElement;
  // The leaflet has no influence on the factors computed here; it is kept with the term, and
  // reactionReport uses it for the multiplier of the displayed rate.
  links.innerLeaflet = innerLeaflet;
  links.twoDimensionalRate = twoDimensionalRate;
  appendTerm(TermKindId::BindingOwnShared, {sourceNode, partnerNode, productNode},
             {source, partner, partnerContact, product, productContact}, links, rate);
}

void MembraneChemistry::addBindingSharedOwnTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                                SpeciesNode* productNode, int source, int sourceContact,
                                                MembraneElement* contactElement, int partner, int product,
                                                int productContact, double rate, bool innerLeaflet,
                                                int twoDimensionalRate) {
  TermLinks links;
  links.contactElement = contactElement;
  links.innerLeaflet = innerLeaflet;
  links.twoDimensionalRate = twoDimensionalRate;
  // Here the source has two slots and the partner one, the reverse of the method above, so the
  // contact slot stands second in the list.
  appendTerm(TermKindId::BindingSharedOwn, {sourceNode, partnerNode, productNode},
             {source, sourceContact, partner, product, productContact}, links, rate);
}

void MembraneChemistry::addBindingSharedSharedTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                                   SpeciesNode* productNode, int source, int sourceContact,
                                                   MembraneElement* contactElement, int partner, int partnerContact,
                                                   int product, int productContact, double rate, bool innerLeaflet,
                                                   int twoDimensionalRate) {
  TermLinks links;
  links.contactElement = contactElement;
  links.innerLeaflet = innerLeaflet;
  links.twoDimensionalRate = twoDimensionalRate;
  appendTerm(TermKindId::BindingSharedShared, {sourceNode, partnerNode, productNode},
             {source, sourceContact, partner, partnerContact, product, productContact}, links, rate);
}

void MembraneChemistry::addBindingOwnInnerTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                               SpeciesNode* productNode, int source, int partner, int product,
                                               double rate) {
  // partner indexes the inner volume's chemistry. No flag for two-dimensional rates is offered,
  // and the links stay empty as no contact is involved.
  appendTerm(TermKindId::BindingOwnInner, {sourceNode, partnerNode, productNode}, {source, partner, product}, {},
             rate);
}

void MembraneChemistry::addBindingOwnOuterTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                               SpeciesNode* productNode, int source, int partner, int product,
                                               double rate) {
  appendTerm(TermKindId::BindingOwnOuter, {sourceNode, partnerNode, productNode}, {source, partner, product}, {},
             rate);
}

void MembraneChemistry::addBindingSharedInnerTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                                  SpeciesNode* productNode, int source, int sourceContact,
                                                  MembraneElement* contactElement, int partner, int product,
                                                  int productContact, double rate) {
  TermLinks links;
  links.contactElement = contactElement;
  // The source and the product each have a slot on both membranes, while the partner in the inner
  // volume has only one index.
  appendTerm(TermKindId::BindingSharedInner, {sourceNode, partnerNode, productNode},
             {source, sourceContact, partner, product, productContact}, links, rate);
}

void MembraneChemistry::addBindingSharedOuterTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                                  SpeciesNode* productNode, int source, int sourceContact,
                                                  MembraneElement* contactElement, int partner, int product,
                                                  int productContact, double rate) {
  TermLinks links;
  links.contactElement = contactElement;
  appendTerm(TermKindId::BindingSharedOuter, {sourceNode, partnerNode, productNode},
             {source, sourceContact, partner, product, productContact}, links, rate);
}

void MembraneChemistry::addBindingOwnContactTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                                 SpeciesNode* productNode, int source, int partnerContact,
                                                 MembraneElement* contactElement, int product, int productContact,
                                                 double rate, int twoDimensionalRate) {
  TermLinks links;
  links.contactElement = contactElement;
  links.twoDimensionalRate = twoDimensionalRate;
  // The partner lies wholly on the contact membrane, so its only index belongs to the contact's
  // chemistry, and the product spans both membranes.
  appendTerm(TermKindId::BindingOwnContact, {sourceNode, partnerNode, productNode},
             {source, partnerContact, product, productContact}, links, rate);
}

void MembraneChemistry::addBindingSharedContactTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode,
                                                    SpeciesNode* productNode, int source, int sourceContact,
                                                    MembraneElement* contactElement, int partnerContact, int product,
                                                    int productContact, double rate, int twoDimensionalRate) {
  TermLinks links;
  links.contactElement = contactElement;
  links.twoDimensionalRate = twoDimensionalRate;
  appendTerm(TermKindId::BindingSharedContact, {sourceNode, partnerNode, productNode},
             {source, sourceContact, partnerContact, product, productContact}, links, rate);
}

// A contact element decides between the two kinds. Without one, sourceContact and productContact
// are ignored. The rule is passed on in both cases, but appendTerm clears it for a term that ends
// up in the plain local list.
void MembraneChemistry::addTransformTerm(SpeciesNode* sourceNode, SpeciesNode* productNode, int source,
                                         MembraneElement* contactElement, int sourceContact, int product,
                                         int productContact, double rate, const void* rule) {
  TermLinks links;
  links.rule = rule;
  if (contactElement != nullptr) {
    links.contactElement = contactElement;
    // A transformation has no third complex, so the last node is null and no participant of these
    // kinds may refer to it.
    appendTerm(TermKindId::SharedTransform, {sourceNode, productNode, nullptr},
               {source, sourceContact, product, productContact}, links, rate);
  } else {
    appendTerm(TermKindId::LocalTransform, {sourceNode, productNode, nullptr}, {source, product}, links, rate);
  }
}

void MembraneChemistry::addLateralDiffusionTerm(int own, int neighbour, MembraneChemistry* neighbourChemistry,
                                                double rate) {
  TermLinks links;
  // Entry 1 belongs to participant 1, the neighbour. The position in chemistries has to equal the
  // participant's position in the index list, because chemistryOfPlace looks it up by that number.
  links.chemistries[1] = neighbourChemistry;
  // No nodes are passed, so this kind works only with held tests that do not read a node.
  appendTerm(TermKindId::LateralDiffusion, {nullptr, nullptr, nullptr}, {own, neighbour}, links, rate);
}

void MembraneChemistry::addPoreTransportTerm(SpeciesNode* node, int from, VolumeChemistry* fromChemistry, int to,
                                             VolumeChemistry* toChemistry, double rate) {
  TermLinks links;
  // Both ends are volumes and neither is derived from the owner, so both entries have to be
  // filled. The same species sits on either side, hence one node for all three roles.
  links.chemistries[0] = fromChemistry;
  links.chemistries[1] = toChemistry;
  appendTerm(TermKindId::PoreTransport, {node, node, node}, {from, to}, links, rate);
}

void MembraneChemistry::addSharedDiffusionTerm(int own, int neighbour, int contact, int contactNeighbour,
                                               MembraneChemistry* neighbourChemistry,
                                               MembraneChemistry* contactChemistry,
                                               MembraneChemistry* contactNeighbourChemistry, double rate) {
  // The contact is given as a chemistry and contactElement is left alone, so chemistryOfPlace
  // falls back to the entry for participant 2.
  TermLinks links;
  links.chemistries[1] = neighbourChemistry;
  links.chemistries[2] = contactChemistry;
  links.chemistries[3] = contactNeighbourChemistry;
  appendTerm(TermKindId::SharedDiffusion, {nullptr, nullptr, nullptr}, {own, neighbour, contact, contactNeighbour},
             links, rate);
}

// --- geometry ---

void MembraneChemistry::updateGeometryFactors(bool keepConcentrations) {
  // Keeps the number of molecules constant while the area changes: growing from 2 to 4 turns a
  // concentration of 10 into 5. A zero area is excluded because of the division. previousArea must
  // hold the area the concentrations refer to; it is not updated here, so a second call would
  // scale again.
  if (!keepConcentrations && owner->area > 0.0) {
    const double scale = owner->previousArea / owner->area;
    for (double& value : concentrations) value *= scale;
  }
  for (TermList& list : termLists_) {
    const TermKind& kind = list.kind();
    // Without factors every entry is a plain 1.0 that does not depend on the geometry, so the list
    // can be skipped.
    if (!kind.hasFactors) continue;
    for (int e = 0; e < list.count(); ++e) {
      Term& term = list[e];
      for (int p = 0; p < kind.participantCount; ++p) {
        double& factor = term.factor[static_cast<std::size_t>(p)];
        // A held participant's 0 stays 0.
        if (factor != 0.0 && isGeometric(kind.participants[static_cast<std::size_t>(p)].factor))
          factor = geometricFactor(kind, p, term);
      }
      // This conversion contains the area and the volume, so it has to be renewed together with
      // the factors. If the area doubles at constant volume, the scaled rate doubles and the
      // Uptake factor halves; renewing only one of them would change the effective rate.
      if (kind.conversion == BindingConversion::Volume) term.scaledRate = scaledRateOf(kind, term);
    }
  }
}

}  // namespace Tessura
