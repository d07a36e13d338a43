/*
 * Checks how membrane elements find shared edges, keep their neighbour and contact lists, and
 * derive curvature from the elements around them. No grid is involved: the tests build elements by
 * hand and fill in just the polygon corners, positions or links that a calculation reads. Edge
 * tests rest on corners that point to the same grid vertex, and curvature tests on the neighbours
 * linked across opposite edges. Links are raw pointers between elements, so the elements of a test
 * have to live until its last check.
 */
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Tessura {
namespace {

// Squares given by the grid points of their corners, in corner order.
class SharedEdgeTest : public testing::Test {
 protected:
  // Corners count as shared when they point to the same entry of vertices; the coordinates are
  // zero throughout. The edge arrays need one slot per corner, with nullptr and -1 for an edge
  // that has no link yet.
  std::unique_ptr<MembraneElement> square(std::vector<int> points) {
    auto element = std::make_unique<MembraneElement>(nextId++, 1e-12);
    for (int p : points) element->polygon.corners.push_back({0, 0, 0, 0, 0, 0, &vertices[static_cast<std::size_t>(p)]});
    element->polygon.edgeNeighbours.assign(points.size(), nullptr);
    element->polygon.edgeIndexOnNeighbour.assign(points.size(), -1);
    return element;
  }

  // Corners keep pointers into this vector, so it must not grow once a square exists. Its 12
  // entries cover the indices 0 to 10 used below.
  std::vector<GridVertex> vertices = std::vector<GridVertex>(12);
  int nextId = 3;
};

TEST_F(SharedEdgeTest, EdgeIndicesFromSharedCorners) {
  // Edge i runs from corner i to the next one, and the last edge closes back to corner 0. For {0,
  // 1, 2, 3} and {2, 1, 6, 7} the shared corners 1 and 2 form edge 1 of the first square and edge
  // 0 of the second. An index of -1 means no shared edge.
  struct Case {
    std::vector<int> own;
    std::vector<int> other;
    int ownEdge;
    int otherEdge;
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, {3, 4, 5, 0}, 3, 3},   // corners 3 and 0: the closing edge
      {{0, 1, 2, 3}, {2, 1, 6, 7}, 1, 0},   // corners 1 and 2
      {{0, 1, 2, 3}, {8, 9, 1, 0}, 0, 2},   // the other walks the edge backwards
      {{0, 1, 2, 3}, {3, 8, 9, 10}, -1, -1} // one corner only
  };
  for (const Case& c : cases) {
    auto own = square(c.own);
    auto other = square(c.other);
    own->linkSharedEdge(other.get());
    own->addLateralNeighbourByCorners(other.get(), 1e-6, 1e-6);
    // A neighbour entry exists even when the squares touch at one corner only; its two edge
    // indices are then -1.
    const LateralNeighbour& link = own->lateralNeighbours.at(0);
    EXPECT_EQ(link.ownEdge, c.ownEdge);
    EXPECT_EQ(link.partnerEdge, c.otherEdge);
    EXPECT_DOUBLE_EQ(link.coupling, 1.0);
    if (c.ownEdge >= 0) {
      EXPECT_EQ(own->polygon.edgeNeighbours[static_cast<std::size_t>(c.ownEdge)], &other->polygon);
      EXPECT_EQ(own->polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(c.ownEdge)], c.otherEdge);
    }
  }
}

TEST_F(SharedEdgeTest, LinksAndNeighboursAreRemovedCompletely) {
  auto own = square({0, 1, 2, 3});
  auto other = square({2, 1, 6, 7});
  auto third = square({3, 2, 8, 9});
  own->linkSharedEdge(other.get());
  own->addLateralNeighbourByLink(other.get(), 2e-6, 1e-6);
  EXPECT_EQ(own->lateralNeighbours[0].ownEdge, 1);
  EXPECT_EQ(own->lateralNeighbours[0].partnerEdge, 0);
  own->addLateralNeighbour(third.get(), 1e-6, 1e-6, 2, 0);
  // The same neighbour now stands before and after the third one. A single removal has to take out
  // both entries and leave the third.
  own->addLateralNeighbourByCorners(other.get(), 2e-6, 1e-6);
  own->removeLateralNeighbour(other.get());
  ASSERT_EQ(own->lateralNeighbours.size(), 1u);
  EXPECT_EQ(own->lateralNeighbours[0].partner, third.get());
  own->removeEdgeLink(other.get());
  EXPECT_EQ(own->polygon.edgeNeighbours[1], nullptr);
  EXPECT_EQ(own->polygon.edgeIndexOnNeighbour[1], -1);
}

