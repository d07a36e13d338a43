// Descriptions and geometries that ask for more than a run can do, as files
// edited by hand or by a script would: each is refused with a message that
// names the value and its bound, at load or before anything large is built,
// and never crashes, hangs or grows without bound.
#include "tesSimulator/simulation/simulation_driver.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/observables.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/simulation/value.h"
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "common/testsupport/diagnostic_capture.h"
#include "geometry/cell.h"
#include "geometry/compartment.h"
#include "geometry/grid_memory.h"
#include "modeldb/network/complex_pool.h"
#include "modeldb/network/reaction_network.h"
#include "common/testsupport/decimal_comma_locale.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include <sys/resource.h>

namespace Tessura {
namespace {

std::string examplePath(const std::string& name) { return std::string(TES_SMALL_RUN_DIR) + "/" + name; }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets an environment variable for the scope, then restores it.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedSetting() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The setting's unit: a megabyte of 1,000,000 bytes, as the messages name it.
std::string megabytes(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", bytes / 1e6);
  return text;
}

// A folder with the example model and geometry, where descriptions are
// written as edited copies of an example description.
class RunFolder {
 public:
  RunFolder() {
    for (const char* name : {"abc_model.dbf", "small_cell.geo", "nucleus_cell.geo"})
      EXPECT_TRUE(QFile::copy(QString::fromStdString(examplePath(name)), dir_.filePath(QLatin1String(name))));
  }
  std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

  // The description (a file of the examples, or a path) with `from`
  // replaced by `to` in its text.
  std::string editedDescription(const std::string& example, const std::string& from, const std::string& to) {
    std::string text = readText(example.front() == '/' ? example : examplePath(example));
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    const std::string name = path("edited" + std::to_string(++written_) + ".sdc");
    std::ofstream(name, std::ios::binary) << text;
    return name;
  }

  // The small cell's geometry in a box of that size.
  std::string boxGeometry(int width, int length, int height) {
    tes::Compartment compartment = test::smallCellCompartment();
    compartment.setSize(width, length, height);
    const std::string name = path("box" + std::to_string(++written_) + ".geo");
    EXPECT_TRUE(compartment.save(name));
    return name;
  }

