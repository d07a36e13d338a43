/*
 * Checks the surfaces that CellScene builds, by reading the VTK grids back instead of drawing
 * them. Each scene test fills a compartment, builds a scene from it with a CellSceneState, and
 * compares results such as face counts, planes, bounds and colour entries. faces() does the
 * detailed reading: it checks the shape and colour of each face and reduces it to a FaceSummary,
 * which entriesOf and facesInPlane then condense. Expected numbers are written out by hand, except
 * in the crowded test, which recomputes them voxel by voxel from findOwner.
 */
#include "shapewright/cell_color_table.h"
#include "shapewright/cell_scene.h"
#include "shapewright/tests/designer_test_support.h"

#include <vtkCellType.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkPointData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace tes {
namespace {

using test::addVoxelCell;
using test::block;

// One face of a surface: its four corners and the colour entry its points carry.
struct FaceSummary {
  // Voxel centres have whole coordinates, so faces lie at halves. On the axis across the face lo
  // equals hi; on the other two they are 1 apart. The low x face of voxel (2, 3, 1) has lo (1.5,
  // 2.5, 0.5) and hi (1.5, 3.5, 1.5).
  double lo[3];
  double hi[3];
  int entry;
};

// Uses EXPECT throughout, since ASSERT cannot be used in a function that returns a value; a
// malformed face is reported and still summarised.
std::vector<FaceSummary> faces(vtkUnstructuredGrid* surface) {
  std::vector<FaceSummary> result;
  vtkDataArray* scalars = surface->GetPointData()->GetScalars();
  for (vtkIdType c = 0; c < surface->GetNumberOfCells(); ++c) {
    EXPECT_EQ(surface->GetCellType(c), VTK_PIXEL);
    auto ids = vtkSmartPointer<vtkIdList>::New();
    surface->GetCellPoints(c, ids);
    EXPECT_EQ(ids->GetNumberOfIds(), 4);
    double p[4][3];
    for (int j = 0; j < 4; ++j) surface->GetPoint(ids->GetId(j), p[j]);
    // Pixel order: p1 and p2 are the neighbours of p0 along two different
    // axes, one unit away, and p3 is the corner opposite p0.
    int axis1 = -1;
    int axis2 = -1;
    for (int a = 0; a < 3; ++a) {
      // An axis stays -1 when the edge has no unit step. For p0 = (1.5, 2.5, 0.5) and p1 = (1.5,
      // 3.5, 0.5), axis1 becomes 1.
      if (std::fabs(std::fabs(p[1][a] - p[0][a]) - 1.0) < 1e-6) axis1 = a;
      if (std::fabs(std::fabs(p[2][a] - p[0][a]) - 1.0) < 1e-6) axis2 = a;
    }
    EXPECT_GE(axis1, 0);
    EXPECT_GE(axis2, 0);
    EXPECT_NE(axis1, axis2);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(p[3][a], p[1][a] + p[2][a] - p[0][a], 1e-6);
      const int moves = (a == axis1 ? 1 : 0) + (a == axis2 ? 1 : 0);
      if (moves == 0) {
        EXPECT_EQ(p[1][a], p[0][a]);
      }
    }
    FaceSummary face{};
    for (int a = 0; a < 3; ++a) {
      face.lo[a] = std::min({p[0][a], p[1][a], p[2][a], p[3][a]});
      face.hi[a] = std::max({p[0][a], p[1][a], p[2][a], p[3][a]});
    }
    const double scalar = scalars->GetTuple1(ids->GetId(0));
    for (int j = 1; j < 4; ++j) EXPECT_EQ(scalars->GetTuple1(ids->GetId(j)), scalar);
    // The scalar is the entry divided by 23: entry 12 is stored as about 0.5217 and rounds back to
    // 12. The check after it catches a scalar that lies between two entries.
    face.entry = static_cast<int>(std::lround(scalar * 23.0));
    EXPECT_FLOAT_EQ(static_cast<float>(scalar), static_cast<float>(face.entry / 23.0));
    result.push_back(face);
  }
  return result;
}

