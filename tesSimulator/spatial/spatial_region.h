#pragma once
// A named set of volume elements (a cell, its nucleus or cytosol, the space
// between the cells), with the membrane elements whose inner element lies in
// it, its membrane, child regions and concentration rules. Regions overlap
// freely; membership is kept both here and in each element's region list.

#include <QString>
#include <memory>
#include <vector>

namespace Tessura {

class Membrane;
class MembraneElement;
class SpatialStructure;
class VolumeElement;
struct ConcentrationRule;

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
  int borrowedLayerCount = 0;
};

}  // namespace Tessura
