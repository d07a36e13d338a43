// A run built from the small run's files (tesSimulator/tests/small_run/, made
// by driver_examples):
// the A + B <-> C model in a one-cell geometry of 2 x 2 x 2 voxels and in a
// cell with a nucleus.
#include "tesSimulator/simulation/simulation_driver.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/observables.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/value.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "common/fatal.h"
#include "geometry/compartment.h"
#include "common/random_source.h"
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "common/testsupport/system_message.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Tessura {
namespace {

using test::kAbcOff;
using test::kAbcOn;

// Plain concatenation of the build's directory macro, a slash and the name, with no check that the
// file is there; the name is given without a leading slash.
std::string examplePath(const std::string& name) { return std::string(TES_SMALL_RUN_DIR) + "/" + name; }

// A description read from an example file.
class ExampleDescription : public TesDescription {
 public:
  // A gtest ASSERT cannot be used in a constructor, since it returns from the function, so a
  // failed load is recorded here as a failure and the test carries on with whatever the load left
  // in the description.
  explicit ExampleDescription(const std::string& name) {
    EXPECT_TRUE(load(examplePath(name).c_str())) << name;
  }
};

// Builds the run or records the refusal's text as a test failure; after a refusal the pointer is
// null, so callers assert on it before using it. The driver goes on reading the description after
// the build (the results file name follows a later change of simulationRunId), so the description
// has to outlive the driver. The tests declare it first for that reason.
std::unique_ptr<SimulationDriver> buildRun(TesDescription& description) {
  SimulationBuild build = SimulationDriver::build(&description);
  EXPECT_FALSE(build.failure.has_value()) << (build.failure ? build.failure->message.toStdString() : "");
  // The driver is a member of a local, which a return statement does not move by itself, and a
  // unique_ptr cannot be copied.
  return std::move(build.driver);
}

// Times at which the event fired, in order.
std::vector<double> firings(const SimulationDriver& driver, const Event* event) {
  std::vector<double> times;
  // The entries are sorted by time and then priority, so the collected times come out ascending.
  // The event is matched by address, which keeps two events of the same class apart.
  for (const auto& [when, fired] : driver.getEventList()->getOccuredEvents())
    if (fired == event) times.push_back(when.getTime());
  return times;
}

// Looks among the registered events, fired or not, and compares the class name exactly. An empty
// result therefore shows that the run was built without such an event, not merely that it has yet
// to fire.
std::vector<const Event*> eventsOfClass(const SimulationDriver& driver, const std::string& name) {
  std::vector<const Event*> found;
  for (const Event* event : driver.getEventList()->getRegistredEvents())
    if (event->className() == name) found.push_back(event);
  return found;
}

// Occurrences of the event after the current position.
std::vector<double> pending(const SimulationDriver& driver, const Event* event) {
  std::vector<double> times;
  const EventList& list = *driver.getEventList();
  // The current position is the occurrence the run has already reached, so the walk starts one
  // beyond it. With the screen update every second and the run at 3 s, the entry at 3 is passed
  // over and 4 is what remains.
  for (auto it = std::next(list.getCurrent()); it != list.getScheduledEvents().end(); ++it)
    if (it->second == event) times.push_back(it->first.getTime());
  return times;
}

// Looks the species up in the network the build made, which holds a species only if the initial
// conditions lead to it. A missing one is recorded as a failure and null is returned, so a caller
// that reads through the pointer has to check it first, as networkRates does.
MoleculeComplex* species(const SimulationDriver& driver, const char* name) {
  MoleculeComplex* complex = driver.getNetwork()->getComplex(name);
  EXPECT_NE(complex, nullptr) << name;
  return complex;
}

// Molecules of the species over every volume element of the grid, the
// layer elements behind the faces included.
double totalAmount(const SimulationDriver& driver, MoleculeComplex* complex) {
  const CubicGrid& grid = *driver.getGeometry()->getCubicGrid();
  double sum = 0.0;
  // Amounts are summed, not concentrations: elements can differ in volume, and just the amounts
  // stay constant when a species spreads or a cube changes region.
  for (const auto& element : grid.volumeElements()) sum += element->getMoleculeComplexAmount(complex);
  for (const VolumeElement* element : grid.layerElements()) sum += element->getMoleculeComplexAmount(complex);
  return sum;
}

// The equilibrium amount x of C from kOn (a - x)(b - x) = kOff x.
double boundAtEquilibrium(double a, double b) {
  // Dividing the balance by kOn leaves x² - (a + b + k)x + ab = 0 with k = kOff / kOn, so the two
  // rates matter here through their ratio alone.
  const double k = kAbcOff / kAbcOn;
  const double s = a + b + k;
  // The smaller root is the physical one, as x can exceed neither a nor b. With a = b = 2 and k =
  // 1, s is 5, the square root is 3 and x = 1, which fits (2 - 1)(2 - 1) = 1 · 1; the other root,
  // 4, would bind more than there is.
  return (s - std::sqrt(s * s - 4 * a * b)) / 2;
}

// Runs the generator into a temporary folder and compares the outcome with the stored files, so a
// change to the generator or to a stored file alone fails here. The stored files are opened for
// reading only and stay as they are.
TEST(SimulationDriverExamples, TheCheckedInFilesAreWhatTheGeneratorWrites) {
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(test::writeSmallRunFiles(dir.path(), &error)) << error.toStdString();
  for (const char* name : {"small_cell.geo", "nucleus_cell.geo", "small_cell_abc.sdc", "small_cell_protocol.sdc",
                           "nucleus_cell.sdc"}) {
    QFile made(QDir(dir.path()).filePath(name)), kept(QString::fromStdString(examplePath(name)));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly)) << name;
    // The geometries and descriptions have to match byte for byte, which requires the generator to
    // write the same ids and number formats each time it runs.
    EXPECT_EQ(made.readAll(), kept.readAll()) << name << " differs: run make_small_run on tesSimulator/tests/small_run/";
  }
  // Database files differ byte by byte from run to run; the models must not.
  TesModel made, kept;
  ASSERT_EQ(made.loadFromFile(QDir(dir.path()).filePath("abc_model.dbf")), 1);
  // The two models are compared through their test reports, the text each gives of its content, so
  // differences in the database's storage do not count.
  const QString madeReport = made.getTestReport();
  ASSERT_EQ(kept.loadFromFile(QString::fromStdString(examplePath("abc_model.dbf"))), 1);
  EXPECT_EQ(madeReport, kept.getTestReport());
}

TEST(SimulationDriverExamples, GeometriesHaveTheDescribedShapes) {
  const struct {
    tes::Compartment compartment;
    int voxels;
    // Voxels of the nucleus, which are also counted among the cell's voxels: the second cell has
    // 81, of which 7 are nuclear and 74 are cytosol.
    int nucleus;
  } cases[] = {{test::smallCellCompartment(), 8, 0}, {test::nucleusCellCompartment(), 81, 7}};
  for (const auto& c : cases) {
    CubicFileBasedGeometry geometry;
    geometry.initFromCompartment(c.compartment);
    EXPECT_EQ(geometry.cellRegion(0)->volumeElements.size(), static_cast<std::size_t>(c.voxels));
    const CubicGridCell* nucleus = geometry.nucleusRegions[0];
    // A cell without a nucleus has a null entry in nucleusRegions, not an empty region, so the
    // pointer is tested before its size is read.
    EXPECT_EQ(nucleus ? static_cast<int>(nucleus->volumeElements.size()) : 0, c.nucleus);
  }
}

