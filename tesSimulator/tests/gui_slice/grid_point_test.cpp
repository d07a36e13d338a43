// The grid point graph: values padded to the value count, open faces, links
// that never outlive a point.
#include "tesSimulator/gui/slice/grid_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Tessura {
namespace {

// Exercises grid points through their value storage, open-face lookup, null handling, link
// bookkeeping and copying. The tests that depend on how many values a point holds share this
// fixture, because that count is static and outlasts a single test. The graph tests build small
// neighbourhoods by hand and then read the link arrays and change counters directly. Links are
// plain pointers and a dying point unlinks itself at its neighbours, so the lifetime of linked
// points matters to the outcome.
class GridPointValues : public ::testing::Test {
 protected:
  // Restores the count that the padding test starts from; without it the 4 set there would carry
  // over into later tests.
  void TearDown() override { GridPoint::setValueCount(8); }
};

TEST_F(GridPointValues, NewPointFromCoordinates) {
  GridPoint p(1, 2, 3);
  EXPECT_TRUE(p.inside);
  EXPECT_EQ(p.index, -1);
  EXPECT_TRUE(p.values.empty());
  EXPECT_EQ(p.getValue(2), 0.0);
  EXPECT_EQ(GridPoint(1, 2, 3, 5).index, 5);
  EXPECT_EQ(GridPoint(1, 2, 3, 0.5).weight, 0.5);
  EXPECT_FALSE(GridPoint().inside);
  GridPoint q(0, 0, 0, false, true);
  EXPECT_FALSE(q.inside);
  EXPECT_TRUE(q.onBoundary);
}

TEST_F(GridPointValues, SetValuePadsToTheValueCount) {
  GridPoint p(0, 0, 0);
  // The first write to an empty vector pads it to all 8 entries, not just to index 3, and fills
  // the others with 0.
  p.setValue(3, 1.5);
  EXPECT_EQ(p.values, (std::vector<double>{0, 0, 0, 1.5, 0, 0, 0, 0}));
  p.setValue(7, 2.0);
  EXPECT_EQ(p.getValue(7), 2.0);
  p.setValue(8, 9.0);  // beyond both the length and the count
  EXPECT_EQ(p.values.size(), 8u);
  EXPECT_EQ(p.getValue(8), 0.0);

  GridPoint::setValueCount(4);
  GridPoint fresh(0, 0, 0);
  // Index 5 is past both the length 0 and the count 4, so the write is dropped before any padding
  // takes place.
  fresh.setValue(5, 3.0);
  EXPECT_TRUE(fresh.values.empty());
  EXPECT_EQ(fresh.getValue(5), 0.0);
  fresh.setValue(1, 3.0);
  EXPECT_EQ(fresh.values, (std::vector<double>{0, 3.0, 0, 0}));
  // A vector already longer than the new count keeps its entries writable.
  p.setValue(6, 4.0);
  EXPECT_EQ(p.getValue(6), 4.0);
}

// A point with all six face neighbours; `openFaces` lists faces whose
// neighbour is missing (even) or outside the shape (odd position in the list).
struct OpenFaceCase {
  std::vector<int> openFaces;
  // Pairs a counter k with the face expected for it. k wraps around the list of open faces: with
  // faces 1 and 4 open, k = 5 gives 5 % 2 = 1, hence face 4. With no open face the answer is 7 for
  // either k.
  std::vector<std::pair<int, int>> kAndFace;
};

TEST(GridPointGraph, OpenFaces) {
  const OpenFaceCase cases[] = {
      {{}, {{0, 7}, {3, 7}}},
      {{1, 4}, {{0, 1}, {1, 4}, {2, 1}, {5, 4}}},
      {{0, 1, 2, 3, 4, 5}, {{0, 0}, {5, 5}, {6, 0}, {13, 1}}},
      {{5}, {{0, 5}, {9, 5}}},
  };
  for (const OpenFaceCase& c : cases) {
    std::vector<std::unique_ptr<GridPoint>> around;  // outlives the centre, which unlinks itself
    GridPoint centre(0, 0, 0);
    bool missing = true;
    for (int face = 0; face < 6; ++face) {
      const bool open = std::find(c.openFaces.begin(), c.openFaces.end(), face) != c.openFaces.end();
      // Covers both ways of being open within one case. For {1, 4}, face 1 gets no neighbour,
      // while face 4 gets a neighbour created with inside = false.
      if (open && missing) {
        missing = false;  // alternate: this open face has no neighbour at all
        continue;
      }
      around.push_back(std::make_unique<GridPoint>(face, 0, 0, !open, false));
      if (open) missing = true;
      centre.setFaceNeighbour(around.back().get(), face);
    }
    for (auto [k, face] : c.kAndFace) EXPECT_EQ(GridPoint::getOpenFace(&centre, k), face) << "k=" << k;
  }
  // A null point answers 0, which differs from the 7 of a real point without open faces.
  EXPECT_EQ(GridPoint::getOpenFace(nullptr, 0), 0);
}

TEST(GridPointGraph, NullPointAnswersZero) {
  const GridPoint* none = nullptr;
  EXPECT_EQ(GridPoint::getX(none), 0);
  EXPECT_EQ(GridPoint::getIndex(none), 0);
  EXPECT_FALSE(GridPoint::isInside(none));
  EXPECT_EQ(GridPoint::getFaceNeighbour(none, 0), nullptr);
  EXPECT_EQ(GridPoint::countFaceNeighbours(none), 0);
  // Writes to a null point have nothing to check afterwards; returning without a crash is the
  // expectation.
  GridPoint::setX(nullptr, 3);
  GridPoint::incrementCounter(nullptr);
  GridPoint p(0, 0, 0);
  // A missing neighbour has index -1, whereas a null point has index 0.
  EXPECT_EQ(p.getFaceNeighbourIndex(2), -1);
  // A negative index leaves the point at -1, the value of a point without an index.
  GridPoint::setIndex(&p, -3);
  EXPECT_EQ(p.index, -1);
  GridPoint::setIndex(&p, 4);
  EXPECT_EQ(GridPoint::getIndex(&p), 4);
}

TEST(GridPointGraph, FaceLinksOutsideTheSixFacesChangeNothing) {
  GridPoint p(0, 0, 0);
  GridPoint q(1, 0, 0, 9);
  // Faces run from 0 to 5, so 6 and -1 are rejected. The null neighbour at the valid face 1 was
  // already null and therefore does not count as a change either.
  p.setFaceNeighbour(&q, 6);
  p.setFaceNeighbour(&q, -1);
  p.setFaceNeighbour(nullptr, 1);
  EXPECT_EQ(p.faceLinkChanges, 0);
  EXPECT_EQ(GridPoint::countFaceNeighbours(&p), 0);
  p.setFaceNeighbour(&q, 1);
  EXPECT_EQ(p.faceLinkChanges, 1);
  EXPECT_EQ(p.getFaceNeighbourIndex(1), 9);
  // Only one of the six faces is linked, which is enough to make this a boundary point.
  GridPoint::updateBoundaryFlag(&p);
  EXPECT_TRUE(p.onBoundary);
}

TEST(GridPointGraph, DeletingAPointUnlinksIt) {
  GridPoint left(-1, 0, 0), right(1, 0, 0), corner(1, 1, 1);
  auto middle = std::make_unique<GridPoint>(0, 0, 0);
  // Each link is set from both ends, so the neighbours hold pointers to the middle point that its
  // destructor has to clear.
  middle->setFaceNeighbour(&left, 2);
  left.setFaceNeighbour(middle.get(), 0);
  middle->setFaceNeighbour(&right, 0);
  right.setFaceNeighbour(middle.get(), 2);
  middle->setNeighbour(&corner, 26);
  corner.setNeighbour(middle.get(), 0);
  // Slot 13 is the centre of the 27 slots 0 to 26. The self link counts in countNeighbours (corner
  // + self = 2) but not in countNeighboursExceptSelf.
  middle->setNeighbour(middle.get(), 13);
  EXPECT_EQ(middle->countNeighbours(), 2);
  EXPECT_EQ(middle->countNeighboursExceptSelf(), 1);
  // Taken after the links are made, so that the difference shows the destructor's unlinking as
  // exactly one change.
  const int changesBefore = left.faceLinkChanges;
  middle.reset();
  EXPECT_EQ(left.faceNeighbour[0], nullptr);
  EXPECT_EQ(right.faceNeighbour[2], nullptr);
  EXPECT_EQ(corner.neighbour[0], nullptr);
  EXPECT_EQ(left.faceLinkChanges, changesBefore + 1);
}

TEST(GridPointGraph, CopyFromRegistersAtTheCopiedNeighbours) {
  GridPoint above(2, 3, 5);  // neighbours first: they outlive the points that link them
  GridPoint corner(0, 0, 0);
  GridPoint original(2, 3, 4, 7);
  original.setFaceNeighbour(&above, 4);
  original.setNeighbour(&corner, 0);
  original.setValue(0, 1.0);
  original.marked = true;
  original.tag = 5;
  GridPoint copy;
  // Both points are marked beforehand, so a false flag afterwards shows that copyFrom clears it
  // instead of copying it or leaving it alone.
  copy.marked = true;
  copy.copyFrom(original);
  EXPECT_TRUE(copy.equals(2, 3, 4));
  EXPECT_TRUE(copy.equals(original));
  EXPECT_EQ(copy.index, 7);
  EXPECT_FALSE(copy.marked);
  EXPECT_EQ(copy.faceNeighbour[4], &above);
  // Nobody linked the upper point back by hand: copying face link 4 also registers the copy at the
  // opposite face 5.
  EXPECT_EQ(above.faceNeighbour[5], &copy);
  // The 27-slot links, the values and the tag stay behind; position, index and face links are
  // taken over.
  EXPECT_EQ(copy.neighbour[0], nullptr);
  EXPECT_TRUE(copy.values.empty());
  EXPECT_EQ(copy.tag, 0);
}

}  // namespace
}  // namespace Tessura
