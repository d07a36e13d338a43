// The text reports of a membrane chemistry: one line per row, with where
// each molecule sits, concentrations shown per square micron.

#include "tesSimulator/chemistry/complex_description.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/chemistry/volume_chemistry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>

namespace Tessura {

namespace {
// Carries its own leading newline, so the report can append it straight after other text and the
// stars still start on a fresh line.
const QString kRankLine = QStringLiteral("\n") + QString(88, QLatin1Char('*'));
// A value per square metre is divided by this to give the value per square micron: 5e12 per square
// metre reads as 5.
constexpr double kSquareMicronsPerSquareMetre = 1e12;

// Position codes are element ids, so a label is found by comparing the code with the ids around
// the owner. The first match wins and the owner's own leaflets are tested before the contact
// partners, so a volume that borders both membranes is labelled from the owner's side. A code that
// belongs to none of these elements gives an empty string.
QString locationLabel(const MembraneElement& owner, int code) {
  if (code == owner.id) return QStringLiteral("(on membrane)");
  if (owner.innerElement != nullptr && code == owner.innerElement->id) return QStringLiteral("(inner leaflet)");
  if (owner.outerElement != nullptr && code == owner.outerElement->id) return QStringLiteral("(outer leaflet)");
  for (const ContactPartner& contact : owner.contactPartners) {
    const MembraneElement& partner = *contact.partner;
    if (code == partner.id) return QStringLiteral("(on contact membrane)");
    if (partner.innerElement != nullptr && code == partner.innerElement->id)
      return QStringLiteral("(inner leaflet of contact membrane)");
    if (partner.outerElement != nullptr && code == partner.outerElement->id)
      return QStringLiteral("(outer leaflet of contact membrane)");
  }
  return QString();
}
}  // namespace

// Both indices must be valid, as neither is checked. The row's position codes give the label of
// molecule m through codes[m], and its concentration is reached indirectly: concIndex[row] is the
// slot in the shared concentrations vector, not the row number itself. Both reports build their
// entries with this method, so a change in wording also changes the text that reactionReport sorts
// and compares.
QString MembraneChemistry::describeRow(int instanceIndex, int row) const {
  const MembraneInstance& instance = instances[static_cast<std::size_t>(instanceIndex)];
  const std::vector<int>& codes = instance.positionRows[static_cast<std::size_t>(row)];
  const double value = concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(row)])];
  // Shown per square micron, converted with the elements' constant.
  return describeMolecules(*instance.node->complex,
                           [&](int m) { return locationLabel(*owner, codes[static_cast<std::size_t>(m)]); }) +
         QStringLiteral("}\nconcentration: ") + reportNumber(value * kAvogadroElement / kSquareMicronsPerSquareMetre) +
         QStringLiteral(" per square micron.");
}

