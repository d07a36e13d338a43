// The memory estimate a run is checked against before its grid is built,
// against the peaks driver_bench measured, and the bench's model of any
// species count.
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"

#include "geometry/compartment.h"
#include "geometry/grid_memory.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/complex_pool.h"
#include "modeldb/network/reaction_network.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>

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

// Peaks of "driver_bench lattice <edge> <cells per side> [shapes=off]
// [model=abc|chain]" (three passes of 1 s over a lattice of small round
// cells), in MiB: the receptor-ligand example (R u on every membrane, L held
// outside the cells from 1 s), the abc example (A and B in the cells, R on
// every membrane: nothing released to the outside) and the membrane chain
// (A in the cells, 12 membrane species).
struct LatticePeak {
  test::LatticeModel model;
  int edge;
  int perSide;
  bool cellShapes;
  double peakMiB;
  test::LatticeRunExtras extras = {};
};

constexpr test::LatticeModel kReceptor = test::LatticeModel::receptorLigand;
constexpr test::LatticeModel kAbc = test::LatticeModel::abc;
constexpr test::LatticeModel kChain = test::LatticeModel::membraneChain;
constexpr test::LatticeModel kPair = test::LatticeModel::membranePair;
constexpr test::LatticeModel kStates = test::LatticeModel::membraneStates;

// Owned radii of "driver_bench shapes": one cell over most of the 60^3 box
// (its corners outside), or over all of it.
const test::LatticeRunExtras kMostOfTheBox{36.0f, "", ""};
const test::LatticeRunExtras kWholeBox{60.0f, "", ""};

const LatticePeak kLatticePeaks[] = {
    {kReceptor, 40, 5, true, 422},   {kReceptor, 40, 5, false, 422},  {kReceptor, 60, 8, true, 1410},
    {kReceptor, 60, 8, false, 1409}, {kReceptor, 80, 10, true, 3162}, {kReceptor, 80, 10, false, 3163},
    {kReceptor, 60, 15, true, 1400}, {kReceptor, 60, 15, false, 1399}, {kReceptor, 100, 14, true, 6605},
    {kAbc, 60, 8, true, 762},        {kAbc, 60, 8, false, 764},        {kChain, 60, 8, true, 2914},
    {kChain, 60, 8, false, 2914},
    // "driver_bench shapes": one receptor cell over most of the box (most
    // of its membrane on the box's edge, where the ligand binds from the
    // layer beyond the last cube), two
    // membrane species releasing A inward, A held outside or let through a
    // pore, one abc cell filling the box (it cannot change shape), 12
    // membrane states.
    {kReceptor, 60, 1, true, 872, kMostOfTheBox}, {kReceptor, 60, 1, false, 890, kMostOfTheBox},
    {kPair, 60, 8, false, 925},      {kPair, 60, 8, true, 925},
    {kAbc, 60, 8, true, 994, {0.0f, "A", ""}}, {kAbc, 60, 8, true, 1105, {0.0f, "", "A"}},
    {kAbc, 60, 1, false, 718, kWholeBox}, {kAbc, 60, 1, true, 718, kWholeBox},
    {kStates, 60, 8, true, 2234},
};

bool putLatticeModel(const QTemporaryDir& folder, test::LatticeModel model) {
  return test::writeLatticeModel(folder.path(), model);
}

// The network a run generates from its initial conditions.
std::unique_ptr<ReactionNetwork> networkOf(TesModel* model, const TesDescription& description) {
  QStringList seeds;
  for (const InitialBiochemistry& entry : description.InitialConditions)
    seeds << QString::fromStdString(entry.Complex);
  seeds.removeDuplicates();
  return ReactionNetwork::create(model, description.maxComplexSize, seeds);
}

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

  // A protocol that sets a complex outside the cells brings it there, and
  // what it turns into: B and B2, not A or the complexes of A.
  SetConstantConcentrationEvent outside(nullptr, "B", 1e-6, nullptr, false);
  description.Protocol[EventTime(1.0, outside.getPriority())] = &outside;
  EXPECT_EQ(speciesByElementKind(*network, description).extracellular, 2);
  description.Protocol.clear();
}

