#pragma once
// One well-mixed compartment of the discretised space: its local chemistry,
// its diffusion neighbours, the interfaces it shares with adjacent elements,
// the membrane elements attached to it and the regions it belongs to.
// Besides cubes the structure makes plain elements: the layer element of
// every interface and two placeholders.
//
// Units: positions in metres, volumes in m^3, concentrations in mol/l,
// amounts in molecules.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "geometry/vector3d.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct MoleculeComplex;

namespace Tessura {

class MembraneElement;
class OdeSystem;
class SpatialRegion;
class VolumeChemistry;
class VolumeElement;
class VolumeInterface;

// A diffusion link to another element; coupling = value given / centre
// distance at the time of linking (face area / centre distance between two
// cubes). A grid holds about 42 links per cube, so the record keeps only what
// the chemistry reads; the distance is VolumeElement::distanceTo.
struct VolumeNeighbour {
  VolumeElement* other;
  double coupling;
};

class VolumeElement {
 public:
  // A grid element lies in one or two regions (the whole structure, the
  // space between the cells), its layer elements in none: a compact list
  // from the pools, which costs a layer only its 16-byte header.
  using RegionList = PooledVector<SpatialRegion*>;
  // Stored diffusion links and side slots come from pools of short arrays.
  using NeighbourList = PooledVector<VolumeNeighbour>;
  using InterfaceList = PooledVector<VolumeInterface*>;
  using MembraneElementList = PooledVector<MembraneElement*>;

  VolumeElement(double volume, double x, double y, double z, int id);
  virtual ~VolumeElement();
  VolumeElement(const VolumeElement&) = delete;
  VolumeElement& operator=(const VolumeElement&) = delete;
  // Plain elements and cubes come from pools (see element_pool.h): a grid
  // has a cube and three layer elements per grid cell.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

  // --- element lists (a cube stores them by side, see Cube) ---
  virtual void addMembraneElement(MembraneElement* element);
  // Every matching entry is replaced by the last one.
  virtual void removeMembraneElement(MembraneElement* element);
  virtual void addInterface(VolumeInterface* face);
  // The interface slots as a read-only list: a cube's six (see Cube), a
  // plain element's stored list.
  class InterfaceSlots {
   public:
    InterfaceSlots(VolumeInterface* const* slots, std::size_t size, std::size_t capacity)
        : slots_(slots), size_(size), capacity_(capacity) {}
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Slots the list holds without growing.
    std::size_t capacity() const { return capacity_; }
    VolumeInterface* operator[](std::size_t slot) const { return slots_[slot]; }
    VolumeInterface* const* begin() const { return slots_; }
    VolumeInterface* const* end() const { return slots_ + size_; }

   private:
    VolumeInterface* const* slots_;
    std::size_t size_;
    std::size_t capacity_;
  };

  // The lists as stored: a cube's six side slots (empty ones null; no
  // membrane-element slots before its first membrane element), or the plain
  // element's list.
  const MembraneElementList& membraneElementSlots() const { return sideListsOrNone().membraneElements; }
  InterfaceSlots interfaceSlots() const;
  int membraneElementCount() const { return sideListsOrNone().membraneCount; }
  int interfaceCount() const;

  void addNeighbour(VolumeElement* other, double value);
  // The link without marking the chemistry changed, for a builder that marks
  // every linked element once when it is done.
  void addNeighbourUnmarked(VolumeElement* other, double value);
  // The first link to `other` is replaced by the last link.
  void removeNeighbour(VolumeElement* other);

  // The diffusion links in list order. The links a cubic grid makes come
  // first and have no record: the grid defines them (see Cube::gridLink and
  // layerGridLink) until a link of the element is removed and the whole
  // list is stored. All links made later are stored.
  class Neighbours {
   public:
    using const_iterator = ViewIterator<Neighbours, VolumeNeighbour>;
    explicit Neighbours(const VolumeElement& element) : element_(&element) {}
    std::size_t size() const { return element_->gridLinkCount_ + element_->storedLinkCount(); }
    bool empty() const { return size() == 0; }
    // Links the list holds without growing; of them the records:
    // storedCapacity().
    std::size_t capacity() const { return element_->gridLinkCount_ + storedCapacity(); }
    std::size_t storedCapacity() const {
      return element_->lists_ != nullptr ? element_->lists_->storedNeighbours.capacity() : 0;
    }
    VolumeNeighbour operator[](std::size_t link) const {
      const std::size_t defined = element_->gridLinkCount_;
      // A stored link means the side block is there.
      return link < defined ? element_->gridLink(link) : element_->lists_->storedNeighbours[link - defined];
    }
    // The element of a link alone: reading it computes no coupling.
    VolumeElement* otherAt(std::size_t link) const {
      const std::size_t defined = element_->gridLinkCount_;
      return link < defined ? element_->gridLinkOther(link) : element_->lists_->storedNeighbours[link - defined].other;
    }
    VolumeNeighbour front() const { return (*this)[0]; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

   private:
    const VolumeElement* element_;
  };
  Neighbours neighbourList() const { return Neighbours(*this); }
  // Distance between the two centres (metres).
  double distanceTo(const VolumeElement* other) const;
  // Room for the stored links a builder knows will come.
  void reserveNeighbours(std::size_t count) { sideLists().storedNeighbours.reserve(count); }
  // The layer element of a grid face: the grid links it to the layer of the
  // face on the same side of the cube's neighbour toward `towardSide`, and
  // to that neighbour (see layerGridLink). Call in the grid's order of
  // building, before any other link of the element.
  void addLayerGridLinks(int towardSide);
  // Room for the regions a builder knows will come.
  void reserveRegions(std::size_t count) { regions.reserve(count); }

