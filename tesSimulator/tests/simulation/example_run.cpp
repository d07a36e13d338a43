/*
 * Builds seeded runs and checks whether two of them did the same thing. A test steps the driver of
 * a built run itself and calls recordPass after a pass, which appends one entry to each of three
 * parallel vectors, so an index means the same pass in all of them. expectSamePasses then walks
 * two such records and leaves the state values to sameBits.
 */
#include "example_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/random_source.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/volume_element.h"

namespace Tessura::test {

std::string examplePath(const std::string& name) { return std::string(TES_SMALL_RUN_DIR) + "/" + name; }

std::unique_ptr<ExampleRun> buildExampleRun(const char* file, bool cellShapes, unsigned seed,
                                            const std::function<void(TesDescription&)>& edit) {
  auto run = std::make_unique<ExampleRun>();
  EXPECT_TRUE(run->description.load(examplePath(file).c_str()));
  // Runs before the three assignments below, so they overwrite whatever an edit sets in those
  // fields.
  if (edit) edit(run->description);
  run->description.ThePottsParameters.doPottsUpdate = cellShapes;
  run->description.ThePottsParameters.surfaceFraction = 1.0;
  run->description.ThePottsParameters.morphologyStepSize = 1.0;
  // The source is global: building another run reseeds it for runs already built too.
  tes::RandomSource::global().seed(seed);
  testing::internal::CaptureStdout();
  run->build = SimulationDriver::build(&run->description);
  testing::internal::GetCapturedStdout();
  // Does not stop the test; the caller still gets the run and must check driver() for null.
  if (run->driver() == nullptr) ADD_FAILURE() << file << " was not built";
  return run;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  // Comparing bytes tells 0.0 from -0.0 and accepts identical NaNs, unlike ==; the empty check
  // keeps a possibly null data() out of memcmp.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void PassRecord::recordPass(const OdeSystem& ode) {
  statePerPass.push_back(ode.state);
  variablesPerPass.push_back(ode.getVariableCount());
  assembliesPerPass.push_back(ode.termAssemblies());
}

void expectSamePasses(const PassRecord& a, const PassRecord& b, int passes) {
  // The size checks guard the indexing below; passes must be at least 1, since front() needs an
  // entry.
  ASSERT_EQ(a.statePerPass.size(), static_cast<std::size_t>(passes));
  ASSERT_EQ(b.statePerPass.size(), static_cast<std::size_t>(passes));
  EXPECT_GT(a.variablesPerPass.front(), 0);
  for (int pass = 0; pass < passes; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    EXPECT_EQ(a.variablesPerPass[pass], b.variablesPerPass[pass]);
    EXPECT_EQ(a.assembliesPerPass[pass], b.assembliesPerPass[pass]);
    EXPECT_TRUE(sameBits(a.statePerPass[pass], b.statePerPass[pass]));
  }
}

// Sums three separate lists, so an element found in two would count twice.
double totalAmount(const SimulationDriver& driver, MoleculeComplex* complex) {
  const CubicGrid& grid = *driver.getGeometry()->getCubicGrid();
  double sum = 0.0;
  for (const auto& element : grid.volumeElements()) sum += element->getMoleculeComplexAmount(complex);
  for (const VolumeElement* element : grid.layerElements()) sum += element->getMoleculeComplexAmount(complex);
  for (int i = 0; i < driver.getGeometry()->getNumberOfCells(); ++i)
    for (const MembraneElement* element : driver.getGeometry()->cellRegion(i)->membrane->elementList())
      sum += element->getMoleculeComplexAmount(complex);
  return sum;
}

}  // namespace Tessura::test
