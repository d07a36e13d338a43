/*
 * Tests which cell of a compartment owns a voxel and what follows from it: voxel counts,
 * connectivity, Euler characteristics, regions, the nucleus and the cells left without a voxel.
 * The sources are placed so that their kernel, (1 - d^2/r^2)^2 at distance d within radius r, can
 * be worked out by hand. A cell owns a voxel when its sum is the largest and above the threshold;
 * equal sums go to the lower index. Tests that need another threshold save a file, edit its text
 * and load it back.
 */
#include "geometry/compartment.h"
#include "geometry/tests/geometry_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tes {
namespace {

using test::point;
using Voxel = std::array<int, 3>;

// A cell that owns exactly the given voxels: a source of radius 1 reaches
// kernel 1 at its own voxel and 0 at every other one.
Cell* addVoxelCell(Compartment& box, const std::vector<Voxel>& voxels) {
  // With the cell at the origin, protrusion offsets equal voxel coordinates. A voxel already
  // listed by an earlier cell ties at kernel 1 and stays with that cell.
  Cell* cell = box.addCell(point(0, 0, 0));
  for (const Voxel& v : voxels) {
    cell->addProtrusion(point(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])))
        ->setRadius(1.0f);
  }
  return cell;
}

// Both corners belong to the block: {1, 2, 1} to {2, 4, 4} gives 2 * 3 * 4 = 24 voxels. A hollow
// block drops the voxels that touch none of its six sides, so {2, 2, 2} to {4, 4, 4} gives 27 - 1
// = 26.
std::vector<Voxel> block(Voxel from, Voxel to, bool hollow = false) {
  std::vector<Voxel> voxels;
  for (int x = from[0]; x <= to[0]; ++x) {
    for (int y = from[1]; y <= to[1]; ++y) {
      for (int z = from[2]; z <= to[2]; ++z) {
        const bool inner = x > from[0] && x < to[0] && y > from[1] && y < to[1] && z > from[2] && z < to[2];
        if (!(hollow && inner)) voxels.push_back({x, y, z});
      }
    }
  }
  return voxels;
}

// One voxel set with the answers expected for it. Connected means linked through shared faces:
// contact at an edge or a corner leaves two parts.
struct ShapeCase {
  const char* what;
  std::vector<Voxel> voxels;
  int count;
  bool connected;
  int euler;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.what; }

class CellShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(CellShape, CountConnectivityAndEulerCharacteristic) {
  const ShapeCase& c = GetParam();
  Compartment box(7, 7, 7);
  addVoxelCell(box, c.voxels);
  EXPECT_EQ(box.getVoxelCounts(), std::vector<int>{c.count});
  EXPECT_EQ(box.getConnectivity(), std::vector<bool>{c.connected});
  EXPECT_EQ(box.getEulerCharacteristics(), std::vector<int>{c.euler});
}

// The Euler numbers equal the surface's corner points minus its exposed faces: one voxel gives 8 -
// 6 = 2, and two voxels sharing an edge give 14 - 12, as two of their 16 corners coincide. A
// cavity adds a second closed surface, 2 + 2 = 4. Edge contact yields the same 2 as a single
// voxel, so this number alone does not show that a cell is in one piece.
INSTANTIATE_TEST_SUITE_P(
    Compartment, CellShape,
    testing::Values(
        ShapeCase{"single voxel", {{3, 3, 3}}, 1, true, 2},
        ShapeCase{"face contact", {{3, 3, 3}, {4, 3, 3}}, 2, true, 2},
        ShapeCase{"edge contact only", {{3, 3, 3}, {4, 4, 3}}, 2, false, 14 - 12},
        ShapeCase{"corner contact only", {{3, 3, 3}, {4, 4, 4}}, 2, false, 15 - 12},
        ShapeCase{"two apart", {{1, 1, 1}, {5, 5, 5}}, 2, false, 4},
        ShapeCase{"solid box", block({1, 2, 1}, {2, 4, 4}), 24, true, 2},
        ShapeCase{"ring round a tunnel",
                  {{2, 2, 3}, {2, 3, 3}, {2, 4, 3}, {3, 2, 3}, {3, 4, 3}, {4, 2, 3}, {4, 3, 3}, {4, 4, 3}},
                  8, true, 0},
        ShapeCase{"cavity", block({2, 2, 2}, {4, 4, 4}, true), 26, true, 4},
        ShapeCase{"touching the box walls", block({0, 0, 0}, {6, 6, 6}), 343, true, 2},
        ShapeCase{"no voxels", {}, 0, false, 0}));

