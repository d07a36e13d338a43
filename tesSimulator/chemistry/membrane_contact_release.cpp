// When two touching cells part, every complex that bridges the pair comes
// apart: each shared row's concentration is split along the species'
// dissociations and transformations into one-sided pieces, the pieces are
// added on their sides, and the shared rows leave both chemistries. How a
// species in one arrangement comes apart is stored in its node once and
// reused, in either orientation, for every later pair.

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "modeldb/network/reaction_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace Tessura {

namespace {

// One piece of a shared complex: its row on each side (-1 where it has none).
struct ReleaseEntry {
  int ownInstance = -1;
  int contactInstance = -1;
  int ownRow = -1;
  int contactRow = -1;
  // Slots index the side's concentrations array, while instance and row say where the slot is
  // recorded. Compaction moves rows and instances, so those two indices hold only until
  // markAndCompact starts sweeping.
  int ownSlot = -1;
  int contactSlot = -1;
  // Product of the channel counts met on the way from the original pair to this piece. The piece
  // receives the pair's concentration divided by it.
  double divisor = 1.0;

  bool twoSided() const { return ownInstance >= 0 && contactInstance >= 0; }
};

// A negative index would turn into a huge one here, so callers test for -1 before they use an
// entry's fields.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// An absent neighbouring element maps to -3, the same value absoluteCode gives for an unknown
// relative code.
int codeOf(const VolumeElement* element) { return element != nullptr ? element->id : -3; }

class ContactRelease {
 public:
  // Dereferences both owners, so each chemistry must already be attached to its membrane element.
  // The two chemistries must also be different objects, which releaseContactInstances checks.
  ContactRelease(MembraneChemistry& own, MembraneChemistry& contact)
      : own_(own), contact_(contact), e_(*own.owner), c_(*contact.owner) {}

  void run() {
    std::vector<ReleaseEntry> released;
    // The size is read again on each pass because a split may add instances. The row count below
    // is read once, so a row appended to the current instance during its own splits is not
    // visited.
    for (int i = 0; i < static_cast<int>(own_.instances.size()); ++i) {
      const int rows = own_.instances[at(i)].rowCount();
      for (int r = 0; r < rows; ++r) {
        // Fetched anew for each row: splitRow may add instances and move the storage, which would
        // leave an older reference dangling.
        const MembraneInstance& instance = own_.instances[at(i)];
        if (instance.isFreeRow(r)) continue;
        const std::vector<int>& codes = instance.positionRows[at(r)];
        // A row belongs to this pair when the contact element's id stands at one of its positions.
        // Rows bridging to other neighbours fail the test and stay.
        if (std::find(codes.begin(), codes.end(), c_.id) == codes.end()) continue;
        splitRow(i, r, released);
      }
    }
    // Removal waits until the last split is done. The released entries name rows by index, and
    // taking rows out earlier would make those indices point at other rows.
    markAndCompact(own_, released, true);
    markAndCompact(contact_, released, false);
    // These lists must be cleared after the splits, since collectProducts reads the shared decay
    // and transform terms to find the products. Whole lists are emptied on both sides, including
    // terms that belong to other contacts.
    for (MembraneChemistry* chemistry : {&own_, &contact_}) {
      // Walks the enum by value, so the shared decay kinds must stay contiguous between these two
      // names. A kind inserted between them would be cleared as well.
      for (int id = static_cast<int>(TermKindId::SharedDecayInnerShared);
           id <= static_cast<int>(TermKindId::SharedDecaySharedContact); ++id)
        chemistry->terms(static_cast<TermKindId>(id)).clearKeepingStorage();
      for (TermKindId id : {TermKindId::BindingOwnShared, TermKindId::BindingSharedOwn, TermKindId::BindingSharedShared,
                            TermKindId::BindingSharedInner, TermKindId::BindingSharedOuter,
                            TermKindId::BindingOwnContact, TermKindId::BindingSharedContact,
                            TermKindId::SharedTransform})
        chemistry->terms(id).clearKeepingStorage();
      chemistry->setDirty();
    }
  }

