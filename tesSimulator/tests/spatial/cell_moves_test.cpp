/*
 * Checks how a cell made of grid cubes gains and loses cubes, from single admissibility questions
 * up to whole update runs. The grid gets its network and Potts parameters first where a test needs
 * them, then makeCell places the cell, and only then do moves run. Single moves are called
 * directly to pin down where membrane and volume amounts go; later tests let energies and random
 * draws choose the moves. After moves that change the shape, expectClosedMembrane is the common
 * check that the membrane still fits the cubes. Random sources have fixed seeds, so a failure can
 * be repeated.
 */
#include "common/random_source.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/simulation/potts_parameters.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tests/support/membrane_network.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace Tessura {
namespace {

// Edge length handed to every grid here; h * h is the area the growth test expects of a new
// membrane element that has not been fitted.
constexpr double h = 1e-6;
// Potts updates of the volume test, and how far from the relaxed volume a
// cell may still be after them.
constexpr int kVolumeSteps = 40;
constexpr int kVolumeBand = 3;
using Cubes = std::vector<std::array<int, 3>>;

// Coordinates count from 0, so in a grid of five cubes per axis 0 and 4 lie on the border. An
// empty list is allowed and gives a cell without cubes.
CubicGridCell* makeCell(CubicGrid& grid, const Cubes& at, int relaxedVolume = 1) {
  std::vector<Cube*> cubes;
  for (const auto& i : at) cubes.push_back(grid.getCube(i[0], i[1], i[2]));
  // The constructor gets a bare pointer and no length, so the null entry marks the end. With an
  // empty list it is the only entry, and data() still points at something readable.
  cubes.push_back(nullptr);
  auto* cell = new CubicGridCell(QStringLiteral("cell"), QStringLiteral("CellType1"), QStringLiteral("Membrane1"),
                                 &grid, cubes.data(), relaxedVolume, 1);
  // Claiming is a step of its own after construction; every test looks at cubes and membrane only
  // once it is done.
  cell->claimCubes();
  return cell;
}

// Every face of the cell's cubes towards a cube outside it (or the border)
// carries exactly one element of its membrane, and nothing else does.
void expectClosedMembrane(const CubicGridCell& cell) {
  std::size_t faces = 0;
  for (const VolumeElement* element : cell.volumeElements) {
    const auto* cube = static_cast<const Cube*>(element);
    for (int s = 0; s < kCubeSides; ++s) {
      // Null beyond the grid border. Such a face still needs a membrane element, just like a face
      // towards a cube outside the cell.
      const Cube* across = cube->neighbourCubes[static_cast<std::size_t>(s)];
      const bool boundary = across == nullptr || !across->isInRegion(&cell);
      const MembraneElement* e = cube->membraneElementAt(s);
      // Both directions are checked at once: a boundary face without an element fails, and so does
      // an element of this membrane left on an inner face. The null test must come first, as most
      // inner faces may carry no element at all.
      EXPECT_EQ(boundary, e != nullptr && e->isInMembrane(cell.membrane.get()));
      if (boundary) ++faces;
    }
  }
  // The loop sees only faces of cubes the cell still has. Comparing the sizes also catches surplus
  // elements, such as one left behind on a released cube. Two adjoining cubes give 2 * 6 - 2 = 10.
  EXPECT_EQ(cell.membrane->elementList().size(), faces);
  EXPECT_EQ(cell.membraneElements.size(), faces);
}

// A fixed cube is one the cell may not give up. The middle of a row would split the cell, and the
// corner of an L would leave two cubes touching only along an edge. In a block of four each cube
// can go, since an L remains. In a pair both are fixed, so a cell of two cubes cannot shrink.
TEST(CubeMoveAdmissibilityTest, FixedCubesOfSmallShapes) {
  struct Case {
    const char* name;
    Cubes cells;
    // One entry per cube, in the order of cells.
    std::vector<bool> fixed;
  };
  const std::vector<Case> cases = {
      {"one cube", {{2, 2, 2}}, {true}},
      {"two cubes", {{2, 2, 2}, {3, 2, 2}}, {true, true}},
      {"row of three", {{1, 2, 2}, {2, 2, 2}, {3, 2, 2}}, {false, true, false}},
      {"L of three", {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}}, {true, false, false}},
      {"2x2x1 block", {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {3, 3, 2}}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubicGrid grid(h, 5, 5, 5);
    CubicGridCell* cell = makeCell(grid, c.cells);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(cell->isCubeFixed(grid.getCube(c.cells[i][0], c.cells[i][1], c.cells[i][2])), c.fixed[i]);
    }
  }
}