 private:
  QTemporaryDir dir_;
  int written_ = 0;
};

struct Outcome {
  bool loaded = false;
  std::string diagnostics;  // what the load said
  SimulationBuild build;
};

// Loads the description file as the program's start-up does and builds the run from it.
Outcome loadAndBuild(const std::string& file) {
  Outcome outcome;
  TesDescription description;
  {
    tes::test::DiagnosticCapture capture;
    outcome.loaded = description.load(file.c_str());
    outcome.diagnostics = capture.text().toStdString();
  }
  testing::internal::CaptureStdout();
  outcome.build = SimulationDriver::build(&description);
  testing::internal::GetCapturedStdout();
  // The driver refers to the description, which ends here.
  outcome.build.driver.reset();
  // Events a refused run never took are the loader's.
  if (!outcome.build.protocolTaken) description.deleteUntakenProtocol();
  return outcome;
}

std::string failureOf(const Outcome& outcome) {
  return outcome.build.failure ? outcome.build.failure->message.toStdString() : std::string();
}

const std::string kSize = "<maxComplexSize>6</maxComplexSize>";
const std::string kGeometry = "<GeometryName>small_cell.geo</GeometryName>";

// The largest complex size: the bound, one past it and the values that once
// ran out of memory; a refused file never reaches the model or the grid.
TEST(BoundedDescriptions, LargestComplexSizesAboveTheBoundAreRefusedAtLoad) {
  RunFolder folder;
  const struct {
    const char* size;
    const char* refusal;  // empty: loads and builds
  } cases[] = {
      {"1", ""},
      {"100", ""},
      {"101", "the largest complex size (maxComplexSize) is 101, which is above 100: the largest complex size lies from 1 to 100"},
      {"10000000", "the largest complex size (maxComplexSize) is 10000000, which is above 100: the largest complex size lies from 1 to 100"},
      {"1000000000", "the largest complex size (maxComplexSize) is 1000000000, which is above 100: the largest complex size lies from 1 to 100"},
      {"2147483647", "the largest complex size (maxComplexSize) is 2147483647, which is above 100: the largest complex size lies from 1 to 100"},
      {"0", "the largest complex size (maxComplexSize) is 0, which is below 1: the largest complex size is 1 or more"},
      {"-5", "the largest complex size (maxComplexSize) is -5, which is below 1: the largest complex size is 1 or more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string file =
        folder.editedDescription("small_cell_abc.sdc", kSize, "<maxComplexSize>" + std::string(c.size) + "</maxComplexSize>");
    const Outcome outcome = loadAndBuild(file);
    if (*c.refusal == '\0') {
      EXPECT_TRUE(outcome.loaded) << outcome.diagnostics;
      EXPECT_FALSE(outcome.build.failure) << failureOf(outcome);
      continue;
    }
    EXPECT_FALSE(outcome.loaded);
    EXPECT_NE(outcome.diagnostics.find(c.refusal), std::string::npos) << outcome.diagnostics;
    // Start-up stops here: the refused file is named, not a model file.
    ASSERT_TRUE(outcome.build.failure);
    // The text check names the line of the element.
    EXPECT_EQ(failureOf(outcome).rfind("Refused simulation description file:" + file + ": line 48: " + c.refusal, 0), 0u)
        << failureOf(outcome);
    EXPECT_EQ(outcome.build.failure->exitCode, 1);
  }

  // A description made in memory is held to the same bound.
  TesDescription made;
  made.maxComplexSize = 1000000000;
  testing::internal::CaptureStdout();
  const SimulationBuild build = SimulationDriver::build(&made);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the caller shows the failure";
  ASSERT_TRUE(build.failure);
  EXPECT_EQ(build.failure->message.toStdString(),
            "Cannot run the simulation description: the largest complex size (maxComplexSize) is 1000000000, which is "
            "above 100: the largest complex size lies from 1 to 100");
  EXPECT_EQ(build.failure->exitCode, 1);
}

// The grid's memory is estimated from the box before it is built: boxes
// far beyond any machine, and boxes just inside and just outside the bound
// that the setting TES_MEMORY_LIMIT_MB gives.
TEST(BoundedDescriptions, GridsAboveTheMemoryBoundAreRefusedBeforeTheyAreBuilt) {
  RunFolder folder;
  const auto withGeometry = [&](const std::string& geometry) {
    return folder.editedDescription("small_cell_abc.sdc", kGeometry, "<GeometryName>" + geometry + "</GeometryName>");
  };
  const std::string hugeBox = withGeometry(folder.boxGeometry(1200, 1200, 1200));
  const Outcome huge = loadAndBuild(hugeBox);
  EXPECT_TRUE(huge.loaded) << huge.diagnostics;
  ASSERT_TRUE(huge.build.failure);
  // Refused for its cubes alone, before its cells are looked at.
  const std::string estimate = tes::readableBytes(tes::estimateBoxMemory(1200, 1200, 1200).bytes);
  const std::string needs =
      "Cannot build the run: the grid of 1200 x 1200 x 1200 cubes needs about " + estimate + " of memory, more than the ";
  const tes::MemoryBounds room = tes::memoryRoom();
  if (!room.residentIsContainerLimit()) {
    EXPECT_EQ(failureOf(huge).rfind(needs + tes::readableBytes(tes::memoryBoundBytes()) +
                                        " this run may use (the setting TES_MEMORY_LIMIT_MB raises the bound)",
                                    0),
              0u)
        << failureOf(huge);
  } else {
    // In a container whose memory limit is below the machine's memory, that
    // limit is the bound, and named; what the container's other processes
    // hold, and so the bound, changes from one reading to the next.
    const std::string limit = tes::readableBytes(room.container.limit);
    const QRegularExpression named(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QString::fromStdString(needs)) +
        QStringLiteral("[0-9.]+ [kMGTPE]?B that the container's memory limit leaves this run \\(") +
        QRegularExpression::escape(QString::fromStdString(room.container.limitFile + " of the process's cgroup: " + limit)) +
        QStringLiteral("(, of which its other processes hold [0-9.]+ [kMGTPE]?B)?; the setting TES_MEMORY_LIMIT_MB "
                       "replaces the limits\\).*")));
    EXPECT_TRUE(named.match(QString::fromStdString(failureOf(huge))).hasMatch()) << failureOf(huge);
  }
  EXPECT_EQ(huge.build.failure->exitCode, 1);

