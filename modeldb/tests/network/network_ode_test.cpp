// The ODE text of hand-worked networks, written out by hand.

#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/network/network_models.h"

#include <gtest/gtest.h>

namespace {

using namespace tes::test;

TEST(NetworkOdeText, BindingOfTwoMonomersGivesTheThreeEquationsOfMassAction) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A", "B"});
  ASSERT_TRUE(network);
  ASSERT_EQ(network->pool->allSpecies.top(), 3);

  const QString expected =
      "1: A{A<s=on>/_:_:_}\n"
      "2: B{B<>/_:_:_}\n"
      "3: AB{A<s=on>/0:0:1|B<>/0:0:0}\n"
      "\n"
      "ydot(1) =  - 0.001*y(1)*y(2) + 0.1*y(3)\n"
      "ydot(2) =  - 0.001*y(2)*y(1) + 0.1*y(3)\n"
      "ydot(3) =  - 0.1*y(3) + 0.001*y(1)*y(2)";
  EXPECT_EQ(network->getOdeText(), expected);
  // The text is the same when asked again (the flags are only scratch).
  EXPECT_EQ(network->getOdeText(), expected);
}

// Names are taken whole, in any script: each keeps every character in the
// species, the notations and the ODE text, and two names that differ name two
// species, also where they differ only beyond Latin-1 (α and β). Each pair
// sorts as A and B do, so the text is the first test's under the new names.
TEST(NetworkOdeText, NamesInAnyScriptKeepEveryCharacterAndStayApart) {
  const BindingNames cases[] = {{"α", "β", "σ", "αβ"},
                                {"IκBα", "TNF-α", "é", "IκBα·TNF-α"},
                                {"Ca²⁺", "β-catenin", "²⁺", "Ca²⁺:β-catenin"},
                                {"受容体", "漢字", "部位", "複合体"},
                                {"膜𠀋", "膜𠀌", "𠀋", "膜𠀋𠀌"}};
  for (const BindingNames& names : cases) {
    SCOPED_TRACE(names.dimer.toStdString());
    TesModel model;
    buildNamedBindingModel(model, names);
    auto network = ReactionNetwork::create(&model, 2, {names.a, names.b});
    ASSERT_TRUE(network);
    ASSERT_EQ(network->pool->allSpecies.top(), 3);
    QStringList aliases{names.a, names.b, names.dimer};
    aliases.sort();
    EXPECT_EQ(network->getCpxNameList(), aliases);
    EXPECT_EQ(network->getMolNameList(), (QStringList{names.a, names.b}));
    const MoleculeComplex* a = network->getComplex(names.a);
    const MoleculeComplex* b = network->getComplex(names.b);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getName(), names.a);
    const ComplexList* dimers = network->patternList(names.dimer);
    ASSERT_NE(dimers, nullptr);
    ASSERT_EQ(dimers->top(), 1);
    EXPECT_EQ((*dimers)[0], network->getComplex(names.dimer));

    const QString expected = QStringLiteral(
                                 "1: %1{%1<%3=on>/_:_:_}\n"
                                 "2: %2{%2<>/_:_:_}\n"
                                 "3: %4{%1<%3=on>/0:0:1|%2<>/0:0:0}\n"
                                 "\n"
                                 "ydot(1) =  - 0.001*y(1)*y(2) + 0.1*y(3)\n"
                                 "ydot(2) =  - 0.001*y(2)*y(1) + 0.1*y(3)\n"
                                 "ydot(3) =  - 0.1*y(3) + 0.001*y(1)*y(2)")
                                 .arg(names.a, names.b, names.state, names.dimer);
    EXPECT_EQ(network->getOdeText(), expected);
  }
}

TEST(NetworkOdeText, HomodimerLossHasFactorTwoAndItsDecayGivesTwoGains) {
  TesModel model;
  buildHomodimerModel(model);
  auto network = ReactionNetwork::create(&model, 2, {"A"});
  ASSERT_TRUE(network);

  const QString expected =
      "1: A{A<>/_:_:_}\n"
      "2: AA{A<>/0:0:1|A<>/0:0:0}\n"
      "\n"
      "ydot(1) =  - 2*0.001*y(1)*y(1) + 0.1*y(2) + 0.1*y(2)\n"
      "ydot(2) =  - 0.1*y(2) + 0.001*y(1)*y(1)";
  EXPECT_EQ(network->getOdeText(), expected);

  // One binding record, its own sister, with the species as partner.
  const MoleculeComplex* monomer = network->getComplex("A");
  ASSERT_EQ(monomer->bindings.size(), 1u);
  EXPECT_EQ(monomer->bindings[0]->sister, monomer->bindings[0].get());
  EXPECT_EQ(monomer->bindings[0]->partner, monomer);
}

// A complex that takes part in no reaction keeps its amount: its equation is
// "= 0", never an equation with nothing after the "=".
TEST(NetworkOdeText, EveryEquationHasARightSideAndAComplexInNoReactionHasZero) {
  struct Case {
    const char* name;
    void (*build)(TesModel&, bool);
    QStringList seeds;
  };
  const Case cases[] = {
      {"the last of a chain alone", buildTransformationChainModel, {"A2"}},
      {"one partner of a binding alone", buildBindingModel, {"A"}},
      {"a chain whose end reacts no more", buildTransformationChainModel, {"A0"}},
      {"a binding with both partners", buildBindingModel, {"A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesModel model;
    c.build(model, false);
    auto network = ReactionNetwork::create(&model, 2, c.seeds);
    ASSERT_TRUE(network);
    const QStringList lines = network->getOdeText().split(QLatin1Char('\n'));
    int equations = 0;
    for (const QString& line : lines) {
      if (!line.startsWith(QLatin1String("ydot("))) continue;
      ++equations;
      const int equals = line.indexOf(QLatin1String(" = "));
      ASSERT_GT(equals, 0) << line.toStdString();
      EXPECT_FALSE(line.mid(equals + 3).trimmed().isEmpty()) << line.toStdString();
    }
    EXPECT_EQ(equations, network->pool->allSpecies.top());
  }

  TesModel model;
  buildTransformationChainModel(model);
  auto lone = ReactionNetwork::create(&model, 2, {"A2"});
  ASSERT_TRUE(lone);
  ASSERT_EQ(lone->pool->allSpecies.top(), 1);
  EXPECT_TRUE(lone->getOdeText().endsWith(QLatin1String("\n\nydot(1) = 0"))) << lone->getOdeText().toStdString();
}

TEST(NetworkOdeText, EmptyNetworkGivesEmptyText) {
  TesModel model;
  buildBindingModel(model);
  auto network = ReactionNetwork::create(&model, 2, {});
  ASSERT_TRUE(network);
  EXPECT_EQ(network->pool->allSpecies.top(), 0);
  EXPECT_EQ(network->pool->dormant.top(), 3);
  EXPECT_EQ(network->getOdeText(), QString());
}

}  // namespace
