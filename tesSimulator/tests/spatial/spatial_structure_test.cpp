/*
 * Tests the bookkeeping of SpatialStructure and its regions on short rows of cubes: ids and slots,
 * membranes placed on and taken off faces, layer elements, region membership and lateral links.
 * Adding a membrane changes the face, the cubes' neighbour lists and the outer volume of its
 * contact partner, and removing it has to undo these changes. The reaction network, where a test
 * needs one, is set before membranes are added, so that their contents and chemistry can be
 * followed. RegionTest adds a fixed set of regions between which cubes are moved.
 */
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace Tessura {
namespace {

using test::rowOfCubes;

// Gathers the slots of the three placeholders and of the volume, layer and membrane elements,
// which share one numbering. Once sorted, a dense numbering has slots[i] == i, so a gap and a
// duplicate both show.
std::vector<int> allSlots(const SpatialStructure& s) {
  std::vector<int> slots{s.placeholderVolume(0)->slot, s.placeholderVolume(1)->slot, s.placeholderMembrane()->slot};
  for (const auto& e : s.volumeElements()) slots.push_back(e->slot);
  for (const VolumeElement* e : s.layerElements()) slots.push_back(e->slot);
  for (const MembraneElement* e : s.membraneElements()) slots.push_back(e->slot);
  std::sort(slots.begin(), slots.end());
  return slots;
}

TEST(SpatialStructureTest, IdsAreUniqueAndSlotsDense) {
  test::MembraneNetwork net;
  auto grid = rowOfCubes(2);
  grid->setReactionNetwork(net.network.get());
  grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
  grid->addMembrane(grid->cubeAt(1, 0, 0), 2);
  const std::vector<int> slots = allSlots(*grid);
  for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], static_cast<int>(i));
  // The placeholders' ids 0, 1 and 2 are entered first, so an element that reuses one of them
  // leaves the set smaller. Here 3 + 2 cubes + 11 layers + 2 membranes make 18.
  std::set<int> ids{0, 1, 2};
  for (const auto& e : grid->volumeElements()) ids.insert(e->id);
  for (const VolumeElement* e : grid->layerElements()) ids.insert(e->id);
  for (const MembraneElement* e : grid->membraneElements()) ids.insert(e->id);
  EXPECT_EQ(ids.size(), slots.size());
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(grid->placeholderMembrane()->innerElement, grid->placeholderVolume(0));
  EXPECT_EQ(grid->placeholderMembrane()->outerElement, grid->placeholderVolume(1));
  // Two cubes, eleven faces: one interface (and layer element) per face.
  EXPECT_EQ(grid->interfaces().size(), 11u);
  EXPECT_EQ(grid->layerElements().size(), 11u);
}

TEST(SpatialStructureTest, BorderMembraneUsesTheLayerAsOuterVolume) {
  auto grid = rowOfCubes(1);
  Cube* cube = grid->cubeAt(0, 0, 0);
  VolumeInterface* face = cube->interfaceAt(3);
  // The only cube has no neighbour on this side, so the face's layer element has to serve as the
  // outer volume and becomes active.
  MembraneElement* element = grid->addMembrane(cube, 3);
  EXPECT_EQ(element->innerElement, cube);
  EXPECT_EQ(element->outerElement, face->layerElement());
  EXPECT_TRUE(face->layerElement()->layerActive);
  EXPECT_EQ(face->side1Membrane, element);
  // The face's normal points into the cube: the corners are walked backwards.
  EXPECT_EQ(element->polygon.corners[0].gridPoint, face->cornerPoints[1]);
  EXPECT_EQ(element->polygon.corners[1].gridPoint, face->cornerPoints[0]);
  EXPECT_EQ(element->polygon.corners[2].gridPoint, face->cornerPoints[3]);
  // Removal has to clear the layer's active flag, the face's pointer, the cube's entry and the
  // structure's list; a pointer left behind would lead to a removed element.
  grid->removeMembraneElement(element, face);
  EXPECT_FALSE(face->layerElement()->layerActive);
  EXPECT_EQ(face->side1Membrane, nullptr);
  EXPECT_EQ(cube->membraneElementAt(3), nullptr);
  EXPECT_TRUE(grid->membraneElements().empty());
}