  // The species of the example network, from a run that fits.
  const std::string small = examplePath("small_cell_abc.sdc");
  double species = 0;
  tes::ElementSpecies kinds;
  tes::Compartment box(1, 1, 1);
  bool cellsMove = false;
  {
    TesDescription description;
    ASSERT_TRUE(description.load(small.c_str()));
    testing::internal::CaptureStdout();
    SimulationBuild build = SimulationDriver::build(&description);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(build.driver);
    // Every species of the network, named by an alias or not (C is not).
    species = build.driver->getNetwork()->pool->allSpecies.top();
    kinds = speciesByElementKind(*build.driver->getNetwork(), description);
    ASSERT_TRUE(box.load(SimulationDriver::resolvePath(description, description.GeometryName)));
    cellsMove = !box.hasNucleus() && description.ThePottsParameters.doPottsUpdate;
  }
  EXPECT_EQ(species, 3);  // A, B and C; the alias R names no species of this run
  ASSERT_GT(species, 0);
  // All three in the cytosol; nothing brings them outside the cell.
  EXPECT_EQ(kinds.total, species);
  EXPECT_EQ(kinds.cytosol, 3);
  EXPECT_EQ(kinds.extracellular, 0);
  const tes::GridElementCounts counts = tes::countGridElements(box, cellsMove);
  const double grid = tes::estimateRunMemory(counts, {}).bytes;
  const double withSpecies = tes::estimateRunMemory(counts, kinds).bytes;
  const struct {
    const char* name;
    double bound;
    std::string refusal;  // empty: builds
  } cases[] = {
      {"the grid and its chemistry fit exactly", withSpecies + 1, ""},
      {"room for the grid but not for its chemistry", withSpecies - 16,
       "the grid of 6 x 6 x 6 cubes with " + std::to_string(static_cast<int>(species)) + " species needs about " +
           tes::readableBytes(withSpecies)},
      {"no room for the grid", grid - 16, "the grid of 6 x 6 x 6 cubes needs about " + tes::readableBytes(grid)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedSetting bound("TES_MEMORY_LIMIT_MB", megabytes(c.bound));
    EXPECT_NEAR(tes::memoryBoundBytes(), c.bound, 1e-3);
    const Outcome outcome = loadAndBuild(small);
    if (c.refusal.empty()) {
      EXPECT_FALSE(outcome.build.failure) << failureOf(outcome);
    } else {
      EXPECT_EQ(failureOf(outcome).rfind("Cannot build the run: " + c.refusal + " of memory, more than the ", 0), 0u)
          << failureOf(outcome);
    }
  }
}

long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// A run refused for its species is refused before its grid is built: with a
// bound between the box alone and the box with the network's species, a
// 100^3 box (a grid of about 1 GB) is refused without the process growing.
// A protocol event sets B outside the cell, so the space there holds the
// network's species too.
TEST(BoundedDescriptions, ARunRefusedForItsSpeciesBuildsNoGridFirst) {
  RunFolder folder;
  const std::string edited = folder.editedDescription(
      "small_cell_abc.sdc", kGeometry, "<GeometryName>" + folder.boxGeometry(100, 100, 100) + "</GeometryName>");
  TesDescription made;
  ASSERT_TRUE(made.load(edited.c_str()));
  made.ThePottsParameters.doPottsUpdate = false;
  // C set outside the cell falls apart there into A and B.
  SetConstantConcentrationEvent outside(nullptr, "C", 1e-6, nullptr, false);
  made.Protocol[EventTime(0.5, outside.getPriority())] = &outside;
  const std::string description = folder.path("outside.sdc");
  ASSERT_TRUE(made.save(description.c_str()));
  made.Protocol.clear();

  tes::Compartment box(1, 1, 1);
  ASSERT_TRUE(box.load(SimulationDriver::resolvePath(made, made.GeometryName)));
  const tes::GridElementCounts counts = tes::countGridElements(box, false);
  const double grid = tes::estimateRunMemory(counts, {}).bytes;
  // A, B and C in every cube outside the cell as in it.
  const double withSpecies = tes::estimateRunMemory(counts, {3, 3, 3, 0, 3}).bytes;
  ASSERT_GT(withSpecies - grid, 100e6);
  ScopedSetting bound("TES_MEMORY_LIMIT_MB", megabytes((grid + withSpecies) / 2));
  const long before = peakResidentKb();
  const Outcome outcome = loadAndBuild(description);
  const long grown = peakResidentKb() - before;
  const std::string refusal = "Cannot build the run: the grid of 100 x 100 x 100 cubes with 3 species needs about " +
                              tes::readableBytes(withSpecies) + " of memory, more than the ";
  EXPECT_EQ(failureOf(outcome).rfind(refusal, 0), 0u) << failureOf(outcome);
  EXPECT_LT(grown, 100 * 1024) << "kB: the grid was built before the refusal";
  EXPECT_FALSE(outcome.build.protocolTaken) << "refused before the run took the protocol's event";

  // Without the event the space outside the cell holds no species: the
  // same bound holds the run's estimate.
  EXPECT_LT(tes::estimateRunMemory(counts, {0, 3, 3, 0, 3}).bytes, (grid + withSpecies) / 2);
}

// A cell's relative relaxed sizes become voxel and membrane element counts
// of the grid: in the 6 x 6 x 6 box at most 216 voxels and 1296 faces.
TEST(BoundedDescriptions, CellSizesThatOverflowACountAreRefused) {
  RunFolder folder;
  const struct {
    const char* name;
    float volume, surface;
    std::string refusal;  // empty: builds
  } cases[] = {
      {"volume as large as allowed", 9.9e6f, 1.0f, ""},
      {"volume above it", 1e7f, 1.0f, "the relative relaxed volume of cell Cell is 10000000"},
      {"volume 1e30", 1e30f, 1.0f, "the relative relaxed volume of cell Cell is 1.000000015e+30"},
      {"surface as large as allowed", 1.0f, 1.6e6f, ""},
      {"surface above it", 1.0f, 1.7e6f, "the relative relaxed surface of cell Cell is 1700000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tes::Compartment compartment = test::smallCellCompartment();
    compartment.getCell(0)->setRelativeRelaxedVolume(c.volume);
    compartment.getCell(0)->setRelativeRelaxedSurface(c.surface);
    const std::string geometry = folder.path(std::string(c.name) + ".geo");
    ASSERT_TRUE(compartment.save(geometry));
    const Outcome outcome =
        loadAndBuild(folder.editedDescription("small_cell_abc.sdc", kGeometry, "<GeometryName>" + geometry + "</GeometryName>"));
    if (c.refusal.empty()) {
      EXPECT_FALSE(outcome.build.failure) << failureOf(outcome);
    } else {
      EXPECT_EQ(failureOf(outcome), "Cannot build the run: " + c.refusal + "; in this box it makes a count above 2147483647");
    }
  }
}

TEST(BoundedDescriptions, TheMemorySettingMustBeAPositiveNumber) {
  ScopedSetting unset("TES_MEMORY_LIMIT_MB", "");
  unsetenv("TES_MEMORY_LIMIT_MB");
  const double machine = tes::memoryBoundBytes();
  EXPECT_GT(machine, 0);
  for (const char* text : {"", "0", "-5", "lots", "12 GB", "nan", "inf"}) {
    ScopedSetting setting("TES_MEMORY_LIMIT_MB", text);
    EXPECT_EQ(tes::memoryBoundBytes(), machine) << text;
  }
  ScopedSetting setting("TES_MEMORY_LIMIT_MB", "65536");
  EXPECT_EQ(tes::memoryBoundBytes(), 65536e6);
}

// The memory settings and the numbers of the refusal are read and written in
// the C form whatever the user's locale: under a decimal-comma locale
// TES_MEMORY_LIMIT_MB=50.5 is 50.5 MB, as the start-up check reads it, and
// the receptor example (about 80 MB) is refused in the words it gets under C.
TEST(BoundedDescriptions, TheMemorySettingsHoldTheCFormUnderADecimalCommaLocale) {
  const std::string receptor = std::string(TES_EXAMPLES_DIR) + "/receptor_ligand.sdc";
  ScopedSetting bound("TES_MEMORY_LIMIT_MB", "50.5");
  ScopedSetting results("TES_RESULTS_LIMIT_MB", "2.5");
  const std::string underC = failureOf(loadAndBuild(receptor));
  ASSERT_EQ(underC.rfind("Cannot build the run: the grid of ", 0), 0u) << underC;
  ASSERT_NE(underC.find(" of memory, more than the 50.5 MB this run may use"), std::string::npos) << underC;

  tes::test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  EXPECT_EQ(tes::memoryLimitSetting().bytes, 50.5e6);
  EXPECT_EQ(tes::memoryBoundBytes(), 50.5e6);
  EXPECT_EQ(Results::defaultMemoryBudget(), 2.5e6);
  EXPECT_EQ(tes::readableBytes(80.7e6), "80.7 MB");
  EXPECT_EQ(tes::readableBytes(1.5e3), "1.5 kB");
  EXPECT_EQ(failureOf(loadAndBuild(receptor)), underC);
}

// The example description with a periodic observation of the kind, every
// 0.5 s from 0.5 s on, as "observed.sdc" in the folder.
std::string observedDescription(RunFolder& folder, std::unique_ptr<Observable> observable) {
  TesDescription description;
  EXPECT_TRUE(description.load(examplePath("small_cell_abc.sdc").c_str()));
  description.ThePottsParameters.doPottsUpdate = false;
  ObservationEvent event(std::move(observable));
  event.setPeriodic(true);
  event.setPeriod(0.5);
  description.Protocol[EventTime(0.5, event.getPriority())] = &event;
  const std::string name = folder.path("observed.sdc");
  EXPECT_TRUE(description.save(name.c_str()));
  description.Protocol.clear();
  return name;
}

const std::string kPottsPeriod = "<morphologyStepSize>1.00000000000000000e+01</morphologyStepSize>";
const std::string kObservationPeriod = "<period>5.00000000000000000e-01</period>";
const std::string kSurfaceFraction = "<surfaceFraction>1.00000000000000006e-01</surfaceFraction>";
const std::string kPoreAmount = "<Concentration>2.89999999999999991e+00</Concentration>";

// Periods and amounts that ask for endless work or overflow a count: the
// smallest allowed period and the largest allowed amount run two passes;
// the values past them are refused at load, naming the event and the value.
TEST(BoundedDescriptions, PeriodsAndAmountsOutsideTheirBoundsAreRefusedAtLoad) {
  RunFolder folder;
  const std::string observed = observedDescription(folder, std::make_unique<StateObservable>());
  const std::string smallest = " s, below the smallest period of 0.001 s (no event may fire more than 1000 times "
                               "in a pass of 1 s)";
  const auto potts = [](const char* value) { return "<morphologyStepSize>" + std::string(value) + "</morphologyStepSize>"; };
  const auto period = [](const char* value) { return "<period>" + std::string(value) + "</period>"; };
  const auto pore = [](const char* value) { return "<Concentration>" + std::string(value) + "</Concentration>"; };
  const auto fraction = [](const char* value) { return "<surfaceFraction>" + std::string(value) + "</surfaceFraction>"; };
  const struct {
    const char* name;
    std::string example;  // a file of the examples folder, or a path
    std::string from, to;
    std::string refusal;  // empty: loads and runs two passes
  } cases[] = {
      {"Potts period at the bound", "small_cell_abc.sdc", kPottsPeriod, potts("1.0e-3"), ""},
      {"Potts period below it", "small_cell_abc.sdc", kPottsPeriod, potts("9.99e-4"),
       "the Potts event's period (morphologyStepSize) is 0.000999" + smallest},
      {"Potts period 1e-300", "small_cell_abc.sdc", kPottsPeriod, potts("1e-300"),
       "the Potts event's period (morphologyStepSize) is 1e-300" + smallest},
      {"Potts period 0", "small_cell_abc.sdc", kPottsPeriod, potts("0"),
       "the Potts event's period (morphologyStepSize) is 0" + smallest},
      {"Potts period below 0", "small_cell_abc.sdc", kPottsPeriod, potts("-1"),
       "the Potts event's period (morphologyStepSize) is -1, which is negative: a period is zero or more"},
      {"observation period at the bound", observed, kObservationPeriod, period("1.0e-3"), ""},
      {"observation period below it", observed, kObservationPeriod, period("9.99e-4"),
       "the protocol's ObservationEvent at 0.5 s repeats every 0.000999" + smallest},
      {"observation every microsecond", observed, kObservationPeriod, period("1e-6"),
       "the protocol's ObservationEvent at 0.5 s repeats every 1e-06" + smallest},
      {"observation every 1e-300 s", observed, kObservationPeriod, period("1e-300"),
       "the protocol's ObservationEvent at 0.5 s repeats every 1e-300" + smallest},
      {"pore amount at the bound", "nucleus_cell.sdc", kPoreAmount, pore("2147483647"), ""},
      {"pore amount one above", "nucleus_cell.sdc", kPoreAmount, pore("2147483648"),
       "initial condition 2 (a pore of A) has 2147483648 molecules, more than the 2147483647 a pore count holds"},
      {"pore amount 1e300", "nucleus_cell.sdc", kPoreAmount, pore("1e300"),
       "initial condition 2 (a pore of A) has 1e+300 molecules, more than the 2147483647 a pore count holds"},
      {"pore amount -1e300", "nucleus_cell.sdc", kPoreAmount, pore("-1e300"),
       "the concentration or amount (Concentration) of initial condition 2 (A) is -1e300, which is negative: a "
       "concentration is zero or more"},
      {"pore amount 0", "nucleus_cell.sdc", kPoreAmount, pore("0"), ""},
      {"Potts sweeps 0", "small_cell_abc.sdc", kSurfaceFraction, fraction("0"), ""},
      {"Potts sweeps below 0", "small_cell_abc.sdc", kSurfaceFraction, fraction("-0.5"),
       "the Potts share of membrane elements tried per step (surfaceFraction) is -0.5, which is negative: a share is "
       "zero or more"},
      {"Potts sweeps at the bound", "small_cell_abc.sdc", kSurfaceFraction, fraction("100"), ""},
      {"Potts sweeps above it", "small_cell_abc.sdc", kSurfaceFraction, fraction("100.5"),
       "the Potts share of membrane elements tried per step (surfaceFraction) is 100.5, which is above 100: a share "
       "lies from 0 to 100"},
      {"Potts sweeps 1e300", "small_cell_abc.sdc", kSurfaceFraction, fraction("1e300"),
       "the Potts share of membrane elements tried per step (surfaceFraction) is 1e300, which is above 100: a share "
       "lies from 0 to 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = folder.editedDescription(c.example, c.from, c.to);
    TesDescription description;
    tes::test::DiagnosticCapture capture;
    const bool loaded = description.load(file.c_str());
    if (!c.refusal.empty()) {
      EXPECT_FALSE(loaded);
      EXPECT_NE(capture.text().toStdString().find(c.refusal), std::string::npos) << capture.text().toStdString();
      continue;
    }
    ASSERT_TRUE(loaded) << capture.text().toStdString();
    testing::internal::CaptureStdout();
    SimulationBuild build = SimulationDriver::build(&description);
    ASSERT_TRUE(build.driver) << testing::internal::GetCapturedStdout();
    build.driver->runUntilUiEvent();
    build.driver->runUntilUiEvent();
    testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(build.driver->getSimulatedTime(), 2.0);
  }
}

// A protocol whose observations of one pass would not fit in the results'
// budget is refused at build with the estimate; one that fits runs, and a
// long run thins what it keeps instead of growing.
TEST(BoundedDescriptions, ObservationsOfAPassMustFitTheResultsBudget) {
  RunFolder folder;
  const std::string file =
      folder.editedDescription(observedDescription(folder, std::make_unique<StateObservable>()), kObservationPeriod,
                               "<period>1.0e-3</period>");
  {
    ScopedSetting budget("TES_RESULTS_LIMIT_MB", "0.01");
    const Outcome outcome = loadAndBuild(file);
    ASSERT_TRUE(outcome.loaded) << outcome.diagnostics;
    EXPECT_EQ(failureOf(outcome).rfind("Cannot build the run: the protocol's observations need about ", 0), 0u)
        << failureOf(outcome);
    // The setting's megabytes are the message's: 0.01 MB is 10.0 kB.
    EXPECT_NE(failureOf(outcome).find(" in a pass of 1 s, more than the 10.0 kB the results may hold (the setting "
                                      "TES_RESULTS_LIMIT_MB raises it)"),
              std::string::npos)
        << failureOf(outcome);
    EXPECT_TRUE(outcome.build.protocolTaken) << "refused after the run took the events, which its end deleted";
  }
  ScopedSetting budget("TES_RESULTS_LIMIT_MB", "1024");
  TesDescription description;
  ASSERT_TRUE(description.load(file.c_str()));
  testing::internal::CaptureStdout();
  SimulationBuild build = SimulationDriver::build(&description);
  ASSERT_TRUE(build.driver) << testing::internal::GetCapturedStdout();
  // Then a budget of a few values, for the second and third passes.
  Results& results = *build.driver->getResults();
  ASSERT_EQ(results.getMemoryBudget(), 1024e6);
  build.driver->runUntilUiEvent();
  ASSERT_FALSE(results.getObservedResults().empty());
  const double valueBytes = results.getStoredBytes() / static_cast<double>(results.getObservedResults().size());
  results.setMemoryBudget(40.5 * valueBytes);
  build.driver->runUntilUiEvent();
  build.driver->runUntilUiEvent();
  testing::internal::GetCapturedStdout();
  EXPECT_LE(results.getStoredBytes(), results.getMemoryBudget());
  // About 2500 observations, of which at most 40 fit: every 64th is kept,
  // evenly over the whole run from the first one on.
  std::set<double> times;
  for (const auto& [event, value] : results.getObservedResults()) times.insert(value->getTime());
  ASSERT_FALSE(times.empty());
  const long long every = results.getKeptEvery(results.getObservedResults().begin()->first);
  EXPECT_EQ(every, 64);
  EXPECT_LE(times.size(), 40u);
  EXPECT_NEAR(*times.begin(), 0.5, 1e-9) << "the first observation stays";
  EXPECT_GT(*times.rbegin(), 3.0 - 1e-3 * static_cast<double>(every)) << "the latest span stays";
  long long n = 0;
  for (double time : times) EXPECT_NEAR(time, 0.5 + 1e-3 * static_cast<double>(every * n++), 1e-6);
}

#if !defined(__SANITIZE_ADDRESS__)
// Running out of memory anyway (the estimate lifted, the process held to a
// small address space) is a failure with a message, not a terminate.
using BoundedDescriptionsDeathTest = testing::Test;

long mappedKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return 0;
}

TEST_F(BoundedDescriptionsDeathTest, RunningOutOfMemoryWhileBuildingIsAFailure) {
  RunFolder folder;
  const std::string file = folder.editedDescription(
      "small_cell_abc.sdc", kGeometry, "<GeometryName>" + folder.boxGeometry(300, 300, 300) + "</GeometryName>");
  EXPECT_EXIT(
      {
        setenv("TES_MEMORY_LIMIT_MB", "1e12", 1);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // Room for 512 MB more than the process maps already.
        limit.rlim_cur = static_cast<rlim_t>(mappedKb()) * 1024 + 512UL * 1024UL * 1024UL;
        setrlimit(RLIMIT_AS, &limit);
        TesDescription description;
        if (!description.load(file.c_str())) std::exit(2);
        std::optional<SimulationBuild> built;
        try {
          built.emplace(SimulationDriver::build(&description));
        } catch (const std::bad_alloc&) {
          std::fprintf(stderr, "the build let bad_alloc out\n");
          std::exit(5);
        }
        const SimulationBuild& build = *built;
        if (!build.failure) std::exit(4);
        std::fprintf(stderr, "%s\n", build.failure->message.toLocal8Bit().constData());
        std::exit(3);
      },
      testing::ExitedWithCode(3), "Out of memory while building the run; the memory bound is ");
}
#endif

}  // namespace
}  // namespace Tessura