TEST(Compartment, ShapeChecksOfAnEmptyCompartmentAreEmpty) {
  const Compartment box(4, 4, 4);
  EXPECT_TRUE(box.getVoxelCounts().empty());
  EXPECT_TRUE(box.getConnectivity().empty());
  EXPECT_TRUE(box.getEulerCharacteristics().empty());
  for (int x = 0; x < 4; ++x) EXPECT_EQ(box.getOwner(x, 2, 1, true), std::make_pair(-1, 0));
}

TEST(Compartment, ConnectivityOfOneCellIgnoresTheFloodOfAnother) {
  // The empty first cell floods from voxel (0, 0, 0), which the second owns;
  // the second's flood starts at its last voxel and must still reach it.
  Compartment box(5, 5, 5);
  box.addCell(point(0, 0, 0));
  addVoxelCell(box, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
  EXPECT_EQ(box.getVoxelCounts(), (std::vector<int>{0, 3}));
  // A cell without voxels counts as not connected.
  EXPECT_EQ(box.getConnectivity(), (std::vector<bool>{false, true}));
}

// Last means last in a scan with x outermost and z innermost, not last added: (3, 1, 1) wins over
// (1, 1, 2), which is added after it. A cell without voxels has count 0 and its seed at the
// origin.
TEST(Compartment, SeedsAreTheLastVoxelOfEachCell) {
  Compartment box(5, 5, 5);
  addVoxelCell(box, {{1, 1, 1}, {3, 1, 1}, {1, 1, 2}});
  box.addCell(point(0, 0, 0));
  std::vector<int> counts(2, 0);
  std::vector<Vector3D<float>> seeds(2);
  box.countCellVoxels(counts, seeds);
  EXPECT_EQ(counts, (std::vector<int>{3, 0}));
  EXPECT_EQ(seeds[0], point(3, 1, 1));
  EXPECT_EQ(seeds[1], point(0, 0, 0));
}

// The default radius of 2 gives (1 - 1/4)^2 = 0.5625 at distance 1 and (1 - 2/4)^2 = 0.25 at
// distance sqrt(2), which does not pass the threshold. The cell thus owns its centre and the six
// face neighbours, 7 voxels.
TEST(Compartment, OwnershipOfASphereOfRadiusTwo) {
  Compartment box(11, 11, 11);
  box.addCell(point(5, 5, 5))->addProtrusion(point(0, 0, 0));
  struct Probe {
    Voxel voxel;
    int owner;
    float sum;
  };
  // A voxel that no cell owns reports a sum of 0, even at (6, 6, 5), where the cell's own sum is
  // 0.25.
  for (const Probe& p : {Probe{{5, 5, 5}, 0, 1.0f}, Probe{{6, 5, 5}, 0, 0.5625f}, Probe{{5, 5, 3}, -1, 0.0f},
                         Probe{{6, 6, 5}, -1, 0.0f}}) {
    EXPECT_EQ(box.getOwner(p.voxel[0], p.voxel[1], p.voxel[2], true), std::make_pair(p.owner, 0));
    const auto weighted = box.findOwnerWeighted(p.voxel[0], p.voxel[1], p.voxel[2], true, true);
    EXPECT_EQ(weighted.first, p.owner);
    EXPECT_FLOAT_EQ(weighted.second, p.sum);
  }
  // The long-range form sums 4 / (d^2 + 0.001).
  EXPECT_FLOAT_EQ(box.findOwnerWeighted(7, 5, 5, true, false).second, static_cast<float>(4.0f / (4.0f + 0.001)));
  // Distance 3 lies beyond the radius, where the short-range kernel is 0, but the long-range form
  // still gives a value.
  EXPECT_FLOAT_EQ(box.getDensity(8, 5, 5, false), static_cast<float>(4.0f / (9.0f + 0.001)));
  EXPECT_EQ(box.getOwner(point(6.9f, 6.8f, 5.2f), true), std::make_pair(-1, 0));  // truncated to (6, 6, 5)
  EXPECT_EQ(box.getOwner(point(5.9f, 5.2f, 5.7f), true), std::make_pair(0, 0));   // truncated to (5, 5, 5)
  EXPECT_EQ(box.getVoxelCounts(), std::vector<int>{7});
  EXPECT_EQ(box.getConnectivity(), std::vector<bool>{true});
  EXPECT_EQ(box.getEulerCharacteristics(), std::vector<int>{2});
}

// The source at (0, 0, 0) gives 0.5625 at x = -1, so it is the bounds check that keeps that voxel
// unowned. Valid indices run from 0 to 3, which makes 4 the first one outside.
TEST(Compartment, BoundsCheckAndSourcesReachingBeyondTheBox) {
  Compartment box(4, 4, 4);
  box.addCell(point(0, 0, 0))->addProtrusion(point(0, 0, 0));
  EXPECT_EQ(box.getOwner(-1, 0, 0, true), std::make_pair(-1, 0));
  EXPECT_EQ(box.getOwner(-1, 0, 0, false), std::make_pair(0, 0));
  EXPECT_EQ(box.getOwner(4, 0, 0, true), std::make_pair(-1, 0));
}

TEST(Compartment, TiesGoToTheLowerCellIndexAndToTheFirstProtrusion) {
  Compartment box(11, 11, 11);
  box.addCell(point(4, 5, 5))->addProtrusion(point(0, 0, 0));
  box.addCell(point(6, 5, 5))->addProtrusion(point(0, 0, 0));
  EXPECT_EQ(box.getOwner(5, 5, 5, true).first, 0);  // 0.5625 each
  EXPECT_EQ(box.getOwner(6, 5, 5, true).first, 1);

  // One cell with sources at x = 4, 6 and 8. The second number of the result is the index of the
  // protrusion with the largest value; at x = 5 the first two give 0.5625 each.
  Compartment one(11, 11, 11);
  Cell* cell = one.addCell(point(5, 5, 5));
  cell->addProtrusion(point(-1, 0, 0));
  cell->addProtrusion(point(1, 0, 0));
  cell->addProtrusion(point(3, 0, 0));
  EXPECT_EQ(one.getOwner(5, 5, 5, true), std::make_pair(0, 0));  // equal values: the first
  EXPECT_EQ(one.getOwner(6, 5, 5, true), std::make_pair(0, 1));
  EXPECT_EQ(one.getOwner(8, 5, 5, true), std::make_pair(0, 2));
}

TEST(Compartment, ASumEqualToTheThresholdDoesNotOwnTheVoxel) {
  // The threshold can only be set in a file.
  QTemporaryDir dir;
  const std::string path = dir.filePath("threshold.geo").toStdString();
  Compartment box(11, 11, 11);
  box.addCell(point(5, 5, 5))->addProtrusion(point(0, 0, 0));
  ASSERT_TRUE(box.save(path));
  std::string text = test::readFile(path);
  const auto start = text.find("<threshold>") + std::string("<threshold>").size();
  // 0.5625 is 9/16, which a float holds exactly, so the sum and the threshold can be truly equal.
  for (const auto& [threshold, owner] : {std::pair<const char*, int>{"0.5625", -1}, {"0.5624", 0}}) {
    // The start stays valid in both rounds because the text before it does not change; the end of
    // the value is searched for anew.
    text.replace(start, text.find("</threshold>", start) - start, threshold);
    test::writeFile(path, text);
    Compartment loaded(1, 1, 1);
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.getOwner(6, 5, 5, true).first, owner) << threshold;
  }
}