TEST(SpatialStructureTest, ContactPairSharesTheLayerAndHandsItsContentBack) {
  test::MembraneNetwork net;
  auto grid = rowOfCubes(2);
  grid->setReactionNetwork(net.network.get());
  Cube* a = grid->cubeAt(0, 0, 0);
  Cube* b = grid->cubeAt(1, 0, 0);
  VolumeInterface* face = a->interfaceAt(0);
  VolumeElement* layer = face->layerElement();
  EXPECT_EQ(a->neighbourList().size(), 1u);

  MembraneElement* first = grid->addMembrane(a, 0);
  EXPECT_EQ(first->outerElement, b);
  EXPECT_TRUE(a->neighbourList().empty()) << "no diffusion through a membrane";
  first->setMoleculeComplexConc(net.receptorLigand, 1e-9);  // L sits in b

  // With a membrane on both sides of the face, neither cube can be the other membrane's outer
  // volume any more. Both elements switch to the layer between them.
  MembraneElement* second = grid->addMembrane(b, 1);
  EXPECT_TRUE(first->hasContactPartner(second));
  EXPECT_TRUE(second->hasContactPartner(first));
  EXPECT_EQ(first->outerElement, layer);
  EXPECT_EQ(second->outerElement, layer);
  EXPECT_TRUE(layer->layerActive);
  // A reference, not a copy: the later check after the removal sees the row as it is then. The row
  // holds element ids, which is what holds searches for.
  const std::vector<int>& row = first->chemistry()->instances[0].positionRows[0];
  auto holds = [&row](const VolumeElement* e) { return std::find(row.begin(), row.end(), e->id) != row.end(); };
  EXPECT_TRUE(holds(layer)) << "the ligand moved with the outer volume";

  layer->setMoleculeComplexConc(net.ligand, 2e-3);
  // The amount, concentration times volume, is what must be preserved, since the layer and the
  // cube need not have the same volume.
  const double amount = 2e-3 * layer->volume;
  grid->removeMembraneElement(second, face);
  // Removing the side-2 element: the layer empties into its volume (b),
  // which becomes the survivor's outer element again.
  EXPECT_NEAR(b->getMoleculeComplexConc(net.ligand) * b->volume, amount, 1e-12 * amount);
  EXPECT_EQ(layer->getMoleculeComplexConc(net.ligand), 0.0);
  EXPECT_EQ(first->outerElement, b);
  EXPECT_TRUE(holds(b));
  EXPECT_TRUE(first->contactPartners.empty());
  EXPECT_FALSE(layer->layerActive);
  EXPECT_TRUE(a->neighbourList().empty()) << "the membrane that stays still separates the cubes";

  // Diffusion between the cubes comes back only when the last membrane on the face is gone. The
  // coupling is face area over distance, 1e-12 / 1e-6 = 1e-6.
  grid->removeMembraneElement(first, face);
  EXPECT_EQ(a->neighbourList().size(), 1u);
  EXPECT_EQ(a->neighbourList()[0].other, b);
  EXPECT_DOUBLE_EQ(a->neighbourList()[0].coupling, 1e-12 / 1e-6);
}

TEST(SpatialStructureTest, RemovalKeepsSlotsDense) {
  test::MembraneNetwork net;
  auto grid = rowOfCubes(1);
  grid->setReactionNetwork(net.network.get());
  Cube* cube = grid->cubeAt(0, 0, 0);
  MembraneElement* first = grid->addMembrane(cube, 2);
  MembraneElement* last = grid->addMembrane(cube, 3);
  last->setMoleculeComplexConc(net.receptor, 1e-9);
  const SpeciesNode* node = grid->odeSystem()->speciesNode(net.receptor);
  const int firstSlot = first->slot;
  const int tableSize = static_cast<int>(node->localIndex.size());
  // Makes sure that the first element is not the one in the last slot, so removing it really
  // forces a move.
  ASSERT_EQ(last->slot, tableSize - 1);

  // With 3 placeholders, 1 cube and 6 layers the two membranes have slots 10 and 11. Removing the
  // first moves the other from 11 to 10, and its table entry and concentration have to move along.
  grid->removeMembraneElement(first, cube->interfaceAt(2));
  EXPECT_EQ(last->slot, firstSlot) << "the last element moves into the freed slot";
  EXPECT_EQ(node->localIndexAt(firstSlot), 0);
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), tableSize - 1);
  EXPECT_DOUBLE_EQ(last->getMoleculeComplexConc(net.receptor), 1e-9);

  // This element already has the last slot, so nothing moves and the table just gets shorter.
  grid->removeMembraneElement(last, cube->interfaceAt(3));
  EXPECT_EQ(static_cast<int>(node->localIndex.size()), tableSize - 2) << "the last slot is released";
  const std::vector<int> slots = allSlots(*grid);
  EXPECT_EQ(slots.back(), static_cast<int>(slots.size()) - 1);
}