// The rows fix how a model or geometry name is resolved: with no description path it is used as it
// stands, otherwise it is put behind the description's folder, and an absolute name is kept. The
// joined path is not simplified, so "../" stays in it.
TEST(SimulationDriverPaths, FilesAreFoundBesideTheDescription) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  TesDescription description;
  const struct {
    std::string filePath;
    std::string name;
    std::string expected;
  } cases[] = {
      {"", "model.dbf", "model.dbf"},
      {"", "sub/model.dbf", "sub/model.dbf"},
      {folder.toStdString() + "/run.sdc", "model.dbf", folder.toStdString() + "/model.dbf"},
      {folder.toStdString() + "/run.sdc", "../model.dbf", folder.toStdString() + "/../model.dbf"},
      {folder.toStdString(), "model.dbf", folder.toStdString() + "/model.dbf"},  // the path names the folder
      {folder.toStdString() + "/run.sdc", "/data/model.dbf", "/data/model.dbf"},
  };
  // No run.sdc is ever made in the folder, so the path of a description need not exist to be cut
  // back to its folder. The temporary folder itself does exist, and a path that names it is used
  // whole.
  for (const auto& c : cases) {
    description.filePath = c.filePath;
    EXPECT_EQ(SimulationDriver::resolvePath(description, c.name), c.expected) << c.filePath << " + " << c.name;
  }
}

// A build that cannot load its files has to hand back a message and an exit code and leave the
// process running, so that the caller decides how to show the failure. The codes differ by cause:
// 1 for the model, 255 for the geometry.
TEST(SimulationDriverFailures, AMissingModelOrGeometryIsReportedNotExited) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  // The rows about the geometry need a model that loads, because the model's failure is reported
  // first: in the first two rows small_cell.geo is not in this folder either, and the message
  // still names the model.
  QFile::copy(QString::fromStdString(examplePath("abc_model.dbf")), dir.filePath("abc_model.dbf"));
  QFile broken(dir.filePath("broken.geo"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Well-formed XML with a root that is no geometry, so the import has to refuse the content and
  // not just the syntax.
  broken.write("<?xml version=\"1.0\"?>\n<nothing/>\n");
  broken.close();
  // A well-formed geometry whose only cell lies outside its box.
  tes::Compartment outside(4, 4, 4);
  outside.addCell(tes::Vector3D<float>(30, 2, 2))->addProtrusion(tes::Vector3D<float>(0, 0, 0));
  ASSERT_TRUE(outside.save(dir.filePath("outside.geo").toStdString()));
  const struct {
    std::string model, geometry;
    std::string line;
    int exitCode;
  } cases[] = {
      {"missing.dbf", "small_cell.geo", "Corrupt/outdated/missing model file:" + folder + "/missing.dbf", 1},
      {"small_cell.geo", "small_cell.geo", "Corrupt/outdated/missing model file:" + folder + "/small_cell.geo", 1},
      {"abc_model.dbf", "missing.geo", "Failed to import compartment from file: " + folder + "/missing.geo", 255},
      {"abc_model.dbf", "broken.geo", "Failed to import compartment from file: " + folder + "/broken.geo", 255},
      {"abc_model.dbf", "outside.geo", "Failed to import compartment from file: " + folder + "/outside.geo", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TesDescription description;
    description.filePath = folder + "/run.sdc";
    description.ModelName = c.model;
    description.GeometryName = c.geometry;
    tes::test::DiagnosticCapture diagnostics;
    testing::internal::CaptureStdout();
    SimulationBuild build = SimulationDriver::build(&description);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the caller shows the failure";
    EXPECT_EQ(build.driver, nullptr);
    // Asserted, not expected: the lines below read through the optional, which would be undefined
    // if it were empty.
    ASSERT_TRUE(build.failure.has_value());
    EXPECT_EQ(build.failure->message.toStdString(), c.line);
    EXPECT_EQ(build.failure->exitCode, c.exitCode);
  }
}

using SimulationDriverDeathTest = testing::Test;

// The build runs in the test process and merely returns its failure. EXPECT_EXIT then calls
// fatalExit in a child process and checks the child's exit code and its standard error against the
// pattern, in which the dot of the file name is escaped.
TEST_F(SimulationDriverDeathTest, TheProgramEndsOnAFailureThroughTheFatalHook) {
  TesDescription description;
  description.ModelName = "/nonexistent/model.dbf";
  testing::internal::CaptureStdout();
  const SimulationBuild build = SimulationDriver::build(&description);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(build.failure.has_value());
  EXPECT_EXIT(tes::fatalExit(build.failure->message, build.failure->exitCode), testing::ExitedWithCode(1),
              "Corrupt/outdated/missing model file:/nonexistent/model\\.dbf");
}

// Follows the screen update through its occurrences: a pass ends where it fires, one later
// occurrence is scheduled at a time, and a new interval replaces that occurrence.
TEST(SimulationDriverRun, PassesEndAtTheScreenUpdatesAndFollowANewInterval) {
  ExampleDescription description("small_cell_abc.sdc");
  // With the cell shapes off no shape step is scheduled, so the times below come from the screen
  // update alone.
  description.ThePottsParameters.doPottsUpdate = false;
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->getSimulatedTime(), 0.0);
  const UiEvent* screen = driver->getUiEvent();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(driver->getTimeStep(), 1.0);
  EXPECT_EQ(eventsOfClass(*driver, "PottsEvent").size(), 0u);
  // Before the first pass the current position is on the start event. The position thus refers to
  // a real entry from the beginning, which pending() needs in order to step past it.
  EXPECT_EQ(driver->getEventList()->getCurrent()->second->className(), "InitEvent");
  ASSERT_NE(driver->getResults(), nullptr);

  for (double expected : {1.0, 2.0, 3.0}) {
    driver->runUntilUiEvent();
    EXPECT_DOUBLE_EQ(driver->getSimulatedTime(), expected);
    EXPECT_FALSE(screen->hasFired()) << "cleared for the next pass";
  }
  // A periodic event has just its next occurrence in the list, not a series of them, so there is a
  // single one for setTimeStep to replace.
  EXPECT_EQ(pending(*driver, screen), std::vector<double>{4.0});

  // The new interval counts from where the run stands: at 3 s the next update becomes 3 + 0.25 =
  // 3.25, and the one planned under the old interval is withdrawn.
  driver->setTimeStep(0.25);
  EXPECT_EQ(driver->getTimeStep(), 0.25);
  EXPECT_EQ(pending(*driver, screen), std::vector<double>{3.25}) << "the occurrence at 4.0 is gone";
  for (double expected : {3.25, 3.5, 3.75, 4.0, 4.25}) {
    driver->runUntilUiEvent();
    EXPECT_DOUBLE_EQ(driver->getSimulatedTime(), expected);
  }
  // The firing at 4.0 belongs to the new series, 3.25 + 3 · 0.25. Had the old occurrence at 4.0
  // survived as well, the time would appear twice.
  EXPECT_EQ(firings(*driver, screen), (std::vector<double>{1.0, 2.0, 3.0, 3.25, 3.5, 3.75, 4.0, 4.25}));

  // An interval that is not above 0 would leave the screen update without an
  // occurrence and the next pass without an end.
  for (double refused : {0.0, -1.0, std::nan("")}) {
    // NaN is among the refused values because each comparison with it is false: a test for "at or
    // below 0" would let it through, while "not above 0" catches it. A refusal writes one
    // diagnostic line and leaves the interval and the occurrence at 4.25 + 0.25 = 4.5 as they
    // were.
    tes::test::DiagnosticCapture diagnostics;
    driver->setTimeStep(refused);
    EXPECT_EQ(diagnostics.lines().size(), 1u);
    EXPECT_EQ(driver->getTimeStep(), 0.25);
    EXPECT_EQ(pending(*driver, screen), std::vector<double>{4.5});
  }
}

// Species enter the network from the initial conditions, so without any the integrator has no
// variables. The pass must still end and move the clock by its interval.
TEST(SimulationDriverRun, ADescriptionWithoutInitialConditionsStartsEmpty) {
  ExampleDescription description("small_cell_abc.sdc");
  description.InitialConditions.clear();
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->getNetwork()->getComplex("A"), nullptr) << "no seed, no species";
  const OdeSystem& ode = *driver->getGeometry()->structure->odeSystem();
  // The table may have slots, but none of them may point to a species.
  for (int n = 0; n < ode.speciesTableSize(); ++n) EXPECT_EQ(ode.speciesNodeAt(n), nullptr);
  driver->runUntilUiEvent();
  EXPECT_DOUBLE_EQ(driver->getSimulatedTime(), 1.0);
}

