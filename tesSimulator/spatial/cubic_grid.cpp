#include "tesSimulator/spatial/cubic_grid.h"

#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/grid_links.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/parallel_work.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <vector>

namespace Tessura {

namespace {
using Vec = tes::Vector3D<double>;

// Regions a cube is expected to lie in (see createCube).
constexpr std::size_t kCubeRegions = 2;

// Which edge record of a vertex a face edge is.
enum class EdgeAxis { X, Y, Z };

struct FaceEdge {
  EdgeAxis axis;
  int dx, dy, dz;
};

// Corners and edges of the face on each side, as offsets from the cube's
// lowest vertex. The corners go once around the face; edge i joins corner i
// and corner (i + 1) mod 4.
struct FaceLayout {
  int corners[4][3];
  FaceEdge edges[4];
};

constexpr FaceLayout kFaces[kCubeSides] = {
    // 0 +x
    {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
     {{EdgeAxis::Y, 1, 0, 0}, {EdgeAxis::Z, 1, 1, 0}, {EdgeAxis::Y, 1, 0, 1}, {EdgeAxis::Z, 1, 0, 0}}},
    // 1 -x
    {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}},
     {{EdgeAxis::Y, 0, 0, 0}, {EdgeAxis::Z, 0, 1, 0}, {EdgeAxis::Y, 0, 0, 1}, {EdgeAxis::Z, 0, 0, 0}}},
    // 2 +z
    {{{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}},
     {{EdgeAxis::X, 0, 1, 1}, {EdgeAxis::Y, 0, 0, 1}, {EdgeAxis::X, 0, 0, 1}, {EdgeAxis::Y, 1, 0, 1}}},
    // 3 -z
    {{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
     {{EdgeAxis::X, 0, 1, 0}, {EdgeAxis::Y, 0, 0, 0}, {EdgeAxis::X, 0, 0, 0}, {EdgeAxis::Y, 1, 0, 0}}},
    // 4 -y
    {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}},
     {{EdgeAxis::X, 0, 0, 0}, {EdgeAxis::Z, 0, 0, 0}, {EdgeAxis::X, 0, 0, 1}, {EdgeAxis::Z, 1, 0, 0}}},
    // 5 +y
    {{{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}},
     {{EdgeAxis::X, 0, 1, 0}, {EdgeAxis::Z, 0, 1, 0}, {EdgeAxis::X, 0, 1, 1}, {EdgeAxis::Z, 1, 1, 0}}},
};

// Per axis x, y, z: the side towards larger and smaller coordinate.
constexpr int kUpperSide[3] = {0, 5, 2};
constexpr int kLowerSide[3] = {1, 4, 3};

using gridlinks::axisOfSide;
}  // namespace

CubicGrid::CubicGrid(double h, int nx_, int ny_, int nz_) : gridConstant(h), nx(nx_), ny(ny_), nz(nz_) {
  const std::size_t cubeCount = static_cast<std::size_t>(nx) * ny * nz;
  const std::size_t vertexCount = static_cast<std::size_t>(nx + 1) * (ny + 1) * (nz + 1);
  const std::size_t faceCount = 3 * cubeCount + static_cast<std::size_t>(ny) * nz +
                                static_cast<std::size_t>(nx) * nz + static_cast<std::size_t>(nx) * ny;
  // Every list and pool gets its final size at once: a million cubes must
  // not pay for repeated regrowth.
  reserveStorage(cubeCount, faceCount, vertexCount);
  reserveElements(cubeCount, faceCount);
  reserveTouched(gridPoints, vertexCount);
  reserveTouched(edges_, 3 * vertexCount);

  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) createCube(x, y, z);
  cubeCount_ = cubeCount;

  for (int z = 0; z <= nz; ++z)
    for (int y = 0; y <= ny; ++y)
      for (int x = 0; x <= nx; ++x) createGridVertex(x, y, z);
  for (int z = 0; z <= nz; ++z)
    for (int y = 0; y <= ny; ++y)
      for (int x = 0; x <= nx; ++x)
        linkGridVertex(getGridVertex(x, y, z), x < nx ? getGridVertex(x + 1, y, z) : nullptr,
                       y < ny ? getGridVertex(x, y + 1, z) : nullptr, z < nz ? getGridVertex(x, y, z + 1) : nullptr);

  // One pass over the cubes makes their faces and lists them in the whole
  // structure (a pass over a large grid's cubes is a pass over most of its
  // memory).
  wholeStructure = CubicGrid::createRegion(QStringLiteral("Whole Structure"));
  reserveTouched(wholeStructure->volumeElements, cubeCount);
  for (Cube* cube : cubes()) {
    createFacesOf(cube);
    wholeStructure->addVolumeElement(cube);
  }

  markLinkedChemistries();
}

