#pragma once
// The local chemistry of one volume element: the complex species present in
// it (one instance each, pointing at the species' node in the ODE system)
// and their concentrations in mol/l. Instances are only added; clear()
// empties the chemistry. Seven term lists describe what changes the
// concentrations: decays, bindings and transformations inside the element
// (each plain and held) and diffusion to the neighbours; two builders fill
// them to a fixed point.

#include "tesSimulator/chemistry/shared_reaction_lists.h"
#include "tesSimulator/chemistry/term_kinds.h"
#include "tesSimulator/spatial/element_pool.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

class VolumeElement;
struct SpeciesNode;

// The term lists of a volume chemistry, in their order in the record.
enum class VolumeList : int {
  Transform,
  HeldTransform,
  Decay,
  HeldDecay,
  Binding,
  HeldBinding,
  Diffusion,
  Count
};
constexpr int kVolumeListCount = static_cast<int>(VolumeList::Count);

struct VolumeInstance {
  SpeciesNode* node;
  int concIndex;  // equals the instance's position
};

class VolumeChemistry {
 public:
  explicit VolumeChemistry(VolumeElement* owner);
  VolumeChemistry(const VolumeChemistry&) = delete;
  VolumeChemistry& operator=(const VolumeChemistry&) = delete;
  // Pooled like the elements that own one (see spatial/element_pool.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

  // Empties the chemistry; no species node lists the owner any more.
  void clear();
  void setDirty() { dirty = true; }
  void countTerm() { ++termCount; }
  // Appends an instance with concentration 0 and records it in the node's
  // table; neither searches nor marks (callers do both).
  int addInstance(SpeciesNode* node);
  int findInstance(const SpeciesNode* node) const;
  int instanceCapacity() const { return static_cast<int>(instances.capacity()); }
  // One of the owner's regions holds a concentration rule for the species.
  bool hasConcentrationRule(const SpeciesNode* node) const;
  bool isUsedByMembrane(const SpeciesNode* node) const { return hasConcentrationRule(node); }

