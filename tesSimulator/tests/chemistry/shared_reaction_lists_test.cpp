// Like cubes share one copy of their plain reaction lists. Every sharer must
// read exactly the lists it would have built alone, also after one of them
// changes: a species it alone gains, a rule that holds one of its species,
// a write to one of its lists, or its chemistry cleared.

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/shared_reaction_lists.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace Tessura {
namespace {

constexpr VolumeList kReactionLists[] = {VolumeList::Transform, VolumeList::HeldTransform, VolumeList::Decay,
                                         VolumeList::HeldDecay,  VolumeList::Binding,       VolumeList::HeldBinding};

// Every field of every entry of the reaction lists, in list order.
using Entry = std::tuple<int, std::vector<int>, std::vector<double>, double, const void*>;

std::vector<Entry> entriesOf(const VolumeChemistry& chemistry) {
  std::vector<Entry> entries;
  for (VolumeList list : kReactionLists)
    for (const Term& term : chemistry.terms(list).entries())
      entries.emplace_back(static_cast<int>(list), std::vector<int>(term.index.begin(), term.index.end()),
                           std::vector<double>(term.factor.begin(), term.factor.end()), term.rate, term.rule);
  return entries;
}

int totalEntries(const VolumeChemistry& chemistry) {
  int total = 0;
  for (int l = 0; l < kVolumeListCount; ++l) total += chemistry.terms(static_cast<VolumeList>(l)).count();
  return total;
}

class SharedReactionListsTest : public testing::Test {
 public:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    for (int i = 0; i < 3; ++i) cubes.push_back(grid->cubeAt(i, 0, 0));
    liveBefore = SharedReactionLists::liveCount();
  }
  void TearDown() override { SharedReactionLists::setSharing(true); }

  VolumeChemistry& chem(int i) { return *cubes[static_cast<std::size_t>(i)]->chemistry(); }
  // Reading: write access would give the chemistry its own copy.
  const VolumeChemistry& reads(int i) { return chem(i); }
  OdeSystem& ode() { return *grid->odeSystem(); }
  // The lists of chemistry i as it builds them without sharing, which
  // leaves it with its own lists.
  std::vector<Entry> builtAlone(int i) {
    SharedReactionLists::setSharing(false);
    chem(i).buildReactionTerms();
    SharedReactionLists::setSharing(true);
    EXPECT_FALSE(chem(i).sharesTerms(VolumeList::Decay));
    EXPECT_EQ(chem(i).termCount, totalEntries(chem(i)));
    return entriesOf(chem(i));
  }
  // All three cubes hold TL, as the like cubes of a region do.
  void fillAlike() {
    for (Cube* cube : cubes) cube->setMoleculeComplexConc(net.receptorLigand, 1.0);
    for (int i = 0; i < 3; ++i) chem(i).buildReactionTerms();
  }
  void hold(Cube* cube, MoleculeComplex* complex) {
    if (ode().speciesNode(complex) == nullptr) ode().addSpeciesNode(complex, true);
    SpatialRegion* region = grid->createRegion(QStringLiteral("held"));
    region->rules.push_back(std::make_unique<ConcentrationRule>());
    region->rules.back()->species = ode().speciesNode(complex);
    cube->addRegion(region);
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(3);
  std::vector<Cube*> cubes;
  std::size_t liveBefore = 0;
};

TEST_F(SharedReactionListsTest, LikeCubesReadOneCopyWithTheEntriesEachWouldBuildAlone) {
  fillAlike();
  for (VolumeList list : {VolumeList::Transform, VolumeList::Decay, VolumeList::Binding}) {
    EXPECT_TRUE(chem(0).sharesTerms(list));
    EXPECT_EQ(&reads(0).terms(list), &reads(1).terms(list)) << "one copy";
    EXPECT_EQ(&reads(0).terms(list), &reads(2).terms(list));
  }
  EXPECT_EQ(SharedReactionLists::liveCount(), liveBefore + 1);
  const std::vector<Entry> shared = entriesOf(chem(0));
  ASSERT_EQ(shared.size(), 5u);  // two decays, three bindings
  for (int i = 0; i < 3; ++i) EXPECT_EQ(chem(i).termCount, totalEntries(chem(i)));
  EXPECT_EQ(builtAlone(2), shared);
  // Each sharer counts its share of the copy: less than a list of its own.
  EXPECT_LT(chem(0).termStorageBytes(), chem(2).termStorageBytes());

  // Building again finds the same copy.
  chem(2).buildReactionTerms();
  EXPECT_EQ(&reads(0).terms(VolumeList::Decay), &reads(2).terms(VolumeList::Decay));
  EXPECT_EQ(SharedReactionLists::liveCount(), liveBefore + 1);
}

struct Change {
  const char* name;
  std::function<void(SharedReactionListsTest&)> apply;
  bool leavesTheCopy;  // the changed chemistry no longer reads the others' copy
};

class OneSharerChanging : public SharedReactionListsTest, public testing::WithParamInterface<Change> {};

TEST_P(OneSharerChanging, LeavesTheOthersAsTheyWere) {
  fillAlike();
  const std::vector<Entry> before = entriesOf(chem(1));
  GetParam().apply(*this);
  EXPECT_EQ(&reads(0).terms(VolumeList::Binding) != &reads(1).terms(VolumeList::Binding), GetParam().leavesTheCopy);
  EXPECT_EQ(chem(0).termCount, totalEntries(chem(0)));
  for (int i : {1, 2}) {
    EXPECT_EQ(entriesOf(chem(i)), before);
    EXPECT_TRUE(chem(i).sharesTerms(VolumeList::Binding));
    EXPECT_EQ(chem(i).termCount, totalEntries(chem(i)));
  }
  EXPECT_EQ(&reads(1).terms(VolumeList::Binding), &reads(2).terms(VolumeList::Binding));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OneSharerChanging,
    testing::Values(
        // Y reaches cube 0 only: T + Y and TY are made on demand there.
        Change{"SpeciesOnlyItGains",
               [](SharedReactionListsTest& t) {
                 t.cubes[0]->setMoleculeComplexConc(t.net.adaptor, 1.0);
                 t.chem(0).buildReactionTerms();
               },
               true},
        Change{"RuleHoldingOneOfItsSpecies",
               [](SharedReactionListsTest& t) {
                 t.hold(t.cubes[0], t.net.ligand);
                 t.chem(0).buildReactionTerms();
               },
               true},
        Change{"WriteToOneOfItsLists",
               [](SharedReactionListsTest& t) {
                 t.chem(0).terms(VolumeList::Decay)[0].rate = 9.0;
                 EXPECT_EQ(t.reads(0).terms(VolumeList::Decay).entry(0).rate, 9.0);
                 EXPECT_FALSE(t.chem(0).sharesTerms(VolumeList::Decay));
               },
               true},
        Change{"ChemistryCleared", [](SharedReactionListsTest& t) { t.chem(0).clear(); }, true},
        Change{"RebuildThatChangesNothing", [](SharedReactionListsTest& t) { t.chem(0).buildReactionTerms(); },
               false}),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(SharedReactionListsTest, AChangedSharerReadsWhatItWouldBuildAlone) {
  fillAlike();
  cubes[0]->setMoleculeComplexConc(net.adaptor, 1.0);
  chem(0).buildReactionTerms();
  const std::vector<Entry> changed = entriesOf(chem(0));
  EXPECT_GT(changed.size(), entriesOf(chem(1)).size()) << "T + Y and TY's decay";
  EXPECT_EQ(builtAlone(0), changed);
  // A second cube gaining Y reads the changed cube's lists from then on.
  chem(0).buildReactionTerms();
  cubes[1]->setMoleculeComplexConc(net.adaptor, 1.0);
  chem(1).buildReactionTerms();
  EXPECT_EQ(&reads(0).terms(VolumeList::Binding), &reads(1).terms(VolumeList::Binding));
  EXPECT_EQ(entriesOf(chem(1)), changed);
}

TEST_F(SharedReactionListsTest, CopiesLiveAsLongAsOneChemistryReadsThem) {
  fillAlike();
  EXPECT_EQ(SharedReactionLists::liveCount(), liveBefore + 1);
  chem(0).clear();
  chem(1).clear();
  EXPECT_EQ(SharedReactionLists::liveCount(), liveBefore + 1);
  EXPECT_EQ(entriesOf(chem(2)).size(), 5u);
  chem(2).clear();
  EXPECT_EQ(SharedReactionLists::liveCount(), liveBefore);
}

}  // namespace
}  // namespace Tessura