std::set<int> entriesOf(vtkUnstructuredGrid* surface) {
  std::set<int> entries;
  for (const FaceSummary& face : faces(surface)) entries.insert(face.entry);
  return entries;
}

// Faces lying in the plane coordinate[axis] == value.
int facesInPlane(vtkUnstructuredGrid* surface, int axis, double value) {
  int count = 0;
  // A face that only touches the plane with an edge has lo and hi one apart on this axis and is
  // not counted. Exact comparison works because halves are exact in binary floating point.
  for (const FaceSummary& face : faces(surface)) count += face.lo[axis] == value && face.hi[axis] == value ? 1 : 0;
  return count;
}

// Sized for the cells present now: after adding a cell a test needs a new state. The highlight and
// edit cells keep their defaults.
CellSceneState allVisible(const Compartment& box) {
  CellSceneState state;
  state.cellVisible.assign(static_cast<std::size_t>(box.getNumberOfCells()), true);
  return state;
}

TEST(CellColorTable, BaseAndLightEntries) {
  EXPECT_DOUBLE_EQ(CellColorTable[0].r, 0.5);
  EXPECT_DOUBLE_EQ(CellColorTable[11].g, 0.9);
  // Entry 12 + i lies halfway between entry i and white.
  EXPECT_DOUBLE_EQ(CellColorTable[12].r, 0.75);
  EXPECT_DOUBLE_EQ(CellColorTable[15].b, 0.65);
  for (const CellColor& c : CellColorTable) EXPECT_EQ(c.a, 1.0);
}

TEST(CellColorTable, AnyColourIndexNamesABaseEntry) {
  // Indices wrap around the 12 base entries in both directions: 25 - 24 = 1, and -13 + 24 = 11.
  const std::pair<int, int> cases[] = {{0, 0}, {11, 11}, {12, 0}, {13, 1}, {25, 1}, {-1, 11}, {-13, 11}};
  for (const auto& [index, entry] : cases) EXPECT_EQ(baseColorEntry(index), entry) << "index " << index;
}

TEST(CellScene, OneVoxelIsClosedBySixFacesInItsColour) {
  Compartment box(5, 5, 5);
  addVoxelCell(box, {{0, 0, 0}});  // takes colour 0
  addVoxelCell(box, {{2, 3, 1}});  // takes colour 1
  CellScene scene;
  scene.resize(5, 5, 5);
  scene.build(box, allVisible(box));

  ASSERT_EQ(scene.cellSurfaces().size(), 2u);
  vtkUnstructuredGrid* surface = scene.cellSurfaces()[1];
  EXPECT_EQ(surface->GetNumberOfCells(), 6);
  // Faces share no points, 6 x 4 = 24, which lets neighbouring faces carry different colours.
  EXPECT_EQ(surface->GetNumberOfPoints(), 24);
  double bounds[6];
  surface->GetBounds(bounds);
  EXPECT_DOUBLE_EQ(bounds[0], 1.5);
  EXPECT_DOUBLE_EQ(bounds[1], 2.5);
  EXPECT_DOUBLE_EQ(bounds[2], 2.5);
  EXPECT_DOUBLE_EQ(bounds[3], 3.5);
  EXPECT_DOUBLE_EQ(bounds[4], 0.5);
  EXPECT_DOUBLE_EQ(bounds[5], 1.5);
  EXPECT_EQ(entriesOf(surface), std::set<int>{1});
  // One face on each of the six planes around the voxel.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(facesInPlane(surface, axis, bounds[2 * axis]), 1);
    EXPECT_EQ(facesInPlane(surface, axis, bounds[2 * axis + 1]), 1);
  }
  // A voxel in the grid's corner is closed toward the ring as well.
  EXPECT_EQ(scene.cellSurfaces()[0]->GetNumberOfCells(), 6);
  EXPECT_EQ(scene.regionSurface()->GetNumberOfCells(), 0);
  EXPECT_EQ(scene.nucleusSurface()->GetNumberOfCells(), 0);
}

