/*
 * Tests that turn a tes::Compartment into a cubic grid and check the outcome: regions, cubes,
 * membranes, nuclei and the exported OBJ and material files. A compartment is filled through
 * addCell, a random design or a geometry file, goes into CubicFileBasedGeometry, and the result is
 * read back from the geometry's region vectors and its grid. Expected numbers are counted by hand
 * for small shapes or recomputed from the compartment's own ownership answers. A geometry builds
 * its grid once; a second initFromCompartment replaces the compartment copy but leaves the grid,
 * and exportObj has to cope with that state.
 */
#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/storage_limits.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"

#include "geometry/tests/random_design.h"
#include "common/testsupport/system_message.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Tessura {
namespace {

using tes::Vector3D;

// Keeps the order in which the structure lists its regions, so the comparisons below check the
// order of registration as well as the names.
QStringList regionNames(const SpatialStructure& structure) {
  QStringList names;
  for (const auto& region : structure.regions()) names << region->name;
  return names;
}

// A cell at `at` with one protrusion of the given radius (compact kernel:
// radius 2 owns the voxel and its six face neighbours, 1.5 only the voxel).
tes::Cell* addCell(tes::Compartment& compartment, Vector3D<float> at, float radius, const std::string& name) {
  // Protrusions the new cell may already have are removed first, so the single one added here
  // alone decides which voxels the cell owns.
  tes::Cell* cell = compartment.addCell(at);
  cell->setName(name);
  while (!cell->getProtrusions().empty()) cell->removeProtrusion(cell->getProtrusions().front());
  cell->addProtrusion(Vector3D<float>(0, 0, 0))->setRadius(radius);
  return cell;
}

// The worked example compartment of the geometry file: 20^3, one cell at
// (10, 10, 10) with a protrusion of radius 2, a region and a nucleus of 1.5.
tes::Compartment exampleCompartment() {
  tes::Compartment compartment(20, 20, 20);
  // The pointer leads into the local compartment, so it is used up before the return; tests fetch
  // the cell again with getCell(0).
  tes::Cell* cell = addCell(compartment, Vector3D<float>(10, 10, 10), 2.0f, "CellA");
  cell->addRegion(Vector3D<float>(1, 0, 0), 2.2f);
  cell->addNucleus(Vector3D<float>(0, 0, 0))->setRadius(1.5f);
  return compartment;
}

// Faces between a cell's voxels and the voxels (or box border) outside it,
// counted from the compartment's own ownership answers.
int boundaryFaces(const tes::Compartment& compartment, int cell) {
  const int w = compartment.getWidth(), l = compartment.getLength(), hgt = compartment.getHeight();
  // The neighbour lookups below also ask for coordinates -1 and w, l or hgt. Such a place must
  // give an answer other than the cell for its border face to be counted.
  auto owner = [&](int x, int y, int z) {
    return compartment.getOwner(x, y, z, true).first;
  };
  int faces = 0;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < l; ++y)
      for (int z = 0; z < hgt; ++z) {
        if (owner(x, y, z) != cell) continue;
        const int d[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // A face between two voxels of the same cell is not counted, while a face between two
        // different cells counts once for each of them. A lone voxel gives 6; a voxel with its six
        // face neighbours gives 6 x 5 = 30.
        for (const auto& o : d)
          if (owner(x + o[0], y + o[1], z + o[2]) != cell) ++faces;
      }
  return faces;
}

TEST(SimulationGeometryTest, ExampleCompartmentBuildsTheHandCountedGrid) {
  tes::Compartment compartment = exampleCompartment();
  compartment.getCell(0)->setRelativeRelaxedVolume(1.5f);
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(compartment);
  ASSERT_TRUE(geometry.built);
  const CubicGrid* grid = geometry.getCubicGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->centered);
  // The grid constant is a float widened to double. The double literal 1e-6 differs from it by far
  // more than the few units in the last place this comparison allows.
  EXPECT_DOUBLE_EQ(grid->gridConstant, static_cast<double>(1e-6f));
  EXPECT_EQ(grid->volumeElements().size(), 8000u);
  // Each axis has 21 layers of 20 x 20 faces, that is 8000 + 400, because the box border has faces
  // too. Three axes give 25200.
  EXPECT_EQ(grid->interfaces().size(), 3u * 8000 + 3 * 400);
  // The nucleus source finds no interior voxel (every voxel of the cell
  // touches the outside), so no nucleus region is made.
  EXPECT_EQ(regionNames(*grid), (QStringList{"Whole Structure", "CellA", "ExtraCellular", "CellACytosol"}));

