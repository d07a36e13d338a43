// A grid cube's links to its face neighbours are not stored but defined by
// the grid. They must read exactly as the links the structure stores when it
// connects two elements: same entries, same order, same coupling bits, also
// after links are removed and made again.

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tessura {
namespace {

constexpr double h = 1e-6;

std::uint64_t bits(double value) {
  std::uint64_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

// The list as plain entries (id, coupling bits), read through the view.
std::vector<std::pair<int, std::uint64_t>> entries(const VolumeElement* element) {
  std::vector<std::pair<int, std::uint64_t>> list;
  for (const VolumeNeighbour& n : element->neighbourList()) list.emplace_back(n.other->id, bits(n.coupling));
  return list;
}

// The same list read by index, as the chemistry reads it.
std::vector<std::pair<int, std::uint64_t>> entriesByIndex(const VolumeElement* element) {
  std::vector<std::pair<int, std::uint64_t>> list;
  const auto links = element->neighbourList();
  for (std::size_t l = 0; l < links.size(); ++l) list.emplace_back(links[l].other->id, bits(links[l].coupling));
  return list;
}

// The cube-to-cube links of an nx x ny x nz grid made the stored way: plain
// elements at the cubes' centres, connected through each shared face in the
// order the grid makes its faces (cube by cube, +x, +y, +z). Element c
// stands for cube c.
struct StoredCubeLinks {
  SpatialStructure structure;
  std::vector<VolumeElement*> elements;

  StoredCubeLinks(int nx, int ny, int nz) {
    for (int z = 0; z < nz; ++z)
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) elements.push_back(structure.addVolumeElement(h * h * h, (x + 0.5) * h, (y + 0.5) * h, (z + 0.5) * h));
    auto at = [&](int x, int y, int z) { return elements[static_cast<std::size_t>(x + nx * (y + ny * z))]; };
    for (int z = 0; z < nz; ++z)
      for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
          if (x + 1 < nx) structure.connectNeighbours(at(x, y, z), at(x + 1, y, z), h * h);
          if (y + 1 < ny) structure.connectNeighbours(at(x, y, z), at(x, y + 1, z), h * h);
          if (z + 1 < nz) structure.connectNeighbours(at(x, y, z), at(x, y, z + 1), h * h);
        }
  }

  // The stored list with each element named by the grid cube's id.
  std::vector<std::pair<int, std::uint64_t>> listOf(std::size_t cube, const CubicGrid& grid) const {
    std::vector<std::pair<int, std::uint64_t>> list;
    for (const VolumeNeighbour& n : elements[cube]->neighbourList()) {
      const auto index = static_cast<std::size_t>(std::find(elements.begin(), elements.end(), n.other) - elements.begin());
      list.emplace_back(grid.cubes()[index]->id, bits(n.coupling));
    }
    return list;
  }
};

// Every cube of grids with borders on all sides, and of flat and thin ones,
// lists its face neighbours first, as stored links would be, and then only
// layer elements; centring the grid afterwards changes no coupling.
TEST(CubeFaceLinksTest, FaceNeighbourLinksReadAsStoredLinksAndComeFirst) {
  const int shapes[][3] = {{1, 1, 1}, {2, 1, 1}, {1, 1, 3}, {3, 4, 2}, {4, 3, 5}, {1, 5, 1}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + "x" + std::to_string(shape[2]));
    CubicGrid grid(h, shape[0], shape[1], shape[2]);
    grid.center();
    const StoredCubeLinks stored(shape[0], shape[1], shape[2]);
    for (std::size_t c = 0; c < grid.cubes().size(); ++c) {
      SCOPED_TRACE(c);
      const Cube* cube = grid.cubes()[c];
      const auto expected = stored.listOf(c, grid);
      const auto actual = entries(cube);
      ASSERT_GE(actual.size(), expected.size());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), actual.begin()));
      EXPECT_EQ(entriesByIndex(cube), actual);
      const auto links = cube->neighbourList();
      for (std::size_t l = expected.size(); l < links.size(); ++l) EXPECT_TRUE(links[l].other->isLayerElement);
      // The face neighbours take no room in the list's storage, and neither
      // do the layers the grid links to the cube.
      EXPECT_EQ(links.capacity() - links.storedCapacity(), links.size());
      EXPECT_EQ(links.storedCapacity(), 0u);
    }
  }
}