 private:
  void splitRow(int instanceIndex, int row, std::vector<ReleaseEntry>& released) {
    const MembraneInstance& instance = own_.instances[at(instanceIndex)];
    ReleaseEntry pair;
    pair.ownInstance = instanceIndex;
    pair.ownRow = row;
    pair.ownSlot = instance.concIndex[at(row)];
    // Copied now because findTemplate can add instances, after which the reference to the instance
    // may no longer be valid.
    const double c1 = own_.concentrations[at(pair.ownSlot)];
    // Without its twin on the contact side the row is still released here.
    const int contactInstance = instance.node->localIndexAt(c_.slot);
    // The node's local index for the contact's slot locates the same species over there. It is
    // checked against the current instance count before use.
    if (contactInstance >= 0 && contactInstance < static_cast<int>(contact_.instances.size())) {
      const MembraneInstance& twin = contact_.instances[at(contactInstance)];
      const int contactRow = contact_.findPositionRow(twin, instance.positionRows[at(row)], true);
      if (contactRow >= 0) {
        pair.contactInstance = contactInstance;
        pair.contactRow = contactRow;
        pair.contactSlot = twin.concIndex[at(contactRow)];
      }
    }
    const double c2 = pair.contactSlot >= 0 ? contact_.concentrations[at(pair.contactSlot)] : 0.0;

    std::vector<ReleaseEntry> pieces;
    // On a hit expand does not run, so the pair has to be entered into released here. On a miss
    // expand enters it, together with the shared intermediates it passes through.
    if (findTemplate(instanceIndex, row, pieces)) {
      released.push_back(pair);
    } else {
      pieces = expand(pair, released);
      storeTemplate(pieces, instanceIndex, row);
    }
    // Own pieces draw on c1 and contact pieces on c2. With c1 = 6 and two channels, an own piece
    // gets 6 / 2 = 3; if a shared product of one channel splits again into three, its own pieces
    // have divisor 6 and get 1.
    for (const ReleaseEntry& piece : pieces) {
      if (piece.ownInstance >= 0 && piece.ownSlot >= 0) own_.concentrations[at(piece.ownSlot)] += c1 / piece.divisor;
      if (piece.contactInstance >= 0 && piece.contactSlot >= 0)
        contact_.concentrations[at(piece.contactSlot)] += c2 / piece.divisor;
    }
  }

  // Replaces two-sided entries by their products until all are one-sided.
  // A shared entry met again (a cycle of shared transformations) is not
  // followed a second time: the channels leading back to it are not counted,
  // so the expansion ends and the other channels take the whole amount.
  std::vector<ReleaseEntry> expand(const ReleaseEntry& pair, std::vector<ReleaseEntry>& released) {
    std::vector<ReleaseEntry> working{pair};
    // Seeded with the starting pair, so a transformation leading straight back to it is dropped in
    // the first round.
    std::set<std::pair<int, int>> expanded{{pair.ownSlot, pair.contactSlot}};
    bool again = true;
    while (again) {
      again = false;
      std::vector<ReleaseEntry> next;
      // One round per level of splitting: one-sided entries are carried over with their divisor
      // unchanged, and two-sided ones are replaced by their products.
      for (const ReleaseEntry& entry : working) {
        if (!entry.twoSided()) {
          next.push_back(entry);
          continue;
        }
        // An intermediate shared row may be entered here several times, from different starting
        // pairs. That does no harm, because marking a row as free twice has the same result as
        // once.
        released.push_back(entry);
        std::vector<std::vector<ReleaseEntry>> channels = collectProducts(entry);
        channels.erase(std::remove_if(channels.begin(), channels.end(),
                                      [&expanded](const std::vector<ReleaseEntry>& products) {
                                        // One product already expanded rules out the whole
                                        // channel, including its other product, so that no half of
                                        // a dissociation is counted alone.
                                        return std::any_of(products.begin(), products.end(),
                                                           [&expanded](const ReleaseEntry& p) {
                                                             return p.twoSided() &&
                                                                    expanded.count({p.ownSlot, p.contactSlot}) > 0;
                                                           });
                                      }),
                       channels.end());
        for (const std::vector<ReleaseEntry>& products : channels)
          for (ReleaseEntry product : products) {
            // The count is taken after the filter above. With three channels of which one leads
            // back, an entry with divisor 2 gives its products 2 * 2 = 4, not 6.
            product.divisor = static_cast<double>(channels.size()) * entry.divisor;
            if (product.twoSided()) {
              again = true;
              expanded.insert({product.ownSlot, product.contactSlot});
            }
            next.push_back(product);
          }
      }
      working = std::move(next);
    }
    return working;
  }

  // Turns term slots into an entry. A slot that no row holds leaves that side at -1, so the side
  // counts as absent in twoSided and in the later steps.
  ReleaseEntry entryOf(int ownSlot, int contactSlot) const {
    ReleaseEntry entry;
    if (ownSlot >= 0) {
      own_.findRowOfIndex(ownSlot, &entry.ownInstance, &entry.ownRow);
      if (entry.ownInstance >= 0) entry.ownSlot = ownSlot;
    }
    if (contactSlot >= 0) {
      contact_.findRowOfIndex(contactSlot, &entry.contactInstance, &entry.contactRow);
      if (entry.contactInstance >= 0) entry.contactSlot = contactSlot;
    }
    return entry;
  }