TEST(CellScene, FaceCountsOfSmallShapes) {
  struct Case {
    const char* what;
    std::vector<test::Voxel> voxels;
    int faces;
  };
  // Each pair of voxels sharing a side hides two faces. The line of three has two such pairs, 3 x
  // 6 - 2 x 2 = 14; the block has twelve, 8 x 6 - 2 x 12 = 24; voxels meeting at an edge hide
  // none.
  const Case cases[] = {
      {"two neighbours", {{1, 1, 1}, {2, 1, 1}}, 10},
      {"a 2x2x2 block", block({1, 1, 1}, {2, 2, 2}), 24},
      {"a line of three across the whole grid", {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}}, 14},
      {"two voxels touching at an edge only", {{1, 1, 1}, {2, 2, 1}}, 12},
  };
  for (const Case& c : cases) {
    Compartment box(3, 3, 3);
    addVoxelCell(box, c.voxels);
    CellScene scene;
    scene.resize(3, 3, 3);
    scene.build(box, allVisible(box));
    ASSERT_EQ(scene.cellSurfaces().size(), 1u) << c.what;
    EXPECT_EQ(scene.cellSurfaces()[0]->GetNumberOfCells(), c.faces) << c.what;
    EXPECT_EQ(scene.cellSurfaces()[0]->GetNumberOfPoints(), 4 * c.faces) << c.what;
  }
}

TEST(CellScene, TouchingCellsEachDrawTheSharedFaceInTheirOwnColour) {
  Compartment box(4, 3, 3);
  addVoxelCell(box, {{1, 1, 1}});
  addVoxelCell(box, {{2, 1, 1}});
  CellScene scene;
  scene.resize(4, 3, 3);
  scene.build(box, allVisible(box));
  ASSERT_EQ(scene.cellSurfaces().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    vtkUnstructuredGrid* surface = scene.cellSurfaces()[static_cast<std::size_t>(k)];
    EXPECT_EQ(surface->GetNumberOfCells(), 6);
    // The plane x = 1.5 separates voxels 1 and 2. Each cell has its own face there, 12 faces in
    // total, where the same voxels in one cell would have 10.
    EXPECT_EQ(facesInPlane(surface, 0, 1.5), 1) << "cell " << k;
    EXPECT_EQ(entriesOf(surface), std::set<int>{k});
  }
}

TEST(CellScene, HiddenCellKeepsAnEmptySurface) {
  Compartment box(3, 3, 3);
  addVoxelCell(box, {{1, 1, 1}});
  CellSceneState state = allVisible(box);
  state.cellVisible[0] = false;
  CellScene scene;
  scene.resize(3, 3, 3);
  scene.build(box, state);
  // The hidden cell keeps its place in the list, so an index into cellSurfaces() still matches the
  // cell's index.
  ASSERT_EQ(scene.cellSurfaces().size(), 1u);
  EXPECT_EQ(scene.cellSurfaces()[0]->GetNumberOfCells(), 0);
}

TEST(CellScene, NoPanelsDrawNoCells) {
  Compartment box(3, 3, 3);
  addVoxelCell(box, {{1, 1, 1}});
  CellScene scene;
  scene.resize(3, 3, 3);
  scene.build(box, CellSceneState{});
  EXPECT_TRUE(scene.cellSurfaces().empty());
}

