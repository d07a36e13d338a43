/*
 * Turns a compartment of voxels into a cubic grid with regions laid over it, and works out the
 * same region names without a grid. A build starts from the constructor that loads a file or from
 * the call that copies a compartment in. It settles voxel ownership once, makes the cell regions,
 * takes the extracellular region as what they leave over, then splits the cells into nucleus and
 * cytosol. The order matters, since a complement needs the regions it excludes to exist. The
 * tables hold plain pointers, and region group 0 points into one of them.
 */
#include "tesSimulator/spatial/simulation_geometry.h"

#include "common/diagnostics.h"

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"

#include "geometry/voxel_ownership.h"

#include <cmath>
#include <list>
#include <set>

namespace Tessura {

// Defaulted here and not in the header, because the unique_ptr to the structure needs the complete
// type, which the header only declares.
SimulationGeometry::SimulationGeometry() = default;

// The regions belong to the structure; the tables only point at them.
SimulationGeometry::~SimulationGeometry() = default;

namespace {

// The regions the grid makes beside the cells.
const QString kWholeStructure = QStringLiteral("Whole Structure");
const QString kExtraCellular = QStringLiteral("ExtraCellular");

// Shared by the build and by runRegionNames, so that both spell a region alike: a cell "A" gives
// "A_Nucleus" and "ACytosol".
QString nucleusRegionName(const QString& cellName) { return cellName + QStringLiteral("_Nucleus"); }
QString cytosolRegionName(const QString& cellName) { return cellName + QStringLiteral("Cytosol"); }

}  // namespace

CubicFileBasedGeometry::CubicFileBasedGeometry() = default;

// When loading fails, nothing is built: the structure stays null and `built` stays false, so
// initFromCompartment can still build later.
CubicFileBasedGeometry::CubicFileBasedGeometry(const std::string& path) {
  morphologyAllowed = true;
  loaded = compartment.load(path);
  if (loaded) buildStructure();
}

CubicFileBasedGeometry::~CubicFileBasedGeometry() = default;

void CubicFileBasedGeometry::initFromCompartment(const tes::Compartment& source) {
  compartment = source;
  if (built) {
    tes::diag::errorAt(Q_FUNC_INFO, QStringLiteral("the geometry is already built; a second initialisation is refused"));
    return;
  }
  buildStructure();
}

// Null until a structure has been built.
CubicGrid* CubicFileBasedGeometry::getCubicGrid() const { return dynamic_cast<CubicGrid*>(structure.get()); }

CubicGridCell* CubicFileBasedGeometry::cellRegion(int index) const {
  // The cell count keeps the cast below on real cells, because nuclei, the extracellular region
  // and a null follow them in the table. The size check covers the time before a build, when the
  // table is still empty.
  if (index < 0 || index >= getNumberOfCells() || index >= static_cast<int>(cellRegions.size())) return nullptr;
  return static_cast<CubicGridCell*>(cellRegions[static_cast<std::size_t>(index)]);
}

// A mean of 1000 voxels gives a radius of about 6.2, whose power 2/3 is about 3.4, so the range is
// 3. A mean of 0 gives 0.
int membraneSmoothingRange(float meanVoxels) {
  const float radius = static_cast<float>(std::cbrt(meanVoxels * 3.0 / 12.566370614359172));
  return static_cast<int>(std::round(std::pow(radius, 2.0 / 3.0)));
}

void CubicFileBasedGeometry::buildStructure() {
  const int n = compartment.getNumberOfCells();
  const int width = compartment.getWidth();
  const int length = compartment.getLength();
  const int height = compartment.getHeight();
  auto owned = std::make_unique<CubicGrid>(static_cast<double>(compartment.getGridConstantMeters()), width, length,
                                           height);
  CubicGrid* grid = owned.get();
  structure = std::move(owned);
  grid->center();
  // Replaces the value set by the constructor: one nucleus in the compartment is enough to turn
  // morphology off.
  morphologyAllowed = !compartment.hasNucleus();
  cellRegions.clear();
  // Room for every entry up front: region group 0 points into this list.
  cellRegions.reserve(static_cast<std::size_t>(2 * n + 2));

  // Worked out once: asking voxel by voxel weighs every cell at every voxel.
  const tes::VoxelOwnership ownership(compartment);
  const std::vector<int>& counts = ownership.voxelCounts();
  // Stays 1 without cells, which also avoids dividing by zero.
  int range = 1;
  if (n > 0) {
    float total = 0.0f;
    for (int count : counts) total += static_cast<float>(count);
    range = membraneSmoothingRange(total / static_cast<float>(n));
  }

  for (int i = 0; i < n; ++i) {
    const tes::Cell* cell = compartment.getCell(i);
    // The cell's cubes in the order of the box's voxels, null-terminated.
    std::vector<Cube*> cubes;
    cubes.reserve(static_cast<std::size_t>(counts[static_cast<std::size_t>(i)]) + 1);
    for (const std::size_t voxel : ownership.voxelsOf(i)) {
      int x = 0, y = 0, z = 0;
      ownership.coordinatesOf(voxel, x, y, z);
      cubes.push_back(grid->getCube(x, y, z));
    }
    // The region constructor gets a bare pointer without a count, so this null is what marks the
    // end.
    cubes.push_back(nullptr);
    // The cast cuts off the fraction: 999 voxels at a relative volume of 0.5 give 499.
    const int relaxedVolume = static_cast<int>(static_cast<double>(counts[static_cast<std::size_t>(i)]) *
                                               static_cast<double>(cell->getRelativeRelaxedVolume()));
    auto* region = new CubicGridCell(QString::fromStdString(cell->getName()), QStringLiteral("CellType1"),
                                     QStringLiteral("Membrane1"), grid, cubes.data(), relaxedVolume, range);
    // Swapping with an empty vector releases the memory at once, which clear() would not do.
    std::vector<Cube*>().swap(cubes);
    cellRegions.push_back(region);
    region->claimCubes();
    // Scales the present number of membrane elements, so the region's membrane must exist by now.
    region->relaxedSurface = static_cast<int>(cell->getRelativeRelaxedSurface() *
                                              static_cast<double>(region->membrane->elementList().size()));
    cellRegionById[cell->getId()] = region;
  }
  // Ends the cell list for the complement call below, which reads it as a null-terminated array of
  // regions to leave out.
  cellRegions.push_back(nullptr);
  extraCellular = grid->createComplementRegion(kExtraCellular, cellRegions.data());
  // Possible only now that the extracellular region exists. From here on, a volume element added
  // to a cell is taken from the extracellular region, and one removed from a cell goes back to it.
  for (int i = 0; i < n; ++i) {
    cellRegions[static_cast<std::size_t>(i)]->outerRegion = extraCellular;
    cellRegions[static_cast<std::size_t>(i)]->receivingRegion = extraCellular;
  }

  // Sized by cell, so that index i means the same cell in both tables and a cell without a nucleus
  // keeps a null.
  nucleusRegions.assign(static_cast<std::size_t>(n), nullptr);
  cytosolRegions.assign(static_cast<std::size_t>(n), nullptr);
  for (int i = 0; i < n; ++i) {
    const tes::Cell* cell = compartment.getCell(i);
    SpatialRegion* cellRegion = cellRegions[static_cast<std::size_t>(i)];
    std::list<tes::Vector3D<float>> voxels;
    cell->getNucleusVoxels(ownership, voxels);
    CubicGridCell* nucleus = nullptr;
    if (!voxels.empty()) {
      std::vector<Cube*> cubes;
      cubes.reserve(voxels.size() + 1);
      for (const auto& voxel : voxels)
        cubes.push_back(grid->getCube(static_cast<int>(voxel.x()), static_cast<int>(voxel.y()),
                                      static_cast<int>(voxel.z())));
      cubes.push_back(nullptr);
      nucleus = new CubicGridCell(nucleusRegionName(cellRegion->name), QStringLiteral("Nucleus"),
                                  QStringLiteral("NuclearMembrane"), grid, cubes.data(), 1, range);
      cellRegion->addChildRegion(nucleus);
    }
    nucleusRegions[static_cast<std::size_t>(i)] = nucleus;
    // With a nucleus the list is {nucleus, null}. Without one it starts at the second entry, so
    // nothing is excluded and the cytosol takes the whole cell.
    SpatialRegion* const excluded[2] = {nucleus, nullptr};
    SpatialRegion* cytosol = cellRegion->createComplementRegion(cytosolRegionName(cellRegion->name),
                                                                nucleus != nullptr ? excluded : excluded + 1);
    cytosol->typeName = QStringLiteral("Cytosol");
    cellRegion->addChildRegion(cytosol);
    cytosolRegions[static_cast<std::size_t>(i)] = cytosol;
  }

  cellRegionList.assign(cellRegions.begin(), cellRegions.begin() + n);
  // The table is rebuilt as cells, nuclei, extracellular region, null. With 3 cells and 1 nucleus
  // that makes 6 entries; at most it is 2n + 2, exactly the room reserved, so the vector does not
  // move.
  cellRegions.pop_back();  // the null after the cells
  for (CubicGridCell* nucleus : nucleusRegions)
    if (nucleus != nullptr) cellRegions.push_back(nucleus);
  cellRegions.push_back(extraCellular);
  cellRegions.push_back(nullptr);
  // Holds the address of the table's storage. Growing cellRegions beyond its capacity after this
  // would leave the group pointing at freed memory.
  regionGroups.assign(1, cellRegions.data());
  groupCount = 1;
  built = true;
}

// Follows the order in which buildStructure makes the regions, so a change there has to be made
// here too. Cells "A" and "B" with a nucleus only in "A" give "Whole Structure", "A", "B",
// "ExtraCellular", "A_Nucleus", "ACytosol", "BCytosol".
QStringList runRegionNames(const tes::Compartment& compartment) {
  QStringList names{kWholeStructure};
  for (const tes::Cell* cell : compartment.getCells()) names << QString::fromStdString(cell->getName());
  names << kExtraCellular;
  const std::set<tes::GeometryId> withNucleus = compartment.cellsWithNucleus();
  for (const tes::Cell* cell : compartment.getCells()) {
    const QString name = QString::fromStdString(cell->getName());
    if (withNucleus.count(cell->getId()) != 0) names << nucleusRegionName(name);
    names << cytosolRegionName(name);
  }
  return names;
}

// Copies each group up to its null and puts a null at the end again. A null group pointer yields a
// list holding only that null, so group numbers still match.
std::vector<std::vector<SpatialRegion*>> SimulationGeometry::regionGroupLists() const {
  std::vector<std::vector<SpatialRegion*>> groups;
  for (int g = 0; g < groupCount && g < static_cast<int>(regionGroups.size()); ++g) {
    std::vector<SpatialRegion*> group;
    for (SpatialRegion* const* region = regionGroups[static_cast<std::size_t>(g)];
         region != nullptr && *region != nullptr; ++region)
      group.push_back(*region);
    group.push_back(nullptr);
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace Tessura