// Membranes holding most of the run: many small cells with species on
// every membrane, with and without cell-shape updates; membranes that
// release to the outside, that release nothing, and that hold many species.
TEST(MemoryEstimate, LatticesOfSmallCellsWithSpeciesOnEveryMembraneLieWithinTheBounds) {
  QTemporaryDir folder;
  struct Held {
    double cytosol, extracellular, membrane, membraneVolumeReactions;
  };
  // L, held outside, binding R u and R p and released again; R and L:R,
  // each with k u or p, on the membranes. A, B and C in the cells, R alone
  // on the membranes, nothing outside (A alone when it is held outside or
  // let through a pore). A in the cells; each state of B, free and bound to
  // A, on the membranes, A bound and released to the inside only. The 12
  // states of B alone, with no volume species.
  const auto expectedHeld = [](const LatticePeak& run) {
    const bool aOutside = !run.extras.heldOutside.empty() || !run.extras.pore.empty();
    if (run.model == kAbc) return Held{3, aOutside ? 1.0 : 0.0, 1, 0};
    if (run.model == kChain) return Held{1, 0, 12, 12};
    if (run.model == kPair) return Held{1, 0, 2, 2};
    if (run.model == kStates) return Held{0, 0, 12, 0};
    return Held{1, 1, 4, 4};
  };
  for (const LatticePeak& run : kLatticePeaks) {
    const std::string name = std::string(test::latticeModelFile(run.model)) + ", " + std::to_string(run.edge) +
                             "^3, " + std::to_string(run.perSide) + "^3 cells, shapes " +
                             (run.cellShapes ? "on" : "off") + ", radius " + std::to_string(run.extras.voxelRadius) +
                             ", held outside '" + run.extras.heldOutside + "', pore '" + run.extras.pore + "'";
    SCOPED_TRACE(name);
    ASSERT_TRUE(putLatticeModel(folder, run.model));
    QString error;
    ASSERT_TRUE(test::writeLatticeRunFiles(folder.path(), run.edge, run.perSide, run.cellShapes, &error, run.model,
                                           run.extras))
        << error.toStdString();
    TesDescription description;
    ASSERT_TRUE(description.load(folder.filePath(QStringLiteral("lattice.sdc")).toLocal8Bit().constData()));
    tes::Compartment compartment(1, 1, 1);
    ASSERT_TRUE(compartment.load(folder.filePath(QStringLiteral("lattice.geo")).toStdString()));
    ASSERT_EQ(compartment.getNumberOfCells(), run.perSide * run.perSide * run.perSide);
    TesModel model;
    ASSERT_EQ(model.loadFromFile(folder.filePath(QString::fromLatin1(test::latticeModelFile(run.model)))), 1);
    const std::unique_ptr<ReactionNetwork> network = networkOf(&model, description);
    ASSERT_TRUE(network);
    const tes::ElementSpecies species = speciesByElementKind(*network, description);
    const Held held = expectedHeld(run);
    EXPECT_EQ(species.cytosol, held.cytosol);
    EXPECT_EQ(species.extracellular, held.extracellular);
    EXPECT_EQ(species.membrane, held.membrane);
    EXPECT_EQ(species.membraneVolumeReactions, held.membraneVolumeReactions);
    const tes::GridElementCounts counts = tes::countGridElements(compartment, run.cellShapes);
    expectWithinTheBounds(tes::estimateRunMemory(counts, species).bytes, run.peakMiB, name);
    // No run takes the protocol's events: they are the loader's.
    std::set<Event*> events;
    for (const auto& entry : description.Protocol) events.insert(entry.second);
    for (Event* event : events) delete event;
  }
}

// Peaks of "driver_bench data": one receptor-ligand cell over most of the
// box (owned radius 0.6 of the edge, so its membrane lies on every face of
// the box and its corners outside; cell shapes off; three passes of 1 s),
// in MiB, read from outside the process every 2 ms. A data limit counts
// VmData, which grows well beyond the resident peak: the heap the run freed
// but the allocator kept, and pages allocated but never touched.
struct DataSegmentPeak {
  int edge;
  double residentMiB;
  double dataMiB;
};
constexpr DataSegmentPeak kReceptorCellPeaks[] = {{40, 304, 409}, {60, 889, 1094}, {100, 3477, 4247}};

