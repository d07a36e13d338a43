// The ownership worked out once for the whole box against the rule asked
// voxel by voxel (Compartment::findOwner weighs every cell at the voxel), on
// random designs with overlapping cells, negative protrusions, ties,
// thresholds of either sign, cells reaching out of the box or lying far
// away, and nuclei.
#include "geometry/tests/random_design.h"

#include "geometry/compartment.h"
#include "geometry/voxel_ownership.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace tes {
namespace {

using test::RandomDesign;

// The owners by the per-voxel rule, in the compartment's voxel order.
std::vector<int> ownersVoxelByVoxel(const Compartment& box) {
  std::vector<int> owners;
  for (int x = 0; x < box.getWidth(); ++x)
    for (int y = 0; y < box.getLength(); ++y)
      for (int z = 0; z < box.getHeight(); ++z) owners.push_back(box.findOwner(x, y, z, false).first);
  return owners;
}

// A cell's interior voxels (every voxel of the 3 x 3 x 3 block around it in
// the box and the cell) and boundary voxels by the per-voxel rule.
void splitVoxelByVoxel(const Compartment& box, int cell, std::list<Vector3D<float>>& interior,
                       std::list<Vector3D<float>>& boundary) {
  const auto owns = [&](int x, int y, int z) { return box.findOwner(x, y, z, true).first == cell; };
  for (int x = 0; x < box.getWidth(); ++x)
    for (int y = 0; y < box.getLength(); ++y)
      for (int z = 0; z < box.getHeight(); ++z) {
        if (!owns(x, y, z)) continue;
        bool inner = true;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) inner = inner && owns(x + dx, y + dy, z + dz);
        const Vector3D<float> voxel(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        (inner ? interior : boundary).push_back(voxel);
      }
}

class OwnershipOfRandomDesigns : public testing::TestWithParam<RandomDesign> {};

TEST_P(OwnershipOfRandomDesigns, IsTheRuleAskedVoxelByVoxel) {
  const Compartment box = test::makeRandomDesign(GetParam());
  const VoxelOwnership ownership(box);
  const std::vector<int> expected = ownersVoxelByVoxel(box);

  std::vector<int> owners;
  std::vector<int> counts(box.getCells().size(), 0);
  std::vector<std::vector<std::size_t>> voxelsOfCell(box.getCells().size());
  for (int x = 0; x < box.getWidth(); ++x)
    for (int y = 0; y < box.getLength(); ++y)
      for (int z = 0; z < box.getHeight(); ++z) owners.push_back(ownership.ownerAt(x, y, z));
  ASSERT_EQ(owners, expected);
  for (std::size_t at = 0; at < expected.size(); ++at) {
    if (expected[at] < 0) continue;
    ++counts[static_cast<std::size_t>(expected[at])];
    voxelsOfCell[static_cast<std::size_t>(expected[at])].push_back(at);
  }
  EXPECT_EQ(ownership.voxelCounts(), counts);
  EXPECT_EQ(box.getVoxelCounts(), counts);
  // The design holds cells that own nothing, cells that own voxels, and
  // voxels owned by no cell, or it would test little.
  EXPECT_GT(std::count(counts.begin(), counts.end(), 0), 0);
  EXPECT_GT(std::count_if(counts.begin(), counts.end(), [](int count) { return count > 0; }), 1);
  if (box.getThreshold() >= 0.0f) {
    EXPECT_GT(std::count(expected.begin(), expected.end(), -1), 0);
  }

  // The load's check for cells that own nothing, which looks only near each
  // cell, finds the same cells (far cells excepted: their reach is only
  // known to within the float rounding of their places).
  if (!GetParam().farCells) {
    std::vector<int> withoutVoxels;
    for (const Compartment::CellWithoutVoxels& found : box.findCellsWithoutVoxels()) withoutVoxels.push_back(found.cell);
    std::vector<int> expectedWithout;
    for (std::size_t n = 0; n < counts.size(); ++n)
      if (counts[n] == 0) expectedWithout.push_back(static_cast<int>(n));
    EXPECT_EQ(withoutVoxels, expectedWithout);
  }

  for (int cell = 0; cell < box.getNumberOfCells(); ++cell) {
    SCOPED_TRACE(cell);
    const VoxelOwnership::Voxels voxels = ownership.voxelsOf(cell);
    EXPECT_EQ(std::vector<std::size_t>(voxels.begin(), voxels.end()), voxelsOfCell[static_cast<std::size_t>(cell)]);
    std::list<Vector3D<float>> interior, boundary, expectedInterior, expectedBoundary;
    box.splitCellVoxels(ownership, cell, interior, boundary);
    splitVoxelByVoxel(box, cell, expectedInterior, expectedBoundary);
    EXPECT_EQ(interior, expectedInterior);
    EXPECT_EQ(boundary, expectedBoundary);
    std::list<Vector3D<float>> nucleus, expectedNucleus;
    const Cell& each = *box.getCell(cell);
    each.getNucleusVoxels(ownership, nucleus);
    if (!each.getNucleusSources().empty())
      for (const Vector3D<float>& voxel : expectedInterior)
        if (each.getNucleusDensity(voxel) > each.getNuclearThreshold()) expectedNucleus.push_back(voxel);
    EXPECT_EQ(nucleus, expectedNucleus);
  }
}

INSTANTIATE_TEST_SUITE_P(
    VoxelOwnership, OwnershipOfRandomDesigns,
    testing::Values(RandomDesign{"few large overlapping cells", 1, 9, 8, 7, 4, 0.5f},
                    RandomDesign{"many small cells", 2, 12, 10, 9, 40, 0.5f},
                    RandomDesign{"a zero threshold", 3, 8, 9, 10, 12, 0.0f},
                    RandomDesign{"a negative threshold", 4, 8, 8, 8, 12, -0.3f},
                    RandomDesign{"a high threshold", 5, 10, 7, 8, 20, 0.95f},
                    RandomDesign{"cells with equal shapes at equal places", 6, 9, 9, 9, 16, 0.5f, true},
                    RandomDesign{"cells far beyond the box's corner", 7, 7, 8, 9, 10, 0.5f, false, true},
                    RandomDesign{"a flat box", 8, 20, 15, 1, 15, 0.4f},
                    RandomDesign{"cells with nuclei", 9, 14, 14, 14, 6, 0.5f, false, false, true},
                    // The cells reach a small part of the box.
                    RandomDesign{"a few cells in a large box", 10, 31, 26, 22, 3, 0.5f},
                    RandomDesign{"a few cells in a large box below a negative threshold", 11, 31, 26, 22, 3, -0.2f}),
    [](const testing::TestParamInfo<RandomDesign>& info) { return "seed" + std::to_string(info.param.seed); });

}  // namespace
}  // namespace tes
