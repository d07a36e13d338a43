// The like cubes of a run share their reaction lists. A run must give the
// same numbering, assemblies and bits in every pass as one in which every
// chemistry keeps its own lists: with cells moving, with a species brought
// in by a protocol event in part of the grid, with membranes and a pore.
#include "tesSimulator/simulation/simulation_driver.h"

#include "example_run.h"

#include "tesSimulator/chemistry/shared_reaction_lists.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include "common/random_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Tessura {
namespace {

struct SharedRunRecord : test::PassRecord {
  std::vector<int> compiledTermsPerPass;
  // Chemistries reading a shared copy at the end, and those with plain
  // reaction terms.
  int sharing = 0;
  int withTerms = 0;
};

struct SharedRunCase {
  const char* name;
  const char* file;
  bool cellShapes;
  int passes;
};

SharedRunRecord run(const SharedRunCase& c, bool share) {
  SharedReactionLists::setSharing(share);
  SharedRunRecord record;
  const auto example = test::buildExampleRun(c.file, c.cellShapes, 23);
  if (example->driver() == nullptr) {
    SharedReactionLists::setSharing(true);
    return record;
  }
  SimulationDriver& driver = *example->driver();
  testing::internal::CaptureStdout();
  SpatialStructure& structure = *driver.getGeometry()->structure;
  for (int pass = 0; pass < c.passes; ++pass) {
    driver.runUntilUiEvent();
    const OdeSystem& ode = *structure.odeSystem();
    record.recordPass(ode);
    int compiled = 0;
    for (const auto& partition : ode.partitions) compiled += partition->codeTables.compiledTermCount();
    record.compiledTermsPerPass.push_back(compiled);
  }
  testing::internal::GetCapturedStdout();
  for (const auto& element : structure.volumeElements()) {
    const VolumeChemistry* chemistry = element->existingChemistry();
    if (chemistry == nullptr) continue;
    bool reacts = false;
    for (VolumeList list : {VolumeList::Transform, VolumeList::Decay, VolumeList::Binding})
      reacts = reacts || !chemistry->terms(list).empty();
    if (!reacts) continue;
    ++record.withTerms;
    if (chemistry->sharesTerms(VolumeList::Decay)) ++record.sharing;
  }
  SharedReactionLists::setSharing(true);
  return record;
}

const SharedRunCase kCases[] = {
    {"a cell at rest", "small_cell_abc.sdc", false, 4},
    {"cell shapes moving every pass", "small_cell_abc.sdc", true, 5},
    {"membranes and a pore", "nucleus_cell.sdc", false, 4},
    {"a protocol event that adds a species", "small_cell_protocol.sdc", false, 5},
};

TEST(SharedReactionListsRun, GivesTheBitsOfARunWithOwnListsEverywhere) {
  for (const SharedRunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const SharedRunRecord shared = run(c, true);
    const SharedRunRecord own = run(c, false);
    ASSERT_EQ(shared.statePerPass.size(), static_cast<std::size_t>(c.passes));
    ASSERT_EQ(own.statePerPass.size(), static_cast<std::size_t>(c.passes));
    for (int pass = 0; pass < c.passes; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      EXPECT_EQ(shared.variablesPerPass[pass], own.variablesPerPass[pass]);
      EXPECT_EQ(shared.assembliesPerPass[pass], own.assembliesPerPass[pass]);
      EXPECT_EQ(shared.compiledTermsPerPass[pass], own.compiledTermsPerPass[pass]);
      EXPECT_TRUE(test::sameBits(shared.statePerPass[pass], own.statePerPass[pass]));
    }
    EXPECT_EQ(own.sharing, 0);
    std::printf("%s: %d of %d chemistries with reaction terms read a shared copy\n", c.name, shared.sharing,
                shared.withTerms);
    EXPECT_EQ(shared.sharing, shared.withTerms) << "lists without held terms are all shared";
  }
}

}  // namespace
}  // namespace Tessura