class ReceptorCellOverMostOfTheBox : public testing::Test {
 protected:
  // The run's elements and species, as the driver counts them.
  void count(int edge) {
    ASSERT_TRUE(putLatticeModel(folder, kReceptor));
    QString error;
    ASSERT_TRUE(test::writeLatticeRunFiles(folder.path(), edge, 1, false, &error, kReceptor,
                                           {0.6f * static_cast<float>(edge), "", ""}))
        << error.toStdString();
    TesDescription description;
    ASSERT_TRUE(description.load(folder.filePath(QStringLiteral("lattice.sdc")).toLocal8Bit().constData()));
    tes::Compartment compartment(1, 1, 1);
    ASSERT_TRUE(compartment.load(folder.filePath(QStringLiteral("lattice.geo")).toStdString()));
    TesModel model;
    ASSERT_EQ(model.loadFromFile(folder.filePath(QString::fromLatin1(test::latticeModelFile(kReceptor)))), 1);
    const std::unique_ptr<ReactionNetwork> network = networkOf(&model, description);
    ASSERT_TRUE(network);
    species = speciesByElementKind(*network, description);
    elements = tes::countGridElements(compartment, false);
    std::set<Event*> events;
    for (const auto& entry : description.Protocol) events.insert(entry.second);
    for (Event* event : events) delete event;
  }

  QTemporaryDir folder;
  tes::ElementSpecies species;
  tes::GridElementCounts elements;
};

// The resident estimate keeps a margin above the resident peak, and the
// data estimate lies above the data the run mapped.
TEST_F(ReceptorCellOverMostOfTheBox, ItsEstimatesLieAboveItsResidentPeakAndItsData) {
  for (const DataSegmentPeak& run : kReceptorCellPeaks) {
    SCOPED_TRACE(std::to_string(run.edge) + "^3");
    count(run.edge);
    const tes::GridMemoryEstimate estimate = tes::estimateRunMemory(elements, species);
    EXPECT_GE(estimate.bytes, 1.05 * run.residentMiB * 1048576.0);
    EXPECT_LE(estimate.bytes, 1.5 * run.residentMiB * 1048576.0);
    EXPECT_GE(estimate.data, run.dataMiB * 1048576.0);
    EXPECT_LE(estimate.data, 1.5 * run.dataMiB * 1048576.0);
  }
}

