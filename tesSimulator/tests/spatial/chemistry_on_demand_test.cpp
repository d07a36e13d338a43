// An element gets its chemistry when something first needs it. Until then it
// reads as an element with an empty chemistry, and the chemistry it gets
// later starts from the state an empty one would have reached.
#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Tessura {
namespace {

using test::MembraneNetwork;
using test::rowOfCubes;
using test::TestGrid;

TEST(ChemistryOnDemandTest, AGridMakesNoChemistry) {
  CubicGrid grid(1e-6, 3, 2, 2);
  for (const auto& element : grid.volumeElements()) EXPECT_EQ(element->existingChemistry(), nullptr);
  for (const VolumeElement* layer : grid.layerElements()) EXPECT_EQ(layer->existingChemistry(), nullptr);
  // Asking for it makes it.
  VolumeElement* layer = grid.layerElements().front();
  VolumeChemistry* made = layer->chemistry();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(layer->existingChemistry(), made);
  EXPECT_EQ(made->owner, layer);
  EXPECT_EQ(layer->chemistry(), made) << "made once";
}

class ElementWithoutChemistryTest : public testing::Test {
 protected:
  void SetUp() override { grid->setReactionNetwork(net.network.get()); }

  // Every text and query of `bare` (no chemistry) and of `twin` (an empty
  // chemistry made on purpose) is the same; reading makes nothing.
  void expectReadsAsEmpty(VolumeElement* bare, VolumeElement* twin) {
    ASSERT_EQ(bare->existingChemistry(), nullptr);
    twin->chemistry();
    // What follows the position header.
    const auto report = [](const QString& text) { return text.mid(text.indexOf(QStringLiteral(")\n")) + 2); };
    for (const QString& pattern : {QString(), QStringLiteral("L")}) {
      std::unique_ptr<QString> bareText(bare->getInfoText(pattern));
      std::unique_ptr<QString> twinText(twin->getInfoText(pattern));
      EXPECT_EQ(report(*bareText), report(*twinText));
      EXPECT_FALSE(bareText->contains(QStringLiteral("No biochemistry defined."))) << "an element always has one";
    }
    std::unique_ptr<QString> bareReactions(bare->getReactionInfoText());
    std::unique_ptr<QString> twinReactions(twin->getReactionInfoText());
    EXPECT_EQ(report(*bareReactions), report(*twinReactions));
    EXPECT_TRUE(report(*bareReactions).startsWith(QStringLiteral("\n\n****"))) << report(*bareReactions).toStdString();
    EXPECT_EQ(bare->getMoleculeComplexConc(net.ligand), 0.0);
    EXPECT_EQ(bare->getMoleculeComplexAmount(net.ligand), 0.0);
    EXPECT_EQ(bare->getPatternConc("L"), 0.0);
    EXPECT_EQ(bare->getMoleculeConc("L"), 0.0);
    EXPECT_EQ(bare->getComplexesWithMoleculeConc("L"), 0.0);
    EXPECT_EQ(bare->existingChemistry(), nullptr) << "reading makes no chemistry";
  }

