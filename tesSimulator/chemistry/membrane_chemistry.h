#pragma once
// The local chemistry of one membrane element. A species on the element is
// one instance; each distinct arrangement of its molecules over the places
// around the element (the element itself, its inner or outer volume element,
// a contact partner or that partner's inner element) is one row: a position
// row holding per molecule the id of the element where it sits, and one
// concentration slot (mol/m^2). A row whose first code is kFreeRow is free.
// Slots are never compacted, so a slot index stays valid until clear().

#include <QString>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

class MembraneElement;
class VolumeElement;
struct SpeciesNode;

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
  // the line on standard output, and nothing created) when a molecule sits
  // in the outer volume and the owner has no outer element.
  int addRowFromLocations(SpeciesNode* node);
  // Index of the instance's non-free row equal to `row` (exact), or equal up
  // to equivalent molecules; -1 if none.
  int findPositionRow(const MembraneInstance& instance, const std::vector<int>& row, bool exact) const;
  MoleculeComplex* complexOfIndex(int slot) const;
  void replaceElementInRows(const VolumeElement* oldElement, const VolumeElement* newElement);
  int concentrationCount() const { return static_cast<int>(concentrations.size()); }

  // --- changes of the neighbourhood ---
  // After an area change: unless kept, concentrations follow the area so
  // that amounts stay.
  void updateGeometryFactors(bool keepConcentrations);
  void removeDiffusionTermsWith(MembraneChemistry* other);
  void removeTripleTermsWithFirst(MembraneChemistry* other);
  void removeTripleTermsWithSecond(MembraneChemistry* other);
  void removeTripleTermsWithThird(MembraneChemistry* other);
  void releaseContactInstances(MembraneChemistry* partner);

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

// Set or add the concentration (mol/m^2) of the complex's single row,
// creating node, instance and row when missing. An instance with several
// rows is refused with a line on standard output.
void SetMolComplexConc(MembraneChemistry* chemistry, MoleculeComplex* complex, double value);
void AddMolComplexConc(MembraneChemistry* chemistry, MoleculeComplex* complex, double amount);

}  // namespace Tessura
