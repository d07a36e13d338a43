#pragma once
// The local chemistry of one membrane element. A species on the element is
// one instance; each distinct arrangement of its molecules over the places
// around the element (the element itself, its inner or outer volume element,
// a contact partner or that partner's inner element) is one row: a position
// row holding per molecule the id of the element where it sits, and one
// concentration slot (mol/m^2). A row whose first code is kFreeRow is free.
// Slots are never compacted, so a slot index stays valid until clear().

#include "tesSimulator/chemistry/term_kinds.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

class MembraneElement;
struct LateralNeighbour;
class VolumeChemistry;
class VolumeElement;
struct SpeciesNode;

// Why the chemistry refused a change that the program cannot go on without:
// the line it also wrote to the diagnostics and the exit code with which the program's start-up
// ends (tes::fatalExit). The chemistry itself changed nothing.
struct ChemistryFailure {
  QString message;
  int exitCode = 1;
};

constexpr int kFreeRow = -2;

struct MembraneInstance {
  SpeciesNode* node = nullptr;
  std::vector<int> concIndex;                  // per row: its concentration slot
  std::vector<std::vector<int>> positionRows;  // per row: one element id per molecule

  int rowCount() const { return static_cast<int>(concIndex.size()); }
  bool isFreeRow(int row) const { return positionRows[static_cast<std::size_t>(row)].front() == kFreeRow; }
};

class MembraneChemistry {
 public:
  explicit MembraneChemistry(MembraneElement* owner);
  MembraneChemistry(const MembraneChemistry&) = delete;
  MembraneChemistry& operator=(const MembraneChemistry&) = delete;

  // Back to the constructed state; no species node lists the owner any more.
  void clear();
  void setDirty() { dirty = true; }
  void countTerm() { ++termCount; }

  // --- instances and rows ---
  // Appends an instance without rows and records it in the node's table.
  int addInstance(SpeciesNode* node);
  // Position of the species' instance, -1 when there is none.
  int findInstance(const SpeciesNode* node) const;
  int findOrAddInstance(SpeciesNode* node);
  // Slot of the non-free row equal to `codes`, else of a new row (first free
  // row reused) with concentration 0.
  int findOrAddRow(SpeciesNode* node, const std::vector<int>& codes);
  // The first row of a species from its molecules' location codes; -1 (with
  // a line in the diagnostics, and nothing created) when a molecule sits
  // in the outer volume and the owner has no outer element.
  int addRowFromLocations(SpeciesNode* node, std::optional<ChemistryFailure>* failure = nullptr);
  // Index of the instance's non-free row equal to `row` (exact), or equal up
  // to equivalent molecules; -1 if none.
  int findPositionRow(const MembraneInstance& instance, const std::vector<int>& row, bool exact) const;
  MoleculeComplex* complexOfIndex(int slot) const;
  // The row with this element and the contact element exchanged, when a
  // rearrangement of equivalent molecules carries `row` into it; none else.
  std::unique_ptr<std::vector<int>> translatePositionRow(const MoleculeComplex* complex, const std::vector<int>& row,
                                                         const MembraneChemistry* contactChemistry) const;
  void replaceElementInRows(const VolumeElement* oldElement, const VolumeElement* newElement);
  int concentrationCount() const { return static_cast<int>(concentrations.size()); }

  // --- term lists, one per membrane term kind ---
  const TermList& terms(TermKindId kind) const { return termLists_[listOf(kind)]; }
  TermList& terms(TermKindId kind) { return termLists_[listOf(kind)]; }
  int totalTermEntries() const;