  // Per channel (a term of the own chemistry with the entry's slot as
  // source), its products in the order of the term's fields.
  std::vector<std::vector<ReleaseEntry>> collectProducts(const ReleaseEntry& entry) const {
    using K = TermKindId;
    // Describes how to read the products from one term kind. Each pair yields one entry; a null
    // name on one side makes that product one-sided, and two names make it a shared complex that
    // expand splits further.
    struct Channel {
      K kind;
      std::vector<std::pair<const char*, const char*>> products;  // own field / contact field
    };
    // The names must match the participants' field names exactly: field returns -1 for an
    // unmatched name, just as for a product with no row on that side.
    static const std::vector<Channel> kChannels{
        {K::LocalDecay, {{"product1", nullptr}, {"product2", nullptr}}},
        {K::HeldLocalDecay, {{"product1", nullptr}, {"product2", nullptr}}},
        {K::SharedDecayOwnContact, {{"ownProduct", nullptr}, {nullptr, "contactProduct"}}},
        {K::SharedDecayContactOwn, {{nullptr, "contactProduct"}, {"ownProduct", nullptr}}},
        {K::SharedDecaySharedShared, {{"product1", "product1Contact"}, {"product2", "product2Contact"}}},
        {K::SharedDecayOwnShared, {{"single", nullptr}, {"shared", "sharedContact"}}},
        {K::SharedDecaySharedOwn, {{"shared", "sharedContact"}, {"single", nullptr}}},
        {K::SharedDecayContactShared, {{nullptr, "single"}, {"shared", "sharedContact"}}},
        {K::SharedDecaySharedContact, {{"shared", "sharedContact"}, {nullptr, "single"}}},
        {K::SharedTransform, {{"product", "productContact"}}},
    };
    std::vector<std::vector<ReleaseEntry>> found;
    for (const Channel& channel : kChannels) {
      const TermList& list = own_.terms(channel.kind);
      for (const Term& term : list.entries()) {
        // Participant 0 is the source of the term, so this picks the reactions that consume the
        // complex.
        if (term.index[0] != entry.ownSlot) continue;
        // The cast relies on SharedTransform terms carrying a TransformSynth rule. A term without
        // a rule is kept as an ordinary channel.
        if (channel.kind == K::SharedTransform && term.rule != nullptr &&
            static_cast<const TransformSynth*>(term.rule)->bondCreated)
          continue;  // a ring closure inside the complex does not take it apart
        std::vector<ReleaseEntry> products;
        for (const auto& fields : channel.products)
          products.push_back(entryOf(field(list, term, fields.first), field(list, term, fields.second)));
        found.push_back(std::move(products));
      }
    }
    return found;
  }

  static int field(const TermList& list, const Term& term, const char* name) {
    if (name == nullptr) return -1;
    const TermKind& kind = list.kind();
    for (int p = 0; p < kind.participantCount; ++p)
      if (std::string(kind.participants[at(p)].field) == name) return term.index[at(p)];
    return -1;
  }

  // Relative codes: 0 E's inner volume, 1 E, 2 the outer volume, 3 C, 4 C's inner volume.
  int relativeCode(int code, bool contactSide) const {
    // The side matters for a one-sided piece: inner volume and membrane are matched only against
    // that side's own elements, while the outer volume of either cell gives 2.
    if (!contactSide && code == codeOf(e_.innerElement)) return 0;
    if (!contactSide && code == e_.id) return 1;
    if (code == codeOf(e_.outerElement) || code == codeOf(c_.outerElement)) return 2;
    if (contactSide && code == c_.id) return 3;
    if (contactSide && code == codeOf(c_.innerElement)) return 4;
    return -1;
  }
  // A shared row can hold positions from both cells, so its codes are tested against both sets of
  // elements without a side.
  int sharedRelativeCode(int code) const {
    if (code == codeOf(e_.innerElement)) return 0;
    if (code == e_.id) return 1;
    if (code == codeOf(e_.outerElement)) return 2;
    if (code == c_.id) return 3;
    if (code == codeOf(c_.innerElement)) return 4;
    return -1;
  }
  // The element code a relative code names, seen in the given orientation.
  int absoluteCode(int relative, bool mirrored) const {
    // The numbering is symmetric about the outer volume, so swapping the cells is 4 minus the
    // code: 0 and 4 trade places, 1 and 3 trade places, and 2 stays.
    const int r = mirrored && relative >= 0 ? 4 - relative : relative;
    switch (r) {
      case 0: return codeOf(e_.innerElement);
      case 1: return e_.id;
      case 2: return codeOf(e_.outerElement);
      case 3: return c_.id;
      case 4: return codeOf(c_.innerElement);
      default: return -3;
    }
  }

