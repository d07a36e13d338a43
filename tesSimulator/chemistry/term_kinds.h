#pragma once
// Every kind of term the element chemistries keep, described once: its list,
// the shape of its flux, and per participant where it lives, what the flux
// does to it, how its factor is formed and what makes it held. The adders,
// the code tables, the right-hand side and the Jacobian-vector product all
// read this table, so they cannot disagree about a kind; a new kind is one
// row.
//
// All kinds share one record (Term) with room for the largest kind; a list
// holds the records of one kind contiguously.

#include "tesSimulator/spatial/element_pool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessura {

class MembraneElement;

constexpr int kMaxTermParticipants = 6;

enum class TermKindId : std::uint8_t {
  // Volume chemistry, in the order of its lists.
  VolumeTransform,
  VolumeHeldTransform,
  VolumeDecay,
  VolumeHeldDecay,
  VolumeBinding,
  VolumeHeldBinding,
  VolumeDiffusion,
  // Membrane chemistry, in the order of its lists.
  LocalDecay,
  HeldLocalDecay,
  DecayInnerOwn,
  DecayOwnInner,
  DecayOuterOwn,
  DecayOwnOuter,
  SharedDecayInnerShared,
  SharedDecaySharedInner,
  SharedDecayOuterShared,
  SharedDecaySharedOuter,
  SharedDecayOwnContact,
  SharedDecayContactOwn,
  SharedDecaySharedShared,
  SharedDecayOwnShared,
  SharedDecaySharedOwn,
  SharedDecayContactShared,
  SharedDecaySharedContact,
  LocalBinding,
  BindingOwnShared,
  BindingSharedOwn,
  BindingSharedShared,
  BindingOwnInner,
  BindingOwnOuter,
  BindingSharedInner,
  BindingSharedOuter,
  BindingOwnContact,
  BindingSharedContact,
  LocalTransform,
  HeldLocalTransform,
  SharedTransform,
  LateralDiffusion,
  PoreTransport,
  SharedDiffusion,
  Count
};
constexpr int kTermKindCount = static_cast<int>(TermKindId::Count);
constexpr int kFirstMembraneKind = static_cast<int>(TermKindId::LocalDecay);
constexpr int kMembraneListCount = kTermKindCount - kFirstMembraneKind;

// How the flux is formed.
enum class FluxShape : std::uint8_t {
  FirstOrder,   // rate × c(the reading participant)
  SecondOrder,  // rate × product of c over the reading participants
  Exchange,     // rate × (c(other reading participant) − c(the gaining one)), to that one only
};

// What the flux does to a participant: loses factor × flux, gains it, or
// only read (or only carried along).
enum class TermEffect : std::uint8_t { Loses, Gains, None };

// Where a participant's concentration index lives; everything but Own names
// the chemistry stored with the term for that participant.
enum class TermPlace : std::uint8_t {
  Own,                // the chemistry holding the list
  VolumePartner,      // a neighbouring volume element's chemistry
  Inner,              // the membrane element's inner volume element
  Outer,              // its outer volume element
  Contact,            // the contact element's membrane chemistry
  MembraneNeighbour,  // a lateral neighbour's membrane chemistry
  ContactNeighbour,   // the chemistry of the contact element's neighbour
  PoreVolume,         // one of the two volume elements, as the builder names it
};

constexpr bool isVolumePlace(TermPlace place) {
  return place == TermPlace::VolumePartner || place == TermPlace::Inner || place == TermPlace::Outer ||
         place == TermPlace::PoreVolume;
}

// How an adder forms a participant's factor before the held test.
// Symbols: A own area, A_c contact area, V the volume named, k and s the
// binding conversion of the kind.
enum class FactorRule : std::uint8_t {
  Unity,                    // 1.0
  AreaRatio,                // A / A_c
  BindingK,                 // k
  AreaRatioK,               // A × k / A_c
  Release,                  // A / (V × 1000), V of the participant's volume
  Uptake,                   // V × 1000 / A, V of the kind's volume side
  UptakeContact,            // V × 1000 / A_c
  AreaOverProduct1Element,  // A / area of the element product 1 lies on
  AreaOverProduct2Element,  // A / area of the element product 2 lies on
  InverseVolume,            // 1 / V of the participant's volume
};