TEST(CubeMoveAdmissibilityTest, GrowthCases) {
  struct Case {
    const char* name;
    Cubes cells;
    std::array<int, 3> from;
    // Side 0 leads to the next higher x, side 1 to the next lower x and side 5 to the next higher
    // y.
    int side;
    bool allowed;
    // Expected change of the Euler characteristic. Closing the ring turns a sphere-like surface
    // (2) into a torus-like one (0), hence -2. The edge contact and the border have 0 and are
    // refused all the same, so this number alone does not decide a move.
    int euler;
  };
  const std::vector<Case> cases = {
      {"one cube outwards", {{2, 2, 2}}, {2, 2, 2}, 0, true, 0},
      {"notch of an L", {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}}, {2, 3, 2}, 0, true, 0},
      {"notch of a U", {{1, 2, 2}, {1, 3, 2}, {2, 2, 2}, {3, 2, 2}, {3, 3, 2}}, {1, 3, 2}, 0, true, 0},
      // (2,4,2) bridges the tips of a U: the ring closes around (2,3,2).
      {"ring closure", {{1, 2, 2}, {1, 3, 2}, {1, 4, 2}, {2, 2, 2}, {3, 2, 2}, {3, 3, 2}, {3, 4, 2}}, {1, 4, 2}, 0,
       false, -2},
      // (2,3,2) would touch (3,3,1) only along an edge.
      {"edge contact", {{2, 2, 2}, {3, 2, 2}, {3, 2, 3}, {3, 2, 1}, {3, 3, 1}}, {2, 2, 2}, 5, false, 0},
      {"grid border", {{0, 2, 2}}, {0, 2, 2}, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubicGrid grid(h, 5, 5, 5);
    CubicGridCell* cell = makeCell(grid, c.cells);
    Cube* from = grid.getCube(c.from[0], c.from[1], c.from[2]);
    bool contact = false;
    EXPECT_EQ(cell->eulerChangeOnGrowth(c.side, from), c.euler);
    EXPECT_EQ(cell->canGrowInto(c.side, from, &contact), c.allowed);
    // Contact means touching another cell. There is only one cell here, so a refusal must not set
    // it either.
    EXPECT_FALSE(contact);
  }
}

TEST(CubeMoveAdmissibilityTest, ContactIsReportedEvenWhenRefused) {
  CubicGrid grid(h, 6, 5, 5);
  CubicGridCell* a = makeCell(grid, {{1, 2, 2}});
  CubicGridCell* pair = makeCell(grid, {{2, 2, 2}, {3, 2, 2}});
  bool contact = false;
  // The pair's cube is fixed: it may not give it up.
  EXPECT_FALSE(a->canGrowInto(0, grid.getCube(1, 2, 2), &contact));
  EXPECT_TRUE(contact);
  CubicGridCell* row = makeCell(grid, {{2, 3, 2}, {3, 3, 2}, {4, 3, 2}});
  CubicGridCell* b = makeCell(grid, {{1, 3, 2}});
  // Still true from the first question; without the reset the last expectation would pass on the
  // old value.
  contact = false;
  EXPECT_TRUE(b->canGrowInto(0, grid.getCube(1, 3, 2), &contact));  // an end cube of a row may go
  EXPECT_TRUE(contact);
  (void)pair;
  (void)row;
}

// Receptor on every element of a one-cube cell; the cell grows by one cube.
struct GrowthScene {
  explicit GrowthScene(int type) {
    grid.setReactionNetwork(net.network.get());
    parameters.theRedistributionType = type;
    grid.pottsParameters = &parameters;
    cell = makeCell(grid, {{2, 2, 2}});
    old = grid.getCube(2, 2, 2);
    // Six equal concentrations make the expected shares simple multiples of one value, even though
    // the areas need not be equal.
    for (MembraneElement* e : cell->membrane->elementList()) e->setMoleculeComplexConc(net.receptor, 1e-9);
    before = amount();
  }
  // Sums concentration times area, because concentrations alone are not conserved when elements
  // differ in area or are replaced.
  double amount() const {
    double sum = 0.0;
    for (const MembraneElement* e : cell->membrane->elementList())
      sum += e->getMoleculeComplexConc(net.receptor) * e->area;
    return sum;
  }
  // Declared before the grid that points at its network, so it is destroyed after the grid.
  test::MembraneNetwork net;
  CubicGrid grid{h, 5, 5, 5};
  PottsParameters parameters;
  CubicGridCell* cell = nullptr;
  Cube* old = nullptr;
  double before = 0.0;
};

