/*
 * Answers what a face knows about its geometry and its neighbour faces, either from a block of own
 * values or by asking the cubic grid. A face built with a grid starts with no block: its grid,
 * side-1 cube and side number are enough to compute the values on each read. The first write makes
 * the block. Adjacency, position and area stored there then win over the grid, while the corners,
 * normal and thickness of a grid face keep coming from the grid. A face built without a grid gets
 * its block in the constructor, so the readers below use it unchecked.
 */
#include "tesSimulator/spatial/volume_interface.h"

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/volume_element.h"

namespace Tessura {

namespace {
using InterfacePool = PoolOf<VolumeInterface>;
}  // namespace

void* VolumeInterface::operator new(std::size_t size) { return InterfacePool::allocate(size); }

void VolumeInterface::operator delete(void* memory, std::size_t size) noexcept {
  InterfacePool::release(memory, size);
}

VolumeInterface::VolumeInterface(VolumeElement* side1, VolumeElement* side2, double area_,
                                 tes::Vector3D<double> position_, tes::Vector3D<double> normal_,
                                 double thickness_, bool fixedSides_)
    : cornerPoints(*this), side1Element(side1), side2Element(side2), fixedSides(fixedSides_) {
  OwnLists& own = ownLists();
  own.position = position_;
  own.normal = normal_;
  own.area = area_;
  own.thickness = thickness_;
}

VolumeInterface::VolumeInterface(const CubicGrid* grid, Cube* side1, Cube* side2, int side)
    : cornerPoints(*this),
      side1Element(side1),
      side2Element(side2),
      grid_(grid),
      fixedSides(true),
      gridSide_(static_cast<signed char>(side)) {}

VolumeInterface::~VolumeInterface() = default;

// The downcast holds only for a face made by the grid constructor, which takes cubes; the other
// constructor accepts plain elements as sides.
const Cube* VolumeInterface::gridCube() const { return static_cast<const Cube*>(side1Element); }

VolumeInterface::OwnLists& VolumeInterface::ownLists() {
  if (!own_) own_ = std::make_unique<OwnLists>();
  return *own_;
}

void VolumeInterface::addAdjacent(VolumeInterface* other, int direction) {
  OwnLists& own = ownLists();
  if (!own.adjacencyStored) {
    // From here on the face keeps its slots itself, starting from what the
    // grid (or the empty face) had.
    const Adjacency current = adjacentSlots();
    // Copy before setting the flag: the view reads through the flag, so setting it first would
    // make the view read the still empty own list and lose the grid's slots.
    own.adjacent.assign(current.begin(), current.end());
    own.adjacencyStored = true;
  }
  // With fixed sides the direction is the slot index and must lie below kCubeSides; otherwise it
  // is ignored and the face is appended.
  if (fixedSides)
    own.adjacent[static_cast<std::size_t>(direction)] = other;
  else
    own.adjacent.push_back(other);
  // Counts additions only, because AdjacentCount adds the grid's own count even after the slots
  // are stored.
  ++own.addedAdjacent;
}

int VolumeInterface::AdjacentCount::value() const {
  const int added = face_->own_ ? face_->own_->addedAdjacent : 0;
  if (face_->grid_ == nullptr) return added;
  return face_->grid_->adjacentFaceCount(face_->gridCube(), face_->gridSide_) + added;
}

std::size_t VolumeInterface::Adjacency::size() const {
  if (face_->own_ && face_->own_->adjacencyStored) return face_->own_->adjacent.size();
  // A face with fixed sides reports all its slots even when some are null, so readers must test
  // each entry.
  return face_->fixedSides ? kCubeSides : 0;
}

VolumeInterface* VolumeInterface::Adjacency::operator[](std::size_t slot) const {
  if (face_->own_ && face_->own_->adjacencyStored) return face_->own_->adjacent[slot];
  if (face_->grid_ == nullptr) return nullptr;
  return face_->grid_->adjacentFace(face_->gridCube(), face_->gridSide_, static_cast<int>(slot));
}

std::size_t VolumeInterface::Corners::size() const {
  if (face_->grid_ != nullptr) return 4;
  return face_->own_ ? face_->own_->corners.size() : 0;
}

GridVertex* VolumeInterface::Corners::operator[](std::size_t corner) const {
  if (face_->grid_ != nullptr) return face_->grid_->faceCorner(face_->gridCube(), face_->gridSide_, static_cast<int>(corner));
  return face_->own_->corners[corner];
}

void VolumeInterface::Corners::push_back(GridVertex* corner) { face_->ownLists().corners.push_back(corner); }

GridEdge* VolumeInterface::Edges::operator[](std::size_t edge) const {
  if (face_->grid_ == nullptr) return nullptr;
  return face_->grid_->faceEdge(face_->gridCube(), face_->gridSide_, static_cast<int>(edge));
}

tes::Vector3D<double> VolumeInterface::Normal::value() const {
  if (face_->grid_ != nullptr) return CubicGrid::faceNormal(face_->gridSide_);
  return *face_->own_->normal;
}

tes::Vector3D<double> VolumeInterface::Position::value() const {
  // A stored position overrides the grid's. Without a grid there is always one, set at
  // construction.
  if (face_->own_ && face_->own_->position) return *face_->own_->position;
  return face_->grid_->facePosition(face_->gridCube(), face_->gridSide_);
}

VolumeInterface::Position& VolumeInterface::Position::operator=(const tes::Vector3D<double>& at) {
  face_->ownLists().position = at;
  return *this;
}

void VolumeInterface::Position::setX(double x) {
  // Starts from the full current position, so a grid face stores its computed y and z too and
  // stays there until followGrid.
  tes::Vector3D<double> at = value();
  at.setX(x);
  *this = at;
}

void VolumeInterface::Position::followGrid() {
  // Only a grid face may drop its position, since another has nothing to compute it from. A stored
  // area is kept.
  if (face_->grid_ != nullptr && face_->own_) face_->own_->position.reset();
}

// The grid's value is computed as the grid computed it when faces stored it.
double VolumeInterface::Area::value() const {
  if (face_->own_ && face_->own_->area) return *face_->own_->area;
  // Grid faces are square: a gridConstant of 2e-6 m gives 4e-12 m^2.
  return face_->grid_->gridConstant * face_->grid_->gridConstant;
}

VolumeInterface::Area& VolumeInterface::Area::operator=(double area) {
  face_->ownLists().area = area;
  return *this;
}

double VolumeInterface::Thickness::value() const {
  if (face_->grid_ != nullptr) return CubicGrid::kLayerThickness;
  return *face_->own_->thickness;
}

// Null means either no membrane on that side or an element that is on neither side. Membrane 0
// belongs to side 1 and membrane 1 to side 2.
MembraneElement* VolumeInterface::membraneOnSideOf(const VolumeElement* element) const {
  if (!own_) return nullptr;
  MembraneElement* const* membranes = own_->membranes;
  if (side1Element == element && membranes[0] != nullptr) return membranes[0];
  if (side2Element == element && membranes[1] != nullptr) return membranes[1];
  return nullptr;
}

void VolumeInterface::setLayerElement(std::unique_ptr<VolumeElement> element) {
  layerElement_ = std::move(element);
}

}  // namespace Tessura