  // The cell is the voxel (10,10,10) and its six face neighbours: a cross
  // whose six arms show five faces each.
  const CubicGridCell* cell = geometry.cellRegion(0);
  EXPECT_EQ(cell->typeName, "CellType1");
  EXPECT_EQ(cell->membrane->name(), "Membrane1");
  EXPECT_EQ(cell->volumeElements.size(), 7u);
  EXPECT_EQ(cell->membrane->elementList().size(), 30u);
  EXPECT_EQ(grid->membraneElements().size(), 30u);
  EXPECT_EQ(cell->relaxedVolume, 10);  // 7 x 1.5 truncated
  EXPECT_EQ(cell->relaxedSurface, 30);
  EXPECT_EQ(cell->smoothingRange, 1);  // mean 7 voxels: r = 1.187, r^(2/3) = 1.12
  // The vector keeps a null entry for a cell without a nucleus region, so its index stays the
  // cell's index.
  EXPECT_EQ(geometry.nucleusRegions[0], nullptr);
  // With no nucleus taken out, the cytosol holds as many cubes as the whole cell.
  EXPECT_EQ(geometry.cytosolRegions[0]->volumeElements.size(), 7u);
  EXPECT_EQ(geometry.cytosolRegions[0]->typeName, "Cytosol");
  // 8000 cubes of the box less the 7 of the cell.
  EXPECT_EQ(geometry.extraCellular->volumeElements.size(), 7993u);
  EXPECT_EQ(cell->outerRegion, geometry.extraCellular);
  EXPECT_EQ(cell->receivingRegion, geometry.extraCellular);
  // The cubes also lie in the cytosol region, yet their owner is the cell region itself.
  for (const VolumeElement* cube : cell->volumeElements) EXPECT_EQ(cube->ownerCell, cell);

  EXPECT_FALSE(geometry.allowsMorphology());  // the cell has a nucleus source
  ASSERT_EQ(geometry.groupCount, 1);
  // The list ends with a null pointer. The missing nucleus is left out rather than entered as
  // null, which would end a walk over the list before the outer region.
  EXPECT_EQ(geometry.getCellRegions(),
            (std::vector<SpatialRegion*>{geometry.cellRegions[0], geometry.extraCellular, nullptr}));
  // The group points into the storage of cellRegions and is no copy, so that vector must not
  // reallocate once the groups are set.
  EXPECT_EQ(geometry.regionGroups[0], geometry.cellRegions.data());
  EXPECT_EQ(geometry.cellRegionList, (std::vector<SpatialRegion*>{geometry.cellRegions[0]}));
  // The id is read from the test's own compartment, so the lookup works only if cell ids survive
  // the copy into the geometry.
  EXPECT_EQ(geometry.cellRegionById.at(compartment.getCell(0)->getId()), cell);
}

