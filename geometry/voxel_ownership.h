#pragma once

#include <cstddef>
#include <vector>

namespace tes {

class Compartment;

// Which cell owns each voxel of a compartment's box, worked out once for the
// whole box. Asking the compartment voxel by voxel weighs every cell at
// every voxel, which grows with cells x voxels; here each cell is weighed
// only at the voxels its sources reach, every other cell counting 0 there,
// so the cost grows with the voxels plus the cells' reach. The owners are
// those of Compartment::findOwner, ties and thresholds included.
//
// A snapshot: it does not follow later changes to the compartment.
class VoxelOwnership {
 public:
  explicit VoxelOwnership(const Compartment& compartment);

  int width() const { return width_; }
  int length() const { return length_; }
  int height() const { return height_; }
  int cellCount() const { return static_cast<int>(voxelCounts_.size()); }
  bool contains(int x, int y, int z) const {
    return x >= 0 && x < width_ && y >= 0 && y < length_ && z >= 0 && z < height_;
  }
  // The compartment's voxel index: z runs fastest.
  std::size_t indexOf(int x, int y, int z) const {
    return (static_cast<std::size_t>(x) * static_cast<std::size_t>(length_) + static_cast<std::size_t>(y)) *
               static_cast<std::size_t>(height_) +
           static_cast<std::size_t>(z);
  }
  // The owning cell's index, or -1 outside every cell and outside the box.
  int ownerAt(int x, int y, int z) const { return contains(x, y, z) ? owners_[indexOf(x, y, z)] : -1; }
  int ownerAtIndex(std::size_t index) const { return owners_[index]; }
  // The voxels each cell owns.
  const std::vector<int>& voxelCounts() const { return voxelCounts_; }
  // The voxel indices one cell owns, in index order.
  struct Voxels {
    const std::size_t* first = nullptr;
    const std::size_t* last = nullptr;
    const std::size_t* begin() const { return first; }
    const std::size_t* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
  };
  // Empty for an index that is no cell's.
  Voxels voxelsOf(int cell) const;
  // Grid coordinates of a voxel index.
  void coordinatesOf(std::size_t index, int& x, int& y, int& z) const;

 private:
  int width_ = 0;
  int length_ = 0;
  int height_ = 0;
  std::vector<int> owners_;
  std::vector<int> voxelCounts_;
  // Every owned voxel, grouped by owner; cell n's run starts at
  // cellStarts_[n].
  std::vector<std::size_t> voxelsByCell_;
  std::vector<std::size_t> cellStarts_;
};

}  // namespace tes