TEST(CellScene, HighlightedProtrusionIsLightWithoutAnInnerFace) {
  Compartment box(4, 3, 3);
  addVoxelCell(box, {{1, 1, 1}, {2, 1, 1}});
  CellSceneState state = allVisible(box);
  state.highlight = {0, 1};
  CellScene scene;
  scene.resize(4, 3, 3);
  scene.build(box, state);
  const std::vector<FaceSummary> all = faces(scene.cellSurfaces()[0]);
  ASSERT_EQ(all.size(), 10u);
  for (const FaceSummary& face : all) {
    // The second voxel spans x from 1.5 to 2.5. A face in the plane x = 1.5 itself would fit
    // either voxel, so it is not counted as light; the last check shows that there is none.
    const bool ofSecondVoxel = face.lo[0] >= 1.5 && face.hi[0] <= 2.5 && !(face.lo[0] == 1.5 && face.hi[0] == 1.5);
    EXPECT_EQ(face.entry, ofSecondVoxel ? 12 : 0);
  }
  EXPECT_EQ(facesInPlane(scene.cellSurfaces()[0], 0, 1.5), 0);
}

// Owners worked out voxel by voxel with findOwner, the plain definition: every
// cell surface holds one face per side of a voxel it owns whose neighbour has
// another owner (outside the box nobody), in the light shade where the
// voxel's dominant protrusion is the highlighted one.
TEST(CellScene, CrowdedCellsAreDrawnAsFindOwnerSaysVoxelByVoxel) {
  Compartment box(13, 11, 9);
  // The fixed seed repeats the engine's numbers, but the distributions and the order in which
  // arguments are evaluated can differ between toolchains. The highlights are therefore searched
  // for below instead of being written as constants.
  std::mt19937 random(87);
  std::uniform_real_distribution<float> place(0.0f, 12.0f);
  std::uniform_real_distribution<float> offset(-3.0f, 3.0f);
  std::uniform_int_distribution<int> quarters(-8, 20);
  for (int c = 0; c < 14; ++c) {
    Cell* cell = box.addCell(Vector3D<float>(place(random), place(random) * 0.8f, place(random) * 0.6f));
    for (int p = 0; p < 1 + c % 3; ++p) {
      const Vector3D<float> at = p == 0 ? Vector3D<float>() : Vector3D<float>(offset(random), offset(random), offset(random));
      // Radii run from -8 / 4 = -2 to 20 / 4 = 5, so negative ones can take part too.
      cell->addProtrusion(at)->setRadius(quarters(random) / 4.0f);
    }
  }
  const auto ownerAt = [&box](int x, int y, int z) { return box.findOwner(x, y, z, true); };
  // No highlight, a cell's first protrusion and another cell's later one.
  std::vector<std::pair<int, int>> highlights{{-1, -1}};
  for (int x = 0; x < 13 && highlights.size() < 3; ++x) {
    for (int y = 0; y < 11 && highlights.size() < 3; ++y) {
      for (int z = 0; z < 9 && highlights.size() < 3; ++z) {
        const std::pair<int, int> owner = ownerAt(x, y, z);
        // The scan first seeks a voxel owned by a protrusion 0, then, from there on, one owned by
        // a later protrusion of another cell. Without both, the assertion below stops the test.
        const bool wanted = highlights.size() == 1 ? owner.first >= 0 && owner.second == 0
                                                   : owner.second > 0 && owner.first != highlights[1].first;
        if (wanted) highlights.push_back(owner);
      }
    }
  }
  ASSERT_EQ(highlights.size(), 3u);
  for (const std::pair<int, int>& highlight : highlights) {
    CellSceneState state = allVisible(box);
    state.highlight = highlight;
    CellScene scene;
    scene.resize(13, 11, 9);
    scene.build(box, state);
    ASSERT_EQ(scene.cellSurfaces().size(), 14u);
    std::vector<int> expectedFaces(14, 0);
    std::vector<int> expectedLight(14, 0);
    for (int x = 0; x < 13; ++x) {
      for (int y = 0; y < 11; ++y) {
        for (int z = 0; z < 9; ++z) {
          const std::pair<int, int> owner = ownerAt(x, y, z);
          if (owner.first < 0) continue;
          // Only the cell index is compared, so two protrusions of one cell have no face between
          // them. At x = 0 the neighbour at x = -1 is owned by nobody, so the side on the grid's
          // edge counts.
          const int sides = int{ownerAt(x - 1, y, z).first != owner.first} + int{ownerAt(x + 1, y, z).first != owner.first} +
                            int{ownerAt(x, y - 1, z).first != owner.first} + int{ownerAt(x, y + 1, z).first != owner.first} +
                            int{ownerAt(x, y, z - 1).first != owner.first} + int{ownerAt(x, y, z + 1).first != owner.first};
          expectedFaces[static_cast<std::size_t>(owner.first)] += sides;
          // Here cell and protrusion must both match. The highlight {-1, -1} matches nothing, as
          // voxels without an owner were skipped above.
          if (owner == highlight) expectedLight[static_cast<std::size_t>(owner.first)] += sides;
        }
      }
    }
    int drawnCells = 0;
    for (std::size_t c = 0; c < 14; ++c) {
      const std::vector<FaceSummary> drawn = faces(scene.cellSurfaces()[c]);
      EXPECT_EQ(static_cast<int>(drawn.size()), expectedFaces[c]) << "cell " << c;
      const int base = baseColorEntry(box.getCell(static_cast<int>(c))->getColorIndex());
      int light = 0;
      for (const FaceSummary& face : drawn) light += face.entry == base + kBaseCellColors ? 1 : 0;
      EXPECT_EQ(light, expectedLight[c]) << "cell " << c << ", highlight " << highlight.first;
      drawnCells += drawn.empty() ? 0 : 1;
    }
    // The case is crowded: most cells own voxels, and some highlight shows.
    EXPECT_GE(drawnCells, 8);
    if (highlight.first >= 0) {
      EXPECT_GT(expectedLight[static_cast<std::size_t>(highlight.first)], 0);
    }
  }
}

