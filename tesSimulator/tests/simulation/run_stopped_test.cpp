// Runs that cannot go on: amounts beyond what a double holds and
// integrations that do not reach the end of their step. The pass that meets
// them throws, naming what failed, where and when; the run stays at its
// last good state, and stays stopped until the user changes something.
#include "tesSimulator/simulation/run_stopped.h"
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/observables.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/value.h"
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

#include "common/c_numbers.h"
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/network/complex_pool.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Tessura {
namespace {

// Every concentration of the grid's elements (volume, layers, membranes),
// species by species in the network's order.
std::vector<double> gridConcentrations(const SimulationDriver& driver) {
  std::vector<double> values;
  for (MoleculeComplex* complex : driver.getNetwork()->pool->allSpecies) {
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

// Sets the ligand outside the cells to 1e300 mol/l and, where asked, notes
// the grid's state then: the state before the next step.
class LigandFlush : public SetConstantConcentrationEvent {
 public:
  explicit LigandFlush(std::vector<double>* noted)
      : SetConstantConcentrationEvent(nullptr, "L", 1e300, nullptr, true), noted(noted) {}
  void fire(EventTime when) override {
    SetConstantConcentrationEvent::fire(when);
    if (noted != nullptr) *noted = gridConcentrations(*getSimulation());
  }

 private:
  std::vector<double>* noted;
};

// The receptor-ligand example (binding at 1e6 per mol/l per second) whose
// protocol sets the ligand outside the cells to 1e300 mol/l at `time`.
void flushTheLigandOutsideAt(TesDescription& description, double time, std::vector<double>* noted = nullptr) {
  description.Protocol[EventTime(time, 0.0)] = new LigandFlush(noted);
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

// A pass the integrator cannot begin: against its end its first step is
// within the rounding of the time.
constexpr double kPassBeyondTheIntegrator = 1e20;

void withoutCellShapes(TesDescription& description) { description.ThePottsParameters.doPottsUpdate = false; }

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
  // The state before the step that fails: where the failing pass starts,
  // or where the flush within it left the grid.
  std::vector<double> beforeTheFailedStep;
  const std::vector<FailedIntegrationRun> runs{
      // From 3 s on, every trial step of the binding is singular.
      {"the ligand outside flushed at 3 s", TES_EXAMPLES_DIR "/receptor_ligand.sdc",
       [&](TesDescription& description) { flushTheLigandOutsideAt(description, 3.0, &beforeTheFailedStep); },
       [](SimulationDriver&) {}, 3, 3.0,
       "The integration " + bothCells +
           " stopped at t = 3 s: the matrix of the integrator's step was repeatedly singular. The run stays at t = 3 "
           "s, its last state before the failed step."},
      // Within a pass: the pass has moved past its last screen update when it
      // fails.
      {"the ligand outside flushed at 3.5 s", TES_EXAMPLES_DIR "/receptor_ligand.sdc",
       [&](TesDescription& description) { flushTheLigandOutsideAt(description, 3.5, &beforeTheFailedStep); },
       [](SimulationDriver&) {}, 3, 3.5,
       "The integration " + bothCells +
           " stopped at t = 3.5 s: the matrix of the integrator's step was repeatedly singular. The run stays at t = "
           "3.5 s, its last state before the failed step."},
      // A pass so long that against its end the integrator's first step is
      // within the rounding of the time (cell shapes off: they would step
      // every 10 s of it).
      {"a pass of 1e20 s", TES_EXAMPLES_DIR "/receptor_ligand.sdc", withoutCellShapes,
       [](SimulationDriver& driver) { driver.setTimeStep(kPassBeyondTheIntegrator); }, 1, 1.0,
       "The integration " + bothCells +
           " stopped at t = 1 s: the integrator's step size became too small. The run stays at t = 1 s, its last "
           "state before the failed step."},
      {"a pass of 1e20 s in one cell", TES_SMALL_RUN_DIR "/small_cell_abc.sdc", withoutCellShapes,
       [](SimulationDriver& driver) { driver.setTimeStep(kPassBeyondTheIntegrator); }, 1, 1.0,
       "The integration in the cell \"Cell\" stopped at t = 1 s: the integrator's step size became too small. The "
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
    beforeTheFailedStep = gridConcentrations(driver);

    const PassEnd failed = runPass(driver);
    EXPECT_EQ(failed.failure, run.message);
    EXPECT_TRUE(failed.integrationFailed);
    EXPECT_EQ(driver.getSimulatedTime(), run.stayAt);
    const std::vector<double> state = gridConcentrations(driver);
    EXPECT_EQ(state, beforeTheFailedStep);
    // A second pass says the same without a step.
    const PassEnd again = runPass(driver);
    EXPECT_EQ(again.failure, run.message);
    EXPECT_FALSE(again.integrationFailed);
    EXPECT_EQ(driver.getSimulatedTime(), run.stayAt);
    EXPECT_EQ(gridConcentrations(driver), state);
    // A setting given its own value again changes nothing.
    EXPECT_EQ(odeOf(driver).setRtol(odeOf(driver).getRtol()), QString());
    EXPECT_FALSE(runPass(driver).integrationFailed);

    // Another tolerance: the run tries again, and fails again where nothing
    // else changed.
    EXPECT_EQ(odeOf(driver).setRtol(odeOf(driver).getRtol() * 2), QString());
    const PassEnd tried = runPass(driver);
    EXPECT_EQ(tried.failure, run.message);
    EXPECT_TRUE(tried.integrationFailed);
    EXPECT_EQ(driver.getSimulatedTime(), run.stayAt);
  }
}

// The ligand outside flushed at 3 s and set back after the stop: the run
// goes on from where it stayed.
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

// The receptor's amount on the membranes of every cell, in mol: conserved
// by binding, unbinding and the phosphorylation alike.
double receptorOnTheMembranes(const SimulationDriver& driver) {
  double mol = 0.0;
  for (MoleculeComplex* complex : driver.getNetwork()->getComplexesWithMolecule("R")) {
    for (int i = 0; i < driver.getGeometry()->getNumberOfCells(); ++i)
      for (const MembraneElement* element : driver.getGeometry()->cellRegion(i)->membrane->elementList())
        mol += element->getMoleculeComplexConc(complex) * element->area;
  }
  return mol;
}

// Each concentration within a few relative tolerances (the integrator's
// 1e-4) of the other run's, or of the largest of its species where it is
// small beside it: the two integrations take steps of their own.
void expectCloseConcentrations(const SimulationDriver& actual, const SimulationDriver& expected) {
  const ComplexList& species = expected.getNetwork()->pool->allSpecies;
  const std::vector<double> a = gridConcentrations(actual), e = gridConcentrations(expected);
  ASSERT_EQ(a.size(), e.size());
  const std::size_t perSpecies = e.size() / static_cast<std::size_t>(species.top());
  for (std::size_t begin = 0; begin < e.size(); begin += perSpecies) {
    const std::size_t end = begin + perSpecies;
    double largest = 0.0;
    for (std::size_t k = begin; k < end; ++k) largest = std::max(largest, std::fabs(e[k]));
    // The element furthest outside, measured in its allowance.
    std::size_t worst = begin;
    double worstShare = 0.0;
    for (std::size_t k = begin; k < end; ++k) {
      const double share = std::fabs(a[k] - e[k]) / (3e-4 * std::fabs(e[k]) + 3e-7 * largest);
      if (share > worstShare) {
        worst = k;
        worstShare = share;
      }
    }
    EXPECT_LE(worstShare, 1.0) << species[static_cast<int>(begin / perSpecies)]->toStdString(false) << ", element "
                               << worst - begin << ": " << a[worst] << " against " << e[worst];
  }
}

// A failure a user can meet, how it is brought about, and the remedy its
// box names; the plain run is the same description without the failure.
struct RemedyRun {
  const char* name;
  std::function<void(TesDescription&)> edit;
  std::function<void(TesDescription&)> plainEdit;
  int passesBefore;  // passes that end normally
  std::function<void(SimulationDriver&)> beforeTheFailure;
  std::function<void(SimulationDriver&)> remedy;
  // What the message or the diagnostics of the failed pass say.
  std::string failureSays;
};

void setTheLigandOutsideBack(SimulationDriver& driver) {
  driver.findRegion("ExtraCellular")->setConstantConcentration("L", 1e-7);
}

// The failed pass's message and diagnostics.
std::string failedPass(SimulationDriver& driver) {
  tes::test::DiagnosticCapture diagnostics;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  std::string said = "the pass ended normally";
  try {
    driver.runUntilUiEvent();
  } catch (const RunStopped& stopped) {
    said = stopped.what();
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return said + "\n" + diagnostics.text().toStdString();
}

// After each failure a user can bring about, the remedy its box names lets
// the run go on as a plain run goes on from the state it stayed at: the
// integration starts afresh there, as the plain run's goes on, within the
// integrator's tolerance; the receptor is conserved throughout. With the
// binding at 1e10 per mol/l per second and the ligand outside flushed at
// 3 s, the box names an amount beyond the numbers.
TEST(RunStopped, TheRemedyEachBoxNamesLetsTheRunGoOnAsAPlainRunFromWhereItStayed) {
  const auto bindingAt1e10 = [](TesDescription& description) { description.ParameterMap["cpi-000001"] = 1e4; };
  const std::vector<RemedyRun> runs{
      {"the step's matrix repeatedly singular: the ligand outside flushed, then set back",
       [](TesDescription& description) { flushTheLigandOutsideAt(description, 3.0); }, [](TesDescription&) {}, 3,
       [](SimulationDriver&) {}, setTheLigandOutsideBack,
       "the matrix of the integrator's step was repeatedly singular"},
      {"an amount beyond the numbers: the binding at 1e10 and the ligand outside flushed, then set back",
       [&](TesDescription& description) {
         bindingAt1e10(description);
         flushTheLigandOutsideAt(description, 3.0);
       },
       bindingAt1e10, 3, [](SimulationDriver&) {}, setTheLigandOutsideBack,
       "went beyond what the program's numbers hold"},
  };
  for (const RemedyRun& run : runs) {
    SCOPED_TRACE(run.name);
    TesDescription description, plainDescription;
    ASSERT_TRUE(description.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
    ASSERT_TRUE(plainDescription.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
    run.edit(description);
    run.plainEdit(plainDescription);
    SimulationBuild build = SimulationDriver::build(&description);
    SimulationBuild plainBuild = SimulationDriver::build(&plainDescription);
    ASSERT_FALSE(build.failure) << build.failure->message.toStdString();
    ASSERT_FALSE(plainBuild.failure) << plainBuild.failure->message.toStdString();
    SimulationDriver& driver = *build.driver;
    SimulationDriver& plain = *plainBuild.driver;
    const double receptor = receptorOnTheMembranes(driver);
    ASSERT_GT(receptor, 0.0);
    for (int pass = 0; pass < run.passesBefore; ++pass) {
      ASSERT_EQ(passFailure(driver), "the pass ended normally");
      ASSERT_EQ(passFailure(plain), "the pass ended normally");
    }
    run.beforeTheFailure(driver);
    const std::vector<double> before = gridConcentrations(driver);
    const double stayAt = driver.getSimulatedTime();

    const std::string said = failedPass(driver);
    EXPECT_NE(said.find(run.failureSays), std::string::npos) << said;
    EXPECT_TRUE(driver.isStopped());
    EXPECT_EQ(driver.getSimulatedTime(), stayAt);
    EXPECT_EQ(gridConcentrations(driver), before);

    run.remedy(driver);
    EXPECT_FALSE(driver.isStopped());
    EXPECT_EQ(gridConcentrations(driver), gridConcentrations(plain)) << "the remedy gave the plain run's state back";
    for (int pass = 1; pass <= 2; ++pass) {
      SCOPED_TRACE(pass);
      ASSERT_EQ(passFailure(driver), "the pass ended normally");
      ASSERT_EQ(passFailure(plain), "the pass ended normally");
      EXPECT_EQ(driver.getSimulatedTime(), stayAt + pass);
      expectCloseConcentrations(driver, plain);
      EXPECT_NEAR(receptorOnTheMembranes(driver), receptor, 1e-9 * receptor);
    }
  }
}


// --- every way a pass is refused leaves the clock and the records agreeing

// The run's records stand-in: an observation of the whole state every half
// second from 0.3 s on (at none of the times a route sets), kept in the
// run's results.
void observeEveryHalfSecond(TesDescription& description) {
  auto* observation = new ObservationEvent(std::make_unique<StateObservable>());
  observation->setPeriodic(true);
  observation->setPeriod(0.5);
  description.Protocol[EventTime(0.3, observation->getPriority())] = observation;
}

// The times of the observations the results hold, in order.
std::vector<double> observedTimes(const SimulationDriver& driver) {
  std::multiset<double> times;
  for (const auto& [event, value] : driver.getResults()->getObservedResults()) times.insert(value->getTime());
  return {times.begin(), times.end()};
}

// How many observations are due up to `time`.
std::size_t observationsDueBy(double time) { return time < 0.3 ? 0 : static_cast<std::size_t>((time - 0.3) / 0.5) + 1; }

// A record check that refuses every state holding the ligand at 1e300
// mol/l or more anywhere in the grid: the time traces' refusal of an
// amount they cannot hold, in the run's terms.
SimulationDriver::RecordCheck refuseTheFlushedLigand(const SimulationDriver& driver) {
  return [&driver](double time) -> std::optional<std::string> {
    MoleculeComplex* ligand = driver.getNetwork()->getComplex("L");
    for (const auto& element : driver.getGeometry()->getCubicGrid()->volumeElements())
      if (element->getMoleculeComplexConc(ligand) >= 1e300)
        return "The records cannot take the ligand at t = " + tes::cFormat("%g", time) + " s.";
    return std::nullopt;
  };
}

struct RefusalRoute {
  const char* name;
  std::function<void(TesDescription&)> edit;
  // After the build; then the passes before the refused one end normally.
  std::function<void(SimulationDriver&)> atStart;
  int passesBefore;
  // Between those passes and the refused one, as the user would.
  std::function<void(SimulationDriver&)> beforeTheRefusedPass;
  double stayAt;
  // Whether it stays at the state the refused pass began with (no event
  // within the pass moved it).
  bool atThePassStart;
  std::string says;
};

// Each way a pass can be refused (the integration fails, an amount goes
// beyond the numbers, the records cannot take the state a step reaches, or
// one an event or the user set) leaves the run at a time it reached, with
// its records held up to that time and none beyond: the refused step is
// counted nowhere. A further pass says the same without a step, and so does
// one after another tolerance, where nothing else changed; the clock and
// the records stay.
TEST(RunRefused, EveryRefusalLeavesTheClockWhereTheRunStaysAndTheRecordsUpToItAndNoFurther) {
  const auto flushInTheFirstCellAt = [](double time) {
    return [time](SimulationDriver& driver) {
      driver.getEventList()->registerEvent(
          new SetConstantConcentrationEvent(&driver, "L", 1e300, driver.findRegion("Cell 1"), true), time);
      driver.setRecordCheck(refuseTheFlushedLigand(driver));
    };
  };
  const std::vector<RefusalRoute> routes{
      {"an integration that fails: the ligand outside flushed at 2.25 s",
       [](TesDescription& description) { flushTheLigandOutsideAt(description, 2.25); }, [](SimulationDriver&) {}, 2,
       [](SimulationDriver&) {}, 2.25, false, "the matrix of the integrator's step was repeatedly singular"},
      {"an amount beyond the numbers: the binding at 1e308 when the ligand arrives at 1 s",
       [](TesDescription& description) { description.ParameterMap["cpi-000001"] = 1e302; }, [](SimulationDriver&) {},
       1, [](SimulationDriver&) {}, 1.0, true, "went beyond what the program's numbers hold"},
      {"a state the records cannot take, reached by a step from 2 s",
       [](TesDescription&) {},
       [](SimulationDriver& driver) {
         driver.setRecordCheck([](double time) -> std::optional<std::string> {
           if (time <= 2.2) return std::nullopt;
           return "The records cannot take t = " + tes::cFormat("%g", time) + " s.";
         });
       },
       2, [](SimulationDriver&) {}, 2.0, true, "The records cannot take t = 2.3 s."},
      {"a state the records cannot take, set by the user at 2 s", [](TesDescription&) {},
       [](SimulationDriver& driver) { driver.setRecordCheck(refuseTheFlushedLigand(driver)); }, 2,
       [](SimulationDriver& driver) { driver.findRegion("Cell 1")->setConstantConcentration("L", 1e300); }, 2.0,
       true, "The records cannot take the ligand at t = 2 s."},
      {"a state the records cannot take, set by an event at 2.25 s", [](TesDescription&) {},
       flushInTheFirstCellAt(2.25), 2, [](SimulationDriver&) {}, 2.25, false,
       "The records cannot take the ligand at t = 2.25 s."},
  };
  for (const RefusalRoute& route : routes) {
    SCOPED_TRACE(route.name);
    TesDescription description;
    ASSERT_TRUE(description.load(TES_EXAMPLES_DIR "/receptor_ligand.sdc"));
    withoutCellShapes(description);
    observeEveryHalfSecond(description);
    route.edit(description);
    SimulationBuild build = SimulationDriver::build(&description);
    ASSERT_FALSE(build.failure) << build.failure->message.toStdString();
    SimulationDriver& driver = *build.driver;
    route.atStart(driver);
    for (int pass = 0; pass < route.passesBefore; ++pass) ASSERT_EQ(passFailure(driver), "the pass ended normally");
    route.beforeTheRefusedPass(driver);
    const std::vector<double> beforeThePass = gridConcentrations(driver);

    const std::string said = passFailure(driver);
    EXPECT_NE(said.find(route.says), std::string::npos) << said;
    EXPECT_NE(said.find("The run stays at t = " + tes::cFormat("%g", route.stayAt) + " s"), std::string::npos)
        << said;
    EXPECT_EQ(driver.getSimulatedTime(), route.stayAt);
    const std::vector<double> records = observedTimes(driver);
    EXPECT_EQ(records.size(), observationsDueBy(route.stayAt)) << "every record up to the clock";
    ASSERT_FALSE(records.empty());
    EXPECT_LT(records.back(), route.stayAt) << "no record past the clock";
    if (route.atThePassStart) {
      EXPECT_EQ(gridConcentrations(driver), beforeThePass) << "no step was counted";
    }
    const std::vector<double> stayed = gridConcentrations(driver);

    // Again, and after another tolerance: the same refusal, nothing counted.
    for (const bool anotherTolerance : {false, true}) {
      SCOPED_TRACE(anotherTolerance ? "another tolerance" : "again");
      if (anotherTolerance) {
        EXPECT_EQ(odeOf(driver).setRtol(2e-4), QString());
      }
      EXPECT_EQ(passFailure(driver), said);
      EXPECT_EQ(driver.getSimulatedTime(), route.stayAt);
      EXPECT_EQ(observedTimes(driver), records);
      EXPECT_EQ(gridConcentrations(driver), stayed);
    }
  }
}

}  // namespace
}  // namespace Tessura
