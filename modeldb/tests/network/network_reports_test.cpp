// Numbering, rate texts, the no-decay banner, the consistency report, the
// sort by notation and activation of dormant complexes.

#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/network/combinatorial_model.h"
#include "modeldb/tests/network/network_models.h"

#include <gtest/gtest.h>

namespace {

using namespace tes::test;

// Builds the same model with ids counted up and down. The pool order follows the ids and differs,
// while the numbers in the text must not.
TEST(NetworkReports, NumberingFollowsTheSortedClassesNotThePoolIndex) {
  TesModel forward;
  buildBindingModel(forward);
  TesModel reversed;
  buildBindingModel(reversed, true);
  auto first = ReactionNetwork::create(&forward, 2, {"A", "B"});
  auto second = ReactionNetwork::create(&reversed, 2, {"A", "B"});
  // In the reversed model B is seeded first, yet A is number 1.
  EXPECT_EQ(second->getComplex("B")->poolIndex, 0);
  EXPECT_EQ(second->getComplex("A")->poolIndex, 1);
  EXPECT_EQ(second->getOdeText(), first->getOdeText());
  // The class list is sorted and starts with A, while allSpecies keeps the order of creation and
  // starts with B.
  EXPECT_EQ(second->pool->classList(1)[0], second->getComplex("A"));
  EXPECT_EQ(second->pool->allSpecies[0], second->getComplex("B"));
}

TEST(NetworkReports, RatesAreWrittenWithSixSignificantDigits) {
  TesModel model;
  buildBindingModel(model);
  // The binding model has one association and one dissociation rule, so first() is that rule
  // whatever its id. The rates are set before the network is created from the model.
  model.caiHash.first()->rate = 1e-5;
  model.cadHash.first()->rate = 1.23456789e8;
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  const QString text = network->getOdeText();
  // Equation 3 holds both constants, so one line checks both: 1.23456789e8 is cut to 1.23457e+08,
  // and 1e-5 gets a two-digit exponent.
  EXPECT_TRUE(text.endsWith("ydot(3) =  - 1.23457e+08*y(3) + 1e-05*y(1)*y(2)")) << text.toStdString();
}

TEST(NetworkReports, ADimerWithoutDecayPrintsTheBannerOnce) {
  TesModel model;
  buildBindingModel(model);
  // The only dissociation rule now opens rings only, so AB cannot split.
  model.cadHash.first()->type = ModelCode::IntraComplex;
  // The banner is printed while the network is created, so only that call is captured. Comparing
  // the whole output also proves that it appears once and that nothing else is printed.
  testing::internal::CaptureStdout();
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n********************* complex has no decay ********************\n"
            "AB{A<s=on>/0:0:1|B<>/0:0:0}\n");
  EXPECT_TRUE(network->getComplex("AB")->decays.empty());
  // AB stays a species with its own equation although it cannot decay.
  EXPECT_EQ(network->getOdeText().count("ydot"), 3);
}

TEST(NetworkReports, ConsistencyReportNamesBrokenSymmetryAndForbiddenProducts) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  // A first run on the untouched network shows that the messages below come from the two changes
  // alone.
  network->checkConsistency();
  EXPECT_TRUE(network->getMessages().isEmpty());

  MoleculeComplex* a = network->getComplex("A");
  MoleculeComplex* ab = network->getComplex("AB");
  // Only A's record is changed; its sister in B keeps 0.001. The mismatch shows from both sides,
  // and so does the forbidden product, which makes four messages from two changes.
  a->bindings[0]->rate = 0.5;
  ab->forbidden = true;
  network->checkConsistency();
  const QStringList expected{
      "Binding of A{A<s=on>} to B{B<>} leads to forbidden complex AB{A<s=on>|B<>}.",
      "symmetry violation in complex: A{A<s=on>}\n in synth: 0 with partnersynth B{B<>}",
      "Binding of B{B<>} to A{A<s=on>} leads to forbidden complex AB{A<s=on>|B<>}.",
      "symmetry violation in complex: B{B<>}\n in synth: 0 with partnersynth A{A<s=on>}",
  };
  // Joining the lists checks number, order and wording in one comparison.
  EXPECT_EQ(network->getMessages().join("#").toStdString(), expected.join("#").toStdString());
}

