#pragma once
// The face between two volume elements (one of them absent on the outer face
// of the grid), with its thin layer element and the membrane element that
// may lie on either side.

#include "geometry/vector3d.h"

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#include <array>
#include <cstddef>
#include <memory>

namespace Tessura {

class VolumeElement;
class MembraneElement;
struct GridVertex;
struct GridEdge;

class VolumeInterface {
 public:
  // Kept inside the interface up to the counts of a grid face (six adjacency
  // slots, four corners): a grid has three faces per cube and no heap block
  // for either list. Appended adjacency may grow past six; a face has at
  // most four corners.
  using AdjacentList = boost::container::small_vector<VolumeInterface*, 6>;
  using CornerList = boost::container::static_vector<GridVertex*, 4>;

  VolumeInterface(VolumeElement* side1, VolumeElement* side2, double area, tes::Vector3D<double> position,
                  tes::Vector3D<double> normal, double thickness, bool fixedSides);
  ~VolumeInterface();
  VolumeInterface(const VolumeInterface&) = delete;
  VolumeInterface& operator=(const VolumeInterface&) = delete;
  // Pooled (see element_pool.h): a grid has three interfaces per cube.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

  // Fixed sides: slot `direction` := other. Else other is appended.
  void addAdjacent(VolumeInterface* other, int direction);
  // With fixed sides the six slots (empty ones null), else the appended list.
  const AdjacentList& adjacentSlots() const { return adjacentInterfaces; }
  // The membrane element on the given element's side, or null.
  MembraneElement* membraneOnSideOf(const VolumeElement* element) const;
  bool hasMembrane() const { return side1Membrane != nullptr || side2Membrane != nullptr; }
  // Takes ownership of the layer element.
  void setLayerElement(std::unique_ptr<VolumeElement> element);
  VolumeElement* layerElement() const { return layerElement_.get(); }

  int adjacentCount = 0;
  AdjacentList adjacentInterfaces;
  CornerList cornerPoints;  // four on the grid; not owned
  std::array<GridEdge*, 4> edges{};       // not owned
  int workingCounter = 0;
  bool fixedSides;
  tes::Vector3D<double> normal;
  tes::Vector3D<double> position;
  double area;
  double thickness;
  VolumeElement* side1Element;
  VolumeElement* side2Element;
  MembraneElement* side1Membrane = nullptr;
  MembraneElement* side2Membrane = nullptr;

 private:
  std::unique_ptr<VolumeElement> layerElement_;
};

}  // namespace Tessura