TEST(CubeTransferTest, OneCubeCellGrowsWithDocumentedShares) {
  GrowthScene scene(NextNeighbors);
  const double c = 1e-9;
  // Must be read before the move: growInto removes this element, and its amount depends on this
  // area rather than on h * h.
  const double a0 = scene.old->membraneElementAt(0)->area;  // fitted area of the removed element
  Cube* target = scene.cell->growInto(0, scene.old);
  ASSERT_EQ(target, scene.grid.getCube(3, 2, 2));
  EXPECT_EQ(scene.cell->volumeElements.size(), 2u);
  expectClosedMembrane(*scene.cell);
  // Six elements, minus the one between the two cubes, plus five on the new cube.
  EXPECT_EQ(scene.cell->membrane->elementList().size(), 10u);
  EXPECT_EQ(scene.old->membraneElementAt(0), nullptr);
  // The four side elements of the new cube: linked to the old cube's element
  // on the same side, to their two new neighbours and to the far element.
  for (int s : {2, 3, 4, 5}) {
    SCOPED_TRACE(s);
    const MembraneElement* side = target->membraneElementAt(s);
    // A set, so that two links to the same partner count once and a size of 4 means four different
    // partners.
    std::set<const MembraneElement*> partners;
    for (const LateralNeighbour& n : side->lateralNeighbours) partners.insert(n.partner);
    EXPECT_EQ(partners.size(), 4u);
    EXPECT_TRUE(partners.count(scene.old->membraneElementAt(s)));
    EXPECT_TRUE(partners.count(target->membraneElementAt(0)));
  }
  // Eight equal area-scaled shares of the removed element: its four old
  // partners keep their own plus a share; the new side elements (area h^2)
  // get a share and then give a fifth to the enclosed far element.
  const double share = c * a0 / 8;
  for (int s : {2, 3, 4, 5}) {
    const MembraneElement* kept = scene.old->membraneElementAt(s);
    EXPECT_NEAR(kept->getMoleculeComplexConc(scene.net.receptor), c + share / kept->area, 1e-21);
    EXPECT_NEAR(target->membraneElementAt(s)->getMoleculeComplexConc(scene.net.receptor), share / (h * h) * 0.8,
                1e-21);
  }
  // Each of the four side elements hands over a fifth, and all areas are equal. Counted in shares,
  // the old partners gain 4, the side elements keep 4 * 0.8 = 3.2 and the far element gets 0.8,
  // together the 8 that were dealt out.
  EXPECT_NEAR(target->membraneElementAt(0)->getMoleculeComplexConc(scene.net.receptor), 4 * share / (h * h) * 0.2,
              1e-21);
  EXPECT_NEAR(scene.amount(), scene.before, 1e-12 * scene.before);
}

TEST(CubeTransferTest, ATakenCubeEntersEmptyItsContentStaysOutside) {
  GrowthScene scene(NextNeighbors);
  Cube* target = scene.grid.getCube(3, 2, 2);
  // Set while the cube is still outside the cell, so the move has to push it out of the way.
  target->setMoleculeComplexAmount(scene.net.ligand, 500.0);
  scene.cell->growInto(0, scene.old);
  EXPECT_NEAR(target->getMoleculeComplexAmount(scene.net.ligand), 0.0, 1e-9);
  // Five faces of T face outside cubes without membrane: a fifth each.
  for (int s : {0, 2, 3, 4, 5})
    EXPECT_NEAR(target->neighbourCubes[static_cast<std::size_t>(s)]->getMoleculeComplexAmount(scene.net.ligand), 100.0,
                1e-9);
  // The sixth neighbour is the cell's own old cube. It must get nothing, or outside content would
  // cross the membrane.
  EXPECT_NEAR(scene.old->getMoleculeComplexAmount(scene.net.ligand), 0.0, 1e-9);
}