TEST(SimulationGeometryTest, CellWithANucleus) {
  // Radius 4 owns the 33 voxels with x^2 + y^2 + z^2 <= 4; only the middle
  // one has all 26 neighbours inside, and the nucleus takes it.
  tes::Compartment compartment(20, 20, 20);
  tes::Cell* source = addCell(compartment, Vector3D<float>(10, 10, 10), 4.0f, "CellA");
  source->addNucleus(Vector3D<float>(0, 0, 0))->setRadius(1.5f);
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(compartment);
  const CubicGrid* grid = geometry.getCubicGrid();
  // The nucleus region is registered after the outer region and before the cytosol, although it
  // lies inside the cell.
  EXPECT_EQ(regionNames(*grid), (QStringList{"Whole Structure", "CellA", "ExtraCellular", "CellA_Nucleus",
                                            "CellACytosol"}));
  const CubicGridCell* cell = geometry.cellRegion(0);
  EXPECT_EQ(cell->volumeElements.size(), 33u);
  // Convex along every grid line: twice the 13-voxel shadow on each plane.
  EXPECT_EQ(cell->membrane->elementList().size(), 78u);
  EXPECT_EQ(cell->smoothingRange, 2);  // r = 1.99, r^(2/3) = 1.58
  const CubicGridCell* nucleus = geometry.nucleusRegions[0];
  ASSERT_NE(nucleus, nullptr);
  EXPECT_EQ(nucleus->typeName, "Nucleus");
  EXPECT_EQ(nucleus->membrane->name(), "NuclearMembrane");
  EXPECT_EQ(nucleus->relaxedVolume, 1);
  // The nucleus has the same range as its cell. Worked out from its own single voxel it would be
  // 1: r = 0.62, r^(2/3) = 0.73.
  EXPECT_EQ(nucleus->smoothingRange, 2);
  ASSERT_EQ(nucleus->volumeElements.size(), 1u);
  EXPECT_EQ(nucleus->volumeElements[0], grid->getCube(10, 10, 10));
  EXPECT_EQ(nucleus->membrane->elementList().size(), 6u);
  // The grid lists both surfaces: 78 elements of the cell membrane and 6 around the nucleus.
  EXPECT_EQ(grid->membraneElements().size(), 84u);
  EXPECT_EQ(grid->getCube(10, 10, 10)->ownerCell, cell);  // the nucleus does not claim its cube
  SpatialRegion* cytosol = geometry.cytosolRegions[0];
  // The cytosol is the cell less its nucleus, 33 - 1 cubes, while the cell region itself keeps all
  // 33.
  EXPECT_EQ(cytosol->volumeElements.size(), 32u);
  EXPECT_EQ(cell->childRegions, (std::vector<SpatialRegion*>{geometry.nucleusRegions[0], cytosol}));
  // The nucleus cube still counts as the cell's, so the outer region loses 33 cubes and not 32.
  EXPECT_EQ(geometry.extraCellular->volumeElements.size(), 8000u - 33);
  EXPECT_FALSE(geometry.allowsMorphology());
  EXPECT_EQ(geometry.getCellRegions(), (std::vector<SpatialRegion*>{geometry.cellRegions[0], geometry.nucleusRegions[0],
                                                                   geometry.extraCellular, nullptr}));
}

// The cubes of a region as grid coordinates, in the region's order.
std::vector<std::array<int, 3>> cubesOf(const SpatialRegion* region) {
  // A null region gives an empty list, so a cell without a nucleus region compares equal to an
  // expectation of no nucleus voxels.
  std::vector<std::array<int, 3>> cubes;
  if (region == nullptr) return cubes;
  for (const VolumeElement* element : region->volumeElements) {
    // The cast is not checked at run time; it relies on the volume elements of these grid regions
    // being cubes.
    const auto* cube = static_cast<const Cube*>(element);
    cubes.push_back({cube->gridX, cube->gridY, cube->gridZ});
  }
  return cubes;
}

