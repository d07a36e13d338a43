/*
 * Turns the voxels of a compartment into coloured surfaces made of the faces where neighbouring
 * voxels differ. build brings the maps to the grid size, fillMaps labels the voxels with owner,
 * region and nucleus, and addFaces compares each voxel of the grid with its six neighbours and
 * emits a square per difference. The maps carry a ring of one voxel around the grid, so these
 * comparisons need no bounds checks. A layer goes through resetLayer, then the added faces, then
 * finishLayer, which attaches the collected points and scalars.
 */
#include "shapewright/cell_scene.h"

#include "shapewright/cell_color_table.h"

#include "geometry/voxel_ownership.h"

#include <vtkCellType.h>
#include <vtkPointData.h>

#include <list>

namespace tes {
namespace {

// Corner offsets from a voxel centre, in grid units.
constexpr float kCorners[8][3] = {
    {-0.5f, -0.5f, -0.5f}, {+0.5f, -0.5f, -0.5f}, {-0.5f, +0.5f, -0.5f}, {-0.5f, -0.5f, +0.5f},
    {-0.5f, +0.5f, +0.5f}, {+0.5f, -0.5f, +0.5f}, {+0.5f, +0.5f, -0.5f}, {+0.5f, +0.5f, +0.5f},
};

// Face i of a voxel (bit i of a face mask): the neighbour across it and its
// corners in the order a pixel cell wants them (first corner, its neighbours
// along the two in-plane axes, then the opposite corner).
struct Face {
  int dx;
  int dy;
  int dz;
  int corners[4];
};
// Face 4, for example, looks towards +x: its corners 7, 6, 5 and 1 all have x = +0.5, 6 and 5 are
// next to 7, and 1 lies opposite. An entry's position is also its bit in the face mask.
constexpr Face kFaces[6] = {
    {0, 0, -1, {0, 1, 2, 6}}, {0, -1, 0, {0, 1, 3, 5}}, {-1, 0, 0, {0, 2, 3, 4}},
    {0, +1, 0, {7, 6, 4, 2}}, {+1, 0, 0, {7, 6, 5, 1}}, {0, 0, +1, {7, 5, 4, 3}},
};

// Room for 2000 cells, and the growth step beyond.
constexpr vtkIdType kInitialFaces = 2000;
constexpr int kFaceGrowth = 1000;

}  // namespace

// The layers hold the same grid objects as the two surface members. Those members are declared
// before the layers in the class and so are initialised first, as this needs.
CellScene::CellScene()
    : regionSurface_(vtkSmartPointer<vtkUnstructuredGrid>::New()),
      nucleusSurface_(vtkSmartPointer<vtkUnstructuredGrid>::New()),
      regionLayer_(newLayer(regionSurface_)),
      nucleusLayer_(newLayer(nucleusSurface_)) {
  clear();
}

CellScene::Layer CellScene::newLayer(vtkSmartPointer<vtkUnstructuredGrid> surface) {
  return Layer{std::move(surface), vtkSmartPointer<vtkPoints>::New(), vtkSmartPointer<vtkFloatArray>::New()};
}

// Initialize drops the previous cells, points and scalars of the grid, and Allocate then makes
// room for InsertNextCell; the reverse order would throw that room away.
void CellScene::resetLayer(Layer& layer) {
  layer.surface->Initialize();
  layer.surface->Allocate(kInitialFaces, kFaceGrowth);
  layer.points->Initialize();
  layer.scalars->Initialize();
}

void CellScene::finishLayer(Layer& layer) {
  layer.surface->Squeeze();
  layer.points->Squeeze();
  // The faces refer to points by id, so the points can be attached after the cells. Both
  // attachments are repeated at every build because resetLayer cleared them.
  layer.surface->SetPoints(layer.points);
  layer.surface->GetPointData()->SetScalars(layer.scalars);
}

// A grid of 10 x 10 x 10 gets 12 x 12 x 12 = 1728 entries per map. The factors are widened before
// the multiplication, so the product is not formed in int.
void CellScene::resize(int width, int length, int height) {
  width_ = width;
  length_ = length;
  height_ = height;
  const std::size_t voxels = static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(length + 2) *
                             static_cast<std::size_t>(height + 2);
  ownerMap_.assign(voxels, std::make_pair(0, 0));
  regionMap_.assign(voxels, -1);
  nucleusMap_.assign(voxels, 0);
}

double CellScene::mapBytes(int width, int length, int height) {
  constexpr double bytesPerVoxel = sizeof(decltype(ownerMap_)::value_type) + sizeof(decltype(regionMap_)::value_type) +
                                   sizeof(decltype(nucleusMap_)::value_type);
  // Adding 2.0 moves the whole calculation to double. For 10 x 10 x 10 and a four-byte int this is
  // 1728 x (8 + 4 + 1) = 22464 bytes.
  return (width + 2.0) * (length + 2.0) * (height + 2.0) * bytesPerVoxel;
}

// Takes coordinates from -1 up to the size itself, the ring included, with z varying fastest. In a
// 10 x 10 x 10 grid (-1, -1, -1) is entry 0 and (0, 0, 0) is (1 x 12 + 1) x 12 + 1 = 157.
std::size_t CellScene::index(int x, int y, int z) const {
  return (static_cast<std::size_t>(x + 1) * static_cast<std::size_t>(length_ + 2) + static_cast<std::size_t>(y + 1)) *
             static_cast<std::size_t>(height_ + 2) +
         static_cast<std::size_t>(z + 1);
}

void CellScene::clear() {
  cellSurfaces_.clear();
  resetLayer(regionLayer_);
  resetLayer(nucleusLayer_);
  // Finishing the emptied layers gives their grids an empty point set and scalar array, so they
  // are complete even before the first build.
  finishLayer(regionLayer_);
  finishLayer(nucleusLayer_);
  regionEditCell_ = -1;
  nucleusEditCell_ = -1;
}

void CellScene::build(const Compartment& compartment, const CellSceneState& state) {
  // The maps always match the grid they are read for, even if a size change
  // reached the scene late.
  if (compartment.getWidth() != width_ || compartment.getLength() != length_ || compartment.getHeight() != height_) {
    resize(compartment.getWidth(), compartment.getLength(), compartment.getHeight());
  }
  // An edit-mode index that names no cell of this compartment means no cell.
  const auto validCell = [&compartment](int i) { return i >= 0 && i < compartment.getNumberOfCells() ? i : -1; };
  // Set before fillMaps and addFaces, which take the edit cells from these members and not from
  // the state.
  regionEditCell_ = validCell(state.regionEditCell);
  nucleusEditCell_ = validCell(state.nucleusEditCell);

  cellSurfaces_.clear();
  resetLayer(regionLayer_);
  resetLayer(nucleusLayer_);

  // Only the cell of the highlight matters here; its protrusion is compared in addFaces.
  fillMaps(compartment, state.highlight.first);

  std::vector<Layer> cells;
  cells.reserve(state.cellVisible.size());
  for (std::size_t k = 0; k < state.cellVisible.size(); ++k) {
    Layer layer = newLayer(vtkSmartPointer<vtkUnstructuredGrid>::New());
    resetLayer(layer);
    // The copy shares the smart pointers, so faces added through cells end up in the grid stored
    // in cellSurfaces_.
    cells.push_back(layer);
    cellSurfaces_.push_back(layer.surface);
  }
  // Without panels no face is added at all, not even for the region and nucleus layers, which are
  // then finished empty.
  if (!cells.empty()) addFaces(compartment, state, cells);
  for (Layer& layer : cells) finishLayer(layer);
  finishLayer(regionLayer_);
  finishLayer(nucleusLayer_);
}

void CellScene::fillMaps(const Compartment& compartment, int highlightCell) {
  // Owners from one pass over the cells' reach: asking voxel by voxel weighs
  // every cell at every voxel, which freezes the window for seconds with a
  // hundred cells in a large box. Only the highlighted cell needs to know
  // which of its protrusions dominates a voxel.
  const VoxelOwnership ownership(compartment);
  const Cell* regionCell = compartment.getCell(regionEditCell_);
  // From -1 up to and including the size, so the ring gets real owners as well: voxels at the edge
  // are compared with it.
  for (int x = -1; x <= width_; ++x) {
    for (int y = -1; y <= length_; ++y) {
      for (int z = -1; z <= height_; ++z) {
        const std::size_t v = index(x, y, z);
        const int owner = ownership.ownerAt(x, y, z);
        // Ownerless voxels carry -1, as does a missing highlight, so the first test keeps the two
        // from matching. Cells other than the highlighted one get protrusion 0 as a filler.
        ownerMap_[v] = owner >= 0 && owner == highlightCell ? compartment.findOwner(x, y, z, true)
                                                            : std::make_pair(owner, 0);
        // Without a region-edit cell the map keeps old entries; addFaces does not read them while
        // regionEditCell_ is -1.
        if (regionCell != nullptr) {
          int region = -1;
          const bool inside = ownership.contains(x, y, z);
          // Regions cover the voxels of the edited cell and the free ones inside the compartment,
          // but not those held by other cells.
          if (inside && (owner == regionEditCell_ || owner == -1)) {
            region = regionCell->getRegionIndexAt(
                Vector3D<float>(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
          }
          regionMap_[v] = region;
        }
        // Cleared at every build, because the pass below only writes ones.
        nucleusMap_[v] = 0;
      }
    }
  }
  if (const Cell* nucleusCell = compartment.getCell(nucleusEditCell_)) {
    std::list<Vector3D<float>> voxels;
    nucleusCell->getNucleusVoxels(ownership, voxels);
    for (const Vector3D<float>& voxel : voxels) {
      const int x = static_cast<int>(voxel.x());
      const int y = static_cast<int>(voxel.y());
      const int z = static_cast<int>(voxel.z());
      // Voxels outside the grid are dropped, as they could index beyond the map. The ring thus
      // stays 0, and a nucleus that reaches the edge still gets its closing faces there.
      if (x >= 0 && x < width_ && y >= 0 && y < length_ && z >= 0 && z < height_) nucleusMap_[index(x, y, z)] = 1;
    }
  }
}

void CellScene::addFaces(const Compartment& compartment, const CellSceneState& state, std::vector<Layer>& cells) {
  // Owners at or beyond the number of panels have no layer to draw into and are skipped below.
  const int panels = static_cast<int>(cells.size());
  int nucleusEntry = 0;
  if (const Cell* nucleusCell = compartment.getCell(nucleusEditCell_)) {
    nucleusEntry = baseColorEntry(nucleusCell->getColorIndex());
  }
  for (int x = 0; x < width_; ++x) {
    for (int y = 0; y < length_; ++y) {
      for (int z = 0; z < height_; ++z) {
        const std::size_t v = index(x, y, z);
        const auto fx = static_cast<float>(x);
        const auto fy = static_cast<float>(y);
        const auto fz = static_cast<float>(z);
        // Bit i set where the neighbour across face i differs.
        const auto maskWhere = [&](auto differs) {
          unsigned mask = 0;
          for (unsigned i = 0; i < 6; ++i) {
            // x, y and z stay inside the grid, so a neighbour lies at worst in the ring. If only
            // the +x neighbour differs, bit 4 is set and the mask is 16.
            if (differs(index(x + kFaces[i].dx, y + kFaces[i].dy, z + kFaces[i].dz))) mask |= 1u << i;
          }
          return mask;
        };

        const std::pair<int, int> owner = ownerMap_[v];
        const int o = owner.first;
        if (o >= 0 && o < panels && state.cellVisible[static_cast<std::size_t>(o)]) {
          // Only the cells are compared, so no faces appear between two protrusions of one cell. A
          // hidden neighbour still counts as different, so the visible cell stays closed towards
          // it.
          const unsigned mask = maskWhere([&](std::size_t n) { return ownerMap_[n].first != o; });
          if (mask != 0) {
            int entry = baseColorEntry(compartment.getCell(o)->getColorIndex());
            // Moves to the light half of the palette: entry 3 becomes 15. This holds for voxels
            // whose cell and protrusion both match the highlight.
            if (owner == state.highlight) entry += kBaseCellColors;
            addCubeFaces(fx, fy, fz, entry, mask, cells[static_cast<std::size_t>(o)]);
          }
        }

        if (regionEditCell_ >= 0 && regionMap_[v] >= 0) {
          const int region = regionMap_[v];
          // Where two regions touch, both voxels see a difference, so the shared square is added
          // twice, once in each region's colour.
          const unsigned mask = maskWhere([&](std::size_t n) { return regionMap_[n] != region; });
          if (mask != 0) {
            // Region 0 of cell 3 gets entry 4; region 8 of the same cell wraps around to 0.
            addCubeFaces(fx, fy, fz, (regionEditCell_ + region + 1) % kBaseCellColors, mask, regionLayer_);
          }
        }

        if (nucleusEditCell_ >= 0 && nucleusMap_[v] == 1) {
          const unsigned mask = maskWhere([&](std::size_t n) { return nucleusMap_[n] != 1; });
          if (mask != 0) addCubeFaces(fx, fy, fz, nucleusEntry, mask, nucleusLayer_);
        }
      }
    }
  }
}

// Adds one square per set bit. The points are not shared between faces, so neighbouring squares of
// different colours do not blend into each other.
void CellScene::addCubeFaces(float x, float y, float z, int colorEntry, unsigned faceMask, Layer& layer) {
  const float scalar = scalarOf(colorEntry);
  for (unsigned i = 0; i < 6; ++i) {
    if ((faceMask & (1u << i)) == 0) continue;
    vtkIdType ids[4];
    for (int j = 0; j < 4; ++j) {
      const float* corner = kCorners[kFaces[i].corners[j]];
      // Voxel centres lie on whole coordinates: voxel 2 reaches from 1.5 to 2.5.
      ids[j] = layer.points->InsertNextPoint(x + corner[0], y + corner[1], z + corner[2]);
      layer.scalars->InsertValue(ids[j], scalar);
    }
    layer.surface->InsertNextCell(VTK_PIXEL, 4, ids);
  }
}

}  // namespace tes