TEST(CellScene, RegionsShowOnTheirCellAndEmptyVoxelsOnly) {
  // Cell 0 owns the column x = 0, cell 1 the column x = 2; a region of cell 0
  // covers the whole grid.
  Compartment box(3, 1, 1);
  Cell* first = addVoxelCell(box, {{0, 0, 0}});
  addVoxelCell(box, {{2, 0, 0}});
  // Radius 10 reaches all three voxels, so it is ownership and not distance that keeps the region
  // off voxel 2.
  first->addRegion(Vector3D<float>(1, 0, 0), 10.0f);
  CellSceneState state = allVisible(box);
  state.regionEditCell = 0;
  CellScene scene;
  scene.resize(3, 1, 1);
  scene.build(box, state);
  vtkUnstructuredGrid* regions = scene.regionSurface();
  // Voxels 0 and 1 (the cell's and the empty one), closed as one block.
  EXPECT_EQ(regions->GetNumberOfCells(), 10);
  double bounds[6];
  regions->GetBounds(bounds);
  EXPECT_DOUBLE_EQ(bounds[0], -0.5);
  EXPECT_DOUBLE_EQ(bounds[1], 1.5);
  // Region 0 of region-edit cell 0 takes entry 1.
  EXPECT_EQ(entriesOf(regions), std::set<int>{1});
}

TEST(CellScene, RegionColourFollowsTheEditCellIndex) {
  Compartment box(1, 1, 12);
  Cell* last = nullptr;
  for (int z = 0; z < 12; ++z) last = addVoxelCell(box, {{0, 0, z}});
  last->addRegion(Vector3D<float>(0, 0, 11), 1.0f);
  CellSceneState state = allVisible(box);
  // Region 0 of cell 0 took entry 1 above; eleven cells further the entry would be 12, which wraps
  // to 0.
  state.regionEditCell = 11;
  CellScene scene;
  scene.resize(1, 1, 12);
  scene.build(box, state);
  EXPECT_EQ(scene.regionSurface()->GetNumberOfCells(), 6);
  EXPECT_EQ(entriesOf(scene.regionSurface()), std::set<int>{0});
}

