#pragma once
// The container of the discretisation: owns every volume element, interface
// (with its layer element), grid vertex and edge, region, the three
// placeholders and the ODE system. It numbers the elements (ids shared by
// volume and membrane elements, starting at 3; dense slots in the ODE
// system's per-element tables) and performs the topology changes moving cells
// need: a membrane element created or removed on an interface.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "geometry/vector3d.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class ReactionNetwork;
struct MoleculeComplex;

namespace Tessura {

class MembraneElement;
class OdeSystem;
class SpatialRegion;
class VolumeElement;
class VolumeInterface;
struct GridEdge;
struct GridVertex;
struct RegionTimeSeries;

class SpatialStructure {
 public:
  SpatialStructure();
  virtual ~SpatialStructure();
  SpatialStructure(const SpatialStructure&) = delete;
  SpatialStructure& operator=(const SpatialStructure&) = delete;

  // Stores the network and creates the ODE system (one partition); `reserved`
  // is handed to it unchanged.
  void setReactionNetwork(ReactionNetwork* network, void* reserved = nullptr);
  void attachOdeSystem();
  OdeSystem* odeSystem() const { return ode_.get(); }
  // Advances the chemistry of the region groups (each a list of regions,
  // a null entry ends it) over dt through the ODE system; false when the
  // integration failed. Requires setReactionNetwork.
  bool step(double dt, const std::vector<SpatialRegion*>* groups, int groupCount);
  ReactionNetwork* network() const { return network_; }

  virtual SpatialRegion* createRegion(const QString& name);
  // Every volume element in none of the excluded regions (null-terminated);
  // the layer elements list the new region and it borrows them.
  virtual SpatialRegion* createComplementRegion(const QString& name, SpatialRegion* const* excluded);
  // Takes ownership.
  void addRegion(SpatialRegion* region);
  // Gives the region up without deleting it: a region whose construction
  // failed after it was added is freed by its failed new-expression.
  void forgetRegion(const SpatialRegion* region);

  VolumeElement* addVolumeElement(double volume, double x, double y, double z);
  VolumeElement* addInterfaceVolumeElement(double volume, double x, double y, double z);
  // Takes ownership of an element made by a derived structure (a grid's cubes).
  void adoptVolumeElement(std::unique_ptr<VolumeElement> element);
  VolumeInterface* createInterface(VolumeElement* side1, VolumeElement* side2, double area,
                                   tes::Vector3D<double> position, tes::Vector3D<double> normal, double thickness,
                                   bool fixedSides);
  void registerMembraneElement(MembraneElement* element);
  MembraneElement* createMembraneElement(VolumeInterface* face, VolumeElement* inside);
  void removeMembraneElement(MembraneElement* element, VolumeInterface* face);

  void connectNeighbours(VolumeElement* a, VolumeElement* b, double coupling);
  void disconnectNeighbours(VolumeElement* a, VolumeElement* b);
  void linkLateralNeighbours(MembraneElement* a, MembraneElement* b, double distance, double length);
  void unlinkLateralNeighbours(MembraneElement* a, MembraneElement* b);
  void addToRegion(VolumeElement* element, SpatialRegion* region);
  void removeFromRegion(VolumeElement* element, SpatialRegion* region);
  void addToRegionNamed(VolumeElement* element, const QString& name);
  void removeFromRegionsNamed(VolumeElement* element, const QString& name);
  void clearElementSlot(int slot);
  // The lateral links counted over the structure, the regions and the cubes'
  // sides: the count when the three agree, else -1.
  int verifyLateralLinks() const;

  // --- amounts added to the first region of a name (none: nothing) ---
  // Every element is changed; the first membrane element's refusal (see
  // ChemistryFailure) is reported.
  std::optional<ChemistryFailure> addMoleculesToRegion(MoleculeComplex* complex, double molecules, const QString& regionName);
  std::optional<ChemistryFailure> addMoleculesToRegionMembrane(MoleculeComplex* complex, double molecules,
                                                               const QString& regionName);
  // Adds bottom at the smallest x of the region's elements rising to top at
  // the largest; with `hold` the species is then held constant.
  std::optional<ChemistryFailure> addLinearRampAlongX(MoleculeComplex* complex, const QString& regionName, double top,
                                                      double bottom, bool hold);
  SpatialRegion* firstRegionNamed(const QString& name) const;

