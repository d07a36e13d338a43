#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

namespace Tessura {
namespace {

class OdeSystemTest : public testing::Test {
 protected:
  void SetUp() override { grid->setReactionNetwork(net.network.get()); }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(1);
  OdeSystem& ode() { return *grid->odeSystem(); }
};

TEST_F(OdeSystemTest, FreshSystemHoldsNoNodesAndTheDefaults) {
  EXPECT_EQ(ode().speciesTableSize(), net.network->pool->allSpecies.top());
  for (int i = 0; i < ode().speciesTableSize(); ++i) EXPECT_EQ(ode().speciesNodeAt(i), nullptr);
  EXPECT_EQ(ode().getVariableCount(), 0);
  EXPECT_DOUBLE_EQ(ode().initialStepSize(), 1e-4);
  EXPECT_DOUBLE_EQ(ode().getRtol(), 1e-4);
  EXPECT_DOUBLE_EQ(ode().getAtol(), 1e-14);
  EXPECT_EQ(ode().getMethod(), 1);
  EXPECT_TRUE(ode().getSteadyStateDetection());
}

TEST_F(OdeSystemTest, ClosureFollowsDecaysAndBindingsOfActivePartners) {
  // TL decays into T and L; T binds T (TT) once T is active, but binds Y only
  // when Y is.
  EXPECT_TRUE(ode().addSpeciesNode(net.receptorLigand, true));
  SpeciesNode* complex = ode().speciesNode(net.receptorLigand);
  ASSERT_EQ(complex->decayTerms.size(), 1u);
  EXPECT_NE(ode().speciesNode(net.receptor), nullptr);
  EXPECT_NE(ode().speciesNode(net.ligand), nullptr);
  EXPECT_NE(ode().speciesNode(net.dimer), nullptr);
  EXPECT_EQ(ode().speciesNode(net.receptorAdaptor), nullptr);
  ode().addSpeciesNode(net.adaptor, true);
  EXPECT_NE(ode().speciesNode(net.receptorAdaptor), nullptr);
  EXPECT_TRUE(ode().speciesNode(net.ligand)->hasName("L"));
  EXPECT_FALSE(ode().speciesNode(net.ligand)->hasName("l"));
}

TEST_F(OdeSystemTest, SlotTablesFollowTheElements) {
  ode().addSpeciesNode(net.ligand, false);
  SpeciesNode* node = ode().speciesNode(net.ligand);
  const int slots = grid->elementSlotCount();
  ASSERT_EQ(static_cast<int>(node->localIndex.size()), slots);
  MembraneElement* added = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots + 1);
  EXPECT_EQ(node->localIndexAt(slots), -1);
  (void)added;

  node->localIndex[static_cast<std::size_t>(slots)] = 7;
  ode().moveElementSlot(slots, 4);
  EXPECT_EQ(node->localIndexAt(4), 7);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots) << "moving the last slot shrinks the table";
  ode().clearElementSlot(slots - 1);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots) << "clearing never shrinks";
  ode().releaseElementSlot(3);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots);
  ode().releaseElementSlot(slots - 1);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots - 1);
}

}  // namespace
}  // namespace Tessura
