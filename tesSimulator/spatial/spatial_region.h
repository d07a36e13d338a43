#pragma once
// A named set of volume elements (a cell, its nucleus or cytosol, the space
// between the cells), with the membrane elements whose inner element lies in
// it, its membrane, child regions and concentration rules. Regions overlap
// freely; membership is kept both here and in each element's region list.

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

class Membrane;
class MembraneElement;
class SpatialStructure;
class VolumeElement;
struct ConcentrationRule;
struct SpeciesNode;
using ConcentrationProfile = double (*)(const VolumeElement* element, const ConcentrationRule* rule);

class SpatialRegion {
 public:
  SpatialRegion(const QString& name, SpatialStructure* structure);
  // The element list is a copy; the elements' own region lists are untouched.
  SpatialRegion(VolumeElement* const* elements, int count, const QString& name, SpatialStructure* structure);
  virtual ~SpatialRegion();
  SpatialRegion(const SpatialRegion&) = delete;
  SpatialRegion& operator=(const SpatialRegion&) = delete;

  // Elements of this region that lie in none of the excluded regions
  // (a null-terminated array), in a new region of the structure.
  virtual SpatialRegion* createComplementRegion(const QString& name, SpatialRegion* const* excluded);
  virtual void contactAdded(MembraneElement* element, MembraneElement* partner);
  virtual void contactRemoved(MembraneElement* element, MembraneElement* partner);

  void addVolumeElement(VolumeElement* element);
  void removeVolumeElement(VolumeElement* element);
  void addMembraneElement(MembraneElement* element);
  void removeMembraneElement(MembraneElement* element);
  void addChildRegion(SpatialRegion* region);
  void removeChildRegion(SpatialRegion* region);
  void setMembrane(Membrane* membrane);
  // Takes the membrane and its element list.
  void adoptMembrane(Membrane* membrane);
  void updateMembraneGeometry();
  double getVolume() const { return volume; }

  // --- concentrations imposed on the region; complexes by name, activated
  // in the network when it only knows them as dormant ---
  // Sets the value in every element; keepConstant also keeps it as a rule
  // for elements that join later.
  void setConcentration(const char* name, double value, bool keepConstant);
  void setConstantConcentration(const char* name, double value);
  void setLinearGradient(const char* name, double value1, double value2, VolumeElement* element1,
                         VolumeElement* element2);
  // A diffusion front from the element of the larger value that has the
  // smaller value at the other element.
  void setDiffusionGradient(const char* name, double value1, double value2, VolumeElement* element1,
                            VolumeElement* element2);
  void removeConcentrationRule(const char* name, bool reset);
  void setConcentrationInElements(MoleculeComplex* complex, double value);
  const ConcentrationRule* ruleFor(const MoleculeComplex* complex) const;

  // --- amounts (molecules) ---
  // Counted in double: a region's molecule count easily exceeds an int.
  double getMoleculeAmount(const char* typeName) const;
  double getMembraneMoleculeAmount(const char* typeName) const;
  // Volume elements, the active layers behind the membrane elements (each
  // face once) and the membrane elements.
  double getComplexAmount(MoleculeComplex* complex) const;
  // Every element is changed as far as it can be; the first refusal of a
  // source or target (see ChemistryFailure) is reported.
  std::optional<ChemistryFailure> gatherIntoMembraneElement(double fraction, MoleculeComplex* complex,
                                                            MembraneElement* target);
  std::optional<ChemistryFailure> gatherIntoVolumeElement(double fraction, MoleculeComplex* complex, VolumeElement* target);
  double getMembraneArea() const;

  // The structure's layer elements as they were when this region was made
  // as a complement of the structure. Read through the structure, by
  // position: the structure's list may grow (and move) later.
  int borrowedLayerElementCount() const { return borrowedLayerCount; }
  VolumeElement* borrowedLayerElement(int index) const;
  void borrowLayerElements(int count) { borrowedLayerCount = count; }

  std::unique_ptr<Membrane> membrane;
  SpatialStructure* structure;
  SpatialRegion* outerRegion = nullptr;
  SpatialRegion* receivingRegion = nullptr;
  std::vector<SpatialRegion*> childRegions;
  std::vector<std::unique_ptr<ConcentrationRule>> rules;
  std::vector<VolumeElement*> volumeElements;
  QString name;
  QString typeName;  // null when the region has no type
  std::vector<MembraneElement*> membraneElements;
  double volume = 0.0;
  bool ownerFlag = false;

 private:
  void addOwnMembraneElementsOf(VolumeElement* element);
  // The complex of that name, activated when dormant; null when unknown or
  // without an ODE system.
  MoleculeComplex* findOrActivateComplex(const char* name) const;
  SpeciesNode* speciesNodeFor(MoleculeComplex* complex) const;
  ConcentrationRule* appendRule(SpeciesNode* node, ConcentrationProfile profile);
  // Every volume element and borrowed layer element takes the rule's value.
  void applyRule(const ConcentrationRule& rule);
  void markOdeChanged() const;
  // The terms of the elements a rule reaches (and of their membrane
  // elements and neighbours) are built again at the next step.
  void markRuleElementsChanged() const;
  int borrowedLayerCount = 0;
};

}  // namespace Tessura