  // --- regions ---
  void addRegion(SpatialRegion* region);
  void removeRegion(SpatialRegion* region);
  bool isInRegion(const SpatialRegion* region) const;
  bool isInRegionNamed(const char* name) const;
  bool isInRegionOfType(const char* typeName) const;
  const RegionList& regionList() const { return regions; }

  // --- concentrations ---
  void setMoleculeComplexConc(MoleculeComplex* complex, double concentration);
  void setMoleculeComplexAmount(MoleculeComplex* complex, double molecules);
  // A membrane-bound complex goes to the attached membrane elements; the
  // first of their refusals is reported (see MembraneElement).
  std::optional<ChemistryFailure> addMoleculeComplexConc(MoleculeComplex* complex, double concentration);
  std::optional<ChemistryFailure> addMoleculeComplexAmount(MoleculeComplex* complex, double molecules);
  double getMoleculeComplexConc(MoleculeComplex* complex) const;
  double getMoleculeComplexAmount(MoleculeComplex* complex) const;
  double getPatternConc(const char* patternName) const;
  double getComplexesWithMoleculeConc(const char* typeName) const;
  double getMoleculeConc(const char* typeName) const;

  // --- chemistry and topology ---
  // An element's chemistry is made when something first needs it: until
  // then the element reads as one with an empty chemistry (no species, no
  // terms, zero amounts) and keeps the changed flag such a chemistry would
  // carry. Most layer elements of a large grid never get one.
  void createChemistry();
  void markChemistryChanged();
  void clearChemistry();
  // The chemistry, made now when missing (with the changed flag the element
  // kept for it), so callers always get one.
  VolumeChemistry* chemistry() const;
  // The chemistry if one was made, else null: for readers to whom a missing
  // chemistry means an empty one.
  VolumeChemistry* existingChemistry() const { return lists_ != nullptr ? lists_->chemistry.get() : nullptr; }
  // The chemistry's changed flag, or the one kept for it.
  bool isChemistryMarkedChanged() const;
  // Without a chemistry: the flag kept for it, which is cleared, as a term
  // assembly clears that of an empty chemistry.
  bool takeChemistryMark() { return std::exchange(chemistryMarked_, false); }
  // May species diffuse between this element and the neighbour?
  bool noMembraneBetween(const VolumeElement* other) const;
  // Moves the whole content into the targets, volume-weighted; species that
  // a target's region fixes by a rule are not moved there.
  void distributeContent(VolumeElement* const* targets, int count);
  tes::Vector3D<double> getPosition() const { return tes::Vector3D<double>(x, y, z); }
  // A new text with a position header and the chemistry's pattern report.
  QString* getInfoText(const QString& pattern) const;
  // The same header with the chemistry's reaction report.
  QString* getReactionInfoText() const;

  // Members are grouped by size, so a grid's millions of elements carry no padding.
  RegionList regions;
  double x, y, z;
  VolumeInterface* layerInterface = nullptr;
  OdeSystem* odeSystem = nullptr;
  double volume;
  SpatialRegion* ownerCell = nullptr;
  int id;
  int slot = -1;
  bool mark = false;
  bool layerActive = false;
  bool isLayerElement = false;
  bool isCube = false;
  bool odeFlag = false;

 protected:
  // The links the grid defines (see Neighbours): through which neighbour
  // cubes, by order position (gridlinks::kNeighbourSides), and how many
  // links that makes. Beside the flags above, in what was padding.
  std::uint8_t gridNeighbourMask_ = 0;
  std::uint8_t gridLinkCount_ = 0;
  // The changed flag of the chemistry while it is not made yet (see
  // chemistry()); also in what was padding.
  bool chemistryMarked_ = false;

  // The header line(s) of the info text.
  virtual QString infoHeader() const;
  // The attached membrane elements that exist, in stored order.
  std::vector<MembraneElement*> attachedMembraneElements() const;

  // What most elements of a large grid never have: the interfaces and
  // membrane elements (owned: deleted with the element) attached to it, its
  // stored diffusion links and its chemistry. An element gets the block with
  // its first entry; a layer element, three per grid cube, mostly never has
  // one and pays one pointer. A cube keeps its interface slots inside it.
  struct SideLists {
    InterfaceList interfaces;
    MembraneElementList membraneElements;
    NeighbourList storedNeighbours;
    std::unique_ptr<VolumeChemistry> chemistry;
    int interfaceCount = 0;
    int membraneCount = 0;
  };
  const SideLists& sideListsOrNone() const;
  SideLists& sideLists();
  // Deletes the chemistry, then the membrane elements; a cube calls it
  // before its own lists go.
  void releaseContent();

  SideLists* lists_ = nullptr;

 private:
  bool wallBetweenLayerAnd(const VolumeElement* layer) const;
  // The grid-defined link at list position `link`: a cube's or a layer's.
  VolumeNeighbour gridLink(std::size_t link) const;
  VolumeNeighbour layerGridLink(std::size_t link) const;
  VolumeElement* gridLinkOther(std::size_t link) const;
  VolumeElement* layerGridLinkOther(std::size_t link) const;
  // From here on every link of the element is stored, in list order.
  void storeGridLinks();
  // Inline: the links are read by the million in every assembly.
  std::size_t storedLinkCount() const { return lists_ != nullptr ? lists_->storedNeighbours.size() : 0; }
};

}  // namespace Tessura
