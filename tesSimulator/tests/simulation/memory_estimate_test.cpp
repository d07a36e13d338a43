// The memory estimate a run is checked against before its grid is built,
// against the peaks driver_bench measured, and the bench's model of any
// species count.
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "geometry/grid_memory.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/complex_pool.h"
#include "modeldb/network/reaction_network.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// Never below a measured peak, and at most half as much again.
TEST(MemoryEstimate, LiesBetweenTheMeasuredPeakAndOneAndAHalfTimesIt) {
  for (const MeasuredPeak& run : kMeasuredPeaks) {
    const double estimate = tes::estimateGridMemory(run.edge, run.edge, run.edge, run.species).bytes;
    const double peak = run.peakMiB * 1048576.0;
    EXPECT_GE(estimate, peak) << run.edge << "^3, " << run.species << " species";
    EXPECT_LE(estimate, 1.5 * peak) << run.edge << "^3, " << run.species << " species";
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
