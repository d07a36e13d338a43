#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include "tesSimulator/ode/species_node.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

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

TEST_F(OdeSystemTest, SlotOperationsWriteMinusOneAndShrinkOnlyForTheLastSlot) {
  grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
  ode().addSpeciesNode(net.ligand, false);
  SpeciesNode* node = ode().speciesNode(net.ligand);
  // A node made after the membrane element already covers its slot.
  const int slots = grid->elementSlotCount();
  ASSERT_EQ(static_cast<int>(node->localIndex.size()), slots);
  for (int s = 0; s < slots; ++s) node->localIndex[static_cast<std::size_t>(s)] = 10 + s;

  ode().moveElementSlot(3, 4);  // not the last slot: the table keeps its size
  EXPECT_EQ(node->localIndexAt(4), 13);
  EXPECT_EQ(node->localIndexAt(3), -1) << "move leaves -1 behind";
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots);
  ode().releaseElementSlot(5);
  EXPECT_EQ(node->localIndexAt(5), -1);
  EXPECT_EQ(node->localIndexAt(6), 16);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots);
  ode().clearElementSlot(slots - 1);
  EXPECT_EQ(node->localIndexAt(slots - 1), -1);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), slots);
  EXPECT_TRUE(node->releaseTemplates.empty());
}

TEST_F(OdeSystemTest, ClosureListsBindingsUnderBothPartnersInRuleOrder) {
  // T alone: T + T makes TT, T + L and T + Y wait for their partners.
  ode().addSpeciesNode(net.receptor, true);
  SpeciesNode* t = ode().speciesNode(net.receptor);
  ASSERT_EQ(t->bindingTerms.size(), 1u);
  EXPECT_EQ(t->bindingTerms[0].first, t);
  EXPECT_EQ(t->bindingTerms[0].second, ode().speciesNode(net.dimer));
  EXPECT_EQ(ode().speciesNode(net.receptorLigand), nullptr);

  // Once L is set, the binding appears in T's list and in L's, with the rule's rate.
  EXPECT_TRUE(ode().addSpeciesNode(net.ligand, true));
  SpeciesNode* l = ode().speciesNode(net.ligand);
  SpeciesNode* tl = ode().speciesNode(net.receptorLigand);
  ASSERT_NE(tl, nullptr);
  auto listsBinding = [](const SpeciesNode* node, const SpeciesNode* partner, const SpeciesNode* product) {
    for (const SpeciesTerm& term : node->bindingTerms)
      if (term.first == partner && term.second == product) return true;
    return false;
  };
  EXPECT_TRUE(listsBinding(t, l, tl));
  EXPECT_TRUE(listsBinding(l, t, tl));
  EXPECT_EQ(t->bindingTerms.size(), 2u);
  ASSERT_EQ(tl->decayTerms.size(), 1u);
  EXPECT_EQ(tl->decayTerms[0].first, t);
  EXPECT_EQ(tl->decayTerms[0].second, l);
  // The order of a node's list is the order of its complex's rules.
  std::vector<const void*> expected;
  for (const auto& binding : net.receptor->bindings)
    if (ode().speciesNode(binding->partner) != nullptr) expected.push_back(binding.get());
  std::vector<const void*> listed;
  for (const SpeciesTerm& term : t->bindingTerms) listed.push_back(term.source);
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

// The slot table against a plain vector of ints under one seeded run of
// writes, growth and shrinking across page borders; pages are made only by
// values other than -1.
TEST(SlotTableTest, ReadsLikeAVectorOfIntsAndMakesPagesOnlyForValues) {
  constexpr std::size_t page = SlotTable::kPageSlots;
  SlotTable table(3 * page + 5);
  std::vector<int> truth(3 * page + 5, -1);
  const std::size_t emptyBytes = table.storageBytes();
  for (std::size_t slot = 0; slot < truth.size(); slot += 7) table.set(slot, -1);
  EXPECT_EQ(table.storageBytes(), emptyBytes) << "writing -1 makes no page";

  std::mt19937 random(62);
  for (int step = 0; step < 4000; ++step) {
    const int what = static_cast<int>(random() % 10);
    if (what == 0) {
      // Shrink into the middle of a page, or grow across page borders.
      const std::size_t size = random() % (4 * page);
      table.resize(size);
      truth.resize(size, -1);
    } else if (what == 1 && !truth.empty()) {
      table.pop_back();
      truth.pop_back();
    } else if (!truth.empty()) {
      const std::size_t slot = random() % truth.size();
      const int value = static_cast<int>(random() % 3) - 1;
      if (what < 6)
        table.set(slot, value);
      else
        table[slot] = value;
      truth[slot] = value;
    }
    ASSERT_EQ(table.size(), truth.size());
  }
  for (std::size_t slot = 0; slot < truth.size(); ++slot)
    ASSERT_EQ(std::as_const(table)[slot], truth[slot]) << "slot " << slot;
  EXPECT_LE(table.storageBytes(), emptyBytes + 4 * page * sizeof(int) + 4 * sizeof(void*));
}

TEST_F(OdeSystemTest, ElementsWithoutTheSpeciesCostNoSlotPages) {
  // A node made for a grid of many slots holds one page only where an
  // element has an instance.
  ode().addSpeciesNode(net.ligand, true);
  SpeciesNode* node = ode().speciesNode(net.ligand);
  ASSERT_NE(node, nullptr);
  const std::size_t before = node->localIndex.storageBytes();
  const int far = static_cast<int>(10 * SlotTable::kPageSlots);
  for (int slot = static_cast<int>(node->localIndex.size()); slot <= far; ++slot) node->addElementSlot(slot);
  EXPECT_EQ(node->localIndexAt(far), -1);
  EXPECT_LT(node->localIndex.storageBytes(), before + SlotTable::kPageSlots * sizeof(int)) << "no page made";
  node->localIndex.set(static_cast<std::size_t>(far), 3);
  EXPECT_EQ(node->localIndexAt(far), 3);
  EXPECT_EQ(node->localIndexAt(far - 1), -1);
}

}  // namespace
}  // namespace Tessura