CubicGrid::~CubicGrid() = default;

CubicGridRegion* CubicGrid::createRegion(const QString& name) { return new CubicGridRegion(name, this, 2); }

Cube* CubicGrid::getInnerCube(int x, int y, int z) const {
  if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) return nullptr;
  return getCube(x, y, z);
}

void CubicGrid::createCube(int x, int y, int z) {
  const double h = gridConstant;
  auto cube = std::make_unique<Cube>(h * h * h, (x + 0.5) * h, (y + 0.5) * h, (z + 0.5) * h, nextElementId);
  cube->planeEdgeLengths = {h, h, h};
  cube->edgeLength = h;
  cube->gridX = x;
  cube->gridY = y;
  cube->gridZ = z;
  // The whole structure and, once cells are made, the space between them.
  cube->reserveRegions(kCubeRegions);
  adoptVolumeElement(std::move(cube));
  ++nextElementId;
}

// The pools hand out everything the grid will make from blocks made now,
// whose pages several threads fault in at once; the build then writes
// memory that is already there. Chemistries are not among them: an element
// gets one only when something first needs it.
void CubicGrid::reserveStorage(std::size_t cubeCount, std::size_t faceCount, std::size_t vertexCount) const {
  PoolOf<Cube>::reserve(cubeCount);
  PoolOf<VolumeElement>::reserve(faceCount);
  PoolOf<VolumeInterface>::reserve(faceCount);
  PoolOf<GridVertex>::reserve(vertexCount);
  // A cube's regions (its interface slots are part of it, its
  // membrane-element slots come with a cell).
  ArrayPools<sizeof(SpatialRegion*)>::reserve(kCubeRegions, cubeCount);
}

void CubicGrid::createGridVertex(int x, int y, int z) {
  auto vertex = std::make_unique<GridVertex>();
  vertex->x = x * gridConstant;
  vertex->y = y * gridConstant;
  vertex->z = z * gridConstant;
  vertex->i = x;
  vertex->j = y;
  vertex->k = z;
  gridPoints.push_back(std::move(vertex));
}

void CubicGrid::linkGridVertex(GridVertex* vertex, GridVertex* toX, GridVertex* toY, GridVertex* toZ) {
  GridEdge** slots[3] = {&vertex->edgeX, &vertex->edgeY, &vertex->edgeZ};
  GridVertex* ends[3] = {toX, toY, toZ};
  for (int axis = 0; axis < 3; ++axis) {
    edges_.push_back(GridEdge{vertex, ends[axis], 0});
    *slots[axis] = &edges_.back();
  }
}

// The face is side `side` of side1. Its adjacent faces are those of side1's
// neighbours within the face's plane (see adjacentFaceCount). The diffusion
// link between its two cubes is the grid's (see createFacesOf): the face is
// made without one and gets its second cube after.
VolumeInterface* CubicGrid::createFace(Cube* side1, Cube* side2, int side) {
  VolumeInterface* face = adoptInterface(std::make_unique<VolumeInterface>(this, side1, nullptr, side));
  face->side2Element = side2;
  defineLayerLinks(face->layerElement(), side1, side);
  return face;
}

// The layer of the face on `side` of the cube is linked through each
// neighbour of the cube within the face's plane, in the order the grid
// meets them (see gridlinks::kNeighbourSides); the grid defines these links.
void CubicGrid::defineLayerLinks(VolumeElement* layer, const Cube* cube, int side) const {
  const int index[3] = {cube->gridX, cube->gridY, cube->gridZ};
  const int size[3] = {nx, ny, nz};
  for (const int toward : gridlinks::kNeighbourSides) {
    const int axis = gridlinks::axisOfSide(toward);
    if (axis == gridlinks::axisOfSide(side)) continue;
    const bool exists = gridlinks::isUpperSide(toward) ? index[axis] < size[axis] - 1 : index[axis] > 0;
    if (exists) layer->addLayerGridLinks(toward);
  }
}

