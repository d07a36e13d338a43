// Runs that cannot go on: amounts beyond what a double holds and
// integrations that do not reach the end of their step. The pass that meets
// them throws, naming what failed, where and when; the run stays at its
// last good state, and stays stopped until the user changes something.
#include "tesSimulator/simulation/run_stopped.h"
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/volume_element.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/network/reaction_network.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tessura {
namespace {

// Every concentration of the grid's elements (volume, layers, membranes), in a fixed order.
std::vector<double> gridConcentrations(const SimulationDriver& driver) {
  std::vector<double> values;
  const ReactionNetwork& network = *driver.getNetwork();
  for (const QString& name : network.getCpxNameList()) {
    MoleculeComplex* complex = network.getComplex(name.toLatin1().constData());
    const CubicGrid& grid = *driver.getGeometry()->getCubicGrid();
    for (const auto& element : grid.volumeElements()) values.push_back(element->getMoleculeComplexConc(complex));
    for (const VolumeElement* element : grid.layerElements())
      values.push_back(element->getMoleculeComplexConc(complex));
    for (int i = 0; i < driver.getGeometry()->getNumberOfCells(); ++i)
      for (const MembraneElement* element : driver.getGeometry()->cellRegion(i)->membrane->elementList())
        values.push_back(element->getMoleculeComplexConc(complex));
  }
  return values;
}

struct BeyondNumbersRun {
  const char* name;
  std::string description;
  std::function<void(TesDescription&)> edit;
  int passesBefore;  // passes that end normally
  std::string species;
  std::string place;
};

// The small run's description with A and C at these concentrations in both
// labelled regions of its cell (A in the left one and B in the right one
// before).
void setAAndCEverywhere(TesDescription& description, double a, double c) {
  std::vector<InitialBiochemistry> entries;
  for (const InitialBiochemistry& region : description.InitialConditions) {
    for (const auto& [complex, concentration] : {std::pair<const char*, double>{"A", a}, {"C", c}}) {
      InitialBiochemistry entry = region;
      entry.Complex = complex;
      entry.Concentration = concentration;
      entries.push_back(entry);
    }
  }
  description.InitialConditions = entries;
}

TEST(RunBeyondTheNumbers, ThePassThatMeetsThemThrowsAndTheRunStaysAtItsLastFiniteState) {
  const std::vector<BeyondNumbersRun> runs{
      // The binding of the example at 1e308 per mol/l per second: from 1 s on,
      // when the ligand arrives, the receptor's rate of change is infinite.
      {"a binding rate of 1e308", TES_EXAMPLES_DIR "/receptor_ligand.sdc",
       [](TesDescription& description) { description.ParameterMap["cpi-000001"] = 1e302; }, 1, "R u",
       "on the membrane of the cell \"Cell 1\""},
      // A and C at 1e307 and 1.5e307 mol/l, C falling apart at 1 per second:
      // rates of 1.5e308 that no step of the integrator carries. The largest
      // amount is named.
      {"amounts near the largest double", TES_SMALL_RUN_DIR "/small_cell_abc.sdc",
       [](TesDescription& description) {
         setAAndCEverywhere(description, 1e307, 1.5e307);
         description.ParameterMap["cai-1"] = 0.0;
         description.ParameterMap["cad-1"] = 10.0;
       },
       0, "C", "in the cell \"Cell\""},
  };
  for (const BeyondNumbersRun& run : runs) {
    SCOPED_TRACE(run.name);
    TesDescription description;
    ASSERT_TRUE(description.load(run.description.c_str()));
    run.edit(description);
    SimulationBuild build = SimulationDriver::build(&description);
    ASSERT_FALSE(build.failure) << build.failure->message.toStdString();
    SimulationDriver& driver = *build.driver;
    for (int pass = 0; pass < run.passesBefore; ++pass) driver.runUntilUiEvent();
    const double stayAt = driver.getSimulatedTime();
    ASSERT_DOUBLE_EQ(stayAt, run.passesBefore * 1.0);
    const std::vector<double> state = gridConcentrations(driver);

    tes::test::DiagnosticCapture diagnostics;
    testing::internal::CaptureStderr();
    try {
      driver.runUntilUiEvent();
      ADD_FAILURE() << "the pass ended normally";
    } catch (const AmountNotFinite& stopped) {
      EXPECT_EQ(stopped.species, run.species);
      EXPECT_EQ(stopped.place, run.place);
      EXPECT_DOUBLE_EQ(stopped.time, stayAt);
      EXPECT_DOUBLE_EQ(stopped.runTime, stayAt);
      const std::string at = std::to_string(run.passesBefore);
      EXPECT_EQ(std::string(stopped.what()),
                "The amount of " + run.species + " " + run.place +
                    " went beyond what the program's numbers hold at t = " + at +
                    " s (it or its rate of change is no longer a finite number). The run stays at t = " + at +
                    " s, its last state with finite amounts.");
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(driver.getSimulatedTime(), stayAt);
    EXPECT_EQ(gridConcentrations(driver), state);
  }
}

OdeSystem& odeOf(const SimulationDriver& driver) { return *driver.getGeometry()->structure->odeSystem(); }

// The receptor-ligand example (binding at 1e6 per mol/l per second) whose
// protocol sets the ligand outside the cells to 1e300 mol/l at `time`.
void flushTheLigandOutsideAt(TesDescription& description, double time) {
  description.Protocol[EventTime(time, 0.0)] = new SetConstantConcentrationEvent(nullptr, "L", 1e300, nullptr, true);
}

// How a pass ended: the message that stopped the run, and whether the
// integrator was called and failed.
struct PassEnd {
  std::string failure;
  bool integrationFailed = false;
};

PassEnd runPass(SimulationDriver& driver) {
  tes::test::DiagnosticCapture diagnostics;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PassEnd end{"the pass ended normally"};
  try {
    driver.runUntilUiEvent();
  } catch (const RunStopped& stopped) {
    end.failure = stopped.what();
    EXPECT_EQ(stopped.runTime, driver.getSimulatedTime());
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  end.integrationFailed = diagnostics.text().contains(QStringLiteral("the integration of partition 0 failed"));
  return end;
}

std::string passFailure(SimulationDriver& driver) { return runPass(driver).failure; }

struct FailedIntegrationRun {
  const char* name;
  std::string description;
  std::function<void(TesDescription&)> edit;
  std::function<void(SimulationDriver&)> beforeTheFailure;
  int passesBefore;       // passes that end normally
  double stayAt;          // the time the run stays at
  std::string message;
};

TEST(RunStopped, AnIntegrationThatFailsWithFiniteNumbersStopsTheRunAtItsLastStateUntilTheUserChangesSomething) {
  const std::string bothCells = "in the cells \"Cell 1\" and \"Cell 2\"";
  const std::vector<FailedIntegrationRun> runs{
      // The tester's case: from 3 s on, every trial step of the binding is
      // singular.
      {"the ligand outside flushed at 3 s", TES_EXAMPLES_DIR "/receptor_ligand.sdc",
       [](TesDescription& description) { flushTheLigandOutsideAt(description, 3.0); }, [](SimulationDriver&) {}, 3,
       3.0,
       "The integration " + bothCells +
           " stopped at t = 3 s: the matrix of the integrator's step was repeatedly singular. The run stays at t = 3 "
           "s, its last state before the failed step."},
      // Within a pass: the pass has moved past its last screen update when it
      // fails.
      {"the ligand outside flushed at 3.5 s", TES_EXAMPLES_DIR "/receptor_ligand.sdc",
       [](TesDescription& description) { flushTheLigandOutsideAt(description, 3.5); }, [](SimulationDriver&) {}, 3,
       3.5,
       "The integration " + bothCells +
           " stopped at t = 3.5 s: the matrix of the integrator's step was repeatedly singular. The run stays at t = "
           "3.5 s, its last state before the failed step."},
      // Tolerances no step can meet.
      {"tolerances no step meets", TES_SMALL_RUN_DIR "/small_cell_abc.sdc", [](TesDescription&) {},
       [](SimulationDriver& driver) {
         odeOf(driver).setRtol(1e-30);
         odeOf(driver).setAtol(1e-300);
       },
       1, 1.0,
       "The integration in the cell \"Cell\" stopped at t = 1 s: the integrator needed more than 50000 steps. The "
       "run stays at t = 1 s, its last state before the failed step."},
  };
  for (const FailedIntegrationRun& run : runs) {
    SCOPED_TRACE(run.name);
    TesDescription description;
    ASSERT_TRUE(description.load(run.description.c_str()));
    run.edit(description);
    SimulationBuild build = SimulationDriver::build(&description);
    ASSERT_FALSE(build.failure) << build.failure->message.toStdString();
    SimulationDriver& driver = *build.driver;
    for (int pass = 0; pass < run.passesBefore; ++pass) ASSERT_EQ(passFailure(driver), "the pass ended normally");
    run.beforeTheFailure(driver);

    const PassEnd failed = runPass(driver);
    EXPECT_EQ(failed.failure, run.message);
    EXPECT_TRUE(failed.integrationFailed);
    EXPECT_EQ(driver.getSimulatedTime(), run.stayAt);
    const std::vector<double> state = gridConcentrations(driver);
    // A second pass says the same without a step.
    const PassEnd again = runPass(driver);
    EXPECT_EQ(again.failure, run.message);
    EXPECT_FALSE(again.integrationFailed);
    EXPECT_EQ(driver.getSimulatedTime(), run.stayAt);
    EXPECT_EQ(gridConcentrations(driver), state);
    // A setting given its own value again changes nothing.
    odeOf(driver).setRtol(odeOf(driver).getRtol());
    EXPECT_FALSE(runPass(driver).integrationFailed);

    // Another tolerance: the run tries again, and fails again where nothing
    // else changed.
    odeOf(driver).setRtol(odeOf(driver).getRtol() * 2);
    const PassEnd tried = runPass(driver);
    EXPECT_EQ(tried.failure, run.message);
    EXPECT_TRUE(tried.integrationFailed);
    EXPECT_EQ(driver.getSimulatedTime(), run.stayAt);
  }
}

// What the user changes to mend the tester's run: the ligand outside set
// back, the run goes on from where it stayed.
TEST(RunStopped, AConcentrationSetAfterTheStopLetsTheRunGoOn) {
  TesDescription description;
  ASSERT_TRUE(description.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
  flushTheLigandOutsideAt(description, 3.0);
  SimulationBuild build = SimulationDriver::build(&description);
  ASSERT_FALSE(build.failure) << build.failure->message.toStdString();
  SimulationDriver& driver = *build.driver;
  for (int pass = 0; pass < 3; ++pass) ASSERT_EQ(passFailure(driver), "the pass ended normally");
  ASSERT_NE(passFailure(driver), "the pass ended normally");
  ASSERT_TRUE(driver.isStopped());

  driver.findRegion("ExtraCellular")->setConstantConcentration("L", 1e-7);
  EXPECT_FALSE(driver.isStopped());
  EXPECT_EQ(passFailure(driver), "the pass ended normally");
  EXPECT_EQ(driver.getSimulatedTime(), 4.0);
}

}  // namespace
}  // namespace Tessura
