// The memory estimate a run is checked against before its grid is built,
// against the peaks driver_bench measured, and the bench's model of any
// species count.
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_region.h"

#include "geometry/compartment.h"
#include "geometry/grid_memory.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/complex_pool.h"
#include "modeldb/network/reaction_network.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace Tessura {
namespace {

// Peaks of "driver_bench <edge> species=<species>" (one cell filling the
// box, every cube holding every species, ten passes of 1 s), in MiB. The
// 100^3 run with 20 species (about 18 GB) did not fit beside other work on
// the measuring machine.
struct MeasuredPeak {
  int edge;
  int species;
  double peakMiB;
};

constexpr MeasuredPeak kMeasuredPeaks[] = {
    {20, 1, 40}, {20, 2, 42}, {20, 5, 56}, {20, 10, 77}, {20, 20, 146}, {30, 1, 85}, {30, 2, 95}, {30, 5, 133},
    {30, 10, 215}, {30, 20, 480}, {40, 1, 172}, {40, 2, 193}, {40, 5, 291}, {40, 10, 493}, {40, 20, 1065},
    {60, 1, 518}, {60, 2, 589}, {60, 5, 941}, {60, 10, 1710}, {60, 20, 3538}, {80, 1, 1174}, {80, 2, 1340},
    {80, 5, 2207}, {80, 10, 4303}, {80, 20, 8351}, {100, 1, 2251}, {100, 2, 2572}, {100, 5, 4280}, {100, 10, 8858},
};

// Peaks of "driver_bench <edge> cells passes=10" (five small cells of the
// five species, the rest of the box outside them, ten passes of 1 s), in MiB.
constexpr MeasuredPeak kFiveCellPeaks[] = {{83, 5, 657}, {100, 5, 1127}, {150, 5, 3614}};

// Peaks of "driver_bench lattice <edge> <cells per side> [shapes=off]" (the
// receptor-ligand example's run over a lattice of small round cells, R u on
// every membrane, L held outside the cells from 1 s; three passes of 1 s),
// in MiB.
struct LatticePeak {
  int edge;
  int perSide;
  bool cellShapes;
  double peakMiB;
};

constexpr LatticePeak kLatticePeaks[] = {
    {40, 5, true, 422},   {40, 5, false, 422},  {60, 8, true, 1410},   {60, 8, false, 1409},
    {80, 10, true, 3162}, {80, 10, false, 3163}, {60, 15, true, 1400}, {60, 15, false, 1399},
    {100, 14, true, 6605},
};

// Never below a measured peak, and at most half as much again.
void expectWithinTheBounds(double estimate, double peakMiB, const std::string& run) {
  const double peak = peakMiB * 1048576.0;
  EXPECT_GE(estimate, peak) << run;
  EXPECT_LE(estimate, 1.5 * peak) << run;
}

TEST(MemoryEstimate, LiesBetweenTheMeasuredPeakAndOneAndAHalfTimesIt) {
  for (const MeasuredPeak& run : kMeasuredPeaks) {
    const tes::GridElementCounts box = tes::filledBoxElements(run.edge, run.edge, run.edge);
    const double species = run.species;
    const double grid = tes::estimateRunMemory(box, {}).bytes;
    const double estimate = tes::estimateRunMemory(box, {0, species, species, 0, species}).bytes;
    const std::string name = std::to_string(run.edge) + "^3, " + std::to_string(run.species) + " species";
    expectWithinTheBounds(estimate, run.peakMiB, name);
    // The box alone is checked first: never more than the whole run.
    EXPECT_LT(grid, estimate) << name;
  }
}

// The box mostly outside its cells: the cubes there cost their grid, not
// the species of the cells. Both stages of the check stay within the
// bounds: the grid alone (the box with its cells counted) never refuses
// more than half as much again as the run takes.
TEST(MemoryEstimate, ABoxMostlyOutsideItsCellsIsEstimatedByItsKindsOfElement) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("five.dbf"));
  ASSERT_TRUE(test::writeFiveSpeciesModel(path));
  TesModel model;
  ASSERT_EQ(model.loadFromFile(path), 1);
  const std::unique_ptr<ReactionNetwork> network = ReactionNetwork::create(&model, 6, {"A", "B"});
  ASSERT_TRUE(network);
  TesDescription description;
  description.ThePottsParameters.doPottsUpdate = false;
  const tes::ElementSpecies species = speciesByElementKind(*network, description);
  // Seeded in the cells, with no membrane species, nothing reaches the space outside them.
  EXPECT_EQ(species.total, 5);
  EXPECT_EQ(species.cytosol, 5);
  EXPECT_EQ(species.membrane, 0);
  EXPECT_EQ(species.extracellular, 0);

  for (const MeasuredPeak& run : kFiveCellPeaks) {
    const tes::Compartment box = test::fiveCellCompartment(run.edge);
    const tes::GridElementCounts counts = tes::countGridElements(box, false);
    const std::string name = std::to_string(run.edge) + "^3, five cells";
    EXPECT_EQ(counts.cubes, std::pow(run.edge, 3)) << name;
    EXPECT_EQ(counts.extracellular + counts.cytosol + counts.nucleus, counts.cubes) << name;
    EXPECT_LT(counts.cytosol, 0.03 * counts.cubes) << name;
    expectWithinTheBounds(tes::estimateRunMemory(counts, species).bytes, run.peakMiB, name);
    EXPECT_LE(tes::estimateRunMemory(counts, {}).bytes, 1.5 * run.peakMiB * 1048576.0) << name;
  }

  // A protocol that sets a complex outside the cells brings species there.
  SetConstantConcentrationEvent outside(nullptr, "B", 1e-6, nullptr, false);
  description.Protocol[EventTime(1.0, outside.getPriority())] = &outside;
  EXPECT_EQ(speciesByElementKind(*network, description).extracellular, 5);
  description.Protocol.clear();
}

