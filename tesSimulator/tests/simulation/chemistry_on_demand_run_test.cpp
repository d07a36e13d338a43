// Elements get their chemistries when something first needs them. A run
// whose elements were all given a chemistry before its first step must give
// the same numbering, the same assemblies and the same bits in every pass.
#include "tesSimulator/simulation/simulation_driver.h"

#include "example_run.h"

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

struct RunRecord : test::PassRecord {
  // Layer elements and cubes with a chemistry at the end, of all of them.
  int layersWithChemistry = 0;
  int layers = 0;
  int volumesWithChemistry = 0;
  int volumes = 0;
  // Whether the element marked between passes had no chemistry then.
  bool markedElementWasBare = false;
};

struct RunCase {
  const char* name;
  const char* file;
  bool cellShapes;
  int passes;
  // After this pass the last volume element (a corner of the box, outside
  // the cell) is marked changed from outside the run; -1 for never.
  int markAfter = -1;
  // Most layer elements lie between two cubes without a membrane and never
  // need a chemistry; a rule released with its values reset writes a zero
  // into every layer element of its region, which makes theirs.
  bool layersStayWithout = true;
};

RunRecord run(const RunCase& c, bool chemistriesFirst) {
  RunRecord record;
  const auto example = test::buildExampleRun(c.file, c.cellShapes, 11);
  if (example->driver() == nullptr) return record;
  SimulationDriver& driver = *example->driver();
  testing::internal::CaptureStdout();
  SpatialStructure& structure = *driver.getGeometry()->structure;
  if (chemistriesFirst) {
    for (const auto& element : structure.volumeElements()) element->chemistry();
    for (VolumeElement* layer : structure.layerElements()) layer->chemistry();
  }
  for (int pass = 0; pass < c.passes; ++pass) {
    driver.runUntilUiEvent();
    const OdeSystem& ode = *structure.odeSystem();
    record.recordPass(ode);
    if (pass == c.markAfter) {
      VolumeElement* corner = structure.volumeElements().back().get();
      record.markedElementWasBare = corner->existingChemistry() == nullptr;
      corner->markChemistryChanged();
    }
  }
  testing::internal::GetCapturedStdout();
  for (const VolumeElement* layer : structure.layerElements()) {
    ++record.layers;
    if (layer->existingChemistry() != nullptr) ++record.layersWithChemistry;
  }
  for (const auto& element : structure.volumeElements()) {
    ++record.volumes;
    if (element->existingChemistry() != nullptr) ++record.volumesWithChemistry;
  }
  return record;
}

const RunCase kCases[] = {
    {"a cell at rest", "small_cell_abc.sdc", false, 4},
    {"membranes and a pore", "nucleus_cell.sdc", false, 4},
    {"a protocol event that adds a species", "small_cell_protocol.sdc", false, 5, -1, false},
    // Layer elements become active and inactive as the cell moves.
    {"cell shapes moving every pass", "small_cell_abc.sdc", true, 4},
    // A numbered element without chemistry marked changed: the next pass
    // assembles, as it would for a marked empty chemistry.
    {"an element outside the cell marked changed", "small_cell_abc.sdc", false, 4, 1},
};

TEST(ChemistryOnDemandRun, GivesTheBitsOfARunWithEveryChemistryMadeFirst) {
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunRecord onDemand = run(c, false);
    const RunRecord madeFirst = run(c, true);
    ASSERT_NO_FATAL_FAILURE(test::expectSamePasses(onDemand, madeFirst, c.passes));
    EXPECT_EQ(madeFirst.layersWithChemistry, madeFirst.layers);
    if (c.layersStayWithout) {
      EXPECT_LT(onDemand.layersWithChemistry, onDemand.layers / 2);
      EXPECT_LT(onDemand.volumesWithChemistry, onDemand.volumes / 2) << "the space outside the cell holds no species";
    }
    EXPECT_EQ(madeFirst.volumesWithChemistry, madeFirst.volumes);
    std::printf("%s: chemistries of %d of %d volume elements, %d of %d layer elements\n", c.name,
                onDemand.volumesWithChemistry, onDemand.volumes, onDemand.layersWithChemistry, onDemand.layers);
    if (c.markAfter >= 0) {
      EXPECT_TRUE(onDemand.markedElementWasBare);
      EXPECT_GT(onDemand.assembliesPerPass[c.markAfter + 1], onDemand.assembliesPerPass[c.markAfter]);
    }
  }
}

}  // namespace
}  // namespace Tessura