TEST(CubeTransferTest, FreshModeGivesNewElementsTheMeanAndTypeZeroFeedsNewElements) {
  {
    GrowthScene scene(Reconstitute);
    Cube* target = scene.cell->growInto(0, scene.old);
    // Side 1 is left out: it faces the old cube and is an inner face now.
    for (int s : {0, 2, 3, 4, 5}) {
      EXPECT_TRUE(target->membraneElementAt(s)->fresh);
      // All old elements hold 1e-9, so their mean is 1e-9 however it is weighted. The total is not
      // compared in this mode, since the new elements are filled without taking from the others.
      EXPECT_NEAR(target->membraneElementAt(s)->getMoleculeComplexConc(scene.net.receptor), 1e-9, 1e-21);
    }
  }
  {
    // Type 0: only new elements beside survivors receive; nothing is lost here.
    GrowthScene scene(ChangingMembranes);
    scene.cell->growInto(0, scene.old);
    EXPECT_NEAR(scene.amount(), scene.before, 1e-12 * scene.before);
  }
}

// Opposite of growth: the volume content of a released cube moves into the cell instead of staying
// where it is. The end of a row of three is used because the middle cube is fixed.
TEST(CubeTransferTest, ReleaseKeepsAmountsAndVolumeContent) {
  test::MembraneNetwork net;
  CubicGrid grid(h, 5, 5, 5);
  grid.setReactionNetwork(net.network.get());
  PottsParameters parameters;
  grid.pottsParameters = &parameters;
  CubicGridCell* cell = makeCell(grid, {{1, 2, 2}, {2, 2, 2}, {3, 2, 2}});
  for (MembraneElement* e : cell->membrane->elementList()) e->setMoleculeComplexConc(net.receptor, 1e-9);
  Cube* end = grid.getCube(3, 2, 2);
  end->setMoleculeComplexAmount(net.ligand, 600.0);
  // Captures by reference and walks the list anew on each call, so the second call sees the
  // elements that exist after the release.
  auto membraneAmount = [&] {
    double sum = 0.0;
    for (const MembraneElement* e : cell->membrane->elementList()) sum += e->getMoleculeComplexConc(net.receptor) * e->area;
    return sum;
  };
  const double before = membraneAmount();
  cell->releaseCube(end);
  EXPECT_FALSE(end->isInRegion(cell));
  EXPECT_EQ(cell->volumeElements.size(), 2u);
  expectClosedMembrane(*cell);
  EXPECT_NEAR(membraneAmount(), before, 1e-12 * before);
  // The volume content stays in the cell, in the cube next to it.
  EXPECT_NEAR(grid.getCube(2, 2, 2)->getMoleculeComplexAmount(net.ligand), 600.0, 1e-6);
  EXPECT_NEAR(end->getMoleculeComplexAmount(net.ligand), 0.0, 1e-12);
}

TEST(PottsAcceptanceTest, MatchesTheBoltzmannRuleOverManyTrials) {
  tes::RandomSource random(42);
  // Moves that cost nothing or gain energy are taken outright. The chance formula below holds only
  // above zero, where it starts just under one half: about 0.45 at energy 1.
  EXPECT_TRUE(CubicGridCell::accept(random, -5.0));
  EXPECT_TRUE(CubicGridCell::accept(random, 0.0));
  const int trials = 200000;
  for (double energy : {1.0, 10.0, 30.0}) {
    SCOPED_TRACE(energy);
    int accepted = 0;
    for (int i = 0; i < trials; ++i) accepted += CubicGridCell::accept(random, energy) ? 1 : 0;
    // u = (r - 1) / 32767 with r uniform in 0..32767: P(u <= p) = (floor(32767 p) + 2) / 32768.
    const double p = 0.5 * std::pow(2.71828, -energy / 10.0);
    // At energy 10, p is about 0.18394 and 32767 * p about 6027.2, so r may be 0 to 6028. That is
    // 6029 of 32768 values, or 0.18399.
    const double expected = (std::floor(32767 * p) + 2) / 32768.0;
    const double sigma = std::sqrt(expected * (1 - expected) / trials);
    // Five standard deviations of a binomial share; at energy 10 that is about 0.0043, wide enough
    // for chance but not for a wrong formula.
    EXPECT_NEAR(static_cast<double>(accepted) / trials, expected, 5 * sigma);
  }
  EXPECT_NEAR(0.5 * std::pow(2.71828, -1.0), 0.18, 0.01);
}