// The first block checks when the shape steps come and in what order. The second checks that a
// cell with a nucleus turns them off although the description asks for them.
TEST(SimulationDriverRun, CellShapesMoveEveryStepSizeUnlessACellHasANucleus) {
  {
    ExampleDescription description("small_cell_abc.sdc");
    const auto driver = buildRun(description);
    ASSERT_NE(driver, nullptr);
    const std::vector<const Event*> potts = eventsOfClass(*driver, "PottsEvent");
    ASSERT_EQ(potts.size(), 1u);
    EXPECT_EQ(potts[0]->getPeriod(), 10.0);
    std::vector<double> passEnds;
    // One pass more than three periods of 10 s, so that the step at 30 s lies inside the run and
    // not at its edge. The shape steps must not end a pass or add one: 31 passes of 1 s still end
    // at 31 s.
    for (int pass = 0; pass < 31; ++pass) {
      driver->runUntilUiEvent();
      passEnds.push_back(driver->getSimulatedTime());
    }
    EXPECT_EQ(firings(*driver, potts[0]), (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(passEnds.back(), 31.0);
    // At 10 s the shape step comes before the screen update.
    const auto& occurred = driver->getEventList()->getOccuredEvents();
    // Entries are sorted by time and then by priority, so a priority of -1 makes the search land
    // on the first event at 10 s, whichever that is.
    auto at10 = occurred.lower_bound(EventTime(10.0, -1.0));
    ASSERT_NE(at10, occurred.end());
    // The order matters at a shared time: the pass ends with the screen update, so a shape step
    // placed after it would show one pass late.
    EXPECT_EQ(at10->second, potts[0]);
    EXPECT_EQ(std::next(at10)->second, driver->getUiEvent());
  }
  {
    ExampleDescription description("nucleus_cell.sdc");
    // Guards the check that follows: were the updates off in the stored file, the missing shape
    // event would say nothing about the nucleus.
    ASSERT_TRUE(description.ThePottsParameters.doPottsUpdate);
    testing::internal::CaptureStdout();
    const auto driver = buildRun(description);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(eventsOfClass(*driver, "PottsEvent").empty());
    EXPECT_EQ(driver->getEventList()->getRegistredEvents().size(), 2u);  // the start and the screen update
  }
}

// The rate of the first binding record of A and of the first decay of C.
std::pair<double, double> networkRates(const SimulationDriver& driver) {
  MoleculeComplex* a = species(driver, "A");
  MoleculeComplex* c = species(driver, "C");
  // The pair of -1 stands for "no such record" and equals none of the expected rates, so the
  // comparison fails instead of reading the front of an empty list.
  if (a == nullptr || c == nullptr || a->bindings.empty() || c->decays.empty()) return {-1, -1};
  return {a->bindings.front()->rate, c->decays.front()->rate};
}

// The factors multiply the rates of the model's rules, and the network's records have to carry the
// scaled values too. Checking both shows that the scaling comes before the network is made; done
// afterwards, it would change the rules and leave the reactions at their old rates.
TEST(SimulationDriverSetUp, RuleRatesAreScaledByTheParameterMapBeforeTheNetworkIsMade) {
  const struct {
    const char* name;
    std::map<std::string, double> factors;
    // Rates expected after scaling. A factor of 0 gives a rate of exactly 0 while the decay record
    // stays in the network; a record left out would show up as -1 from networkRates.
    double on, off;
  } cases[] = {
      {"empty map", {}, kAbcOn, kAbcOff},
      {"keys of no rule", {{"cai-9", 3.0}, {"mol-1", 3.0}, {"CAI-1", 3.0}}, kAbcOn, kAbcOff},
      {"association doubled", {{"cai-1", 2.0}}, 2 * kAbcOn, kAbcOff},
      {"dissociation off", {{"cad-1", 0.0}}, kAbcOn, 0.0},
      {"both", {{"cai-1", 0.5}, {"cad-1", 10.0}}, 0.5 * kAbcOn, 10 * kAbcOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExampleDescription description("small_cell_abc.sdc");
    // A key has to match a rule's id exactly, case included: "CAI-1" changes nothing, and keys
    // without a rule are passed over.
    for (const auto& [key, factor] : c.factors) description.ParameterMap[key] = factor;
    const auto driver = buildRun(description);
    ASSERT_NE(driver, nullptr);
    EXPECT_DOUBLE_EQ(driver->getModel()->caiHash.value("cai-1")->rate, c.on);
    EXPECT_DOUBLE_EQ(driver->getModel()->cadHash.value("cad-1")->rate, c.off);
    const auto [on, off] = networkRates(*driver);
    EXPECT_DOUBLE_EQ(on, c.on);
    EXPECT_DOUBLE_EQ(off, c.off);
  }
}

// Checks the placement before any pass, cube by cube over the whole grid, so an amount put outside
// its region is noticed as well as one that is missing.
TEST(SimulationDriverSetUp, VolumeComplexesGoToTheChosenRegionOfTheCell) {
  ExampleDescription description("small_cell_abc.sdc");
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  MoleculeComplex* a = species(*driver, "A");
  MoleculeComplex* b = species(*driver, "B");
  const CubicGrid& grid = *driver->getGeometry()->getCubicGrid();
  int left = 0, right = 0;
  for (const Cube* cube : grid.cubes()) {
    // The cell fills the grid positions 2 and 3 on each axis, eight cubes in all. Its left region
    // is the layer at x = 2 and its right region the layer at x = 3, with four cubes each.
    const bool inCell = cube->gridX >= 2 && cube->gridX <= 3 && cube->gridY >= 2 && cube->gridY <= 3 &&
                        cube->gridZ >= 2 && cube->gridZ <= 3;
    const double expectedA = inCell && cube->gridX == 2 ? test::kAbcInitialA : 0.0;
    const double expectedB = inCell && cube->gridX == 3 ? test::kAbcInitialB : 0.0;
    // Compared exactly, because a concentration that was just set has been through no integration
    // and must be the very number given.
    EXPECT_EQ(cube->getMoleculeComplexConc(a), expectedA) << cube->gridX << cube->gridY << cube->gridZ;
    EXPECT_EQ(cube->getMoleculeComplexConc(b), expectedB) << cube->gridX << cube->gridY << cube->gridZ;
    // Counts the cubes that should hold the species; the totals below would reveal a grid whose
    // cubes do not cover the whole cell.
    left += expectedA > 0;
    right += expectedB > 0;
  }
  EXPECT_EQ(left, 4);
  EXPECT_EQ(right, 4);
}

// Plain pointers into the driver's geometry, valid as long as the driver lives. The nucleus is
// null for a cell that has none.
struct NucleusRun {
  CubicFileBasedGeometry* geometry;
  CubicGridCell* cell;
  CubicGridCell* nucleus;
};

NucleusRun nucleusRun(const SimulationDriver& driver) {
  CubicFileBasedGeometry* geometry = driver.getGeometry();
  return {geometry, geometry->cellRegion(0), geometry->nucleusRegions[0]};
}

// Covers the kinds of entry in one run: a volume species in cytosol and nucleus, a membrane
// species on both membranes, and a pore. Entries for the nucleus are copies of those for the cell
// with the organelle changed, so what differs in the outcome comes from that field.
TEST(SimulationDriverSetUp, CytosolNucleusMembraneAndPoreEntries) {
  ExampleDescription description("nucleus_cell.sdc");
  ASSERT_EQ(description.InitialConditions.size(), 3u);
  description.InitialConditions[1].Concentration = 6.0221415e23;  // molecules per square micron
  // A copy, which keeps the cell and the kind of entry of the first one; the fields changed below
  // are the ones that matter here.
  InitialBiochemistry inNucleus = description.InitialConditions[0];
  inNucleus.Complex = "B";
  // Organelle 1 places the entry in the cell's nucleus, or on the nucleus membrane for a membrane
  // species.
  inNucleus.Organelle = 1;
  inNucleus.Concentration = 3e-6;
  InitialBiochemistry onNucleus = description.InitialConditions[1];
  onNucleus.Organelle = 1;
  onNucleus.Concentration = 2 * 6.0221415e23;
  description.InitialConditions.push_back(inNucleus);
  description.InitialConditions.push_back(onNucleus);
  testing::internal::CaptureStdout();
  const auto driver = buildRun(description);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(driver, nullptr);
  const NucleusRun run = nucleusRun(*driver);
  ASSERT_NE(run.nucleus, nullptr);
  MoleculeComplex* a = species(*driver, "A");
  MoleculeComplex* b = species(*driver, "B");
  MoleculeComplex* r = species(*driver, "R");

  // A in the cytosol only, B in the nucleus only.
  int cytosol = 0;
  for (VolumeElement* element : run.cell->volumeElements) {
    // The cell's element list includes the voxels of its nucleus, so membership of the nucleus
    // decides which of the two concentrations is due.
    const bool nuclear = element->isInRegion(run.nucleus);
    EXPECT_EQ(element->getMoleculeComplexConc(a), nuclear ? 0.0 : 1e-6);
    EXPECT_EQ(element->getMoleculeComplexConc(b), nuclear ? 3e-6 : 0.0);
    cytosol += !nuclear;
  }
  EXPECT_EQ(cytosol, 81 - 7);
  // The space outside must stay empty: an entry for the cell may not spill into the elements
  // around it.
  for (VolumeElement* element : driver->getGeometry()->extraCellular->volumeElements)
    EXPECT_EQ(element->getMoleculeComplexConc(a), 0.0);

  // Membranes: 6.0221415e23 per square micron is 1e12 mol per square metre.
  for (MembraneElement* element : run.cell->membrane->elementList())
    EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(r), 1e12);
  for (MembraneElement* element : run.nucleus->membrane->elementList())
    EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(r), 2e12);

  // The pore entry 2.9 spreads 2 whole molecules over the cell membrane's
  // total area.
  const double totalArea = run.cell->membrane->totalArea;
  for (MembraneElement* element : run.cell->membrane->elementList()) {
    // Asserted because the next lines read the first pore; a single entry must also give an
    // element no more than one.
    ASSERT_EQ(element->pores.size(), 1u);
    EXPECT_EQ(element->pores[0].complex, a);
    EXPECT_TRUE(element->pores[0].import);
    // The density is whole molecules over area, the fraction dropped first: 2.9 becomes 2, and
    // density times total area gives 2.0 back, not 2.9. The same density on each element spreads
    // the pores evenly.
    EXPECT_DOUBLE_EQ(element->pores[0].density * totalArea, 2.0);
  }
  // The pore entry is for the cell membrane, and the nucleus membrane must not receive pores along
  // with it.
  for (MembraneElement* element : run.nucleus->membrane->elementList()) EXPECT_TRUE(element->pores.empty());
}

// An entry for an unknown cell is a warning and not a refusal, unlike an unknown complex or a
// missing nucleus, which stop the build.
TEST(SimulationDriverSetUp, EntriesOfCellsTheGeometryLacksAreSkipped) {
  ExampleDescription description("small_cell_abc.sdc");
  InitialBiochemistry otherCell = description.InitialConditions[1];
  // A newly made id, which no cell of the stored geometry carries.
  otherCell.CellId = tes::newGeometryId();
  otherCell.Concentration = 9.0;
  // Placed first, so that the checks on A and B at the end show the loop going on to the next
  // entry after skipping this one.
  description.InitialConditions.insert(description.InitialConditions.begin(), otherCell);
  tes::test::DiagnosticCapture diagnostics;
  testing::internal::CaptureStdout();
  const auto driver = buildRun(description);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(driver, nullptr);
  QStringList warnings;
  // Just the lines with the warning prefix are gathered, so other diagnostics of the build do not
  // disturb the count.
  for (const QString& line : diagnostics.lines(QtWarningMsg))
    if (line.startsWith("Warning at ")) warnings << line;
  ASSERT_EQ(warnings.size(), 1) << diagnostics.text().toStdString();
  EXPECT_TRUE(warnings[0].contains(QString::fromStdString(tes::geometryIdText(otherCell.CellId))));
  // The entries after it are applied.
  const Cube* left = driver->getGeometry()->getCubicGrid()->getCube(2, 2, 2);
  const Cube* right = driver->getGeometry()->getCubicGrid()->getCube(3, 2, 2);
  EXPECT_EQ(left->getMoleculeComplexConc(species(*driver, "A")), test::kAbcInitialA);
  EXPECT_EQ(right->getMoleculeComplexConc(species(*driver, "B")), test::kAbcInitialB);
}

// An entry that the model or its cell cannot hold refuses the run, named as
// the description's refusals name it; its amount is never dropped unsaid.
// Start-up finds the nucleus a cell lacks from the geometry alone, before the
// set-up dialogs, in the same words: also where a nucleus source gives its
// cell no nucleus voxel.
TEST(SimulationDriverSetUp, AnEntryTheModelOrItsCellCannotHoldRefusesTheRun) {
  QTemporaryDir folder;
  const QString farNucleus = folder.filePath(QStringLiteral("far_nucleus.geo"));
  {
    QFile stored(QString::fromStdString(examplePath("nucleus_cell.geo")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QByteArray text = stored.readAll();
    const QByteArray from("<x>0.000000000e+00</x>");
    // Finds the first x coordinate behind the opening tag of the nucleus source; coordinates
    // earlier in the file, such as the cell's own, are left alone. If the text is not found the
    // index is -1 and the assertion below stops the test before the replacement.
    const int at = text.indexOf(from, text.indexOf("<NucleusSource>"));
    ASSERT_GE(at, 0);
    // Moves the nucleus source from x = 0 to x = 40, beyond the cell. The geometry still declares
    // a nucleus, but no voxel of the cell falls into it.
    text.replace(at, from.size(), "<x>4.000000000e+01</x>");
    // Written to the temporary folder, so the stored geometry is untouched. The file closes at the
    // end of this block, which puts the buffered text on disk before the cases load it.
    QFile edited(farNucleus);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(text);
  }
  const struct {
    const char* name;
    const char* file;
    // Index from 0 into the description's initial conditions, and the number that the refusal
    // names.
    std::size_t entry;
    std::function<void(InitialBiochemistry&)> edit;
    QString geometry;  // empty: the description's own
    QString refusal;   // empty: builds
    bool atStartUp;    // the refusal is made before the set-up dialogs by the geometry check
  } cases[] = {
      {"a complex the model lacks", "small_cell_abc.sdc", 1, [](InitialBiochemistry& e) { e.Complex = "Z"; }, QString(),
       QStringLiteral("Cannot build the run: initial condition 1 (Z) names the complex \"Z\", which the model does "
                      "not hold"),
       false},
      {"the nucleus of a cell without one", "small_cell_abc.sdc", 1, [](InitialBiochemistry& e) { e.Organelle = 1; },
       QString(),
       QStringLiteral("Cannot build the run: initial condition 1 (B) is placed in the nucleus (Organelle 1) of the "
                      "cell \"Cell\", which has no nucleus"),
       true},
      {"the nucleus of a cell whose nucleus source lies outside it", "nucleus_cell.sdc", 0,
       [](InitialBiochemistry& e) { e.Organelle = 1; }, farNucleus,
       QStringLiteral("Cannot build the run: initial condition 0 (A) is placed in the nucleus (Organelle 1) of the "
                      "cell \"Cell\", which has no nucleus"),
       true},
      {"as stored", "small_cell_abc.sdc", 1, [](InitialBiochemistry&) {}, QString(), QString(), false},
      {"the nucleus of a cell with one", "nucleus_cell.sdc", 0, [](InitialBiochemistry& e) { e.Organelle = 1; },
       QString(), QString(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExampleDescription description(c.file);
    ASSERT_LT(c.entry, description.InitialConditions.size());
    c.edit(description.InitialConditions[c.entry]);
    if (!c.geometry.isEmpty()) description.GeometryName = c.geometry.toStdString();

    // The start-up check works on the description and the compartment alone, without a model, so
    // the geometry is loaded here by itself through the same path resolution as in the build.
    tes::Compartment compartment;
    ASSERT_TRUE(compartment.load(SimulationDriver::resolvePath(description, description.GeometryName)));
    const std::optional<QString> atStartUp = SimulationDriver::findNucleusTheCellLacks(description, compartment);
    // The check returns the reason without its opening words, which are put in front here so that
    // both places are held to one wording. The row with the unknown complex expects nothing at
    // this point, since that needs the model.
    EXPECT_EQ(atStartUp ? QStringLiteral("Cannot build the run: ") + *atStartUp : QString(),
              c.atStartUp ? c.refusal : QString());

    tes::test::DiagnosticCapture diagnostics;
    testing::internal::CaptureStdout();
    SimulationBuild build = SimulationDriver::build(&description);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(build.failure ? build.failure->message : QString(), c.refusal);
    EXPECT_EQ(build.failure ? build.failure->exitCode : 0, c.refusal.isEmpty() ? 0 : 1);
    // A driver and a refusal exclude each other: a row either builds completely or returns a null
    // driver with its message.
    EXPECT_EQ(build.driver != nullptr, c.refusal.isEmpty());
    // Nothing but the refusal: no line on standard error in its place.
    for (const QString& line : diagnostics.lines(QtWarningMsg)) {
      // An entry that refuses the run must not be mentioned in a warning as well, as a skipped
      // entry is.
      EXPECT_FALSE(line.contains(QStringLiteral("initial condition"))) << line.toStdString();
    }
  }
}

// A protocol event names its region by the region's name in the run; an
// empty name stands for the space outside the cells, as its declaration
// says. A name the geometry does not give the run is refused before any
// dialog and where the run is built, in the same words, never an event that
// sets nothing.
TEST(SimulationDriverSetUp, AProtocolEventSetsTheRegionItNamesOrIsRefused) {
  // The refusal lists the region names of the run in this order, so a change in how regions are
  // named or ordered shows up here too.
  const QString regions = QStringLiteral(
      "its regions are \"Whole Structure\", \"Cell\", \"ExtraCellular\", \"CellCytosol\"; empty stands for the space "
      "outside the cells");
  const struct {
    const char* regionName;
    // Null marks a row that must be refused. The empty name resolves to the outside region, and
    // matching is exact, so "cellcytosol" is refused although "CellCytosol" exists.
    const char* region;  // the region the event sets; none where refused
  } cases[] = {
      {"", "ExtraCellular"},
      {"ExtraCellular", "ExtraCellular"},
      {"CellCytosol", "CellCytosol"},
      {"Cell", "Cell"},
      {"Whole Structure", "Whole Structure"},
      {"Cell_Nucleus", nullptr},  // small_cell.geo gives its cell no nucleus
      {"cellcytosol", nullptr},
      {"Outside", nullptr},
  };
  // The edited description is written to a folder of its own, and model and geometry are looked
  // for beside the description, so both are copied there first.
  QTemporaryDir folder;
  for (const char* name : {"abc_model.dbf", "small_cell.geo"})
    ASSERT_TRUE(QFile::copy(QString::fromStdString(examplePath(name)), folder.filePath(QString::fromLatin1(name))));
  QFile stored(QString::fromStdString(examplePath("small_cell_protocol.sdc")));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QByteArray text = stored.readAll();
  // The replacement below changes each occurrence of the empty tag, so exactly one has to be
  // present for a row to edit a single event.
  ASSERT_EQ(text.count("<regionName></regionName>"), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.regionName);
    const QString path = folder.filePath(QStringLiteral("edited.sdc"));
    {
      // The block closes the file before it is loaded. Each row writes to the same path, and
      // truncating keeps the end of a longer earlier text from staying behind.
      QFile edited(path);
      ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
      // QByteArray::replace works in place, so it is given a copy; the original text must keep its
      // empty tag for the next row.
      edited.write(QByteArray(text).replace("<regionName></regionName>",
                                            QByteArray("<regionName>") + c.regionName + "</regionName>"));
    }
    TesDescription description;
    ASSERT_TRUE(description.load(path.toLocal8Bit().constData())) << description.getLoadRefusal();
    const QString refusal =
        c.region != nullptr
            ? QString()
            : QStringLiteral("Cannot build the run: the region it sets (regionName) of protocol event 0 is \"%1\", "
                             "which names no region of the geometry: %2")
                  .arg(QString::fromLatin1(c.regionName), regions);

    tes::Compartment compartment;
    ASSERT_TRUE(compartment.load(SimulationDriver::resolvePath(description, description.GeometryName)));
    // Like the check for a missing nucleus, this one needs just the description and the geometry
    // and leaves out the opening words of the refusal.
    const std::optional<QString> atStartUp = SimulationDriver::findRegionTheGeometryLacks(description, compartment);
    EXPECT_EQ(atStartUp ? QStringLiteral("Cannot build the run: ") + *atStartUp : QString(), refusal);

    SimulationBuild build = SimulationDriver::build(&description);
    EXPECT_EQ(build.failure ? build.failure->message : QString(), refusal);
    EXPECT_EQ(build.failure ? build.failure->exitCode : 0, refusal.isEmpty() ? 0 : 1);
    // protocolTaken tells whether the build took over the protocol's events. If it did not, they
    // still have to be deleted through the description, and this must come before the continue
    // below, which refused rows leave by.
    if (!build.protocolTaken) description.deleteUntakenProtocol();
    if (c.region == nullptr || build.driver == nullptr) continue;
    const auto* setting = dynamic_cast<const SetConstantConcentrationEvent*>(description.Protocol.begin()->second);
    ASSERT_NE(setting, nullptr);
    ASSERT_NE(setting->getRegion(), nullptr);
    // The event's region must be the very object the driver finds by name, not another one with
    // the same name, so the pointers are compared.
    EXPECT_EQ(setting->getRegion(), build.driver->findRegion(c.region));
  }
}

// Runs the binding to its end and compares it with the closed solution of boundAtEquilibrium. The
// volume the species share is measured from the result, because it also takes in layer elements
// and is not simply that of the cell's cubes.
TEST(SimulationDriverRun, ABindingReachesItsAnalyticEquilibrium) {
  ExampleDescription description("small_cell_abc.sdc");
  description.ThePottsParameters.doPottsUpdate = false;
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  MoleculeComplex* a = species(*driver, "A");
  MoleculeComplex* b = species(*driver, "B");
  MoleculeComplex* c = species(*driver, "C");
  // Integrated closely, to the end: the equilibrium is met to far below
  // the default tolerance.
  OdeSystem& ode = *driver->getGeometry()->structure->odeSystem();
  // An empty string from the setters means the value was accepted; a text would give the reason
  // for a refusal.
  EXPECT_EQ(ode.setRtol(1e-9), QString());
  EXPECT_EQ(ode.setAtol(1e-22), QString());
  ode.setSteadyStateDetection(false);
  // Taken before the first pass, while all of A and B is still free, so these totals are what free
  // and bound together must add up to later.
  const double totalA = totalAmount(*driver, a), totalB = totalAmount(*driver, b);
  ASSERT_GT(totalA, 0.0);
  // A and B fill four cubes each, so the volume cancels and the ratio of amounts equals the ratio
  // of the concentrations placed.
  EXPECT_NEAR(totalA / totalB, test::kAbcInitialA / test::kAbcInitialB, 1e-12);
  for (int pass = 0; pass < 30; ++pass) driver->runUntilUiEvent();

  // Every element that the species reached holds the same equilibrium; the
  // amounts of A and B (free and bound) are what was placed.
  EXPECT_NEAR((totalAmount(*driver, a) + totalAmount(*driver, c)) / totalA, 1.0, 1e-9);
  EXPECT_NEAR((totalAmount(*driver, b) + totalAmount(*driver, c)) / totalB, 1.0, 1e-9);
  std::vector<const VolumeElement*> reached;
  const CubicGrid& grid = *driver->getGeometry()->getCubicGrid();
  double volume = 0.0;
  // Collects the elements that hold any A and adds up their volume. Elements the species cannot
  // enter stay at zero and would wrongly dilute the expected concentrations if counted.
  auto visit = [&](const VolumeElement* element) {
    if (element->getMoleculeComplexConc(a) <= 0.0) return;
    reached.push_back(element);
    volume += element->volume;
  };
  for (const auto& element : grid.volumeElements()) visit(element.get());
  for (const VolumeElement* element : grid.layerElements()) visit(element);
  // The species must have spread at least over the cell's eight cubes, or the comparison below
  // would cover too little.
  ASSERT_GE(reached.size(), 8u);
  // What four cubes held at the start, spread over the volume the species share.
  const double share = 4 * grid.getCube(2, 2, 2)->volume / volume;
  const double a0 = test::kAbcInitialA * share, b0 = test::kAbcInitialB * share;
  const double x = boundAtEquilibrium(a0, b0);
  for (const VolumeElement* element : reached) {
    // The tolerances are relative to x, a0 and b0, because the concentrations are far below 1 and
    // a fixed tolerance of 1e-6 would accept almost anything.
    EXPECT_NEAR(element->getMoleculeComplexConc(c), x, 1e-6 * x);
    EXPECT_NEAR(element->getMoleculeComplexConc(a), a0 - x, 1e-6 * a0);
    EXPECT_NEAR(element->getMoleculeComplexConc(b), b0 - x, 1e-6 * b0);
  }
}

TEST(SimulationDriverRun, CellShapeMovesKeepTheAmounts) {
  ExampleDescription description("small_cell_abc.sdc");
  description.ThePottsParameters.surfaceFraction = 1.0;
  // A shape step each second, so each of the eight passes below has one and the cell has many
  // chances to change.
  description.ThePottsParameters.morphologyStepSize = 1.0;
  // Seeded before the build, so that random draws made during the build and in the shape steps are
  // the same from run to run.
  tes::RandomSource::global().seed(11);
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  MoleculeComplex* a = species(*driver, "A");
  MoleculeComplex* b = species(*driver, "B");
  MoleculeComplex* c = species(*driver, "C");
  const double totalA = totalAmount(*driver, a), totalB = totalAmount(*driver, b);
  const CubicGridCell* cell = driver->getGeometry()->cellRegion(0);
  // Sets of element addresses, so that the comparison is about which elements belong to the cell
  // and not about their order in the list.
  const std::set<VolumeElement*> before(cell->volumeElements.begin(), cell->volumeElements.end());
  for (int pass = 0; pass < 8; ++pass) driver->runUntilUiEvent();
  const std::set<VolumeElement*> after(cell->volumeElements.begin(), cell->volumeElements.end());
  // Without a change of shape the conservation checks below would hold trivially and prove nothing
  // about moving cubes.
  EXPECT_NE(before, after) << "the cell did change shape";
  // Only volume species: what a taken cube held goes to the cubes outside,
  // what a given-up cube held stays in the cell, nothing is lost.
  EXPECT_NEAR((totalAmount(*driver, a) + totalAmount(*driver, c)) / totalA, 1.0, 1e-9);
  // Bound and free molecules are added, since C holds one A and one B: the binding goes on during
  // the moves and shifts amounts between the species.
  EXPECT_NEAR((totalAmount(*driver, b) + totalAmount(*driver, c)) / totalB, 1.0, 1e-9);
}

// With a protocol there is no screen update event; a pass ends after one interval from where the
// run stands. The event at 2.5 s falls inside a pass and must take effect there without ending it.
TEST(SimulationDriverRun, AProtocolRunsInPassesOfOneIntervalWithItsEventsBound) {
  ExampleDescription description("small_cell_protocol.sdc");
  description.ThePottsParameters.doPottsUpdate = false;
  ASSERT_EQ(description.Protocol.size(), 1u);
  // Fetched before the build and used afterwards: the build binds this same object to the driver
  // and its region instead of a copy.
  Event* hold = description.Protocol.begin()->second;
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->getUiEvent(), nullptr);
  EXPECT_EQ(hold->getSimulation(), driver.get());
  EXPECT_EQ(static_cast<SetConstantConcentrationEvent*>(hold)->getRegion(), driver->getGeometry()->extraCellular);
  EXPECT_EQ(driver->getTimeStep(), 1.0);
  MoleculeComplex* b = species(*driver, "B");
  // A corner cube, outside the cell, whose cubes lie at 2 and 3 on each axis.
  const Cube* outside = driver->getGeometry()->getCubicGrid()->getCube(0, 0, 0);

  for (double expected : {1.0, 2.0}) {
    driver->runUntilUiEvent();
    EXPECT_DOUBLE_EQ(driver->getSimulatedTime(), expected);
  }
  EXPECT_EQ(outside->getMoleculeComplexConc(b), 0.0);
  // The next pass runs from 2 to 2.75 s and so passes over the event at 2.5 s, which is neither
  // its start nor its end.
  driver->setTimeStep(0.75);
  EXPECT_EQ(driver->getTimeStep(), 0.75);
  driver->runUntilUiEvent();
  EXPECT_DOUBLE_EQ(driver->getSimulatedTime(), 2.75);
  EXPECT_EQ(firings(*driver, hold), std::vector<double>{2.5});
  EXPECT_DOUBLE_EQ(outside->getMoleculeComplexConc(b), 5e-7);
  driver->runUntilUiEvent();
  EXPECT_DOUBLE_EQ(driver->getSimulatedTime(), 3.5);
  // After a further 0.75 s of integration the value still stands, so the event fixes the
  // concentration and does not merely set it once.
  EXPECT_NEAR(outside->getMoleculeComplexConc(b), 5e-7, 1e-20) << "held";
}

// The argument chooses the name: true builds it from the run id, false draws a new random one at
// each call. A links-only driver is enough, since no run is needed for a name.
TEST(SimulationDriverResults, FileNamesFromTheRunIdOrARandomUuid) {
  TesDescription description;
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  EXPECT_EQ(driver.resultsFileName(true), "results_-1.xml");
  // Changed after the driver was made, and the next name follows it: the id is read from the
  // description at each call.
  description.simulationRunId = 42;
  EXPECT_EQ(driver.resultsFileName(true), "results_42.xml");
  // The form of a random (version 4) UUID in lower case without braces: the third group begins
  // with 4 and the fourth with 8, 9, a or b.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string first = driver.resultsFileName(false), second = driver.resultsFileName(false);
  EXPECT_TRUE(std::regex_match(first, uuid)) << first;
  EXPECT_TRUE(std::regex_match(second, uuid)) << second;
  EXPECT_NE(first, second);
}

TEST(SimulationDriverResults, AResultsFileThatCannotBeWrittenIsReported) {
  ExampleDescription description("small_cell_abc.sdc");
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  // Results are saved under a relative name, so the current directory decides where they go. It
  // belongs to the whole process and has to be set back for the tests that follow.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // A folder where the file should go.
  ASSERT_TRUE(QDir(dir.path()).mkdir("results_-1.xml"));
  tes::test::DiagnosticCapture diagnostics;
  EXPECT_FALSE(driver->saveResults(true));
  // Set back before the assertions below, since a failing ASSERT returns at once and later tests
  // would then run in a folder that is being removed.
  QDir::setCurrent(previous);
  ASSERT_EQ(diagnostics.lines().size(), 1u);
  EXPECT_TRUE(diagnostics.lines()[0].startsWith("Error found at ")) << diagnostics.text().toStdString();
  EXPECT_TRUE(diagnostics.lines()[0].endsWith(QDir(dir.path()).filePath("results_-1.xml")));
}

// A file that cannot be opened gives an empty text and no error, so callers have to check the
// content they get.
std::string fileText(const QString& path) {
  std::ifstream file(path.toStdString());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A run that observes a cube of the cell and the ODE state twice per second:
// its results file loads again into the same results, which write the same
// file again, and the loaded values are what the run saw.
TEST(SimulationDriverResults, TheResultsOfARunLoadAgainEqual) {
  ExampleDescription description("small_cell_abc.sdc");
  description.ThePottsParameters.doPottsUpdate = false;
  auto point = std::make_unique<PointInCubicGridObservable>();
  point->setLocation(tes::Vector3D<int>(2, 2, 2));
  auto* pointEvent = new ObservationEvent(std::move(point));
  auto* stateEvent = new ObservationEvent(std::make_unique<StateObservable>());
  // Both events fire every half second from 0.5 s on. Two passes of 1 s therefore give four
  // observations each, at 0.5, 1, 1.5 and 2 s, the last one just as the second pass ends.
  for (Event* event : {static_cast<Event*>(pointEvent), static_cast<Event*>(stateEvent)}) {
    event->setPeriodic(true);
    event->setPeriod(0.5);
  }
  description.Protocol[EventTime(0.5, pointEvent->getPriority())] = pointEvent;
  // The protocol is keyed by time and priority. Raising the priority by 1 gives the second event a
  // key of its own; under an equal key it would replace the first.
  description.Protocol[EventTime(0.5, stateEvent->getPriority() + 1.0)] = stateEvent;
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  driver->runUntilUiEvent();
  driver->runUntilUiEvent();
  ASSERT_DOUBLE_EQ(driver->getSimulatedTime(), 2.0);

  const auto& observed = driver->getResults()->getObservedResults();
  ASSERT_EQ(observed.count(pointEvent), 4u);
  ASSERT_EQ(observed.count(stateEvent), 4u);
  // The last point value is the cube as the run left it.
  const Cube* cube = driver->getGeometry()->getCubicGrid()->getInnerCube(2, 2, 2);
  ASSERT_NE(cube, nullptr);
  MoleculeComplex* c = species(*driver, "C");
  double lastTime = -1.0, lastC = -1.0;
  for (auto [at, end] = observed.equal_range(pointEvent); at != end; ++at) {
    // Observations of one event come in no promised order, so the latest is found by its time and
    // not by its place.
    if (at->second->getTime() < lastTime) continue;
    lastTime = at->second->getTime();
    lastC = static_cast<const PointValue*>(at->second)->VolumeComplexConcentrations.Abundance.at("C");
  }
  EXPECT_EQ(lastTime, 2.0);
  EXPECT_GT(lastC, 0.0);
  // Exact equality holds because the last observation is made at 2 s, where the pass ends, and
  // nothing changes the cube after that.
  EXPECT_EQ(lastC, cube->getMoleculeComplexConc(c));

  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // Gives the file the name results_7.xml, which is looked for below.
  description.simulationRunId = 7;
  const bool saved = driver->saveResults(true);
  QDir::setCurrent(previous);
  ASSERT_TRUE(saved);
  const QString first = dir.filePath("results_7.xml"), second = dir.filePath("again.xml");

  Results loaded;
  ASSERT_TRUE(loaded.load(first.toLocal8Bit().constData()));
  EXPECT_EQ(loaded.getObservedResults().size(), 8u);
  // Each value read back, by kind, time and data; the order of the observed
  // results in the file follows their hashing and may differ.
  auto contents = [](const Results& results) {
    // Multisets make the comparison independent of the order in the file while still counting
    // repeated values. Points and states are kept apart, as both are observed at the same times.
    std::multiset<std::pair<double, std::vector<double>>> points, states;
    for (const auto& [event, value] : results.getObservedResults()) {
      if (const auto* p = dynamic_cast<const PointValue*>(value)) {
        std::vector<double> data;
        for (const auto& [name, c] : p->VolumeComplexConcentrations.Abundance) data.push_back(c);
        for (const auto& face : p->SurfaceComplexConcentrations)
          for (const auto& [name, c] : face.Abundance) data.push_back(c);
        points.emplace(p->getTime(), data);
      } else if (const auto* v = dynamic_cast<const VectorValue*>(value)) {
        states.emplace(v->getTime(), v->data);
      }
    }
    return std::make_pair(points, states);
  };
  const auto expected = contents(*driver->getResults());
  EXPECT_EQ(expected.first.size(), 4u);
  EXPECT_EQ(expected.second.size(), 4u);
  // Compared without tolerance, so the file has to carry enough digits for each number to read
  // back as the same double.
  EXPECT_EQ(contents(loaded), expected);
  // Saved again, the description and the event list are written as before.
  ASSERT_TRUE(loaded.save(second.toLocal8Bit().constData()));
  const std::string text = fileText(first), again = fileText(second);
  const auto observedAt = text.find("<observedResults");
  ASSERT_NE(observedAt, std::string::npos);
  // Everything before the observed results must be the same text. Behind that point the entries
  // may change places, so the sizes are compared instead: the same entries in another order take
  // equally many characters.
  EXPECT_EQ(again.substr(0, observedAt), text.substr(0, observedAt));
  EXPECT_EQ(again.size(), text.size());
}

// A driver made with links only has no geometry, event list or results behind it. Its operations
// must return without effect, also for a null region or one that belongs to no geometry.
TEST(SimulationDriverEventWork, ALinksOnlyRunHasNothingToActOn) {
  TesDescription description;
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  SpatialRegion loose("Cell1Cytosol", nullptr);
  driver.stepCellShapes();
  driver.setRegionConcentration(&loose, "A", 1.0, true);
  driver.setRegionConcentration(nullptr, "A", 1.0, true);
  EXPECT_EQ(driver.findRegion("ExtraCellular"), nullptr);
  QTemporaryDir dir;
  driver.exportObj(dir.filePath("cells.obj").toStdString());
  EXPECT_FALSE(QFile::exists(dir.filePath("cells.obj")));
  // Must return at once: with no events nothing would ever end the pass, and the clock stays at 0.
  driver.runUntilUiEvent();
  EXPECT_EQ(driver.getSimulatedTime(), 0.0);
  EXPECT_EQ(driver.getTimeStep(), 1.0);
  tes::test::DiagnosticCapture diagnostics;
  EXPECT_FALSE(driver.saveResults(true));
}

// Exercises the operations that events call on a driver, directly and without a pass, so what is
// checked is their immediate effect.
TEST(SimulationDriverEventWork, RegionsConcentrationsAndTheObjExportOfABuiltRun) {
  ExampleDescription description("small_cell_abc.sdc");
  const auto driver = buildRun(description);
  ASSERT_NE(driver, nullptr);
  CubicFileBasedGeometry& geometry = *driver->getGeometry();
  EXPECT_EQ(driver->findRegion("ExtraCellular"), geometry.extraCellular);
  EXPECT_EQ(driver->findRegion("Cell"), geometry.cellRegion(0));
  EXPECT_EQ(driver->findRegion("CellCytosol"), geometry.cytosolRegions[0]);
  EXPECT_EQ(driver->findRegion("Nowhere"), nullptr);

  // C is in the network although no entry places it, because A and B form it. The new value is
  // there at once, in the named region and not in the cell.
  driver->setRegionConcentration(geometry.extraCellular, "C", 4e-7, false);
  MoleculeComplex* c = species(*driver, "C");
  EXPECT_EQ(geometry.getCubicGrid()->getCube(0, 0, 0)->getMoleculeComplexConc(c), 4e-7);
  EXPECT_EQ(geometry.getCubicGrid()->getCube(2, 2, 2)->getMoleculeComplexConc(c), 0.0);

  QTemporaryDir dir;
  const QString obj = dir.filePath("cells.obj");
  driver->exportObj(obj.toStdString());
  std::ifstream written(obj.toStdString());
  std::string first, second;
  std::getline(written, first);
  std::getline(written, second);
  EXPECT_EQ(first, "# Tessura 2.0");
  // The material file is named relative to the OBJ file, without its folder, so that the two can
  // be moved together. Its name is the full OBJ name with ".mtl" added.
  EXPECT_EQ(second, "mtllib cells.obj.mtl");
  EXPECT_TRUE(QFile::exists(obj + ".mtl"));

  tes::test::DiagnosticCapture diagnostics;
  // The folder is not created on the way: the export writes one line with the path and the
  // system's own reason, and returns.
  driver->exportObj(dir.filePath("missing/cells.obj").toStdString());
  EXPECT_EQ(diagnostics.lines(), QStringList{"cannot write the OBJ file " + dir.filePath("missing/cells.obj") +
                                             ": " + tes::test::systemMessage(ENOENT)});
}

}  // namespace
}  // namespace Tessura