// Random designs (overlapping cells, ties, thresholds of either sign, far
// cells, nuclei) without their cells that own nothing, which a run refuses:
// each region of the grid holds the cubes the per-voxel ownership rule
// gives it, in the box's voxel order, and each cell's membrane lies on the
// faces between its cubes and the rest.
TEST(SimulationGeometryTest, TheGridOfRandomDesignsHoldsTheCubesTheOwnershipRuleGives) {
  using tes::test::RandomDesign;
  for (const RandomDesign& design :
       {RandomDesign{"many small cells", 12, 12, 10, 9, 40, 0.5f},
        RandomDesign{"a negative threshold", 14, 8, 8, 8, 12, -0.3f},
        RandomDesign{"equal cells at equal places", 16, 9, 9, 9, 16, 0.5f, true},
        RandomDesign{"far cells", 17, 7, 8, 9, 10, 0.5f, false, true},
        RandomDesign{"nuclei", 19, 14, 14, 14, 6, 0.5f, false, false, true}}) {
    SCOPED_TRACE(design.what);
    tes::Compartment compartment = tes::test::makeRandomDesign(design);
    // Goes from the last cell to the first, so that removing one does not shift the index of a
    // cell still to be looked at. The voxel counts are asked for again at each step because the
    // cells they belong to change.
    for (int n = compartment.getNumberOfCells() - 1; n >= 0; --n)
      if (compartment.getVoxelCounts()[static_cast<std::size_t>(n)] == 0)
        compartment.removeCell(compartment.getCell(n));
    // With a single cell left there would be no competition between cells for a voxel to test.
    ASSERT_GT(compartment.getNumberOfCells(), 1);

    // One list per cell and a last one for the voxels nobody owns, which is compared with the
    // outer region further down.
    std::vector<std::vector<std::array<int, 3>>> expected(static_cast<std::size_t>(compartment.getNumberOfCells()) +
                                                          1);
    // With x outermost and z innermost the lists come out in ascending order of (x, y, z). The
    // cells are compared in this order without sorting.
    for (int x = 0; x < compartment.getWidth(); ++x)
      for (int y = 0; y < compartment.getLength(); ++y)
        for (int z = 0; z < compartment.getHeight(); ++z) {
          const int owner = compartment.findOwner(x, y, z, false).first;
          // A negative owner means that no cell has the voxel, and it goes into the extra last
          // list.
          expected[static_cast<std::size_t>(owner < 0 ? compartment.getNumberOfCells() : owner)].push_back({x, y, z});
        }
    CubicFileBasedGeometry geometry;
    geometry.initFromCompartment(compartment);
    ASSERT_TRUE(geometry.built);
    int nuclei = 0;
    for (int n = 0; n < compartment.getNumberOfCells(); ++n) {
      SCOPED_TRACE(n);
      const CubicGridCell* cell = geometry.cellRegion(n);
      EXPECT_EQ(cubesOf(cell), expected[static_cast<std::size_t>(n)]);
      // The count includes faces on the box border and faces towards other cells, so two touching
      // cells each have an element on the face they share.
      EXPECT_EQ(static_cast<int>(cell->membraneElements.size()), boundaryFaces(compartment, n));
      // The nucleus: the cell's voxels with all 26 neighbours in the cell,
      // where the nucleus sources exceed the cell's nuclear threshold.
      const tes::Cell& source = *compartment.getCell(n);
      std::vector<std::array<int, 3>> nucleus;
      for (const auto& [x, y, z] : expected[static_cast<std::size_t>(n)]) {
        // Without nucleus sources this starts as false, which short-circuits the ownership lookups
        // and the density check below.
        bool inner = !source.getNucleusSources().empty();
        // The step (0, 0, 0) is visited too and changes nothing, since the voxel comes from the
        // cell's own list. A voxel on the box border fails, because some of its neighbours lie
        // outside the box.
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz)
              inner = inner && compartment.findOwner(x + dx, y + dy, z + dz, true).first == n;
        const tes::Vector3D<float> at(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        // The density has to exceed the threshold; a voxel that just equals it stays in the
        // cytosol.
        if (inner && source.getNucleusDensity(at) > source.getNuclearThreshold()) nucleus.push_back({x, y, z});
      }
      EXPECT_EQ(cubesOf(geometry.nucleusRegions[static_cast<std::size_t>(n)]), nucleus);
      nuclei += nucleus.empty() ? 0 : 1;
    }
    // The space outside the cells lists its cubes in the grid's order.
    std::vector<std::array<int, 3>> outside = cubesOf(geometry.extraCellular);
    // Arrays compare element by element, so sorting gives the same x, y, z order in which the
    // expected list was filled.
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, expected.back());
    // Guards against an empty check: the design with nuclei must yield at least one nucleus
    // region's worth of voxels, and the others none.
    EXPECT_EQ(nuclei > 0, design.nuclei);
  }
}

TEST(SimulationGeometryTest, ExampleFileBuildsWithCountsFromTheCompartment) {
  // The constructor that takes a path both reads the file and builds the grid, so no call to
  // initFromCompartment follows.
  CubicFileBasedGeometry geometry(std::string(TES_EXAMPLES_DIR) + "/one_cell.geo");
  ASSERT_TRUE(geometry.loaded);
  ASSERT_TRUE(geometry.built);
  const tes::Compartment& compartment = geometry.compartment;
  ASSERT_EQ(compartment.getNumberOfCells(), 1);
  // The expected counts come from the loaded compartment, so moving or resizing the cell in the
  // example file does not break them. The box of 16^3, the single cell and its name are fixed
  // here.
  const int voxels = compartment.getVoxelCounts()[0];
  const CubicGrid* grid = geometry.getCubicGrid();
  EXPECT_EQ(grid->volumeElements().size(), 16u * 16 * 16);
  // 17 layers of 16 x 16 faces along each axis, 4096 + 256, times three.
  EXPECT_EQ(grid->interfaces().size(), 3u * 4096 + 3 * 256);
  const CubicGridCell* cell = geometry.cellRegion(0);
  EXPECT_EQ(static_cast<int>(cell->volumeElements.size()), voxels);
  EXPECT_EQ(static_cast<int>(cell->membrane->elementList().size()), boundaryFaces(compartment, 0));
  EXPECT_EQ(static_cast<int>(geometry.extraCellular->volumeElements.size()), 4096 - voxels);
  const bool nucleus = compartment.hasNucleus();
  EXPECT_EQ(geometry.allowsMorphology(), !nucleus);
  QStringList expected{"Whole Structure", "Cell", "ExtraCellular"};
  // The nucleus name belongs between the outer region and the cytosol, so it has to be appended at
  // this point.
  if (nucleus) expected << "Cell_Nucleus";
  expected << "CellCytosol";
  EXPECT_EQ(regionNames(*grid), expected);
  // A membrane around a cell is a closed surface: each edge of a polygon has another polygon on
  // its far side. A null neighbour would mean a hole or a link that was never made.
  for (const MembraneElement* element : cell->membrane->elementList())
    for (const MembranePolygon* p : element->polygon.edgeNeighbours) EXPECT_NE(p, nullptr);
}