TEST(PottsAcceptanceTest, CoherenceTableAndTrialCount) {
  EXPECT_EQ(CubicGridCell::coherenceWeight(1), 1.0);
  EXPECT_EQ(CubicGridCell::coherenceWeight(5), -25.0);
  EXPECT_EQ(CubicGridCell::coherenceWeight(0), 0.0);
  EXPECT_EQ(CubicGridCell::coherenceWeight(6), 0.0);
  // Nine elements and fraction 0.1: no trial, but the centre is recomputed.
  CubicGrid grid(h, 5, 5, 5);
  PottsParameters parameters;
  grid.pottsParameters = &parameters;
  CubicGridCell* cell = makeCell(grid, {{2, 2, 2}});
  // Deliberately wrong, so that the recomputation shows. The centre is expected in cube indices,
  // not in metres.
  cell->centre = tes::Vector3D<float>(0, 0, 0);
  tes::RandomSource random(1);
  cell->pottsStep(random);
  EXPECT_EQ(cell->volumeElements.size(), 1u);
  EXPECT_FLOAT_EQ(cell->centre.x(), 2.0f);
  double sum = 0.0;
  for (const MembraneElement* e : cell->membrane->elementList()) sum += e->area;
  EXPECT_DOUBLE_EQ(cell->membrane->totalArea, sum);
}

// Prices each growth so high that the power in the acceptance rule underflows to 0. Only r = 0 or
// 1 would then accept, 2 draws in 32768, and the fixed seed keeps the result repeatable.
struct SteepTerm : PottsTerm {
  double neighbourMoveEnergy(VolumeElement*, int) override { return 1e6; }
};

// The cell starts with three cubes in a row, so 4 afterwards means it grew, 3 that the move was
// refused and 2 that it shrank. The pair of cases with swapped terms shows that a price counts
// only from the second entry of the list on.
TEST(PottsTrialTest, ZeroWeightsGrowWhenPossibleAndOnlyLaterTermsCount) {
  PottsTerm flat;
  SteepTerm steep;
  struct Case {
    const char* name;
    std::vector<PottsTerm*> terms;
    std::array<int, 3> at;
    int side;
    std::size_t cubesAfter;
  };
  const std::vector<Case> cases = {
      // The middle cube of the row is fixed: only its growth is on offer.
      {"growth costs nothing", {}, {1, 2, 2}, 4, 4},
      {"first term is not asked", {&steep, &flat}, {1, 2, 2}, 4, 4},
      {"a later term prices the growth", {&flat, &steep}, {1, 2, 2}, 4, 3},
      // No growth beyond the border: the free shrink of the end cube is taken.
      {"shrink when growth is impossible", {}, {0, 2, 2}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CubicGrid grid(h, 5, 5, 5);
    PottsParameters parameters;
    // With the built-in weights at zero, the listed terms are the only possible source of energy.
    parameters.areaConservation = parameters.volumeConservation = parameters.coherence = parameters.direction = 0.0;
    parameters.pottsterms = c.terms;
    grid.pottsParameters = &parameters;
    CubicGridCell* cell = makeCell(grid, {{0, 2, 2}, {1, 2, 2}, {2, 2, 2}});
    tes::RandomSource random(3);
    cell->tryMove(random, grid.getCube(c.at[0], c.at[1], c.at[2]), c.side);
    EXPECT_EQ(cell->volumeElements.size(), c.cubesAfter);
    expectClosedMembrane(*cell);
  }
}

// With only the volume term weighted, a cell moves towards its relaxed
// volume from either side and stays near it.
TEST(PottsTrialTest, VolumeTermAloneLeadsTheCellToItsRelaxedVolume) {
  Cubes block8, block27;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        // The small block is a corner of the large one, so both start from the same place.
        if (i < 2 && j < 2 && k < 2) block8.push_back({4 + i, 4 + j, 4 + k});
        block27.push_back({4 + i, 4 + j, 4 + k});
      }
  struct Case {
    const char* name;
    const Cubes* cubes;
    int relaxed;
  };
  const std::vector<Case> cases = {{"below its relaxed volume", &block8, 20}, {"above it", &block27, 12}};
  for (const Case& c : cases)
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      // The cubes start at 4 to 6, which leaves four free layers on every side; the border should
      // not be what limits growth.
      CubicGrid grid(h, 11, 11, 11);
      PottsParameters parameters;
      parameters.areaConservation = parameters.coherence = parameters.direction = 0.0;
      parameters.volumeConservation = 1.0;
      parameters.surfaceFraction = 0.5;
      grid.pottsParameters = &parameters;
      CubicGridCell* cell = makeCell(grid, *c.cubes, c.relaxed);
      tes::RandomSource random(seed);
      // Used only in the failure message. The starts are 12 and 15 cubes away, well outside the
      // band, so a cell that never moved would fail.
      const double start = std::abs(static_cast<double>(cell->volumeElements.size()) - c.relaxed);
      for (int u = 0; u < kVolumeSteps; ++u) cell->pottsStep(random);
      const int volume = static_cast<int>(cell->volumeElements.size());
      EXPECT_LE(std::abs(volume - c.relaxed), kVolumeBand) << "volume " << volume << " from a distance " << start;
      expectClosedMembrane(*cell);
    }
}

