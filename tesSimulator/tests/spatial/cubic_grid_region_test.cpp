/*
 * Builds cells and regions on small cubic grids and checks the membrane, ownership and flood fill
 * that result. Most cell tests go through one helper that turns grid indices into cubes and
 * constructs a cell, which lays membrane elements on its faces and, for a smoothing range above 0,
 * links their polygons and fits curved geometry. The expected lengths and areas follow from simple
 * shapes: a single cube, a flat slab and two touching cubes. The later tests cover the bookkeeping
 * between a region and its cubes, a diagnostic printout and the count of extracellular cubes
 * reachable through faces.
 */
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace Tessura {
namespace {

// The tolerances below are chosen against this edge length: 1e-15 is tiny beside a length of 1e-6,
// and 1e-24 beside a face area of 1e-12.
constexpr double h = 1e-6;
const double kPi = std::acos(-1.0);

// A cell of the given grid cubes (null-terminated on the way in).
CubicGridCell* makeCell(CubicGrid& grid, const std::vector<std::array<int, 3>>& at, int range,
                        const QString& name = QStringLiteral("cell")) {
  std::vector<Cube*> cubes;
  for (const auto& i : at) cubes.push_back(grid.getCube(i[0], i[1], i[2]));
  // The constructor is given no count, so the null pointer marks the end of the list. With no
  // indices it is the sole entry and the cell is empty.
  cubes.push_back(nullptr);
  return new CubicGridCell(name, QStringLiteral("CellType1"), QStringLiteral("Membrane1"), &grid, cubes.data(), 1,
                           range);
}

// A set counts a partner once even if it is met across two edges, so a size of 4 means four
// different neighbours. Edges without a link are skipped, which leaves the set empty for an
// unlinked polygon.
std::set<const MembraneElement*> edgePartners(const MembraneElement* element) {
  std::set<const MembraneElement*> partners;
  for (const MembranePolygon* p : element->polygon.edgeNeighbours)
    if (p != nullptr) partners.insert(p->owner);
  return partners;
}

TEST(CubicGridCellTest, OneCubeCellGetsSixLinkedElements) {
  for (int range : {1, 2, 8}) {  // a walk on one cube closes at once: every range fits like range 1
    SCOPED_TRACE(range);
    CubicGrid grid(h, 3, 3, 3);
    grid.center();
    CubicGridCell* cell = makeCell(grid, {{1, 1, 1}}, range);
    Cube* cube = grid.getCube(1, 1, 1);
    ASSERT_EQ(cell->membrane->elementList().size(), 6u);
    EXPECT_EQ(cell->membraneElements.size(), 6u);
    EXPECT_EQ(cell->typeName, "CellType1");
    EXPECT_EQ(cell->membrane->name(), "Membrane1");
    EXPECT_DOUBLE_EQ(cell->membrane->totalArea, 6 * h * h);  // the refit leaves the total alone
    for (int side = 0; side < kCubeSides; ++side) {
      SCOPED_TRACE(side);
      const MembraneElement* element = cube->membraneElementAt(side);
      ASSERT_NE(element, nullptr);
      EXPECT_EQ(element->innerElement, cube);
      EXPECT_EQ(element->outerElement, cube->neighbourCubes[static_cast<std::size_t>(side)]);
      // Linked to the four faces of the same cube across its convex edges.
      std::set<const MembraneElement*> expected;
      // Leaving out the face itself and the opposite one, which shares no edge with it, leaves
      // four of the six sides.
      for (int k = 0; k < kCubeSides; ++k)
        if (k != side && k != oppositeSide(side)) expected.insert(cube->membraneElementAt(k));
      EXPECT_EQ(edgePartners(element), expected);
      for (int e = 0; e < 4; ++e) {
        const MembranePolygon* other = element->polygon.edgeNeighbours[static_cast<std::size_t>(e)];
        // Links have to be mutual: the stored index names the edge on the neighbour that leads
        // back to this polygon, so following a link there and back must end where it began.
        const int back = element->polygon.edgeIndexOnNeighbour[static_cast<std::size_t>(e)];
        EXPECT_EQ(other->edgeNeighbours[static_cast<std::size_t>(back)], &element->polygon);
      }
      // The circle through three face centres of a cube: radius h/2, quarter arcs.
      for (int b = 0; b < 2; ++b) {
        // The centres of a face and of its two neighbours on opposite sides each lie h/2 from the
        // cube's centre, which gives the radius. Neighbouring centres are a quarter turn apart, so
        // each arc is (pi/2) * (h/2) = pi * h / 4, about 0.785 h.
        EXPECT_NEAR(element->curvatureRadius[static_cast<std::size_t>(b)], h / 2, 1e-15);
        EXPECT_NEAR(element->arcLengthBack[static_cast<std::size_t>(b)], kPi * h / 4, 1e-15);
        EXPECT_NEAR(element->arcLengthFore[static_cast<std::size_t>(b)], kPi * h / 4, 1e-15);
      }
      // The fitted area is the product of the arc lengths in the two directions, 0.785 h * 0.785
      // h, or about 0.617 of the flat face. The flat area h * h is kept in previousArea.
      EXPECT_NEAR(element->area, (kPi * h / 4) * (kPi * h / 4), 1e-24);
      EXPECT_NEAR(element->area / (h * h), 0.617, 1e-3);
      EXPECT_DOUBLE_EQ(element->previousArea, h * h);
      ASSERT_EQ(element->lateralNeighbours.size(), 4u);
      for (const LateralNeighbour& n : element->lateralNeighbours) {
        EXPECT_NEAR(n.distance, kPi * h / 4, 1e-15);
        EXPECT_NEAR(n.coupling, 1.0, 1e-9);
        EXPECT_GE(n.ownEdge, 0);
      }
      const tes::Vector3D<double>& normal = element->polygon.normal;
      EXPECT_NEAR(normal.norm(), 1.0, 1e-12);
    }
  }
}

TEST(CubicGridCellTest, LinkedNormalsPointOutOfTheCell) {
  CubicGrid grid(h, 4, 4, 4);
  CubicGridCell* cell = makeCell(grid, {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {1, 1, 2}}, 2);
  ASSERT_EQ(cell->membrane->elementList().size(), 18u);  // 4 x 6 faces, 3 shared pairs
  for (const MembraneElement* element : cell->membrane->elementList()) {
    EXPECT_EQ(edgePartners(element).size(), 4u);
    // The vector runs from the element to the centre of its inner cube, so it points into the
    // cell. A normal that points outwards gives a product that isn't positive.
    EXPECT_LE(element->polygon.normal.dot(element->innerElement->getPosition() - element->position), 0.0);
  }
}

TEST(CubicGridCellTest, FacetedOneCubeCellKeepsItsFaces) {
  CubicGrid grid(h, 3, 3, 3);
  // With range 0 the polygons stay unlinked and the faces flat, yet each element still gets its
  // four lateral neighbours for diffusion.
  CubicGridCell* cell = makeCell(grid, {{1, 1, 1}}, 0);
  ASSERT_EQ(cell->membrane->elementList().size(), 6u);
  for (const MembraneElement* element : cell->membrane->elementList()) {
    EXPECT_TRUE(edgePartners(element).empty());
    EXPECT_DOUBLE_EQ(element->area, h * h);
    ASSERT_EQ(element->lateralNeighbours.size(), 4u);
    for (const LateralNeighbour& n : element->lateralNeighbours) {
      // The centres of two adjacent faces differ by h/2 along two axes, so the distance is
      // sqrt(h*h/4 + h*h/4), about 0.707 h. The coupling, edge length over distance, is then about
      // 1.414, where the smoothed cube has 1.
      EXPECT_NEAR(n.distance, h / std::sqrt(2.0), 1e-15);  // face centre to face centre
      EXPECT_NEAR(n.coupling, h / n.distance, 1e-9);
      EXPECT_GE(n.ownEdge, 0);
    }
  }
}

TEST(CubicGridCellTest, FlatStretchGetsStraightDistances) {
  // A 7 x 7 x 1 slab: the walks from the middle of its top face stay flat.
  CubicGrid grid(h, 9, 9, 3);
  std::vector<std::array<int, 3>> slab;
  for (int y = 1; y <= 7; ++y)
    for (int x = 1; x <= 7; ++x) slab.push_back({x, y, 1});
  CubicGridCell* cell = makeCell(grid, slab, 2);
  // The slab has 49 faces on top, 49 below and 7 along each of its four rims, 126 in all.
  EXPECT_EQ(cell->membrane->elementList().size(), 2u * 49 + 4u * 7);
  // The middle cube has three more cubes on each side before the rim, so a walk of range 2 doesn't
  // reach an edge.
  const MembraneElement* middle = grid.getCube(4, 4, 1)->membraneElementAt(2);
  ASSERT_NE(middle, nullptr);
  for (int b = 0; b < 2; ++b) {
    // A straight walk has no finite circle, and the fit is expected to give exactly this large
    // radius. The lengths are computed, so they get a tolerance.
    EXPECT_EQ(middle->curvatureRadius[static_cast<std::size_t>(b)], 1e307);
    EXPECT_NEAR(middle->meanArcLength[static_cast<std::size_t>(b)], h, 1e-18);
  }
  EXPECT_NEAR(middle->area, h * h, 1e-24);
  for (int e = 0; e < 4; ++e) {
    EXPECT_NEAR(middle->averagedEdgeLength[static_cast<std::size_t>(e)], h, 1e-18);
    EXPECT_NEAR(middle->averagedCentreDistance[static_cast<std::size_t>(e)], h, 1e-18);
  }
  EXPECT_NEAR(std::fabs(middle->polygon.normal.z()), 1.0, 1e-12);
  EXPECT_GT(middle->polygon.normal.z(), 0.0);  // away from the cell
}

TEST(CubicGridCellTest, FittingWithSmoothingZeroChangesNothing) {
  CubicGrid grid(h, 3, 3, 3);
  CubicGridCell* cell = makeCell(grid, {{1, 1, 1}, {1, 1, 0}}, 2);
  // These values can't come from a fit, since real areas here are near 1e-12. If any of them is
  // gone afterwards, the geometry has been written.
  for (MembraneElement* element : cell->membrane->elementList()) {
    element->area = 7.0;
    element->previousArea = 5.0;
    element->curvatureRadius = {1.0, 2.0};
    element->averagedEdgeLength.fill(3.0);
  }
  // The cell was built with range 2 and so has linked polygons; the range is set to 0 only now, to
  // show that the fit checks it on each call.
  cell->smoothingRange = 0;
  cell->fitMembraneGeometry();
  for (const MembraneElement* element : cell->membrane->elementList()) {
    EXPECT_EQ(element->area, 7.0);
    EXPECT_EQ(element->previousArea, 5.0);
    EXPECT_EQ(element->curvatureRadius[1], 2.0);
    EXPECT_EQ(element->averagedEdgeLength[3], 3.0);
  }
}

TEST(CubicGridCellTest, BorderCellAndCellsFaceToFace) {
  CubicGrid grid(h, 2, 1, 1);
  CubicGridCell* left = makeCell(grid, {{0, 0, 0}}, 1, QStringLiteral("left"));
  CubicGridCell* right = makeCell(grid, {{1, 0, 0}}, 1, QStringLiteral("right"));
  // Every face of a border cube carries membrane, border faces included.
  EXPECT_EQ(left->membrane->elementList().size(), 6u);
  EXPECT_EQ(right->membrane->elementList().size(), 6u);
  // The shared face carries two elements, one for each cell: side 0 of the left cube and side 1 of
  // the right one. They are contact partners, and the left one has the layer between them as its
  // outer element, not the other cube.
  const VolumeInterface* shared = grid.getCube(0, 0, 0)->interfaceAt(0);
  MembraneElement* a = grid.getCube(0, 0, 0)->membraneElementAt(0);
  MembraneElement* b = grid.getCube(1, 0, 0)->membraneElementAt(1);
  EXPECT_EQ(shared->side1Membrane, a);
  EXPECT_EQ(shared->side2Membrane, b);
  EXPECT_TRUE(a->hasContactPartner(b));
  EXPECT_TRUE(b->hasContactPartner(a));
  EXPECT_EQ(a->outerElement, shared->layerElement());
  EXPECT_EQ(grid.getCube(0, 0, 0)->membraneElementAt(1)->outerElement,
            grid.getCube(0, 0, 0)->interfaceAt(1)->layerElement());
  testing::internal::CaptureStdout();
  // The check reports what it finds on standard output, so an empty capture is the condition for
  // passing.
  grid.checkDiffusionLinks();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(CubicGridCellTest, CentreIsTheMeanGridIndexAndEmptyCellsKeepIt) {
  CubicGrid grid(h, 3, 1, 1);
  CubicGridCell* cell = makeCell(grid, {{0, 0, 0}, {2, 0, 0}}, 1);
  // The mean of the indices 0 and 2 along x is 1, a cube that isn't part of the cell.
  EXPECT_EQ(cell->centre, tes::Vector3D<float>(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(cell->relaxedVolume, 1);
  EXPECT_DOUBLE_EQ(cell->coherenceScale, 3.0e6);

  CubicGridCell* empty = makeCell(grid, {}, 2, QStringLiteral("empty"));
  EXPECT_TRUE(empty->membrane->elementList().empty());
  EXPECT_EQ(empty->centre, tes::Vector3D<float>(0.0f, 0.0f, 0.0f));
  // Dividing a sum of zero by a count of zero would give NaN, so a cell without cubes has to keep
  // its starting centre.
  EXPECT_FALSE(std::isnan(empty->centre.x()));
  // A null list pointer is accepted as well as a list that holds just the end mark; both give a
  // cell without cubes.
  auto* noList = new CubicGridCell(QStringLiteral("none"), QStringLiteral("CellType1"), QStringLiteral("Membrane1"),
                                   &grid, nullptr, 1, 1);
  EXPECT_TRUE(noList->volumeElements.empty());
  // Three cells are made in this test, so the count of 4 includes one region that it didn't
  // create. The cells are never deleted here.
  EXPECT_EQ(grid.regions().size(), 4u);  // the grid owns every cell
}

TEST(CubicGridRegionTest, AddRemoveAndClaimCubes) {
  CubicGrid grid(h, 2, 1, 1);
  CubicGridRegion* region = grid.createRegion(QStringLiteral("r"));
  EXPECT_EQ(region->smoothingRange, 2);
  Cube* cube = grid.getCube(0, 0, 0);
  region->addCube(cube);
  // The capture starts after the first, valid addition, so the one expected line belongs to the
  // repeated call. That call must leave a single entry in the list.
  tes::test::DiagnosticCapture said;
  region->addCube(cube);
  EXPECT_EQ(said.lines(), QStringList{"attempt to add already listed volume element to spatial region."});
  EXPECT_EQ(region->volumeElements.size(), 1u);
  region->claimCubes();
  EXPECT_EQ(cube->ownerCell, region);
  // A cube added after the claim belongs to the region at once, without a second call to
  // claimCubes.
  region->addCube(grid.getCube(1, 0, 0));
  EXPECT_EQ(grid.getCube(1, 0, 0)->ownerCell, region);
  EXPECT_TRUE(region->listsElement(cube));
  // Removal has to undo three things together: the region's list entry, the cube's own record of
  // the region and its owner.
  region->removeCube(cube);
  EXPECT_FALSE(region->listsElement(cube));
  EXPECT_FALSE(cube->isInRegion(region));
  EXPECT_EQ(cube->ownerCell, nullptr);
}

TEST(CubicGridRegionTest, NeighbourhoodPrintout) {
  CubicGrid grid(h, 2, 2, 1);
  CubicGridRegion* region = grid.createRegion(QStringLiteral("r"));
  region->addCube(grid.getCube(1, 0, 0));
  tes::test::DiagnosticCapture said;
  testing::internal::CaptureStdout();
  CubicGridRegion::printNeighbourhood(region, grid.getCube(0, 0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // x = -1 gives nothing but line ends; x = 0: y = 0, 1; x = 1: y = 0 in the region.
  EXPECT_EQ(said.lines(), QStringList{"\n\n\n\n\nO\nO\n\n\nX\nO\n\n"});
}

TEST(FloodFillTest, ExtracellularPiecesThroughFaces) {
  struct Case {
    const char* name;
    // The fill starts at (0,0,0) and spreads through shared faces. In the touching case it goes on
    // to (1,0,0), (2,0,0) and (2,1,0), which makes 4. A cube at (1,1,0) shares just an edge with
    // the start and isn't reached, and in the pocket case (0,1,0) is reached but (2,2,0) isn't,
    // which makes 2.
    std::vector<std::array<int, 3>> extracellular;
    int expected;
  };
  // 3 x 3 x 1 grid; (0,0,0) is counted whatever region it lies in.
  const Case cases[] = {
      {"none", {}, 1},
      {"all", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}}, 9},
      {"start outside, touching", {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}}, 4},
      {"edge contact only", {{1, 1, 0}, {2, 2, 0}}, 1},
      {"separate pocket", {{0, 1, 0}, {2, 2, 0}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubicGrid grid(h, 3, 3, 1);
    SpatialRegion* outside = grid.createRegion(QStringLiteral("ExtraCellular"));
    for (const auto& i : c.extracellular) outside->addVolumeElement(grid.getCube(i[0], i[1], i[2]));
    // The second round runs on cubes that are still marked from the first. It must give the same
    // count, so old marks may neither block the fill nor add to it.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(grid.floodFillExtraCellular(), c.expected);
      int visited = 0;
      for (const Cube* cube : grid.cubes()) visited += cube->visited;
      EXPECT_EQ(visited, c.expected);
      EXPECT_TRUE(grid.getCube(0, 0, 0)->visited);
    }
  }
}

}  // namespace
}  // namespace Tessura
