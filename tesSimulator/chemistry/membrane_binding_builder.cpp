// Bindings of the membrane reaction-term builder: which compartment the
// reactant's site faces, and partners in this chemistry, in the inner and
// outer volume element and on contact elements across the outer gap.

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
// Converts an int index for the vectors. The value must not be negative: -1, used here for "none",
// would become a huge index.
std::size_t at(int i) { return static_cast<std::size_t>(i); }
constexpr int kCis = 2;
constexpr int kTrans = 3;

int siteLocation(const MoleculeComplex* complex, int molecule, int component) {
  return complex->molecules[at(molecule)]->mcp[component]->location;
}
bool spansAt(const MoleculeComplex* complex, int molecule) {
  return complex->locations[at(molecule)] == ComplexLocation::Spanning;
}

// Builds the product's codes by sending reactant molecule i to position map[i] and partner
// molecule j to partnerMap[j]. With reactant {7, 7}, map {0, 2}, partner {9} and partnerMap {1}
// the row is {7, 9, 7}. A position that neither map names stays -1, so together the maps have to
// cover the whole product.
std::vector<int> bindingProductRow(const BindingSynth& rule, const std::vector<int>& reactant,
                                   const std::vector<int>& partner, int productCount) {
  std::vector<int> row(at(productCount), -1);
  for (std::size_t i = 0; i < reactant.size(); ++i) row[at(rule.map[i])] = reactant[i];
  for (std::size_t j = 0; j < partner.size(); ++j) row[at(rule.partnerMap[j])] = partner[j];
  return row;
}

// Same layout as bindingProductRow, but a partner from a volume has no row of its own: all its
// molecules take the one code of that volume element.
std::vector<int> volumeBindingProductRow(const BindingSynth& rule, const std::vector<int>& reactant,
                                         int partnerCount, int code, int productCount) {
  std::vector<int> row(at(productCount), -1);
  for (std::size_t i = 0; i < reactant.size(); ++i) row[at(rule.map[i])] = reactant[i];
  for (int j = 0; j < partnerCount; ++j) row[at(rule.partnerMap[at(j)])] = code;
  return row;
}

// The codes at the product positions of the two site molecules.
bool sitesTogether(const BindingSynth& rule, const std::vector<int>& product) {
  return product[at(rule.map[at(rule.molecule)])] == product[at(rule.partnerMap[at(rule.partnerMolecule)])];
}
}  // namespace

// Works in two stages. First it admits or rejects the row by the element where the site's molecule
// sits, then it replaces s by the element the site faces. From there on s is a facing code,
// compared with the partners' facing codes, and no longer says where the molecule sits.
void MembraneReactionBuilder::handleBinding(const Reactant& reactant, const SpeciesTerm& binding) {
  const auto& rule = *static_cast<const BindingSynth*>(binding.source);
  const MoleculeComplex* complex = reactant.node->complex;
  const bool hasOuter = outer_ != -1;
  int s = reactant.codes[at(rule.molecule)];

  // Admission: the site sits here, in a volume next to it, or on a contact partner.
  MembraneElement* siteContact = nullptr;
  if (s != own_ && s != inner_) {
    if (!hasOuter) return;
    if (s != outer_) {
      siteContact = contactWithCode(s);
      if (siteContact == nullptr) return;
    }
  }
  // Exposure: the compartment the site faces.
  bool innerLeaflet = false;
  // A complex that does not cross the membrane faces one side as a whole, so its flags override
  // the molecule's own code. In a crossing complex only a spanning molecule needs translating; any
  // other molecule already carries the code of the place where it sits.
  if (!complex->transMembrane) {
    if (complex->outerMembrane) {
      if (!hasOuter) return;
      s = outer_;
    }
    if (complex->innerMembrane) {
      s = inner_;
      innerLeaflet = true;
    }
  } else if (spansAt(complex, rule.molecule)) {
    // A spanning molecule with an outside site faces the outer element whether it sits here or on
    // a contact partner. With any other site location it faces the inside of the element that
    // holds it, which for a contact partner is that partner's inner element and not this one's.
    if (siteLocation(complex, rule.molecule, rule.component) == ModelCode::LocationOutsideMembrane) {
      if (!hasOuter) return;
      s = outer_;
    } else if (s == own_) {
      s = inner_;
    } else if (siteContact != nullptr && s == siteContact->id) {
      s = siteContact->innerElement->id;
    }
  }

  bindMembranePartners(reactant, binding, s, innerLeaflet);
  // The original code is needed again because an innerMembrane complex gets s == inner_ even when
  // its site molecule sits on a contact partner. Without this second test such a site would bind
  // molecules from this element's inner volume.
  const int siteCode = reactant.codes[at(rule.molecule)];
  if (s == inner_ && (siteCode == own_ || siteCode == inner_))
    bindVolumePartner(reactant, binding, owner_.innerElement, binding.rate);
  if (hasOuter && s == outer_) {
    // A shared reactant enters the outer volume binding with half the rate, for example 2 instead
    // of 4. bindAcrossGap gets the undivided rate through the binding and does its own division.
    bindVolumePartner(reactant, binding, owner_.outerElement,
                      reactant.shared() ? binding.rate * 0.5 : binding.rate);
    bindAcrossGap(reactant, binding, s);
  }
}

