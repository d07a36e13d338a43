// Every diffusion link a cubic grid makes is defined by the grid and read
// through the list view instead of stored. These tests rebuild the lists the
// way the grid used to store them (face by face, then one lateral pass over
// all cubes, each coupling computed from the positions at that time) and
// require every element's list to match entry for entry and bit for bit:
// on fresh, centred and graded grids, after removals and new links, and
// while membranes close and reopen links.

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessura {
namespace {

constexpr double h = 1e-6;

std::uint64_t bits(double value) {
  std::uint64_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

using List = std::vector<VolumeNeighbour>;
using Lists = std::unordered_map<const VolumeElement*, List>;

// The lists the grid stored before its links became implicit, made on a
// fresh (uncentred) grid so that positions are those at linking time.
class StoredConstruction {
 public:
  explicit StoredConstruction(const CubicGrid& grid) : h_(grid.gridConstant) {
    // The face-neighbour links, made as each cube made its upper faces.
    const int upperSides[3] = {0, 5, 2};
    for (Cube* cube : grid.cubes())
      for (const int side : upperSides) {
        Cube* next = cube->neighbourCubes[static_cast<std::size_t>(side)];
        if (next == nullptr) continue;
        add(cube, next, h_ * h_);
        add(next, cube, h_ * h_);
      }
    // The lateral pass over all cubes in index order.
    for (int z = 0; z < grid.nz; ++z)
      for (int y = 0; y < grid.ny; ++y)
        for (int x = 0; x < grid.nx; ++x) {
          Cube* cube = grid.getCube(x, y, z);
          if (x < grid.nx - 1) linkLateral(cube, grid.getCube(x + 1, y, z), 0);
          if (y < grid.ny - 1) linkLateral(cube, grid.getCube(x, y + 1, z), 1);
          if (z < grid.nz - 1) linkLateral(cube, grid.getCube(x, y, z + 1), 2);
        }
  }

  Lists lists;

 private:
  void add(VolumeElement* own, VolumeElement* other, double value) {
    lists[own].push_back({other, value / own->distanceTo(other)});
  }

  void linkLateral(Cube* cubeH, Cube* cubeI, int axis) {
    struct Row {
      int always[2];
      int border[2];
      int borderAxis[2];
    };
    static constexpr Row rows[3] = {
        {{5, 2}, {4, 3}, {1, 2}},
        {{0, 2}, {1, 3}, {0, 2}},
        {{0, 5}, {4, 1}, {1, 0}},
    };
    const Row& row = rows[axis];
    const double coupling = h_ * CubicGrid::kLayerThickness;
    auto link = [&](VolumeElement* a, VolumeElement* b) {
      add(a, b, coupling);
      add(b, a, coupling);
    };
    auto layer = [](Cube* cube, int side) { return cube->interfaceAt(side)->layerElement(); };
    link(layer(cubeH, row.always[0]), layer(cubeI, row.always[0]));
    link(layer(cubeH, row.always[1]), layer(cubeI, row.always[1]));
    link(layer(cubeH, row.always[0]), cubeI);
    link(layer(cubeH, row.always[1]), cubeI);
    link(cubeH, layer(cubeI, row.always[0]));
    link(cubeH, layer(cubeI, row.always[1]));
    const int index[3] = {cubeH->gridX, cubeH->gridY, cubeH->gridZ};
    for (int b = 0; b < 2; ++b) {
      if (index[row.borderAxis[b]] != 0) continue;
      link(layer(cubeH, row.border[b]), layer(cubeI, row.border[b]));
      link(layer(cubeH, row.border[b]), cubeI);
      link(cubeH, layer(cubeI, row.border[b]));
    }
  }

  double h_;
};

// The same removal and addition rules the elements follow, on plain lists.
void removeLink(Lists& lists, const VolumeElement* own, const VolumeElement* other) {
  List& list = lists[own];
  auto found = std::find_if(list.begin(), list.end(), [other](const VolumeNeighbour& n) { return n.other == other; });
  if (found == list.end()) return;
  *found = list.back();
  list.pop_back();
}
void disconnect(Lists& lists, const VolumeElement* a, const VolumeElement* b) {
  removeLink(lists, a, b);
  removeLink(lists, b, a);
}
void connect(Lists& lists, VolumeElement* a, VolumeElement* b, double value) {
  lists[a].push_back({b, value / a->distanceTo(b)});
  lists[b].push_back({a, value / b->distanceTo(a)});
}

// Compares every element's list, by index and by iteration; names the
// first element and position that differ.
::testing::AssertionResult sameLists(const CubicGrid& grid, Lists& expected) {
  std::vector<const VolumeElement*> elements(grid.cubes().begin(), grid.cubes().end());
  elements.insert(elements.end(), grid.layerElements().begin(), grid.layerElements().end());
  for (const VolumeElement* element : elements) {
    const List& want = expected[element];
    const auto links = element->neighbourList();
    if (links.size() != want.size())
      return ::testing::AssertionFailure() << "element " << element->id << ": " << links.size() << " links, expected "
                                           << want.size();
    std::size_t position = 0;
    for (const VolumeNeighbour& link : links) {
      const VolumeNeighbour byIndex = links[position];
      if (link.other != want[position].other || byIndex.other != link.other)
        return ::testing::AssertionFailure() << "element " << element->id << " link " << position << ": element "
                                             << link.other->id << ", expected " << want[position].other->id;
      if (bits(link.coupling) != bits(want[position].coupling) || bits(byIndex.coupling) != bits(link.coupling))
        return ::testing::AssertionFailure() << "element " << element->id << " link " << position << ": coupling "
                                             << link.coupling << ", expected " << want[position].coupling;
      ++position;
    }
  }
  return ::testing::AssertionSuccess();
}

// Fresh grids of many shapes, among them a single cube and thin slabs and
// rods: every cube and layer lists what the stored construction made, none
// of it has a record, and moving the grid afterwards (centring, graded or
// compressed spacing) leaves every coupling as it was made.
TEST(GridLayerLinksTest, EveryGridLinkReadsAsTheStoredConstructionMadeIt) {
  const int shapes[][3] = {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}, {1, 1, 3}, {2, 2, 1}, {1, 2, 3}, {3, 4, 2}, {4, 3, 5}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape[0]) + "x" + std::to_string(shape[1]) + "x" + std::to_string(shape[2]));
    CubicGrid grid(h, shape[0], shape[1], shape[2]);
    StoredConstruction stored(grid);
    EXPECT_TRUE(sameLists(grid, stored.lists));
    std::size_t records = 0;
    for (const auto& element : grid.volumeElements()) records += element->neighbourList().storedCapacity();
    for (const VolumeElement* layer : grid.layerElements()) records += layer->neighbourList().storedCapacity();
    EXPECT_EQ(records, 0u);

    grid.center();
    EXPECT_TRUE(sameLists(grid, stored.lists));
    grid.setGradedSpacing(1.5);
    grid.compressX(2.0);
    EXPECT_TRUE(sameLists(grid, stored.lists));
  }
}

