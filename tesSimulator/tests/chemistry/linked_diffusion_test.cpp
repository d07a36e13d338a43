// Diffusion lists kept as their element's links (no record per term) answer
// every reader as the same list kept as records: entries, counts, revisions
// and term counts, after building, after a link is removed, after a
// membrane closes a face and after a term is added by hand.

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace Tessura {
namespace {

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One entry with its partner named by the partner's grid slot, so that the
// lists of two separate grids compare.
using Entry = std::tuple<int, int, int, std::uint64_t, double, double>;

struct ListState {
  std::vector<Entry> entries;
  int termCount = 0;
  bool linked = false;
  bool operator==(const ListState& other) const {
    return entries == other.entries && termCount == other.termCount;
  }
};

ListState stateOf(const VolumeChemistry& chemistry) {
  ListState state;
  const TermList& list = chemistry.terms(VolumeList::Diffusion);
  for (const Term& term : list.entries()) {
    const auto* partner = static_cast<const VolumeChemistry*>(term.chemistry[VolumeDiffusionField::Remote]);
    state.entries.emplace_back(term.index[VolumeDiffusionField::Local], term.index[VolumeDiffusionField::Remote],
                               partner->owner->slot, bitsOf(term.rate), term.factor[0], term.factor[1]);
  }
  state.termCount = chemistry.termCount;
  state.linked = list.isLinked();
  return state;
}

// Whatever form keeps the list, its count and partners are those of its
// entries appended one by one.
void expectCountAndPartnersOfItsEntries(const TermList& list) {
  TermList appended(TermKindId::VolumeDiffusion);
  for (const Term& term : list.entries()) appended.append(term);
  EXPECT_EQ(appended.count(), list.count());
  for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.secondChemistry(i), appended.secondChemistry(i));
}

// Three cubes in a row; ligand and receptor in the middle one, adaptor
// (which does not spread here) beside them.
struct Row {
  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(3);
  Cube* left;
  Cube* middle;
  Cube* right;

  Row() {
    grid->setReactionNetwork(net.network.get());
    net.adaptor->diffusionCoefficient = 0.0;
    left = grid->cubeAt(0, 0, 0);
    middle = grid->cubeAt(1, 0, 0);
    right = grid->cubeAt(2, 0, 0);
    middle->setMoleculeComplexConc(net.ligand, 1.0);
    middle->setMoleculeComplexConc(net.adaptor, 1.0);
    middle->setMoleculeComplexConc(net.receptor, 1.0);
    right->setMoleculeComplexConc(net.receptor, 0.5);
  }
  void buildAll() {
    int changed = 0;
    for (Cube* cube : {left, middle, right}) cube->chemistry()->buildDiffusionTerms(&changed);
  }
  std::vector<ListState> states() const {
    return {stateOf(*left->chemistry()), stateOf(*middle->chemistry()), stateOf(*right->chemistry())};
  }
};

struct Step {
  const char* name;
  std::function<void(Row&)> apply;
};

class LinkedDiffusionTest : public testing::Test {
 protected:
  void TearDown() override { VolumeChemistry::setDiffusionFromLinks(true); }

  // The states of the three lists after every step, with lists kept as
  // links or as records.
  static std::vector<std::vector<ListState>> run(const std::vector<Step>& steps, bool fromLinks) {
    VolumeChemistry::setDiffusionFromLinks(fromLinks);
    Row row;
    std::vector<std::vector<ListState>> states;
    for (std::size_t s = 0; s < steps.size(); ++s) {
      steps[s].apply(row);
      states.push_back(row.states());
      for (Cube* cube : {row.left, row.middle, row.right})
        expectCountAndPartnersOfItsEntries(cube->chemistry()->terms(VolumeList::Diffusion));
    }
    VolumeChemistry::setDiffusionFromLinks(true);
    return states;
  }
};

TEST_F(LinkedDiffusionTest, HandWorkedRowIsKeptAsItsLinks) {
  Row row;
  row.buildAll();
  // Faces of h^2 at centre distance h between cubes of h^3: D / h^2 per link.
  const double h = row.grid->h;
  const double ligand = row.net.ligand->diffusionCoefficient * (h * h / h) / (h * h * h);
  const double receptor = row.net.receptor->diffusionCoefficient * (h * h / h) / (h * h * h);
  const VolumeChemistry& middle = *row.middle->chemistry();
  const TermList& list = middle.terms(VolumeList::Diffusion);
  ASSERT_TRUE(list.isLinked());
  EXPECT_EQ(list.linkedPartnerCount(), 2);
  EXPECT_EQ(list.linkedSpeciesCount(), 2) << "the adaptor does not spread";
  const int leftSlot = row.left->slot, rightSlot = row.right->slot;
  const int leftReceptor = row.left->chemistry()->findInstance(row.grid->odeSystem()->speciesNode(row.net.receptor));
  const int leftLigand = row.left->chemistry()->findInstance(row.grid->odeSystem()->speciesNode(row.net.ligand));
  const int rightLigand = row.right->chemistry()->findInstance(row.grid->odeSystem()->speciesNode(row.net.ligand));
  // Link by link (left then right, the order of the cube's sides), species
  // in instance order (ligand 0, receptor 2); the receptor was in the right
  // cube first.
  std::vector<std::tuple<int, int, int, double>> expected{
      {0, leftLigand, leftSlot, ligand},
      {2, leftReceptor, leftSlot, receptor},
      {0, rightLigand, rightSlot, ligand},
      {2, 0, rightSlot, receptor},
  };
  if (row.middle->neighbourList().otherAt(0) == row.right) std::swap(expected[0], expected[2]), std::swap(expected[1], expected[3]);
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(middle.termCount, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Term term = list.entry(i);
    const auto* partner = static_cast<const VolumeChemistry*>(term.chemistry[VolumeDiffusionField::Remote]);
    EXPECT_EQ(term.index[VolumeDiffusionField::Local], std::get<0>(expected[static_cast<std::size_t>(i)]));
    EXPECT_EQ(term.index[VolumeDiffusionField::Remote], std::get<1>(expected[static_cast<std::size_t>(i)]));
    EXPECT_EQ(partner->owner->slot, std::get<2>(expected[static_cast<std::size_t>(i)]));
    EXPECT_DOUBLE_EQ(term.rate, std::get<3>(expected[static_cast<std::size_t>(i)]));
  }
  expectCountAndPartnersOfItsEntries(list);

  // Built again alike, the list keeps its revision; a partner's index that
  // moves changes it.
  const std::uint64_t revision = list.revision();
  int changed = 0;
  row.middle->chemistry()->buildDiffusionTerms(&changed);
  EXPECT_EQ(list.revision(), revision);
  row.right->chemistry()->clear();
  row.right->setMoleculeComplexConc(row.net.ligand, 1.0);
  row.right->setMoleculeComplexConc(row.net.receptor, 1.0);
  row.middle->chemistry()->buildDiffusionTerms(&changed);
  EXPECT_EQ(list.count(), 4);
  EXPECT_NE(list.revision(), revision);
  EXPECT_LT(list.storageBytes(), 4 * sizeof(SlottedPairTerm) + 7 * sizeof(std::uint64_t))
      << "no record per term";
}

TEST_F(LinkedDiffusionTest, EveryChangeGivesTheAnswersOfTheRecords) {
  const std::vector<Step> steps{
      {"built", [](Row& row) { row.buildAll(); }},
      {"built again", [](Row& row) { row.buildAll(); }},
      {"a link removed",
       [](Row& row) { row.grid->disconnectNeighbours(row.middle, row.right); }},
      {"built without it", [](Row& row) { row.buildAll(); }},
      {"linked again",
       [](Row& row) {
         row.grid->connectNeighbours(row.middle, row.right, 2.0 * row.grid->h * row.grid->h);
         row.buildAll();
       }},
      {"a term added by hand",
       [](Row& row) { row.middle->chemistry()->addDiffusionTerm(0, 0, row.left->chemistry(), 3.0); }},
      {"built over it", [](Row& row) { row.buildAll(); }},
      {"a membrane closes the left face", [](Row& row) { row.grid->addMembrane(row.middle, 1); }},
      {"built behind the membrane", [](Row& row) { row.buildAll(); }},
      {"a new species spreads",
       [](Row& row) {
         row.right->setMoleculeComplexConc(row.net.receptorLigand, 1.0);
         row.buildAll();
       }},
      // The middle list still names the right cube's species, which its
      // partner no longer holds: the removal must still find and drop them.
      {"the right cube emptied, then unlinked",
       [](Row& row) {
         row.right->chemistry()->clear();
         row.grid->disconnectNeighbours(row.middle, row.right);
       }},
  };
  const auto linked = run(steps, true);
  const auto records = run(steps, false);
  ASSERT_EQ(linked.size(), steps.size());
  bool anyLinked = false;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    SCOPED_TRACE(steps[s].name);
    for (std::size_t c = 0; c < 3; ++c) {
      SCOPED_TRACE("cube " + std::to_string(c));
      EXPECT_EQ(linked[s][c], records[s][c]);
      EXPECT_FALSE(records[s][c].linked);
      anyLinked = anyLinked || linked[s][c].linked;
    }
  }
  EXPECT_TRUE(anyLinked);
  EXPECT_TRUE(linked[0][1].linked);
  EXPECT_FALSE(linked[5][1].linked) << "a term added by hand turns the list into records";
  EXPECT_TRUE(linked[6][1].linked) << "a new build keeps the links again";
  EXPECT_TRUE(linked[9][1].linked) << "the last removal starts from a list kept as links";
}

}  // namespace
}  // namespace Tessura