  // --- terms ---
  // Without any term yet, the const form shows a shared empty list and the
  // other one makes the element's own lists.
  const TermList& terms(VolumeList list) const;
  // False until a term list is first reached for writing (most elements of
  // a large grid never hold a term).
  bool hasTermLists() const { return termStore_ != nullptr; }
  // Heap bytes of the term lists and what their builders keep beside them;
  // of lists shared with other chemistries, this chemistry's share.
  std::size_t termStorageBytes() const;
  // Write access: a list shared with other chemistries becomes this
  // chemistry's own copy first.
  TermList& terms(VolumeList list) { return termStore().list(list); }
  // The list is one that other chemistries with equal reaction lists read
  // too (see buildReactionTerms); it is never written in place.
  bool sharesTerms(VolumeList list) const {
    return termStore_ && termStore_->shared && TermStore::isSharable(list);
  }
  // Passes until one adds no instance: every decay, binding (of present
  // partners) and transformation product of every local species gets an
  // instance, and the six reaction lists hold the terms of the last pass.
  // The plain transformation, decay and binding lists are then shared with
  // every chemistry whose lists came out the same (compact lists only).
  void buildReactionTerms();
  // Passes until one adds no species to a neighbour: every diffusing, free
  // species spreads into the neighbours it may reach; `changed` becomes 1
  // when a neighbour gained a species (never reset).
  // In a build round (see newBuildRound(); 0 for none: always build), a
  // pass that finds everything the list is made of as its last build left
  // it — its own instances and which of them may spread, its volume, its
  // links with their couplings, membranes and active layers, the instances
  // of the neighbours it diffuses into, and the list itself — keeps the list
  // instead of building the same entries again. Within one round only
  // instances and chemistries may change (as during term assembly): a pass
  // then looks only at those.
  void buildDiffusionTerms(int* changed, std::uint64_t round = 0);
  // A number never handed out before, for a build round.
  static std::uint64_t newBuildRound() { return freshStamp(); }
  // How many chemistries have made their term lists so far: compiled tables
  // watch the chemistries that had none by this count, with no record each.
  static std::uint64_t termListsMade();
  // Drops every diffusion term towards `other` (the last entry fills the gap).
  void removeDiffusionTermsWith(VolumeChemistry* other);
  // Plain list when no participant is held here, else the held list with
  // factor 0 for each held participant.
  void addDecayTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node, int source,
                    int product1, int product2, double rate);
  void addBindingTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode, int source,
                      int partner, int product, double rate);
  void addTransformTerm(SpeciesNode* sourceNode, SpeciesNode* productNode, int source, int product, double rate,
                        const void* rule);
  // An entry equal in every field to one already listed is ignored.
  void addDiffusionTerm(int local, int remote, VolumeChemistry* partner, double rate);
  // The diffusion term of the instance at `position` of `own` towards
  // `partner` over a link of coupling per volume `perVolume`, as a pass
  // appends it (the entry of a linked list, see LinkedDiffusion).
  static Term linkedDiffusionTerm(const VolumeChemistry& own, const VolumeChemistry& partner, double perVolume,
                                  int position);
  // Diffusion lists a pass builds are kept as their links (on by default);
  // off, they keep a record per term like any list. Both give the same
  // entries and results: the switch lets a check compare them.
  static void setDiffusionFromLinks(bool on);
  // The partner's concentration index of the instance at `position` here,
  // -1 when the partner has none.
  int partnerIndexOf(const VolumeChemistry& partner, int position) const;

  // Create the species' node (closing the species set) and instance when
  // missing, then set or add (mol/l).
  void setMoleculeComplexConc(MoleculeComplex* complex, double concentration);
  void addMoleculeComplexConc(MoleculeComplex* complex, double increment);
  double getMoleculeComplexConc(const MoleculeComplex* complex) const;
  double getPatternConc(const char* patternName) const;
  double getComplexesWithMoleculeConc(const char* typeName) const;
  double getMoleculeConc(const char* typeName) const;

  // New texts owned by the caller.
  QString* patternReport(const QString& pattern) const;
  QString* reactionReport() const;
  QString describeComplex(const SpeciesNode* node, int concIndex) const;

  // A grid element gets its chemistry on first use, and many stay empty:
  // its two own lists are compact.
  // Changed only through addInstance and clear.
  CompactVector<VolumeInstance> instances;
  VolumeElement* owner;
  // The solver reads this table for every kind of chemistry.
  std::vector<int> variableIndex;
  int freeVariableCount = 0;
  bool dirty = false;
  CompactVector<double> concentrations;  // mol/l, by instance
  int firstVariable = 0;
  int termCount = 0;

 private:
  double& concentrationFor(MoleculeComplex* complex);
  void markNeighbourhoodChanged();
  // Position of the node's instance here by the node's slot table, -1 for none.
  int localPosition(const SpeciesNode* node) const;
  int concIndexOf(int position) const { return instances[static_cast<std::size_t>(position)].concIndex; }
  void addReactionTerm(TermKindId plainKind, const std::array<SpeciesNode*, 3>& nodes,
                       const std::array<int, 3>& indices, int participantCount, double rate, const void* rule);
  void emptyList(VolumeList list);
  // Lets go of shared reaction lists (their terms no longer counted here).
  void dropSharedReactionLists();
  // Hands the plain reaction lists to the shared ones equal to them.
  void shareReactionLists();
  // Room in the reaction lists for the terms of the present instances.
  void reserveReactionLists();
  bool diffusionPass(int* changed, std::uint64_t round);
  // A species that spreads from here: mobile enough and not held here.
  bool diffuses(const SpeciesNode* node) const;
  // How a pass treats the link to a neighbour: a stamp of the neighbour's
  // instances when species diffuse over it, else one of the values below
  // (no stamp is that small).
  static constexpr std::uint64_t kAcrossMembrane = 0;
  static constexpr std::uint64_t kInactiveLayer = 1;
  static constexpr std::uint64_t kNoChemistry = 2;
  std::uint64_t linkStamp(const VolumeElement* neighbour) const;
  bool diffusionListIsCurrent(std::uint64_t round) const;
  // The same within the round the list was built in, where only instances
  // and chemistries come and go.
  bool diffusionListIsCurrentInItsRound() const;
  void appendDiffusionTerm(const Term& term, bool checkDuplicate);
  static std::uint64_t freshStamp();
  // What else the diffusion list is made of: the volume, each link's
  // neighbour and coupling, and which own species may spread.
  std::uint64_t inputsStamp() const;

  // What the diffusion list was last built from in `round`.
  struct DiffusionStamp {
    std::uint64_t round = 0;
    std::uint64_t ownInstances = 0;
    std::uint64_t listRevision = 0;
    int listCount = 0;
    CompactVector<std::uint64_t> links;  // linkStamp() of each link, in link order
    std::uint64_t inputs = 0;          // inputsStamp()
  };

  // The term lists. A large grid has millions of elements and most never
  // get a term, so an empty chemistry holds only a null pointer here; the
  // store is made at the first write. The lists of terms with a held
  // participant are made at their first write too: only elements under a
  // concentration rule have such terms.
  struct TermStore {
    using HeldLists = std::array<TermList, 3>;
    std::array<TermList, 4> lists{TermList(TermKindId::VolumeTransform), TermList(TermKindId::VolumeDecay),
                                  TermList(TermKindId::VolumeBinding), TermList(TermKindId::VolumeDiffusion)};
    std::unique_ptr<HeldLists> held;
    // When set, the plain reaction lists are read here and the own ones in
    // `lists` stay empty.
    std::shared_ptr<const SharedReactionLists> shared;
    DiffusionStamp diffusionStamp;

    static bool isHeld(VolumeList list) {
      return list == VolumeList::HeldTransform || list == VolumeList::HeldDecay || list == VolumeList::HeldBinding;
    }
    static bool isSharable(VolumeList list) {
      return list == VolumeList::Transform || list == VolumeList::Decay || list == VolumeList::Binding;
    }
    // Position in `lists`, or in `held` for a held list.
    static std::size_t slotOf(VolumeList list) { return static_cast<std::size_t>(list) / 2; }
    // Null for a held list not made yet.
    const TermList* find(VolumeList list) const {
      if (shared && isSharable(list)) return &shared->lists[slotOf(list)];
      if (!isHeld(list)) return &lists[slotOf(list)];
      return held ? &(*held)[slotOf(list)] : nullptr;
    }
    TermList& list(VolumeList list);
    // The shared reaction lists become own copies.
    void unshare();
    // Every own list made so far.
    template <typename F>
    void forEachList(F&& f) {
      for (TermList& each : lists) f(each);
      if (held)
        for (TermList& each : *held) f(each);
    }
  };
  TermStore& termStore();

  std::unique_ptr<TermStore> termStore_;
  // A fresh stamp at creation and at every change of the instances; the
  // number of the build round once a diffusion pass of that round found no
  // instance here (within the round such a pass has nothing more to do
  // while the chemistry stays empty).
  std::uint64_t instancesStamp_ = freshStamp();
};

}  // namespace Tessura