// Faces in the order +x, [-x border], +y, [-y border], +z, [-z border]:
// this order fixes the ids and slots of the layer elements. Every face
// neighbour is linked to the cube (the link the structure would make
// through the face between them; the grid defines it).
void CubicGrid::createFacesOf(Cube* cube) {
  const int index[3] = {cube->gridX, cube->gridY, cube->gridZ};
  const int size[3] = {nx, ny, nz};
  for (int axis = 0; axis < 3; ++axis) {
    const int upper = kUpperSide[axis];
    const int lower = kLowerSide[axis];
    auto& neighbours = cube->neighbourCubes;
    if (index[axis] < size[axis] - 1) {
      Cube* next = getCube(cube->gridX + (axis == 0), cube->gridY + (axis == 1), cube->gridZ + (axis == 2));
      VolumeInterface* face = createFace(cube, next, upper);
      cube->setInterface(face, upper);
      next->setInterface(face, lower);
      neighbours[static_cast<std::size_t>(upper)] = next;
      cube->addFaceNeighbourLink(upper);
    } else {
      neighbours[static_cast<std::size_t>(upper)] = nullptr;
      cube->setInterface(createFace(cube, nullptr, upper), upper);
    }
    if (index[axis] > 0) {
      neighbours[static_cast<std::size_t>(lower)] =
          getCube(cube->gridX - (axis == 0), cube->gridY - (axis == 1), cube->gridZ - (axis == 2));
      cube->addFaceNeighbourLink(lower);
    } else {
      neighbours[static_cast<std::size_t>(lower)] = nullptr;
      cube->setInterface(createFace(cube, nullptr, lower), lower);
    }
  }
}

GridVertex* CubicGrid::faceCorner(const Cube* cube, int side, int corner) const {
  const int* offset = kFaces[side].corners[corner];
  return getGridVertex(cube->gridX + offset[0], cube->gridY + offset[1], cube->gridZ + offset[2]);
}

GridEdge* CubicGrid::faceEdge(const Cube* cube, int side, int edge) const {
  const FaceEdge& at = kFaces[side].edges[edge];
  const GridVertex* from = getGridVertex(cube->gridX + at.dx, cube->gridY + at.dy, cube->gridZ + at.dz);
  return at.axis == EdgeAxis::X ? from->edgeX : (at.axis == EdgeAxis::Y ? from->edgeY : from->edgeZ);
}

VolumeInterface* CubicGrid::adjacentFace(const Cube* cube, int side, int direction) const {
  if (direction == side || direction == oppositeSide(side)) return nullptr;
  const Cube* neighbour = cube->neighbourCubes[static_cast<std::size_t>(direction)];
  return neighbour != nullptr ? neighbour->interfaceAt(side) : nullptr;
}

int CubicGrid::adjacentFaceCount(const Cube* cube, int side) const {
  const int axis = axisOfSide(side);
  const int index[3] = {cube->gridX, cube->gridY, cube->gridZ};
  const int size[3] = {nx, ny, nz};
  int count = 0;
  for (int other = 0; other < 3; ++other)
    if (other != axis) count += (index[other] > 0) + (index[other] < size[other] - 1);
  return count;
}

Vec CubicGrid::faceNormal(int side) {
  const int axis = axisOfSide(side);
  return Vec(axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
}

Vec CubicGrid::facePosition(const Cube* cube, int side) const {
  const int axis = axisOfSide(side);
  const bool upper = kUpperSide[axis] == side;
  const Cube* across = cube->neighbourCubes[static_cast<std::size_t>(side)];
  const Cube* lowerCube = upper ? cube : across;
  const Cube* upperCube = upper ? across : cube;
  const bool fromUpper = centered ? upperCube != nullptr : lowerCube == nullptr;
  const Cube* from = fromUpper ? upperCube : lowerCube;
  const double half = 0.5 * gridConstant;
  return gridlinks::movedAlong(from->getPosition(), axis, fromUpper ? -half : half);
}

// Linking leaves the chemistries' changed flags to this pass (a visit per
// link was a tenth of the linking of a large grid).
void CubicGrid::markLinkedChemistries() {
  const auto markLinked = [](const auto& elements) {
    forRangesInParallel(elements.size(), [&elements](std::size_t first, std::size_t last) {
      for (std::size_t e = first; e < last; ++e)
        if (!elements[e]->neighbourList().empty()) elements[e]->markChemistryChanged();
    });
  };
  markLinked(volumeElements());
  markLinked(layerElements());
}

}  // namespace Tessura