  // Stores nodes and relative codes rather than instances, rows or slots, because those indices
  // are specific to this pair and change with compaction. The divisors run parallel to the pieces.
  void storeTemplate(const std::vector<ReleaseEntry>& pieces, int instanceIndex, int row) {
    SpeciesNode* node = own_.instances[at(instanceIndex)].node;
    ReleaseTemplate stored;
    stored.node = node;
    for (int code : own_.instances[at(instanceIndex)].positionRows[at(row)])
      stored.codes.push_back(sharedRelativeCode(code));
    for (const ReleaseEntry& entry : pieces) {
      const bool contactSide = entry.ownInstance < 0;
      const MembraneChemistry& side = contactSide ? contact_ : own_;
      const int instance = contactSide ? entry.contactInstance : entry.ownInstance;
      const int pieceRow = contactSide ? entry.contactRow : entry.ownRow;
      // Neither side was resolved to a row, so the entry received no row to add to and there is
      // nothing to store.
      if (instance < 0) continue;
      ReleasePiece piece;
      piece.node = side.instances[at(instance)].node;
      for (int code : side.instances[at(instance)].positionRows[at(pieceRow)])
        piece.codes.push_back(relativeCode(code, contactSide));
      stored.pieces.push_back(std::move(piece));
      stored.divisors.push_back(entry.divisor);
    }
    node->releaseTemplates.push_back(std::move(stored));
  }

  // Looks for a stored split whose arrangement matches this row, directly or with the two cells
  // exchanged, and decodes its pieces into rows of the present pair.
  bool findTemplate(int instanceIndex, int row, std::vector<ReleaseEntry>& pieces) {
    // Copies: decoding may add rows and instances.
    const std::vector<int> codes = own_.instances[at(instanceIndex)].positionRows[at(row)];
    const SpeciesNode* node = own_.instances[at(instanceIndex)].node;
    for (const ReleaseTemplate& stored : node->releaseTemplates) {
      if (stored.codes.size() != codes.size()) continue;
      bool mirrored = false;
      // The first position stored as 1 that now holds either membrane fixes the orientation.
      // Stored codes 1, 3 against a row holding C's id then E's give mirrored = true; 1 then maps
      // to 3, which is C, and 3 to 1, which is E, so the row fits.
      for (std::size_t k = 0; k < codes.size(); ++k)
        if (stored.codes[k] == 1 && (codes[k] == e_.id || codes[k] == c_.id)) {
          mirrored = codes[k] == c_.id;
          break;
        }
      bool fits = true;
      // Orientation was guessed from one position, so the full arrangement is verified here. A
      // position stored as -1 could not be expressed relative to the pair, and such a template
      // never fits.
      for (std::size_t k = 0; k < codes.size() && fits; ++k)
        fits = stored.codes[k] >= 0 && codes[k] == absoluteCode(stored.codes[k], mirrored);
      if (!fits) continue;
      pieces.clear();
      for (int p = 0; p < stored.pieceCount(); ++p)
        pieces.push_back(decode(stored.pieces[at(p)], stored.divisors[at(p)], mirrored));
      return true;
    }
    return false;
  }

  // The piece goes into the row its codes name on its side, created when
  // missing, so that it lands exactly where the stored split put it.
  ReleaseEntry decode(const ReleasePiece& piece, double divisor, bool mirrored) {
    // Stored codes are in the orientation of the pair that was first split. Mirrored, a piece
    // stored with code 3 becomes 4 - 3 = 1, E's membrane, and therefore goes to the own side.
    const bool ownSide = std::any_of(piece.codes.begin(), piece.codes.end(), [mirrored](int code) {
      return mirrored ? (code == 4 || code == 3) : (code == 0 || code == 1);
    });
    MembraneChemistry& side = ownSide ? own_ : contact_;
    std::vector<int> codes;
    for (int code : piece.codes) codes.push_back(absoluteCode(code, mirrored));
    ReleaseEntry entry;
    entry.divisor = divisor;
    // Only the slot comes back, and the row may be new, so its instance and row are looked up from
    // the slot afterwards.
    const int slot = side.findOrAddRow(piece.node, codes);
    int instance = -1, row = -1;
    side.findRowOfIndex(slot, &instance, &row);
    (ownSide ? entry.ownInstance : entry.contactInstance) = instance;
    (ownSide ? entry.ownRow : entry.contactRow) = row;
    (ownSide ? entry.ownSlot : entry.contactSlot) = slot;
    return entry;
  }

