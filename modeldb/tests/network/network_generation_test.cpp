// Species counts worked out by hand, closure limits and the network's records.

#include "modeldb/network/reaction_network.h"
#include "modeldb/network/site_occurrence.h"
#include "modeldb/tests/network/combinatorial_model.h"
#include "modeldb/tests/network/network_models.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace tes::test;

struct CountCase {
  const char* label;
  std::function<void(TesModel&, bool)> build;
  QStringList seeds;
  int maxSize;
  int species;
};

// Every species is distinct, sits in its size class, and its pool index is
// its position; each binding record and its sister mirror each other.
void expectSoundPool(const ReactionNetwork& network) {
  const ComplexPool& pool = *network.pool;
  int classTotal = 0;
  for (int size = 1; size <= pool.classCount(); ++size) {
    classTotal += pool.classList(size).top();
    for (const MoleculeComplex* species : pool.classList(size)) EXPECT_EQ(species->nMol, size);
  }
  EXPECT_EQ(classTotal, pool.allSpecies.top());
  for (int i = 0; i < pool.allSpecies.top(); ++i) {
    const MoleculeComplex* species = pool.allSpecies[i];
    EXPECT_EQ(species->poolIndex, i);
    EXPECT_TRUE(species->bondEndsPaired());
    for (int j = 0; j < i; ++j) EXPECT_FALSE(MoleculeComplex::isSame(*pool.allSpecies[j], *species)) << i << " " << j;
    for (const auto& binding : species->bindings) {
      ASSERT_NE(binding->sister, nullptr);
      EXPECT_EQ(binding->sister->sister, binding.get());
      EXPECT_EQ(binding->sister->partner, species);
      EXPECT_EQ(binding->sister->product, binding->product);
    }
  }
}

class SpeciesCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(SpeciesCount, MatchesTheHandCountInEitherModelOrder) {
  const CountCase& c = GetParam();
  for (bool reversed : {false, true}) {
    for (bool reversedSeeds : {false, true}) {
      TesModel model;
      c.build(model, reversed);
      QStringList seeds = c.seeds;
      if (reversedSeeds) std::reverse(seeds.begin(), seeds.end());
      auto network = ReactionNetwork::create(&model, c.maxSize, seeds);
      ASSERT_TRUE(network);
      EXPECT_EQ(network->pool->allSpecies.top(), c.species) << c.label << (reversed ? " reversed" : "");
      expectSoundPool(*network);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    HandWorkedModels, SpeciesCount,
    ::testing::Values(
        // A, B, AB.
        CountCase{"binding", buildBindingModel, {"A", "B"}, 2, 3},
        // A and AA; with size 1 the dimer is too big.
        CountCase{"homodimer", buildHomodimerModel, {"A"}, 2, 2},
        CountCase{"homodimer size 1", buildHomodimerModel, {"A"}, 1, 1},
        // A0 -> A1 -> A2.
        CountCase{"transformation chain", buildTransformationChainModel, {"A0"}, 1, 3},
        // 3 monomers, 3 dimers, 3 open chains of three, 1 ring.
        CountCase{"ring", buildRingModel, {"A", "B", "C"}, 3, 10},
        // Without rings: monomers and dimers only below size 3.
        CountCase{"ring size 2", buildRingModel, {"A", "B", "C"}, 2, 6},
        // T, Y, TY, TT, TTY; the membrane refuses every x-y bond, size 3 refuses TTYY.
        CountCase{"membrane and size", buildMembraneModel, {"T", "Y"}, 3, 5},
        // Chains of 1 to 5 molecules.
        CountCase{"polymer", buildPolymerModel, {"P"}, 5, 5},
        // 4^k + k.
        CountCase{"combinatorial k=2", [](TesModel& m, bool) { buildCombinatorialModel(m, 2); },
                  combinatorialSeeds(2), 3, 18},
        CountCase{"combinatorial k=3", [](TesModel& m, bool) { buildCombinatorialModel(m, 3); },
                  combinatorialSeeds(3), 4, 67}),
    [](const ::testing::TestParamInfo<CountCase>& info) {
      std::string name = info.param.label;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(NetworkGeneration, CombinatorialCountFollowsTheProductFormula) {
  for (int k = 1; k <= 4; ++k) {
    TesModel model;
    buildCombinatorialModel(model, k);
    auto network = ReactionNetwork::create(&model, k + 1, combinatorialSeeds(k));
    ASSERT_TRUE(network);
    EXPECT_EQ(network->pool->allSpecies.top(), combinatorialSpeciesCount(k)) << "k = " << k;
    // Receptor complexes: each bound site decays, each state flips, each free site binds.
    long long transformations = 0;
    for (const MoleculeComplex* species : network->pool->allSpecies) {
      if (species->countMol("R") == 0) continue;
      transformations += static_cast<long long>(species->transformations.size());
      EXPECT_EQ(species->transformations.size(), static_cast<std::size_t>(k));
      EXPECT_EQ(species->decays.size() + species->bindings.size(), static_cast<std::size_t>(k));
    }
    EXPECT_EQ(transformations, (combinatorialSpeciesCount(k) - k) * k);
  }
}

TEST(NetworkGeneration, ClosureStopsAtTheMaximumSize) {
  TesModel model;
  buildPolymerModel(model);
  auto network = ReactionNetwork::create(&model, 4, {"P"});
  ASSERT_TRUE(network);
  for (int size = 1; size <= 4; ++size) EXPECT_EQ(network->pool->classList(size).top(), 1) << size;
  // The chain of four binds nothing: every partner would make it too big.
  const MoleculeComplex* longest = network->pool->classList(4)[0];
  EXPECT_TRUE(longest->bindings.empty());
  EXPECT_EQ(longest->decays.size(), 3u);
  // The monomer binds every chain up to three molecules, at head and at tail.
  const MoleculeComplex* monomer = network->getComplex("P");
  for (const auto& binding : monomer->bindings) EXPECT_LE(binding->partner->nMol, 3);
}

TEST(NetworkGeneration, MaximumSizeBelowOneIsRefused) {
  TesModel model;
  buildBindingModel(model);
  for (int size : {0, -3}) {
    QString error;
    EXPECT_FALSE(ReactionNetwork::create(&model, size, {"A"}, &error));
    EXPECT_TRUE(error.contains("maximum complex size must be at least 1")) << error.toStdString();
  }
}

TEST(NetworkGeneration, RingClosureIsRecordedOnceAndRingOpeningIsATransformation) {
  TesModel model;
  buildRingModel(model);
  auto network = ReactionNetwork::create(&model, 3, {"A", "B", "C"});
  ASSERT_TRUE(network);
  const ComplexList& trimers = network->pool->classList(3);
  ASSERT_EQ(trimers.top(), 4);
  int rings = 0;
  for (const MoleculeComplex* trimer : trimers) {
    int created = 0;
    int broken = 0;
    for (const auto& t : trimer->transformations) {
      created += t->bondCreated ? 1 : 0;
      broken += t->bondBroken ? 1 : 0;
      EXPECT_NE(t->molecule, -1);
      EXPECT_NE(t->partnerMolecule, -1);
    }
    if (trimer->decays.empty()) {
      // The ring: three bonds, each opened into one chain.
      ++rings;
      EXPECT_EQ(broken, 3);
      EXPECT_EQ(created, 0);
    } else {
      // A chain: two bonds that split it, one ring closure, however often the class was visited.
      EXPECT_EQ(trimer->decays.size(), 2u);
      EXPECT_EQ(created, 1);
      EXPECT_EQ(broken, 0);
    }
  }
  EXPECT_EQ(rings, 1);
}

TEST(NetworkGeneration, MembraneRefusesBondsAcrossTheMembrane) {
  TesModel model;
  buildMembraneModel(model);
  auto network = ReactionNetwork::create(&model, 3, {"T", "Y"});
  ASSERT_TRUE(network);
  const ModelMol* receptor = network->getMolecule("T");
  ASSERT_TRUE(receptor);
  EXPECT_TRUE(receptor->outsideFlag);
  EXPECT_TRUE(receptor->bothSidesFlag);
  EXPECT_FALSE(receptor->insideOnlyFlag);
  for (const MoleculeComplex* species : network->pool->allSpecies) {
    for (int m = 0; m < species->nMol; ++m) {
      // No "x" (component 0 of T) is bound to a "y" (component 1).
      if (species->molecules[m] != receptor) continue;
      const BondEnd& x = species->bonds[m][0][0];
      if (x.isBound()) {
        EXPECT_EQ(x.component, 0) << species->notation;
      }
    }
  }
  // The alias of the refused dimer stays dormant.
  EXPECT_EQ(network->getComplex("TxyT"), nullptr);
}

TEST(NetworkGeneration, RecordsWhatItWritesIntoTheModel) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);
  for (ModelCai* rule : model.caiHash) EXPECT_EQ(rule->active, 1);
  for (ModelCad* rule : model.cadHash) EXPECT_EQ(rule->active, 1);
  ModelMol* a = network->getMolecule("A");
  ModelMol* b = network->getMolecule("B");
  EXPECT_EQ(a->netIndex, 0);
  EXPECT_EQ(b->netIndex, 1);
  // A's site is free only in A; B's only in B.
  const ModelBst* siteOfA = a->mcp[0]->bst[0];
  ASSERT_EQ(siteOfA->nFreeSites, 1);
  EXPECT_EQ(siteOfA->freeSites[0].complex, network->getComplex("A"));
  EXPECT_EQ(network->getMolNameList(), QStringList({"A", "B"}));
  EXPECT_EQ(network->getCpxNameList(), QStringList({"A", "AB", "B"}));
  EXPECT_EQ(network->getPatternNameList(), QStringList({"A", "AB", "B"}));
  // The pattern of A holds A and the complex that contains it, class by class.
  const ComplexList* pattern = network->patternList("A");
  ASSERT_TRUE(pattern);
  ASSERT_EQ(pattern->top(), 2);
  EXPECT_EQ((*pattern)[0], network->getComplex("A"));
  EXPECT_EQ((*pattern)[1], network->getComplex("AB"));
}

TEST(NetworkGeneration, ModelStaysSoundAfterTheNetworkIsReleased) {
  TesModel model;
  buildRingModel(model);
  QString firstText;
  {
    auto first = ReactionNetwork::create(&model, 3, {"A", "B", "C"});
    auto second = ReactionNetwork::create(&model, 3, {"A", "B", "C"});
    ASSERT_TRUE(first && second);
    firstText = first->getOdeText();
    EXPECT_EQ(second->getOdeText(), firstText);
  }
  // Nothing in the model points into the released networks.
  for (const ModelBst* site : model.bstHash) {
    EXPECT_EQ(site->nFreeSites, 0);
    EXPECT_EQ(site->freeSites, nullptr);
  }
  auto third = ReactionNetwork::create(&model, 3, {"A", "B", "C"});
  EXPECT_EQ(third->getOdeText(), firstText);
}

TEST(NetworkGeneration, TwoNetworksOverOneModelKeepTheirOwnFreeSites) {
  TesModel model;
  buildBindingModel(model);
  auto first = ReactionNetwork::create(&model, 2, {"A"});
  auto second = ReactionNetwork::create(&model, 2, {"B"});
  ASSERT_TRUE(first && second);
  // The first network activates B: its free sites, not the second's, are paired.
  const ComplexVector made = first->activateComplex("B");
  // AB is new; B comes back as the decay product of AB and, formerly dormant, counts as new again.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], first->getComplex("AB"));
  EXPECT_EQ(made[1], first->getComplex("B"));
  for (const MoleculeComplex* species : first->pool->allSpecies) {
    for (const auto& binding : species->bindings) EXPECT_EQ(binding->partner->poolIndex >= 0, true);
  }
  EXPECT_EQ(first->pool->allSpecies.top(), 3);
  EXPECT_EQ(second->pool->allSpecies.top(), 1);
  EXPECT_TRUE(second->getComplex("B")->bindings.empty());
}

}  // namespace

namespace {

TEST(NetworkGeneration, SeedEqualToADormantComplexWakesItWithItsDecays) {
  TesModel model;
  buildBindingModel(model);
  ModelBuilder b(model);
  // A second, later alias of the same complex, given as the seed.
  b.alias("cpa-04", "ABseed", "cpx-03");
  b.aliasStates("cpa-04", 0, 0, {ModelCode::StateOn});
  auto network = ReactionNetwork::create(&model, 2, {"ABseed"});
  ASSERT_TRUE(network);
  // The dormant complex keeps the name of its own alias.
  EXPECT_EQ(network->getComplex("ABseed"), nullptr);
  MoleculeComplex* dimer = network->getComplex("AB");
  ASSERT_TRUE(dimer);
  EXPECT_EQ(dimer->decays.size(), 1u);
  EXPECT_EQ(network->pool->allSpecies.top(), 3);
  EXPECT_EQ(network->initialCount, 1);
}

}  // namespace