// Pairs the reactant row with each row of the partner species in this element's chemistry whose
// site faces the same element s. For each pair it finds the slots of partner and product, on the
// contact side too where one is involved, and adds one term of the kind that fits who is shared.
void MembraneReactionBuilder::bindMembranePartners(const Reactant& reactant, const SpeciesTerm& binding, int s,
                                                   bool innerLeaflet) {
  const auto& rule = *static_cast<const BindingSynth*>(binding.source);
  SpeciesNode* partner = binding.first;
  SpeciesNode* product = binding.second;
  const MoleculeComplex* partnerComplex = partner->complex;
  const bool hasOuter = outer_ != -1;
  const int position = chem_.findInstance(partner);
  if (position < 0) return;
  const bool partnerSpans = partnerComplex->transMembrane && spansAt(partnerComplex, rule.partnerMolecule);
  const bool partnerSiteOutside =
      siteLocation(partnerComplex, rule.partnerMolecule, rule.partnerComponent) == ModelCode::LocationOutsideMembrane;

  // The instance is indexed afresh at each use instead of being held by reference, because placing
  // products can add instances to the same vector and move its storage. The row count is read
  // again on each pass, so rows added to this instance during the loop are visited as well.
  for (int q = 0; q < chem_.instances[at(position)].rowCount(); ++q) {
    if (chem_.instances[at(position)].isFreeRow(q)) continue;
    // A copy: placements below may move this instance's rows.
    const std::vector<int> codes = chem_.instances[at(position)].positionRows[at(q)];
    const int partnerSlot = chem_.instances[at(position)].concIndex[at(q)];
    int t = codes[at(rule.partnerMolecule)];
    // Translates the partner's site molecule into the element it faces, as handleBinding does for
    // the reactant. A row that needs an outer element is passed over when there is none. A
    // spanning partner molecule held by another element is kept only if its site is outside, since
    // then it faces the common gap.
    if (!partnerComplex->transMembrane) {
      if (partnerComplex->outerMembrane) {
        if (!hasOuter) continue;
        t = outer_;
      }
      if (partnerComplex->innerMembrane) t = inner_;
    } else if (partnerSpans) {
      if (partnerSiteOutside && !hasOuter) continue;
      if (t == own_)
        t = partnerSiteOutside ? outer_ : inner_;
      else if (partnerSiteOutside)
        t = outer_;
      else
        continue;
    }
    if (t != s) continue;

    // A code foreign to this element marks a partner row that reaches over to a contact. The
    // contact is recognised by its own id or by that of its inner element, as the molecule may sit
    // in either.
    const int foreign = firstForeignCode(codes);
    MembraneElement* partnerContact = nullptr;
    if (foreign != -1)
      for (const ContactPartner& c : owner_.contactPartners)
        if (c.partner->id == foreign || c.partner->innerElement->id == foreign) {
          partnerContact = c.partner;
          break;
        }
    // Two shared complexes can join only if they reach to the same contact element; otherwise the
    // product would extend over three membrane elements, while a term names one contact.
    if (reactant.shared() && partnerContact != nullptr && partnerContact != reactant.contact) continue;
    // A shared complex is kept in both chemistries under the same codes, so the term needs the
    // partner's slot on the contact side as well as the one here.
    const int partnerContactSlot =
        partnerContact != nullptr ? place(chemistryOf(partnerContact), partner, codes, false) : -1;

    // The divisor starts at 1 for a species binding itself and at 2 for two different species, and
    // grows by 1 for each shared participant unless the site is in the inner leaflet. A rate of 12
    // between different species that are both shared becomes 12 / 4 = 3, or 12 / 2 = 6 in the
    // inner leaflet.
    int divisor = partner == reactant.node ? 1 : 2;
    if (reactant.shared() && !innerLeaflet) ++divisor;
    if (partnerContact != nullptr && !innerLeaflet) ++divisor;
    const double rate = binding.rate / divisor;

    ensureInstance(product);
    const std::vector<int> productRow = bindingProductRow(rule, reactant.codes, codes, product->moleculeCount);
    const bool together = sitesTogether(rule, productRow);
    // A cis binding wants both site molecules on the same element, a trans binding wants them on
    // different ones. Sites facing the inner volume are exempt from the cis test, because there
    // one molecule may carry the inner element's code and the other this element's.
    if (rule.orientation == kCis && s != inner_ && !together) continue;
    if (rule.orientation == kTrans && together) continue;
    const int productSlot = place(chem_, product, productRow, false);
    // If both participants are shared, the check above has already made their contacts equal, so
    // taking the partner's first loses nothing.
    MembraneElement* productContact = partnerContact != nullptr ? partnerContact : reactant.contact;
    const int productContactSlot =
        productContact != nullptr ? place(chemistryOf(productContact), product, productRow, false) : -1;

    const int c = reactant.slot;
    if (!reactant.shared() && partnerContact == nullptr)
      chem_.addLocalBindingTerm(reactant.node, partner, product, c, partnerSlot, productSlot, rate,
                                rule.twoDimensional);
    else if (!reactant.shared())
      chem_.addBindingOwnSharedTerm(reactant.node, partner, product, c, partnerSlot, partnerContactSlot,
                                    partnerContact, productSlot, productContactSlot, rate, innerLeaflet,
                                    rule.twoDimensional);
    else if (partnerContact == nullptr)
      chem_.addBindingSharedOwnTerm(reactant.node, partner, product, c, reactant.sourceContact, reactant.contact,
                                    partnerSlot, productSlot, productContactSlot, rate, innerLeaflet,
                                    rule.twoDimensional);
    else
      chem_.addBindingSharedSharedTerm(reactant.node, partner, product, c, reactant.sourceContact, reactant.contact,
                                       partnerSlot, partnerContactSlot, productSlot, productContactSlot, rate,
                                       innerLeaflet, rule.twoDimensional);
  }
}

