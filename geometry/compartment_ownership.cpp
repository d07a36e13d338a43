// Voxel ownership and the shape checks over the compartment's grid.
#include "geometry/compartment.h"
#include "geometry/voxel_ownership.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <set>
#include <string>

namespace tes {

namespace {

Vector3D<float> voxelPoint(int x, int y, int z) {
  return Vector3D<float>(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// The compact kernel sum of one cell at a point: its sum and its protrusion
// with the largest value (the first on ties). Ownership compares these sums.
std::pair<float, int> compactSum(const Cell& cell, const Vector3D<float>& point) {
  const Vector3D<float> relative = point - cell.getPosition();
  float sum = 0.0f;
  float bestValue = -1.0f;
  int bestProtrusion = 0;
  int index = 0;
  for (const SourceTerm* protrusion : cell.getProtrusions()) {
    const float value = protrusion->valueAt(relative, true);
    sum += value;
    if (value > bestValue) {
      bestValue = value;
      bestProtrusion = index;
    }
    ++index;
  }
  return {sum, bestProtrusion};
}

// Grid points from..to on each axis, in double so that far-away cells
// cannot overflow.
struct PointRange {
  std::array<double, 3> from{};
  std::array<double, 3> to{};

  bool empty() const { return from[0] > to[0] || from[1] > to[1] || from[2] > to[2]; }
  double count() const {
    if (empty()) return 0.0;
    return (to[0] - from[0] + 1.0) * (to[1] - from[1] + 1.0) * (to[2] - from[2] + 1.0);
  }
  PointRange clippedTo(int width, int length, int height) const {
    PointRange clipped = *this;
    const std::array<int, 3> sizes{width, length, height};
    for (int axis = 0; axis < 3; ++axis) {
      clipped.from[axis] = std::max(from[axis], 0.0);
      clipped.to[axis] = std::min(to[axis], static_cast<double>(sizes[axis] - 1));
    }
    return clipped;
  }
  // Calls visit(x, y, z) on every point until it answers true.
  template <class Visit>
  bool any(Visit visit) const {
    if (empty()) return false;
    for (int x = static_cast<int>(from[0]); x <= static_cast<int>(to[0]); ++x) {
      for (int y = static_cast<int>(from[1]); y <= static_cast<int>(to[1]); ++y) {
        for (int z = static_cast<int>(from[2]); z <= static_cast<int>(to[2]); ++z) {
          if (visit(x, y, z)) return true;
        }
      }
    }
    return false;
  }
};

// The grid points within reach of the cell's protrusions (only the positive
// ones, or those of either sign), with a voxel of margin against rounding.
// Empty when there is none.
PointRange reachOf(const Cell& cell, bool positiveOnly) {
  PointRange range;
  range.from.fill(1.0);
  range.to.fill(0.0);
  bool found = false;
  for (const SourceTerm* protrusion : cell.getProtrusions()) {
    const double radius = positiveOnly ? protrusion->getRadius() : std::fabs(protrusion->getRadius());
    if (!(radius > 0.0)) continue;
    const Vector3D<float>& offset = protrusion->getPosition();
    const std::array<double, 3> centre{static_cast<double>(cell.getPosition().x()) + offset.x(),
                                       static_cast<double>(cell.getPosition().y()) + offset.y(),
                                       static_cast<double>(cell.getPosition().z()) + offset.z()};
    for (int axis = 0; axis < 3; ++axis) {
      const double low = std::floor(centre[axis] - radius) - 1.0;
      const double high = std::ceil(centre[axis] + radius) + 1.0;
      range.from[axis] = found ? std::min(range.from[axis], low) : low;
      range.to[axis] = found ? std::max(range.to[axis], high) : high;
    }
    found = true;
  }
  return range;
}

// The smallest range holding both.
PointRange joined(const PointRange& a, const PointRange& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  PointRange both;
  for (int axis = 0; axis < 3; ++axis) {
    both.from[axis] = std::min(a.from[axis], b.from[axis]);
    both.to[axis] = std::max(a.to[axis], b.to[axis]);
  }
  return both;
}

// Beyond this many points the search outside the box only looks at the
// grid points around each positive protrusion's centre.
constexpr double kLargestOutsideSearch = 1 << 24;
// Grid coordinates up to here are exact in float.
constexpr double kLargestExactCoordinate = 1 << 24;

// Sources and cells within this distance of the origin, with radii up to
// it, are weighed exactly by reachOf's margin of one voxel: the float
// rounding of the kernel's distance stays well below it. Beyond it a cell is
// weighed at every voxel of the box.
constexpr double kLargestReachedCoordinate = 1 << 20;

bool withinReachedCoordinates(const Vector3D<float>& point) {
  return std::fabs(point.x()) <= kLargestReachedCoordinate && std::fabs(point.y()) <= kLargestReachedCoordinate &&
         std::fabs(point.z()) <= kLargestReachedCoordinate;
}

// The voxels of the box where any of the cell's protrusions, of either sign,
// can be non-zero; the whole box where rounding could carry a kernel beyond
// reachOf's margin.
PointRange weighedVoxels(const Cell& cell, int width, int length, int height) {
  bool exact = withinReachedCoordinates(cell.getPosition());
  for (const SourceTerm* protrusion : cell.getProtrusions()) {
    exact = exact && withinReachedCoordinates(protrusion->getPosition()) &&
            std::fabs(protrusion->getRadius()) <= kLargestReachedCoordinate;
  }
  if (!exact) {
    PointRange box;
    box.from.fill(0.0);
    box.to = {static_cast<double>(width - 1), static_cast<double>(length - 1), static_cast<double>(height - 1)};
    return box;
  }
  return reachOf(cell, false).clippedTo(width, length, height);
}

// The owner of single voxels by the same weighing as VoxelOwnership, without
// a table of the whole box: a file's box is checked for cells that own
// nothing before the run's memory is, and the box may be far too large to
// hold. A voxel is weighed by the cells whose weighed voxels hold it, among
// those near the cell being looked at.
class LocalOwnership {
 public:
  LocalOwnership(const Compartment& compartment, const std::vector<Cell*>& cells) : cells_(cells) {
    threshold_ = compartment.getThreshold();
    for (const Cell* cell : cells)
      ranges_.push_back(
          weighedVoxels(*cell, compartment.getWidth(), compartment.getLength(), compartment.getHeight()));
  }

  // The cells whose weighed voxels meet the range, in index order.
  std::vector<int> cellsMeeting(const PointRange& range) const {
    std::vector<int> near;
    for (std::size_t n = 0; n < ranges_.size(); ++n) {
      const PointRange& other = ranges_[n];
      bool meets = !other.empty() && !range.empty();
      for (int axis = 0; axis < 3 && meets; ++axis)
        meets = other.from[axis] <= range.to[axis] && range.from[axis] <= other.to[axis];
      if (meets) near.push_back(static_cast<int>(n));
    }
    return near;
  }

  // The owner of a voxel that only the `near` cells can weigh, or -1.
  int ownerAt(int x, int y, int z, const std::vector<int>& near) const {
    const auto holds = [&](int n) {
      const PointRange& range = ranges_[static_cast<std::size_t>(n)];
      return x >= range.from[0] && x <= range.to[0] && y >= range.from[1] && y <= range.to[1] &&
             z >= range.from[2] && z <= range.to[2];
    };
    const int total = static_cast<int>(cells_.size());
    int owner = -1;
    float ownerSum = 0.0f;
    // The first cell that does not weigh the voxel sums 0 there: the first
    // cell not near, or a near one whose weighed voxels miss it.
    int unweighed = total;
    int notSeen = 0;
    for (int n : near) {
      if (n > notSeen) unweighed = std::min(unweighed, notSeen);
      notSeen = n + 1;
      if (!holds(n)) {
        unweighed = std::min(unweighed, n);
        continue;
      }
      const float sum = compactSum(*cells_[static_cast<std::size_t>(n)], voxelPoint(x, y, z)).first;
      if (owner < 0 || sum > ownerSum) {
        owner = n;
        ownerSum = sum;
      }
    }
    if (notSeen < total) unweighed = std::min(unweighed, notSeen);
    if (unweighed < total &&
        (owner < 0 || ownerSum < 0.0f || (ownerSum == 0.0f && unweighed < owner))) {
      owner = unweighed;
      ownerSum = 0.0f;
    }
    return ownerSum > threshold_ ? owner : -1;
  }

 private:
  const std::vector<Cell*>& cells_;
  std::vector<PointRange> ranges_;
  float threshold_ = 0.5f;
};

}  // namespace

VoxelOwnership::VoxelOwnership(const Compartment& compartment)
    : width_(compartment.getWidth()), length_(compartment.getLength()), height_(compartment.getHeight()) {
  const std::size_t total =
      static_cast<std::size_t>(width_) * static_cast<std::size_t>(length_) * static_cast<std::size_t>(height_);
  const std::vector<Cell*>& cells = compartment.getCells();
  const int cellTotal = static_cast<int>(cells.size());
  owners_.assign(total, -1);
  voxelCounts_.assign(cells.size(), 0);
  cellStarts_.assign(cells.size() + 1, 0);
  if (cells.empty()) return;

  // The per-voxel scratch of the weighing covers only the voxels some cell
  // is weighed at: a large box with a few cells would otherwise fill and
  // fault in four tables of the whole box at every redraw of the designer.
  std::vector<PointRange> weighed;
  weighed.reserve(cells.size());
  PointRange reached;
  reached.from.fill(1.0);
  reached.to.fill(0.0);
  for (const Cell* cell : cells) {
    weighed.push_back(weighedVoxels(*cell, width_, length_, height_));
    reached = joined(reached, weighed.back());
  }
  const float threshold = compartment.getThreshold();
  // Where no cell is weighed every sum is 0: the first cell owns the voxel
  // when 0 passes the threshold.
  const bool unweighedOwned = 0.0f > threshold;
  if (unweighedOwned) std::fill(owners_.begin(), owners_.end(), 0);

  if (!reached.empty()) {
    const std::array<int, 3> first{static_cast<int>(reached.from[0]), static_cast<int>(reached.from[1]),
                                   static_cast<int>(reached.from[2])};
    const std::array<int, 3> extent{static_cast<int>(reached.to[0]) - first[0] + 1,
                                    static_cast<int>(reached.to[1]) - first[1] + 1,
                                    static_cast<int>(reached.to[2]) - first[2] + 1};
    const auto local = [&first, &extent](int x, int y, int z) {
      return (static_cast<std::size_t>(x - first[0]) * static_cast<std::size_t>(extent[1]) +
              static_cast<std::size_t>(y - first[1])) *
                 static_cast<std::size_t>(extent[2]) +
             static_cast<std::size_t>(z - first[2]);
    };
    const std::size_t reachedTotal = static_cast<std::size_t>(extent[0]) * static_cast<std::size_t>(extent[1]) *
                                     static_cast<std::size_t>(extent[2]);
    // Per voxel, the largest sum of the cells weighed there (the lowest index
    // on ties, as findOwner keeps the first of equal sums) and how many cells
    // from the first on were all weighed there: the first cell not weighed
    // there sums 0, the largest sum of all the unweighed cells.
    std::vector<float> bestSum(reachedTotal, 0.0f);
    std::vector<int> bestCell(reachedTotal, -1);
    std::vector<int> weighedFromFirst(reachedTotal, 0);
    for (int n = 0; n < cellTotal; ++n) {
      const Cell& cell = *cells[static_cast<std::size_t>(n)];
      weighed[static_cast<std::size_t>(n)].any([&](int x, int y, int z) {
        const std::size_t at = local(x, y, z);
        const float sum = compactSum(cell, voxelPoint(x, y, z)).first;
        if (bestCell[at] < 0 || sum > bestSum[at]) {
          bestSum[at] = sum;
          bestCell[at] = n;
        }
        if (weighedFromFirst[at] == n) weighedFromFirst[at] = n + 1;
        return false;
      });
    }
    reached.any([&](int x, int y, int z) {
      const std::size_t at = local(x, y, z);
      int owner = bestCell[at];
      float sum = bestSum[at];
      const int unweighed = weighedFromFirst[at];
      if (unweighed < cellTotal && (owner < 0 || sum < 0.0f || (sum == 0.0f && unweighed < owner))) {
        owner = unweighed;
        sum = 0.0f;
      }
      owners_[indexOf(x, y, z)] = sum > threshold ? owner : -1;
      return false;
    });
  }

  // Owned voxels lie where cells are weighed, unless the unweighed ones are
  // owned too; either way they are visited in index order.
  const auto visitOwned = [&](auto visit) {
    if (unweighedOwned) {
      for (std::size_t at = 0; at < total; ++at) visit(at);
    } else {
      reached.any([&](int x, int y, int z) {
        visit(indexOf(x, y, z));
        return false;
      });
    }
  };
  visitOwned([&](std::size_t at) {
    const int owner = owners_[at];
    if (owner >= 0) ++voxelCounts_[static_cast<std::size_t>(owner)];
  });
  for (std::size_t n = 0; n < cells.size(); ++n)
    cellStarts_[n + 1] = cellStarts_[n] + static_cast<std::size_t>(voxelCounts_[n]);
  voxelsByCell_.resize(cellStarts_.back());
  std::vector<std::size_t> next(cellStarts_.begin(), cellStarts_.end() - 1);
  visitOwned([&](std::size_t at) {
    const int owner = owners_[at];
    if (owner >= 0) voxelsByCell_[next[static_cast<std::size_t>(owner)]++] = at;
  });
}

VoxelOwnership::Voxels VoxelOwnership::voxelsOf(int cell) const {
  if (cell < 0 || cell >= cellCount()) return {};
  const std::size_t* data = voxelsByCell_.data();
  return {data + cellStarts_[static_cast<std::size_t>(cell)], data + cellStarts_[static_cast<std::size_t>(cell) + 1]};
}

void VoxelOwnership::coordinatesOf(std::size_t index, int& x, int& y, int& z) const {
  const std::size_t column = static_cast<std::size_t>(height_);
  const std::size_t plane = static_cast<std::size_t>(length_) * column;
  x = static_cast<int>(index / plane);
  y = static_cast<int>((index % plane) / column);
  z = static_cast<int>(index % column);
}

bool Compartment::isInside(int x, int y, int z) const {
  return x >= 0 && x < width && y >= 0 && y < length && z >= 0 && z < height;
}

std::pair<int, int> Compartment::findOwner(int x, int y, int z, bool checkBounds) const {
  if (checkBounds && !isInside(x, y, z)) return {-1, 0};
  const Vector3D<float> point = voxelPoint(x, y, z);
  int owner = -1;
  float ownerSum = 0.0f;
  int ownerProtrusion = 0;
  for (std::size_t n = 0; n < Cells.size(); ++n) {
    const auto [sum, bestProtrusion] = compactSum(*Cells[n], point);
    // Strictly larger: on ties the lower cell index keeps the voxel.
    if (owner < 0 || sum > ownerSum) {
      owner = static_cast<int>(n);
      ownerSum = sum;
      ownerProtrusion = bestProtrusion;
    }
  }
  if (owner < 0 || !(ownerSum > threshold)) return {-1, 0};
  return {owner, ownerProtrusion};
}

std::pair<int, int> Compartment::getOwner(int x, int y, int z, bool checkBounds) const {
  return findOwner(x, y, z, checkBounds);
}

std::pair<int, int> Compartment::getOwner(const Vector3D<float>& point, bool checkBounds) const {
  return findOwner(static_cast<int>(point.x()), static_cast<int>(point.y()), static_cast<int>(point.z()),
                   checkBounds);
}

std::pair<int, float> Compartment::findOwnerWeighted(int x, int y, int z, bool checkBounds, bool compact) const {
  if (checkBounds && !isInside(x, y, z)) return {-1, 0.0f};
  const Vector3D<float> point = voxelPoint(x, y, z);
  int owner = -1;
  float ownerSum = 0.0f;
  for (std::size_t n = 0; n < Cells.size(); ++n) {
    const Vector3D<float> relative = point - Cells[n]->position;
    float sum = 0.0f;
    for (const SourceTerm* protrusion : Cells[n]->Protrusions) sum += protrusion->valueAt(relative, compact);
    if (owner < 0 || sum > ownerSum) {
      owner = static_cast<int>(n);
      ownerSum = sum;
    }
  }
  if (owner < 0 || !(ownerSum > threshold)) return {-1, 0.0f};
  return {owner, ownerSum};
}

std::set<GeometryId> Compartment::cellsWithNucleus() const {
  std::set<GeometryId> withNucleus;
  if (!hasNucleus()) return withNucleus;
  const VoxelOwnership ownership(*this);
  for (const Cell* cell : Cells) {
    std::list<Vector3D<float>> voxels;
    cell->getNucleusVoxels(ownership, voxels);
    if (!voxels.empty()) withNucleus.insert(cell->getId());
  }
  return withNucleus;
}

std::vector<int> Compartment::getVoxelCounts() const { return VoxelOwnership(*this).voxelCounts(); }

void Compartment::countCellVoxels(std::vector<int>& counts, std::vector<Vector3D<float>>& seeds) const {
  countCellVoxels(VoxelOwnership(*this), counts, seeds);
}

void Compartment::countCellVoxels(const VoxelOwnership& ownership, std::vector<int>& counts,
                                  std::vector<Vector3D<float>>& seeds) const {
  const std::size_t cells = std::min(counts.size(), static_cast<std::size_t>(ownership.cellCount()));
  for (std::size_t n = 0; n < cells; ++n) {
    const VoxelOwnership::Voxels voxels = ownership.voxelsOf(static_cast<int>(n));
    counts[n] += static_cast<int>(voxels.size());
    if (n >= seeds.size() || voxels.size() == 0) continue;
    int x = 0, y = 0, z = 0;
    ownership.coordinatesOf(*(voxels.end() - 1), x, y, z);
    seeds[n] = voxelPoint(x, y, z);
  }
}

std::vector<bool> Compartment::getConnectivity() const {
  const std::size_t cellCount = Cells.size();
  const VoxelOwnership ownership(*this);
  std::vector<int> counts(cellCount, 0);
  std::vector<Vector3D<float>> seeds(cellCount);
  countCellVoxels(ownership, counts, seeds);

  // One visited mark per voxel holding the cell that reached it, so the flood
  // of one cell never sees the marks left by another.
  std::vector<int> visitedBy(static_cast<std::size_t>(width) * length * height, -1);
  const std::array<std::array<int, 3>, 6> steps{
      {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};

  std::vector<bool> connected(cellCount, false);
  for (std::size_t n = 0; n < cellCount; ++n) {
    const int cell = static_cast<int>(n);
    std::deque<Vector3D<float>> queue{seeds[n]};
    int reached = 1;
    while (!queue.empty()) {
      const Vector3D<float> p = queue.front();
      for (const auto& step : steps) {
        const int x = static_cast<int>(p.x()) + step[0];
        const int y = static_cast<int>(p.y()) + step[1];
        const int z = static_cast<int>(p.z()) + step[2];
        if (ownership.ownerAt(x, y, z) != cell) continue;
        const std::size_t index = static_cast<std::size_t>(getVoxelIndex(voxelPoint(x, y, z)));
        if (visitedBy[index] == cell) continue;
        visitedBy[index] = cell;
        queue.push_back(voxelPoint(x, y, z));
        ++reached;
      }
      visitedBy[static_cast<std::size_t>(getVoxelIndex(p))] = cell;
      queue.pop_front();
    }
    connected[n] = reached == counts[n];
  }
  return connected;
}

std::vector<int> Compartment::getEulerCharacteristics() const {
  const int paddedWidth = width + 2;
  const int paddedLength = length + 2;
  const int paddedHeight = height + 2;
  const auto at = [&](int i, int j, int k) {
    return (static_cast<std::size_t>(i) * paddedLength + j) * paddedHeight + k;
  };
  const VoxelOwnership ownership(*this);
  std::vector<int> owners(static_cast<std::size_t>(paddedWidth) * paddedLength * paddedHeight, -1);
  for (int i = 1; i <= width; ++i) {
    for (int j = 1; j <= length; ++j) {
      for (int k = 1; k <= height; ++k) owners[at(i, j, k)] = ownership.ownerAt(i - 1, j - 1, k - 1);
    }
  }

  std::vector<int> characteristics(Cells.size(), 0);
  for (std::size_t n = 0; n < Cells.size(); ++n) {
    const int cell = static_cast<int>(n);
    const auto in = [&](int i, int j, int k) { return owners[at(i, j, k)] == cell; };
    int faces = 0;
    int vertices = 0;
    for (int i = 1; i <= width + 1; ++i) {
      for (int j = 1; j <= length + 1; ++j) {
        for (int k = 1; k <= height + 1; ++k) {
          const bool here = in(i, j, k);
          faces += (in(i - 1, j, k) != here) + (in(i, j - 1, k) != here) + (in(i, j, k - 1) != here);
          int corners = 0;
          for (int di = 0; di < 2; ++di) {
            for (int dj = 0; dj < 2; ++dj) {
              for (int dk = 0; dk < 2; ++dk) corners += in(i - di, j - dj, k - dk);
            }
          }
          if (corners > 0 && corners < 8) ++vertices;
        }
      }
    }
    // A closed surface of squares has two edges per face: F - E + V = V - F.
    characteristics[n] = vertices - faces;
  }
  return characteristics;
}

void Compartment::splitCellVoxels(int owner, std::list<Vector3D<float>>& interior,
                                  std::list<Vector3D<float>>& boundary) const {
  splitCellVoxels(VoxelOwnership(*this), owner, interior, boundary);
}

void Compartment::splitCellVoxels(const VoxelOwnership& ownership, int owner, std::list<Vector3D<float>>& interior,
                                  std::list<Vector3D<float>>& boundary) const {
  for (const std::size_t at : ownership.voxelsOf(owner)) {
    int x = 0, y = 0, z = 0;
    ownership.coordinatesOf(at, x, y, z);
    bool onBoundary = x == 0 || x == width - 1 || y == 0 || y == length - 1 || z == 0 || z == height - 1;
    for (int dx = -1; dx <= 1 && !onBoundary; ++dx) {
      for (int dy = -1; dy <= 1 && !onBoundary; ++dy) {
        for (int dz = -1; dz <= 1 && !onBoundary; ++dz) onBoundary = ownership.ownerAt(x + dx, y + dy, z + dz) != owner;
      }
    }
    (onBoundary ? boundary : interior).push_back(voxelPoint(x, y, z));
  }
}

Vector3D<float> Compartment::getDensityWeightedCenter() const {
  // The box and one box size of margin on every side: cells may reach out.
  const std::array<int, 3> first{-width, -length, -height};
  const std::array<int, 3> last{2 * width - 1, 2 * length - 1, 2 * height - 1};
  // Each cell is weighed only where its kernels can be non-zero. The sums are
  // those of getDensity all the same: a cell out of reach adds an exact 0 in
  // the same order, and a point out of every cell's reach adds 0 to both
  // totals. Weighing every cell at every point of the 27 boxes froze the
  // designer for half a minute with 150 cells in a 90-cube box.
  std::vector<std::array<int, 3>> from;
  std::vector<std::array<int, 3>> to;
  std::vector<const Cell*> weighed;
  for (const Cell* cell : Cells) {
    bool exact = withinReachedCoordinates(cell->getPosition());
    for (const SourceTerm* protrusion : cell->getProtrusions()) {
      exact = exact && withinReachedCoordinates(protrusion->getPosition()) &&
              std::fabs(protrusion->getRadius()) <= kLargestReachedCoordinate;
    }
    const PointRange reach = reachOf(*cell, false);
    if (exact && reach.empty()) continue;
    std::array<int, 3> low = first;
    std::array<int, 3> high = last;
    if (exact) {
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = static_cast<int>(std::max(reach.from[axis], static_cast<double>(first[axis])));
        high[axis] = static_cast<int>(std::min(reach.to[axis], static_cast<double>(last[axis])));
      }
      if (low[0] > high[0] || low[1] > high[1] || low[2] > high[2]) continue;
    }
    from.push_back(low);
    to.push_back(high);
    weighed.push_back(cell);
  }

  Vector3D<float> weightedSum;
  float total = 0.0f;
  std::vector<std::size_t> alongX;
  std::vector<std::size_t> alongXY;
  for (int x = first[0]; x <= last[0]; ++x) {
    alongX.clear();
    for (std::size_t c = 0; c < weighed.size(); ++c) {
      if (from[c][0] <= x && x <= to[c][0]) alongX.push_back(c);
    }
    if (alongX.empty()) continue;
    for (int y = first[1]; y <= last[1]; ++y) {
      alongXY.clear();
      for (const std::size_t c : alongX) {
        if (from[c][1] <= y && y <= to[c][1]) alongXY.push_back(c);
      }
      if (alongXY.empty()) continue;
      for (int z = first[2]; z <= last[2]; ++z) {
        const Vector3D<float> point = voxelPoint(x, y, z);
        float density = 0.0f;
        bool reached = false;
        for (const std::size_t c : alongXY) {
          if (z < from[c][2] || z > to[c][2]) continue;
          reached = true;
          const Vector3D<float> relative = point - weighed[c]->getPosition();
          for (const SourceTerm* protrusion : weighed[c]->getProtrusions()) density += protrusion->valueAt(relative, true);
        }
        if (!reached) continue;
        total += density;
        weightedSum += point * density;
      }
    }
  }
  // Without any density there is no centre of mass; the box centre then
  // leaves the cells where they are when they are centred.
  if (total == 0.0f) {
    return Vector3D<float>(static_cast<float>(width) / 2.0f, static_cast<float>(length) / 2.0f,
                           static_cast<float>(height) / 2.0f);
  }
  return weightedSum / total;
}

std::vector<Compartment::CellWithoutVoxels> Compartment::findCellsWithoutVoxels() const {
  const int cellCount = getNumberOfCells();
  // Why a cell owns nothing is looked for where it could own a voxel. With a
  // threshold of 0 or more its sum exceeds it only within reach of its
  // positive protrusions. Below 0 every sum exceeds it where no source
  // reaches, and there the first cell owns the voxel: only the voxels within
  // reach of some source need a look.
  const bool negativeThreshold = threshold < 0.0f;
  PointRange sourcesInBox;
  bool voxelsBeyondSources = false;
  if (negativeThreshold) {
    sourcesInBox.from.fill(1.0);
    sourcesInBox.to.fill(0.0);
    for (const Cell* cell : Cells) sourcesInBox = joined(sourcesInBox, reachOf(*cell, false));
    sourcesInBox = sourcesInBox.clippedTo(width, length, height);
    voxelsBeyondSources = sourcesInBox.count() <
                          static_cast<double>(width) * static_cast<double>(length) * static_cast<double>(height);
  }

  const LocalOwnership ownership(*this, Cells);
  std::vector<CellWithoutVoxels> found;
  for (int n = 0; n < cellCount; ++n) {
    const Cell& cell = *Cells[static_cast<std::size_t>(n)];
    const PointRange inBox = negativeThreshold ? sourcesInBox : reachOf(cell, true).clippedTo(width, length, height);
    const std::vector<int> near = ownership.cellsMeeting(inBox);
    if (n == 0 && voxelsBeyondSources) continue;
    if (inBox.any([&](int x, int y, int z) { return ownership.ownerAt(x, y, z, near) == n; })) continue;

    const auto reaches = [&](const Vector3D<float>& point) { return compactSum(cell, point).first > threshold; };
    CellWithoutVoxels empty;
    empty.cell = n;
    std::set<int> covering;
    if (voxelsBeyondSources) covering.insert(0);
    inBox.any([&](int x, int y, int z) {
      if (reaches(voxelPoint(x, y, z))) covering.insert(ownership.ownerAt(x, y, z, near));
      return false;
    });
    if (!covering.empty()) {
      empty.reason = CellWithoutVoxels::Reason::Covered;
      empty.coveringCells.assign(covering.begin(), covering.end());
    } else if (reachesOutsideTheBox(cell)) {
      empty.reason = CellWithoutVoxels::Reason::OutsideBox;
    }
    found.push_back(empty);
  }
  return found;
}

bool Compartment::reachesOutsideTheBox(const Cell& cell) const {
  const auto reaches = [&](const Vector3D<float>& point) { return compactSum(cell, point).first > threshold; };
  const PointRange range = reachOf(cell, true);
  if (range.empty()) return false;
  bool exact = range.count() <= kLargestOutsideSearch;
  for (int axis = 0; axis < 3; ++axis) {
    exact = exact && std::fabs(range.from[axis]) <= kLargestExactCoordinate &&
            std::fabs(range.to[axis]) <= kLargestExactCoordinate;
  }
  if (exact) {
    return range.any([&](int x, int y, int z) { return !isInside(x, y, z) && reaches(voxelPoint(x, y, z)); });
  }
  // A cell this large or this far away: the grid points next to each of its
  // positive protrusions' centres stand for it.
  for (const SourceTerm* protrusion : cell.getProtrusions()) {
    if (!(protrusion->getRadius() > 0.0f)) continue;
    const Vector3D<float> centre = cell.getPosition() + protrusion->getPosition();
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3D<float> point((corner & 1) ? std::ceil(centre.x()) : std::floor(centre.x()),
                                  (corner & 2) ? std::ceil(centre.y()) : std::floor(centre.y()),
                                  (corner & 4) ? std::ceil(centre.z()) : std::floor(centre.z()));
      if (reaches(point)) return true;
    }
  }
  return false;
}

std::string Compartment::describe(const CellWithoutVoxels& found) const {
  const auto named = [this](int index) {
    const Cell* cell = getCell(index);
    return "cell \"" + (cell != nullptr ? cell->getName() : std::string()) + "\" (number " +
           std::to_string(index + 1) + " of " + std::to_string(getNumberOfCells()) + ")";
  };
  std::string why;
  switch (found.reason) {
    case CellWithoutVoxels::Reason::OutsideBox:
      why = "it lies outside the box";
      break;
    case CellWithoutVoxels::Reason::Covered:
      why = "it is covered entirely by ";
      for (std::size_t i = 0; i < found.coveringCells.size(); ++i) {
        if (i > 0) why += i + 1 == found.coveringCells.size() ? " and " : ", ";
        why += named(found.coveringCells[i]);
      }
      break;
    case CellWithoutVoxels::Reason::TooSmall: {
      const Cell* cell = getCell(found.cell);
      const bool anyPositive =
          cell != nullptr && std::any_of(cell->getProtrusions().begin(), cell->getProtrusions().end(),
                                         [](const SourceTerm* source) { return source->getRadius() > 0.0f; });
      if (cell == nullptr || cell->getProtrusions().empty()) {
        why = "it has no protrusions";
      } else if (!anyPositive) {
        why = "it has no protrusion with a positive radius";
      } else {
        why = "its protrusions are too small to fill a voxel";
      }
      break;
    }
  }
  return named(found.cell) + " owns no voxel: " + why;
}

int Compartment::getVoxelIndex(const Vector3D<float>& voxel) const {
  return (static_cast<int>(voxel.x()) * length + static_cast<int>(voxel.y())) * height + static_cast<int>(voxel.z());
}

}  // namespace tes