// Removals move the last link into the gap and a link made again goes to the
// end, for links the grid defines as for stored ones. A plain copy of the
// lists, changed by that rule, must stay equal to what the cubes list.
TEST(CubeFaceLinksTest, RemovalsAndNewLinksKeepTheOrderOfStoredLists) {
  CubicGrid grid(h, 3, 3, 3);
  using List = std::vector<VolumeNeighbour>;
  auto copy = [](const VolumeElement* e) {
    const auto links = e->neighbourList();
    return List(links.begin(), links.end());
  };
  auto remove = [](List& list, const VolumeElement* other) {
    auto found = std::find_if(list.begin(), list.end(), [other](const VolumeNeighbour& n) { return n.other == other; });
    if (found == list.end()) return;
    *found = list.back();
    list.pop_back();
  };
  auto same = [&](const VolumeElement* e, const List& expected) {
    const List actual = copy(e);
    if (actual.size() != expected.size()) return false;
    for (std::size_t l = 0; l < actual.size(); ++l)
      if (actual[l].other != expected[l].other || bits(actual[l].coupling) != bits(expected[l].coupling)) return false;
    return true;
  };

  Cube* inner = grid.getCube(1, 1, 1);
  Cube* corner = grid.getCube(0, 0, 0);
  Cube* aboveCorner = grid.getCube(0, 0, 1);
  Cube* beside = grid.getCube(2, 1, 1);
  List innerList = copy(inner), cornerList = copy(corner), aboveList = copy(aboveCorner), besideList = copy(beside);

  // A face neighbour in the middle of the defined links (+x of the inner cube).
  grid.disconnectNeighbours(inner, beside);
  remove(innerList, beside);
  remove(besideList, inner);
  EXPECT_TRUE(same(inner, innerList));
  EXPECT_TRUE(same(beside, besideList));

  // A stored link (a layer) of a cube whose defined links are all still there.
  VolumeElement* layer = corner->neighbourList()[corner->neighbourList().size() - 2].other;
  ASSERT_TRUE(layer->isLayerElement);
  List layerList = copy(layer);
  grid.disconnectNeighbours(corner, layer);
  remove(cornerList, layer);
  remove(layerList, corner);
  EXPECT_TRUE(same(corner, cornerList));
  EXPECT_TRUE(same(layer, layerList));

  // The first link of a border cube (-z), then both links made again.
  grid.disconnectNeighbours(aboveCorner, corner);
  remove(aboveList, corner);
  remove(cornerList, aboveCorner);
  EXPECT_TRUE(same(aboveCorner, aboveList));
  EXPECT_TRUE(same(corner, cornerList));
  grid.connectNeighbours(inner, beside, h * h);
  innerList.push_back({beside, h * h / inner->distanceTo(beside)});
  besideList.push_back({inner, h * h / beside->distanceTo(inner)});
  grid.connectNeighbours(aboveCorner, corner, h * h);
  aboveList.push_back({corner, h * h / aboveCorner->distanceTo(corner)});
  cornerList.push_back({aboveCorner, h * h / corner->distanceTo(aboveCorner)});
  EXPECT_TRUE(same(inner, innerList));
  EXPECT_TRUE(same(beside, besideList));
  EXPECT_TRUE(same(aboveCorner, aboveList));
  EXPECT_TRUE(same(corner, cornerList));

  // Removing a link that is not there changes nothing.
  Cube* far = grid.getCube(2, 2, 2);
  const List farList = copy(far);
  grid.disconnectNeighbours(far, corner);
  EXPECT_TRUE(same(far, farList));
  EXPECT_TRUE(same(corner, cornerList));
}