// Factors that follow the geometry and are recomputed after an area change.
constexpr bool isGeometric(FactorRule rule) {
  return rule != FactorRule::Unity && rule != FactorRule::BindingK && rule != FactorRule::InverseVolume;
}

// The conversion constants of a binding kind.
enum class BindingConversion : std::uint8_t {
  None,
  Membrane,  // k = 1.66e-12, s = 3.626e23 for "2D" rates; else k = 1e-5, s = 1e10
  Gap,       // "2D" as Membrane; else k = t × 1000, s = 1 / (t × 1000 × 1000 × t)
  Volume,    // scaledRate = rate × A / (V × 1000), V of the kind's volume side
};

// What sets a participant's factor to 0.0.
enum class HeldTest : std::uint8_t {
  Never,
  ConcentrationRule,  // a concentration rule of the owner's regions names the species
  NodeHeld,           // the species node is marked held
  VolumeRule,         // the participant's volume chemistry has a concentration rule for it
};

struct TermParticipant {
  const char* field;  // the index field's name
  TermPlace place;
  TermEffect effect;
  bool readsFlux;  // its concentration enters the flux
  FactorRule factor;
  HeldTest held;
  // Which of the adder's species nodes (in reaction order) the participant is.
  int node;
};

struct TermKind {
  TermKindId id;
  const char* list;  // the list's name in its chemistry
  FluxShape shape;
  // Plain kinds carry no factors: every participant counts 1.0. Kinds with a
  // held twin send a term there as soon as one participant is held.
  bool hasFactors;
  TermKindId heldTwin;  // itself when there is none
  bool usesScaledRate;
  BindingConversion conversion;
  // The volume element of the kind's volume partner or uptake (Inner, Outer), else Own.
  TermPlace volumeSide;
  // Participants with compiled Variable and fixed fields (the first ones).
  int compiledCount;
  // Growth of the list: when fewer than `minFree` entries are free, the
  // capacity grows by `growthStep`.
  int minFree;
  int growthStep;
  int participantCount;
  std::array<TermParticipant, kMaxTermParticipants> participants;
  // The order in which the compiled fixed flags follow the participants.
  std::array<int, kMaxTermParticipants> fixedOrder;
};

const TermKind& termKind(TermKindId id);

// Participant positions of the volume kinds, by field.
namespace VolumeDecayField {
constexpr int Source = 0, Product1 = 1, Product2 = 2;
}
namespace VolumeBindingField {
constexpr int Source = 0, Partner = 1, Product = 2;
}
namespace VolumeTransformField {
constexpr int Source = 0, Product = 1;
}
namespace VolumeDiffusionField {
constexpr int Local = 0, Remote = 1;
}

// One term of any kind. Index fields are concentration indices in the
// participant's place; `chemistry` names that place's chemistry where it is
// not the owner's (a VolumeChemistry or MembraneChemistry by the kind's
// TermPlace; not owned).
// A run holds millions of these: the small fields share the last word, so
// the record carries no padding of its own.
struct Term {
  std::array<int, kMaxTermParticipants> index{};
  std::array<int, kMaxTermParticipants> variable{};  // compiled
  std::array<double, kMaxTermParticipants> factor{};
  std::array<void*, kMaxTermParticipants> chemistry{};
  double rate = 0.0;
  double scaledRate = 0.0;
  const void* rule = nullptr;  // the network's transformation record
  MembraneElement* contactElement = nullptr;
  MembraneElement* product1Element = nullptr;
  MembraneElement* product2Element = nullptr;
  int twoDimensionalRate = 0;
  std::array<std::uint8_t, kMaxTermParticipants> fixed{};  // compiled: 1 for a fixed entry
  bool allIntegrated = false;                               // compiled
  bool innerLeaflet = false;
};

static_assert(sizeof(Term) == 208, "a term record without padding");