// Ignores the element, so a cube's concentration shows directly which region's rule was applied to
// it.
double constantValue(const VolumeElement*, const ConcentrationRule* rule) { return rule->value1; }

// Three cubes in a row, a region of all of them, an empty cell and the space around it. The cell
// is empty when the complement is made, so the outer region starts with all three cubes.
class RegionTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    whole = grid->createRegion("Whole Structure");
    for (const auto& e : grid->volumeElements()) whole->addVolumeElement(e.get());
    cell = grid->createRegion("Cell1");
    // The list of excluded regions has no length and must end with null.
    SpatialRegion* excluded[] = {cell, nullptr};
    extra = grid->createComplementRegion("ExtraCellular", excluded);
    cell->outerRegion = extra;
    cell->receivingRegion = extra;
    // The tests expect a cube added to the cell to name it as its ownerCell. The outer region does
    // not get the flag, and a cube returned to it has no owner.
    cell->ownerFlag = true;
  }

  void addRule(SpatialRegion* region, MoleculeComplex* complex, double value) {
    // A species is registered once; a second rule for the same complex, in another region, uses
    // the existing node.
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, true);
    region->rules.push_back(std::make_unique<ConcentrationRule>());
    region->rules.back()->species = grid->odeSystem()->speciesNode(complex);
    region->rules.back()->valueAt = constantValue;
    region->rules.back()->value1 = value;
  }

  // Declared before the grid and so destroyed after it, because the grid holds a raw pointer to
  // this network.
  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = rowOfCubes(3);
  SpatialRegion* whole = nullptr;
  SpatialRegion* cell = nullptr;
  SpatialRegion* extra = nullptr;
};

TEST_F(RegionTest, ComplementOfNothingExcludedKeepsTheOrder) {
  // Just the end marker: nothing is excluded, so the copy has to list the same cubes in the same
  // order.
  SpatialRegion* none[] = {nullptr};
  SpatialRegion* copy = whole->createComplementRegion("Copy", none);
  EXPECT_EQ(copy->volumeElements, whole->volumeElements);
  EXPECT_DOUBLE_EQ(copy->getVolume(), 3e-18);
  EXPECT_EQ(extra->volumeElements.size(), 3u);
  // The layer elements belong to the outer region as well, though they are not among its three
  // volume elements.
  for (const VolumeElement* layer : grid->layerElements()) EXPECT_TRUE(layer->isInRegion(extra));
}

TEST_F(RegionTest, BorrowedLayerElementsSurviveLaterGrowth) {
  const int borrowed = extra->borrowedLayerElementCount();
  ASSERT_EQ(borrowed, static_cast<int>(grid->layerElements().size()));
  std::vector<VolumeElement*> before;
  for (int i = 0; i < borrowed; ++i) before.push_back(extra->borrowedLayerElement(i));
  // More interfaces: the structure's layer list grows (and may move).
  Cube* far = grid->addCube(5, 0, 0);
  // The new cube does not touch the row, which ends at x = 2, so its six sides all need new faces,
  // each with a layer element. The count and pointers the region borrowed earlier must not change.
  for (int side = 0; side < kCubeSides; ++side) grid->addFace(far, side);
  EXPECT_EQ(extra->borrowedLayerElementCount(), borrowed);
  for (int i = 0; i < borrowed; ++i) EXPECT_EQ(extra->borrowedLayerElement(i), before[static_cast<std::size_t>(i)]);
}

