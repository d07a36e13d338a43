// Terms copied from a representative equal the terms the builder makes for
// the element itself, and only elements whose rows are placed alike share one.

#include "tesSimulator/ode/membrane_representatives.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace Tessura {
namespace {

// Two membrane elements, each between its own pair of cubes: e1 on the face
// of cubes 0 and 1, e2 on the face of cubes 2 and 3.
struct Scene {
  Scene() {
    grid->setReactionNetwork(net.network.get());
    e1 = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
    e2 = grid->addMembrane(grid->cubeAt(2, 0, 0), 0);
    // Alike but with other values; L outside, Y inside both.
    fill(e1, 3e-9, 2e-6, 5e-6);
    fill(e2, 7e-9, 4e-6, 1e-6);
  }
  void fill(MembraneElement* e, double t, double l, double y) {
    e->setMoleculeComplexConc(net.receptor, t);
    e->outerElement->setMoleculeComplexConc(net.ligand, l);
    e->innerElement->setMoleculeComplexConc(net.adaptor, y);
  }
  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(4);
  MembraneElement* e1 = nullptr;
  MembraneElement* e2 = nullptr;
};

// One term as (kind, index fields, factors, rate, scaled rate, chemistries
// named as inner (1), outer (2), none (0)).
using TermRow = std::tuple<int, std::vector<int>, std::vector<double>, double, double, std::vector<int>>;

std::vector<TermRow> termMultiset(const MembraneElement& e) {
  std::vector<TermRow> rows;
  for (int id = kFirstMembraneKind; id < kTermKindCount; ++id) {
    const TermList& list = e.chemistry()->terms(static_cast<TermKindId>(id));
    const int n = list.kind().participantCount;
    for (const Term& term : list.entries()) {
      std::vector<int> places;
      for (int p = 0; p < n; ++p)
        places.push_back(term.chemistry[p] == nullptr                       ? 0
                         : term.chemistry[p] == e.innerElement->chemistry() ? 1
                         : term.chemistry[p] == e.outerElement->chemistry() ? 2
                                                                             : 3);
      rows.emplace_back(id, std::vector<int>(term.index.begin(), term.index.begin() + n),
                        std::vector<double>(term.factor.begin(), term.factor.begin() + n), term.rate, term.scaledRate,
                        places);
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Rows as (species, codes, concentration), in any order.
// Each scene has its own network: species are compared by notation.
std::vector<std::tuple<std::string, std::vector<int>, double>> rowsOf(const MembraneChemistry& c) {
  std::vector<std::tuple<std::string, std::vector<int>, double>> rows;
  for (const MembraneInstance& instance : c.instances)
    for (int r = 0; r < instance.rowCount(); ++r)
      rows.emplace_back(instance.node->complex->toStdString(), instance.positionRows[r], c.concentrations[instance.concIndex[r]]);
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(MembraneRepresentativesTest, CopiedTermsEqualTheTermsBuiltDirectly) {
  Scene viaReps, direct;
  MembraneRepresentatives reps;
  testing::internal::CaptureStdout();
  reps.assembleMembraneTerms(*viaReps.e1->chemistry());
  reps.assembleMembraneTerms(*viaReps.e2->chemistry());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(reps.count(), 1) << "the second element is a copy";
  direct.e1->chemistry()->buildReactionTerms();
  direct.e2->chemistry()->buildReactionTerms();

  for (auto pick : {&Scene::e1, &Scene::e2}) {
    const MembraneElement& copied = *(viaReps.*pick);
    const MembraneElement& built = *(direct.*pick);
    EXPECT_EQ(termMultiset(copied), termMultiset(built));
    EXPECT_EQ(copied.chemistry()->termCount, built.chemistry()->termCount);
    EXPECT_EQ(copied.chemistry()->concentrationCount(), built.chemistry()->concentrationCount());
    // Own rows keep their values, the rows of the products start at 0.
    auto codesIn = [](const MembraneElement& e) {
      auto rows = rowsOf(*e.chemistry());
      for (auto& row : rows)
        for (int& code : std::get<1>(row))
          code = code == e.id ? 1 : code == e.innerElement->id ? 0 : code == e.outerElement->id ? 2 : -1;
      return rows;
    };
    EXPECT_EQ(codesIn(copied), codesIn(built));
    // The volume partners gained the same species.
    for (auto side : {&MembraneElement::innerElement, &MembraneElement::outerElement}) {
      const VolumeChemistry& a = *(copied.*side)->chemistry();
      const VolumeChemistry& b = *(built.*side)->chemistry();
      ASSERT_EQ(a.instances.size(), b.instances.size());
      for (std::size_t i = 0; i < a.instances.size(); ++i)
        EXPECT_EQ(a.instances[i].node->complex->toStdString(), b.instances[i].node->complex->toStdString());
      EXPECT_EQ(a.concentrations, b.concentrations);
    }
  }
  EXPECT_DOUBLE_EQ(viaReps.e2->getMoleculeComplexConc(viaReps.net.receptor), 7e-9);
  EXPECT_TRUE(viaReps.e2->innerElement->chemistry()->dirty);
}

TEST(MembraneRepresentativesTest, RowsPlacedOtherwiseDoNotMatchARepresentative) {
  // TL with L outside on e1, and on e2 one row of TL too (same count) but
  // with L at the inner element: the key must tell them apart.
  Scene scene;
  MembraneRepresentatives reps;
  SpeciesNode* TL = nullptr;
  scene.e1->setMoleculeComplexConc(scene.net.receptorLigand, 1e-9);
  TL = scene.grid->odeSystem()->speciesNode(scene.net.receptorLigand);
  MembraneChemistry& second = *scene.e2->chemistry();
  second.concentrations[second.findOrAddRow(TL, {scene.e2->id, scene.e2->innerElement->id})] = 2e-9;
  testing::internal::CaptureStdout();
  reps.assembleMembraneTerms(*scene.e1->chemistry());
  reps.assembleMembraneTerms(second);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no row lost its concentration";
  EXPECT_EQ(reps.count(), 2);
  const int instance = second.findInstance(TL);
  ASSERT_GE(instance, 0);
  const int row = second.findPositionRow(second.instances[instance], {scene.e2->id, scene.e2->innerElement->id}, true);
  ASSERT_GE(row, 0);
  EXPECT_DOUBLE_EQ(second.concentrations[second.instances[instance].concIndex[row]], 2e-9);
}

TEST(MembraneRepresentativesTest, AVolumeSpeciesHeldOnlyAtOneElementKeepsTheirTermsApart) {
  // L is held by a concentration rule in e2's outer cube: its terms carry
  // factor 0 for L there, so e2 cannot take e1's terms.
  const auto holdLigandOutsideE2 = [](Scene& scene) {
    SpatialRegion* region = scene.grid->createRegion(QStringLiteral("held"));
    region->rules.push_back(std::make_unique<ConcentrationRule>());
    region->rules.back()->species = scene.grid->odeSystem()->speciesNode(scene.net.ligand);
    scene.grid->cubeAt(3, 0, 0)->addRegion(region);
  };
  Scene viaReps;
  holdLigandOutsideE2(viaReps);
  MembraneRepresentatives reps;
  reps.assembleMembraneTerms(*viaReps.e1->chemistry());
  reps.assembleMembraneTerms(*viaReps.e2->chemistry());
  EXPECT_EQ(reps.count(), 2);
  Scene direct;
  holdLigandOutsideE2(direct);
  direct.e2->chemistry()->buildReactionTerms();
  EXPECT_EQ(termMultiset(*viaReps.e2), termMultiset(*direct.e2));
}

}  // namespace
}  // namespace Tessura
