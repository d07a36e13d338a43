/*
 * Checks a default simulation description, how initial conditions are compared, added and carried
 * in a QVariant, how binding terms are built from a model's site pairs, and the base Potts term.
 * Two helpers supply ids and initial conditions that are alike except for what a test changes. The
 * equality test sets the rule that the adding test builds on: an equal entry is overwritten, a
 * different one appended. Each test builds its own objects, so their order does not matter.
 */
#include "tesSimulator/simulation/tes_description.h"

#include "modeldb/tests/model/model_builder.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace Tessura {
namespace {

// The braces zero the other bytes, so ids made here differ only in byte 15.
tes::GeometryId id(unsigned char last) {
  tes::GeometryId result{};
  result.data[15] = last;
  return result;
}

// pore and import keep their defaults. The equality test sets each to true and expects a
// difference, so both must default to false.
InitialBiochemistry entry(const std::string& complex, double concentration) {
  InitialBiochemistry e;
  e.Complex = complex;
  e.CellId = id(1);
  e.RegionId = id(2);
  e.Organelle = 0;
  e.Concentration = concentration;
  return e;
}

TEST(Description, StartsWithTheDefaults) {
  const TesDescription d;
  EXPECT_EQ(d.ModelName, "");
  EXPECT_EQ(d.GeometryName, "");
  EXPECT_EQ(d.filePath, "");
  EXPECT_TRUE(d.InitialConditions.empty());
  EXPECT_TRUE(d.ParameterMap.empty());
  EXPECT_GE(d.ParameterMap.bucket_count(), 11u);  // the library rounds 11 up
  EXPECT_TRUE(d.Protocol.empty());
  EXPECT_EQ(d.simulationRunId, -1);
  EXPECT_EQ(d.maxComplexSize, 6);
  const PottsParameters& p = d.ThePottsParameters;
  EXPECT_EQ(p.areaConservation, 1.0);
  EXPECT_EQ(p.volumeConservation, 1.0);
  EXPECT_EQ(p.coherence, 1.0);
  EXPECT_EQ(p.direction, 0.0);
  EXPECT_EQ(p.polarizationComplex, "");
  EXPECT_EQ(p.morphologyStepSize, 10.0);
  EXPECT_EQ(p.surfaceFraction, 0.1);
  EXPECT_EQ(p.theRedistributionType, 1);
  EXPECT_TRUE(p.BindingTerms.empty());
  EXPECT_TRUE(p.doPottsUpdate);
  EXPECT_TRUE(p.pottsterms.empty());
  EXPECT_EQ(d.findInvalidContent(), "");
}

TEST(Description, InitialConditionsAreEqualInAllButConcentration) {
  const InitialBiochemistry base = entry("EGF", 1.0);
  const struct {
    const char* what;
    void (*change)(InitialBiochemistry&);
    bool equal;
  } cases[] = {
      {"concentration", [](InitialBiochemistry& e) { e.Concentration = 7.0; }, true},
      {"letter case of the complex", [](InitialBiochemistry& e) { e.Complex = "egf"; }, false},
      {"cell", [](InitialBiochemistry& e) { e.CellId = id(9); }, false},
      {"first byte of the region", [](InitialBiochemistry& e) { e.RegionId.data[0] = 1; }, false},
      {"organelle", [](InitialBiochemistry& e) { e.Organelle = 1; }, false},
      {"pore", [](InitialBiochemistry& e) { e.pore = true; }, false},
      {"import", [](InitialBiochemistry& e) { e.import = true; }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps changes from adding up; otherwise one unequal field would
    // hide the result of the later cases.
    InitialBiochemistry other = base;
    c.change(other);
    EXPECT_EQ(other == base, c.equal) << c.what;
  }
}

TEST(Description, AddingAnEqualInitialConditionOverwritesTheFirstOnly) {
  TesDescription d;
  EXPECT_TRUE(d.addInitialCondition(entry("EGF", 1.0)));
  EXPECT_TRUE(d.addInitialCondition(entry("EGFR", 2.0)));
  d.InitialConditions.push_back(entry("EGF", 3.0));  // a loaded file may hold equal entries
  // False reports an overwrite: 4.0 lands in entry 0, the equal entry 2 keeps 3.0 and the size
  // stays 3.
  EXPECT_FALSE(d.addInitialCondition(entry("EGF", 4.0)));
  ASSERT_EQ(d.InitialConditions.size(), 3u);
  EXPECT_EQ(d.InitialConditions[0].Concentration, 4.0);
  EXPECT_EQ(d.InitialConditions[1].Concentration, 2.0);
  EXPECT_EQ(d.InitialConditions[2].Concentration, 3.0);
  EXPECT_TRUE(d.addInitialCondition(entry("egf", 5.0)));
  EXPECT_EQ(d.InitialConditions.size(), 4u);
}

TEST(Description, AnInitialConditionTravelsInAVariant) {
  const QVariant carried = QVariant::fromValue(entry("EGF", 1.5));
  // Stops the test early, because value() would return a default-constructed object if the
  // conversion failed.
  ASSERT_TRUE(carried.canConvert<InitialBiochemistry>());
  EXPECT_EQ(carried.value<InitialBiochemistry>().Concentration, 1.5);
  // Equality ignores the concentration, so 0.0 matches 1.5 and this line checks the remaining
  // fields.
  EXPECT_EQ(carried.value<InitialBiochemistry>(), entry("EGF", 0.0));
}

TEST(BindingTerms, AreMadeFromTheModelsSitePairs) {
  TesModel model;
  tes::test::buildReceptorModel(model);
  // The caller owns both the array and its pairs; a null pointer ends the list, so pairs[1] may be
  // read only once pairs[0] is known to be set.
  ModelBindingPair** pairs = model.getBindingBetweenMolecules(-1);
  ASSERT_NE(pairs[0], nullptr);
  ASSERT_NE(pairs[1], nullptr);
  const BindingTerm ligand(*pairs[0], 2.5);
  const BindingTerm dimer(*pairs[1], 0.5);
  // The pairs go before the checks below, so the terms must hold their own copies of the names and
  // indices.
  for (ModelBindingPair** p = pairs; *p; ++p) delete *p;
  delete[] pairs;

  EXPECT_EQ(ligand.molecules[0], "EGFR");
  EXPECT_EQ(ligand.molecules[1], "EGF");
  EXPECT_EQ(ligand.componentName[0], "ext");
  EXPECT_EQ(ligand.componentName[1], "rb");
  EXPECT_EQ(ligand.siteName[0], "L");
  EXPECT_EQ(ligand.siteName[1], "R");
  EXPECT_EQ(ligand.components[0], 0);
  EXPECT_EQ(ligand.components[1], 0);
  EXPECT_EQ(ligand.sites[0], 0);
  EXPECT_EQ(ligand.sites[1], 0);
  EXPECT_EQ(ligand.strength, 2.5);
  EXPECT_EQ(dimer.molecules[0], "EGFR");
  EXPECT_EQ(dimer.molecules[1], "EGFR");
  EXPECT_EQ(dimer.siteName[0], "D");
  // Sites are indices: on EGFR, L is 0 and D is 1.
  EXPECT_EQ(dimer.sites[0], 1);
  EXPECT_EQ(dimer.sites[1], 1);
  EXPECT_EQ(dimer.strength, 0.5);

  // Equal when molecules, components and sites are; names and strength do not count.
  BindingTerm renamed = ligand;
  renamed.strength = 99.0;
  renamed.componentName[0] = "other";
  renamed.siteName[1] = "other";
  EXPECT_EQ(renamed, ligand);
  BindingTerm otherSite = ligand;
  otherSite.sites[1] = 1;
  EXPECT_NE(otherSite, ligand);
  BindingTerm otherComponent = ligand;
  otherComponent.components[0] = 1;
  EXPECT_NE(otherComponent, ligand);
  EXPECT_NE(dimer, ligand);
}

TEST(PottsTerms, TheBaseTermAddsNoEnergy) {
  PottsTerm term;
  EXPECT_EQ(term.neighbourMoveEnergy(nullptr, 3), 0.0);
  EXPECT_EQ(term.elementEnergy(nullptr), 0.0);
  PottsParameters parameters;
  // Only the address is stored. The term lives on the stack and is declared first, so it outlives
  // the parameters, which must not delete it.
  parameters.addPottsTerm(&term);
  ASSERT_EQ(parameters.pottsterms.size(), 1u);
  EXPECT_EQ(parameters.pottsterms[0], &term);
}

}  // namespace
}  // namespace Tessura
