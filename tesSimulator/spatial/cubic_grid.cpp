#include "tesSimulator/spatial/cubic_grid.h"

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/spatial/element_pool.h"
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

// Lateral links between a cube H and the next cube I along one axis: the
// two face sides always linked, the lower-border sides (with the axis whose
// index must be 0). The faces of H and I on these sides are adjacent (see
// CubicGrid::adjacentFace).
struct LateralRow {
  int always[2];
  int border[2];
  int borderAxis[2];
};
constexpr LateralRow kLateral[3] = {
    {{5, 2}, {4, 3}, {1, 2}},  // x: border 4 when y = 0, 3 when z = 0
    {{0, 2}, {1, 3}, {0, 2}},  // y: border 1 when x = 0, 3 when z = 0
    {{0, 5}, {4, 1}, {1, 0}},  // z: border 4 when y = 0, 1 when x = 0
};

// Sides 0 and 1 face along x, 2 and 3 along z, 4 and 5 along y.
int axisOfSide(int side) { return side < 2 ? 0 : (side < 4 ? 2 : 1); }

int gridIndex(const Cube* cube, int axis) { return axis == 0 ? cube->gridX : (axis == 1 ? cube->gridY : cube->gridZ); }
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
  cubes_.reserve(cubeCount);
  gridPoints.reserve(vertexCount);
  gridEdges.reserve(3 * vertexCount);

  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) createCube(x, y, z);

  for (int z = 0; z <= nz; ++z)
    for (int y = 0; y <= ny; ++y)
      for (int x = 0; x <= nx; ++x) createGridVertex(x, y, z);
  for (int z = 0; z <= nz; ++z)
    for (int y = 0; y <= ny; ++y)
      for (int x = 0; x <= nx; ++x)
        linkGridVertex(getGridVertex(x, y, z), x < nx ? getGridVertex(x + 1, y, z) : nullptr,
                       y < ny ? getGridVertex(x, y + 1, z) : nullptr, z < nz ? getGridVertex(x, y, z + 1) : nullptr);

  for (Cube* cube : cubes_) createFacesOf(cube);

  // Most of the building is this pass, and it allocates nothing (every list
  // has its room). Its writes go to the records of the two cubes it links,
  // H and I (the layers of the faces whose side 1 they are, the cubes
  // themselves), and a record only gets writes from its own plane of cubes
  // and, for the links along z, the plane below. So the planes are linked in
  // ranges side by side: a range replays the z links of the plane below it
  // for its own records only, and every record gets its entries in the
  // order of one pass over all cubes, whatever the number of threads.
  const std::size_t plane = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  forRangesInParallel(static_cast<std::size_t>(nz), plane, [this](std::size_t first, std::size_t last) {
    if (first > 0) {
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
          const int z = static_cast<int>(first) - 1;
          linkLateral(getCube(x, y, z), getCube(x, y, z + 1), 2, {false, true});
        }
    }
    for (int z = static_cast<int>(first); z < static_cast<int>(last); ++z)
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
          Cube* cube = getCube(x, y, z);
          if (x < nx - 1) linkLateral(cube, getCube(x + 1, y, z), 0, {true, true});
          if (y < ny - 1) linkLateral(cube, getCube(x, y + 1, z), 1, {true, true});
          if (z < nz - 1) linkLateral(cube, getCube(x, y, z + 1), 2, {true, z + 1 < static_cast<int>(last)});
        }
  });

  markLinkedChemistries();

  wholeStructure = CubicGrid::createRegion(QStringLiteral("Whole Structure"));
  wholeStructure->volumeElements.reserve(cubeCount);
  for (Cube* cube : cubes_) wholeStructure->addVolumeElement(cube);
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
  cube->reserveNeighbours(static_cast<std::size_t>(cubeLinkCount(x, y, z)));
  // The whole structure and, once cells are made, the space between them.
  cube->reserveRegions(kCubeRegions);
  cubes_.push_back(cube.get());
  adoptVolumeElement(std::move(cube));
  ++nextElementId;
}

// A cube is linked to each face neighbour (a link the grid defines, not
// stored) and, through each of them, to the two upper coplanar faces of that
// neighbour, plus the lower ones on the grid's lower borders. The stored
// ones are known up front, so the lists never regrow.
int CubicGrid::cubeLinkCount(int x, int y, int z) const {
  const int index[3] = {x, y, z};
  const int size[3] = {nx, ny, nz};
  int count = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const int neighbours = (index[axis] > 0) + (index[axis] < size[axis] - 1);
    const int atLowerBorder = (index[(axis + 1) % 3] == 0) + (index[(axis + 2) % 3] == 0);
    count += neighbours * (2 + atLowerBorder);
  }
  return count;
}

// A face's layer is linked to one layer and one cube per neighbour of its
// side-1 cube within the face's plane.
int CubicGrid::layerLinkCount(int x, int y, int z, int axis) const {
  const int index[3] = {x, y, z};
  const int size[3] = {nx, ny, nz};
  int coplanar = 0;
  for (int other = 0; other < 3; ++other)
    if (other != axis) coplanar += (index[other] > 0) + (index[other] < size[other] - 1);
  return 2 * coplanar;
}