// The expected indices rest on a region threshold of at least 0.49 and below 0.7. Equal kernels go
// to the region added first.
TEST(Cell, RegionAtAPointIsTheLargestKernelAboveTheThreshold) {
  // Radius r gives kernel (1 - 1/r^2)^2 at distance 1.
  const auto radiusFor = [](double value) { return static_cast<float>(1.0 / std::sqrt(1.0 - std::sqrt(value))); };
  struct RegionCase {
    double first;
    double second;
    int expected;
  };
  // The value 0.49 needs radius 1 / sqrt(1 - 0.7), about 1.83; 1/r^2 is then 0.3, and (1 - 0.3)^2
  // gives 0.49 back.
  for (const RegionCase& c : {RegionCase{0.7, 0.9, 1}, RegionCase{0.9, 0.7, 0}, RegionCase{0.49, 0.4, -1},
                              RegionCase{0.8, 0.8, 0}}) {
    // Region lookup works without a compartment, hence the null pointer. Region positions are
    // offsets from the cell, so the first lies at (11, 10, 10).
    Cell cell(point(10, 10, 10), 0, nullptr);
    LabeledSourceTerm* a = cell.addRegion(point(1, 0, 0), radiusFor(c.first));
    LabeledSourceTerm* b = cell.addRegion(point(0, 1, 0), radiusFor(c.second));
    const Vector3D<float> at = point(10, 10, 10);  // distance 1 from both
    EXPECT_EQ(cell.getRegionIndexAt(at), c.expected) << c.first << " / " << c.second;
    EXPECT_EQ(cell.isInRegion(at, a->getId()), c.expected == 0);
    EXPECT_EQ(cell.isInRegion(at, b->getId()), c.expected == 1);
  }
  Cell none(point(0, 0, 0), 0, nullptr);
  EXPECT_EQ(none.getRegionIndexAt(point(0, 0, 0)), -1);
  EXPECT_FALSE(none.isInRegion(point(0, 0, 0), newGeometryId()));
}