TEST(PottsAcceptanceTest, EmptyMembraneGivesNoBoundarySide) {
  CubicGrid grid(h, 3, 3, 3);
  CubicGridCell* empty = makeCell(grid, {});
  tes::RandomSource random(1);
  // Preset to a valid side, so that 255 proves the call wrote its own marker for no side.
  int side = 0;
  EXPECT_EQ(empty->pickBoundarySide(random, &side), nullptr);
  EXPECT_EQ(side, 255);
  // Nothing is expected afterwards: the point is that an update of a cell without cubes returns
  // normally.
  empty->pottsStep(random);
}

// Many updates of two touching cells: shapes, slots and amounts stay sound.
struct RunResult {
  // Cube ids per cell in the order the cell holds them, so comparing two runs compares that order
  // too.
  std::vector<std::vector<int>> cubes;
  double amount = 0.0;
  int sizeChanges = 0;
};

// Runs two touching cells that both start below their relaxed volume (8 of 12 and 4 of 8 cubes)
// and returns the end state. The amounts are compared at the end in either mode; checkEveryStep
// adds the structural checks after each update. Those checks must only read, or runs with and
// without them would drift apart.
RunResult runCells(std::uint64_t seed, int updates, bool checkEveryStep) {
  test::MembraneNetwork net;
  CubicGrid grid(h, 8, 8, 8);
  grid.setReactionNetwork(net.network.get());
  PottsParameters parameters;
  parameters.surfaceFraction = 0.5;
  grid.pottsParameters = &parameters;
  std::vector<CubicGridCell*> cells = {
      makeCell(grid, {{2, 3, 3}, {3, 3, 3}, {2, 4, 3}, {3, 4, 3}, {2, 3, 4}, {3, 3, 4}, {2, 4, 4}, {3, 4, 4}}, 12),
      makeCell(grid, {{4, 3, 3}, {5, 3, 3}, {4, 4, 3}, {5, 4, 3}}, 8)};
  for (CubicGridCell* cell : cells) {
    // Six more than the faces at the start: 24 + 6 = 30 for the block of eight, 16 + 6 = 22 for
    // the flat one.
    cell->relaxedSurface = static_cast<int>(cell->membraneElements.size()) + 6;
    for (MembraneElement* e : cell->membrane->elementList()) e->setMoleculeComplexConc(net.receptor, 1e-9);
  }
  auto total = [&] {
    double sum = 0.0;
    for (CubicGridCell* cell : cells)
      for (const MembraneElement* e : cell->membrane->elementList()) sum += e->getMoleculeComplexConc(net.receptor) * e->area;
    return sum;
  };
  const double before = total();
  // Soluble content everywhere: moves only shift it between volumes.
  for (Cube* cube : grid.cubes()) cube->setMoleculeComplexAmount(net.ligand, 100.0);
  // Counts layer elements as well as the grid's volume elements, so content that a move leaves in
  // a layer is not taken for a loss.
  auto volumeTotal = [&] {
    double sum = 0.0;
    for (const auto& e : grid.volumeElements()) sum += e->getMoleculeComplexAmount(net.ligand);
    for (const VolumeElement* e : grid.layerElements()) sum += e->getMoleculeComplexAmount(net.ligand);
    return sum;
  };
  const double volumeBefore = volumeTotal();
  RunResult result;
  tes::RandomSource random(seed);
  for (int u = 0; u < updates; ++u) {
    for (CubicGridCell* cell : cells) {
      const std::size_t size = cell->volumeElements.size();
      cell->pottsStep(random);
      // Counts net changes per update. A step that gains one cube and loses another goes
      // uncounted, so this is a lower bound on activity.
      if (cell->volumeElements.size() != size) ++result.sizeChanges;
    }
    if (!checkEveryStep) continue;
    for (CubicGridCell* cell : cells) {
      expectClosedMembrane(*cell);
      // A square face has four edges, and on a closed membrane each edge leads to one neighbour.
      for (const MembraneElement* e : cell->membrane->elementList()) EXPECT_EQ(e->lateralNeighbours.size(), 4u);
    }
    // Slots: membrane elements hold the highest slots, densely, in list order.
    const auto& list = grid.membraneElements();
    // First slot of the membrane block. With 500 slots and 40 membrane elements it is 460, and the
    // last element sits in slot 499.
    const int base = grid.elementSlotCount() - static_cast<int>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->slot, base + static_cast<int>(i));
    EXPECT_GE(grid.verifyLateralLinks(), 0);
    // The species tables point every membrane slot at its element's rows.
    const OdeSystem& ode = *grid.odeSystem();
    for (int n = 0; n < ode.speciesTableSize(); ++n) {
      const SpeciesNode* node = ode.speciesNodeAt(n);
      if (node == nullptr) continue;
      // The table of a species may be shorter than the slot count, but must not reach past it.
      EXPECT_LE(node->localIndex.size(), static_cast<std::size_t>(grid.elementSlotCount()));
      for (std::size_t i = 0; i < list.size(); ++i) {
        const MembraneChemistry* chemistry = list[i]->chemistry();
        const int local = node->localIndexAt(list[i]->slot);
        // Negative means the species has no row in this element.
        if (local < 0) continue;
        // The bounds test has to precede the access: a stale index left by a removed element could
        // point past the rows.
        const bool rowThere = chemistry != nullptr && local < static_cast<int>(chemistry->instances.size()) &&
                              chemistry->instances[static_cast<std::size_t>(local)].node == node;
        EXPECT_TRUE(rowThere) << "slot " << list[i]->slot;
      }
    }
    // The way back: each row of an element must be found again through its species' table. The
    // loop above would miss rows that no table points at.
    for (const MembraneElement* e : list) {
      if (e->chemistry() == nullptr) continue;
      for (std::size_t p = 0; p < e->chemistry()->instances.size(); ++p)
        EXPECT_EQ(e->chemistry()->instances[p].node->localIndexAt(e->slot), static_cast<int>(p));
    }
  }
  for (CubicGridCell* cell : cells) {
    std::vector<int> ids;
    for (const VolumeElement* e : cell->volumeElements) ids.push_back(e->id);
    result.cubes.push_back(ids);
  }
  result.amount = total();
  // Looser than the 1e-12 used for single moves, as rounding adds up over many of them.
  EXPECT_NEAR(result.amount, before, 1e-9 * before);
  EXPECT_NEAR(volumeTotal(), volumeBefore, 1e-9 * volumeBefore);
  return result;
}

// Same seed twice, with and without the checks in between. Equal cubes and a bitwise equal amount
// show that the run is repeatable and that checking does not disturb it.
TEST(PottsStepTest, ManyMovesKeepShapesSlotsAndAmounts) {
  const RunResult first = runCells(7, 25, true);
  const RunResult second = runCells(7, 25, false);
  EXPECT_EQ(first.cubes, second.cubes);
  EXPECT_EQ(first.amount, second.amount);  // bit for bit
  // Without this the test would also pass if every move were refused.
  EXPECT_GT(first.sizeChanges, 10);         // the cells did change shape
}

}  // namespace
}  // namespace Tessura