// The pools hand out everything the grid will make from blocks made now,
// whose pages several threads fault in at once; the build then writes
// memory that is already there.
void CubicGrid::reserveStorage(std::size_t cubeCount, std::size_t faceCount, std::size_t vertexCount) const {
  PoolOf<Cube>::reserve(cubeCount);
  PoolOf<VolumeElement>::reserve(faceCount);
  PoolOf<VolumeChemistry>::reserve(cubeCount + faceCount);
  PoolOf<VolumeInterface>::reserve(faceCount);
  PoolOf<GridVertex>::reserve(vertexCount);
  PoolOf<GridEdge>::reserve(3 * vertexCount);
  // A cube's interface slots (its membrane-element slots come with a cell);
  // its regions.
  static_assert(sizeof(VolumeInterface*) == sizeof(MembraneElement*) && sizeof(VolumeInterface*) == sizeof(SpatialRegion*),
                "side slots and region lists share one pool");
  ArrayPools<sizeof(VolumeInterface*)>::reserve(kCubeSides, cubeCount);
  ArrayPools<sizeof(SpatialRegion*)>::reserve(kCubeRegions, cubeCount);
  // Link lists by length: each cube's, and the layers' of the faces whose
  // side 1 it is (its upper faces and its lower border faces).
  std::vector<std::size_t> lists(kPooledArrayMax + 1, 0);
  auto count = [&lists](int links, std::size_t times) {
    if (links > 0 && static_cast<std::size_t>(links) <= kPooledArrayMax) lists[static_cast<std::size_t>(links)] += times;
  };
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        count(cubeLinkCount(x, y, z), 1);
        const int index[3] = {x, y, z};
        for (int axis = 0; axis < 3; ++axis) count(layerLinkCount(x, y, z, axis), index[axis] == 0 ? 2 : 1);
      }
  for (std::size_t links = 1; links <= kPooledArrayMax; ++links)
    ArrayPools<sizeof(VolumeNeighbour)>::reserve(links, lists[links]);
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
    gridEdges.push_back(std::make_unique<GridEdge>(GridEdge{vertex, ends[axis], 0}));
    *slots[axis] = gridEdges.back().get();
  }
}

// The face is side `side` of side1. Its adjacent faces are those of side1's
// neighbours within the face's plane: as many as its layer has neighbour
// cubes (half its links; see adjacentFaceCount). The diffusion link between its two cubes is the
// grid's (see createFacesOf): the face is made without one and gets its
// second cube after.
VolumeInterface* CubicGrid::createFace(Cube* side1, Cube* side2, int side, int layerLinks) {
  VolumeInterface* face = adoptInterface(std::make_unique<VolumeInterface>(this, side1, nullptr, side));
  face->side2Element = side2;
  face->layerElement()->reserveNeighbours(static_cast<std::size_t>(layerLinks));
  return face;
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
    const int layerLinks = layerLinkCount(cube->gridX, cube->gridY, cube->gridZ, axis);
    if (index[axis] < size[axis] - 1) {
      Cube* next = getCube(cube->gridX + (axis == 0), cube->gridY + (axis == 1), cube->gridZ + (axis == 2));
      VolumeInterface* face = createFace(cube, next, upper, layerLinks);
      cube->setInterface(face, upper);
      next->setInterface(face, lower);
      neighbours[static_cast<std::size_t>(upper)] = next;
      cube->addFaceNeighbourLink(upper);
    } else {
      neighbours[static_cast<std::size_t>(upper)] = nullptr;
      cube->setInterface(createFace(cube, nullptr, upper, layerLinks), upper);
    }
    if (index[axis] > 0) {
      neighbours[static_cast<std::size_t>(lower)] =
          getCube(cube->gridX - (axis == 0), cube->gridY - (axis == 1), cube->gridZ - (axis == 2));
      cube->addFaceNeighbourLink(lower);
    } else {
      neighbours[static_cast<std::size_t>(lower)] = nullptr;
      cube->setInterface(createFace(cube, nullptr, lower, layerLinks), lower);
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
  Vec at = from->getPosition();
  const double moved = (axis == 0 ? at.x() : (axis == 1 ? at.y() : at.z())) + (fromUpper ? -half : half);
  if (axis == 0)
    at.setX(moved);
  else if (axis == 1)
    at.setY(moved);
  else
    at.setZ(moved);
  return at;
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

void CubicGrid::linkLateral(Cube* h, Cube* i, int axis, LinkSides write) {
  const LateralRow& row = kLateral[axis];
  const double coupling = gridConstant * kLayerThickness;
  // The structure's link in both directions, each made where it is written.
  auto link = [coupling, write](VolumeElement* onH, VolumeElement* onI) {
    if (write.h) onH->addNeighbourUnmarked(onI, coupling);
    if (write.i) onI->addNeighbourUnmarked(onH, coupling);
  };
  VolumeInterface* h1 = h->interfaceAt(row.always[0]);
  VolumeInterface* h2 = h->interfaceAt(row.always[1]);
  VolumeInterface* i1 = i->interfaceAt(row.always[0]);
  VolumeInterface* i2 = i->interfaceAt(row.always[1]);
  link(h1->layerElement(), i1->layerElement());
  link(h2->layerElement(), i2->layerElement());
  link(h1->layerElement(), i);
  link(h2->layerElement(), i);
  link(h, i1->layerElement());
  link(h, i2->layerElement());
  for (int b = 0; b < 2; ++b) {
    if (gridIndex(h, row.borderAxis[b]) != 0) continue;
    VolumeInterface* hb = h->interfaceAt(row.border[b]);
    VolumeInterface* ib = i->interfaceAt(row.border[b]);
    link(hb->layerElement(), ib->layerElement());
    link(hb->layerElement(), i);
    link(h, ib->layerElement());
  }
}

}  // namespace Tessura