// Membranes holding most of the run: many small cells with a species on
// every membrane, with and without cell-shape updates.
TEST(MemoryEstimate, LatticesOfSmallCellsWithSpeciesOnEveryMembraneLieWithinTheBounds) {
  QTemporaryDir folder;
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"),
                          folder.filePath(QStringLiteral("receptor_ligand.dbf"))));
  TesModel model;
  ASSERT_EQ(model.loadFromFile(folder.filePath(QStringLiteral("receptor_ligand.dbf"))), 1);
  for (const LatticePeak& run : kLatticePeaks) {
    const std::string name = std::to_string(run.edge) + "^3, " + std::to_string(run.perSide) + "^3 cells, shapes " +
                             (run.cellShapes ? "on" : "off");
    SCOPED_TRACE(name);
    QString error;
    ASSERT_TRUE(test::writeLatticeRunFiles(folder.path(), run.edge, run.perSide, run.cellShapes, &error))
        << error.toStdString();
    TesDescription description;
    ASSERT_TRUE(description.load(folder.filePath(QStringLiteral("lattice.sdc")).toLocal8Bit().constData()));
    tes::Compartment compartment(1, 1, 1);
    ASSERT_TRUE(compartment.load(folder.filePath(QStringLiteral("lattice.geo")).toStdString()));
    ASSERT_EQ(compartment.getNumberOfCells(), run.perSide * run.perSide * run.perSide);
    const std::unique_ptr<ReactionNetwork> network =
        ReactionNetwork::create(&model, description.maxComplexSize, {"R u", "L"});
    ASSERT_TRUE(network);
    const tes::ElementSpecies species = speciesByElementKind(*network, description);
    // L, held outside; R and L:R, each with k u or p, on the membranes.
    EXPECT_EQ(species.cytosol, 1);
    EXPECT_EQ(species.extracellular, 1);
    EXPECT_EQ(species.membrane, 4);
    const tes::GridElementCounts counts = tes::countGridElements(compartment, run.cellShapes);
    expectWithinTheBounds(tes::estimateRunMemory(counts, species).bytes, run.peakMiB, name);
    // No run takes the protocol's events: they are the loader's.
    std::set<Event*> events;
    for (const auto& entry : description.Protocol) events.insert(entry.second);
    for (Event* event : events) delete event;
  }
}

