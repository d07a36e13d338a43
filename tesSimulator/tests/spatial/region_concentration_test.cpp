/*
 * Checks how regions set, keep, sum and record concentrations, from constant values and gradients
 * to time series files. A setter resolves the complex by its pattern, writes the values into the
 * cubes and may leave a rule on the region, which cubes that join later take over. The totals
 * convert concentrations back to molecule counts through the element volumes or areas. Most tests
 * use cubes of edge 1 m, so that positions and volumes can be worked out by hand, and build the
 * grid and region before anything else.
 */
#include "common/testsupport/decimal_comma_locale.h"
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/region_time_series.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tests/support/membrane_network.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace Tessura {
namespace {

// A row of cubes of edge 1 m along x (positions are easy to read), with the
// receptor network attached and one region over the first `inRegion` cubes.
struct RegionConcentrationTest : ::testing::Test {
  // Replaces the grid, and with it the region and each cube pointer taken earlier. The network
  // must be attached before a region setter can look up a complex.
  void build(int n, int inRegion) {
    grid = std::make_unique<CubicGrid>(1.0, n, 1, 1);
    grid->setReactionNetwork(net.network.get());
    region = grid->createRegion(QStringLiteral("R"));
    for (int i = 0; i < inRegion; ++i) region->addCube(grid->getCube(i, 0, 0));
  }
  double conc(int i) const { return grid->getCube(i, 0, 0)->getMoleculeComplexConc(net.ligand); }

  test::MembraneNetwork net;
  std::unique_ptr<CubicGrid> grid;
  CubicGridRegion* region = nullptr;
};

TEST_F(RegionConcentrationTest, LinearGradientFollowsTheProjectionAndStopsAtZero) {
  grid = std::make_unique<CubicGrid>(1.0, 51, 1, 1);
  grid->setReactionNetwork(net.network.get());
  // The single null entry names no region to leave out, so the complement spans the whole row.
  SpatialRegion* const none[1] = {nullptr};
  SpatialRegion* all = grid->createComplementRegion(QStringLiteral("ExtraCellular"), none);
  all->setLinearGradient("L", 2.0, 4.0, grid->getCube(25, 0, 0), grid->getCube(35, 0, 0));
  // 2 at S, 4 at E ten units further: 5 past S gives 3, 15 past E gives 7,
  // 25 before S would be -3 and stops at 0.
  EXPECT_DOUBLE_EQ(conc(25), 2.0);
  EXPECT_DOUBLE_EQ(conc(30), 3.0);
  EXPECT_DOUBLE_EQ(conc(35), 4.0);
  EXPECT_DOUBLE_EQ(conc(50), 7.0);
  EXPECT_DOUBLE_EQ(conc(0), 0.0);
  // Borrowed layer elements take the value at their own place (face x = 31).
  const VolumeElement* layer = grid->getCube(30, 0, 0)->interfaceAt(0)->layerElement();
  // Cube 25 has its centre at 25.5, so the face at x = 31 lies 5.5 units past the start: 2 + 2 x
  // 5.5 / 10 = 3.1.
  EXPECT_DOUBLE_EQ(layer->getMoleculeComplexConc(net.ligand), 2.0 + 2.0 * (31.0 - 25.5) / 10.0);
  ASSERT_EQ(all->rules.size(), 1u);
  // The profile function identifies the kind of rule, here and in the tests below.
  EXPECT_EQ(all->rules[0]->valueAt, &linearProfile);
  EXPECT_DOUBLE_EQ(all->rules[0]->distance, 10.0);
  EXPECT_TRUE(grid->odeSystem()->dirty);
}

TEST_F(RegionConcentrationTest, EqualEndValuesAndRepeatedSettersKeepOneConstantRule) {
  build(4, 4);
  // Equal end values leave no slope, so both gradient setters fall back to a constant rule. The
  // second call replaces the rule of the first for the same complex, which leaves one rule with
  // 6e-6.
  region->setLinearGradient("L", 5e-6, 5e-6, grid->getCube(0, 0, 0), grid->getCube(3, 0, 0));
  region->setDiffusionGradient("L", 6e-6, 6e-6, grid->getCube(0, 0, 0), grid->getCube(3, 0, 0));
  ASSERT_EQ(region->rules.size(), 1u);
  EXPECT_EQ(region->rules[0]->valueAt, &constantProfile);
  EXPECT_DOUBLE_EQ(region->rules[0]->value1, 6e-6);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(conc(i), 6e-6);
}

TEST_F(RegionConcentrationTest, ConstantRuleReachesCubesThatJoinLater) {
  build(4, 2);
  // Both outer cubes start at 1e-9, a value no rule uses. It shows whether joining the region
  // overwrote a cube or left it alone.
  grid->getCube(2, 0, 0)->setMoleculeComplexConc(net.ligand, 1e-9);
  grid->getCube(3, 0, 0)->setMoleculeComplexConc(net.ligand, 1e-9);
  // The last argument decides whether the value stays behind as a rule. With true, cube 2 takes it
  // on joining; with false, only the present cubes are set.
  region->setConcentration("L", 3e-6, true);
  region->addCube(grid->getCube(2, 0, 0));
  EXPECT_DOUBLE_EQ(conc(2), 3e-6);

  region->setConcentration("L", 4e-6, false);  // replaces the rule by none
  EXPECT_TRUE(region->rules.empty());
  region->addCube(grid->getCube(3, 0, 0));
  EXPECT_DOUBLE_EQ(conc(3), 1e-9);
  EXPECT_DOUBLE_EQ(conc(0), 4e-6);
}

TEST_F(RegionConcentrationTest, UnknownComplexChangesNothing) {
  build(2, 2);
  // A pattern that matches no complex is passed over without a message, unlike the refused
  // diffusion gradients further down.
  tes::test::DiagnosticCapture said;
  region->setConcentration("nosuch", 1.0, true);
  region->setLinearGradient("nosuch", 1.0, 2.0, grid->getCube(0, 0, 0), grid->getCube(1, 0, 0));
  region->removeConcentrationRule("nosuch", true);
  EXPECT_TRUE(said.lines().isEmpty());
  EXPECT_TRUE(region->rules.empty());
}

TEST(DiffusionTimeTest, BisectionAgainstTheErfSolution) {
  // erf(1 / sqrt(4t)) = 0.5 at 1 / sqrt(4t) = 0.476936.
  const double expected = 1.0 / (4.0 * 0.476936 * 0.476936);
  // The solver looks for the time at which 1 - erf(1 / sqrt(4t)) reaches 0.5, about 1.099. Near
  // there a relative error in t shows less than half as large in the value, so t gets the wider
  // bound.
  const double t = solveDiffusionTime(1.0, 1.0, 1.0, 0.5);
  EXPECT_NEAR(t, expected, 2e-3 * expected);
  EXPECT_NEAR((1.0 - std::erf(1.0 / std::sqrt(4.0 * t))) / 0.5, 1.0, 1e-3);
  // Two results are not times found by the search: 0 for this tiny second argument, and -1 when no
  // time meets the target.
  EXPECT_EQ(solveDiffusionTime(1.0, 1e-13, 1.0, 0.5), 0.0);
  EXPECT_EQ(solveDiffusionTime(1.0, 1.0, 1.0, 0.0), -1.0);  // a relative test against 0 never succeeds
}

TEST_F(RegionConcentrationTest, DiffusionGradientFromTheLargerValue) {
  build(30, 30);
  // Has to be set before the gradient, whose age is solved from it.
  net.ligand->diffusionCoefficient = 1.0;
  // Given in reverse order: the source is the element of the larger value.
  region->setDiffusionGradient("L", 0.1, 1.0, grid->getCube(20, 0, 0), grid->getCube(10, 0, 0));
  ASSERT_EQ(region->rules.size(), 1u);
  const ConcentrationRule& rule = *region->rules[0];
  EXPECT_EQ(rule.element1, grid->getCube(10, 0, 0));
  EXPECT_DOUBLE_EQ(rule.value1, 1.0);
  EXPECT_DOUBLE_EQ(rule.value2, 0.1);
  EXPECT_GT(rule.time, 0.0);
  // The profile depends on the distance from cube 10 alone, so it falls off equally on both sides.
  // The source value of 1 is the factor left out here.
  for (int i = 0; i < 30; ++i)
    EXPECT_DOUBLE_EQ(conc(i), 1.0 - std::erf(std::fabs(i - 10.0) / std::sqrt(4.0 * rule.time)));
  // The age is found to a relative 1e-3 in the value, which at 0.1 allows 1e-4.
  EXPECT_NEAR(conc(20), 0.1, 1e-4);
  EXPECT_DOUBLE_EQ(conc(10), 1.0);
}

TEST_F(RegionConcentrationTest, DiffusionGradientWithoutAFrontAgeIsRefused) {
  build(5, 5);
  net.ligand->diffusionCoefficient = 1.0;
  region->setConcentration("L", 7e-6, true);
  // No finite age fits either pair. The profile never falls to 0 at a distance of 4, and at
  // distance 0 it stays at the source value 1 and cannot be 0.5.
  for (const auto& [low, other] : {std::pair<double, int>{0.0, 4}, std::pair<double, int>{0.5, 0}}) {
    tes::test::DiagnosticCapture said;
    region->setDiffusionGradient("L", 1.0, low, grid->getCube(0, 0, 0), grid->getCube(other, 0, 0));
    ASSERT_EQ(said.lines().size(), 1);
    EXPECT_TRUE(said.lines().first().startsWith(QStringLiteral("cannot"))) << said.text().toStdString();
  }
  // A refused gradient must leave the earlier rule and its values as they were.
  ASSERT_EQ(region->rules.size(), 1u);
  EXPECT_EQ(region->rules[0]->valueAt, &constantProfile);
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(conc(i), 7e-6);
}

TEST_F(RegionConcentrationTest, RemovingARuleWithResetClearsElementsAndTheirLayers) {
  build(3, 2);
  region->setConcentration("L", 2e-6, true);
  // The layer element gets a value of its own, so that the check at the end shows the reset
  // reaching the layers and not just the cubes.
  grid->getCube(0, 0, 0)->interfaceAt(4)->layerElement()->setMoleculeComplexConc(net.ligand, 1e-6);
  region->removeConcentrationRule("L", true);
  EXPECT_TRUE(region->rules.empty());
  EXPECT_EQ(conc(0), 0.0);
  EXPECT_EQ(conc(1), 0.0);
  EXPECT_EQ(grid->getCube(0, 0, 0)->interfaceAt(4)->layerElement()->getMoleculeComplexConc(net.ligand), 0.0);
}

TEST_F(RegionConcentrationTest, AmountsBeyondTheIntRange) {
  build(2, 2);  // two cubes of 1 m^3: 2000 l
  region->setConcentration("L", 1.0, false);
  // 1 mol/l in 2000 l: 2000 x 6.023e23 molecules, far beyond an int.
  EXPECT_NEAR(region->getMoleculeAmount("L"), 2000 * 6.023e23, 1e12);
  // The bound of 1e12 is tight for a count of 1.2e27, where neighbouring doubles already lie about
  // 1.4e11 apart.
  EXPECT_NEAR(region->getComplexAmount(net.ligand), 2000 * 6.023e23, 1e12);

  grid->addMoleculesToRegion(net.ligand, 6.023e26, QStringLiteral("R"));  // 1000 mol over 2000 l
  // 1000 mol in 2000 l add 0.5 to the 1.0 already there. The unknown region name in the next call
  // changes nothing.
  EXPECT_DOUBLE_EQ(conc(0), 1.5);
  grid->addMoleculesToRegion(net.ligand, 1.0, QStringLiteral("missing"));
  EXPECT_DOUBLE_EQ(conc(1), 1.5);
}

TEST_F(RegionConcentrationTest, LinearRampAlongX) {
  build(5, 5);
  // The first value belongs to the far end and the second to the start: four steps from 1 to 9
  // make 2 per cube.
  grid->addLinearRampAlongX(net.ligand, QStringLiteral("R"), 9.0, 1.0, false);
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(conc(i), 1.0 + 2.0 * i);
}

TEST_F(RegionConcentrationTest, TimeSeriesSamplesAndAppendsToTwoFiles) {
  build(3, 2);
  // A series records the sum over the cubes of the region, so two cubes at 0.75e-7 appear as
  // 1.5e-07 in the file.
  region->setConcentration("L", 0.75e-7, false);
  // Only this call adds a series. The others fail on a name in use, a region that does not exist,
  // and a molecule and region pair that is already recorded.
  grid->addRegionTimeSeries(QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("s"));
  grid->addRegionTimeSeries(QStringLiteral("Y"), QStringLiteral("R"), QStringLiteral("s"));        // name taken
  grid->addRegionTimeSeries(QStringLiteral("L"), QStringLiteral("missing"), QStringLiteral("t"));  // no region
  grid->addRegionTimeSeries(QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("u"));        // repeat
  ASSERT_EQ(grid->regionTimeSeries().size(), 1u);

  QTemporaryDir dir;
  const QString prefix = dir.filePath("run");
  // Writing before the first sample still creates both files, but leaves them empty.
  grid->writeRegionTimeSeries(prefix, QStringLiteral("s"));
  EXPECT_TRUE(QFileInfo::exists(prefix + "_Vol_concs.txt"));
  EXPECT_EQ(QFileInfo(prefix + "_Mem_concs.txt").size(), 0);

  RegionTimeSeries& series = *grid->regionTimeSeries()[0];
  series.sample(0.5);
  grid->writeRegionTimeSeries(prefix, QStringLiteral("s"));
  // Each write appends the samples held so far and does not drop them, so one sample written twice
  // gives two equal lines.
  grid->writeRegionTimeSeries(prefix, QStringLiteral("s"));  // repeats the earlier samples
  auto read = [](const QString& path) {
    std::ifstream in(path.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EQ(read(prefix + "_Vol_concs.txt"), "0.5 1.5e-07\n0.5 1.5e-07\n");
  EXPECT_EQ(read(prefix + "_Mem_concs.txt"), "0.5 0\n0.5 0\n");
}

// The series files hold numbers in the C form whatever the user's locale.
TEST_F(RegionConcentrationTest, TimeSeriesFilesHoldTheCFormUnderADecimalCommaLocale) {
  build(3, 2);
  region->setConcentration("L", 0.75e-7, false);
  grid->addRegionTimeSeries(QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("s"));
  ASSERT_EQ(grid->regionTimeSeries().size(), 1u);
  QTemporaryDir dir;
  const QString prefix = dir.filePath("run");
  // Has to be in force before sampling and writing, as number formatting could happen in either.
  // The test is skipped where the system lacks such a locale.
  tes::test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  grid->regionTimeSeries()[0]->sample(0.5);
  grid->regionTimeSeries()[0]->sample(1.25e-3);
  grid->writeRegionTimeSeries(prefix, QStringLiteral("s"));
  std::ifstream in((prefix + "_Vol_concs.txt").toStdString());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0.5 1.5e-07\n0.00125 1.5e-07\n");
}

TEST_F(RegionConcentrationTest, GatheringKeepsTheMoleculeCount) {
  build(4, 3);
  for (int i = 0; i < 3; ++i) grid->getCube(i, 0, 0)->setMoleculeComplexConc(net.ligand, 1e-6 * (i + 1));
  const double before = region->getComplexAmount(net.ligand);
  Cube* target = grid->getCube(3, 0, 0);
  // A quarter of 1e-6, 2e-6 and 3e-6 leaves the three cubes and collects in the fourth, which is
  // outside the region. The count is therefore kept only by the region and the target together.
  region->gatherIntoVolumeElement(0.25, net.ligand, target);
  EXPECT_NEAR(region->getComplexAmount(net.ligand) + target->getMoleculeComplexAmount(net.ligand), before,
              1e-9 * before);
  EXPECT_DOUBLE_EQ(conc(2), 0.75 * 3e-6);
}

TEST_F(RegionConcentrationTest, MembraneSumsOfACell) {
  // In a grid of three cubes each way the middle one has a neighbour on each side, so the cell
  // gets a membrane of six faces.
  grid = std::make_unique<CubicGrid>(1e-6, 3, 3, 3);
  grid->setReactionNetwork(net.network.get());
  Cube* middle = grid->getCube(1, 1, 1);
  Cube* const cubes[2] = {middle, nullptr};
  auto* cell = new CubicGridCell(QStringLiteral("C"), QStringLiteral("CellType1"), QStringLiteral("Membrane1"),
                                 grid.get(), cubes, 1, 0);
  cell->setConcentration("T", 0.0, false);  // gives the receptor its species node
  // The six faces then hold 7226.4 molecules, which the cell reports cut down to 7226, using
  // 6.022e23.
  for (MembraneElement* element : cell->membrane->elementList()) element->setMoleculeComplexConc(net.receptor, 2e-9);
  grid->addRegionTimeSeries(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("s"));
  RegionTimeSeries& series = *grid->regionTimeSeries()[0];
  series.sample(1.0);
  // The series adds the concentrations of the faces without regard to area: 6 x 2e-9 = 1.2e-8.
  EXPECT_NEAR(series.membraneSums[0], 6 * 2e-9, 1e-20);
  // 6 faces of 1e-12 m^2 at 2e-9 mol/m^2.
  EXPECT_EQ(cell->getMembraneMoleculeAmount("T"), std::trunc(6 * 1e-12 * 2e-9 * 6.022e23));
}

}  // namespace
}  // namespace Tessura