  // Adders: nodes in reaction order (source, then products, or source,
  // partner, product), then the index fields as the list names them. Each
  // computes the factors from the kind's table and the current geometry,
  // appends and counts the term; none marks the chemistry dirty.
  void addLocalDecayTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node, int source,
                         int product1, int product2, double rate);
  void addDecayInnerOwnTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node, int source,
                            int product1, int product2, double rate);
  void addDecayOwnInnerTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node, int source,
                            int product1, int product2, double rate);
  void addDecayOuterOwnTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node, int source,
                            int product1, int product2, double rate);
  void addDecayOwnOuterTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node, int source,
                            int product1, int product2, double rate);
  void addSharedDecayVolumeSharedTerm(SpeciesNode* sourceNode, SpeciesNode* releasedNode, SpeciesNode* keptNode,
                                      int source, int sourceContact, MembraneElement* contactElement, int released,
                                      VolumeElement* volumeElement, int kept, int keptContact, double rate);
  void addSharedDecaySharedVolumeTerm(SpeciesNode* sourceNode, SpeciesNode* keptNode, SpeciesNode* releasedNode,
                                      int source, int sourceContact, MembraneElement* contactElement, int released,
                                      VolumeElement* volumeElement, int kept, int keptContact, double rate);
  void addSharedDecaySplitTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node,
                               int source, int sourceContact, MembraneElement* contactElement, int product1,
                               MembraneElement* product1Element, int product2, MembraneElement* product2Element,
                               double rate);
  void addSharedDecaySharedSharedTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node,
                                      int source, int sourceContact, MembraneElement* contactElement, int product1,
                                      int product1Contact, int product2, int product2Contact, double rate);
  void addSharedDecayOwnSharedTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node,
                                   int source, int sourceContact, MembraneElement* contactElement, int single,
                                   int shared, int sharedContact, double rate);
  void addSharedDecaySharedOwnTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node,
                                   int source, int sourceContact, MembraneElement* contactElement, int single,
                                   int shared, int sharedContact, double rate);
  void addSharedDecayContactSharedTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node,
                                       int source, int sourceContact, MembraneElement* contactElement, int single,
                                       int shared, int sharedContact, double rate);
  void addSharedDecaySharedContactTerm(SpeciesNode* sourceNode, SpeciesNode* product1Node, SpeciesNode* product2Node,
                                       int source, int sourceContact, MembraneElement* contactElement, int single,
                                       int shared, int sharedContact, double rate);
  void addLocalBindingTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode, int source,
                           int partner, int product, double rate, int twoDimensionalRate);
  void addBindingOwnSharedTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                               int source, int partner, int partnerContact, MembraneElement* contactElement,
                               int product, int productContact, double rate, bool innerLeaflet,
                               int twoDimensionalRate);
  void addBindingSharedOwnTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                               int source, int sourceContact, MembraneElement* contactElement, int partner,
                               int product, int productContact, double rate, bool innerLeaflet,
                               int twoDimensionalRate);
  void addBindingSharedSharedTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                                  int source, int sourceContact, MembraneElement* contactElement, int partner,
                                  int partnerContact, int product, int productContact, double rate, bool innerLeaflet,
                                  int twoDimensionalRate);
  void addBindingOwnInnerTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                              int source, int partner, int product, double rate);
  void addBindingOwnOuterTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                              int source, int partner, int product, double rate);
  void addBindingSharedInnerTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                                 int source, int sourceContact, MembraneElement* contactElement, int partner,
                                 int product, int productContact, double rate);
  void addBindingSharedOuterTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                                 int source, int sourceContact, MembraneElement* contactElement, int partner,
                                 int product, int productContact, double rate);
  void addBindingOwnContactTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                                int source, int partnerContact, MembraneElement* contactElement, int product,
                                int productContact, double rate, int twoDimensionalRate);
  void addBindingSharedContactTerm(SpeciesNode* sourceNode, SpeciesNode* partnerNode, SpeciesNode* productNode,
                                   int source, int sourceContact, MembraneElement* contactElement, int partnerContact,
                                   int product, int productContact, double rate, int twoDimensionalRate);
  // With a contact element a shared transformation, else a local one.
  void addTransformTerm(SpeciesNode* sourceNode, SpeciesNode* productNode, int source,
                        MembraneElement* contactElement, int sourceContact, int product, int productContact,
                        double rate, const void* rule);
  void addLateralDiffusionTerm(int own, int neighbour, MembraneChemistry* neighbourChemistry, double rate);
  void addPoreTransportTerm(SpeciesNode* node, int from, VolumeChemistry* fromChemistry, int to,
                            VolumeChemistry* toChemistry, double rate);
  void addSharedDiffusionTerm(int own, int neighbour, int contact, int contactNeighbour,
                              MembraneChemistry* neighbourChemistry, MembraneChemistry* contactChemistry,
                              MembraneChemistry* contactNeighbourChemistry, double rate);

  // --- builders ---
  // Passes until one adds no instance or row anywhere: every decay, binding
  // and transformation of every row gets its terms, its products placed on
  // this element, a contact element or a volume element. Empties and refills
  // the reaction lists; the diffusion lists are left alone.
  void buildReactionTerms();
  // Refills the pore, lateral and shared diffusion lists; adds the rows the
  // terms name to neighbouring, contact-neighbour and volume chemistries
  // (marking them dirty), never to this one.
  void buildDiffusionTerms();
  // A pore term between two volume chemistries, factors 1 / V of each side.
  void addPoreTerm(SpeciesNode* node, int from, VolumeChemistry* fromChemistry, int to, VolumeChemistry* toChemistry,
                   double rate);

  // --- changes of the neighbourhood ---
  // After an area change: unless kept, concentrations follow the area so
  // that amounts stay; then every nonzero geometric factor (and the scaled
  // rate of bindings with a volume partner) is recomputed as the adders
  // compute it.
  void updateGeometryFactors(bool keepConcentrations);
  void removeDiffusionTermsWith(MembraneChemistry* other);
  void removeTripleTermsWithFirst(MembraneChemistry* other);
  void removeTripleTermsWithSecond(MembraneChemistry* other);
  void removeTripleTermsWithThird(MembraneChemistry* other);
  // Takes apart every complex shared with the partner's chemistry: each
  // shared row's concentration goes to its one-sided products on each side
  // (along the species' dissociations and transformations, split evenly
  // over them), the shared rows leave both chemistries, and the lists with
  // shared or contact participants are emptied.
  void releaseContactInstances(MembraneChemistry* partner);
  // The first row (instances, then rows, in order) using the slot; -1, -1 for none.
  void findRowOfIndex(int slot, int* instance, int* row) const;

  // --- queries (mol/m^2, summed over rows) ---
  double getMoleculeComplexConc(const MoleculeComplex* complex) const;
  double getPatternConc(const char* patternName) const;
  double getComplexesWithMoleculeConc(const char* typeName) const;
  double getMoleculeConc(const char* typeName) const;
  double getLocalMoleculeConc(const char* typeName) const;
  // Bonds between the two given sites; a bond of a site with the same site
  // of another molecule of the same type is met from both ends and counts 0.5.
  double getBondConc(const char* type1, const char* type2, int component1, int component2, int site1,
                     int site2) const;
  double getBoundSiteConc(const char* typeName, int component, int site) const;

  // --- the same over a contact pair: the part on this element only, on the
  // contact element only, and of the instances shared by both (each side
  // counts half of its shared rows). Without a contact element with a
  // chemistry, everything is own. ---
  void getMoleculeConcAtContact(const char* typeName, const MembraneElement* contact, double* own,
                                double* partner, double* shared) const;
  void getComplexesWithMoleculeConcAtContact(const char* typeName, const MembraneElement* contact, double* own,
                                             double* partner, double* shared) const;
  void getMoleculeComplexConcAtContact(const MoleculeComplex* complex, const MembraneElement* contact, double* own,
                                       double* partner, double* shared) const;
  void getPatternConcAtContact(const char* patternName, const MembraneElement* contact, double* own,
                               double* partner, double* shared) const;
  double getComplexesWithMoleculeConcWithContact(const char* typeName, const MembraneElement* contact) const;
  double getMoleculeComplexConcWithContact(const MoleculeComplex* complex, const MembraneElement* contact) const;

  // --- reports: new texts owned by the caller ---
  QString describeRow(int instance, int row) const;
  QString* patternReport(const QString& pattern) const;
  QString* reactionReport() const;

  std::vector<MembraneInstance> instances;
  std::vector<double> concentrations;  // mol/m^2, by slot
  std::vector<int> variableIndex;      // by slot; written by the variable map
  int firstVariable = 0;
  int termCount = 0;
  MembraneElement* owner;
  int variableCount = 0;
  bool dirty = false;

 private:
  int appendRow(MembraneInstance& instance, const std::vector<int>& codes);

  // What an adder names besides indices, nodes and rate.
  struct TermLinks {
    MembraneElement* contactElement = nullptr;
    MembraneElement* product1Element = nullptr;
    MembraneElement* product2Element = nullptr;
    VolumeElement* volumeElement = nullptr;  // the receiving volume of a shared release
    std::array<void*, kMaxTermParticipants> chemistries{};  // given by the builder (diffusion, pores)
    int twoDimensionalRate = 0;
    bool innerLeaflet = false;
    const void* rule = nullptr;
  };
  static std::size_t listOf(TermKindId kind) {
    return static_cast<std::size_t>(static_cast<int>(kind) - kFirstMembraneKind);
  }
  void appendTerm(TermKindId kind, const std::array<SpeciesNode*, 3>& nodes, const std::vector<int>& indices,
                  const TermLinks& links, double rate);
  void* chemistryOfPlace(TermPlace place, const TermLinks& links, int participant) const;
  double geometricFactor(const TermKind& kind, int participant, const Term& term) const;
  double volumeOfSide(TermPlace side) const;
  double bindingK(const TermKind& kind, const Term& term) const;
  double scaledRateOf(const TermKind& kind, const Term& term) const;
  void buildPoreTerms();
  MembraneElement* contactOfRow(const std::vector<int>& row, bool* shared) const;
  void diffuseSharedRow(int instanceIndex, int rowIndex, MembraneElement* contact, const LateralNeighbour& link,
                        double d);
  void removeTermsNaming(TermKindId kind, int participant, const MembraneChemistry* other);
  void addSharedDecayWithSingle(TermKindId kind, SpeciesNode* sourceNode, SpeciesNode* product1Node,
                                SpeciesNode* product2Node, int source, int sourceContact,
                                MembraneElement* contactElement, int single, int shared, int sharedContact,
                                double rate);

  std::array<TermList, kMembraneListCount> termLists_ = makeTermLists();
  static std::array<TermList, kMembraneListCount> makeTermLists();
  double rowSum(const MembraneInstance& instance) const;
  // Weight of an instance in a query; 0 skips it.
  using InstanceWeight = double (*)(const MembraneInstance& instance, const void* argument);
  void splitAtContact(InstanceWeight weight, const void* argument, const MembraneElement* contact, double* own,
                      double* partner, double* shared) const;
};

// The slot of the target's row that sits relative to the target as the
// source row sits relative to the source (element, inner and outer ids
// translated); created with concentration 0 when missing.
int createOwnInstanceOf(MembraneChemistry& target, const MembraneChemistry& source, int sourceInstance,
                        int sourceRow);
// The same for a source row with molecules on the source's contact element:
// its contact element and that element's inner and outer codes become those
// of `ownContact`.
int createOwnInstanceOf(MembraneChemistry& target, const MembraneChemistry& source, int sourceInstance,
                        int sourceRow, const MembraneElement* sourceContact, const MembraneElement* ownContact);

// Set or add the concentration (mol/m^2) of the complex's single row,
// creating node, instance and row when missing. An instance with several
// rows is refused with a line in the diagnostics and changes nothing. A
// changed value marks the chemistry changed, so that the next step takes it
// instead of the integrated state. A complex that cannot get its first row
// returns the failure for the program to end on.
std::optional<ChemistryFailure> SetMolComplexConc(MembraneChemistry* chemistry, MoleculeComplex* complex,
                                                  double value);
std::optional<ChemistryFailure> AddMolComplexConc(MembraneChemistry* chemistry, MoleculeComplex* complex,
                                                  double amount);

}  // namespace Tessura