// The elements counted from the compartment are those of the grid the
// driver builds from it: cubes of the cells, of their nuclei and outside
// them, and membrane elements of the cells and nuclei.
TEST(MemoryEstimate, TheCountedElementsAreThoseOfTheBuiltGrid) {
  for (const char* name : {"small_cell_abc.sdc", "nucleus_cell.sdc"}) {
    SCOPED_TRACE(name);
    TesDescription description;
    ASSERT_TRUE(description.load((std::string(TES_SMALL_RUN_DIR) + "/" + name).c_str()));
    tes::Compartment compartment(1, 1, 1);
    ASSERT_TRUE(compartment.load(SimulationDriver::resolvePath(description, description.GeometryName)));
    const tes::GridElementCounts counted = tes::countGridElements(compartment, false);
    testing::internal::CaptureStdout();
    const SimulationBuild build = SimulationDriver::build(&description);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(build.driver);
    const CubicFileBasedGeometry& grid = *build.driver->getGeometry();
    double cells = 0, nuclei = 0, membrane = 0;
    for (int i = 0; i < grid.getNumberOfCells(); ++i) {
      cells += static_cast<double>(grid.cellRegion(i)->volumeElements.size());
      membrane += static_cast<double>(grid.cellRegion(i)->membraneElements.size());
      if (const SpatialRegion* nucleus = grid.nucleusRegions[static_cast<std::size_t>(i)]) {
        nuclei += static_cast<double>(nucleus->volumeElements.size());
        membrane += static_cast<double>(nucleus->membraneElements.size());
      }
    }
    EXPECT_EQ(counted.cytosol + counted.nucleus, cells);
    EXPECT_EQ(counted.nucleus, nuclei);
    EXPECT_EQ(counted.extracellular, static_cast<double>(grid.extraCellular->volumeElements.size()));
    EXPECT_EQ(counted.membrane, membrane);
    EXPECT_EQ(std::string(name) == "nucleus_cell.sdc", nuclei > 0);
  }
}

// The driver counts the box of one filling cell as the table's estimate does.
TEST(MemoryEstimate, TheDriverCountsAFillingCellAsTheTableDoes) {
  for (int edge : {20, 33}) {
    const tes::GridElementCounts counted = tes::countGridElements(test::wholeBoxCompartment(edge), false);
    const tes::GridElementCounts filled = tes::filledBoxElements(edge, edge, edge);
    EXPECT_EQ(counted.cubes, filled.cubes);
    EXPECT_EQ(counted.cytosol, filled.cytosol);
    EXPECT_EQ(counted.extracellular, 0);
    EXPECT_EQ(counted.membrane, filled.membrane);
  }
}

// The bench's model holds as many species as it was asked for, each a
// species of the network the run generates from the bench's seeds.
TEST(MemoryEstimate, TheBenchModelHasTheSpeciesCountItIsMadeFor) {
  QTemporaryDir folder;
  for (int species : {1, 2, 3, 4, 5, 10, 19, 20}) {
    SCOPED_TRACE(species);
    const QString path = folder.filePath(QStringLiteral("chain%1.dbf").arg(species));
    ASSERT_TRUE(test::writeSpeciesChainModel(path, species));
    TesModel model;
    ASSERT_EQ(model.loadFromFile(path), 1);
    const std::unique_ptr<ReactionNetwork> network =
        ReactionNetwork::create(&model, 6, test::speciesChainSeeds(species));
    ASSERT_TRUE(network);
    EXPECT_EQ(network->pool->allSpecies.top(), species);
  }
}

}  // namespace
}  // namespace Tessura