TEST(Cell, NucleusVoxelsAreInteriorVoxelsAboveTheNuclearThreshold) {
  Compartment box(7, 7, 7);
  Cell* cube = addVoxelCell(box, block({2, 2, 2}, {4, 4, 4}));
  std::list<Vector3D<float>> nucleus;
  cube->getNucleusVoxels(nucleus);
  EXPECT_TRUE(nucleus.empty()) << "no nucleus source, no nucleus";

  // With radius 1.5 the kernel is 1 at the centre and about 0.31 one voxel away. The neighbours
  // could not count in any case, since they are boundary voxels of the 3 x 3 x 3 cube.
  cube->addNucleus(point(3, 3, 3))->setRadius(1.5f);
  EXPECT_FLOAT_EQ(cube->getNucleusDensity(point(3, 3, 3)), 1.0f);
  cube->getNucleusVoxels(nucleus);
  EXPECT_EQ(nucleus, std::list<Vector3D<float>>{point(3, 3, 3)});

  std::list<Vector3D<float>> interior, boundary;
  box.splitCellVoxels(0, interior, boundary);
  EXPECT_EQ(interior, std::list<Vector3D<float>>{point(3, 3, 3)});
  // 27 voxels less the one interior voxel. The list follows the scan order, so the lowest corner
  // comes first.
  EXPECT_EQ(boundary.size(), 26u);
  EXPECT_EQ(boundary.front(), point(2, 2, 2));

  // A slab one voxel thick has no interior, so no nucleus.
  Compartment thin(7, 7, 7);
  addVoxelCell(thin, block({1, 1, 3}, {5, 5, 3}))->addNucleus(point(3, 3, 3));
  std::list<Vector3D<float>> none;
  thin.getCell(0)->getNucleusVoxels(none);
  EXPECT_TRUE(none.empty());
  // This goes by the nucleus sources and not by voxels, so it holds though no voxel qualifies.
  EXPECT_TRUE(thin.hasNucleus());
}

// The index is z + 5 * (y + 4 * x). Fractions are cut off first: (2.9, 3.9, 4.9) becomes (2, 3,
// 4), hence 4 + 5 * 11 = 59, the last of 60.
TEST(Compartment, VoxelIndexRunsZFastest) {
  const Compartment box(3, 4, 5);
  EXPECT_EQ(box.getVoxelIndex(point(0, 0, 1)), 1);
  EXPECT_EQ(box.getVoxelIndex(point(0, 1, 0)), 5);
  EXPECT_EQ(box.getVoxelIndex(point(1, 0, 0)), 20);
  EXPECT_EQ(box.getVoxelIndex(point(2.9f, 3.9f, 4.9f)), 59);
}

// Cells that own no voxel, named as the designer's panels show them, with
// the reason; every other cell owns a voxel.
struct EmptyCellCase {
  // Also becomes the name of the test, so it must be unique within the list.
  const char* what;
  std::function<void(Compartment&)> make;
  std::vector<std::string> expected;
};

void PrintTo(const EmptyCellCase& c, std::ostream* out) { *out << c.what; }

// Adds a cell with one source at its centre. A radius of 0 or below is passed on as it stands,
// which some cases rely on.
Cell* roundCell(Compartment& box, const char* name, Vector3D<float> at, float radius) {
  Cell* cell = box.addCell(at);
  cell->setName(name);
  cell->addProtrusion(point(0, 0, 0))->setRadius(radius);
  return cell;
}

