/*
 * Checks how a membrane spreads molecules and pores over its elements and adds them up again. The
 * fixture puts three elements on one cube and makes one of them three times as large, so that a
 * split by area differs from an even split. Setters turn a molecule count into one density or
 * concentration for the whole membrane, and the totals turn it back through the element areas.
 */
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tessura {
namespace {

class MembraneTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    Cube* cube = grid->cubeAt(0, 0, 0);
    small = grid->addMembrane(cube, 2);
    large = grid->addMembrane(cube, 3);
    third = grid->addMembrane(cube, 4);
    // Set before a membrane takes the element in, since totalArea is built from the areas at that
    // time. The small one has 1e-12, which gives shares of 1 to 3.
    large->area = 3e-12;
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(1);
  MembraneElement* small = nullptr;
  MembraneElement* large = nullptr;
  MembraneElement* third = nullptr;
};

TEST_F(MembraneTest, PoresSpreadByArea) {
  Membrane membrane("Membrane1");
  membrane.addElement(small);
  membrane.addElement(large);
  EXPECT_DOUBLE_EQ(membrane.totalArea, 4e-12);
  // 100 pores over 4e-12 m^2 give 2.5e13 per m^2 on both elements, which is 25 pores on the small
  // one and 75 on the large one.
  membrane.addMoleculeComplexAmount(net.receptor, 100, true);
  ASSERT_EQ(small->pores.size(), 1u);
  EXPECT_DOUBLE_EQ(small->pores[0].density, 2.5e13);
  EXPECT_DOUBLE_EQ(large->pores[0].density, 2.5e13);
  EXPECT_NEAR(small->pores[0].density * small->area, 25.0, 1e-9);
  EXPECT_NEAR(large->pores[0].density * large->area, 75.0, 1e-9);
  EXPECT_TRUE(small->pores[0].import);

  membrane.removeElement(large);
  EXPECT_DOUBLE_EQ(membrane.totalArea, 1e-12);
  EXPECT_FALSE(large->isInMembrane(&membrane));
  EXPECT_TRUE(small->isInMembrane(&membrane));
}

TEST_F(MembraneTest, ArrayConstructionLeavesElementListsAlone) {
  MembraneElement* elements[] = {small, large};
  // Membership is one-sided here: the membrane lists the elements, but they do not list the
  // membrane. addElement, in contrast, records it on both sides.
  Membrane membrane(elements, 2, "NuclearMembrane");
  EXPECT_DOUBLE_EQ(membrane.totalArea, 4e-12);
  EXPECT_TRUE(membrane.containsElement(large));
  EXPECT_FALSE(small->isInMembrane(&membrane));
  EXPECT_EQ(membrane.name(), "NuclearMembrane");
}

TEST_F(MembraneTest, AmountsAndTotalsUseTheirConstants) {
  Membrane membrane("Membrane1");
  for (MembraneElement* e : {small, large}) membrane.addElement(e);
  membrane.setMoleculeComplexAmount(net.receptor, 4000.0);
  // Every element gets 4000 / (4e-12 x 6.023e23) mol/m^2 ...
  EXPECT_NEAR(small->getMoleculeComplexConc(net.receptor), 4000.0 / (4e-12 * 6.023e23), 1e-22);
  // ... so the element amounts add up to 4000, and the one total that uses
  // 6.022e23 reports 4000 x 6.022 / 6.023.
  EXPECT_NEAR(small->getMoleculeComplexAmount(net.receptor) + large->getMoleculeComplexAmount(net.receptor), 4000.0,
              1e-9);
  EXPECT_NEAR(membrane.getMoleculeAmount("T"), 4000.0, 1e-9);
  EXPECT_NEAR(membrane.getMoleculeComplexAmount(net.receptor), 4000.0 * 6.022 / 6.023, 1e-9);

  std::vector<SpeciesNode*> nodes;
  std::vector<double> sums;
  membrane.sumMembraneSpeciesConcs(&nodes, &sums);
  // The list ends with a null node. The sums add plain concentrations without weighting by area,
  // so two elements give twice the common value.
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1], nullptr);
  EXPECT_NEAR(sums[0], 2 * 4000.0 / (4e-12 * 6.023e23), 1e-22);
}

TEST_F(MembraneTest, RandomAmountsAreWholeMoleculesWithinTheTotal) {
  Membrane membrane("Membrane1");
  for (MembraneElement* e : {small, large, third}) membrane.addElement(e);
  membrane.setMoleculeComplexAmountRandomly(net.receptor, 10.0);
  double total = 0.0;
  for (MembraneElement* e : {small, large, third}) {
    const double molecules = e->getMoleculeComplexAmount(net.receptor);
    EXPECT_NEAR(molecules, std::round(molecules), 1e-9);
    total += molecules;
  }
  EXPECT_LE(total, 10.0 + 1e-9);
  // Each of the three elements loses less than one molecule, and the loss as a whole is a whole
  // number, so at most 2 of the 10 are missing.
  EXPECT_GE(total, 8.0 - 1e-9) << "at most one molecule per element is cut off";
}

}  // namespace
}  // namespace Tessura
