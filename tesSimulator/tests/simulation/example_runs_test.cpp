// The example runs (examples/, geometries and descriptions made by
// driver_examples, models by Netwright's pages): the files are what the
// maker writes, every description builds and runs, and the cells are large
// enough that the default cell-shape weights keep their volume.
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/simulation/driver_examples.h"
#include "tesSimulator/tests/simulation/example_run.h"

#include "common/random_source.h"
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/network/reaction_network.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessura {
namespace {

std::string examplePath(const std::string& name) { return std::string(TES_EXAMPLES_DIR) + "/" + name; }
std::string smallRunPath(const std::string& name) { return std::string(TES_SMALL_RUN_DIR) + "/" + name; }

// A description read from a file and built into a run, its output swallowed.
struct BuiltRun {
  TesDescription description;
  SimulationBuild build;
  SimulationDriver* driver() const { return build.failure || !build.driver ? nullptr : build.driver.get(); }
};

std::unique_ptr<BuiltRun> buildRun(const std::string& path, unsigned seed,
                                   const std::function<void(TesDescription&)>& edit = {}) {
  auto run = std::make_unique<BuiltRun>();
  EXPECT_TRUE(run->description.load(path.c_str())) << path;
  if (edit) edit(run->description);
  tes::RandomSource::global().seed(seed);
  testing::internal::CaptureStdout();
  run->build = SimulationDriver::build(&run->description);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(run->driver(), nullptr) << path << ": "
                                    << (run->build.failure ? run->build.failure->message.toStdString() : output);
  return run;
}

// Molecules of the species over every element of the grid, volume and
// membrane.
double totalAmount(const SimulationDriver& driver, const char* species) {
  MoleculeComplex* complex = driver.getNetwork()->getComplex(species);
  return complex == nullptr ? -1.0 : test::totalAmount(driver, complex);
}

TEST(ExampleRuns, TheCheckedInFilesAreWhatTheMakerWrites) {
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(test::writeExampleRunFiles(dir.path(), &error)) << error.toStdString();
  const QStringList written = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(written, (QStringList{"abc_nucleus_cell.sdc", "abc_protocol.sdc", "abc_round_cell.sdc", "nucleus_cell.geo",
                                  "receptor_ligand.sdc", "round_cell.geo", "two_cells.geo"}));
  for (const QString& name : written) {
    QFile made(QDir(dir.path()).filePath(name)), kept(QString::fromStdString(examplePath(name.toStdString())));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(made.readAll(), kept.readAll()) << name.toStdString() << " differs: run make_example_runs on examples/";
  }
}

// Every example description builds over its model and geometry, puts its
// initial values where it says, and runs: the simulated time advances and
// what the rules conserve stays.
struct DescriptionCase {
  const char* file;
  int cells;
  std::vector<std::string> species;  // the network holds at least these
  std::vector<std::string> present;  // species with molecules at the start
  std::vector<std::string> formed;   // species without molecules at the start that the run makes
  // Species whose summed molecules the run keeps (bound ones counted in
  // each form), with the rules' molecules per species.
  std::vector<std::pair<std::string, double>> conserved;
};

class ExampleDescriptions : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(ExampleDescriptions, BuildAndRunAFewSteps) {
  const DescriptionCase c = GetParam();
  std::unique_ptr<BuiltRun> run = buildRun(examplePath(c.file), 7);
  SimulationDriver* driver = run->driver();
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->getGeometry()->getNumberOfCells(), c.cells);
  for (const std::string& name : c.species)
    EXPECT_NE(driver->getNetwork()->getComplex(name.c_str()), nullptr) << name;
  for (const std::string& name : c.present) EXPECT_GT(totalAmount(*driver, name.c_str()), 0.0) << name;
  const auto conservedTotal = [&] {
    double sum = 0.0;
    for (const auto& [name, weight] : c.conserved) sum += weight * totalAmount(*driver, name.c_str());
    return sum;
  };
  const double before = conservedTotal();

  for (const std::string& name : c.formed) EXPECT_EQ(totalAmount(*driver, name.c_str()), 0.0) << name;

  for (int pass = 0; pass < 3; ++pass) driver->runUntilUiEvent();
  EXPECT_GT(driver->getSimulatedTime(), 2.9);
  for (const std::string& name : c.formed) EXPECT_GT(totalAmount(*driver, name.c_str()), 0.0) << name;
  if (!c.conserved.empty()) {
    EXPECT_NEAR(conservedTotal(), before, 1e-6 * before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleDescriptions,
    ::testing::Values(
        DescriptionCase{"abc_round_cell.sdc", 1, {"A", "B", "C"}, {"A", "B"}, {"C"}, {{"A", 1.0}, {"C", 1.0}}},
        DescriptionCase{"abc_protocol.sdc", 1, {"A", "B", "C"}, {"A", "B"}, {"C"}, {}},
        DescriptionCase{"abc_nucleus_cell.sdc", 1, {"A", "B", "C", "R"}, {"A", "B", "R"}, {"C"}, {{"R", 1.0}}},
        DescriptionCase{"receptor_ligand.sdc", 2, {"L", "R u", "LR u"}, {"R u"}, {"LR u"}, {}}),
    [](const ::testing::TestParamInfo<DescriptionCase>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

// Molecules of every species on the cells' membranes.
double membraneAmount(const SimulationDriver& driver) {
  double sum = 0.0;
  for (MoleculeComplex* complex : driver.getNetwork()->pool->allSpecies)
    for (int i = 0; i < driver.getGeometry()->getNumberOfCells(); ++i)
      for (const MembraneElement* element : driver.getGeometry()->cellRegion(i)->membrane->elementList())
        sum += element->getMoleculeComplexAmount(complex);
  return sum;
}

// The receptors of both cells bind the ligand held outside them from 1 s on
// and get phosphorylated; receptors (free or bound, the only membrane
// species) are neither made nor lost.
TEST(ExampleDescriptions, TheLigandBindsAndTheBoundReceptorIsPhosphorylated) {
  std::unique_ptr<BuiltRun> run = buildRun(examplePath("receptor_ligand.sdc"), 7);
  SimulationDriver* driver = run->driver();
  ASSERT_NE(driver, nullptr);
  const double receptors = membraneAmount(*driver);
  EXPECT_NEAR(receptors, totalAmount(*driver, "R u"), 1e-9 * receptors);
  EXPECT_EQ(totalAmount(*driver, "LR u"), 0.0);
  for (int pass = 0; pass < 10; ++pass) driver->runUntilUiEvent();
  EXPECT_GT(totalAmount(*driver, "LR u"), 0.0);
  EXPECT_GT(totalAmount(*driver, "LR p"), 0.0);
  EXPECT_LT(totalAmount(*driver, "R u"), receptors);
  EXPECT_NEAR(membraneAmount(*driver), receptors, 1e-6 * receptors);
}

// --- cell shapes

// The cells of every example geometry whose shapes move (those without a
// nucleus) are a few hundred cubes or more, and over a seeded run of 300 s
// with the description's own cell-shape settings (the defaults: a shape step
// every 10 s over a tenth of the surface) each keeps its volume within a few
// percent. The shapes do change: a ball of cubes fills some of its dents.
TEST(ExampleCellShapes, TheDefaultWeightsKeepEveryCellWithinAFewPercent) {
  constexpr double kRunTime = 300.0;
  for (const char* file : {"abc_round_cell.sdc", "receptor_ligand.sdc"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<BuiltRun> run = buildRun(examplePath(file), 1);
    SimulationDriver* driver = run->driver();
    ASSERT_NE(driver, nullptr);
    const PottsParameters defaults;
    const PottsParameters& used = run->description.ThePottsParameters;
    ASSERT_TRUE(used.doPottsUpdate);
    ASSERT_EQ(used.volumeConservation, defaults.volumeConservation);
    ASSERT_EQ(used.areaConservation, defaults.areaConservation);
    ASSERT_EQ(used.coherence, defaults.coherence);
    ASSERT_EQ(used.morphologyStepSize, defaults.morphologyStepSize);
    ASSERT_EQ(used.surfaceFraction, defaults.surfaceFraction);
    const CubicFileBasedGeometry& geometry = *driver->getGeometry();
    std::vector<std::size_t> start;
    for (int i = 0; i < geometry.getNumberOfCells(); ++i) {
      start.push_back(geometry.cellRegion(i)->volumeElements.size());
      EXPECT_GE(start.back(), 300u) << "cell " << i;
    }
    testing::internal::CaptureStdout();
    while (driver->getSimulatedTime() < kRunTime - 1e-9) driver->runUntilUiEvent();
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < geometry.getNumberOfCells(); ++i) {
      const std::size_t now = geometry.cellRegion(i)->volumeElements.size();
      EXPECT_NE(now, start[static_cast<std::size_t>(i)]) << "cell " << i << " never changed its shape";
      EXPECT_NEAR(static_cast<double>(now) / static_cast<double>(start[static_cast<std::size_t>(i)]), 1.0, 0.05)
          << "cell " << i << ": " << start[static_cast<std::size_t>(i)] << " -> " << now << " cubes";
    }
  }
}

// A normal run says nothing: neither on standard output nor through Qt's
// messages, over 60 simulated seconds in which the cells change their shapes
// at every second; nor does building it print anything.
TEST(ExampleCellShapes, ARunWithShapeChangesPrintsNothing) {
  constexpr double kRunTime = 60.0;
  TesDescription description;
  ASSERT_TRUE(description.load(examplePath("receptor_ligand.sdc").c_str()));
  description.ThePottsParameters.morphologyStepSize = 1.0;
  tes::RandomSource::global().seed(1);
  testing::internal::CaptureStdout();
  SimulationBuild build = SimulationDriver::build(&description);
  const std::string built = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(build.driver);
  EXPECT_EQ(built, "");
  SimulationDriver& driver = *build.driver;
  tes::test::DiagnosticCapture messages;
  testing::internal::CaptureStdout();
  const CubicFileBasedGeometry& geometry = *driver.getGeometry();
  std::vector<std::size_t> start;
  for (int i = 0; i < geometry.getNumberOfCells(); ++i) start.push_back(geometry.cellRegion(i)->volumeElements.size());
  while (driver.getSimulatedTime() < kRunTime - 1e-9) driver.runUntilUiEvent();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(messages.lines().isEmpty()) << "said: " << messages.text().toStdString();
  int changed = 0;
  for (int i = 0; i < geometry.getNumberOfCells(); ++i)
    if (geometry.cellRegion(i)->volumeElements.size() != start[static_cast<std::size_t>(i)]) ++changed;
  EXPECT_GT(changed, 0) << "no cell changed its shape";
}

// What the help says about the weights, on the small run's cell of 8 cubes
// over 20 shape steps: at the defaults it keeps 2 or 3 cubes on average, a
// volume conservation of 30 keeps it near 8 (about 7.7), a curvature of 0
// near 6.5.
TEST(ExampleCellShapes, ASmallCellHoldsOnlyWithAStrongVolumeTermOrNoCurvature) {
  constexpr int kSteps = 20;
  const struct {
    const char* name;
    double volume;
    double curvature;
    double lowestMean;  // cubes left, on average over the seeds
    double highestMean;
  } cases[] = {{"defaults", 1.0, 1.0, 0.0, 4.0},
               {"volume conservation 30", 30.0, 1.0, 7.0, 9.0},
               {"curvature 0", 1.0, 0.0, 5.5, 8.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double sum = 0.0;
    constexpr int kSeeds = 30;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
      std::unique_ptr<BuiltRun> run = buildRun(smallRunPath("small_cell_abc.sdc"), seed, [&c](TesDescription& d) {
        d.ThePottsParameters.volumeConservation = c.volume;
        d.ThePottsParameters.coherence = c.curvature;
      });
      SimulationDriver* driver = run->driver();
      ASSERT_NE(driver, nullptr);
      ASSERT_EQ(driver->getGeometry()->cellRegion(0)->volumeElements.size(), 8u);
      for (int step = 0; step < kSteps; ++step) driver->stepCellShapes();
      sum += static_cast<double>(driver->getGeometry()->cellRegion(0)->volumeElements.size());
    }
    const double mean = sum / kSeeds;
    EXPECT_GE(mean, c.lowestMean);
    EXPECT_LE(mean, c.highestMean);
  }
}

}  // namespace
}  // namespace Tessura
