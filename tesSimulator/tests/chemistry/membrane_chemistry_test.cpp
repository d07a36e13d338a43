#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

namespace Tessura {
namespace {

class MembraneChemistryTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    element = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);  // outer: the second cube
  }

  SpeciesNode* node(MoleculeComplex* complex) {
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, false);
    return grid->odeSystem()->speciesNode(complex);
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* element = nullptr;
  MembraneChemistry& chemistry() { return *element->chemistry(); }
};

TEST_F(MembraneChemistryTest, RowsTakeNewSlotsOnlyForNewCodes) {
  SpeciesNode* dimer = node(net.dimer);
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {element->id, 50}), 0);
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {50, element->id}), 1);
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {element->id, 50}), 0);
  EXPECT_EQ(chemistry().concentrationCount(), 2);
  EXPECT_EQ(dimer->localIndexAt(element->slot), 0);
  EXPECT_EQ(chemistry().complexOfIndex(1), net.dimer);
  EXPECT_EQ(chemistry().complexOfIndex(2), nullptr);

  // The two molecules of the dimer are equivalent: (50, own) matches (own, 50)
  // up to equivalence, not exactly.
  const MembraneInstance& instance = chemistry().instances[0];
  EXPECT_EQ(chemistry().findPositionRow(instance, {7, 50}, true), -1);
  EXPECT_EQ(chemistry().findPositionRow(instance, {50, element->id}, false), 0);
  EXPECT_EQ(chemistry().findPositionRow(instance, {50, element->id}, true), 1);

  chemistry().clear();
  EXPECT_EQ(dimer->localIndexAt(element->slot), -1);
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {1, 2}), 0);
}

TEST_F(MembraneChemistryTest, DegenerateComplexIsRefused) {
  SpeciesNode* dimer = node(net.dimer);
  chemistry().findOrAddRow(dimer, {element->id, 50});
  chemistry().findOrAddRow(dimer, {element->id, 60});
  testing::internal::CaptureStdout();
  element->setMoleculeComplexConc(net.dimer, 1e-9);
  element->addMoleculeComplexConc(net.dimer, 1e-9);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nError in AddMolComplexConc: cannot add concentration to degenerate complex. \n"
                "\nError in AddMolComplexConc: cannot add concentration to degenerate complex. \n");
  EXPECT_EQ(element->getMoleculeComplexConc(net.dimer), 0.0);
}

TEST_F(MembraneChemistryTest, OuterMoleculeNeedsAnOuterElement) {
  element->outerElement = nullptr;
  testing::internal::CaptureStdout();
  element->setMoleculeComplexConc(net.receptorLigand, 1e-9);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nCannot create instance with extracellular component for membrane element without outer.");
  EXPECT_EQ(element->getMoleculeComplexConc(net.receptorLigand), 0.0);
}

TEST_F(MembraneChemistryTest, SetAndAddUseOneRowFromTheLocations) {
  element->setMoleculeComplexConc(net.receptorAdaptor, 1e-9);
  element->addMoleculeComplexConc(net.receptorAdaptor, 2e-9);
  EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(net.receptorAdaptor), 3e-9);
  EXPECT_TRUE(chemistry().dirty);
  ASSERT_EQ(chemistry().instances.size(), 1u);
  ASSERT_EQ(chemistry().instances[0].rowCount(), 1);
  // T sits on the element, Y in the inner volume: only T counts locally.
  EXPECT_DOUBLE_EQ(element->getMoleculeConc("Y"), 3e-9);
  EXPECT_DOUBLE_EQ(element->getLocalMoleculeConc("T"), 3e-9);
  EXPECT_DOUBLE_EQ(element->getLocalMoleculeConc("Y"), 0.0);
  element->addMoleculeComplexAmount(net.receptorAdaptor, 1000.0);
  EXPECT_NEAR(element->getMoleculeComplexConc(net.receptorAdaptor), 3e-9 + 1000.0 / (1e-12 * 6.023e23), 1e-22);
}

TEST_F(MembraneChemistryTest, GeometryUpdateKeepsAmounts) {
  element->setMoleculeComplexConc(net.receptor, 4e-9);
  element->previousArea = 1e-12;
  element->area = 2e-12;
  chemistry().updateGeometryFactors(true);
  EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(net.receptor), 4e-9);
  chemistry().updateGeometryFactors(false);
  EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(net.receptor), 2e-9);
}

}  // namespace
}  // namespace Tessura