// A volume term as the volume lists hold them, tens per cube: at most three
// participants, factors 0 or 1, and either a neighbour's chemistry (a
// diffusion partner) or the network's rule, nothing else. Such a term fits
// in 48 bytes instead of a full record; any term that is more keeps the
// full record (see TermList).
struct CompactVolumeTerm {
  static constexpr std::size_t kParticipants = 3;

  std::array<int, kParticipants> index;
  std::array<int, kParticipants> variable;  // compiled
  int variableRest;                         // compiled: every variable field past the third
  // Bits 0-2: fixed flag of participant p (compiled); bit 3: all integrated
  // (compiled); bits 4-6: factor of participant p is 1.0, else +0.0; bit 7:
  // `pointer` is the rule, else the second participant's chemistry.
  std::uint8_t flags;
  double rate;
  const void* pointer;

  // The term has no field beyond those kept here.
  static bool represents(const Term& term);
  // Of a term that `represents` accepts.
  static CompactVolumeTerm of(const Term& term);
  // The compiled fields of `term` fit (see setCompiled).
  static bool representsCompiled(const Term& term);
  Term expanded() const;
  void setCompiled(const Term& term);
};

static_assert(sizeof(CompactVolumeTerm) == 48, "a compact term of six words");

// A volume term of at most two participants (a diffusion or a
// transformation), in 32 bytes: both indices below 2^24, factors 0 or 1,
// nothing past the second participant but an index of 0 or -1 (a
// transformation names no third) and compiled positions all 0 or all -1,
// and either a partner chemistry or a rule. These are most of a grid's
// terms: six neighbours times each diffusing species per cube. The small
// fields ride in the high byte of the first index.
struct CompactPairTerm {
  static constexpr std::size_t kParticipants = 2;
  static constexpr int kIndexLimit = 1 << 24;

  std::array<std::uint32_t, kParticipants> index;  // low 24 bits; flags in the first's high byte
  std::array<int, kParticipants> variable;         // compiled
  double rate;
  const void* pointer;

  static bool represents(const Term& term);
  static CompactPairTerm of(const Term& term);
  static bool representsCompiled(const Term& term);
  Term expanded() const;
  void setCompiled(const Term& term);
};

static_assert(sizeof(CompactPairTerm) == 32, "a pair term of four words");

// A diffusion term in 16 bytes: a pair term whose partner and rate are
// slots in small tables of its list. A cube's diffusion list names six
// partners and one rate per species over and over, so a term keeps only
// its indices, flags and compiled positions; the slots ride in the high
// byte of the second index.
struct SlottedPairTerm {
  static constexpr int kSlots = 16;  // partners, and rates, per list

  std::array<std::uint32_t, 2> index;  // as CompactPairTerm; the slots in the second's high byte
  std::array<int, 2> variable;         // compiled
};

static_assert(sizeof(SlottedPairTerm) == 16, "a slotted pair term of two words");

class TermList;

// What a diffusion list built from its element's links is made of: per
// link it spreads over, the partner chemistry and the link's coupling per
// own volume; per species that spreads, its instance position. The terms
// are every link with every such species, link by link; a list in this form
// keeps no record per term and computes an entry when it is read.
struct LinkedDiffusion {
  const void* owner = nullptr;  // the VolumeChemistry holding the list
  std::vector<const void*> partners;
  std::vector<double> perVolume;
  std::vector<int> positions;

  int termCount() const { return static_cast<int>(partners.size() * positions.size()); }
};

// The entries of a list as full records, read in order (a copy each).
class TermRange {
 public:
  class Iterator {
   public:
    Iterator(const TermList* list, int i) : list_(list), i_(i) {}
    Term operator*() const;
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i_ == other.i_; }
    bool operator!=(const Iterator& other) const { return i_ != other.i_; }

   private:
    const TermList* list_;
    int i_;
  };

  explicit TermRange(const TermList* list) : list_(list) {}
  Iterator begin() const { return Iterator(list_, 0); }
  Iterator end() const;
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  Term operator[](std::size_t i) const;
  // A copy of the whole list.
  operator std::vector<Term>() const;

 private:
  const TermList* list_;
};

