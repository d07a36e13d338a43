#pragma once
// The simulator's geometry: the compartment saved by the designer turned
// into a centred cubic grid with one region per cell (and its membrane), a
// nucleus and a cytosol region per cell, and "ExtraCellular" between the
// cells; with the tables the rest of the simulator finds them by.

#include "geometry/compartment.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace Tessura {

class CubicGrid;
class CubicGridCell;
class SpatialRegion;
class SpatialStructure;

class SimulationGeometry {
 public:
  SimulationGeometry();
  virtual ~SimulationGeometry();
  SimulationGeometry(const SimulationGeometry&) = delete;
  SimulationGeometry& operator=(const SimulationGeometry&) = delete;

  virtual int getNumberOfCells() const { return 0; }
  virtual void buildStructure() {}

  // Each group a null-terminated region list, handed to the structure's step.
  std::vector<SpatialRegion* const*> regionGroups;
  int groupCount = 0;
  // The same groups as region lists (null-terminated as well), the form
  // `SpatialStructure::step` and the ODE system take.
  std::vector<std::vector<SpatialRegion*>> regionGroupLists() const;
  std::unique_ptr<SpatialStructure> structure;
  // The cell regions in compartment order, the nuclei that exist, then
  // "ExtraCellular", then null: region group 0. Entries below
  // getNumberOfCells() are CubicGridCell.
  std::vector<SpatialRegion*> cellRegions;
  std::vector<CubicGridCell*> nucleusRegions;  // per cell, null without nucleus
  std::vector<SpatialRegion*> cytosolRegions;  // per cell
  SpatialRegion* extraCellular = nullptr;
  std::vector<SpatialRegion*> cellRegionList;  // the cell regions again
  bool morphologyAllowed = false;
  bool built = false;
};

class CubicFileBasedGeometry : public SimulationGeometry {
 public:
  CubicFileBasedGeometry();
  // Loads the ".geo" file and builds at once when it could be loaded.
  explicit CubicFileBasedGeometry(const std::string& path);
  ~CubicFileBasedGeometry() override;

  int getNumberOfCells() const override { return compartment.getNumberOfCells(); }
  void buildStructure() override;

  // Copies the compartment and builds; a built geometry keeps its structure
  // and says so.
  void initFromCompartment(const tes::Compartment& source);
  CubicGrid* getCubicGrid() const;
  const std::vector<SpatialRegion*>& getCellRegions() const { return cellRegions; }
  CubicGridCell* cellRegion(int index) const;
  bool allowsMorphology() const { return morphologyAllowed; }

  // Writes the cell membranes as a Wavefront OBJ file `fileName` inside
  // `folder` and, with an empty material text, its ".mtl" material library.
  // A name that would lead out of the folder is refused.
  bool exportObj(const QString& folder, const QString& fileName, const QString& materialText) const;

  std::map<tes::GeometryId, CubicGridCell*> cellRegionById;
  tes::Compartment compartment{1, 1, 1};
  bool loaded = false;
};

// The names of the regions a run of `compartment` has, as the grid
// registers them: "Whole Structure", each cell's name, "ExtraCellular", then
// for each cell its nucleus (where the grid gives it one) and its cytosol.
// Found from the compartment alone, without building the grid.
QStringList runRegionNames(const tes::Compartment& compartment);

// The smoothing range of the cell membranes for a mean cell volume in
// voxels: the radius of a sphere of that volume to the power 2/3, rounded.
int membraneSmoothingRange(float meanVoxels);

}  // namespace Tessura
