// A membrane element gets its chemistry when something first needs it. Until
// then it reads as an element with an empty chemistry, and the chemistry it
// gets later starts from the state an empty one would have reached.
#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Tessura {
namespace {

using test::MembraneNetwork;
using test::rowOfCubes;
using test::TestGrid;

// Each test starts with a fresh row of three cubes whose grid knows the receptor network. The
// network is declared before the grid and so destroyed after it, which keeps it alive as long as
// the grid that was given a raw pointer to it.
class MembraneWithoutChemistryTest : public testing::Test {
 protected:
  void SetUp() override { grid->setReactionNetwork(net.network.get()); }

  MembraneElement* membrane(int cube, int side) { return grid->addMembrane(grid->cubeAt(cube, 0, 0), side); }

  MembraneNetwork net;
  std::unique_ptr<TestGrid> grid = rowOfCubes(3);
};

TEST_F(MembraneWithoutChemistryTest, AMembraneElementMakesNoChemistryUntilAsked) {
  MembraneElement* element = membrane(0, 2);
  EXPECT_EQ(element->existingChemistry(), nullptr);
  // Built directly, with no grid or network behind it, so this checks the constructor alone.
  MembraneElement placeholder(7, 1e-12);
  EXPECT_EQ(placeholder.existingChemistry(), nullptr);

  // chemistry() makes the object on its first call, while existingChemistry() only looks. The null
  // check above therefore has to come before this call.
  MembraneChemistry* made = element->chemistry();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(element->existingChemistry(), made);
  EXPECT_EQ(made->owner, element);
  EXPECT_EQ(element->chemistry(), made) << "made once";
  EXPECT_FALSE(made->dirty);
}

TEST_F(MembraneWithoutChemistryTest, ReadsAsAnEmptyChemistry) {
  MembraneElement* bare = membrane(0, 2);
  // The twin gets its chemistry at once and serves as the reference. Comparing with it, not with
  // fixed texts or numbers, keeps the test valid when the wording for an empty chemistry changes.
  MembraneElement* twin = membrane(1, 2);
  twin->chemistry();
  for (const QString& pattern : {QString(), QStringLiteral("T")}) {
    // The caller owns the returned string, so each one goes straight into a unique_ptr.
    std::unique_ptr<QString> bareText(bare->getInfoText(pattern));
    std::unique_ptr<QString> twinText(twin->getInfoText(pattern));
    EXPECT_EQ(*bareText, *twinText);
    EXPECT_FALSE(bareText->contains(QStringLiteral("No biochemistry defined."))) << "an element always has one";
  }
  std::unique_ptr<QString> bareReactions(bare->getReactionInfoText());
  std::unique_ptr<QString> twinReactions(twin->getReactionInfoText());
  EXPECT_EQ(*bareReactions, *twinReactions);

  // Every query of the bare element answers as the twin's empty chemistry.
  const std::function<double(MembraneElement*)> queries[] = {
      [&](MembraneElement* e) { return e->getMoleculeComplexConc(net.receptor); },
      [&](MembraneElement* e) { return e->getMoleculeComplexAmount(net.receptor); },
      [](MembraneElement* e) { return e->getPatternConc("T"); },
      [](MembraneElement* e) { return e->getMoleculeConc("T"); },
      [](MembraneElement* e) { return e->getLocalMoleculeConc("T"); },
      [](MembraneElement* e) { return e->getComplexesWithMoleculeConc("T"); },
      [](MembraneElement* e) { return e->getBoundSiteConc("T", 0, 0); },
      [](MembraneElement* e) { return e->getBondConc("T", "L", 0, 0, 0, 0); },
  };
  for (const auto& query : queries) EXPECT_EQ(query(bare), query(twin));
  // Checked last, so that it covers the info texts, the reaction text and the eight numeric
  // queries together.
  EXPECT_EQ(bare->existingChemistry(), nullptr) << "reading makes no chemistry";
}

// The changed flag an element keeps for its chemistry is the one an empty
// chemistry made at the start would carry by then.
TEST_F(MembraneWithoutChemistryTest, TheChemistryMadeLaterCarriesTheChangedFlag) {
  // The step in before runs on the element under test with a second element as partner, and dirty
  // is the flag expected afterwards. A step may not need a chemistry itself, since the loop checks
  // that the bare element still has none.
  struct Case {
    const char* name;
    std::function<void(MembraneElement&, MembraneElement&)> before;
    bool dirty;
  };
  const Case cases[] = {
      {"nothing happened", [](MembraneElement&, MembraneElement&) {}, false},
      {"marked changed", [](MembraneElement& e, MembraneElement&) { e.markChemistryChanged(); }, true},
      {"given a lateral neighbour",
       [](MembraneElement& e, MembraneElement& o) { e.addLateralNeighbour(&o, 1e-6, 1e-6, -1, -1); }, true},
      {"given a contact partner", [](MembraneElement& e, MembraneElement& o) { e.addContact(&o, 1e-8); }, true},
      {"marked, then cleared",
       [](MembraneElement& e, MembraneElement&) {
         e.markChemistryChanged();
         // Clearing also takes back the mark set just before, so a chemistry made afterwards
         // starts unchanged.
         e.clearChemistry();
       },
       false},
      {"its (missing) content handed on", [](MembraneElement& e, MembraneElement& o) { e.transferFraction(&o, 0.5); },
       true},
      {"its (missing) change handed on",
       [](MembraneElement& e, MembraneElement& o) {
         MembraneElement* target = &o;
         e.distributeChange(&target, 1, nullptr);
       },
       true},
  };
  // Each case on fresh elements, one per face of the row of cubes.
  std::unique_ptr<TestGrid> row = rowOfCubes(4);
  // Hands out faces in order, six per cube: face 20 is side 2 of cube 3. Seven cases with three
  // elements each use 21 of the 24 faces, so an eighth case still fits and a ninth needs a longer
  // row.
  int face = 0;
  auto fresh = [&] {
    const int at = face++;
    return row->addMembrane(row->cubeAt(at / 6, 0, 0), at % 6);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MembraneElement* bare = fresh();
    MembraneElement* twin = fresh();
    MembraneElement* other = fresh();
    // The twin needs its chemistry before the step runs, so that the step acts on a real empty
    // chemistry there and on the kept flag in the bare element.
    twin->chemistry();
    c.before(*bare, *other);
    c.before(*twin, *other);
    EXPECT_EQ(bare->existingChemistry(), nullptr) << "the case needs no chemistry";
    // The kept flag is read before the next line calls chemistry(), which makes the object and
    // hands the flag over to it.
    EXPECT_EQ(bare->isChemistryMarkedChanged(), c.dirty);
    EXPECT_EQ(bare->chemistry()->dirty, c.dirty);
    EXPECT_EQ(twin->chemistry()->dirty, c.dirty);
  }
}

TEST_F(MembraneWithoutChemistryTest, ASpeciesMakesTheChemistryAndUnlinkingABareNeighbourMakesNone) {
  MembraneElement* element = membrane(0, 2);
  MembraneElement* plain = membrane(1, 2);
  element->addLateralNeighbour(plain, 1e-6, 1e-6, -1, -1);
  // An empty optional means the value was set; the test stops here otherwise, as the later checks
  // build on it.
  ASSERT_FALSE(element->setMoleculeComplexConc(net.receptor, 1e-9).has_value());
  ASSERT_NE(element->existingChemistry(), nullptr);
  EXPECT_TRUE(element->existingChemistry()->dirty) << "the kept mark and the new value both mark it";
  EXPECT_EQ(element->getMoleculeComplexConc(net.receptor), 1e-9);

  // Unlinking must neither make a chemistry for the plain neighbour nor disturb the receptor value
  // of the element that has one.
  element->removeLateralNeighbour(plain);
  EXPECT_EQ(plain->existingChemistry(), nullptr);
  EXPECT_EQ(element->getMoleculeComplexConc(net.receptor), 1e-9);

  // Handing content on makes the target's chemistry, as it gains a species.
  element->transferFraction(plain, 0.25);
  ASSERT_NE(plain->existingChemistry(), nullptr);
  // The target held nothing before, so its whole value is the share handed on: 0.25 x 1e-9.
  EXPECT_DOUBLE_EQ(plain->getMoleculeComplexConc(net.receptor), 0.25e-9);
}

TEST_F(MembraneWithoutChemistryTest, AnEmptyChemistryIsReleasedOnlyWhenItHoldsNothing) {
  MembraneElement* element = membrane(0, 2);
  element->chemistry()->setDirty();
  element->releaseEmptyChemistry();
  EXPECT_NE(element->existingChemistry(), nullptr) << "a marked chemistry is kept";
  // The flag is taken back by hand, which leaves an unmarked chemistry without species, the one
  // state in which release drops it.
  element->existingChemistry()->dirty = false;
  element->releaseEmptyChemistry();
  EXPECT_EQ(element->existingChemistry(), nullptr);
  EXPECT_FALSE(element->isChemistryMarkedChanged());

  // Setting zero still enters the receptor as a species. The flag is cleared again below, so the
  // species is the only reason left to keep the chemistry.
  ASSERT_FALSE(element->setMoleculeComplexConc(net.receptor, 0.0).has_value());
  element->existingChemistry()->dirty = false;
  element->releaseEmptyChemistry();
  EXPECT_NE(element->existingChemistry(), nullptr) << "a species (even at zero) is kept";
}

}  // namespace
}  // namespace Tessura
