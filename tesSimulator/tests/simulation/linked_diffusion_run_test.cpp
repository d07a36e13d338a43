// Runs whose diffusion lists are kept as their links give, pass by pass,
// the bits of runs whose lists keep a record per term: at rest, with
// membranes and a pore, with a protocol event, with cells changing shape
// (links made and removed, membranes closing) and with a rule set between
// passes. The lists answer their readers alike at every pass's end.
#include "tesSimulator/simulation/simulation_driver.h"

#include "example_run.h"

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include "common/random_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Tessura {
namespace {

// Comparing the pattern instead of the value tells 0.0 from -0.0, which == takes as equal, and
// lets identical NaNs match. The copy through memcpy avoids reading a double through an integer
// pointer, which is undefined.
std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Every diffusion entry of the structure, partners named by their slot.
using Entry = std::tuple<int, int, int, int, std::uint64_t>;

struct RunRecord {
  std::vector<std::vector<double>> statePerPass;
  std::vector<std::vector<double>> rhsPerPass;
  std::vector<std::vector<Entry>> diffusionPerPass;
  // Summed over every pass: a list that is linked at the end of each of 4 passes counts 4 times.
  int linkedLists = 0;
};

struct RunCase {
  const char* name;
  const char* file;
  bool cellShapes;
  int passes;
  // Called after a pass has been recorded, with its index from 0, so a change made here first
  // shows in the record of the next pass. An empty function is skipped.
  std::function<void(SimulationDriver&, int at)> between;
};

// Entries keep the order of the elements and of each list, so comparing two results checks order
// as well as content. The count is added to *linked, not reset.
std::vector<Entry> diffusionEntries(const SpatialStructure& structure, int* linked) {
  std::vector<Entry> entries;
  for (const auto& element : structure.volumeElements()) {
    const VolumeChemistry* chemistry = element->existingChemistry();
    if (chemistry == nullptr) continue;
    const TermList& list = chemistry->terms(VolumeList::Diffusion);
    if (list.isLinked()) ++*linked;
    for (const Term& term : list.entries()) {
      const auto* partner = static_cast<const VolumeChemistry*>(term.chemistry[VolumeDiffusionField::Remote]);
      // The two runs build separate objects, so partner addresses could not be compared between
      // them; slots can.
      entries.emplace_back(element->slot, term.index[VolumeDiffusionField::Local],
                           term.index[VolumeDiffusionField::Remote], partner->owner->slot, bitsOf(term.rate));
    }
  }
  return entries;
}

// The switch is static and outlives the run, so it is set before the run is built and put back to
// true on both ways out. Without a driver the record stays empty, which the caller's size checks
// catch.
RunRecord run(const RunCase& c, bool fromLinks) {
  VolumeChemistry::setDiffusionFromLinks(fromLinks);
  RunRecord record;
  const auto example = test::buildExampleRun(c.file, c.cellShapes, 7);
  if (example->driver() == nullptr) {
    VolumeChemistry::setDiffusionFromLinks(true);
    return record;
  }
  SimulationDriver& driver = *example->driver();
  testing::internal::CaptureStdout();
  for (int pass = 0; pass < c.passes; ++pass) {
    driver.runUntilUiEvent();
    const SpatialStructure& structure = *driver.getGeometry()->structure;
    OdeSystem& ode = *structure.odeSystem();
    record.statePerPass.push_back(ode.state);
    // A pass without partitions adds no right-hand side, so rhsPerPass can be shorter than
    // statePerPass and its index need not be the pass number.
    if (ode.partitionCount() > 0) {
      const int n = ode.partitions[0]->size;
      const double t = 0.0;
      const int partition = 0;
      std::vector<double> f(static_cast<std::size_t>(n));
      // A copy, because the function takes a plain pointer and the solver's own values must not
      // change between passes.
      std::vector<double> y = ode.partitions[0]->y;
      ode.rowmapFcn(&n, &t, y.data(), f.data(), nullptr, &partition);
      record.rhsPerPass.push_back(f);
    }
    record.diffusionPerPass.push_back(diffusionEntries(structure, &record.linkedLists));
    if (c.between) c.between(driver, pass);
  }
  testing::internal::GetCapturedStdout();
  VolumeChemistry::setDiffusionFromLinks(true);
  return record;
}

const RunCase kCases[] = {
    {"a cell at rest", "small_cell_abc.sdc", false, 4, nullptr},
    {"membranes and a pore", "nucleus_cell.sdc", false, 4, nullptr},
    {"a protocol event that adds a species", "small_cell_protocol.sdc", false, 4, nullptr},
    {"cell shapes moving every pass", "small_cell_abc.sdc", true, 4, nullptr},
    {"a rule set from outside", "small_cell_abc.sdc", false, 4,
     [](SimulationDriver& driver, int at) {
       // Runs after the second pass, so passes 0 and 1 are recorded without the rule and passes 2
       // and 3 with it.
       if (at == 1) driver.getGeometry()->extraCellular->setConcentration("C", 2e-7, true);
     }},
};

TEST(LinkedDiffusionRun, ListsKeptAsLinksGiveTheBitsOfRecords) {
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunRecord linked = run(c, true);
    const RunRecord records = run(c, false);
    // Fatal, since the loop below indexes both records by pass; a failure also ends the remaining
    // cases.
    ASSERT_EQ(linked.statePerPass.size(), static_cast<std::size_t>(c.passes));
    ASSERT_EQ(records.statePerPass.size(), static_cast<std::size_t>(c.passes));
    // Without these two counts the test would pass even if the switch did nothing and both runs
    // kept the same kind of list.
    EXPECT_GT(linked.linkedLists, 0) << "the lists of the run are kept as links";
    EXPECT_EQ(records.linkedLists, 0);
    for (int pass = 0; pass < c.passes; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      const auto p = static_cast<std::size_t>(pass);
      EXPECT_TRUE(test::sameBits(linked.statePerPass[p], records.statePerPass[p]));
      // Two empty lists would compare equal and prove nothing.
      EXPECT_FALSE(linked.diffusionPerPass[p].empty());
      EXPECT_EQ(linked.diffusionPerPass[p], records.diffusionPerPass[p]);
    }
    ASSERT_EQ(linked.rhsPerPass.size(), records.rhsPerPass.size());
    for (std::size_t p = 0; p < linked.rhsPerPass.size(); ++p)
      EXPECT_TRUE(test::sameBits(linked.rhsPerPass[p], records.rhsPerPass[p])) << "pass " << p;
  }
}

}  // namespace
}  // namespace Tessura
