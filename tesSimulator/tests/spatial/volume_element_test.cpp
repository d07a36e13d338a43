/*
 * Checks what volume elements report, store and refuse, from info text and unit conversion to
 * membrane slots, diffusion partners, region lists and the handing over of contents. The fixture
 * joins a small receptor network to a row of two cubes of edge 1e-6 m, and the tests add
 * membranes, regions or plain elements to such a grid. Refusals are checked through the captured
 * diagnostics as well as the state left behind.
 */
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Tessura {
namespace {

using test::MembraneNetwork;
using test::rowOfCubes;
using test::TestGrid;

// The diagnostics lines the action writes, joined by newlines.
std::string printedLines(const std::function<void()>& action) {
  tes::test::DiagnosticCapture said;
  action();
  return said.text().toStdString();
}

// Member order matters here: cube and next are read from grid, so grid must be initialised first,
// and net stands before grid so that the network, passed on as a raw pointer, is destroyed after
// it.
class VolumeElementTest : public testing::Test {
 protected:
  void SetUp() override { grid->setReactionNetwork(net.network.get()); }

  MembraneNetwork net;
  std::unique_ptr<TestGrid> grid = rowOfCubes(2);
  Cube* cube = grid->cubeAt(0, 0, 0);
  Cube* next = grid->cubeAt(1, 0, 0);
};

TEST_F(VolumeElementTest, InfoTextHeadersAndEmptyReport) {
  // A cube prints its grid indices and a plain element its coordinates, so changing gridX and
  // gridZ alone moves the cube's printed position while gridY stays 0.
  cube->gridX = 3;
  cube->gridZ = 12;
  VolumeElement* plain = grid->addVolumeElement(1e-18, 1.5e-6, 2.5e-6, 0.0);
  const QString emptyReport = "\n\n***********************\nComplexes and Reactions\n***********************\n";
  std::unique_ptr<QString> cubeText(cube->getInfoText(QString()));
  std::unique_ptr<QString> plainText(plain->getInfoText(QString()));
  EXPECT_EQ(*cubeText, "Cube\nPosition = (3,0,12)\n" + emptyReport);
  EXPECT_EQ(*plainText, "Volume\nPosition = (1.5e-06,2.5e-06,0)\n" + emptyReport);

  plain->setMoleculeComplexConc(net.ligand, 2e-6);
  std::unique_ptr<QString> withLigand(plain->getInfoText(QString()));
  EXPECT_EQ(*withLigand, "Volume\nPosition = (1.5e-06,2.5e-06,0)\n"
                         "\n\n***********************\nComplexes and Reactions\n***********************"
                         "\n(0): L{L<>/_:_:_  concentration: 2e-06 mol per liter.}\nReactions:\n");
}

TEST_F(VolumeElementTest, AmountsConvertWithTheElementConstant) {
  // 1000 / (1e-18 m^3 x 1000 l/m^3 x 6.023e23) mol/l, worked by hand.
  VolumeElement* plain = grid->addVolumeElement(1e-18, 0, 0, 0);
  plain->addMoleculeComplexAmount(net.ligand, 1000.0);
  EXPECT_NEAR(plain->getMoleculeComplexConc(net.ligand), 1.660302175e-6, 1e-15);
  EXPECT_NEAR(plain->getMoleculeComplexAmount(net.ligand), 1000.0, 1e-9);
  // Setting replaces the 1000 already there: the amount then reads 250, not 1250.
  plain->setMoleculeComplexAmount(net.ligand, 250.0);
  EXPECT_NEAR(plain->getMoleculeComplexAmount(net.ligand), 250.0, 1e-9);
}

TEST_F(VolumeElementTest, MembraneBoundAdditionsAreSharedByTheSideElements) {
  // Sides 1, 2 and 4 lie on the border of the grid, so none of these faces is shared with next,
  // which stays without a membrane for the last check.
  MembraneElement* sides[] = {grid->addMembrane(cube, 1), grid->addMembrane(cube, 2), grid->addMembrane(cube, 4)};
  const std::string message = "VolumeElement::addMoleculeComplexConc specified Complex is Membrane bound";

  // Adding an amount prints the same line as adding a concentration, once per call however many
  // faces share it: 900 molecules over three faces give 300 on each.
  EXPECT_EQ(printedLines([&] { cube->addMoleculeComplexAmount(net.receptor, 900.0); }), message);
  for (MembraneElement* side : sides) EXPECT_NEAR(side->getMoleculeComplexAmount(net.receptor), 300.0, 1e-9);

  // 1e-6 mol/l in a cube of 1e-18 m^3 is 1e-21 mol; each of the three faces
  // of 1e-12 m^2 gets a third of it: 3.333e-10 mol/m^2.
  EXPECT_EQ(printedLines([&] { cube->addMoleculeComplexConc(net.receptor, 1e-6); }), message);
  // Both additions have accumulated by now: 300 / (1e-12 x 6.023e23) is about 4.98e-10 mol/m^2,
  // and the second share of 3.33e-10 brings it to about 8.31e-10.
  for (MembraneElement* side : sides)
    EXPECT_NEAR(side->getMoleculeComplexConc(net.receptor), 300.0 / (1e-12 * 6.023e23) + 1e-21 / 3 / 1e-12, 1e-22);
  EXPECT_EQ(cube->getMoleculeComplexConc(net.receptor), 0.0);

  // With no membrane element to take the complex, the same line is printed and the volume's own
  // concentration still stays 0.
  EXPECT_EQ(printedLines([&] { next->addMoleculeComplexAmount(net.receptor, 900.0); }), message);
  EXPECT_EQ(next->getMoleculeComplexConc(net.receptor), 0.0);
}

TEST_F(VolumeElementTest, NullComplexIsRefusedWithItsLine) {
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  const Case cases[] = {
      {[&] { cube->setMoleculeComplexConc(nullptr, 1.0); }, "cannot set molecule concentration: no such complex"},
      {[&] { cube->setMoleculeComplexAmount(nullptr, 1.0); }, "cannot set molecule amount: no such complex"},
      {[&] { cube->addMoleculeComplexConc(nullptr, 1.0); }, "cannot add molecule concentration: no such complex"},
      {[&] { cube->addMoleculeComplexAmount(nullptr, 1.0); }, "cannot add molecule amount: no such complex"},
  };
  for (const Case& c : cases) EXPECT_EQ(printedLines(c.call), c.line);
  // A refused call must not leave an entry behind for the null complex.
  EXPECT_TRUE(cube->chemistry()->instances.empty());
  EXPECT_EQ(cube->getMoleculeComplexConc(nullptr), 0.0);
  EXPECT_EQ(cube->getMoleculeComplexAmount(nullptr), 0.0);
}

TEST_F(VolumeElementTest, CubeRefusesListsWithoutSide) {
  MembraneElement* first = grid->addMembrane(cube, 0);
  // Unlike TestGrid::addMembrane, createMembraneElement does not enter the element in a side slot,
  // so this one, made for next on the shared face, can be offered to the cube's occupied slot.
  MembraneElement* second = grid->createMembraneElement(cube->interfaceAt(0), next);
  EXPECT_EQ(printedLines([&] { cube->addMembraneElement(second, 0); }), "Cube already has membrane at this side.");
  EXPECT_EQ(printedLines([&] { cube->addMembraneElement(second); }),
            "********* No membrane element added to Cube without information on which side.********");
  EXPECT_EQ(printedLines([&] { cube->addInterface(cube->interfaceAt(1)); }),
            "********* No interface added to Cube without information on which side.********");
  EXPECT_EQ(cube->membraneElementAt(0), first);
  EXPECT_EQ(cube->membraneElementCount(), 1);
  // Side 1 of next is the same face as side 0 of cube, so the element ends up in the slot of the
  // cube it was made for.
  next->addMembraneElement(second, 1);
}

TEST_F(VolumeElementTest, MembraneOnSharedFaceBlocksDiffusionBothWays) {
  EXPECT_TRUE(cube->noMembraneBetween(next));
  EXPECT_TRUE(next->noMembraneBetween(cube));
  for (int variant = 0; variant < 2; ++variant) {
    // A fresh grid per variant keeps the first membrane from deciding the second case: variant 0
    // puts it inside a on +x, variant 1 inside b on -x.
    auto two = rowOfCubes(2);
    Cube* a = two->cubeAt(0, 0, 0);
    Cube* b = two->cubeAt(1, 0, 0);
    if (variant == 0)
      two->addMembrane(a, 0);
    else
      two->addMembrane(b, 1);
    EXPECT_FALSE(a->noMembraneBetween(b)) << variant;
    EXPECT_FALSE(b->noMembraneBetween(a)) << variant;
  }
}

TEST_F(VolumeElementTest, InactiveLayerIsNeverADiffusionPartner) {
  VolumeElement* layer = cube->interfaceAt(0)->layerElement();
  VolumeElement* otherLayer = cube->interfaceAt(2)->layerElement();
  cube->interfaceAt(2)->addAdjacent(cube->interfaceAt(0), 0);
  EXPECT_FALSE(cube->noMembraneBetween(layer));
  EXPECT_FALSE(otherLayer->noMembraneBetween(layer));
  // This flag is the one thing changed between the two checks of otherLayer, so the earlier false
  // came from the inactive layer and not from missing adjacency.
  layer->layerActive = true;
  EXPECT_TRUE(otherLayer->noMembraneBetween(layer)) << "adjacent active layers are partners";
}

// The layer of the next cube's upper face lies beside this cube's upper face
// (adjacent across its +x edge): a membrane on this cube's upper face, or on
// its +x face, closes the corner between the cube and that layer.
TEST(LayerWallTest, MembranesAroundTheCornerSeparateCubeAndLayer) {
  // -1 adds no membrane and is the open control case; 2 is the cube's upper face and 0 its +x
  // face, and either alone must close the way in both directions.
  for (int wallSide : {-1, 2, 0}) {
    auto grid = rowOfCubes(2);
    Cube* cube = grid->cubeAt(0, 0, 0);
    VolumeInterface* upper = cube->interfaceAt(2);
    VolumeInterface* besideUpper = grid->cubeAt(1, 0, 0)->interfaceAt(2);
    upper->addAdjacent(besideUpper, 0);
    VolumeElement* layer = besideUpper->layerElement();
    layer->layerActive = true;
    if (wallSide >= 0) grid->addMembrane(cube, wallSide);
    EXPECT_EQ(cube->noMembraneBetween(layer), wallSide < 0) << wallSide;
    EXPECT_EQ(layer->noMembraneBetween(cube), wallSide < 0) << wallSide;
  }
}

TEST_F(VolumeElementTest, RegionListKeepsOneEntryAndTheOwner) {
  SpatialRegion* cell = grid->createRegion("Cell");
  // With the flag set before the region is added, the element also records it as ownerCell, and
  // removing the region clears that pointer again.
  cell->ownerFlag = true;
  cube->addRegion(cell);
  cube->addRegion(cell);
  EXPECT_EQ(cube->regionList().size(), 1u);
  EXPECT_EQ(cube->ownerCell, cell);
  cell->typeName = "CellType1";
  EXPECT_TRUE(cube->isInRegionNamed("Cell"));
  EXPECT_FALSE(cube->isInRegionNamed("cell"));
  EXPECT_TRUE(cube->isInRegionOfType("CellType1"));
  cube->removeRegion(cell);
  EXPECT_EQ(cube->ownerCell, nullptr);
  EXPECT_FALSE(cube->isInRegion(cell));
}

TEST_F(VolumeElementTest, DistributeContentConservesAmountsAndRespectsRules) {
  VolumeElement* layer = cube->interfaceAt(0)->layerElement();
  layer->setMoleculeComplexConc(net.ligand, 4e-3);
  layer->setMoleculeComplexConc(net.adaptor, 2e-3);
  // The second target's region fixes the adaptor: it gets none, and that share is lost.
  SpatialRegion* fixed = grid->createRegion("Fixed");
  fixed->rules.push_back(std::make_unique<ConcentrationRule>());
  fixed->rules.back()->species = grid->odeSystem()->speciesNode(net.adaptor);
  next->addRegion(fixed);

  VolumeElement* targets[] = {cube, next};
  layer->distributeContent(targets, 2);
  // Computed from the starting value because the layer is already emptied here. Both sides are
  // concentration times volume, so no litre conversion is needed.
  const double ligandAmount = 4e-3 * layer->volume;
  EXPECT_NEAR(cube->getMoleculeComplexConc(net.ligand) * cube->volume, ligandAmount / 2, 1e-12 * ligandAmount);
  EXPECT_NEAR(next->getMoleculeComplexConc(net.ligand) * next->volume, ligandAmount / 2, 1e-12 * ligandAmount);
  // The cube gets half of the adaptor, not the whole: the share that next refuses is not passed on
  // to the other target.
  EXPECT_NEAR(cube->getMoleculeComplexConc(net.adaptor) * cube->volume, 2e-3 * layer->volume / 2, 1e-30);
  EXPECT_EQ(next->getMoleculeComplexConc(net.adaptor), 0.0);
  EXPECT_TRUE(layer->chemistry()->instances.empty()) << "an emptied element is cleared";
  // The ligand's node must have given up its index at the layer's slot too, not just the layer's
  // own list.
  EXPECT_EQ(grid->odeSystem()->speciesNode(net.ligand)->localIndexAt(layer->slot), -1);
}

}  // namespace
}  // namespace Tessura