  // --- region time series ---
  // A new series unless the series name exists, no region has the name, or
  // the region already has a series of that complex name.
  void addRegionTimeSeries(const QString& complexName, const QString& regionName, const QString& seriesName);
  void writeRegionTimeSeries(const QString& prefix, const QString& seriesName) const;
  const std::vector<std::unique_ptr<RegionTimeSeries>>& regionTimeSeries() const { return timeSeries_; }

  // The slot the next element gets: elements of the three kinds + 3.
  int elementSlotCount() const;
  int nextId() const { return nextElementId; }

  const std::vector<std::unique_ptr<VolumeElement>>& volumeElements() const { return volumeElements_; }
  // The layer elements in the order they were made. Each interface owns
  // the one made with it, in the same order, so the list reads them from
  // the interfaces (a large grid has three per cube); only a layer made
  // alone makes the structure list every layer itself from then on.
  class LayerElements {
   public:
    using const_iterator = ViewIterator<LayerElements, VolumeElement*>;
    explicit LayerElements(const SpatialStructure& structure) : structure_(&structure) {}
    std::size_t size() const { return structure_->layerCount_; }
    bool empty() const { return size() == 0; }
    VolumeElement* operator[](std::size_t layer) const {
      return structure_->layersListed_ ? structure_->listedLayers_[layer]
                                       : structure_->interfaces_[layer]->layerElement();
    }
    VolumeElement* front() const { return (*this)[0]; }
    VolumeElement* back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

   private:
    const SpatialStructure* structure_;
  };
  LayerElements layerElements() const { return LayerElements(*this); }
  VolumeElement* layerElementAt(int index) const { return layerElements()[static_cast<std::size_t>(index)]; }
  const std::vector<std::unique_ptr<VolumeInterface>>& interfaces() const { return interfaces_; }
  const std::vector<MembraneElement*>& membraneElements() const { return membraneElements_; }
  const std::vector<std::unique_ptr<SpatialRegion>>& regions() const { return regions_; }
  MembraneElement* placeholderMembrane() const { return placeholderMembrane_.get(); }
  VolumeElement* placeholderVolume(int which) const { return placeholderVolumes_[static_cast<std::size_t>(which)].get(); }

 protected:
  // The grid fills this list (it grows it in larger steps).
  std::vector<std::unique_ptr<GridVertex>> gridPoints;
  int nextElementId = 3;
  // Room for this many volume elements and interfaces (with their layer
  // elements), so a large grid is built without regrowing its lists; their
  // pages are faulted in by several threads first.
  void reserveElements(std::size_t volumes, std::size_t faces);
  // Takes ownership of a face a derived structure made (a grid's faces) and
  // gives it its layer element and the link between its two sides, as
  // createInterface does.
  VolumeInterface* adoptInterface(std::unique_ptr<VolumeInterface> face);

 private:
  void placeElement(VolumeElement* element);
  // A layer element with its slot, counted among the layers.
  VolumeElement* makeLayerElement(double volume, double x, double y, double z);
  void setLayerActive(VolumeElement* layer, bool active);

  // Declared first: destroyed last, after every element that points to it.
  std::unique_ptr<OdeSystem> ode_;
  ReactionNetwork* network_ = nullptr;
  std::unique_ptr<VolumeElement> placeholderVolumes_[2];
  std::unique_ptr<MembraneElement> placeholderMembrane_;
  std::vector<std::unique_ptr<VolumeElement>> volumeElements_;
  std::vector<std::unique_ptr<VolumeInterface>> interfaces_;
  // The layer elements (owned by their interfaces): how many were made and,
  // once one was made alone, all of them in order (see LayerElements).
  std::size_t layerCount_ = 0;
  bool layersListed_ = false;
  std::vector<VolumeElement*> listedLayers_;
  std::vector<MembraneElement*> membraneElements_;
  std::vector<std::unique_ptr<SpatialRegion>> regions_;
  std::vector<std::unique_ptr<RegionTimeSeries>> timeSeries_;
};

}  // namespace Tessura