TEST(SimulationGeometryTest, TwoCellsWithoutNucleusAndAnEmptyCompartment) {
  tes::Compartment compartment(12, 6, 6);
  addCell(compartment, Vector3D<float>(3, 3, 3), 2.0f, "A");
  addCell(compartment, Vector3D<float>(8, 3, 3), 1.5f, "B");
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(compartment);
  // Neither cell has a nucleus source, and that allows morphology here.
  EXPECT_TRUE(geometry.allowsMorphology());
  EXPECT_EQ(geometry.getCellRegions(), (std::vector<SpatialRegion*>{geometry.cellRegions[0], geometry.cellRegions[1],
                                                                   geometry.extraCellular, nullptr}));
  // The cytosol is the only child and is as large as its cell, since there is no nucleus to take
  // out.
  for (int i = 0; i < 2; ++i) {
    const SpatialRegion* cell = geometry.cellRegions[static_cast<std::size_t>(i)];
    ASSERT_EQ(cell->childRegions.size(), 1u);
    EXPECT_EQ(cell->childRegions[0]->volumeElements.size(), cell->volumeElements.size());
    EXPECT_EQ(geometry.nucleusRegions[static_cast<std::size_t>(i)], nullptr);
  }
  // 12 x 6 x 6 = 432 cubes, less 7 for the cell of radius 2 and 1 for the cell of radius 1.5.
  EXPECT_EQ(geometry.extraCellular->volumeElements.size(), 12u * 36 - 7 - 1);
  EXPECT_EQ(regionNames(*geometry.structure),
            (QStringList{"Whole Structure", "A", "B", "ExtraCellular", "ACytosol", "BCytosol"}));

  // Without cells the outer region is still made and takes the whole box, 3 x 2 x 2 = 12 cubes,
  // and the region list still ends with null.
  CubicFileBasedGeometry empty;
  empty.initFromCompartment(tes::Compartment(3, 2, 2));
  EXPECT_EQ(regionNames(*empty.structure), (QStringList{"Whole Structure", "ExtraCellular"}));
  EXPECT_EQ(empty.getCellRegions(), (std::vector<SpatialRegion*>{empty.extraCellular, nullptr}));
  EXPECT_EQ(empty.extraCellular->volumeElements.size(), 12u);
}