// The records of one kind, contiguous. Emptying keeps the storage; the
// capacity grows in the kind's fixed step. Compact lists are filled to a
// size known beforehand (reserveAppends), so they keep no room to spare:
// they grow only when full.
// A volume chemistry's list keeps its entries as compact terms as long as
// every entry is one (CompactPairTerm for the kinds of at most two
// participants, CompactVolumeTerm for the others); a term that is more, or
// a reference to a whole entry, turns the list into full records for good.
// A diffusion list starts with SlottedPairTerm records behind its tables of
// partners and rates (one header word with their counts, the partners, the
// rates, then the records); a term that would need a seventeenth partner or
// rate turns it into CompactPairTerm records.
// A diffusion list built from its element's links keeps only what it is
// made of (see LinkedDiffusion): header word with the link count in bits
// 0-15 and the species count in bits 16-31, the owner, the partners, the
// couplings per volume, then the positions two to a word. Any change but
// emptying turns it into slotted records first; it keeps no compiled fields.
// Readers see full records either way.
class TermList {
 public:
  explicit TermList(TermKindId kind = TermKindId::VolumeTransform)
      : kind_(kind), compact_(holdsVolumeTerms()), slotted_(holdsSlotted()) {}

  const TermKind& kind() const { return termKind(kind_); }
  TermKindId kindId() const { return kind_; }
  int count() const {
    if (linked_) return linkedCount();
    return static_cast<int>(compact_ ? (compactWords_.size() - tableWords()) / recordWords() : entries_.size());
  }
  int capacity() const {
    if (linked_) return linkedCount();
    return static_cast<int>(compact_ ? (compactWords_.capacity() - tableWords()) / recordWords() : entries_.capacity());
  }
  bool empty() const { return count() == 0; }
  // Entry i as a copy; a compact list stays compact.
  Term entry(int i) const { return compact_ ? compactEntry(i) : entries_[static_cast<std::size_t>(i)]; }
  // The second participant's chemistry of entry i (a diffusion term's
  // partner), read without forming the whole record.
  const void* secondChemistry(int i) const;
  // False when no entry can have `chemistry` as its second participant's
  // (a slotted list's table of partners does not hold it); true otherwise.
  bool mayNameSecondChemistry(const void* chemistry) const;
  // Heap bytes of the entries (capacity included).
  std::size_t storageBytes() const {
    return compactWords_.capacity() * sizeof(std::uint64_t) + entries_.capacity() * sizeof(Term);
  }
  // Drops the room kept for later appends.
  void shrinkToFit();
  // A reference needs a full record: a compact list turns into full records
  // first (its entries unchanged). Readers of large lists use entry().
  const Term& operator[](int i) const {
    expand();
    return entries_[static_cast<std::size_t>(i)];
  }
  // Write access counts as a change (see revision()).
  Term& operator[](int i) {
    ++writes_;
    expand();
    return entries_[static_cast<std::size_t>(i)];
  }
  TermRange entries() const { return TermRange(this); }
  // True while the entries are kept as compact terms.
  bool isCompact() const { return compact_; }
  // Same kind, same storage form and the same entries bit for bit (the
  // compiled fields included).
  bool sameEntriesAs(const TermList& other) const;
  // True while the list is kept as what it is made of (see LinkedDiffusion).
  bool isLinked() const { return linked_; }
  // An empty diffusion list takes the form of `made`: the same entries and
  // count as appending them one by one, with no record each. Its revision
  // follows what the list is made of: built again alike it stays, and it
  // changes with any entry.
  void setLinked(const LinkedDiffusion& made);
  // What a linked list is made of; for compilers that read the links
  // directly (of a list that isLinked()).
  const void* linkedOwner() const;
  int linkedPartnerCount() const {
    return compactWords_.empty() ? 0 : static_cast<int>(compactWords_[0] & 0xFFFF);
  }
  int linkedSpeciesCount() const {
    return compactWords_.empty() ? 0 : static_cast<int>((compactWords_[0] >> 16) & 0xFFFF);
  }
  const void* linkedPartner(int link) const;
  double linkedPerVolume(int link) const;
  int linkedPosition(int species) const;