// Adds the single term for a partner dissolved in the given volume element. No loop over rows is
// needed, since a species has one concentration index per volume element. Orientation is not
// tested here. The element must not be null, which is why the outer one is passed only when it
// exists.
void MembraneReactionBuilder::bindVolumePartner(const Reactant& reactant, const SpeciesTerm& binding,
                                                VolumeElement* element, double rate) {
  const auto& rule = *static_cast<const BindingSynth*>(binding.source);
  SpeciesNode* partner = binding.first;
  SpeciesNode* product = binding.second;
  if (element->chemistry() == nullptr) return;
  // A negative position means that the partner species is absent from this volume, so there is
  // nothing to bind yet.
  const int position = partner->localIndexAt(element->slot);
  if (position < 0) return;
  const int partnerIndex = element->chemistry()->instances[at(position)].concIndex;
  const std::vector<int> productRow =
      volumeBindingProductRow(rule, reactant.codes, partner->moleculeCount, element->id, product->moleculeCount);
  const int productSlot = place(chem_, product, productRow, false);
  const bool inner = element == owner_.innerElement;
  if (!reactant.shared()) {
    if (inner)
      chem_.addBindingOwnInnerTerm(reactant.node, partner, product, reactant.slot, partnerIndex, productSlot, rate);
    else
      chem_.addBindingOwnOuterTerm(reactant.node, partner, product, reactant.slot, partnerIndex, productSlot, rate);
    return;
  }
  // The product of a shared reactant is itself shared, so the same row also gets a slot in the
  // contact's chemistry.
  const int productContactSlot = place(chemistryOf(reactant.contact), product, productRow, false);
  if (inner)
    chem_.addBindingSharedInnerTerm(reactant.node, partner, product, reactant.slot, reactant.sourceContact,
                                    reactant.contact, partnerIndex, productSlot, productContactSlot, rate);
  else
    chem_.addBindingSharedOuterTerm(reactant.node, partner, product, reactant.slot, reactant.sourceContact,
                                    reactant.contact, partnerIndex, productSlot, productContactSlot, rate);
}