TEST_F(RegionTest, CubesMoveBetweenCellAndOuterRegionWithRuleValues) {
  addRule(cell, net.ligand, 5e-6);
  addRule(extra, net.ligand, 1e-6);
  Cube* cube = grid->cubeAt(1, 0, 0);
  // The membrane is on the cube before the cube joins the cell, so the cell has to pick it up
  // together with the cube and drop it again later.
  MembraneElement* wall = grid->addMembrane(cube, 2);

  // One call does the whole move: the cube leaves the outer region, gets its new owner and takes
  // the concentration from the cell's rule.
  cell->addVolumeElement(cube);
  EXPECT_TRUE(cube->isInRegion(cell));
  EXPECT_FALSE(cube->isInRegion(extra));
  EXPECT_EQ(cube->ownerCell, cell);
  EXPECT_EQ(extra->volumeElements.size(), 2u);
  EXPECT_DOUBLE_EQ(cube->getMoleculeComplexConc(net.ligand), 5e-6);
  EXPECT_EQ(cell->membraneElements, std::vector<MembraneElement*>{wall});

  cell->removeVolumeElement(cube);
  EXPECT_TRUE(cube->isInRegion(extra));
  EXPECT_EQ(cube->ownerCell, nullptr);
  EXPECT_DOUBLE_EQ(cube->getMoleculeComplexConc(net.ligand), 1e-6);
  EXPECT_TRUE(cell->membraneElements.empty());
  // The comparison with zero leaves practically no tolerance, so the volume subtracted must be
  // exactly the one that was added.
  EXPECT_DOUBLE_EQ(cell->getVolume(), 0.0);
}

TEST_F(RegionTest, DuplicatesArePrintedOnceAndChangeNothing) {
  Cube* cube = grid->cubeAt(0, 0, 0);
  MembraneElement* element = grid->addMembrane(cube, 2);
  // This also lists the cube's membrane element in the cell, which is why the direct call in the
  // second case below is already a duplicate.
  cell->addVolumeElement(cube);
  SpatialRegion* child = grid->createRegion("Cell1_Nucleus");
  cell->addChildRegion(child);
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  const Case cases[] = {
      {[&] { cell->addVolumeElement(cube); }, "attempt to add already listed volume element to spatial region."},
      {[&] { cell->addMembraneElement(element); }, "attempt to add already listed membrane element to spatial region."},
      {[&] { cell->addChildRegion(child); }, "attempt to add already listed ChildRegion to spatial region."},
  };
  for (const Case& c : cases) {
    tes::test::DiagnosticCapture said;
    c.call();
    EXPECT_EQ(said.lines(), QStringList{QString::fromStdString(c.line)});
  }
  EXPECT_EQ(cell->volumeElements.size(), 1u);
  // The refused call must not add the cube's volume a second time.
  EXPECT_DOUBLE_EQ(cell->getVolume(), 1e-18);
  EXPECT_EQ(cell->membraneElements.size(), 1u);
  EXPECT_EQ(cell->childRegions.size(), 1u);
}

TEST(LateralLinksTest, CountsAgreeOverStructureRegionsAndCubes) {
  auto grid = rowOfCubes(2);
  Cube* a = grid->cubeAt(0, 0, 0);
  Cube* b = grid->cubeAt(1, 0, 0);
  MembraneElement* top1 = grid->addMembrane(a, 2);
  MembraneElement* top2 = grid->addMembrane(b, 2);
  SpatialRegion* cell = grid->createRegion("Cell1");
  cell->addVolumeElement(a);
  cell->addVolumeElement(b);
  grid->linkLateralNeighbours(top1, top2, 1e-6, 1e-6);
  // The link is entered in both elements, so one pair counts as 2. The count must come out the
  // same for the structure, its regions and the cubes.
  EXPECT_EQ(grid->verifyLateralLinks(), 2);
  // The two elements share one edge, which is edge 1 of the first and edge 3 of the second; the
  // partner's entry has them the other way round.
  EXPECT_EQ(top1->lateralNeighbours[0].ownEdge, 1);
  EXPECT_EQ(top1->lateralNeighbours[0].partnerEdge, 3);
  EXPECT_EQ(top2->lateralNeighbours[0].ownEdge, 3);
  // The region now misses one end of the link while the structure still has both. The counts
  // differ, and the result is -1.
  cell->removeMembraneElement(top2);
  EXPECT_EQ(grid->verifyLateralLinks(), -1);
  // Unlinking clears both ends, so the counts agree at 0 even though the second element is still
  // not in the region.
  grid->unlinkLateralNeighbours(top1, top2);
  EXPECT_EQ(grid->verifyLateralLinks(), 0);
}

}  // namespace
}  // namespace Tessura
