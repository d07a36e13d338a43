// Voxel ownership and the shape checks over the compartment's grid.
#include "geometry/compartment.h"

#include <array>
#include <deque>

namespace tes {

namespace {

Vector3D<float> voxelPoint(int x, int y, int z) {
  return Vector3D<float>(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

}  // namespace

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
    const Cell* cell = Cells[n];
    const Vector3D<float> relative = point - cell->position;
    float sum = 0.0f;
    float bestValue = -1.0f;
    int bestProtrusion = 0;
    int index = 0;
    for (const SourceTerm* protrusion : cell->Protrusions) {
      const float value = protrusion->valueAt(relative, true);
      sum += value;
      if (value > bestValue) {
        bestValue = value;
        bestProtrusion = index;
      }
      ++index;
    }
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

std::vector<int> Compartment::getVoxelCounts() const {
  std::vector<int> counts(Cells.size(), 0);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < length; ++y) {
      for (int z = 0; z < height; ++z) {
        const int owner = getOwner(x, y, z, false).first;
        if (owner >= 0) ++counts[static_cast<std::size_t>(owner)];
      }
    }
  }
  return counts;
}

void Compartment::countCellVoxels(std::vector<int>& counts, std::vector<Vector3D<float>>& seeds) const {
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < length; ++y) {
      for (int z = 0; z < height; ++z) {
        const int owner = getOwner(x, y, z, false).first;
        if (owner < 0 || static_cast<std::size_t>(owner) >= counts.size()) continue;
        ++counts[static_cast<std::size_t>(owner)];
        if (static_cast<std::size_t>(owner) < seeds.size()) seeds[static_cast<std::size_t>(owner)] = voxelPoint(x, y, z);
      }
    }
  }
}

std::vector<bool> Compartment::getConnectivity() const {
  const std::size_t cellCount = Cells.size();
  std::vector<int> counts(cellCount, 0);
  std::vector<Vector3D<float>> seeds(cellCount);
  countCellVoxels(counts, seeds);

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
        if (getOwner(x, y, z, true).first != cell) continue;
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
  std::vector<int> owners(static_cast<std::size_t>(paddedWidth) * paddedLength * paddedHeight, -1);
  for (int i = 1; i <= width; ++i) {
    for (int j = 1; j <= length; ++j) {
      for (int k = 1; k <= height; ++k) owners[at(i, j, k)] = getOwner(i - 1, j - 1, k - 1, false).first;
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
  std::vector<bool> marked(static_cast<std::size_t>(width) * length * height, false);
  std::list<Vector3D<float>> found;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < length; ++y) {
      for (int z = 0; z < height; ++z) {
        if (getOwner(x, y, z, false).first != owner) continue;
        marked[static_cast<std::size_t>(getVoxelIndex(voxelPoint(x, y, z)))] = true;
        found.push_back(voxelPoint(x, y, z));
      }
    }
  }
  const auto isMarked = [&](int x, int y, int z) {
    return isInside(x, y, z) && marked[static_cast<std::size_t>(getVoxelIndex(voxelPoint(x, y, z)))];
  };
  for (const Vector3D<float>& voxel : found) {
    const int x = static_cast<int>(voxel.x());
    const int y = static_cast<int>(voxel.y());
    const int z = static_cast<int>(voxel.z());
    bool onBoundary = x == 0 || x == width - 1 || y == 0 || y == length - 1 || z == 0 || z == height - 1;
    for (int dx = -1; dx <= 1 && !onBoundary; ++dx) {
      for (int dy = -1; dy <= 1 && !onBoundary; ++dy) {
        for (int dz = -1; dz <= 1 && !onBoundary; ++dz) onBoundary = !isMarked(x + dx, y + dy, z + dz);
      }
    }
    (onBoundary ? boundary : interior).push_back(voxel);
  }
}

int Compartment::getVoxelIndex(const Vector3D<float>& voxel) const {
  return (static_cast<int>(voxel.x()) * length + static_cast<int>(voxel.y())) * height + static_cast<int>(voxel.z());
}

}  // namespace tes
