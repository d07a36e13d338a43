#pragma once
// The face between two volume elements (one of them absent on the outer face
// of the grid), with its thin layer element and the membrane element that
// may lie on either side.
//
// A face of a cubic grid stores neither its corners, its edges, its adjacent
// faces, its normal nor its position: the grid defines them from the face's
// cube and side, and the face reads them from there (a grid has three faces
// per cube). A face of another structure keeps its own in a side block, and
// so does a grid face whose adjacency or position was changed by hand.

#include "geometry/vector3d.h"

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>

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
    explicit Edges(VolumeInterface& face) : face_(&face) {}
    static constexpr std::size_t size() { return 4; }
    GridEdge* operator[](std::size_t edge) const;
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

   private:
    VolumeInterface* face_;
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

  // The normal: the grid's axis on a grid face.
  class Normal {
   public:
    explicit Normal(VolumeInterface& face) : face_(&face) {}
    Normal(const Normal&) = delete;
    Normal& operator=(const Normal&) = delete;
    tes::Vector3D<double> value() const;
    operator tes::Vector3D<double>() const { return value(); }
    double x() const { return value().x(); }
    double y() const { return value().y(); }
    double z() const { return value().z(); }
    friend bool operator==(const Normal& normal, const tes::Vector3D<double>& other) { return normal.value() == other; }
    friend bool operator==(const tes::Vector3D<double>& other, const Normal& normal) { return normal.value() == other; }
    friend bool operator!=(const Normal& normal, const tes::Vector3D<double>& other) { return !(normal == other); }
    friend bool operator!=(const tes::Vector3D<double>& other, const Normal& normal) { return !(normal == other); }

   private:
    VolumeInterface* face_;
  };

  // The centre. On a grid face it is where the grid places the face until a
  // value is assigned; from then on the face keeps that value until
  // followGrid().
  class Position {
   public:
    explicit Position(VolumeInterface& face) : face_(&face) {}
    Position(const Position&) = delete;
    // Assigns the other face's value, not the view.
    Position& operator=(const Position& other) { return *this = other.value(); }
    Position& operator=(const tes::Vector3D<double>& at);
    tes::Vector3D<double> value() const;
    operator tes::Vector3D<double>() const { return value(); }
    double x() const { return value().x(); }
    double y() const { return value().y(); }
    double z() const { return value().z(); }
    void setX(double x);
    // A grid face drops its own value and reads the grid's again.
    void followGrid();
    friend tes::Vector3D<double> operator+(const Position& at, const tes::Vector3D<double>& shift) {
      return at.value() + shift;
    }
    friend tes::Vector3D<double> operator-(const Position& at, const tes::Vector3D<double>& shift) {
      return at.value() - shift;
    }
    friend bool operator==(const Position& at, const tes::Vector3D<double>& other) { return at.value() == other; }
    friend bool operator==(const tes::Vector3D<double>& other, const Position& at) { return at.value() == other; }
    friend bool operator!=(const Position& at, const tes::Vector3D<double>& other) { return !(at == other); }
    friend bool operator!=(const tes::Vector3D<double>& other, const Position& at) { return !(at == other); }

   private:
    VolumeInterface* face_;
  };

  // The area: on a grid face the square of the grid constant until a value
  // is assigned; from then on the face keeps that value.
  class Area {
   public:
    explicit Area(VolumeInterface& face) : face_(&face) {}
    Area(const Area&) = delete;
    // Assigns the other face's value, not the view.
    Area& operator=(const Area& other) { return *this = other.value(); }
    Area& operator=(double area);
    double value() const;
    operator double() const { return value(); }

   private:
    VolumeInterface* face_;
  };

  // The thickness of the layer element: the grid's layer thickness on a
  // grid face.
  class Thickness {
   public:
    explicit Thickness(VolumeInterface& face) : face_(&face) {}
    Thickness(const Thickness&) = delete;
    Thickness& operator=(const Thickness&) = delete;
    double value() const;
    operator double() const { return value(); }

   private:
    VolumeInterface* face_;
  };

  // How many adjacent faces were given: on a grid face those the grid
  // defines, plus any added since.
  class AdjacentCount {
   public:
    explicit AdjacentCount(VolumeInterface& face) : face_(&face) {}
    AdjacentCount(const AdjacentCount&) = delete;
    AdjacentCount& operator=(const AdjacentCount&) = delete;
    int value() const;
    operator int() const { return value(); }

   private:
    VolumeInterface* face_;
  };

  // The membrane element on side 1 (Side 0) or side 2 (Side 1) of the face,
  // or null. Few faces of a grid ever carry one, so the face keeps them in
  // its side block.
  template <int Side>
  class SideMembrane {
   public:
    explicit SideMembrane(VolumeInterface& face) : face_(&face) {}
    SideMembrane(const SideMembrane&) = delete;
    // Assigns the other face's element, not the view.
    SideMembrane& operator=(const SideMembrane& other) { return *this = other.get(); }
    SideMembrane& operator=(MembraneElement* element) {
      if (element != nullptr || face_->own_) face_->ownLists().membranes[Side] = element;
      return *this;
    }
    MembraneElement* get() const { return face_->own_ ? face_->own_->membranes[Side] : nullptr; }
    operator MembraneElement*() const { return get(); }

   private:
    VolumeInterface* face_;
  };

  // A face of no grid: it keeps the normal, position, area and thickness it
  // is given.
  VolumeInterface(VolumeElement* side1, VolumeElement* side2, double area, tes::Vector3D<double> position,
                  tes::Vector3D<double> normal, double thickness, bool fixedSides);
  // Side `side` of the grid's cube side1 (side2 across it, or null): the
  // grid defines its corners, edges, adjacent faces, normal, position, area
  // and thickness.
  VolumeInterface(const CubicGrid* grid, Cube* side1, Cube* side2, int side);
  ~VolumeInterface();
  VolumeInterface(const VolumeInterface&) = delete;
  VolumeInterface& operator=(const VolumeInterface&) = delete;
  // Pooled (see element_pool.h): a grid has three interfaces per cube.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

  // The grid the face lies on, or null; the side of its first cube it is.
  const CubicGrid* grid() const { return grid_; }
  int gridSide() const { return gridSide_; }

  // Fixed sides: slot `direction` := other. Else other is appended.
  void addAdjacent(VolumeInterface* other, int direction);
  Adjacency adjacentSlots() const { return Adjacency(*this); }
  // The membrane element on the given element's side, or null.
  MembraneElement* membraneOnSideOf(const VolumeElement* element) const;
  bool hasMembrane() const { return own_ && (own_->membranes[0] != nullptr || own_->membranes[1] != nullptr); }
  // Takes ownership of the layer element.
  void setLayerElement(std::unique_ptr<VolumeElement> element);
  VolumeElement* layerElement() const { return layerElement_.get(); }

  // The views are each nothing but a pointer to this face, so one pointer
  // serves them all: their common first member may be read through any of
  // them. The constructors set it through cornerPoints.
  union {
    Corners cornerPoints;  // four on the grid; not owned
    Edges edges;           // not owned
    Normal normal;
    Position position;
    Area area;
    Thickness thickness;
    AdjacentCount adjacentCount;
    SideMembrane<0> side1Membrane;
    SideMembrane<1> side2Membrane;
  };
  VolumeElement* side1Element;
  VolumeElement* side2Element;

 private:
  struct OwnLists {
    bool adjacencyStored = false;
    std::optional<tes::Vector3D<double>> position;
    std::optional<tes::Vector3D<double>> normal;
    std::optional<double> area;
    std::optional<double> thickness;
    MembraneElement* membranes[2] = {nullptr, nullptr};
    int addedAdjacent = 0;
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
  // Last, beside the grid side: no padding of their own.
  int workingCounter = 0;
  bool fixedSides;

 private:
  signed char gridSide_ = -1;
};

// The union of the views relies on this (their common initial sequence).
static_assert(std::is_standard_layout<VolumeInterface::Corners>::value &&
                  std::is_standard_layout<VolumeInterface::Edges>::value &&
                  std::is_standard_layout<VolumeInterface::Normal>::value &&
                  std::is_standard_layout<VolumeInterface::Position>::value &&
                  std::is_standard_layout<VolumeInterface::Area>::value &&
                  std::is_standard_layout<VolumeInterface::Thickness>::value &&
                  std::is_standard_layout<VolumeInterface::AdjacentCount>::value &&
                  std::is_standard_layout<VolumeInterface::SideMembrane<0>>::value &&
                  std::is_standard_layout<VolumeInterface::SideMembrane<1>>::value,
              "the face views share one pointer");

}  // namespace Tessura
