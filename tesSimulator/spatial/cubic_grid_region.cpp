/*
 * Keeps a set of grid cubes as a region and wraps it in a closed membrane. Building takes two
 * passes: createBoundaryElements first makes all elements and stores them on their cubes, then
 * forEachEdgePartner looks them up there to pair those that meet at a cube edge. The cell
 * constructor adds its cubes before either pass, because the test for a boundary face asks whether
 * the cube across belongs to the region. Its smoothing range then selects fitted geometry with
 * lateral links derived from it, or square faces linked directly.
 */
#include "tesSimulator/spatial/cubic_grid_region.h"

#include "common/diagnostics.h"

#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include <algorithm>

namespace Tessura {

namespace {
// The four sides perpendicular to `side`, in increasing order.
std::array<int, 4> perpendicularSides(int side) {
  std::array<int, 4> result{};
  int n = 0;
  for (int k = 0; k < kCubeSides; ++k)
    if (k != side && k != oppositeSide(side)) result[static_cast<std::size_t>(n++)] = k;
  return result;
}

// Null stands for a cube past the border, a side without an element, or an element of some other
// membrane, so callers can pass a neighbour pointer unchecked. The membrane test keeps a touching
// cell's elements from being linked into this one.
MembraneElement* elementIn(const Cube* cube, int side, const Membrane* membrane) {
  if (cube == nullptr) return nullptr;
  MembraneElement* element = cube->membraneElementAt(side);
  return element != nullptr && element->isInMembrane(membrane) ? element : nullptr;
}
}  // namespace

CubicGridRegion::CubicGridRegion(const QString& name_, SpatialStructure* structure_, int smoothingRange_)
    : SpatialRegion(name_, structure_), smoothingRange(smoothingRange_) {
  structure_->addRegion(this);
}

CubicGridRegion::~CubicGridRegion() = default;

// Membership is recorded on both sides, in the region's list and in the cube; isInRegion asks the
// cube, while the loops here walk the list, so the two must change together.
void CubicGridRegion::addCube(Cube* cube) {
  addVolumeElement(cube);
  cube->addRegion(this);
}

void CubicGridRegion::removeCube(Cube* cube) {
  removeVolumeElement(cube);
  cube->removeRegion(this);
}

void CubicGridRegion::claimCubes() {
  for (VolumeElement* element : volumeElements) element->ownerCell = this;
  ownerFlag = true;
}

void CubicGridRegion::createBoundaryElements(const QString& membraneName) {
  auto* newMembrane = new Membrane(membraneName);
  for (VolumeElement* element : volumeElements) {
    auto* cube = static_cast<Cube*>(element);
    for (int side = 0; side < kCubeSides; ++side) {
      const Cube* across = cube->neighbourCubes[static_cast<std::size_t>(side)];
      // A missing neighbour counts as outside, so the membrane also closes along the box border.
      // Two adjacent cubes have 12 sides, lose the 2 that face each other and get 10 elements.
      if (across != nullptr && across->isInRegion(this)) continue;
      MembraneElement* created = structure->createMembraneElement(cube->interfaceAt(side), cube);
      newMembrane->addElement(created);
      addMembraneElement(created);
      // The per-side slot on the cube is what elementIn reads when partners are searched.
      cube->addMembraneElement(created, side);
    }
  }
  // Must come before forEachEdgePartner, which takes the membrane to match against from the
  // region.
  setMembrane(newMembrane);
}

// For every element E of the membrane, its partners across the cube edges
// in the order the links are made: the coplanar element of the neighbour
// cube, the element across a concave edge, the element across a convex edge.
template <typename Link>
void CubicGridRegion::forEachEdgePartner(Link link) {
  const Membrane* own = membrane.get();
  for (VolumeElement* element : volumeElements) {
    auto* cube = static_cast<Cube*>(element);
    for (int j = 0; j < kCubeSides; ++j) {
      MembraneElement* e = elementIn(cube, j, own);
      if (e == nullptr) continue;
      // Each k names one edge of face j. On a complete membrane exactly one case applies: a region
      // cube beside it offers either its own face j or, if the diagonal cube also belongs to the
      // region, that cube's face looking back; with no region cube beside it, the cube's own side
      // k carries the partner. Each pair comes up twice, once from either element: a lone cube has
      // 12 edges and gives 24 calls.
      for (int k : perpendicularSides(j)) {
        const Cube* beside = cube->neighbourCubes[static_cast<std::size_t>(k)];
        if (beside != nullptr && beside->isInRegion(this)) {
          if (MembraneElement* coplanar = elementIn(beside, j, own)) link(cube, e, coplanar);
          const Cube* diagonal = beside->neighbourCubes[static_cast<std::size_t>(j)];
          if (MembraneElement* concave = elementIn(diagonal, oppositeSide(k), own)) link(cube, e, concave);
        }
        if (MembraneElement* convex = elementIn(cube, k, own)) link(cube, e, convex);
      }
    }
  }
}

void CubicGridRegion::buildMembrane(const QString& membraneName) {
  createBoundaryElements(membraneName);
  // The edge links come before the fit, which works from neighbouring elements.
  // linkLateralNeighbours has to follow separately, since it reads the averaged lengths that the
  // fit leaves behind.
  forEachEdgePartner([](Cube*, MembraneElement* e, MembraneElement* f) { e->linkSharedEdge(f); });
  fitMembraneGeometry();
}

void CubicGridRegion::linkLateralNeighbours() {
  for (MembraneElement* element : membrane->elementList()) {
    for (int e = 0; e < 4; ++e) {
      // Slot e means the same edge in all three arrays: the neighbour, the centre distance and the
      // edge length.
      const MembranePolygon* across = element->polygon.edgeNeighbours[static_cast<std::size_t>(e)];
      if (across == nullptr) continue;
      element->addLateralNeighbourByLink(across->owner, element->averagedCentreDistance[static_cast<std::size_t>(e)],
                                         element->averagedEdgeLength[static_cast<std::size_t>(e)]);
    }
  }
}

void CubicGridRegion::buildFacetedMembrane(const QString& membraneName) {
  createBoundaryElements(membraneName);
  // No fit runs on this path, so the link takes the straight distance between the two positions
  // and the plain cube edge.
  forEachEdgePartner([](Cube* cube, MembraneElement* e, MembraneElement* f) {
    e->addLateralNeighbourByCorners(f, tes::distance(e->position, f->position), cube->edgeLength);
  });
}

void CubicGridRegion::releaseChemistries() {
  for (VolumeElement* element : volumeElements) element->clearChemistry();
  for (MembraneElement* element : membraneElements) element->clearChemistry();
}

bool CubicGridRegion::listsElement(const VolumeElement* element) const {
  return std::find(volumeElements.begin(), volumeElements.end(), element) != volumeElements.end();
}

// Each text line runs along z for one (x, y), with an empty line after each x plane. Places
// outside the box add no character, so blocks at the border have shorter or empty lines.
void CubicGridRegion::printNeighbourhood(const SpatialRegion* region, const Cube* cube) {
  const auto* grid = dynamic_cast<const CubicGrid*>(region->structure);
  if (grid == nullptr) return;
  QString text;
  for (int x = cube->gridX - 1; x <= cube->gridX + 1; ++x) {
    for (int y = cube->gridY - 1; y <= cube->gridY + 1; ++y) {
      for (int z = cube->gridZ - 1; z <= cube->gridZ + 1; ++z)
        if (const Cube* other = grid->getInnerCube(x, y, z)) text += other->isInRegion(region) ? 'X' : 'O';
      text += '\n';
    }
    text += '\n';
  }
  tes::diag::line(text);
}

CubicGridCell::CubicGridCell(const QString& name_, const QString& typeName_, const QString& membraneName,
                             SpatialStructure* structure_, Cube* const* cubes, int relaxedVolume_,
                             int smoothingRange_)
    : CubicGridRegion(name_, structure_, smoothingRange_), relaxedVolume(relaxedVolume_) {
  typeName = typeName_;
  try {
    for (Cube* const* cube = cubes; cube != nullptr && *cube != nullptr; ++cube) addCube(*cube);
    if (smoothingRange != 0) {
      buildMembrane(membraneName);
      linkLateralNeighbours();
    } else {
      buildFacetedMembrane(membraneName);
    }
    updateMembraneGeometry();
    updateCentre();
  } catch (...) {
    // Running out of memory half-way: the failed new-expression frees this
    // cell, so nothing that outlives it may point at it. The membrane
    // elements made so far belong to their cubes and the structure.
    for (VolumeElement* element : volumeElements) element->removeRegion(this);
    // Undoes the registration made by the base constructor; the structure would otherwise keep a
    // pointer to the freed cell.
    structure->forgetRegion(this);
    throw;
  }
}

CubicGridCell::~CubicGridCell() = default;

void CubicGridCell::updateCentre() {
  // Avoids a division by zero and leaves the previous centre in place.
  if (volumeElements.empty()) return;
  double sx = 0.0, sy = 0.0, sz = 0.0;
  for (const VolumeElement* element : volumeElements) {
    const auto* cube = static_cast<const Cube*>(element);
    sx += cube->gridX;
    sy += cube->gridY;
    sz += cube->gridZ;
  }
  const double n = static_cast<double>(volumeElements.size());
  // The centre is in grid indices, not metres, so centring or regrading the grid does not change
  // it: cubes at gridX 2, 3 and 4 give 3.
  centre = tes::Vector3D<float>(static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n));
}

}  // namespace Tessura