// With the texts b, a, b, the second complex moves to the front and the two equal ones keep the
// order in which they were pushed; neither is dropped.
TEST(NetworkReports, SortByNotationIsStableAndKeepsEqualTexts) {
  MoleculeComplex first(1);
  MoleculeComplex second(1);
  MoleculeComplex third(1);
  first.notation = "b";
  second.notation = "a";
  third.notation = "b";
  ComplexList list(1);
  for (MoleculeComplex* c : {&first, &second, &third}) list.push(c);
  sortByNotation(list);
  ASSERT_EQ(list.top(), 3);
  EXPECT_EQ(list[0], &second);
  EXPECT_EQ(list[1], &first);
  EXPECT_EQ(list[2], &third);
}

TEST(NetworkActivation, ActivatingTheSeedsLaterGivesTheSameNetwork) {
  TesModel seededModel;
  buildBindingModel(seededModel);
  auto seeded = ReactionNetwork::create(&seededModel, 2, {"A", "B"});

  TesModel model;
  buildBindingModel(model);
  // Without seeds all complexes start dormant.
  auto network = ReactionNetwork::create(&model, 2, {});
  // A alone makes nothing new, yet it is a species and in its pattern list.
  EXPECT_TRUE(network->activateComplex("A").empty());
  ASSERT_TRUE(network->getComplex("A"));
  EXPECT_EQ(network->patternList("A")->top(), 1);
  EXPECT_TRUE(network->activateComplex("A").empty());
  EXPECT_TRUE(network->activateComplex("no such alias").empty());

  const ComplexVector made = network->activateComplex("B");
  ASSERT_FALSE(made.empty());
  // The returned list holds what the activation produced, so AB comes first and not B itself.
  EXPECT_EQ(made[0], network->getComplex("AB"));
  EXPECT_EQ(network->pool->allSpecies.top(), 3);
  EXPECT_EQ(network->getOdeText(), seeded->getOdeText());
  // AB contains an A with its state on, so it joins A in the pattern list.
  EXPECT_EQ(network->patternList("A")->top(), 2);
}

// Starts from the full complex alone, so the smaller species can be reached only by decay, and
// further ones by the reactions of those.
TEST(NetworkActivation, EveryNewComplexGetsItsDecays) {
  TesModel model;
  buildCombinatorialModel(model, 2);
  ModelBuilder b(model);
  // The receptor with both adapters bound, every "p" off.
  b.complex("cpx-900", "RA1A2", {"mol-000", "mol-001", "mol-002"});
  b.bond("cpx-900", {0, 0, 0}, {1, 0, 0});
  b.bond("cpx-900", {0, 1, 0}, {2, 0, 0});
  b.alias("cpa-900", "RA1A2", "cpx-900");
  b.aliasStates("cpa-900", 0, 0, {ModelCode::StateOff});
  b.aliasStates("cpa-900", 0, 1, {ModelCode::StateOff});

  auto network = ReactionNetwork::create(&model, 3, {});
  ASSERT_EQ(network->pool->allSpecies.top(), 0);
  network->activateComplex("RA1A2");
  EXPECT_EQ(network->pool->allSpecies.top(), combinatorialSpeciesCount(2));
  for (const MoleculeComplex* species : network->pool->allSpecies) {
    if (species->nMol > 1) {
      // Without rings, n molecules are held by n - 1 bonds, and each bond gives one decay: the
      // receptor with two adapters has 3 molecules and 2 decays.
      EXPECT_EQ(species->decays.size(), static_cast<std::size_t>(species->nMol - 1)) << species->notation;
    }
  }
}

}  // namespace
