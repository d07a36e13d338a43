#pragma once
// The volume element of the cubic grid: six numbered sides (0 +x, 1 -x,
// 2 +z, 3 -z, 4 -y, 5 +y; the opposite of side s is s ^ 1), with one
// interface slot and one membrane-element slot per side. The interface slots
// are part of the cube; the membrane-element slots exist from the cube's
// first membrane element on; before that the list is empty and every side
// reads as null.

#include "tesSimulator/spatial/volume_element.h"

#include <array>
#include <cstdint>

class ComplexList;

namespace Tessura {

constexpr int kCubeSides = 6;
constexpr int oppositeSide(int side) { return side ^ 1; }

class Cube : public VolumeElement {
 public:
  Cube(double volume, double x, double y, double z, int id);
  ~Cube() override;

  // A cube needs the side: these two refuse with a line in the diagnostics.
  void addMembraneElement(MembraneElement* element) override;
  void addInterface(VolumeInterface* face) override;
  void removeMembraneElement(MembraneElement* element) override;

  void setInterface(VolumeInterface* face, int side);
  void addMembraneElement(MembraneElement* element, int side);
  VolumeInterface* interfaceAt(int side) const { return interfaces_[static_cast<std::size_t>(side)]; }
  MembraneElement* membraneElementAt(int side) const {
    const MembraneElementList& sideSlots = membraneElementSlots();
    return sideSlots.empty() ? nullptr : sideSlots[static_cast<std::size_t>(side)];
  }
  // The six interface slots as VolumeElement::interfaceSlots hands them out,
  // and how many interfaces were set (each setInterface counts one).
  InterfaceSlots interfaceSlotsOfSides() const { return {interfaces_.data(), interfaces_.size(), interfaces_.size()}; }
  int sideInterfaceCount() const { return interfaceCount_; }

  // The links through the face neighbour on `side` are defined by the grid
  // (see VolumeElement::Neighbours): the link to it and those to the layers
  // of its faces beside the cube's (see gridlinks::kLateral). The grid
  // indices must be set; neighbourCubes[side] and the neighbour's faces
  // must be there when the links are read.
  void addFaceNeighbourLink(int side);
  // The grid-defined link at position `link` of the list: the face-neighbour
  // links, then the layer links grouped by face neighbour.
  VolumeNeighbour gridLink(std::size_t link) const;
  // The element of that link alone, without computing its coupling.
  VolumeElement* gridLinkOther(std::size_t link) const;
  VolumeNeighbour faceNeighbourLink(std::size_t link) const;
  VolumeNeighbour layerLink(std::size_t link) const;

  void distributeContentToRegionNeighbours(SpatialRegion* region);
  void transferMembraneToward(int side, const ComplexList* complexes, double fraction);
  bool hasContactWithRegionNamed(const char* name) const;

  int gridX = 0, gridY = 0, gridZ = 0;
  bool visited = false;  // beside the indices: no padding of its own

 private:
  std::uint8_t interfaceCount_ = 0;  // also in what was padding

 public:
  std::array<double, 3> planeEdgeLengths{};
  std::array<Cube*, kCubeSides> neighbourCubes{};
  double edgeLength = 0.0;

 protected:
  QString infoHeader() const override;

 private:
  std::array<VolumeInterface*, kCubeSides> interfaces_{};
};

}  // namespace Tessura
