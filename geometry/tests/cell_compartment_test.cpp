/*
 * Checks how a box of cells and its cells behave when edited: clamped sizes, colours, lookup,
 * removal, copying, centring and the search for the emptiest voxel. Each test builds its own
 * boxes, so none depends on another having run. The two density searches are compared with plain
 * loops over getDensity, written out here as the reference; the other tests compare with fixed
 * values. Two kinds of copy are kept apart: copying a cell within a box gives new ids, while
 * copying a whole box keeps them.
 */
#include "geometry/compartment.h"
#include "geometry/tests/geometry_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <set>

namespace tes {
namespace {

using test::point;

TEST(Compartment, SizesBelowOneBecomeOneAndTheGridConstantIsKeptInMetres) {
  Compartment box(0, -3, 5);
  EXPECT_EQ(box.getWidth(), 1);
  EXPECT_EQ(box.getLength(), 1);
  EXPECT_EQ(box.getHeight(), 5);
  EXPECT_FLOAT_EQ(box.getGridConstantMeters(), 1e-6f);
  EXPECT_FLOAT_EQ(box.getThreshold(), 0.5f);
  // The setter takes micrometres and the metres getter scales by 1e-6: 2.5 reads back as 2.5 from
  // one getter and as 2.5e-6 from the other. A new box starts at one micrometre.
  box.setGridConstant(2.5f);
  EXPECT_FLOAT_EQ(box.getGridConstantMeters(), 2.5e-6f);
  EXPECT_FLOAT_EQ(box.getGridConstant(), 2.5f);
  // Resizing clamps just as the constructor does, so a length of 0 becomes 1 here too.
  box.setSize(4, 0, 6);
  EXPECT_EQ(box.getLength(), 1);
}

TEST(Compartment, NewCellsTakeTheSmallestLeastUsedColour) {
  Compartment box(10, 10, 10);
  EXPECT_EQ(box.getLeastUsedColorIndex(), 0);
  std::vector<int> colours;
  for (int i = 0; i < 14; ++i) colours.push_back(box.addCell(point(1, 1, 1))->getColorIndex());
  // 0..11 in order, then the palette starts over.
  EXPECT_EQ(colours, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
  // After 14 cells, colours 0 and 1 are used twice and 2 to 11 once, so 2 is the smallest of the
  // least used.
  EXPECT_EQ(box.getLeastUsedColorIndex(), 2);

  Compartment two(5, 5, 5);
  two.addCell(point(0, 0, 0));
  // A copied cell takes its colour by the same rule as a new one: the original holds 0, so the
  // copy gets 1 instead of repeating 0.
  two.copyCell(two.getCell(0));
  EXPECT_EQ(two.getCell(1)->getColorIndex(), 1);
}

TEST(Compartment, LooksCellsUpByIndexAndIdAndAnswersNoneOutOfRange) {
  Compartment box(10, 10, 10);
  Cell* first = box.addCell(point(1, 1, 1));
  Cell* second = box.addCell(point(5, 5, 5));
  EXPECT_EQ(box.getCell(0), first);
  EXPECT_EQ(box.getCell(1), second);
  EXPECT_EQ(box.getCell(2), nullptr);
  EXPECT_EQ(box.getCell(-1), nullptr);
  EXPECT_EQ(box.getCellIndex(second), 1);
  EXPECT_EQ(box.getCellById(second->getId()), second);
  EXPECT_EQ(box.getCellById(newGeometryId()), nullptr);
  EXPECT_EQ(first->getCompartment(), &box);

  Cell stranger;
  // For a cell not in the box the index is the number of cells, here 2, and not -1. Callers must
  // compare it with the count before using it.
  EXPECT_EQ(box.getCellIndex(&stranger), 2);
  // A cell the compartment does not hold is neither taken out nor deleted
  // (the sanitizer build would report the double delete).
  box.removeCell(&stranger);
  EXPECT_EQ(box.getNumberOfCells(), 2);

  // Removal closes the gap, so the second cell moves from index 1 to 0. An index kept across a
  // removal may then name another cell, and the pointer to the removed cell must not be used
  // again.
  box.removeCell(first);
  EXPECT_EQ(box.getNumberOfCells(), 1);
  EXPECT_EQ(box.getCellIndex(second), 0);
}

TEST(Cell, EditsItsSourceListsAndFindsRegionsById) {
  Cell cell(point(3, 3, 3), 4, nullptr);
  EXPECT_EQ(cell.getName(), "Cell");
  SourceTerm* a = cell.addProtrusion(point(0, 0, 0));
  cell.addProtrusion(point(1, 0, 0))->setRadius(-0.5f);
  LabeledSourceTerm* region = cell.addRegion(point(1, 1, 1), 3.0f);
  cell.addNucleus(point(0, 0, 0));
  // The total is signed and counts protrusions only: 2.0 from the default radius plus -0.5 gives
  // 1.5. The region's 3.0 and the nucleus source stay out of it.
  EXPECT_FLOAT_EQ(cell.getTotalProtrusionRadius(), 1.5f);
  EXPECT_EQ(cell.getNumberOfRegions(), 1);
  EXPECT_EQ(cell.getRegionById(region->getId()), region);
  // The lookup searches the regions alone, so the id of a protrusion of the same cell finds
  // nothing.
  EXPECT_EQ(cell.getRegionById(a->getId()), nullptr);

  SourceTerm notHeld(point(0, 0, 0));
  cell.removeProtrusion(&notHeld);  // must not delete a source it does not hold
  cell.removeNucleusSource(a);      // a is a protrusion, not a nucleus source
  EXPECT_EQ(cell.getProtrusions().size(), 2u);
  EXPECT_EQ(cell.getNucleusSources().size(), 1u);
  // This relies on the mismatched removal above having left the protrusion alive; had it been
  // deleted there, this call would use a dangling pointer.
  cell.removeProtrusion(a);
  cell.removeRegion(region);
  EXPECT_EQ(cell.getProtrusions().size(), 1u);
  EXPECT_EQ(cell.getNumberOfRegions(), 0);
}

TEST(Compartment, CopyingACellClonesItsShapeWithNewIdsAtTheEmptiestVoxel) {
  Compartment box(10, 10, 10);
  Cell* original = box.addCell(point(2, 2, 2));
  original->setName("A");
  original->setRelativeRelaxedVolume(1.5f);
  original->setRelativeRelaxedSurface(0.75f);
  original->addProtrusion(point(0, 0, 0));
  original->addProtrusion(point(1, 0, 0));
  original->addRegion(point(0, 1, 0), 2.0f)->setLabel("Tip");
  original->addNucleus(point(0, 0, 0));

  // Asked before the copy is made, because the copy's own protrusions add density and could move
  // the answer. With sources at (2, 2, 2) and (3, 2, 2), the far corner (9, 9, 9) has the least.
  const Vector3D<float> emptiest = box.getEmptiestPoint();
  EXPECT_EQ(emptiest, point(9, 9, 9));
  const Cell* copy = box.copyCell(original);
  ASSERT_EQ(box.getNumberOfCells(), 2);
  EXPECT_EQ(box.getCell(1), copy);
  EXPECT_EQ(copy->getName(), "Copy of A");
  EXPECT_EQ(copy->getPosition(), emptiest);
  EXPECT_EQ(copy->getRelativeRelaxedVolume(), 1.5f);
  EXPECT_EQ(copy->getRelativeRelaxedSurface(), 0.75f);
  EXPECT_NE(copy->getId(), original->getId());
  ASSERT_EQ(copy->getProtrusions().size(), 2u);
  ASSERT_EQ(copy->getRegions().size(), 1u);
  ASSERT_EQ(copy->getNucleusSources().size(), 1u);
  EXPECT_EQ(copy->getRegions().front()->getLabel(), "Tip");
  EXPECT_EQ(copy->getProtrusions().back()->getPosition(), point(1, 0, 0));

  // Each cell holds two protrusions, one region and one nucleus source, so two cells give 8
  // distinct ids. A source copied with its id, as the copy constructor does, instead of through
  // clone() would make the set smaller.
  std::set<std::string> ids;
  for (const Cell* cell : box.getCells()) {
    for (const SourceTerm* s : cell->getProtrusions()) ids.insert(geometryIdText(s->getId()));
    for (const SourceTerm* s : cell->getRegions()) ids.insert(geometryIdText(s->getId()));
    for (const SourceTerm* s : cell->getNucleusSources()) ids.insert(geometryIdText(s->getId()));
  }
  EXPECT_EQ(ids.size(), 8u);
}

TEST(Compartment, EmptiestPointOfAnEmptyBoxIsTheOrigin) {
  // Without cells every voxel has the same density, and the tie goes to the first voxel.
  EXPECT_EQ(Compartment(7, 8, 9).getEmptiestPoint(), point(0, 0, 0));
}

TEST(Compartment, CenteringMovesCellsByWholeVoxelsToTheMiddle) {
  Compartment box(20, 20, 20);
  Cell* cell = box.addCell(point(3, 3, 3));
  cell->addProtrusion(point(0, 0, 0));
  box.centerCells();
  EXPECT_EQ(cell->getPosition(), point(10, 10, 10));

  // Cells move by whole voxels and keep their sources' relative places.
  Compartment wide(20, 20, 20);
  Cell* other = wide.addCell(point(2, 3, 4));
  other->addProtrusion(point(1, 0, 0));
  other->addProtrusion(point(-1, 0, 0));
  // The two protrusions lie evenly about the cell, so the density's centre is the cell's own place
  // (2, 3, 4) and the shift to the middle is (8, 7, 6).
  wide.centerCells();
  EXPECT_EQ(other->getPosition(), point(10, 10, 10));
  EXPECT_EQ(other->getProtrusions().front()->getPosition(), point(1, 0, 0));
}

TEST(Compartment, EmptiestPointIsTheFirstOfLeastLongRangeDensity) {
  struct Case {
    const char* what;
    int cells;
    unsigned seed;
  };
  const Case cases[] = {{"one cell", 1, 3}, {"a few cells", 4, 5}, {"a crowd with negative protrusions", 40, 87}};
  for (const Case& c : cases) {
    Compartment box(14, 11, 9);
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<float> place(-3.0f, 16.0f);
    // Radii are drawn as whole quarters, from -2.0 to 6.0, which a float holds exactly. The
    // expected voxel is computed from the same box, so the test needs no particular draw.
    std::uniform_int_distribution<int> quarters(-8, 24);
    for (int n = 0; n < c.cells; ++n) {
      Cell* cell = box.addCell(point(place(random), place(random), place(random)));
      for (int p = 0; p <= n % 3; ++p) {
        cell->addProtrusion(point(0.5f * p, -1.25f * p, 0.75f * p))->setRadius(quarters(random) / 4.0f);
      }
    }
    // The plain definition: the first voxel, x outermost, of the least
    // getDensity.
    Vector3D<float> expected(-1, -1, -1);
    float least = std::numeric_limits<float>::max();
    for (int x = 0; x < 14; ++x) {
      for (int y = 0; y < 11; ++y) {
        for (int z = 0; z < 9; ++z) {
          const float density = box.getDensity(x, y, z, false);
          // The strict comparison keeps the earliest voxel among equals. Negative protrusions can
          // bring the density below zero, so zero is no lower bound at which a search could stop.
          if (density < least) {
            least = density;
            expected = point(x, y, z);
          }
        }
      }
    }
    EXPECT_EQ(box.getEmptiestPoint(), expected) << c.what;
  }
  // A cell in the middle leaves the eight corners tied: the first one wins.
  Compartment tied(10, 10, 10);
  // 4.5 is midway between voxels 0 and 9, so each corner lies 4.5 away along every axis.
  tied.addCell(point(4.5f, 4.5f, 4.5f))->addProtrusion(point(0, 0, 0))->setRadius(3.0f);
  EXPECT_EQ(tied.getDensity(0, 0, 0, false), tied.getDensity(9, 9, 9, false));
  EXPECT_EQ(tied.getEmptiestPoint(), point(0, 0, 0));
}

// The density-weighted centre by its plain definition: every cell's compact
// kernels summed at every point of the box and one box of margin around it.
Vector3D<float> plainWeightedCenter(const Compartment& box) {
  Vector3D<float> weightedSum;
  float total = 0.0f;
  // Each axis covers three box lengths: for a width of 17, x runs from -17 to 33. The order of the
  // loops is part of the definition, since float sums depend on the order of their terms.
  for (int x = -box.getWidth(); x < 2 * box.getWidth(); ++x) {
    for (int y = -box.getLength(); y < 2 * box.getLength(); ++y) {
      for (int z = -box.getHeight(); z < 2 * box.getHeight(); ++z) {
        const float density = box.getDensity(x, y, z, true);
        total += density;
        weightedSum += point(x, y, z) * density;
      }
    }
  }
  // Avoids dividing by zero where no kernel reaches the region; the box's middle stands for the
  // centre then.
  if (total == 0.0f) return point(box.getWidth() / 2.0f, box.getLength() / 2.0f, box.getHeight() / 2.0f);
  return weightedSum / total;
}

// Any shortcut in getDensityWeightedCenter, such as passing over cells that cannot reach a point,
// must leave the order of the additions as it is. Otherwise the rounding differs and these exact
// comparisons fail.
TEST(Compartment, WeightedCenterOfCrowdedAndFarCellsIsThatOfEveryPoint) {
  struct Case {
    const char* what;
    std::function<void(Compartment&)> fill;
  };
  const Case cases[] = {
      {"crowded cells, some reaching out of the box, one carved by a negative protrusion",
       [](Compartment& box) {
         std::mt19937 random(87);
         std::uniform_real_distribution<float> place(-4.0f, 20.0f);
         std::uniform_int_distribution<int> quarters(-6, 24);
         for (int c = 0; c < 12; ++c) {
           Cell* cell = box.addCell(point(place(random), place(random), place(random) * 0.5f));
           for (int p = 0; p <= c % 3; ++p) {
             cell->addProtrusion(point(0.5f * p, -0.25f * p, 1.0f * p))->setRadius(quarters(random) / 4.0f);
           }
         }
       }},
      {"a cell beyond the margin and one too far away to be bounded",
       [](Compartment& box) {
         box.addCell(point(8, 8, 4))->addProtrusion(point(0, 0, 0))->setRadius(3.0f);
         // This source reaches from x = 55 to 65, past the last point at 33, so it must add
         // nothing.
         box.addCell(point(60, 8, 4))->addProtrusion(point(0, 0, 0))->setRadius(5.0f);
         // The source itself lands at (0, 2, 2), inside the box, although its cell is far off.
         // Floats near 4e7 lie 4 apart, so relative to the cell x = 1 rounds to the same place as
         // x = 0.
         box.addCell(point(4e7f, 0, 0))->addProtrusion(point(-4e7f, 2, 2))->setRadius(2.5f);
       }},
      {"a cell whose source spans the whole region", [](Compartment& box) {
         // The farthest point, (33, 29, 17), is about 43 away, well within the radius of 70, so
         // every point carries density.
         box.addCell(point(3, 2, 1))->addProtrusion(point(0, 0, 0))->setRadius(70.0f);
       }},
  };
  for (const Case& c : cases) {
    Compartment box(17, 15, 9);
    c.fill(box);
    const Vector3D<float> expected = plainWeightedCenter(box);
    const Vector3D<float> found = box.getDensityWeightedCenter();
    // The same sums in the same order: the same bits.
    EXPECT_EQ(found.x(), expected.x()) << c.what;
    EXPECT_EQ(found.y(), expected.y()) << c.what;
    EXPECT_EQ(found.z(), expected.z()) << c.what;
    // Guards the case itself: were the expected centre just the box's middle, the answer for no
    // density, the comparison would prove little.
    EXPECT_NE(expected, point(17 / 2.0f, 15 / 2.0f, 9 / 2.0f)) << c.what;
  }
}

TEST(Compartment, CenteringWithoutAnyDensityLeavesEveryCellWhereItIs) {
  Compartment empty(20, 20, 20);
  empty.centerCells();
  EXPECT_EQ(empty.getNumberOfCells(), 0);

  Compartment bare(20, 20, 20);
  Cell* cell = bare.addCell(point(3, 4, 5));
  cell->addRegion(point(0, 0, 0), 2.0f);  // regions and nuclei carry no density
  // With a total density of 0 the centre counts as the box's middle, which amounts to no shift at
  // all.
  bare.centerCells();
  EXPECT_EQ(cell->getPosition(), point(3, 4, 5));
}

TEST(Compartment, CopyAssignmentIsDeepAndKeepsEveryId) {
  Compartment original(12, 13, 14);
  original.setGridConstant(0.5f);
  Cell* cell = original.addCell(point(6, 6, 6));
  cell->setName("Keep");
  cell->addProtrusion(point(0, 0, 0));
  cell->addRegion(point(1, 0, 0), 2.0f)->setLabel("R");
  cell->addNucleus(point(0, 0, 0));

  Compartment copy(1, 1, 1);
  copy.addCell(point(0, 0, 0));  // replaced by the assignment
  copy = original;
  test::expectSameCompartment(original, copy);
  // The ids match but the objects must differ: each box owns its cells and each cell its sources,
  // so a shared pointer would be deleted twice.
  EXPECT_NE(copy.getCell(0), cell);
  EXPECT_NE(copy.getCell(0)->getProtrusions().front(), cell->getProtrusions().front());

  // A change to the copy must not reach the original, whose protrusion keeps the default radius of
  // 2.0.
  copy.getCell(0)->getProtrusions().front()->setRadius(5.0f);
  EXPECT_EQ(cell->getProtrusions().front()->getRadius(), 2.0f);
  copy = copy;  // self-assignment changes nothing
  EXPECT_EQ(copy.getNumberOfCells(), 1);

  const Compartment constructed(original);
  test::expectSameCompartment(original, constructed);
}

}  // namespace
}  // namespace tes
