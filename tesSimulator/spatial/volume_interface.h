#pragma once
// The face between two volume elements (one of them absent on the outer face
// of the grid), with its thin layer element and the membrane element that
// may lie on either side.
//
// A face of a cubic grid stores neither its corners, its edges nor its
// adjacent faces: the grid defines them from the face's cube and side, and
// the face reads them from there (a grid has three faces per cube, and these
// lists were more than half of each face's record). A face of another
// structure, or a grid face whose adjacency was changed by hand, keeps its
// own lists in a side block.

#include "geometry/vector3d.h"

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>

namespace Tessura {

class CubicGrid;
class Cube;
class VolumeElement;
class MembraneElement;
struct GridVertex;
struct GridEdge;

// Iterates a list view by index; the view (one pointer) is copied into the
// iterator and hands out its entries by value.
template <typename View, typename Value>
class ViewIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Value;

  ViewIterator(const View& view, std::size_t index) : view_(view), index_(index) {}
  Value operator*() const { return view_[index_]; }
  ViewIterator& operator++() {
    ++index_;
    return *this;
  }
  ViewIterator operator++(int) {
    ViewIterator before = *this;
    ++index_;
    return before;
  }
  // Iterators of one list compare by position.
  bool operator==(const ViewIterator& other) const { return index_ == other.index_; }
  bool operator!=(const ViewIterator& other) const { return !(*this == other); }

 private:
  View view_;
  std::size_t index_;
};

class VolumeInterface {
 public:
  // Stored lists: the appended adjacency of a face without fixed sides (or
  // the six slots of one changed by hand), the corners of a face that is not
  // on a grid (a face has at most four).
  using AdjacentList = boost::container::small_vector<VolumeInterface*, 6>;
  using CornerList = boost::container::static_vector<GridVertex*, 4>;

  // The corners once around the face.
  class Corners {
   public:
    using const_iterator = ViewIterator<Corners, GridVertex*>;
    explicit Corners(VolumeInterface& face) : face_(&face) {}
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    GridVertex* operator[](std::size_t corner) const;
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }
    // For a face that is not on a grid.
    void push_back(GridVertex* corner);

   private:
    VolumeInterface* face_;
  };

  // Four edges; edge i joins corner i and corner (i + 1) mod 4. None on a
  // face that is not on a grid.
  class Edges {
   public:
    using const_iterator = ViewIterator<Edges, GridEdge*>;
    explicit Edges(const VolumeInterface& face) : face_(&face) {}
    static constexpr std::size_t size() { return 4; }
    GridEdge* operator[](std::size_t edge) const;
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

   private:
    const VolumeInterface* face_;
  };

  // With fixed sides six slots, one per cube side (empty ones null), else
  // the appended list.
  class Adjacency {
   public:
    using const_iterator = ViewIterator<Adjacency, VolumeInterface*>;
    explicit Adjacency(const VolumeInterface& face) : face_(&face) {}
    std::size_t size() const;
    VolumeInterface* operator[](std::size_t slot) const;
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

   private:
    const VolumeInterface* face_;
  };

  VolumeInterface(VolumeElement* side1, VolumeElement* side2, double area, tes::Vector3D<double> position,
                  tes::Vector3D<double> normal, double thickness, bool fixedSides);
  ~VolumeInterface();
  VolumeInterface(const VolumeInterface&) = delete;
  VolumeInterface& operator=(const VolumeInterface&) = delete;
  // Pooled (see element_pool.h): a grid has three interfaces per cube.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

  // The face is side `side` of its side-1 cube on `grid`, which defines its
  // corners, edges and adjacent faces from then on.
  void placeOnGrid(const CubicGrid* grid, int side);
  // The grid the face lies on, or null.
  const CubicGrid* grid() const { return grid_; }

  // Fixed sides: slot `direction` := other. Else other is appended.
  void addAdjacent(VolumeInterface* other, int direction);
  Adjacency adjacentSlots() const { return Adjacency(*this); }
  // The membrane element on the given element's side, or null.
  MembraneElement* membraneOnSideOf(const VolumeElement* element) const;
  bool hasMembrane() const { return side1Membrane != nullptr || side2Membrane != nullptr; }
  // Takes ownership of the layer element.
  void setLayerElement(std::unique_ptr<VolumeElement> element);
  VolumeElement* layerElement() const { return layerElement_.get(); }

  int adjacentCount = 0;
  int workingCounter = 0;
  Corners cornerPoints{*this};  // four on the grid; not owned
  Edges edges{*this};           // not owned
  tes::Vector3D<double> normal;
  tes::Vector3D<double> position;
  double area;
  double thickness;
  VolumeElement* side1Element;
  VolumeElement* side2Element;
  MembraneElement* side1Membrane = nullptr;
  MembraneElement* side2Membrane = nullptr;

 private:
  struct OwnLists {
    bool adjacencyStored = false;
    AdjacentList adjacent;
    CornerList corners;
  };
  OwnLists& ownLists();
  // The cube whose side the face is, on a grid.
  const Cube* gridCube() const;

  const CubicGrid* grid_ = nullptr;
  std::unique_ptr<OwnLists> own_;
  std::unique_ptr<VolumeElement> layerElement_;

 public:
  // Last, beside the grid side: no padding of its own.
  bool fixedSides;

 private:
  signed char gridSide_ = -1;
};

}  // namespace Tessura