TEST(ContactTest, ClearContactsUnlinksBothSides) {
  MembraneElement a(3, 1e-12), b(4, 1e-12), c(5, 1e-12);
  a.addContact(&b, 3e-8);
  b.addContact(&a, 3e-8);
  a.addContact(&c, 3e-8);
  c.addContact(&a, 3e-8);
  // Removal is one-sided: b forgets a, but a still lists b. Clearing a must then cope with a
  // partner that no longer lists it, and must also take a off the list of c.
  b.removeContact(&a);
  EXPECT_FALSE(b.hasContactPartner(&a));
  EXPECT_TRUE(a.hasContactPartner(&b));
  a.clearContacts();
  EXPECT_TRUE(a.contactPartners.empty());
  EXPECT_TRUE(c.contactPartners.empty());
}

// An element between the neighbours across edges 0 and 2, inside a cube of
// edge 1e-6 whose centre sets the sign of the radius.
class CurvatureTest : public testing::Test {
 protected:
  // The back neighbour goes across edge 0 and the fore neighbour across edge 2, the pair that
  // direction 0 reads. A second call replaces the inner cube, so the element's pointer to it is
  // set anew each time.
  void place(tes::Vector3D<double> own, tes::Vector3D<double> back, tes::Vector3D<double> fore,
             tes::Vector3D<double> inside) {
    inner = std::make_unique<Cube>(1e-18, inside.x(), inside.y(), inside.z(), 10);
    inner->planeEdgeLengths = {1e-6, 1e-6, 1e-6};
    element.innerElement = inner.get();
    element.position = own;
    backNeighbour.position = back;
    foreNeighbour.position = fore;
    element.polygon.edgeNeighbours = {&backNeighbour.polygon, nullptr, &foreNeighbour.polygon, nullptr};
  }

  MembraneElement element{3, 1e-12};
  MembraneElement backNeighbour{4, 1e-12};
  MembraneElement foreNeighbour{5, 1e-12};
  std::unique_ptr<Cube> inner;
};

TEST_F(CurvatureTest, FlatMembraneKeepsStraightDistances) {
  place({0, 0, 0}, {-1e-6, 0, 0}, {1.5e-6, 0, 0}, {0, -5e-7, 0});
  element.computeCurvature(0);
  // A flat membrane has no finite radius, and 1e307 stands for that. The arcs are then the
  // straight distances, with the mean (1e-6 + 1.5e-6) / 2 = 1.25e-6.
  EXPECT_EQ(element.curvatureRadius[0], 1e307);
  EXPECT_DOUBLE_EQ(element.arcLengthBack[0], 1e-6);
  EXPECT_DOUBLE_EQ(element.arcLengthFore[0], 1.5e-6);
  EXPECT_DOUBLE_EQ(element.meanArcLength[0], 1.25e-6);
  EXPECT_DOUBLE_EQ(element.polygon.tangents[0].x(), 1.0);
}

TEST_F(CurvatureTest, CircleGivesRadiusSignAndArcs) {
  // Points on a circle of radius 2e-6 about the origin, 30 degrees apart.
  const double R = 2e-6;
  const double a = M_PI / 6;
  const tes::Vector3D<double> own(0, R, 0), back(-R * std::sin(a), R * std::cos(a), 0),
      fore(R * std::sin(a), R * std::cos(a), 0);
  // For side 1 the inner cube lies at y = 1.5e-6, nearer the centre than the element at 2e-6; for
  // side -1 it lies outside at 2.5e-6. The arc R x a is 1.047e-6 and the chord 1.035e-6, so the
  // tight bounds tell the two apart.
  for (double side : {1.0, -1.0}) {
    // The inner element towards the centre gives a positive radius.
    place(own, back, fore, {0, R - side * 5e-7, 0});
    element.computeCurvature(0);
    EXPECT_NEAR(element.curvatureRadius[0], side * R, 1e-18);
    EXPECT_NEAR(element.arcLengthBack[0], R * a, 1e-18);
    EXPECT_NEAR(element.arcLengthFore[0], R * a, 1e-18);
  }
}

TEST_F(CurvatureTest, DirectionAboveOneIsRefused) {
  place({0, 0, 0}, {-1e-6, 0, 0}, {1e-6, 0, 0}, {0, -5e-7, 0});
  // The capture has to exist before the call to catch its message. Both radii then still hold
  // their initial 0.
  tes::test::DiagnosticCapture said;
  element.computeCurvature(2);
  ASSERT_EQ(said.lines().size(), 1);
  EXPECT_TRUE(said.lines().first().endsWith(QStringLiteral(": direction 2 is not 0 or 1"))) << said.text().toStdString();
  EXPECT_EQ(element.curvatureRadius[0], 0.0);
  EXPECT_EQ(element.curvatureRadius[1], 0.0);
}

}  // namespace
}  // namespace Tessura
