#pragma once
// The local chemistry of one volume element: the complex species present in
// it (one instance each, pointing at the species' node in the ODE system)
// and their concentrations in mol/l. Instances are only added; clear()
// empties the chemistry.

#include <QString>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

class VolumeElement;
struct SpeciesNode;

struct VolumeInstance {
  SpeciesNode* node;
  int concIndex;  // equals the instance's position
};

class VolumeChemistry {
 public:
  explicit VolumeChemistry(VolumeElement* owner);
  VolumeChemistry(const VolumeChemistry&) = delete;
  VolumeChemistry& operator=(const VolumeChemistry&) = delete;

  // Empties the chemistry; no species node lists the owner any more.
  void clear();
  void setDirty() { dirty = true; }
  void countTerm() { ++termCount; }
  // Appends an instance with concentration 0 and records it in the node's
  // table; neither searches nor marks (callers do both).
  int addInstance(SpeciesNode* node);
  int findInstance(const SpeciesNode* node) const;
  // One of the owner's regions holds a concentration rule for the species.
  bool hasConcentrationRule(const SpeciesNode* node) const;
  bool isUsedByMembrane(const SpeciesNode* node) const { return hasConcentrationRule(node); }
  void removeDiffusionTermsWith(VolumeChemistry* other);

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

  std::vector<VolumeInstance> instances;
  VolumeElement* owner;
  std::vector<int> variableIndex;
  int freeVariableCount = 0;
  bool dirty = false;
  std::vector<double> concentrations;  // mol/l, by instance
  int firstVariable = 0;
  int termCount = 0;

 private:
  double& concentrationFor(MoleculeComplex* complex);
  void markNeighbourhoodChanged();
};

}  // namespace Tessura