class CellsWithoutVoxels : public testing::TestWithParam<EmptyCellCase> {};

TEST_P(CellsWithoutVoxels, AreFoundWithTheirReason) {
  const EmptyCellCase& c = GetParam();
  Compartment box(10, 10, 10);
  c.make(box);
  std::vector<std::string> described;
  const std::vector<Compartment::CellWithoutVoxels> found = box.findCellsWithoutVoxels();
  for (const auto& empty : found) described.push_back(box.describe(empty));
  EXPECT_EQ(described, c.expected);
  // The same cells as a count over the whole box finds.
  const std::vector<int> counts = box.getVoxelCounts();
  std::vector<int> expectedEmpty;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) expectedEmpty.push_back(static_cast<int>(i));
  }
  // The vectors are compared element by element, so the search must also return its cells in
  // ascending order of index.
  std::vector<int> foundEmpty;
  for (const auto& empty : found) foundEmpty.push_back(empty.cell);
  EXPECT_EQ(foundEmpty, expectedEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Compartment, CellsWithoutVoxels,
    testing::Values(
        EmptyCellCase{"inside", [](Compartment& box) { roundCell(box, "In", point(5, 5, 5), 2.0f); }, {}},
        EmptyCellCase{"partly outside",
                      [](Compartment& box) {
                        roundCell(box, "Edge", point(-1, 5, 5), 3.0f);
                        // The nearest voxel is (9, 9, 9) at squared distance 3 * 1.5^2 = 6.75,
                        // giving (1 - 6.75/25)^2, about 0.53, which passes the threshold.
                        roundCell(box, "Corner", point(10.5f, 10.5f, 10.5f), 5.0f);
                      },
                      {}},
        EmptyCellCase{"wholly outside",
                      [](Compartment& box) {
                        roundCell(box, "In", point(5, 5, 5), 2.0f);
                        roundCell(box, "Far", point(20, 5, 5), 2.0f);
                      },
                      {"cell \"Far\" (number 2 of 2) owns no voxel: it lies outside the box"}},
        // It reaches voxel -1 but not voxel 0.
        EmptyCellCase{"just beyond a wall",
                      [](Compartment& box) { roundCell(box, "Near", point(-1.5f, 5, 5), 1.4f); },
                      {"cell \"Near\" (number 1 of 1) owns no voxel: it lies outside the box"}},
        EmptyCellCase{"far beyond every wall",
                      [](Compartment& box) {
                        roundCell(box, "Huge", point(-1e6f, 5, 5), 1e5f);
                        // These coordinates exceed the range of int, so they cannot be turned into
                        // voxel indices directly.
                        roundCell(box, "Remote", point(1e30f, -1e30f, 0), 2.0f);
                      },
                      {"cell \"Huge\" (number 1 of 2) owns no voxel: it lies outside the box",
                       "cell \"Remote\" (number 2 of 2) owns no voxel: it lies outside the box"}},
        EmptyCellCase{"of no size",
                      [](Compartment& box) {
                        box.addCell(point(5, 5, 5))->setName("Bare");
                        roundCell(box, "Zero", point(5, 5, 5), 0.0f);
                        roundCell(box, "Hole", point(5, 5, 5), -3.0f);
                        // The nearest voxel is sqrt(3)/2 away.
                        roundCell(box, "Dot", point(5.5f, 5.5f, 5.5f), 0.8f);
                      },
                      {"cell \"Bare\" (number 1 of 4) owns no voxel: it has no protrusions",
                       "cell \"Zero\" (number 2 of 4) owns no voxel: it has no protrusion with a positive radius",
                       "cell \"Hole\" (number 3 of 4) owns no voxel: it has no protrusion with a positive radius",
                       "cell \"Dot\" (number 4 of 4) owns no voxel: its protrusions are too small to fill a voxel"}},
        // Equal sums go to the lower index.
        EmptyCellCase{"under a twin",
                      [](Compartment& box) {
                        roundCell(box, "First", point(5, 5, 5), 2.0f);
                        roundCell(box, "Twin", point(5, 5, 5), 2.0f);
                      },
                      {"cell \"Twin\" (number 2 of 2) owns no voxel: it is covered entirely by cell \"First\" "
                       "(number 1 of 2)"}},
        EmptyCellCase{"under two cells",
                      [](Compartment& box) {
                        addVoxelCell(box, {{5, 5, 5}})->setName("Left");
                        addVoxelCell(box, {{6, 5, 5}})->setName("Right");
                        // Each of its voxels ties at kernel 1 with an earlier cell. Far covers
                        // neither, so the reason does not name it.
                        addVoxelCell(box, {{5, 5, 5}, {6, 5, 5}})->setName("Between");
                        roundCell(box, "Far", point(2, 2, 2), 1.0f);
                      },
                      {"cell \"Between\" (number 3 of 4) owns no voxel: it is covered entirely by cell "
                       "\"Left\" (number 1 of 4) and cell \"Right\" (number 2 of 4)"}},
        EmptyCellCase{"inside a larger cell",
                      [](Compartment& box) {
                        roundCell(box, "Big", point(5, 5, 5), 5.0f);
                        // At the centre both kernels are 1 and the lower index wins; at distance 1
                        // Big has (1 - 1/25)^2, about 0.92, against 0.5625.
                        roundCell(box, "Small", point(5, 5, 5), 2.0f);
                      },
                      {"cell \"Small\" (number 2 of 2) owns no voxel: it is covered entirely by cell \"Big\" "
                       "(number 1 of 2)"}}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in a test name.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST(Compartment, BelowAZeroThresholdTheFirstCellOwnsTheVoxelsNoSourceReaches) {
  // The threshold can only be set in a file. The sources reach the whole
  // box of 10 but not that of 16.
  QTemporaryDir dir;
  const std::string path = dir.filePath("negative.geo").toStdString();
  for (const int size : {10, 16}) {
    SCOPED_TRACE(size);
    Compartment written(size, size, size);
    // The order of the cells matters. Where no source reaches, all three sums are 0, which is
    // above -0.5, so these voxels go to index 0. Dent has the highest index and loses each such
    // tie.
    roundCell(written, "Hollow", point(2, 2, 2), -2.0f);
    roundCell(written, "Round", point(6, 6, 6), 2.0f);
    roundCell(written, "Dent", point(6, 6, 6), -2.0f);
    ASSERT_TRUE(written.save(path));
    std::string text = test::readFile(path);
    const auto start = text.find("<threshold>") + std::string("<threshold>").size();
    text.replace(start, text.find("</threshold>", start) - start, "-0.5");
    test::writeFile(path, text);
    Compartment box(1, 1, 1);
    // Dent owns no voxel, so without Accept the load would be refused.
    ASSERT_TRUE(box.load(path, Compartment::EmptyCells::Accept));
    std::vector<int> emptyByCount;
    const std::vector<int> counts = box.getVoxelCounts();
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] == 0) emptyByCount.push_back(static_cast<int>(i));
    }
    std::vector<int> found;
    for (const auto& empty : box.findCellsWithoutVoxels()) {
      found.push_back(empty.cell);
      EXPECT_EQ(box.describe(empty),
                "cell \"Dent\" (number 3 of 3) owns no voxel: it is covered entirely by cell \"Hollow\" (number 1 "
                "of 3) and cell \"Round\" (number 2 of 3)");
    }
    EXPECT_EQ(found, emptyByCount);
    EXPECT_EQ(found, std::vector<int>{2});
  }
}

TEST(Compartment, AGeometryWithACellOutsideTheBoxIsRefusedUnlessAccepted) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("outside.geo").toStdString();
  Compartment written(10, 10, 10);
  roundCell(written, "In", point(5, 5, 5), 2.0f);
  roundCell(written, "Out", point(-8, 5, 5), 2.0f);
  ASSERT_TRUE(written.save(path));

  Compartment box(3, 3, 3);
  EXPECT_FALSE(box.load(path));
  EXPECT_EQ(box.getLoadRefusal(), "cell \"Out\" (number 2 of 2) owns no voxel: it lies outside the box");
  EXPECT_EQ(box.getWidth(), 3) << "a refused file replaces nothing";
  EXPECT_EQ(box.getNumberOfCells(), 0);

  ASSERT_TRUE(box.load(path, Compartment::EmptyCells::Accept));
  // A successful load clears the reason left by the refused one.
  EXPECT_TRUE(box.getLoadRefusal().empty());
  EXPECT_EQ(box.getNumberOfCells(), 2);
  ASSERT_EQ(box.findCellsWithoutVoxels().size(), 1u);
  EXPECT_EQ(box.findCellsWithoutVoxels()[0].cell, 1);
}

}  // namespace
}  // namespace tes