// The names a description's protocol is checked against before the grid
// exists are those the grid then registers: with and without a nucleus, a
// nucleus source that gives its cell no nucleus voxel, no cells at all.
TEST(SimulationGeometryTest, RegionNamesFoundFromTheCompartmentAreThoseTheGridBuilds) {
  tes::Compartment twoCells(12, 6, 6);
  addCell(twoCells, Vector3D<float>(3, 3, 3), 2.0f, "A");
  addCell(twoCells, Vector3D<float>(8, 3, 3), 2.0f, "B")->addNucleus(Vector3D<float>(0, 0, 0))->setRadius(1.5f);
  tes::Compartment farNucleus(12, 6, 6);
  // The offset is relative to the cell, so the source lies at x = 9: inside the box, but away from
  // the cell's voxels at x = 2 to 4.
  addCell(farNucleus, Vector3D<float>(3, 3, 3), 2.0f, "A")->addNucleus(Vector3D<float>(6, 0, 0))->setRadius(1.5f);
  const struct {
    const char* name;
    tes::Compartment compartment;
  } cases[] = {
      {"one cell with a nucleus", exampleCompartment()},
      {"two cells, the second with a nucleus", twoCells},
      {"a nucleus source outside its cell", farNucleus},
      {"no cells", tes::Compartment(3, 2, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CubicFileBasedGeometry geometry;
    geometry.initFromCompartment(c.compartment);
    // The left side needs nothing but the compartment. The lists are compared in order, so a
    // change in how the grid registers its regions has to be made in runRegionNames as well.
    EXPECT_EQ(runRegionNames(c.compartment), regionNames(*geometry.structure));
  }
}

TEST(SimulationGeometryTest, SecondInitialisationKeepsTheFirstGrid) {
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(exampleCompartment());
  const SpatialStructure* first = geometry.structure.get();
  // The capture starts after the first build, so it holds only what the second call says.
  tes::test::DiagnosticCapture said;
  geometry.initFromCompartment(tes::Compartment(4, 4, 4));
  // Stops the test when there is no line, because first() on an empty list is not allowed.
  ASSERT_EQ(said.lines().size(), 1);
  EXPECT_TRUE(said.lines().first().endsWith(
      QStringLiteral(": the geometry is already built; a second initialisation is refused")))
      << said.text().toStdString();
  // The address is compared, not the content: pointers handed out from the first grid must stay
  // valid after the refused call.
  EXPECT_EQ(geometry.structure.get(), first);
  EXPECT_EQ(geometry.compartment.getWidth(), 4);  // the copy still takes place
}

// The range is r^(2/3) rounded to the nearest integer, where r is the radius of a sphere with the
// given volume in voxels. For 33.51 this is r = 2.0 and 1.59, hence 2.
TEST(SimulationGeometryTest, SmoothingRangeFromTheMeanCellVolume) {
  EXPECT_EQ(membraneSmoothingRange(33.51f), 2);  // r = 2.0
  EXPECT_EQ(membraneSmoothingRange(4.19f), 1);   // r = 1.0
  EXPECT_EQ(membraneSmoothingRange(7.0f), 1);
  EXPECT_EQ(membraneSmoothingRange(1000.0f), 3);  // r = 6.2, r^(2/3) = 3.38
}

// A file that cannot be opened gives an empty list, and an empty line inside a file is kept as an
// empty string, which the material check relies on.
std::vector<std::string> readLines(const QString& path) {
  std::ifstream in(path.toStdString());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ObjExportTest, OneCubeCellLineByLine) {
  tes::Compartment compartment(3, 3, 3);
  addCell(compartment, Vector3D<float>(1, 1, 1), 1.5f, "Solo");
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(compartment);
  QTemporaryDir dir;
  ASSERT_TRUE(geometry.exportObj(dir.path(), "cells.obj", ""));
  // Faces +x, -x, +z, -z, +y, -y of cube (1,1,1); the lower faces are walked
  // the other way round, so every quad turns the same way seen from outside.
  const std::vector<std::string> obj{
      "# Tessura 2.0", "mtllib cells.obj.mtl", "o Solo",
      "v 2 1 1", "v 2 2 1", "v 2 2 2", "v 2 1 2",
      "v 1 2 1", "v 1 1 1", "v 1 1 2", "v 1 2 2",
      "v 2 2 2", "v 1 2 2", "v 1 1 2", "v 2 1 2",
      "v 1 2 1", "v 2 2 1", "v 2 1 1", "v 1 1 1",
      "v 1 1 1", "v 2 1 1", "v 2 1 2", "v 1 1 2",
      "v 2 2 1", "v 1 2 1", "v 1 2 2", "v 2 2 2",
      "usemtl Material0", "s off",
      "f 1 2 3 4", "f 5 6 7 8", "f 9 10 11 12", "f 13 14 15 16", "f 17 18 19 20", "f 21 22 23 24"};
  // Coordinates are in voxels, so cube (1,1,1) spans 1 to 2 on each axis. Each face writes its own
  // four vertices, which makes 24 instead of the cube's 8 corners, and the face lines count them
  // from 1.
  EXPECT_EQ(readLines(dir.filePath("cells.obj")), obj);

  const char* colours[12] = {"0.5 0.8 0.8", "1 1 0.6",     "0.6 0.6 0.9", "1 0.5 0.3", "0.4 0.7 0.8", "1 0.7 0.3",
                             "0.7 0.9 0.3", "1 0.7 0.9", "0.8 0.8 0.8", "0.7 0.4 0.7", "0.7 0.9 0.7", "1 0.9 0.3"};
  std::vector<std::string> mtl{"# Tessura 2.0"};
  // The whole palette is written even for one cell. A material takes six lines, the last of them
  // empty.
  for (int m = 0; m < 12; ++m) {
    mtl.push_back("newmtl Material" + std::to_string(m));
    mtl.push_back("Ns 100");
    mtl.push_back("Ka 0.000000 0.000000 0.000000");
    mtl.push_back(std::string("Kd ") + colours[m]);
    mtl.push_back("Ks 0.300000 0.300000 0.300000");
    mtl.push_back("");
  }
  EXPECT_EQ(readLines(dir.filePath("cells.obj.mtl")), mtl);
}

TEST(ObjExportTest, MaterialTextCellsInTurnAndRefusedNames) {
  tes::Compartment compartment(8, 3, 3);
  addCell(compartment, Vector3D<float>(1, 1, 1), 1.5f, "A");
  addCell(compartment, Vector3D<float>(5, 1, 1), 1.5f, "B");
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(compartment);
  QTemporaryDir dir;
  // A material text that is not empty takes the place of the generated materials: the output then
  // has no mtllib or usemtl lines, and no material file is written.
  ASSERT_TRUE(geometry.exportObj(dir.path(), "plain.obj", "given"));
  const std::vector<std::string> lines = readLines(dir.filePath("plain.obj"));
  // One header line, then for each cell its name, 24 vertices, the smoothing line and 6 faces, 32
  // lines in all.
  ASSERT_EQ(lines.size(), 1u + 2 * (1 + 24 + 1 + 6));
  EXPECT_EQ(lines[1], "o A");
  EXPECT_EQ(lines[26], "s off");
  EXPECT_EQ(lines[33], "o B");
  // Vertex numbers run on through the file: the second cell starts at 25, and its last face uses
  // 45 to 48.
  EXPECT_EQ(lines.back(), "f 45 46 47 48");
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("plain.obj.mtl")));

  // The name steps into a folder and back out, so it still ends inside the export folder and is
  // accepted, though nothing here creates that folder.
  ASSERT_TRUE(geometry.exportObj(dir.path(), "sub/../both.obj", ""));
  EXPECT_EQ(readLines(dir.filePath("both.obj"))[60], "usemtl Material1");

  QTemporaryDir outside;
  for (const QString& name : {QString("../escape.obj"), QString("a/../../escape.obj"),
                              outside.filePath("escape.obj")}) {
    SCOPED_TRACE(name.toStdString());
    tes::test::DiagnosticCapture said;
    // The folder "inner" is not created, and the message is still about the name, so the name is
    // judged before the file is opened. Had it been accepted, "../escape.obj" would land in dir,
    // where the checks after the loop look.
    EXPECT_FALSE(geometry.exportObj(dir.filePath("inner"), name, ""));
    EXPECT_EQ(said.lines(),
              QStringList{"cannot export OBJ file: the name must lead to a file inside the export folder"});
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.obj")));
  EXPECT_FALSE(QFileInfo::exists(outside.filePath("escape.obj")));
  tes::test::DiagnosticCapture said;
  // The export does not create a missing folder; it reports the system's reason instead.
  EXPECT_FALSE(geometry.exportObj(dir.filePath("missing-folder"), "x.obj", ""));
  EXPECT_EQ(said.lines(), QStringList{"cannot write the OBJ file " + dir.filePath("missing-folder/x.obj") +
                                      ": " + tes::test::systemMessage(ENOENT)});
}

// A file the storage refuses is not left cut off; the warning names it and
// the system's reason. The OBJ file is written before its materials.
TEST(ObjExportTest, AFileTheStorageRefusesIsNotLeftAndTheWarningSaysWhy) {
  tes::Compartment compartment(3, 3, 3);
  addCell(compartment, Vector3D<float>(1, 1, 1), 1.5f, "Solo");
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(compartment);
  struct Case {
    const char* what;
    bool fullDisk;        // else a file-size limit
    long long sizeLimit;  // the OBJ file takes about 340 bytes, its materials about 1.2 kB
    const char* refused;
    int error;
    // The files expected in the folder after the failed export. The list is also used below to
    // tell which of the two files was refused.
    QStringList left;
  };
  const Case cases[] = {
      {"full disk", true, 0, "cells.obj", ENOSPC, {}},
      {"OBJ file over the size limit", false, 100, "cells.obj", EFBIG, {}},
      {"materials over the size limit", false, 600, "cells.obj.mtl", EFBIG, {QStringLiteral("cells.obj")}},
  };
  // Cases that cannot run on this machine are noted here, so the remaining ones are still tried
  // before the test reports itself as skipped.
  QStringList skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir scratch;
    QString folder = scratch.path();
    // Declared outside the branch because the disk has to exist until its folder has been listed
    // at the end of the pass.
    std::unique_ptr<tes::test::FullDisk> disk;
    if (c.fullDisk) {
      disk = std::make_unique<tes::test::FullDisk>();
      if (!disk->isActive()) {
        skipped << QString::fromLatin1(c.what) + QStringLiteral(": ") + disk->why();
        continue;
      }
      folder = disk->path();
      ASSERT_TRUE(disk->fill());
    }
    tes::test::DiagnosticCapture said;
    {
      // The limit ends with this block, before the checks run, so it does not affect any writing
      // they might do.
      std::unique_ptr<tes::test::FileSizeLimit> limit;
      if (c.sizeLimit > 0) limit = std::make_unique<tes::test::FileSizeLimit>(c.sizeLimit);
      EXPECT_FALSE(geometry.exportObj(folder, "cells.obj", ""));
    }
    // If nothing is left, the OBJ file itself was refused; if the OBJ file is left, the failure
    // came with the materials.
    const QString kind = c.left.isEmpty() ? QStringLiteral("OBJ file") : QStringLiteral("material file");
    EXPECT_EQ(said.lines(), QStringList{QStringLiteral("cannot write the %1 %2/%3: %4")
                                            .arg(kind, folder, QLatin1String(c.refused),
                                                 QString::fromLocal8Bit(std::strerror(c.error)))});
    // Hidden and system entries are listed too, so a leftover temporary file with a dot name would
    // show up.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(files, c.left);
  }
  if (!skipped.isEmpty()) GTEST_SKIP() << "not tried: " << skipped.join(QStringLiteral("; ")).toStdString();
}