TEST(CellScene, NucleusIsDrawnInTheCellsBaseColour) {
  Compartment box(7, 7, 7);
  addVoxelCell(box, {{0, 0, 0}});
  Cell* cell = addVoxelCell(box, block({1, 1, 1}, {5, 5, 5}));
  cell->addNucleus(Vector3D<float>(3, 3, 3))->setRadius(1.0f);
  CellSceneState state = allVisible(box);
  state.nucleusEditCell = 1;
  // The nucleus's cell is highlighted as well: a nucleus following the highlight would show entry
  // 13 instead of 1.
  state.highlight = {1, 0};
  CellScene scene;
  scene.resize(7, 7, 7);
  scene.build(box, state);
  EXPECT_EQ(scene.nucleusEditCell(), 1);
  EXPECT_EQ(scene.nucleusSurface()->GetNumberOfCells(), 6);
  EXPECT_EQ(entriesOf(scene.nucleusSurface()), std::set<int>{1});
}

TEST(CellScene, EditIndicesNamingNoCellDrawNothing) {
  Compartment box(3, 3, 3);
  Cell* cell = addVoxelCell(box, {{1, 1, 1}});
  cell->addRegion(Vector3D<float>(1, 1, 1), 5.0f);
  cell->addNucleus(Vector3D<float>(1, 1, 1));
  // One past the only cell, well past it, and negative. The scene reports such an edit cell as -1,
  // and the real cell is still drawn complete in its own surface.
  for (int stale : {1, 5, -7}) {
    CellSceneState state = allVisible(box);
    state.regionEditCell = stale;
    state.nucleusEditCell = stale;
    state.highlight = {stale, 0};
    CellScene scene;
    scene.resize(3, 3, 3);
    scene.build(box, state);
    EXPECT_EQ(scene.regionEditCell(), -1);
    EXPECT_EQ(scene.nucleusEditCell(), -1);
    EXPECT_EQ(scene.regionSurface()->GetNumberOfCells(), 0);
    EXPECT_EQ(scene.nucleusSurface()->GetNumberOfCells(), 0);
    EXPECT_EQ(scene.cellSurfaces()[0]->GetNumberOfCells(), 6);
  }
}

TEST(CellScene, MapsFollowAGridThatChangedWithoutResize) {
  Compartment box(3, 3, 3);
  addVoxelCell(box, {{1, 1, 1}});
  CellScene scene;
  scene.resize(3, 3, 3);
  scene.build(box, allVisible(box));
  // No resize() follows the new size, so build() has to adapt by itself. Voxel (5, 0, 8) lies
  // outside the old 3 x 3 x 3 grid on two axes.
  box.setSize(6, 2, 9);
  addVoxelCell(box, {{5, 0, 8}});
  scene.build(box, allVisible(box));
  ASSERT_EQ(scene.cellSurfaces().size(), 2u);
  EXPECT_EQ(scene.cellSurfaces()[1]->GetNumberOfCells(), 6);
}

TEST(CellScene, LayersStayTheSameObjectsAcrossBuilds) {
  Compartment box(3, 3, 3);
  Cell* cell = addVoxelCell(box, {{1, 1, 1}});
  cell->addRegion(Vector3D<float>(1, 1, 1), 1.0f);
  CellScene scene;
  // Fetched before the first build: whoever holds this pointer must see later builds through it.
  // Emptying therefore clears both faces and points in place.
  vtkUnstructuredGrid* layer = scene.regionSurface();
  CellSceneState state = allVisible(box);
  state.regionEditCell = 0;
  scene.build(box, state);
  EXPECT_EQ(scene.regionSurface(), layer);
  EXPECT_EQ(layer->GetNumberOfCells(), 6);
  scene.build(box, allVisible(box));
  EXPECT_EQ(layer->GetNumberOfCells(), 0);
  EXPECT_EQ(layer->GetNumberOfPoints(), 0);
}

}  // namespace
}  // namespace tes
