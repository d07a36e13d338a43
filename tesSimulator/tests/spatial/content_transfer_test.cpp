/*
 * Checks that moving molecules between membrane elements of different area keeps the amount, which
 * is concentration times area, rather than the concentration. Each test builds a scene with a
 * filled source and four targets, applies one or more moves and reads the concentrations back.
 * Totals over the source and its targets show that nothing is lost or made, while lookups by
 * location code show that moved rows name the target's own surroundings. A row bound to a contact
 * partner has to stay on the source through every kind of move.
 */
#include "modeldb/network/complex_list.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Tessura {
namespace {

// A source on the upper border face of the first of three cubes holds a
// complex on the element (T), one reaching into the inner volume (TY), one
// into the outer layer (TL) and one bound to a contact partner elsewhere
// (TT, not movable). The targets lie on border faces of the other cubes and
// differ in area.
struct TransferScene {
  // The scene keeps a reference to the network and hands the grid a plain pointer to it, so the
  // network has to outlive the scene.
  explicit TransferScene(const test::MembraneNetwork& network) : net(network) {
    grid->setReactionNetwork(net.network.get());
    source = grid->addMembrane(grid->cubeAt(0, 0, 0), 2);
    targets = {grid->addMembrane(grid->cubeAt(1, 0, 0), 2), grid->addMembrane(grid->cubeAt(2, 0, 0), 2),
               grid->addMembrane(grid->cubeAt(1, 0, 0), 3), grid->addMembrane(grid->cubeAt(2, 0, 0), 3)};
    // Two areas are changed so that a move that copies concentrations without scaling them shows
    // up. With a source of 1e-12, the first target halves a concentration that arrives and the
    // second doubles it.
    targets[0]->area = 2e-12;
    targets[1]->area = 0.5e-12;
    source->setMoleculeComplexConc(net.receptor, 3e-9);
    source->setMoleculeComplexConc(net.receptorAdaptor, 2e-9);
    source->setMoleculeComplexConc(net.receptorLigand, 1e-9);
    OdeSystem* ode = grid->odeSystem();
    // The contact-bound row is written straight into its slot because it needs explicit codes: the
    // source's own id and, as partner, the id 9999.
    const int contactSlot = source->chemistry()->findOrAddRow(ode->speciesNode(net.dimer), {source->id, 9999});
    source->chemistry()->concentrations[static_cast<std::size_t>(contactSlot)] = 5e-9;
  }

  std::vector<MembraneElement*> all() const {
    std::vector<MembraneElement*> elements{source};
    elements.insert(elements.end(), targets.begin(), targets.end());
    return elements;
  }

  // Molecules per m^2 x m^2 (mol) of the complex over the source and the targets.
  double amount(MoleculeComplex* complex) const {
    // Concentrations of elements with different areas can't be added directly, so each is weighted
    // by its element's area first.
    double sum = 0.0;
    for (const MembraneElement* e : all()) sum += e->getMoleculeComplexConc(complex) * e->area;
    return sum;
  }

  // The row of a complex placed on the element by its location codes.
  static std::vector<int> placedRow(const MembraneElement* element, const MoleculeComplex* complex) {
    std::vector<int> codes;
    // The codes follow the order of the complex's locations. Location 2 gives the id of the inner
    // volume, 4 that of the outer layer and any other value the element's own id, so the same
    // complex has different codes on source and target.
    for (int location : complex->locations)
      codes.push_back(location == 2 ? element->innerElement->id : location == 4 ? element->outerElement->id : element->id);
    return codes;
  }

  // Slot of the element's row with these codes, -1 when absent.
  int rowSlot(MembraneElement* element, MoleculeComplex* complex, const std::vector<int>& codes) const {
    const MembraneChemistry& chemistry = *element->chemistry();
    const int instance = chemistry.findInstance(grid->odeSystem()->speciesNode(complex));
    if (instance < 0) return -1;
    const MembraneInstance& entry = chemistry.instances[static_cast<std::size_t>(instance)];
    const int row = chemistry.findPositionRow(entry, codes, true);
    // Two steps lead to a concentration: the row is found within the species' instance, then
    // concIndex turns the row number into a slot of the element's concentrations.
    return row < 0 ? -1 : entry.concIndex[static_cast<std::size_t>(row)];
  }