// Builds the ranking of the rows that match the pattern and then appends the full reaction report,
// which is added even when nothing matches. The string is allocated here and the caller takes
// ownership of it.
QString* MembraneChemistry::patternReport(const QString& pattern) const {
  auto* text = new QString;
  const ComplexList* list = nullptr;
  // An empty pattern, or an element without an ODE system or network, leaves the list null; the
  // ranking is then skipped and only the reactions are reported.
  if (!pattern.isEmpty() && owner->odeSystem != nullptr && owner->odeSystem->network() != nullptr)
    list = owner->odeSystem->network()->patternList(pattern);
  std::vector<QString> descriptions;
  std::vector<double> values;
  double total = 0.0;
  if (list != nullptr) {
    for (MoleculeComplex* complex : *list) {
      // The pattern list covers the whole network, so a complex may have no species node or no
      // instance on this element. Both cases end up as a negative index and are passed over.
      const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
      const int index = node != nullptr ? node->localIndexAt(owner->slot) : -1;
      if (index < 0) continue;
      const MembraneInstance& instance = instances[static_cast<std::size_t>(index)];
      for (int r = 0; r < instance.rowCount(); ++r) {
        // A free row holds no arrangement to describe, and counting its slot would distort the
        // total behind the percentages.
        if (instance.isFreeRow(r)) continue;
        descriptions.push_back(describeRow(index, r));
        values.push_back(concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])]);
        total += values.back();
      }
    }
  }
  // With no matching row the heading is left out as well, so the report does not open with an
  // empty ranking.
  if (!values.empty()) {
    // Sorting a list of indices instead of the values keeps descriptions and values aligned,
    // because both are later read through the same index.
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort is stable, so rows with equal concentrations stay in the order in which the pattern
    // list and the row loop produced them.
    std::stable_sort(order.begin(), order.end(), [&values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    *text += kRankLine +
             QStringLiteral("\nConcentration-ranked (from low to high) complexes matching the selected complex pattern:") +
             kRankLine;
    // Percentages refer to the sum of the matching rows, not to everything on the membrane: two
    // matches with concentrations 1 and 3 are shown as 25 % and 75 %.
    for (std::size_t i : order)
      *text += QStringLiteral("\n\n") + descriptions[i] + QLatin1Char('(') + reportNumber(values[i] * 100 / total) +
               QStringLiteral(" %)");
  }
  // reactionReport hands over a new string, so it is held in a unique_ptr and released after its
  // text has been copied.
  std::unique_ptr<QString> reactions(reactionReport());
  *text += *reactions;
  return text;
}

namespace {
// The index of a term's participant by its field name in the kind.
int fieldIndex(const Term& term, const TermKind& kind, const char* field) {
  // Names are compared by content, so the field strings used in the report texts must match those
  // of the kind table exactly. A misspelt name does not fail to compile; it gives -1 here.
  for (int p = 0; p < kind.participantCount; ++p)
    if (std::strcmp(kind.participants[static_cast<std::size_t>(p)].field, field) == 0)
      return term.index[static_cast<std::size_t>(p)];
  return -1;
}

// The index counts instances of the volume's chemistry, not slots of this membrane. A missing
// element, a missing chemistry or a negative index gives an empty text instead of an access.
QString volumeComplexText(const VolumeElement* element, int index) {
  if (element == nullptr || element->chemistry() == nullptr || index < 0) return QString();
  return element->chemistry()->instances[static_cast<std::size_t>(index)].node->complex->toQString(false);
}
}  // namespace

// Numbers the occupied rows by the order of their descriptions, collects one text per reaction
// under the slot of its source, and prints the numbered complexes first and the same complexes
// with their reactions after. The caller owns the returned string.
QString* MembraneChemistry::reactionReport() const {
  // Only the first contact partner is consulted. Without one the pointer is null, and the table
  // rows marked needsContact are skipped before their texts could use it.
  const MembraneChemistry* contact =
      owner->contactPartners.empty() ? nullptr : owner->contactPartners.front().partner->chemistry();
  // These two vectors run in parallel: slots[x] is the concentration slot of the row described by
  // descriptions[x]. The sort below yields indices into both.
  std::vector<QString> descriptions;
  std::vector<int> slots;
  for (int p = 0; p < static_cast<int>(instances.size()); ++p)
    for (int r = 0; r < instances[static_cast<std::size_t>(p)].rowCount(); ++r)
      if (!instances[static_cast<std::size_t>(p)].isFreeRow(r)) {
        descriptions.push_back(describeRow(p, r));
        slots.push_back(instances[static_cast<std::size_t>(p)].concIndex[static_cast<std::size_t>(r)]);
      }
  // The result holds indices into descriptions in text order, which places equal texts next to
  // each other; the search for the first of them depends on that.
  const std::vector<std::size_t> sorted = sortedByText(descriptions);
  // Equal descriptions all take the position of the first of them.
  std::vector<int> positionOfSlot(concentrations.size(), -1);
  for (std::size_t p = 0; p < sorted.size(); ++p) {
    // Walks back over equal neighbours. Sorted texts A, B, B, C get the positions 0, 1, 1, 3, so a
    // reaction that names either B refers to number 1.
    std::size_t first = p;
    while (first > 0 && descriptions[sorted[first - 1]] == descriptions[sorted[p]]) --first;
    positionOfSlot[static_cast<std::size_t>(slots[sorted[p]])] = static_cast<int>(first);
  }
  // Indexed by concentration slot rather than by sorted position, so rows with equal descriptions
  // still keep their reactions apart. The initial newline separates a complex from its first
  // reaction.
  std::vector<QString> reactions(concentrations.size(), QStringLiteral("\n"));

  const auto number = reportNumber;
  const auto twoD = [](const Term& t) { return t.twoDimensionalRate != 0; };
  // Used only by the gap conversion below, for terms that are not two-dimensional.
  const double thickness = owner->sourceInterface != nullptr ? owner->sourceInterface->thickness : 0.0;
  // The scaled rate was made by multiplying the rate with one of these two numbers in
  // scaledRateOf, so dividing by the same number brings the entered rate back. The values must
  // stay equal to kTwoDimensionalScale and kMembraneScale: a rate of 4 is stored as 4e10 and is
  // shown as 4 again.
  const auto k = [&](const Term& t) { return twoD(t) ? 3.626e23 : 1e10; };
  // The counterpart of the Gap conversion in scaledRateOf. With a thickness of 2e-8 it gives 1 /
  // (4e-16 * 1e6) = 2.5e9, the factor by which the rate was multiplied.
  const auto g = [&](const Term& t) { return twoD(t) ? 3.626e23 : 1.0 / (thickness * thickness * 1000 * 1000); };
  // The counterpart of the Volume conversion: area over volume in litres. It has to use the same
  // element as the term's volume side, otherwise the division would not give the rate back.
  const auto uptake = [&](const VolumeElement* v) {
    return v != nullptr ? owner->area / (v->volume * 1000) : 0.0;
  };
  // Compares the complexes themselves, not the slots, so two different arrangements of one complex
  // count as equal.
  const auto complexDiffers = [&](const Term& t, const TermKind& kind) {
    return complexOfIndex(fieldIndex(t, kind, "source")) != complexOfIndex(fieldIndex(t, kind, "partner"));
  };
  using K = TermKindId;
  using Text = std::function<QString(const Term&, const TermKind&)>;
  // One entry describes how the terms of one or more lists are worded. needsContact guards the
  // texts that resolve complexes on the contact membrane, and it also hides shared reactions when
  // no contact exists.
  struct Row {
    std::vector<K> lists;
    bool needsContact;
    Text text;
  };
  // Gives the number under which a participant appears in the list of complexes. It may only be
  // used for fields that hold slots of this membrane; a field that is not found, or a slot without
  // an occupied row, prints as -1.
  const auto P = [&](const Term& t, const TermKind& kind, const char* f) {
    const int slot = fieldIndex(t, kind, f);
    return QString::number(slot >= 0 ? positionOfSlot[static_cast<std::size_t>(slot)] : -1);
  };
  // Participants on the contact membrane have no number in this report, so their complex is looked
  // up in the contact's chemistry and written out. It dereferences contact and therefore belongs
  // only in rows with needsContact set.
  const auto C = [&](const Term& t, const TermKind& kind, const char* f) {
    const MoleculeComplex* complex = contact->complexOfIndex(fieldIndex(t, kind, f));
    return complex != nullptr ? complex->toQString(false) : QString();
  };
  // Partners and products in the volumes are not numbered here either, so they are spelled out
  // from the inner element's chemistry.
  const auto I = [&](const Term& t, const TermKind& kind, const char* f) {
    return volumeComplexText(owner->innerElement, fieldIndex(t, kind, f));
  };
  const auto O = [&](const Term& t, const TermKind& kind, const char* f) {
    return volumeComplexText(owner->outerElement, fieldIndex(t, kind, f));
  };
  // Serves both product orders, own single first or shared first, since the fields are read by
  // name and not by place.
  const auto sharedDecayWithOwnSingle = [&](const Term& t, const TermKind& kd) {
    return "\ndecay into: (" + P(t, kd, "shared") + ") and (" + P(t, kd, "single") + ") rate: " + number(2 * t.rate) +
           ". The startcomplex and (" + P(t, kd, "shared") + ") shared with contact membrane.";
  };
  // Differs from the previous text in where the single product lives: its index belongs to the
  // contact's chemistry, so it goes through C and not through P.
  const auto sharedDecayWithContactSingle = [&](const Term& t, const TermKind& kd) {
    return "\ndecay into: (" + P(t, kd, "shared") + ") and complex on contact membrane: " + C(t, kd, "single") +
           ". Rate: " + number(2 * t.rate) + ". The startcomplex and (" + P(t, kd, "shared") +
           ") shared with contact membrane.";
  };
  // The order of the rows is the order in which reactions appear under a complex. The texts
  // capture local variables by reference, so the table must not outlive this call.
  const std::vector<Row> table{
      {{K::LocalTransform, K::HeldLocalTransform}, false,
       [&](const Term& t, const TermKind& kd) {
         return "\ntransforms into: (" + P(t, kd, "product") + "). Rate: " + number(t.rate);
       }},
      {{K::SharedTransform}, true,
       [&](const Term& t, const TermKind& kd) {
         // Shared rows print twice the stored rate, unlike the local row above: a stored 0.5
         // appears as 1.
         return "\ntransforms into: (" + P(t, kd, "product") + "). Rate: " + number(2 * t.rate) +
                ". Start- and Resultcomplex shared with contact membrane.";
       }},
      {{K::LocalBinding}, false,
       [&](const Term& t, const TermKind& kd) {
         return "\nbinds to: (" + P(t, kd, "partner") + ") to form (" + P(t, kd, "product") +
                "). Rate: " + number(t.scaledRate / k(t));
       }},
      {{K::BindingOwnShared}, true,
       [&](const Term& t, const TermKind& kd) {
         // The multiplier runs from 1 to 3. Two different complexes outside the inner leaflet give
         // 2 + 1 = 3, so a scaled rate of 6e10 with the membrane scale is printed as 3 * 6e10 /
         // 1e10 = 18.
         const int m = (complexDiffers(t, kd) ? 2 : 1) + (t.innerLeaflet ? 0 : 1);
         return "\nbinds to: (" + P(t, kd, "partner") + ") to form (" + P(t, kd, "product") +
                "). Rate: " + number(m * t.scaledRate / k(t)) + ". Complexes (" + P(t, kd, "partner") + ") and (" +
                P(t, kd, "product") + ") shared with contact membrane.";
       }},
      {{K::BindingSharedOwn}, true,
       [&](const Term& t, const TermKind& kd) {
         const int m = (complexDiffers(t, kd) ? 2 : 1) + (t.innerLeaflet ? 0 : 1);
         return "\nbinds to: (" + P(t, kd, "partner") + ") to form (" + P(t, kd, "product") +
                "). Rate: " + number(m * t.scaledRate / k(t)) + ". Complexes (" + P(t, kd, "source") + ") and (" +
                P(t, kd, "product") + ") shared with contact membrane.";
       }},
      {{K::BindingSharedShared}, true,
       [&](const Term& t, const TermKind& kd) {
         const int m = (complexDiffers(t, kd) ? 2 : 1) + (t.innerLeaflet ? 0 : 2);
         return "\nbinds to: (" + P(t, kd, "partner") + ") to form (" + P(t, kd, "product") +
                "). Rate: " + number(m * t.scaledRate / k(t)) + ". All complexes shared with contact membrane.";
       }},
      {{K::BindingOwnContact}, true,
       [&](const Term& t, const TermKind& kd) {
         // partnerContact is a slot of the contact's chemistry. Passing it to P would pick an
         // unrelated number, as positionOfSlot covers only this membrane's slots.
         return "\nbinds to complex on contact membrane: " + C(t, kd, "partnerContact") + " to form (" +
                P(t, kd, "product") + "). Rate: " + number(2 * t.scaledRate / g(t)) + ". (" + P(t, kd, "product") +
                ") shared with contact membrane.";
       }},
      {{K::BindingSharedContact}, true,
       [&](const Term& t, const TermKind& kd) {
         return "\nbinds to complex on contact membrane: " + C(t, kd, "partnerContact") + " to form (" +
                P(t, kd, "product") + "). Rate: " + number(3 * t.scaledRate / g(t)) + ". Startcomplex and (" +
                P(t, kd, "product") + ") shared with contact membrane.";
       }},
      {{K::BindingOwnInner}, false,
       [&](const Term& t, const TermKind& kd) {
         // Dividing by the uptake of the inner element undoes the area and volume scaling, so the
         // reader sees the rate as it was entered.
         return "\nbinds to complex from inner volume: " + I(t, kd, "partner") + " to form (" + P(t, kd, "product") +
                "). Rate: " + number(t.scaledRate / uptake(owner->innerElement));
       }},
      {{K::BindingOwnOuter}, false,
       [&](const Term& t, const TermKind& kd) {
         return "\nbinds to complex from outer volume: " + O(t, kd, "partner") + " to form (" + P(t, kd, "product") +
                "). Rate: " + number(t.scaledRate / uptake(owner->outerElement));
       }},
      {{K::BindingSharedInner}, true,
       [&](const Term& t, const TermKind& kd) {
         return "\nbinds to complex from inner volume: " + I(t, kd, "partner") + " to form (" + P(t, kd, "product") +
                "). Rate: " + number(t.scaledRate / uptake(owner->innerElement)) +
                ". Startcomplex shared with contact membrane.";
       }},
      {{K::BindingSharedOuter}, true,
       [&](const Term& t, const TermKind& kd) {
         return "\nbinds to complex from outer volume: " + O(t, kd, "partner") + " to form (" + P(t, kd, "product") +
                "). Rate: " + number(2 * t.scaledRate / uptake(owner->outerElement)) +
                ". Startcomplex shared with contact membrane.";
       }},
      {{K::LocalDecay, K::HeldLocalDecay}, false,
       [&](const Term& t, const TermKind& kd) {
         return "\ndecay into: (" + P(t, kd, "product1") + ") and (" + P(t, kd, "product2") +
                "). Rate: " + number(t.rate);
       }},
      {{K::DecayInnerOwn}, false,
       [&](const Term& t, const TermKind& kd) {
         // Here the first product leaves for the inner volume and the second stays. The text still
         // names the membrane product first, which is why product2 comes before product1.
         return "\ndecay into: (" + P(t, kd, "product2") + ") and inner complex: " + I(t, kd, "product1") +
                ". Rate: " + number(t.rate);
       }},
      {{K::DecayOwnInner}, false,
       [&](const Term& t, const TermKind& kd) {
         return "\ndecay into: (" + P(t, kd, "product1") + ") and inner complex: " + I(t, kd, "product2") +
                ". Rate: " + number(t.rate);
       }},
      {{K::DecayOuterOwn}, false,
       [&](const Term& t, const TermKind& kd) {
         return "\ndecay into: (" + P(t, kd, "product2") + ") and outer complex: " + O(t, kd, "product1") +
                ". Rate: " + number(t.rate);
       }},
      {{K::DecayOwnOuter}, false,
       [&](const Term& t, const TermKind& kd) {
         return "\ndecay into: (" + P(t, kd, "product1") + ") and outer complex: " + O(t, kd, "product2") +
                ". Rate: " + number(t.rate);
       }},
      {{K::SharedDecayInnerShared, K::SharedDecaySharedInner}, true,
       [&](const Term& t, const TermKind& kd) {
         // Both kinds use the fields kept and released, so one text fits whichever of the two
         // products was named first in the reaction.
         return "\ndecay into: (" + P(t, kd, "kept") + ") and inner complex: " + I(t, kd, "released") +
                " rate: " + number(t.rate) + ". The startcomplex and (" + P(t, kd, "kept") +
                ") shared with contact membrane.";
       }},
      {{K::SharedDecayOuterShared, K::SharedDecaySharedOuter}, true,
       [&](const Term& t, const TermKind& kd) {
         return "\ndecay into: (" + P(t, kd, "kept") + ") and outer complex: " + O(t, kd, "released") +
                " rate: " + number(t.rate) + ". The startcomplex and (" + P(t, kd, "kept") +
                ") shared with contact membrane.";
       }},
      {{K::SharedDecayOwnContact, K::SharedDecayContactOwn}, true,
       [&](const Term& t, const TermKind& kd) {
         return "\ndecay into: (" + P(t, kd, "ownProduct") + ") and complex on contact membrane: " +
                C(t, kd, "contactProduct") + " rate: " + number(2 * t.rate);
       }},
      {{K::SharedDecaySharedShared}, true,
       [&](const Term& t, const TermKind& kd) {
         return "\ndecay into: (" + P(t, kd, "product1") + ") and (" + P(t, kd, "product2") +
                ") rate: " + number(2 * t.rate) + ". All complexes shared with contact membrane.";
       }},
      {{K::SharedDecayOwnShared}, true, sharedDecayWithOwnSingle},
      {{K::SharedDecayContactShared}, true, sharedDecayWithContactSingle},
      {{K::SharedDecaySharedOwn}, true, sharedDecayWithOwnSingle},
      {{K::SharedDecaySharedContact}, true, sharedDecayWithContactSingle},
  };
  for (const Row& row : table) {
    if (row.needsContact && contact == nullptr) continue;
    // Lists that share a text, such as a plain list and its held twin, are written one after the
    // other, so all plain terms of a source precede its held ones.
    for (K id : row.lists) {
      const TermList& list = terms(id);
      for (const Term& term : list.entries()) {
        // Index 0 is the source in every list of this table, as the adders put it first; the
        // reaction is filed under that slot.
        const int source = term.index[0];
        if (source < 0 || source >= static_cast<int>(reactions.size())) continue;
        reactions[static_cast<std::size_t>(source)] += row.text(term, list.kind());
      }
    }
  }

  const QString stars(10, QLatin1Char('*'));
  auto* text = new QString(QStringLiteral("\n\n") + stars + QStringLiteral("\nComplexes:\n") + stars);
  // This first list fixes the numbers that the reaction texts refer to. It runs over the same
  // sorted order as the list below, so both show the same number for the same row.
  for (std::size_t i = 0; i < sorted.size(); ++i) *text += QStringLiteral("\n(%1): ").arg(i) + descriptions[sorted[i]];
  *text += QStringLiteral("\n\n") + stars + QStringLiteral("\nReactions:\n") + stars;
  // The reactions are fetched through the row's slot, two steps from the sorted position:
  // sorted[i] selects the description and slots[sorted[i]] the concentration slot.
  for (std::size_t i = 0; i < sorted.size(); ++i)
    *text += QStringLiteral("\n(%1): ").arg(i) + descriptions[sorted[i]] +
             reactions[static_cast<std::size_t>(slots[sorted[i]])];
  return text;
}

}  // namespace Tessura