// Removing links of cubes and layers (first, middle and last positions, a
// link to a neighbour's layer and to the neighbour cube) stores the whole
// list and moves its last link into the gap; links made again go to the
// end. Every list of the grid stays equal to the stored construction
// changed by the same rules.
TEST(GridLayerLinksTest, RemovalsAndNewLinksKeepTheOrderOfStoredLists) {
  CubicGrid grid(h, 3, 3, 2);
  Lists expected = StoredConstruction(grid).lists;
  grid.center();  // links made from now on use the moved positions

  Cube* corner = grid.getCube(0, 0, 0);
  Cube* middle = grid.getCube(1, 1, 1);
  VolumeElement* cornerTop = corner->interfaceAt(2)->layerElement();
  VolumeElement* middleRight = middle->interfaceAt(0)->layerElement();
  const auto links = [](const VolumeElement* e) { return e->neighbourList(); };

  struct Step {
    const char* what;
    VolumeElement* a;
    VolumeElement* b;
  };
  const Step removals[] = {
      {"a layer's first link (to the layer beside it)", cornerTop, links(cornerTop)[0].other},
      {"a layer's last link (to a cube)", middleRight, links(middleRight)[links(middleRight).size() - 1].other},
      {"a layer's middle link", middleRight, links(middleRight)[2].other},
      {"a cube's link to a layer", middle, links(middle)[7].other},
      {"a cube's face-neighbour link", middle, grid.getCube(1, 1, 0)},
      {"a link that is not there", middle, corner},
  };
  for (const Step& step : removals) {
    SCOPED_TRACE(step.what);
    grid.disconnectNeighbours(step.a, step.b);
    disconnect(expected, step.a, step.b);
    EXPECT_TRUE(sameLists(grid, expected));
  }
  ASSERT_TRUE(removals[0].b->isLayerElement);
  ASSERT_TRUE(removals[1].b->isCube);
  ASSERT_TRUE(removals[2].b->isLayerElement);
  ASSERT_TRUE(removals[3].b->isLayerElement);

  // Made again, in another order; the coupling now comes from the centred
  // positions, for the grid as for the plain lists.
  const double lateral = h * CubicGrid::kLayerThickness;
  VolumeElement* again[][2] = {{middle, grid.getCube(1, 1, 0)}, {cornerTop, removals[0].b}, {middleRight, removals[2].b}};
  for (auto& pair : again) {
    const double value = pair[0]->isCube && pair[1]->isCube ? h * h : lateral;
    grid.connectNeighbours(pair[0], pair[1], value);
    connect(expected, pair[0], pair[1], value);
  }
  EXPECT_TRUE(sameLists(grid, expected));
}

// A membrane element on a face between two cubes removes their link and
// leaves the layers' links; its removal makes the link again at the end of
// both lists. A membrane element on a border face changes no link. Cells
// of several faces are the same steps repeated.
TEST(GridLayerLinksTest, MembranesCloseAndReopenLinksLikeStoredLists) {
  CubicGrid grid(h, 3, 2, 2);
  Lists expected = StoredConstruction(grid).lists;

  Cube* inside = grid.getCube(1, 0, 1);
  struct Placed {
    MembraneElement* element;
    VolumeInterface* face;
  };
  std::vector<Placed> placed;
  for (int side = 0; side < kCubeSides; ++side) {
    VolumeInterface* face = inside->interfaceAt(side);
    MembraneElement* element = grid.createMembraneElement(face, inside);
    inside->addMembraneElement(element, side);
    VolumeElement* outside = face->side1Element == inside ? face->side2Element : face->side1Element;
    if (outside != nullptr) disconnect(expected, inside, outside);
    placed.push_back({element, face});
    SCOPED_TRACE(side);
    EXPECT_TRUE(sameLists(grid, expected));
  }
  for (const Placed& p : placed) {
    VolumeElement* outside = p.face->side1Element == inside ? p.face->side2Element : p.face->side1Element;
    grid.removeMembraneElement(p.element, p.face);
    if (outside != nullptr) {
      VolumeElement* ownSide = p.face->side1Element == inside ? p.face->side1Element : p.face->side2Element;
      connect(expected, ownSide, outside, p.face->area);
    }
    EXPECT_TRUE(sameLists(grid, expected));
  }
}

}  // namespace
}  // namespace Tessura
