// Term lists of volume chemistries on two neighbouring cubes with the
// receptor network: T binds L (TL), Y (TY) and itself (TT); every complex of
// two molecules dissociates back.

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

namespace Tessura {
namespace {

// One term as (index fields..., factors..., rate), comparable as a whole.
using TermRow = std::tuple<std::vector<int>, std::vector<double>, double>;

std::vector<TermRow> rowsOf(const TermList& list) {
  std::vector<TermRow> rows;
  const int n = list.kind().participantCount;
  for (const Term& term : list.entries()) {
    std::vector<int> indices(term.index.begin(), term.index.begin() + n);
    std::vector<double> factors(term.factor.begin(), term.factor.begin() + n);
    rows.emplace_back(indices, factors, term.rate);
  }
  return rows;
}

std::vector<TermRow> sorted(std::vector<TermRow> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

int totalEntries(const VolumeChemistry& chemistry) {
  int total = 0;
  for (int l = 0; l < kVolumeListCount; ++l) total += chemistry.terms(static_cast<VolumeList>(l)).count();
  return total;
}

class VolumeTermsTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    a = grid->cubeAt(0, 0, 0);
    b = grid->cubeAt(1, 0, 0);
  }

  OdeSystem& ode() { return *grid->odeSystem(); }
  VolumeChemistry& chem(Cube* cube) { return *cube->chemistry(); }
  int indexIn(Cube* cube, MoleculeComplex* complex) {
    SpeciesNode* node = ode().speciesNode(complex);
    return node == nullptr ? -1 : node->localIndexAt(cube->slot);
  }
  double bindingRate(MoleculeComplex* complex, MoleculeComplex* partner) {
    for (const auto& binding : complex->bindings)
      if (binding->partner == partner) return binding->rate;
    ADD_FAILURE() << "no such binding";
    return 0.0;
  }
  double decayRate(MoleculeComplex* complex) { return complex->decays.at(0)->rate; }
  // Holds the species in the cube by a concentration rule of a region of its own.
  void hold(Cube* cube, MoleculeComplex* complex) {
    if (ode().speciesNode(complex) == nullptr) ode().addSpeciesNode(complex, true);
    SpatialRegion* region = grid->createRegion(QStringLiteral("held"));
    region->rules.push_back(std::make_unique<ConcentrationRule>());
    region->rules.back()->species = ode().speciesNode(complex);
    cube->addRegion(region);
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  Cube* a = nullptr;
  Cube* b = nullptr;
};

TEST_F(VolumeTermsTest, ReactionTermsOfTheReceptorComplexMatchTheHandDerivedLists) {
  // TL alone: its decay brings T and L (positions 1, 2); T then binds T into
  // TT (3); T + L only re-forms TL. TL binds nothing here: Y is absent.
  a->setMoleculeComplexConc(net.receptorLigand, 1.0);
  chem(a).buildReactionTerms();

  const int tl = 0, t = 1, l = 2, tt = 3;
  EXPECT_EQ(indexIn(a, net.receptorLigand), tl);
  EXPECT_EQ(indexIn(a, net.receptor), t);
  EXPECT_EQ(indexIn(a, net.ligand), l);
  EXPECT_EQ(indexIn(a, net.dimer), tt);
  EXPECT_EQ(indexIn(a, net.receptorAdaptor), -1);
  for (MoleculeComplex* product : {net.receptor, net.ligand, net.dimer})
    EXPECT_EQ(a->getMoleculeComplexConc(product), 0.0);

  const double kTL = bindingRate(net.receptor, net.ligand);
  const double kTT = bindingRate(net.receptor, net.receptor);
  ASSERT_GT(kTL, 0.0);
  ASSERT_GT(kTT, 0.0);
  // T + L is listed under T and under L: each term carries half the rate.
  // T + T is listed once and keeps the full rate.
  const std::vector<TermRow> bindings{{{t, l, tl}, {1, 1, 1}, kTL / 2},
                                      {{t, t, tt}, {1, 1, 1}, kTT},
                                      {{l, t, tl}, {1, 1, 1}, kTL / 2}};
  EXPECT_EQ(sorted(rowsOf(chem(a).terms(VolumeList::Binding))), sorted(bindings));
  const std::vector<TermRow> decays{{{tl, t, l}, {1, 1, 1}, decayRate(net.receptorLigand)},
                                    {{tt, t, t}, {1, 1, 1}, decayRate(net.dimer)}};
  EXPECT_EQ(sorted(rowsOf(chem(a).terms(VolumeList::Decay))), sorted(decays));
  for (VolumeList held : {VolumeList::HeldBinding, VolumeList::HeldDecay, VolumeList::Transform,
                          VolumeList::HeldTransform, VolumeList::Diffusion})
    EXPECT_TRUE(chem(a).terms(held).empty());
  EXPECT_EQ(chem(a).termCount, 5);

  // A rebuild replaces the lists instead of adding to them.
  chem(a).buildReactionTerms();
  EXPECT_EQ(chem(a).termCount, 5);
  EXPECT_EQ(totalEntries(chem(a)), 5);
}

TEST_F(VolumeTermsTest, BindingWithAPartnerAbsentHereGivesNoTermAndNoProduct) {
  // L is active (in b), so T's node lists T + L; in a, where L is absent,
  // the binding yields nothing and TL is not brought in.
  b->setMoleculeComplexConc(net.ligand, 1.0);
  a->setMoleculeComplexConc(net.receptor, 1.0);
  ASSERT_NE(ode().speciesNode(net.receptorLigand), nullptr);
  chem(a).buildReactionTerms();
  EXPECT_EQ(indexIn(a, net.receptorLigand), -1);
  EXPECT_EQ(indexIn(a, net.ligand), -1);
  EXPECT_EQ(sorted(rowsOf(chem(a).terms(VolumeList::Binding))),
            (std::vector<TermRow>{{{0, 0, 1}, {1, 1, 1}, bindingRate(net.receptor, net.receptor)}}));
}

TEST_F(VolumeTermsTest, HeldParticipantSendsTheTermToTheHeldListWithFactorZero) {
  hold(a, net.ligand);
  a->setMoleculeComplexConc(net.receptorLigand, 1.0);
  chem(a).buildReactionTerms();
  const int tl = 0, t = 1, l = 2, tt = 3;
  const double kTL = bindingRate(net.receptor, net.ligand);
  EXPECT_EQ(sorted(rowsOf(chem(a).terms(VolumeList::HeldDecay))),
            (std::vector<TermRow>{{{tl, t, l}, {1, 1, 0}, decayRate(net.receptorLigand)}}));
  EXPECT_EQ(sorted(rowsOf(chem(a).terms(VolumeList::HeldBinding))),
            sorted({{{t, l, tl}, {1, 0, 1}, kTL / 2}, {{l, t, tl}, {0, 1, 1}, kTL / 2}}));
  EXPECT_EQ(rowsOf(chem(a).terms(VolumeList::Decay)),
            (std::vector<TermRow>{{{tt, t, t}, {1, 1, 1}, decayRate(net.dimer)}}));
  EXPECT_EQ(rowsOf(chem(a).terms(VolumeList::Binding)),
            (std::vector<TermRow>{{{t, t, tt}, {1, 1, 1}, bindingRate(net.receptor, net.receptor)}}));

  // The adder itself: a transformation with a held product, and one without.
  SpeciesNode* tNode = ode().speciesNode(net.receptor);
  SpeciesNode* lNode = ode().speciesNode(net.ligand);
  const int rule = 0;
  chem(a).addTransformTerm(tNode, lNode, t, l, 0.5, &rule);
  chem(a).addTransformTerm(tNode, tNode, t, t, 0.25, &rule);
  EXPECT_EQ(rowsOf(chem(a).terms(VolumeList::HeldTransform)), (std::vector<TermRow>{{{t, l}, {1, 0}, 0.5}}));
  EXPECT_EQ(rowsOf(chem(a).terms(VolumeList::Transform)), (std::vector<TermRow>{{{t, t}, {1, 1}, 0.25}}));
  EXPECT_EQ(chem(a).terms(VolumeList::HeldTransform)[0].rule, &rule);
  EXPECT_EQ(chem(a).termCount, totalEntries(chem(a)));
}

TEST_F(VolumeTermsTest, DiffusionSpreadsSpeciesWithTheLinkRate) {
  // Two cubes of edge h share a face of h^2 at centre distance h:
  // rate = D * (h^2 / h) / h^3 = D / h^2.
  a->setMoleculeComplexConc(net.ligand, 1.0);
  chem(b).dirty = false;
  int changed = 0;
  chem(a).buildDiffusionTerms(&changed);
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(chem(b).dirty);
  ASSERT_EQ(indexIn(b, net.ligand), 0);
  const double expected = net.ligand->diffusionCoefficient / (grid->h * grid->h);
  const TermList& terms = chem(a).terms(VolumeList::Diffusion);
  ASSERT_EQ(terms.count(), 1);
  EXPECT_EQ(terms[0].index[VolumeDiffusionField::Local], 0);
  EXPECT_EQ(terms[0].index[VolumeDiffusionField::Remote], 0);
  EXPECT_EQ(terms[0].chemistry[VolumeDiffusionField::Remote], &chem(b));
  EXPECT_DOUBLE_EQ(terms[0].rate, expected);

  // A second build finds everything present: same list, nothing changed.
  changed = 0;
  chem(a).buildDiffusionTerms(&changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(chem(a).termCount, 1);
}

TEST_F(VolumeTermsTest, DiffusionThresholdIsInclusive) {
  struct Case {
    double coefficient;
    bool diffuses;
  };
  for (const Case& c : {Case{1e-22, true}, Case{0.99e-22, false}, Case{0.0, false}}) {
    test::MembraneNetwork fresh;
    auto cubes = test::rowOfCubes(2);
    cubes->setReactionNetwork(fresh.network.get());
    fresh.ligand->diffusionCoefficient = c.coefficient;
    Cube* from = cubes->cubeAt(0, 0, 0);
    from->setMoleculeComplexConc(fresh.ligand, 1.0);
    int changed = 0;
    from->chemistry()->buildDiffusionTerms(&changed);
    SCOPED_TRACE(c.coefficient);
    EXPECT_EQ(from->chemistry()->terms(VolumeList::Diffusion).count(), c.diffuses ? 1 : 0);
    EXPECT_EQ(changed, c.diffuses ? 1 : 0);
    EXPECT_EQ(cubes->cubeAt(1, 0, 0)->chemistry()->instances.size(), c.diffuses ? 1u : 0u);
  }
}

TEST_F(VolumeTermsTest, HeldSpeciesGetsNoDiffusionTermOnItsOwnSide) {
  hold(a, net.ligand);
  a->setMoleculeComplexConc(net.ligand, 1.0);
  b->setMoleculeComplexConc(net.ligand, 0.5);
  int changed = 0;
  chem(a).buildDiffusionTerms(&changed);
  chem(b).buildDiffusionTerms(&changed);
  EXPECT_TRUE(chem(a).terms(VolumeList::Diffusion).empty());
  ASSERT_EQ(chem(b).terms(VolumeList::Diffusion).count(), 1);
  EXPECT_EQ(chem(b).terms(VolumeList::Diffusion)[0].chemistry[VolumeDiffusionField::Remote], &chem(a));
}

TEST_F(VolumeTermsTest, DuplicateDiffusionTermIsIgnoredAndRemovalForgetsIt) {
  a->setMoleculeComplexConc(net.ligand, 1.0);
  b->setMoleculeComplexConc(net.ligand, 1.0);
  chem(a).addDiffusionTerm(0, 0, &chem(b), 2.0);
  chem(a).addDiffusionTerm(0, 0, &chem(b), 2.0);
  EXPECT_EQ(chem(a).terms(VolumeList::Diffusion).count(), 1);
  chem(a).addDiffusionTerm(0, 0, &chem(b), 2.5);  // another rate is another term
  EXPECT_EQ(chem(a).terms(VolumeList::Diffusion).count(), 2);
  EXPECT_EQ(chem(a).termCount, 2);

  chem(a).dirty = false;
  chem(a).removeDiffusionTermsWith(&chem(b));
  EXPECT_TRUE(chem(a).terms(VolumeList::Diffusion).empty());
  EXPECT_EQ(chem(a).termCount, 0);
  EXPECT_TRUE(chem(a).dirty);
  chem(a).addDiffusionTerm(0, 0, &chem(b), 2.0);
  EXPECT_EQ(chem(a).terms(VolumeList::Diffusion).count(), 1) << "a removed term may come back";
}

TEST_F(VolumeTermsTest, NeighbourLinkedTwiceGivesEachEntryOnce) {
  // A second link to the same cube repeats every entry unless its rate differs.
  struct Case {
    double secondCoupling;  // in h^2
    int expected;
  };
  for (const Case& c : {Case{1.0, 2}, Case{2.0, 4}}) {
    test::MembraneNetwork fresh;
    auto cubes = test::rowOfCubes(2);
    cubes->setReactionNetwork(fresh.network.get());
    Cube* from = cubes->cubeAt(0, 0, 0);
    from->setMoleculeComplexConc(fresh.ligand, 1.0);
    from->setMoleculeComplexConc(fresh.receptor, 1.0);
    from->addNeighbour(cubes->cubeAt(1, 0, 0), c.secondCoupling * cubes->h * cubes->h);
    int changed = 0;
    from->chemistry()->buildDiffusionTerms(&changed);
    SCOPED_TRACE(c.secondCoupling);
    EXPECT_EQ(from->chemistry()->terms(VolumeList::Diffusion).count(), c.expected);
    EXPECT_EQ(from->chemistry()->termCount, c.expected);
  }
}

TEST_F(VolumeTermsTest, ListKeptWithinABuildRoundMatchesAFreshBuild) {
  a->setMoleculeComplexConc(net.ligand, 1.0);
  a->setMoleculeComplexConc(net.receptor, 1.0);
  const std::uint64_t round = VolumeChemistry::newBuildRound();
  int changed = 0;
  chem(a).buildDiffusionTerms(&changed, round);
  chem(a).buildDiffusionTerms(&changed, round);
  ASSERT_EQ(chem(a).terms(VolumeList::Diffusion).count(), 2);

  // The neighbour's species come back in the other order: the remote
  // positions the kept list names are no longer right, and a new own
  // species needs its own entry.
  chem(b).clear();
  b->setMoleculeComplexConc(net.receptor, 1.0);
  b->setMoleculeComplexConc(net.ligand, 1.0);
  chem(a).buildDiffusionTerms(&changed, round);
  const std::vector<TermRow> kept = rowsOf(chem(a).terms(VolumeList::Diffusion));
  a->setMoleculeComplexConc(net.adaptor, 1.0);
  chem(a).buildDiffusionTerms(&changed, round);
  const std::vector<TermRow> grown = rowsOf(chem(a).terms(VolumeList::Diffusion));

  chem(a).buildDiffusionTerms(&changed);  // outside any round: always built
  EXPECT_EQ(grown, rowsOf(chem(a).terms(VolumeList::Diffusion)));
  ASSERT_EQ(grown.size(), 3u);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(std::get<0>(kept[0]), (std::vector<int>{0, 1})) << "ligand (own 0) is now at 1 in b";
  EXPECT_EQ(std::get<0>(kept[1]), (std::vector<int>{1, 0})) << "receptor (own 1) is now at 0 in b";
  EXPECT_EQ(indexIn(b, net.adaptor), 2);
}

// Between two build rounds cells change shape and rules come and go: a
// list built in one round is kept in the next only while everything it is
// made of is as it was; otherwise it comes out as a fresh build.
TEST_F(VolumeTermsTest, ListKeptAcrossRoundsOnlyWhileItsInputsStay) {
  struct Case {
    const char* change;
    std::function<void(test::TestGrid&, Cube* from, Cube* to, test::MembraneNetwork&)> apply;
  };
  const std::vector<Case> cases = {
      {"nothing", [](test::TestGrid&, Cube*, Cube*, test::MembraneNetwork&) {}},
      {"a rule holds the ligand here",
       [](test::TestGrid& cubes, Cube* from, Cube*, test::MembraneNetwork& net) {
         SpatialRegion* region = cubes.createRegion(QStringLiteral("held"));
         region->rules.push_back(std::make_unique<ConcentrationRule>());
         region->rules.back()->species = cubes.odeSystem()->speciesNode(net.ligand);
         from->addRegion(region);
       }},
      {"the coupling changes",
       [](test::TestGrid& cubes, Cube* from, Cube* to, test::MembraneNetwork&) {
         cubes.disconnectNeighbours(from, to);
         cubes.connectNeighbours(from, to, 3.0 * cubes.h * cubes.h);
       }},
      {"the volume changes", [](test::TestGrid&, Cube* from, Cube*, test::MembraneNetwork&) { from->volume *= 2.0; }},
      {"a membrane comes between, the link left in place",
       [](test::TestGrid& cubes, Cube* from, Cube* to, test::MembraneNetwork&) {
         cubes.addMembrane(from, 0);
         cubes.connectNeighbours(from, to, cubes.h * cubes.h);
       }},
      {"the neighbour's species come back in another order",
       [](test::TestGrid&, Cube*, Cube* to, test::MembraneNetwork& net) {
         to->chemistry()->clear();
         to->setMoleculeComplexConc(net.receptor, 1.0);
         to->setMoleculeComplexConc(net.ligand, 1.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    test::MembraneNetwork fresh;
    auto cubes = test::rowOfCubes(2);
    cubes->setReactionNetwork(fresh.network.get());
    Cube* from = cubes->cubeAt(0, 0, 0);
    Cube* to = cubes->cubeAt(1, 0, 0);
    from->setMoleculeComplexConc(fresh.ligand, 1.0);
    from->setMoleculeComplexConc(fresh.receptor, 1.0);
    int changed = 0;
    from->chemistry()->buildDiffusionTerms(&changed, VolumeChemistry::newBuildRound());
    to->chemistry()->buildDiffusionTerms(&changed, VolumeChemistry::newBuildRound());
    ASSERT_EQ(from->chemistry()->terms(VolumeList::Diffusion).count(), 2);

    c.apply(*cubes, from, to, fresh);
    from->chemistry()->buildDiffusionTerms(&changed, VolumeChemistry::newBuildRound());
    const std::vector<TermRow> next = rowsOf(from->chemistry()->terms(VolumeList::Diffusion));
    from->chemistry()->buildDiffusionTerms(&changed);  // outside any round: always built
    EXPECT_EQ(next, rowsOf(from->chemistry()->terms(VolumeList::Diffusion)));
  }
}

TEST_F(VolumeTermsTest, KeptListStillClearsTheNeighbourAcrossAMembrane) {
  // The middle of three cubes diffuses to the left one and has a membrane
  // towards the right one (with the link left in place).
  test::MembraneNetwork fresh;
  auto cubes = test::rowOfCubes(3);
  cubes->setReactionNetwork(fresh.network.get());
  Cube* middle = cubes->cubeAt(1, 0, 0);
  Cube* right = cubes->cubeAt(2, 0, 0);
  cubes->addMembrane(middle, 0);
  cubes->connectNeighbours(middle, right, cubes->h * cubes->h);
  middle->setMoleculeComplexConc(fresh.ligand, 1.0);
  right->setMoleculeComplexConc(fresh.ligand, 1.0);
  const std::uint64_t round = VolumeChemistry::newBuildRound();
  int changed = 0;
  middle->chemistry()->buildDiffusionTerms(&changed, round);
  ASSERT_EQ(middle->chemistry()->terms(VolumeList::Diffusion).count(), 1);
  right->chemistry()->addDiffusionTerm(0, 0, middle->chemistry(), 1.0);
  middle->chemistry()->buildDiffusionTerms(&changed, round);
  EXPECT_EQ(middle->chemistry()->terms(VolumeList::Diffusion).count(), 1);
  EXPECT_TRUE(right->chemistry()->terms(VolumeList::Diffusion).empty());
  EXPECT_EQ(right->chemistry()->termCount, 0);
}

TEST_F(VolumeTermsTest, RemovalScanThatFindsNothingLeavesTheListUnchanged) {
  a->setMoleculeComplexConc(net.ligand, 1.0);
  int changed = 0;
  chem(a).buildDiffusionTerms(&changed);
  const TermList& list = chem(a).terms(VolumeList::Diffusion);
  const std::uint64_t before = list.revision();
  chem(a).removeDiffusionTermsWith(&chem(a));
  EXPECT_EQ(list.revision(), before);
  chem(a).removeDiffusionTermsWith(&chem(b));
  EXPECT_NE(list.revision(), before);
  EXPECT_TRUE(list.empty());
}

TEST_F(VolumeTermsTest, NoDiffusionAcrossAMembrane) {
  a->setMoleculeComplexConc(net.ligand, 1.0);
  int changed = 0;
  chem(a).buildDiffusionTerms(&changed);
  chem(b).buildDiffusionTerms(&changed);
  ASSERT_EQ(chem(a).terms(VolumeList::Diffusion).count(), 1);
  ASSERT_EQ(chem(b).terms(VolumeList::Diffusion).count(), 1);

  // A membrane on the shared face cuts the link: both sides lose their terms.
  grid->addMembrane(a, 0);
  EXPECT_TRUE(chem(a).terms(VolumeList::Diffusion).empty());
  EXPECT_TRUE(chem(b).terms(VolumeList::Diffusion).empty());
  EXPECT_EQ(chem(b).termCount, 0);

  // Even with a link left in place, the builder keeps no term on either side.
  chem(b).addDiffusionTerm(0, 0, &chem(a), 1.0);
  grid->connectNeighbours(a, b, grid->h * grid->h);
  chem(a).buildDiffusionTerms(&changed);
  EXPECT_TRUE(chem(a).terms(VolumeList::Diffusion).empty());
  EXPECT_TRUE(chem(b).terms(VolumeList::Diffusion).empty());
  EXPECT_EQ(chem(a).termCount, 0);
  EXPECT_EQ(chem(b).termCount, 0);
}

TEST_F(VolumeTermsTest, ClearReleasesTermsAndSlots) {
  a->setMoleculeComplexConc(net.receptorLigand, 1.0);
  chem(a).buildReactionTerms();
  chem(a).clear();
  EXPECT_EQ(chem(a).termCount, 0);
  EXPECT_EQ(totalEntries(chem(a)), 0);
  EXPECT_EQ(indexIn(a, net.receptorLigand), -1);
  EXPECT_EQ(a->getMoleculeComplexConc(net.receptorLigand), 0.0);
  a->setMoleculeComplexConc(net.ligand, 2.0);
  EXPECT_EQ(indexIn(a, net.ligand), 0);
}

TEST_F(VolumeTermsTest, SlotArraysGrowTogetherInStepsOfTwo) {
  std::vector<int> capacities;
  for (MoleculeComplex* complex : {net.receptor, net.ligand, net.adaptor, net.receptorLigand, net.dimer}) {
    a->setMoleculeComplexConc(complex, 1.0);
    capacities.push_back(chem(a).instanceCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{2, 2, 4, 4, 6}));
  EXPECT_EQ(static_cast<int>(chem(a).concentrations.capacity()), 6);
  EXPECT_EQ(static_cast<int>(chem(a).variableIndex.capacity()), 6);
}

}  // namespace
}  // namespace Tessura