  // Works in two phases: first the released rows are marked and detached from neighbouring
  // membranes, then one sweep removes them. Marking moves nothing, so the indices in released stay
  // valid throughout the first phase.
  void markAndCompact(MembraneChemistry& side, const std::vector<ReleaseEntry>& released, bool ownSide) {
    const MembraneElement& element = ownSide ? e_ : c_;
    for (const ReleaseEntry& entry : released) {
      const int instance = ownSide ? entry.ownInstance : entry.contactInstance;
      const int row = ownSide ? entry.ownRow : entry.contactRow;
      const int slot = ownSide ? entry.ownSlot : entry.contactSlot;
      if (instance < 0 || row < 0) continue;
      for (int& code : side.instances[at(instance)].positionRows[at(row)]) code = kFreeRow;
      // Lateral diffusion terms held by neighbours can still target the released slot as their
      // second participant. They must go too, or they would keep referring to a complex that has
      // left this chemistry.
      for (const LateralNeighbour& link : element.lateralNeighbours) {
        MembraneChemistry* neighbour = link.partner->chemistry();
        if (neighbour == nullptr) continue;
        TermList& list = neighbour->terms(TermKindId::LateralDiffusion);
        for (int t = 0; t < list.count();) {
          const Term& term = list[t];
          if (term.chemistry[1] == &side && term.index[1] == slot) {
            // The last term now sits at t, so t is not advanced and that term is tested next.
            list.removeSwappingLast(t);
            --neighbour->termCount;
          } else {
            ++t;
          }
        }
      }
    }
    // The sweep covers the side's whole instance list, so rows that were already free before this
    // release are removed as well.
    for (std::size_t i = 0; i < side.instances.size();) {
      MembraneInstance& instance = side.instances[i];
      for (std::size_t r = 0; r < instance.positionRows.size();) {
        const std::vector<int>& codes = instance.positionRows[r];
        if (std::find(codes.begin(), codes.end(), kFreeRow) != codes.end()) {
          // The last row fills the gap and is examined next, as r stays put. Row order is not
          // kept, but positionRows and concIndex must change together so that each row keeps its
          // slot. The concentrations themselves are not moved.
          instance.positionRows[r] = std::move(instance.positionRows.back());
          instance.concIndex[r] = instance.concIndex.back();
          instance.positionRows.pop_back();
          instance.concIndex.pop_back();
        } else {
          ++r;
        }
      }
      if (!instance.positionRows.empty()) {
        ++i;
        continue;
      }
      // The node must forget its index before the instance is overwritten below, as its pointer is
      // reached through that instance.
      instance.node->localIndex[at(element.slot)] = -1;
      // The last instance moves into the gap and its node is told the new place: with five
      // instances and i = 1, instance 4 becomes 1. Since i is not advanced, its rows are swept
      // next. When the emptied instance is itself the last, it is just dropped.
      if (i + 1 < side.instances.size()) {
        side.instances[i] = std::move(side.instances.back());
        side.instances[i].node->localIndex[at(element.slot)] = static_cast<int>(i);
      }
      side.instances.pop_back();
    }
  }

  MembraneChemistry& own_;
  MembraneChemistry& contact_;
  const MembraneElement& e_;
  const MembraneElement& c_;
};

}  // namespace

// Linear search over the rows of all instances, returning the first that holds the slot. Both
// outputs must be valid pointers; they are set to -1 up front and stay so when nothing matches.
void MembraneChemistry::findRowOfIndex(int slot, int* instance, int* row) const {
  *instance = *row = -1;
  for (int i = 0; i < static_cast<int>(instances.size()); ++i) {
    const MembraneInstance& candidate = instances[at(i)];
    for (int r = 0; r < candidate.rowCount(); ++r)
      if (candidate.concIndex[at(r)] == slot) {
        *instance = i;
        *row = r;
        return;
      }
  }
}

void MembraneChemistry::releaseContactInstances(MembraneChemistry* partner) {
  // With no partner, or with itself as partner, there is no pair to split; the chemistry is still
  // marked dirty.
  if (partner == nullptr || partner == this) {
    setDirty();
    return;
  }
  ContactRelease(*this, *partner).run();
}

}  // namespace Tessura