// Looks for partners that live in the chemistry of a contact element and face the gap between the
// two membranes. The product then extends over both elements and receives a slot on each side.
void MembraneReactionBuilder::bindAcrossGap(const Reactant& reactant, const SpeciesTerm& binding, int s) {
  const auto& rule = *static_cast<const BindingSynth*>(binding.source);
  SpeciesNode* partner = binding.first;
  SpeciesNode* product = binding.second;
  const MoleculeComplex* partnerComplex = partner->complex;
  // A partner whose site faces its cell's inside cannot reach across the gap.
  if (!partnerComplex->transMembrane && partnerComplex->innerMembrane) return;
  // Only a spanning molecule is judged by its site's location here. Other molecules of a crossing
  // complex pass and are judged row by row from their code.
  const bool insideSite =
      partnerComplex->transMembrane && spansAt(partnerComplex, rule.partnerMolecule) &&
      siteLocation(partnerComplex, rule.partnerMolecule, rule.partnerComponent) == ModelCode::LocationInsideMembrane;
  if (insideSite) return;
  // With a rate of 6 an own reactant gets 3 and a shared one gets 2.
  const double rate = reactant.shared() ? binding.rate / 3.0 : binding.rate / 2.0;

  for (std::size_t p = 0; p < owner_.contactPartners.size(); ++p) {
    MembraneElement* contact = owner_.contactPartners[p].partner;
    // Cis sites must end up on one element, so across the gap a cis binding is possible only with
    // the contact that the reactant already reaches. Trans bindings may try each contact.
    if (!(contact->id == reactant.foreign && reactant.hasForeign) && rule.orientation == kCis) continue;
    if (contact->chemistry() == nullptr) continue;
    MembraneChemistry& theirs = *contact->chemistry();
    const int position = theirs.findInstance(partner);
    if (position < 0) continue;
    for (int q = 0; q < theirs.instances[at(position)].rowCount(); ++q) {
      if (theirs.instances[at(position)].isFreeRow(q)) continue;
      const std::vector<int> codes = theirs.instances[at(position)].positionRows[at(q)];
      const int partnerContactSlot = theirs.instances[at(position)].concIndex[at(q)];
      // A partner row that names this element is a shared one, and bindMembranePartners deals with
      // those through this element's own chemistry. Taking it here as well would count the pair
      // twice.
      bool touchesOwn = false;
      for (int code : codes) touchesOwn = touchesOwn || code == own_;
      if (touchesOwn) continue;
      // The partner's site molecule has to sit in the outer element that the reactant faces or on
      // the contact membrane itself; one in the contact's inner volume is out of reach.
      const int t = codes[at(rule.partnerMolecule)];
      if (t != s && t != contact->id) continue;
      ensureInstance(product);
      const std::vector<int> productRow = bindingProductRow(rule, reactant.codes, codes, product->moleculeCount);
      const bool together = sitesTogether(rule, productRow);
      // Unlike in bindMembranePartners there is no exemption for the inner side, because this
      // method is called only for sites that face the outer element.
      if ((rule.orientation == kCis && !together) || (rule.orientation == kTrans && together)) continue;
      const int productSlot = place(chem_, product, productRow, false);
      const int productContactSlot = place(theirs, product, productRow, false);
      if (!reactant.shared())
        chem_.addBindingOwnContactTerm(reactant.node, partner, product, reactant.slot, partnerContactSlot, contact,
                                       productSlot, productContactSlot, rate, rule.twoDimensional);
      else
        chem_.addBindingSharedContactTerm(reactant.node, partner, product, reactant.slot, reactant.sourceContact,
                                          reactant.contact, partnerContactSlot, productSlot, productContactSlot, rate,
                                          rule.twoDimensional);
    }
  }
}

}  // namespace Tessura
