// Membrane elements get their chemistries when something first needs them.
// A run whose membrane elements were all given a chemistry before its first
// step must give the same numbering, the same assemblies and the same bits
// in every pass.
#include "tesSimulator/simulation/simulation_driver.h"

#include "example_run.h"

#include "modeldb/network/reaction_network.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include "common/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Tessura {
namespace {

struct RunRecord : test::PassRecord {
  // Membrane elements with a chemistry at the end, of all of them.
  int membranesWithChemistry = 0;
  int membranes = 0;
};

struct RunCase {
  const char* name;
  const char* file;
  bool cellShapes;
  int passes;
  // Every this many membrane elements one gets more of the receptor R (a
  // species of the run) before the first pass; 0 for none.
  int receptorEvery = 0;
  // Without membrane species or reactions nothing needs a membrane chemistry.
  bool membranesStayWithout = true;
  // The initial receptor R left out, and A put in the outer elements of the
  // membrane elements with a pore: pores on a membrane without species.
  bool withoutReceptor = false;
};

RunRecord run(const RunCase& c, bool chemistriesFirst) {
  RunRecord record;
  const auto example = test::buildExampleRun(c.file, c.cellShapes, 11, [&](TesDescription& description) {
    if (c.withoutReceptor) {
      auto& conditions = description.InitialConditions;
      conditions.erase(std::remove_if(conditions.begin(), conditions.end(),
                                      [](const InitialBiochemistry& entry) { return entry.Complex == "R"; }),
                       conditions.end());
    }
  });
  if (example->driver() == nullptr) return record;
  SimulationDriver& driver = *example->driver();
  SpatialStructure& structure = *driver.getGeometry()->structure;
  if (c.receptorEvery > 0) {
    MoleculeComplex* receptor = driver.getNetwork()->getComplex("R");
    EXPECT_NE(receptor, nullptr);
    const auto& elements = structure.membraneElements();
    for (std::size_t e = 0; e < elements.size(); e += static_cast<std::size_t>(c.receptorEvery))
      EXPECT_FALSE(elements[e]->setMoleculeComplexConc(receptor, 1e-9 * static_cast<double>(e + 1)).has_value());
  }
  if (c.withoutReceptor) {
    MoleculeComplex* a = driver.getNetwork()->getComplex("A");
    EXPECT_NE(a, nullptr);
    int fed = 0;
    for (MembraneElement* element : structure.membraneElements())
      if (!element->pores.empty() && element->outerElement != nullptr) {
        element->outerElement->setMoleculeComplexConc(a, 1e-6);
        ++fed;
      }
    EXPECT_GT(fed, 0);
  }
  if (chemistriesFirst)
    for (MembraneElement* element : structure.membraneElements()) element->chemistry();
  testing::internal::CaptureStdout();
  for (int pass = 0; pass < c.passes; ++pass) {
    driver.runUntilUiEvent();
    const OdeSystem& ode = *structure.odeSystem();
    record.recordPass(ode);
  }
  testing::internal::GetCapturedStdout();
  for (const MembraneElement* element : structure.membraneElements()) {
    ++record.membranes;
    if (element->existingChemistry() != nullptr) ++record.membranesWithChemistry;
  }
  return record;
}

const RunCase kCases[] = {
    {"a cell at rest", "small_cell_abc.sdc", false, 4},
    {"membranes and a pore", "nucleus_cell.sdc", false, 4, 0, false},
    {"a pore on membranes without species", "nucleus_cell.sdc", false, 4, 0, false, true},
    {"a protocol event that adds a species", "small_cell_protocol.sdc", false, 5},
    // Membrane elements are made, removed and handed content as the cell moves.
    {"cell shapes moving every pass", "small_cell_abc.sdc", true, 4},
    // More receptor R on some elements of both membranes, from where it spreads.
    {"a membrane species added", "nucleus_cell.sdc", false, 4, 5, false},
    {"a membrane species on a moving cell", "nucleus_cell.sdc", true, 4, 7, false},
};

TEST(MembraneChemistryOnDemandRun, GivesTheBitsOfARunWithEveryMembraneChemistryMadeFirst) {
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunRecord onDemand = run(c, false);
    const RunRecord madeFirst = run(c, true);
    ASSERT_NO_FATAL_FAILURE(test::expectSamePasses(onDemand, madeFirst, c.passes));
    EXPECT_GT(onDemand.membranes, 0);
    if (c.membranesStayWithout) {
      EXPECT_EQ(onDemand.membranesWithChemistry, 0);
    }
    std::printf("%s: chemistries of %d of %d membrane elements\n", c.name, onDemand.membranesWithChemistry,
                onDemand.membranes);
  }
}

}  // namespace
}  // namespace Tessura
