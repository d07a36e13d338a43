#pragma once
// Builds the driver runs that several tests compare bit by bit: an example
// description, cell-shape updates on or off, a seeded random source.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"

namespace Tessura::test {

// The description stays beside the run it was built from.
struct ExampleRun {
  TesDescription description;
  SimulationBuild build;
  // Null when the run could not be built.
  SimulationDriver* driver() const { return build.failure || !build.driver ? nullptr : build.driver.get(); }
};

// The path of a file of the small run (tesSimulator/tests/small_run/).
std::string examplePath(const std::string& name);

// Loads `file` from the small run, lets `edit` change the description, turns
// cell-shape updates on or off (every step, over the whole surface), seeds
// the random source and builds the run with its output swallowed. A run
// that cannot be built adds a test failure.
std::unique_ptr<ExampleRun> buildExampleRun(const char* file, bool cellShapes, unsigned seed,
                                            const std::function<void(TesDescription&)>& edit = {});

// Molecules of the complex over every element of the run's grid, volume and
// membrane.
double totalAmount(const SimulationDriver& driver, MoleculeComplex* complex);

// The same values to the last bit.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b);

// What a run did in its passes, for comparing two runs bit by bit.
struct PassRecord {
  std::vector<std::vector<double>> statePerPass;
  std::vector<int> variablesPerPass;
  std::vector<long> assembliesPerPass;
  // The state, variable count and term assemblies after a pass.
  void recordPass(const OdeSystem& ode);
};

// Both runs made `passes` passes, the first with variables, and every pass
// ended with the same variable count, assemblies and state bits.
void expectSamePasses(const PassRecord& a, const PassRecord& b, int passes);

}  // namespace Tessura::test
