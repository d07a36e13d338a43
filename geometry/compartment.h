#pragma once

#include "geometry/cell.h"
#include "geometry/geometry_id.h"
#include "geometry/vector3d.h"

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tes {

class VoxelOwnership;

// A box of width x length x height cubic voxels holding any number of cells.
// Voxel (i, j, k) is the point (i, j, k) in grid units; which cell owns it is
// computed from the cells' sources whenever it is asked. The compartment owns
// its cells.
class Compartment {
 public:
  // No cells; sizes of 1, threshold 0.5 and grid constant 1e-6 m until the
  // file loader replaces them.
  Compartment();
  // Sizes <= 0 become 1.
  Compartment(int width, int length, int height);
  // Deep copies that keep every id and point the copied cells here.
  Compartment(const Compartment& other);
  Compartment& operator=(const Compartment& other);
  virtual ~Compartment();

  void setSize(int width, int length, int height);
  int getWidth() const { return width; }
  int getLength() const { return length; }
  int getHeight() const { return height; }
  float getThreshold() const { return threshold; }
  // The grid constant is set and shown in microns and stored in metres.
  void setGridConstant(float microns);
  float getGridConstant() const;
  float getGridConstantMeters() const { return gridConstant; }

  int getNumberOfCells() const { return static_cast<int>(Cells.size()); }
  // nullptr when the index is out of range.
  Cell* getCell(int index) const;
  // The number of cells when the compartment does not hold the cell.
  int getCellIndex(const Cell* cell) const;
  Cell* getCellById(const GeometryId& id) const;
  const std::vector<Cell*>& getCells() const { return Cells; }

  Cell* addCell(const Vector3D<float>& position);
  // A copy with a new id and new source ids at the emptiest voxel.
  Cell* copyCell(const Cell* cell);
  // Takes the cell out and deletes it; a cell the compartment does not hold is
  // left alone.
  void removeCell(Cell* cell);

  bool hasNucleus() const;
  // The cells whose nucleus holds a voxel: those a run gives a nucleus (a
  // nucleus source whose density stays below the threshold inside its cell
  // makes none). Ownership is worked out only where a cell has such a source.
  std::set<GeometryId> cellsWithNucleus() const;
  int getLeastUsedColorIndex() const;
  float getDensity(int x, int y, int z, bool compact) const;
  Vector3D<float> getEmptiestPoint() const;
  // With no compact density anywhere the box centre is answered.
  Vector3D<float> getDensityWeightedCenter() const;
  void centerCells();

  // Voxel ownership: (owner index or -1, best protrusion of the owner).
  std::pair<int, int> findOwner(int x, int y, int z, bool checkBounds) const;
  std::pair<int, int> getOwner(int x, int y, int z, bool checkBounds) const;
  std::pair<int, int> getOwner(const Vector3D<float>& point, bool checkBounds) const;
  // (owner index or -1, the owner's kernel sum or 0).
  std::pair<int, float> findOwnerWeighted(int x, int y, int z, bool checkBounds, bool compact) const;

  // Shape checks, one entry per cell.
  std::vector<int> getVoxelCounts() const;
  std::vector<bool> getConnectivity() const;
  std::vector<int> getEulerCharacteristics() const;
  void countCellVoxels(std::vector<int>& counts, std::vector<Vector3D<float>>& seeds) const;
  void countCellVoxels(const VoxelOwnership& ownership, std::vector<int>& counts,
                       std::vector<Vector3D<float>>& seeds) const;
  void splitCellVoxels(int owner, std::list<Vector3D<float>>& interior,
                       std::list<Vector3D<float>>& boundary) const;
  // The same with the ownership of this compartment worked out once, for
  // callers that split many cells.
  void splitCellVoxels(const VoxelOwnership& ownership, int owner, std::list<Vector3D<float>>& interior,
                       std::list<Vector3D<float>>& boundary) const;
  int getVoxelIndex(const Vector3D<float>& voxel) const;

  // A cell that owns no voxel of the box, and why: it reaches the threshold
  // only outside the box; every voxel of the box where it reaches the
  // threshold is owned by other cells (listed); or it reaches the threshold
  // at no grid point at all.
  struct CellWithoutVoxels {
    enum class Reason { OutsideBox, Covered, TooSmall };
    int cell = -1;
    Reason reason = Reason::TooSmall;
    std::vector<int> coveringCells;  // in index order; Covered only
  };
  // Every cell that owns no voxel, in index order, by the ownership the
  // simulation grid is built from.
  std::vector<CellWithoutVoxels> findCellsWithoutVoxels() const;
  // One line naming the cell as the designer's panels show it (its name and
  // its place in the list, counted from 1) and the reason.
  std::string describe(const CellWithoutVoxels& found) const;

  // The ".geo" file. Loading reads into a scratch compartment and takes it
  // over only when the whole file was read and checked. A geometry with a
  // cell that owns no voxel cannot be simulated and is refused; the designer
  // accepts it so that the user can move the cell back.
  enum class EmptyCells { Refuse, Accept };
  bool save(const std::string& path) const;
  bool load(const std::string& path, EmptyCells emptyCells = EmptyCells::Refuse);
  // Why the last load was refused; empty after a load that succeeded or
  // before any load.
  const std::string& getLoadRefusal() const { return loadRefusal; }

 private:
  friend class boost::serialization::access;
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

  bool isInside(int x, int y, int z) const;
  // Whether the cell's sum exceeds the threshold at some grid point outside
  // the box.
  bool reachesOutsideTheBox(const Cell& cell) const;
  void deleteCells();
  // Empty text when the compartment is fit to be written or taken over.
  std::string findInvalidContent() const;

  std::vector<Cell*> Cells;
  int width = 1;
  int length = 1;
  int height = 1;
  float threshold = 0.5f;
  float gridConstant = 1e-6f;
  std::string loadRefusal;  // not archived
};

}  // namespace tes