TEST(ObjExportTest, EmptyCompartmentWritesHeaderAndMaterials) {
  CubicFileBasedGeometry geometry;
  geometry.initFromCompartment(tes::Compartment(2, 2, 2));
  QTemporaryDir dir;
  ASSERT_TRUE(geometry.exportObj(dir.path(), "none.obj", ""));
  const std::vector<std::string> header{"# Tessura 2.0", "mtllib none.obj.mtl"};
  EXPECT_EQ(readLines(dir.filePath("none.obj")), header);
  // One header line and twelve materials of six lines, 73 in all, although no cell uses them.
  EXPECT_EQ(readLines(dir.filePath("none.obj.mtl")).size(), 1u + 12 * 6);

  // A refused second initialisation brings cells without regions: not written.
  testing::internal::CaptureStdout();
  geometry.initFromCompartment(exampleCompartment());
  testing::internal::GetCapturedStdout();
  // The cell count now comes from the new compartment, while the regions still belong to the empty
  // one. The export must not look up a region for this cell, and its output stays the bare header.
  EXPECT_EQ(geometry.getNumberOfCells(), 1);
  ASSERT_TRUE(geometry.exportObj(dir.path(), "none.obj", ""));
  EXPECT_EQ(readLines(dir.filePath("none.obj")), header);
}

// A failed load does not throw. It leaves the structure null, and getCubicGrid then returns null,
// so callers have to look at loaded or built before they use the grid.
TEST(SimulationGeometryTest, UnreadableFileLeavesTheGeometryUnbuilt) {
  QTemporaryDir dir;
  CubicFileBasedGeometry geometry(dir.filePath("missing.geo").toStdString());
  EXPECT_FALSE(geometry.loaded);
  EXPECT_FALSE(geometry.built);
  EXPECT_EQ(geometry.structure, nullptr);
  EXPECT_EQ(geometry.getCubicGrid(), nullptr);
}

}  // namespace
}  // namespace Tessura