  // Grows by the kind's rule, then appends.
  void append(const Term& term);
  // Room for `n` more appends at once, so that filling a list of known size
  // does not grow it entry by entry.
  void reserveAppends(int n);
  // Overwrites entry i with the last one and drops the last.
  void removeSwappingLast(int i);
  // Count to 0, storage kept.
  void clearKeepingStorage() {
    contents_ = 0;
    linked_ = false;
    entries_.clear();
    compactWords_.clear();
    // Nothing left that needs the larger records.
    if (compact_) slotted_ = holdsSlotted();
  }
  // Count and storage to 0.
  void release();
  // Changes with every change of the list or write access to an entry, so
  // a compiled copy of the list can tell that it is out of date. A list
  // emptied and filled again with the same entries keeps its revision.
  std::uint64_t revision() const { return contents_ + std::uint64_t{writes_} * 0x9E3779B97F4A7C15ull; }
  // Writes the compiled fields (variable, fixed, allIntegrated) of `term`
  // into entry i, without counting as a change.
  void setCompiled(int i, const Term& term);

 private:
  bool holdsVolumeTerms() const { return static_cast<int>(kind_) < kFirstMembraneKind; }
  // Kinds of at most two participants keep CompactPairTerm records.
  bool holdsPairs() const { return holdsVolumeTerms() && kind().participantCount <= 2; }
  // Diffusion lists start with SlottedPairTerm records.
  bool holdsSlotted() const { return kind_ == TermKindId::VolumeDiffusion; }
  int linkedCount() const { return linkedPartnerCount() * linkedSpeciesCount(); }
  Term linkedEntry(int i) const;
  // From the linked form to slotted records, same entries, revision and count.
  void unlink();
  static void mixTerm(std::uint64_t& hash, const Term& term);
  std::size_t recordWords() const {
    if (slotted_) return sizeof(SlottedPairTerm) / sizeof(std::uint64_t);
    return (holdsPairs() ? sizeof(CompactPairTerm) : sizeof(CompactVolumeTerm)) / sizeof(std::uint64_t);
  }
  // The words before the first slotted record: the header and the tables
  // (none while the list holds nothing, nor in any other form).
  std::size_t tableWords() const {
    if (!slotted_ || compactWords_.empty()) return 0;
    const std::uint64_t header = compactWords_[0];
    return 1 + (header & 0xFF) + ((header >> 8) & 0xFF);
  }
  Term slottedEntry(int i) const;
  void setSlottedEntry(int i, const Term& term);
  // False when the tables have no room for the term's partner or rate.
  bool appendSlotted(const Term& term);
  // From slotted records to CompactPairTerm records, same entries and capacity.
  void unslot();
  // Free entries below which an append grows the list first.
  int minFree() const { return compact_ ? 1 : kind().minFree; }
  bool representsCompactly(const Term& term) const;
  bool representsCompiledCompactly(const Term& term) const;
  Term compactEntry(int i) const;
  void setCompactEntry(int i, const Term& term);
  void appendCompact(const Term& term);
  // From compact terms to full records, same entries and capacity. Only the
  // form of the storage changes, so const readers may call it.
  void expand() const;
  void reserveEntries(std::size_t n);

  TermKindId kind_;
  mutable bool compact_;
  bool slotted_;  // compact, as SlottedPairTerm records
  mutable bool linked_ = false;  // compact, as LinkedDiffusion words
  // Removals and write accesses; beside the two bytes above in one word
  // (seven lists per volume element).
  std::uint32_t writes_ = 0;
  // Lists with 16-byte headers: a membrane element has 33 lists.
  mutable CompactVector<Term> entries_;
  // The compact records, recordWords() words each.
  mutable CompactVector<std::uint64_t> compactWords_;
  std::uint64_t contents_ = 0;  // hash of the appended entries, in order
};

static_assert(sizeof(TermList) == 48, "a term list of six words");

inline Term TermRange::Iterator::operator*() const { return list_->entry(i_); }
inline TermRange::Iterator TermRange::end() const { return Iterator(list_, list_->count()); }
inline std::size_t TermRange::size() const { return static_cast<std::size_t>(list_->count()); }
inline Term TermRange::operator[](std::size_t i) const { return list_->entry(static_cast<int>(i)); }

}  // namespace Tessura
