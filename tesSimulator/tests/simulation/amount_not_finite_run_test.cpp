// Runs whose amounts go beyond what a double holds: the pass that meets
// them throws, naming the species, where it lies and when, and the run
// stays at its last finite state.
#include "tesSimulator/simulation/amount_not_finite.h"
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

}  // namespace
}  // namespace Tessura
