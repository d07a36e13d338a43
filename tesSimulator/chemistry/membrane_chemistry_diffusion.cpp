// Pores, lateral diffusion and the diffusion of complexes that bridge a
// contact pair, and the removers that drop diffusion terms when a link or a
// contact ends.

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

namespace Tessura {

namespace {
// Species below this coefficient neither pass pores nor move sideways.
constexpr double kSmallestDiffusionCoefficient = 1e-22;
constexpr double kPoreFactor = 1e-08;
constexpr double kPoreConstant = 3.14153;  // the program's own value, kept for identical rates
constexpr double kLateralFactor = 1.0;
constexpr double kSharedWeight = 0.5;

bool diffuses(const SpeciesNode* node) { return node->complex->diffusionCoefficient >= kSmallestDiffusionCoefficient; }

// A missing volume element yields -1, so a caller comparing codes has to rule out -1 itself, as
// contactOfRow does for the outer one.
int codeOf(const VolumeElement* element) { return element != nullptr ? element->id : -1; }

// Codes of one element and its two volume elements, and their counterparts
// on another element of the same neighbourhood.
struct CodeMap {
  const MembraneElement* from;
  const MembraneElement* to;

  // Maps a code to its counterpart by role: element to element, inner to inner, outer to outer.
  // With `from` 7 (inner 3) and `to` 9 (inner 4), code 3 becomes 4, while code 20 returns false
  // and leaves `out` untouched. A volume missing on the `to` side is written as -1.
  bool apply(int code, int* out) const {
    if (code == from->id) {
      *out = to->id;
      return true;
    }
    if (code == codeOf(from->innerElement)) {
      *out = codeOf(to->innerElement);
      return true;
    }
    if (from->outerElement != nullptr && code == from->outerElement->id) {
      *out = codeOf(to->outerElement);
      return true;
    }
    return false;
  }
};

// Each code is matched in its original form and the first map that accepts it ends the search, so
// a result is not fed into a later map. With maps 5 to 6 and 6 to 8, code 5 becomes 6, not 8.
// Codes that no map knows stay as they are.
std::vector<int> translated(const std::vector<int>& row, const std::vector<CodeMap>& maps) {
  std::vector<int> result(row);
  for (int& code : result) {
    int out = code;
    for (const CodeMap& map : maps)
      if (map.apply(code, &out)) break;
    code = out;
  }
  return result;
}

// The result indexes the chemistry's concentrations. A -1 means either that the species has no
// instance there or that the instance lacks this row. The callers below add the instance first, so
// that -1 can be read as a missing row.
int slotOfRow(const MembraneChemistry& chemistry, const SpeciesNode* node, const std::vector<int>& row) {
  const int position = chemistry.findInstance(node);
  if (position < 0) return -1;
  const MembraneInstance& instance = chemistry.instances[static_cast<std::size_t>(position)];
  const int r = chemistry.findPositionRow(instance, row, false);
  return r < 0 ? -1 : instance.concIndex[static_cast<std::size_t>(r)];
}

}  // namespace

void MembraneChemistry::addPoreTerm(SpeciesNode* node, int from, VolumeChemistry* fromChemistry, int to,
                                    VolumeChemistry* toChemistry, double rate) {
  // The kind's factors are 1 / V of each side, 0 where a concentration rule holds the species.
  addPoreTransportTerm(node, from, fromChemistry, to, toChemistry, rate);
}

// Each pore entry gives at most one one-way term: outer to inner for an import, inner to outer
// otherwise.
void MembraneChemistry::buildPoreTerms() {
  OdeSystem* system = owner->odeSystem;
  for (const PoreEntry& pore : owner->pores) {
    SpeciesNode* node = system != nullptr ? system->speciesNode(pore.complex) : nullptr;
    if (node == nullptr || !diffuses(node)) continue;
    VolumeElement* source = pore.import ? owner->outerElement : owner->innerElement;
    VolumeElement* target = pore.import ? owner->innerElement : owner->outerElement;
    if (source == nullptr || source->chemistry() == nullptr) continue;
    VolumeChemistry* from = source->chemistry();
    // Nothing is created on the source side. Without an instance of the species there, nothing can
    // flow out and the pore gets no term.
    const int sourcePosition = node->localIndexAt(source->slot);
    if (sourcePosition < 0) continue;
    // A pore needs somewhere to deliver to.
    if (target == nullptr) continue;
    // Unlike the source, the target gets its chemistry and its instance on demand, because the
    // species may first arrive there through this pore. Both chemistries are then marked dirty.
    if (target->chemistry() == nullptr) target->createChemistry();
    VolumeChemistry* to = target->chemistry();
    int targetPosition = node->localIndexAt(target->slot);
    if (targetPosition < 0) {
      targetPosition = to->addInstance(node);
      to->setDirty();
      setDirty();
    }
    // Density 2, area 3 and coefficient 1e-12 give 6e-12 * 1e-08 * 3.14153 = 1.884918e-19.
    const double rate = pore.density * owner->area * node->complex->diffusionCoefficient * kPoreFactor * kPoreConstant;
    addPoreTerm(node, from->instances[static_cast<std::size_t>(sourcePosition)].concIndex, from,
                to->instances[static_cast<std::size_t>(targetPosition)].concIndex, to, rate);
  }
}

// The contact element of a shared row: the element of the last molecule on a
// contact element (the first in list order for each code); none for a row
// with only local codes. `shared` tells whether any code is not local.
MembraneElement* MembraneChemistry::contactOfRow(const std::vector<int>& row, bool* shared) const {
  const int own = owner->id;
  const int inner = codeOf(owner->innerElement);
  const int outer = codeOf(owner->outerElement);
  MembraneElement* contact = nullptr;
  *shared = false;
  for (int code : row) {
    // The -1 test keeps a missing outer volume from making a -1 in the row look local.
    if (code == own || code == inner || (outer != -1 && code == outer)) continue;
    *shared = true;
    for (const ContactPartner& partner : owner->contactPartners)
      if (partner.partner->id == code) {
        contact = partner.partner;
        break;
      }
  }
  return contact;
}

// Rebuilds the three diffusion lists from scratch, so a second call does not double the terms. The
// lists must be emptied before buildPoreTerms runs, since clearing afterwards would drop the new
// pore terms.
void MembraneChemistry::buildDiffusionTerms() {
  terms(TermKindId::LateralDiffusion).clearKeepingStorage();
  terms(TermKindId::PoreTransport).clearKeepingStorage();
  terms(TermKindId::SharedDiffusion).clearKeepingStorage();
  buildPoreTerms();

  for (std::size_t l = 0; l < owner->lateralNeighbours.size(); ++l) {
    const LateralNeighbour link = owner->lateralNeighbours[l];
    MembraneElement* neighbour = link.partner;
    if (neighbour->chemistry() == nullptr) neighbour->createChemistry();
    MembraneChemistry& theirs = *neighbour->chemistry();
    // Index loops: the neighbour's arrays may move as rows are added there;
    // our own arrays do not change here.
    for (int i = 0; i < static_cast<int>(instances.size()); ++i) {
      SpeciesNode* node = instances[static_cast<std::size_t>(i)].node;
      // A nonzero `held` excludes a species from sideways movement only; buildPoreTerms does not
      // test it.
      if (!diffuses(node) || node->held != 0) continue;
      if (theirs.findInstance(node) < 0) {
        theirs.addInstance(node);
        theirs.setDirty();
      }
      const double d = node->complex->diffusionCoefficient;
      for (int r = 0; r < instances[static_cast<std::size_t>(i)].rowCount(); ++r) {
        const MembraneInstance& instance = instances[static_cast<std::size_t>(i)];
        if (instance.isFreeRow(r)) continue;
        const std::vector<int> row = instance.positionRows[static_cast<std::size_t>(r)];
        const int own = instance.concIndex[static_cast<std::size_t>(r)];
        bool shared = false;
        MembraneElement* contact = contactOfRow(row, &shared);
        if (!shared) {
          // A local row moves with its element and its volumes. From element 7 with inner 3 to
          // neighbour 9 with inner 4, row {7, 3} is looked up as {9, 4}, and a row is created on
          // the neighbour if that one is absent.
          int slot = slotOfRow(theirs, node, translated(row, {CodeMap{owner, neighbour}}));
          if (slot < 0) {
            slot = createOwnInstanceOf(theirs, *this, i, r);
            theirs.setDirty();
          }
          // The area is this element's, not the neighbour's. Coupling 2, coefficient 1e-13 and
          // area 4e-13 give 2 * 1e-13 / 4e-13 = 0.5.
          addLateralDiffusionTerm(own, slot, &theirs, link.coupling * kLateralFactor * d / owner->area);
          continue;
        }
        if (contact != nullptr) diffuseSharedRow(i, r, contact, link, d);
      }
    }
  }
}

// Moves a bridging complex with both ends at once. With owner 1, contact 2, neighbour 3 and far
// element 4, row {1, 2} turns into {3, 4}, and one term ties together the slots of both rows on
// all four elements. The neighbour's chemistry must exist and hold an instance of the species,
// which buildDiffusionTerms sees to before the call.
void MembraneChemistry::diffuseSharedRow(int instanceIndex, int rowIndex, MembraneElement* contact,
                                         const LateralNeighbour& link, double d) {
  MembraneElement* neighbour = link.partner;
  MembraneChemistry& theirs = *neighbour->chemistry();
  SpeciesNode* node = instances[static_cast<std::size_t>(instanceIndex)].node;
  // F: the contact element's neighbour that touches N; the last one found wins.
  MembraneElement* far = nullptr;
  const LateralNeighbour* contactLink = nullptr;
  for (const ContactPartner& ofNeighbour : neighbour->contactPartners)
    for (const LateralNeighbour& candidate : contact->lateralNeighbours)
      if (candidate.partner == ofNeighbour.partner) {
        far = candidate.partner;
        contactLink = &candidate;
      }
  // Without a far element the complex's other end has nowhere to go, so the row gets no term. A
  // missing chemistry on the contact is not created either, since the row must already be present
  // there.
  if (far == nullptr || contact->chemistry() == nullptr) return;

  const MembraneInstance& source = instances[static_cast<std::size_t>(instanceIndex)];
  const std::vector<int> row = source.positionRows[static_cast<std::size_t>(rowIndex)];
  const int own = source.concIndex[static_cast<std::size_t>(rowIndex)];
  const std::vector<int> moved = translated(row, {CodeMap{owner, neighbour}, CodeMap{contact, far}});

  // The contact element holds the same row (codes are global).
  MembraneChemistry& contactChemistry = *contact->chemistry();
  const int contactInstance = contactChemistry.findInstance(node);
  if (contactInstance < 0) return;
  const MembraneInstance& onContact = contactChemistry.instances[static_cast<std::size_t>(contactInstance)];
  const int contactRow = contactChemistry.findPositionRow(onContact, row, false);
  if (contactRow < 0) return;
  // The slot number is read out here, before any rows are added below, so no reference into the
  // instance arrays is needed after that.
  const int contactSlot = onContact.concIndex[static_cast<std::size_t>(contactRow)];

  int neighbourSlot = slotOfRow(theirs, node, moved);
  if (neighbourSlot < 0) {
    neighbourSlot = createOwnInstanceOf(theirs, *this, instanceIndex, rowIndex, contact, far);
    theirs.setDirty();
  }

  if (far->chemistry() == nullptr) far->createChemistry();
  MembraneChemistry& farChemistry = *far->chemistry();
  if (farChemistry.findInstance(node) < 0) {
    farChemistry.addInstance(node);
    farChemistry.setDirty();
  }
  int farSlot = slotOfRow(farChemistry, node, moved);
  if (farSlot < 0) {
    // The copy starts from the contact's row, so the extra pair is owner to neighbour. For the
    // neighbour's row above, which starts from our own, it is contact to far.
    farSlot = createOwnInstanceOf(farChemistry, contactChemistry, contactInstance, contactRow, owner, neighbour);
    farChemistry.setDirty();
  }
  // The two links' couplings are averaged: 2 and 4 give 3, and with coefficient 1e-13 and area
  // 3e-13 the rate is 1.
  addSharedDiffusionTerm(own, neighbourSlot, contactSlot, farSlot, &theirs, &contactChemistry, &farChemistry,
                         (link.coupling + contactLink->coupling) * kSharedWeight * d / owner->area);
}

// --- removers: the last entry fills the gap and is examined next ---

void MembraneChemistry::removeTermsNaming(TermKindId kind, int participant, const MembraneChemistry* other) {
  TermList& list = terms(kind);
  for (int i = 0; i < list.count();) {
    if (list[i].chemistry[static_cast<std::size_t>(participant)] != other) {
      ++i;
      continue;
    }
    list.removeSwappingLast(i);
    --termCount;
    setDirty();
  }
}

void MembraneChemistry::removeDiffusionTermsWith(MembraneChemistry* other) {
  removeTermsNaming(TermKindId::LateralDiffusion, 1, other);
}
// Each of the three triple removers checks a single position. A chemistry that can stand in
// several positions is cleared out completely only by calling all three.
void MembraneChemistry::removeTripleTermsWithFirst(MembraneChemistry* other) {
  removeTermsNaming(TermKindId::SharedDiffusion, 1, other);
}
void MembraneChemistry::removeTripleTermsWithSecond(MembraneChemistry* other) {
  removeTermsNaming(TermKindId::SharedDiffusion, 2, other);
}
void MembraneChemistry::removeTripleTermsWithThird(MembraneChemistry* other) {
  removeTermsNaming(TermKindId::SharedDiffusion, 3, other);
}

}  // namespace Tessura