// The check before the build, given its room as numbers: a data limit
// between the measured resident peak and the measured data refuses the run
// (so does an address-space limit there: the data is mapped too), and
// physical memory alone of half as much again as the resident peak admits it.
TEST_F(ReceptorCellOverMostOfTheBox, ALimitBetweenItsResidentPeakAndItsDataIsCheckedByWhatItMaps) {
  const DataSegmentPeak& run = kReceptorCellPeaks[0];
  count(run.edge);
  const tes::GridMemoryEstimate estimate = tes::estimateRunMemory(elements, species);
  const double between = (run.residentMiB + run.dataMiB) / 2 * 1048576.0;
  const std::string needs =
      "the grid of 40 x 40 x 40 cubes with 5 species needs about " + tes::readableBytes(estimate.data);
  const struct {
    const char* name;
    tes::MemoryBounds room;  // data, address space, resident
    std::string problem;
  } cases[] = {
      {"a data limit", {between, HUGE_VAL, HUGE_VAL},
       needs + " of data memory, more than the " + tes::readableBytes(between) +
           " that the process's data-size limit leaves this run (ulimit -d; the setting TES_MEMORY_LIMIT_MB "
           "replaces the limits)"},
      {"an address-space limit", {HUGE_VAL, between, HUGE_VAL},
       needs + " of address space, more than the " + tes::readableBytes(between) +
           " that the process's address-space limit leaves this run (ulimit -v; the setting TES_MEMORY_LIMIT_MB "
           "replaces the limits)"},
      {"physical memory alone, half as much again as the resident peak",
       {HUGE_VAL, HUGE_VAL, 1.5 * run.residentMiB * 1048576.0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tes::findMemoryProblem(40, 40, 40, estimate, species.total, c.room), c.problem);
  }

  // A container's limit below the resident peak is named with what it
  // leaves, the limit and what the container's other processes hold.
  tes::MemoryBounds container;
  container.data = HUGE_VAL;
  container.addressSpace = HUGE_VAL;
  container.container.limit = run.residentMiB * 1048576.0;
  container.container.heldByOthers = 100e6;
  container.container.limitFile = "memory.max";
  container.resident = container.container.room() - 30e6;  // less what the program set aside
  EXPECT_EQ(tes::findMemoryProblem(40, 40, 40, estimate, species.total, container),
            "the grid of 40 x 40 x 40 cubes with 5 species needs about " + tes::readableBytes(estimate.bytes) +
                " of memory, more than the " + tes::readableBytes(container.resident) +
                " that the container's memory limit leaves this run (memory.max of the process's cgroup: " +
                tes::readableBytes(container.container.limit) + ", of which its other processes hold 100.0 MB; the "
                "setting TES_MEMORY_LIMIT_MB replaces the limits)");
  // Half as much again as the resident peak is room enough there too.
  container.resident = 1.5 * run.residentMiB * 1048576.0;
  EXPECT_EQ(tes::findMemoryProblem(40, 40, 40, estimate, species.total, container), "");
}

// What can bring volume species outside the cells: a membrane complex that
// releases a part to the outside (the ligand leaving the receptor's outer
// face), a pore, a protocol setting a concentration there; not a membrane
// whose complexes release nothing (R of the abc model) or release to the
// inside only (the membrane chain's B, whose site faces the cytosol).
TEST(MemoryEstimate, VolumeSpeciesAreCountedOutsideTheCellsOnlyWhereSomethingBringsThemThere) {
  QTemporaryDir folder;
  for (const test::LatticeModel model : {kReceptor, kAbc, kChain}) ASSERT_TRUE(putLatticeModel(folder, model));
  const struct {
    const char* name;
    test::LatticeModel model;
    QStringList seeds;
    bool pore, protocolOutside;
    double extracellular;
  } cases[] = {
      {"the ligand released by its receptor", kReceptor, {"R u", "L"}, false, false, 1},
      {"the abc model's R without rules", kAbc, {"A", "B", "R"}, false, false, 0},
      {"the abc model with a pore of A", kAbc, {"A", "B", "R"}, true, false, 1},
      {"the abc model with A set outside", kAbc, {"A", "B", "R"}, false, true, 1},
      {"the membrane chain releasing A inside", kChain, {"A", "B"}, false, false, 0},
      {"the membrane chain with A set outside", kChain, {"A", "B"}, false, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TesModel model;
    ASSERT_EQ(model.loadFromFile(folder.filePath(QString::fromLatin1(test::latticeModelFile(c.model)))), 1);
    const std::unique_ptr<ReactionNetwork> network = ReactionNetwork::create(&model, 6, c.seeds);
    ASSERT_TRUE(network);
    TesDescription description;
    if (c.pore) {
      InitialBiochemistry pore;
      pore.Complex = c.seeds.first().toStdString();
      pore.pore = true;
      pore.Concentration = 100;
      description.InitialConditions.push_back(pore);
    }
    SetConstantConcentrationEvent outside(nullptr, c.seeds.first().toStdString(), 1e-6, nullptr, false);
    if (c.protocolOutside) description.Protocol[EventTime(1.0, outside.getPriority())] = &outside;
    EXPECT_EQ(speciesByElementKind(*network, description).extracellular, c.extracellular);
    description.Protocol.clear();
  }
}

// The estimate's rows worked by hand from the constants of grid_memory.h: a
// box of 1000 cubes, 600 of them outside the cells, 300 membrane elements
// (400 with a nucleus). Per cube 1150 bytes; per cube of a kind with species
// 600 and 930 per species; per membrane element 500, and where membrane
// species live 2300 for its chemistry, 1900 per membrane species and 900
// per reaction of a membrane species with a volume species (the volume
// species of its sides cost nothing more), and on the box's edge 7100 more
// per such reaction; 24 MiB for the program.
TEST(MemoryEstimate, RowsWorkedByHand) {
  const tes::GridElementCounts cells{1000, 600, 400, 0, 300};
  const tes::GridElementCounts withNucleus{1000, 600, 300, 100, 400};
  // 120 of the 300 membrane elements on the box's edge.
  const tes::GridElementCounts onTheEdge{1000, 600, 400, 0, 300, 120};
  const struct {
    const char* name;
    tes::GridElementCounts elements;
    tes::ElementSpecies species;
    double bytes;
  } rows[] = {
      // 25165824 + 1150000 + 400 * 5250 + 300 * 500
      {"five volume species in the cells", cells, {0, 5, 5, 0, 5, 0}, 28565824},
      // 25165824 + 1150000 + 400 * 3390 + 300 * 500 + 300 * (2300 + 1900)
      {"one membrane species without rules, nothing outside", cells, {0, 3, 3, 1, 4, 0}, 29081824},
      // 25165824 + 1150000 + 400 * 1530 + 300 * 500 + 300 * (2300 + 2 * 1900 + 2 * 900)
      {"two membrane species binding a volume species from the cytosol", cells, {0, 1, 1, 2, 3, 2}, 29447824},
      // 25165824 + 1150000 + 1000 * 1530 + 300 * 500 + 300 * (2300 + 4 * 1900 + 4 * 900)
      {"four membrane species, four reactions with a volume species on both sides", cells, {1, 1, 1, 4, 5, 4},
       32045824},
      // 25165824 + 1150000 + 400 * 3390 + 400 * 500 + 400 * (2300 + 1900)
      {"a nucleus: its membrane counted with the cell's", withNucleus, {0, 3, 3, 1, 4, 0}, 29551824},
      // 25165824 + 1150000 + 1000 * 1530 + 300 * 500 + 300 * (2300 + 4 * 1900 + 4 * 900) + 120 * 4 * 7100
      {"four reactions with a volume species, 120 membrane elements on the box's edge", onTheEdge,
       {1, 1, 1, 4, 5, 4}, 35453824},
      // 25165824 + 1150000 + 400 * 3390 + 300 * 500 + 300 * (2300 + 1900)
      {"one membrane species without rules on the box's edge costs no more", onTheEdge, {0, 3, 3, 1, 4, 0},
       29081824},
      // 25165824 + 1150000 + 300 * 500
      {"no species at all", cells, {}, 26465824},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(tes::estimateRunMemory(row.elements, row.species).bytes, row.bytes);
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

// The driver counts the box of one filling cell as the table's estimate does,
// with cell-shape updates as without: such a cell meets no voxel of another
// owner, so it cannot change shape.
TEST(MemoryEstimate, TheDriverCountsAFillingCellAsTheTableDoes) {
  for (const auto& [edge, cellsMayMove] : {std::pair{20, false}, std::pair{33, false}, std::pair{20, true}}) {
    SCOPED_TRACE(std::to_string(edge) + (cellsMayMove ? ", shapes on" : ", shapes off"));
    const tes::GridElementCounts counted = tes::countGridElements(test::wholeBoxCompartment(edge), cellsMayMove);
    const tes::GridElementCounts filled = tes::filledBoxElements(edge, edge, edge);
    EXPECT_EQ(counted.cubes, filled.cubes);
    EXPECT_EQ(counted.cytosol, filled.cytosol);
    EXPECT_EQ(counted.extracellular, 0);
    EXPECT_EQ(counted.membrane, filled.membrane);
    EXPECT_EQ(counted.membraneAtBoxEdge, filled.membrane);
  }
}

// A cell's faces on the box's edge are the membrane elements the grid gives
// a layer element beyond the last cube for their outer side, whether or not
// the cell meets the space outside it elsewhere; a cell inside the box has
// none.
TEST(MemoryEstimate, TheMembraneOnTheBoxEdgeIsWhereTheGridPutsOuterLayers) {
  for (const float radius : {5.0f, 2.5f}) {
    SCOPED_TRACE("owned radius " + std::to_string(radius));
    QTemporaryDir folder;
    QString error;
    ASSERT_TRUE(putLatticeModel(folder, kReceptor));
    ASSERT_TRUE(test::writeLatticeRunFiles(folder.path(), 8, 1, false, &error, kReceptor, {radius, "", ""}))
        << error.toStdString();
    TesDescription description;
    ASSERT_TRUE(description.load(folder.filePath(QStringLiteral("lattice.sdc")).toLocal8Bit().constData()));
    tes::Compartment compartment(1, 1, 1);
    ASSERT_TRUE(compartment.load(folder.filePath(QStringLiteral("lattice.geo")).toStdString()));
    const tes::GridElementCounts counted = tes::countGridElements(compartment, false);
    testing::internal::CaptureStdout();
    const SimulationBuild build = SimulationDriver::build(&description);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(build.driver);
    const CubicFileBasedGeometry& grid = *build.driver->getGeometry();
    double onLayers = 0;
    for (const MembraneElement* element : grid.cellRegion(0)->membraneElements)
      if (element->outerElement != nullptr && element->outerElement->isLayerElement) onLayers += 1;
    EXPECT_EQ(counted.membraneAtBoxEdge, onLayers);
    EXPECT_EQ(radius > 4.0f, onLayers > 0);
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