  MembraneNetwork net;
  std::unique_ptr<TestGrid> grid = rowOfCubes(2);
  Cube* cube = grid->cubeAt(0, 0, 0);
  Cube* next = grid->cubeAt(1, 0, 0);
  VolumeElement* layer = cube->interfaceAt(1)->layerElement();
  VolumeElement* otherLayer = next->interfaceAt(0)->layerElement();
};

TEST_F(ElementWithoutChemistryTest, ReadsAsAnEmptyChemistry) {
  {
    SCOPED_TRACE("cube");
    expectReadsAsEmpty(cube, next);
  }
  {
    SCOPED_TRACE("layer element");
    expectReadsAsEmpty(layer, otherLayer);
  }
}

// The changed flag an element keeps for its chemistry is the one an empty
// chemistry made at the start would carry by then.
TEST_F(ElementWithoutChemistryTest, TheChemistryMadeLaterCarriesTheChangedFlag) {
  struct Case {
    const char* name;
    std::function<void(VolumeElement&, VolumeElement&)> before;
    bool dirty;
  };
  const Case cases[] = {
      {"nothing happened", [](VolumeElement&, VolumeElement&) {}, false},
      {"marked changed", [](VolumeElement& e, VolumeElement&) { e.markChemistryChanged(); }, true},
      {"linked to a neighbour", [](VolumeElement& e, VolumeElement& o) { e.addNeighbour(&o, 1e-12); }, true},
      {"marked, then cleared",
       [](VolumeElement& e, VolumeElement&) {
         e.markChemistryChanged();
         e.clearChemistry();
       },
       false},
      {"marked, then its (missing) content handed on",
       [](VolumeElement& e, VolumeElement& o) {
         e.markChemistryChanged();
         VolumeElement* target = &o;
         e.distributeContent(&target, 1);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VolumeElement* bare = grid->addVolumeElement(1e-18, 0.0, 0.0, 0.0);
    VolumeElement* twin = grid->addVolumeElement(1e-18, 1e-6, 0.0, 0.0);
    VolumeElement* other = grid->addVolumeElement(1e-18, 2e-6, 0.0, 0.0);
    twin->chemistry();
    c.before(*bare, *other);
    c.before(*twin, *other);
    EXPECT_EQ(bare->existingChemistry(), nullptr) << "the case needs no chemistry";
    EXPECT_EQ(other->existingChemistry(), nullptr) << "handing on nothing makes no target chemistry";
    EXPECT_EQ(bare->chemistry()->dirty, c.dirty);
    EXPECT_EQ(twin->chemistry()->dirty, c.dirty);
  }
}

TEST_F(ElementWithoutChemistryTest, ASpeciesMakesTheChemistryAndUnlinkingABareNeighbourMakesNone) {
  cube->setMoleculeComplexConc(net.ligand, 1e-6);
  ASSERT_NE(cube->existingChemistry(), nullptr);
  EXPECT_EQ(cube->getMoleculeComplexConc(net.ligand), 1e-6);
  EXPECT_TRUE(cube->existingChemistry()->dirty);

  VolumeElement* plain = grid->addVolumeElement(1e-18, 3e-6, 0.0, 0.0);
  cube->addNeighbour(plain, 1e-12);
  cube->removeNeighbour(plain);
  EXPECT_EQ(plain->existingChemistry(), nullptr);
  EXPECT_EQ(cube->getMoleculeComplexConc(net.ligand), 1e-6);
}

// Species spread from a cube into the cubes next to it, never into the
// inactive layer elements it is linked to: those stay without chemistry,
// also when a later round keeps the list.
TEST(ChemistryOnDemandTest, DiffusionLeavesInactiveLayerElementsWithoutChemistry) {
  MembraneNetwork net;
  CubicGrid grid(1e-6, 3, 3, 3);
  grid.setReactionNetwork(net.network.get());
  Cube* middle = grid.getCube(1, 1, 1);
  middle->setMoleculeComplexConc(net.ligand, 1e-6);
  ASSERT_GT(net.ligand->diffusionCoefficient, 0.0);
  int changed = 0;
  for (int round = 0; round < 2; ++round) middle->chemistry()->buildDiffusionTerms(&changed, VolumeChemistry::newBuildRound());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(middle->chemistry()->terms(VolumeList::Diffusion).count(), 6) << "one term per face neighbour";
  for (const VolumeNeighbour& link : middle->neighbourList()) {
    if (link.other->isLayerElement)
      EXPECT_EQ(link.other->existingChemistry(), nullptr);
    else
      EXPECT_NE(link.other->existingChemistry(), nullptr) << "a cube next to it gained the species";
  }
  int made = 0;
  for (const VolumeElement* layer : grid.layerElements()) made += layer->existingChemistry() != nullptr ? 1 : 0;
  EXPECT_EQ(made, 0);
}

}  // namespace
}  // namespace Tessura