// A membrane element on a face between two cubes closes their link and its
// removal opens it again at the end of both lists.
TEST(CubeFaceLinksTest, AMembraneOnAFaceClosesAndReopensTheDefinedLink) {
  CubicGrid grid(h, 2, 2, 2);
  Cube* inside = grid.getCube(0, 1, 0);
  Cube* outside = grid.getCube(1, 1, 0);
  VolumeInterface* face = inside->interfaceAt(0);
  ASSERT_EQ(face->side2Element, outside);
  const auto insideBefore = entries(inside);
  const auto outsideBefore = entries(outside);

  MembraneElement* element = grid.createMembraneElement(face, inside);
  inside->addMembraneElement(element, 0);
  auto linksTo = [](const VolumeElement* a, const VolumeElement* b) {
    const auto links = a->neighbourList();
    return std::count_if(links.begin(), links.end(), [b](const VolumeNeighbour& n) { return n.other == b; });
  };
  EXPECT_EQ(linksTo(inside, outside), 0);
  EXPECT_EQ(linksTo(outside, inside), 0);
  EXPECT_EQ(entries(inside).size(), insideBefore.size() - 1);

  grid.removeMembraneElement(element, face);
  const auto insideAfter = entries(inside);
  const auto outsideAfter = entries(outside);
  ASSERT_EQ(insideAfter.size(), insideBefore.size());
  ASSERT_EQ(outsideAfter.size(), outsideBefore.size());
  EXPECT_EQ(insideAfter.back().first, outside->id);
  EXPECT_EQ(outsideAfter.back().first, inside->id);
  // The same link as before, coupling bit for bit: the cubes have not moved.
  const auto old = std::find_if(insideBefore.begin(), insideBefore.end(), [&](const auto& e) { return e.first == outside->id; });
  ASSERT_NE(old, insideBefore.end());
  EXPECT_EQ(insideAfter.back().second, old->second);
  EXPECT_TRUE(std::is_permutation(insideAfter.begin(), insideAfter.end(), insideBefore.begin()));
  EXPECT_TRUE(std::is_permutation(outsideAfter.begin(), outsideAfter.end(), outsideBefore.begin()));
}

// The chemistry reads a link's element alone (no coupling computed); it must
// name the element the full link names, at every position of every cube and
// layer list, on grids of several shapes and after links are removed, closed
// by a membrane and made again (the lists then partly or wholly stored).
TEST(CubeFaceLinksTest, AnElementReadAloneIsTheOneOfTheFullLink) {
  auto firstDifference = [](const CubicGrid& grid) -> ::testing::AssertionResult {
    std::vector<const VolumeElement*> elements(grid.cubes().begin(), grid.cubes().end());
    elements.insert(elements.end(), grid.layerElements().begin(), grid.layerElements().end());
    for (const VolumeElement* element : elements) {
      const auto links = element->neighbourList();
      for (std::size_t l = 0; l < links.size(); ++l)
        if (links.otherAt(l) != links[l].other)
          return ::testing::AssertionFailure() << "element " << element->id << ", link " << l;
    }
    return ::testing::AssertionSuccess();
  };
  const int shapes[][3] = {{1, 1, 1}, {2, 1, 1}, {1, 1, 3}, {3, 4, 2}, {4, 3, 5}, {1, 5, 1}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + "x" + std::to_string(shape[2]));
    CubicGrid grid(h, shape[0], shape[1], shape[2]);
    EXPECT_TRUE(firstDifference(grid));
  }

  CubicGrid grid(h, 3, 3, 3);
  Cube* inner = grid.getCube(1, 1, 1);
  Cube* corner = grid.getCube(0, 0, 0);
  Cube* beside = grid.getCube(2, 1, 1);
  grid.disconnectNeighbours(inner, beside);
  VolumeElement* layer = corner->neighbourList()[corner->neighbourList().size() - 2].other;
  ASSERT_TRUE(layer->isLayerElement);
  grid.disconnectNeighbours(corner, layer);
  EXPECT_TRUE(firstDifference(grid));
  VolumeInterface* face = corner->interfaceAt(0);
  MembraneElement* element = grid.createMembraneElement(face, corner);
  corner->addMembraneElement(element, 0);
  EXPECT_TRUE(firstDifference(grid));
  grid.removeMembraneElement(element, face);
  grid.connectNeighbours(inner, beside, h * h);
  EXPECT_TRUE(firstDifference(grid));
}

}  // namespace
}  // namespace Tessura
