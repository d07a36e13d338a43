// Passes of a run take the terms of the last step while nothing changed the
// grid, and assemble them again after a change: the results are the same to
// the last bit as those of a run that assembles before every step.
#include "tesSimulator/simulation/simulation_driver.h"

#include "example_run.h"

#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include "common/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tessura {
namespace {

const OdeSystem& odeOf(const SimulationDriver& driver) { return *driver.getGeometry()->structure->odeSystem(); }

using RunRecord = test::PassRecord;

struct PassCase {
  const char* name;
  const char* file;
  bool cellShapes;
  int passes;
  // Work between passes from outside the driver's events (after pass `at`).
  std::function<void(SimulationDriver&, int at)> between;
  // Passes after which the kept terms must have been assembled again.
  std::vector<int> assemblingPasses;
};

// The run of the case; with `alwaysAssemble` every pass is announced as a
// change, as every step assembled before passes kept their terms.
RunRecord run(const PassCase& c, bool alwaysAssemble) {
  RunRecord record;
  const auto example = test::buildExampleRun(c.file, c.cellShapes, 7);
  if (example->driver() == nullptr) return record;
  SimulationDriver& driver = *example->driver();
  testing::internal::CaptureStdout();
  for (int pass = 0; pass < c.passes; ++pass) {
    if (alwaysAssemble) driver.gridChanged();
    driver.runUntilUiEvent();
    const OdeSystem& ode = odeOf(driver);
    record.recordPass(ode);
    if (c.between) c.between(driver, pass);
  }
  testing::internal::GetCapturedStdout();
  return record;
}

const PassCase kCases[] = {
    {"a cell at rest between screen updates", "small_cell_abc.sdc", false, 6, nullptr, {}},
    {"membranes and a pore", "nucleus_cell.sdc", false, 6, nullptr, {}},
    // B held outside the cell from 2.5 s on: the pass that reaches 3 s.
    {"a protocol event that adds a species", "small_cell_protocol.sdc", false, 6, nullptr, {2}},
    // A cell-shape step every second.
    {"cell shapes moving every pass", "small_cell_abc.sdc", true, 5, nullptr, {1, 2, 3, 4}},
    // Set from outside the events, without announcing it: the rule marks
    // the system, which is enough to assemble again.
    {"a rule set from outside",
     "small_cell_abc.sdc",
     false,
     5,
     [](SimulationDriver& driver, int at) {
       if (at == 1) driver.getGeometry()->extraCellular->setConcentration("C", 2e-7, true);
     },
     {2}},
};

TEST(SimulationDriverPassTerms, KeptTermsGiveTheBitsOfAssemblingEveryPass) {
  for (const PassCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunRecord kept = run(c, false);
    const RunRecord assembled = run(c, true);
    ASSERT_EQ(kept.statePerPass.size(), static_cast<std::size_t>(c.passes));
    ASSERT_EQ(assembled.statePerPass.size(), static_cast<std::size_t>(c.passes));
    EXPECT_GT(kept.variablesPerPass.front(), 0);
    for (int pass = 0; pass < c.passes; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      EXPECT_EQ(kept.variablesPerPass[pass], assembled.variablesPerPass[pass]);
      EXPECT_TRUE(test::sameBits(kept.statePerPass[pass], assembled.statePerPass[pass]));
      // The first pass assembles; later ones only where something changed.
      const bool assembles = pass == 0 || std::count(c.assemblingPasses.begin(), c.assemblingPasses.end(), pass);
      const long before = pass == 0 ? 0 : kept.assembliesPerPass[pass - 1];
      if (assembles)
        EXPECT_GT(kept.assembliesPerPass[pass], before);
      else
        EXPECT_EQ(kept.assembliesPerPass[pass], before);
      EXPECT_GT(assembled.assembliesPerPass[pass], pass == 0 ? 0 : assembled.assembliesPerPass[pass - 1])
          << "an announced change assembles";
    }
  }
}

TEST(SimulationDriverPassTerms, AChangeTheRunSeesAddsTheNewSpeciesToTheIntegration) {
  // B reaches the elements outside the cell only through the protocol event;
  // the pass after it integrates more variables than the passes before.
  const PassCase protocol = kCases[2];
  const RunRecord kept = run(protocol, false);
  ASSERT_EQ(kept.variablesPerPass.size(), 6u);
  EXPECT_EQ(kept.variablesPerPass[0], kept.variablesPerPass[1]);
  EXPECT_GT(kept.variablesPerPass[2], kept.variablesPerPass[1]);
  EXPECT_EQ(kept.variablesPerPass[5], kept.variablesPerPass[2]);
}

TEST(SimulationDriverPassTerms, CallbacksGiveTheSameBitsIntoTheirOwnVectorOrIntoAnInput) {
  TesDescription description;
  ASSERT_TRUE(description.load(test::examplePath("small_cell_abc.sdc").c_str()));
  description.ThePottsParameters.doPottsUpdate = false;
  SimulationBuild build = SimulationDriver::build(&description);
  ASSERT_TRUE(build.driver);
  build.driver->runUntilUiEvent();
  OdeSystem& ode = *build.driver->getGeometry()->structure->odeSystem();
  ASSERT_GT(ode.partitionCount(), 0);
  const int partition = 0;
  const int n = ode.partitions[0]->size;
  ASSERT_GT(n, 0);
  const double t = 0.0;
  std::vector<double> y = ode.partitions[0]->y, v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = 1e-7 * (1 + k % 5);

  std::vector<double> f(static_cast<std::size_t>(n), -1.0), inPlace = y;
  ode.rowmapFcn(&n, &t, y.data(), f.data(), nullptr, &partition);
  ode.rowmapFcn(&n, &t, inPlace.data(), inPlace.data(), nullptr, &partition);
  EXPECT_TRUE(test::sameBits(f, inPlace));
  EXPECT_FALSE(test::sameBits(f, y)) << "the rates are not the state";

  std::vector<double> z(static_cast<std::size_t>(n), -1.0), overV = v;
  ode.rowmapJacv(&n, &t, y.data(), v.data(), z.data(), nullptr, &partition);
  ode.rowmapJacv(&n, &t, y.data(), overV.data(), overV.data(), nullptr, &partition);
  EXPECT_TRUE(test::sameBits(z, overV));
  EXPECT_FALSE(test::sameBits(z, v));
}

}  // namespace
}  // namespace Tessura