  const test::MembraneNetwork& net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(3);
  // The source and targets are plain pointers to elements made through the grid; the scene doesn't
  // delete them.
  MembraneElement* source = nullptr;
  std::vector<MembraneElement*> targets;
};

class ContentTransferTest : public testing::Test {
 protected:
  // A fresh network is made for each test, but the scenes built in a loop within one test share
  // it.
  test::MembraneNetwork net;
};

using Move = std::function<void(TransferScene&)>;

TEST_F(ContentTransferTest, MovesConserveAmountsAndLeaveContactRowsAlone) {
  ComplexList ligandOnly;
  ligandOnly.push(net.receptorLigand);
  struct Case {
    const char* name;
    Move apply;
    // A factor of 1.0 means that the move alone changes the source. The snapshot case uses 1.5
    // because it adds molecules before it distributes them, and the expected totals have to
    // include these.
    double sourceRaise;  // the source's concentrations are raised by this factor first
  };
  const Case cases[] = {
      {"a fraction to a larger target", [](TransferScene& s) { s.source->transferFraction(s.targets[0], 0.3); }, 1.0},
      {"everything to a smaller target", [](TransferScene& s) { s.source->transferFraction(s.targets[1], 1.0); }, 1.0},
      {"half over three targets",
       [](TransferScene& s) { s.source->distributeFraction(s.targets.data(), 3, 0.5, true); }, 1.0},
      {"one complex only",
       [&ligandOnly](TransferScene& s) { s.source->transferFractionOfComplexes(&ligandOnly, s.targets[0], 0.4); },
       1.0},
      {"the change since a snapshot",
       [](TransferScene& s) {
         std::vector<double>& c = s.source->chemistry()->concentrations;
         // This has to be a copy, since c refers to the live concentrations that the next loop
         // raises. The receptor, for example, goes from 3e-9 to 4.5e-9, and the change to
         // distribute is 1.5e-9.
         const std::vector<double> snapshot = c;
         for (std::size_t i = 0; i < c.size(); ++i)
           if (c[i] != 5e-9) c[i] *= 1.5;  // the contact-bound row stays
         s.source->distributeChange(s.targets.data(), 2, snapshot.data());
       },
       1.5},
  };
  // The order matters: the three movable complexes come first and the contact-bound one last, so
  // the loop that corrects the totals for the raise can stop after three.
  MoleculeComplex* species[] = {net.receptor, net.receptorAdaptor, net.receptorLigand, net.dimer};
  for (const Case& c : cases) {
    // Each case gets its own scene, so no case starts from concentrations that an earlier move has
    // changed.
    TransferScene scene(net);
    std::vector<double> before;
    for (MoleculeComplex* complex : species) before.push_back(scene.amount(complex));
    for (std::size_t i = 0; i < 3; ++i)
      before[i] += (c.sourceRaise - 1.0) * scene.source->getMoleculeComplexConc(species[i]) * scene.source->area;
    // For the first case, 0.3 of the receptor's 3e-9 leaves the source and arrives as 0.45e-9 on
    // twice the area. The total stays 2.1e-9 * 1e-12 + 0.45e-9 * 2e-12 = 3e-21.
    c.apply(scene);
    for (std::size_t i = 0; i < before.size(); ++i)
      EXPECT_NEAR(scene.amount(species[i]), before[i], 1e-12 * before[i]) << c.name << ", species " << i;
    // An exact comparison is right here, because the contact row must not be touched at all, not
    // even scaled by one fraction and restored by another.
    EXPECT_EQ(scene.source->getMoleculeComplexConc(net.dimer), 5e-9) << c.name;
    for (MembraneElement* t : scene.targets) EXPECT_EQ(t->getMoleculeComplexConc(net.dimer), 0.0) << c.name;
    EXPECT_TRUE(scene.source->chemistry()->dirty);
  }
}

TEST_F(ContentTransferTest, OneComplexMovesAndTheOthersStay) {
  TransferScene scene(net);
  ComplexList ligandOnly;
  ligandOnly.push(net.receptorLigand);
  scene.source->transferFractionOfComplexes(&ligandOnly, scene.targets[0], 0.4);
  // Of 1e-9, the fraction 0.4 leaves and 0.6e-9 stays. The receptor isn't on the list, so it keeps
  // its full value and none of it reaches the target.
  EXPECT_DOUBLE_EQ(scene.source->getMoleculeComplexConc(net.receptorLigand), 0.6e-9);
  EXPECT_DOUBLE_EQ(scene.source->getMoleculeComplexConc(net.receptor), 3e-9);
  EXPECT_EQ(scene.targets[0]->getMoleculeComplexConc(net.receptor), 0.0);
}

TEST_F(ContentTransferTest, RowsAreTranslatedToTheTarget) {
  TransferScene scene(net);
  MembraneElement* source = scene.source;
  MembraneElement* t = scene.targets[0];
  source->transferFraction(t, 1.0);
  EXPECT_EQ(source->getMoleculeComplexConc(net.receptor), 0.0);
  // Amounts kept: concentrations scale with source area / target area (1/2).
  auto concentration = [&](MoleculeComplex* complex) {
    const int slot = scene.rowSlot(t, complex, TransferScene::placedRow(t, complex));
    // The value -1 can't be a concentration, so a row missing under the target's codes is told
    // apart from a row that exists but is empty.
    return slot < 0 ? -1.0 : t->chemistry()->concentrations[static_cast<std::size_t>(slot)];
  };
  EXPECT_DOUBLE_EQ(concentration(net.receptor), 1.5e-9);
  EXPECT_DOUBLE_EQ(concentration(net.receptorAdaptor), 1e-9);
  EXPECT_DOUBLE_EQ(concentration(net.receptorLigand), 0.5e-9);
  const std::vector<int> ligandRow = TransferScene::placedRow(t, net.receptorLigand);
  // The lookup above used these same codes, so finding the target's outer element among them shows
  // that the moved row names the target's layer and not the source's.
  EXPECT_NE(std::find(ligandRow.begin(), ligandRow.end(), t->outerElement->id), ligandRow.end());
  EXPECT_TRUE(t->chemistry()->dirty);

  // A second move adds to the rows already there.
  source->setMoleculeComplexConc(net.receptor, 3e-9);
  source->transferFraction(t, 1.0);
  const int instance = t->chemistry()->findInstance(scene.grid->odeSystem()->speciesNode(net.receptor));
  // The receptor must still have a single row: the second move brings another 3e-9 * 1/2 = 1.5e-9,
  // which is added to the 1.5e-9 already there.
  EXPECT_EQ(t->chemistry()->instances[static_cast<std::size_t>(instance)].rowCount(), 1);
  EXPECT_DOUBLE_EQ(t->getMoleculeComplexConc(net.receptor), 3e-9);
}

TEST_F(ContentTransferTest, EqualTargetsGetAQuarterEach) {
  TransferScene scene(net);
  // Equal areas replace the scene's different ones, so a quarter of the amount is also a quarter
  // of the concentration: 3e-9 / 4 = 0.75e-9.
  for (MembraneElement* t : scene.targets) t->area = scene.source->area;
  scene.source->distributeFraction(scene.targets.data(), 4, 1.0, true);
  for (MembraneElement* t : scene.targets) {
    EXPECT_DOUBLE_EQ(t->getMoleculeComplexConc(net.receptor), 0.75e-9);
    EXPECT_DOUBLE_EQ(t->getMoleculeComplexConc(net.receptorLigand), 0.25e-9);
  }
  EXPECT_EQ(scene.source->getMoleculeComplexConc(net.receptorAdaptor), 0.0);
}

}  // namespace
}  // namespace Tessura
