// Volume-only simulations end to end: concentrations set through the
// chemistries, terms assembled, variables numbered, every partition
// integrated by the step, against analytic solutions. Rates are given to
// the species nodes before the first step, so every reaction has a known
// constant.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

namespace Tessura {
namespace {

constexpr double kOn = 2e5;   // 1/(M s)
constexpr double kOff = 0.5;  // 1/s
constexpr double c0 = 1e-5;   // M

class OdeStepTest : public testing::Test {
 public:
  void build(int cubes) {
    grid = test::rowOfCubes(cubes);
    grid->setReactionNetwork(net.network.get());
    region = grid->createRegion(QStringLiteral("cells"));
    for (int i = 0; i < cubes; ++i) grid->addToRegion(cube(i), region);
    group = {region, nullptr};
    ode().setRtol(1e-6);
    ode().setAtol(1e-20);
  }
  OdeSystem& ode() { return *grid->odeSystem(); }
  Cube* cube(int i) { return grid->cubeAt(i, 0, 0); }
  void set(int i, MoleculeComplex* complex, double value) {
    cube(i)->chemistry()->setMoleculeComplexConc(complex, value);
  }
  double get(int i, MoleculeComplex* complex) { return cube(i)->chemistry()->getMoleculeComplexConc(complex); }
  // Every dissociation gets rate `off`, every binding of two species `on`,
  // every binding of a species to itself `self`.
  void setRates(double on, double off, double self = 0) {
    for (int s = 0; s < ode().speciesTableSize(); ++s)
      if (SpeciesNode* node = ode().speciesNodeAt(s)) {
        for (SpeciesTerm& term : node->decayTerms) term.rate = off;
        for (SpeciesTerm& term : node->bindingTerms) term.rate = term.first == node ? self : on;
      }
  }
  bool step(double dt) { return grid->step(dt, &group, 1); }
  // Rate constant of diffusion of a complex between two neighbouring cubes, per unit volume: D · coupling.
  double exchange(MoleculeComplex* complex) {
    return complex->diffusionCoefficient * cube(0)->neighbourList().front().coupling;
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid;
  SpatialRegion* region = nullptr;
  RegionGroup group;
};

// One well-mixed cube: T + L <-> TL and T + T <-> TT with the rates set per case.
struct ReactionCase {
  const char* name;
  double on, off, self;
  double t0, l0, tl0;  // initial T, L, TL
  // Analytic T, L, TL at time t.
  std::function<std::vector<double>(double t)> exact;
};

TEST_F(OdeStepTest, ReactionsFollowTheirAnalyticSolutions) {
  const double delta = c0 - 0.4 * c0;  // hetero-binding: T0 − L0
  // Reversible binding: the equilibrium x = TL from kOn (T0 − x)(L0 − x) = kOff x.
  const double b = 2 * c0 + kOff / kOn, x = (b - std::sqrt(b * b - 4 * c0 * c0)) / 2;
  const std::vector<ReactionCase> cases{
      {"decay TL -> T + L", 0, kOff, 0, 0, 0, c0,
       [](double t) {
         const double left = c0 * std::exp(-kOff * t);
         return std::vector<double>{c0 - left, c0 - left, left};
       }},
      {"hetero-binding T + L -> TL", kOn, 0, 0, c0, 0.4 * c0, 0,
       [delta](double t) {
         // ln(T/L) grows at kOn (T0 − L0).
         const double r = (c0 / (0.4 * c0)) * std::exp(kOn * delta * t);
         const double l = delta / (r - 1);
         return std::vector<double>{l + delta, l, 0.4 * c0 - l};
       }},
      {"homodimer T + T -> TT", 0, 0, kOn, c0, -1, -1,
       [](double t) {
         return std::vector<double>{1 / (1 / c0 + 2 * kOn * t), -1, -1};
       }},
      {"reversible T + L <-> TL to its equilibrium", kOn, kOff, 0, c0, c0, 0,
       [x](double t) {
         return t < 20 ? std::vector<double>{-1, -1, -1} : std::vector<double>{c0 - x, c0 - x, x};
       }},
  };
  for (const ReactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    build(1);
    if (c.t0 >= 0) set(0, net.receptor, c.t0);
    if (c.l0 >= 0) set(0, net.ligand, c.l0);
    if (c.tl0 >= 0) set(0, net.receptorLigand, c.tl0);
    setRates(c.on, c.off, c.self);
    double t = 0;
    for (int s = 0; s < 30; ++s) {
      ASSERT_TRUE(step(1.0));
      t += 1.0;
      const std::vector<double> expected = c.exact(t);
      const double actual[] = {get(0, net.receptor), get(0, net.ligand), get(0, net.receptorLigand)};
      for (int k = 0; k < 3; ++k) {
        if (expected[static_cast<std::size_t>(k)] < 0) continue;
        EXPECT_NEAR(actual[k], expected[static_cast<std::size_t>(k)], 1e-3 * c0) << "species " << k << " at t " << t;
      }
    }
  }
}

// L diffusing along a row of cubes (no reaction partner present).
TEST_F(OdeStepTest, DiffusionModesDecayAtTheirRates) {
  {
    SCOPED_TRACE("two cubes");
    build(2);
    set(0, net.ligand, c0);
    set(1, net.ligand, 0.2 * c0);
    const double rate = exchange(net.ligand) * (1 / cube(0)->volume + 1 / cube(1)->volume);
    const double dt = 0.1 / rate;
    for (int s = 1; s <= 20; ++s) {
      ASSERT_TRUE(step(dt));
      const double difference = 0.8 * c0 * std::exp(-rate * dt * s);
      EXPECT_NEAR(get(0, net.ligand) - get(1, net.ligand), difference, 1e-3 * difference) << "step " << s;
      EXPECT_NEAR(get(0, net.ligand) + get(1, net.ligand), 1.2 * c0, 1e-10 * c0);
    }
  }
  constexpr int n = 4;
  for (int m = 1; m < n; ++m) {
    SCOPED_TRACE("mode " + std::to_string(m) + " of a chain of four cubes");
    build(n);
    auto shape = [m](int i) { return std::cos(m * M_PI * (i + 0.5) / n); };
    for (int i = 0; i < n; ++i) set(i, net.ligand, c0 * (1 + 0.5 * shape(i)));
    const double rate = 2 * exchange(net.ligand) / cube(0)->volume * (1 - std::cos(m * M_PI / n));
    const double dt = 0.2 / rate;
    for (int s = 1; s <= 10; ++s) {
      ASSERT_TRUE(step(dt));
      for (int i = 0; i < n; ++i) {
        const double amplitude = 0.5 * c0 * shape(i) * std::exp(-rate * dt * s);
        EXPECT_NEAR(get(i, net.ligand) - c0, amplitude, 1e-3 * 0.5 * c0) << "cube " << i << " step " << s;
      }
    }
  }
}

TEST_F(OdeStepTest, HeldCubeIsAFixedSource) {
  build(2);
  // Cube 0 is in a second region that holds L at its value.
  set(1, net.ligand, 0.0);
  SpatialRegion* source = grid->createRegion(QStringLiteral("source"));
  source->rules.push_back(std::make_unique<ConcentrationRule>());
  source->rules.back()->species = ode().speciesNode(net.ligand);
  source->rules.back()->value1 = c0;
  source->rules.back()->valueAt = [](const VolumeElement*, const ConcentrationRule* rule) { return rule->value1; };
  grid->addToRegion(cube(0), source);
  ASSERT_DOUBLE_EQ(get(0, net.ligand), c0);
  group = {region, source, nullptr};
  const double rate = exchange(net.ligand) / cube(1)->volume;
  const double dt = 0.2 / rate;
  for (int s = 1; s <= 10; ++s) {
    ASSERT_TRUE(step(dt));
    EXPECT_DOUBLE_EQ(get(0, net.ligand), c0);
    EXPECT_NEAR(get(1, net.ligand), c0 * (1 - std::exp(-rate * dt * s)), 1e-3 * c0) << "step " << s;
  }
}

TEST_F(OdeStepTest, TotalAmountsAreConservedByReactionAndDiffusion) {
  build(4);
  set(0, net.receptor, c0);
  set(3, net.ligand, 2 * c0);
  set(1, net.receptorLigand, 0.5 * c0);
  setRates(kOn, kOff, kOn);
  auto totals = [this] {
    // Receptors and ligands, free or bound, times the cube volumes.
    double receptors = 0, ligands = 0;
    for (int i = 0; i < 4; ++i) {
      receptors += cube(i)->volume * (get(i, net.receptor) + get(i, net.receptorLigand) + 2 * get(i, net.dimer));
      ligands += cube(i)->volume * (get(i, net.ligand) + get(i, net.receptorLigand));
    }
    return std::make_pair(receptors, ligands);
  };
  const auto before = totals();
  for (int s = 0; s < 20; ++s) ASSERT_TRUE(step(0.5));
  const auto after = totals();
  EXPECT_NEAR(after.first, before.first, 1e-10 * before.first);
  EXPECT_NEAR(after.second, before.second, 1e-10 * before.second);
  EXPECT_GT(get(3, net.receptorLigand), 0.0) << "the receptor reached the ligand and bound it";
}

TEST_F(OdeStepTest, NothingToIntegrateChangesAndPrintsNothing) {
  build(2);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(step(1.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ode().getTermCount(), 0);
  EXPECT_TRUE(ode().partitions.empty());

  // A dirty chemistry without species: something changed, but no variable.
  cube(0)->chemistry()->setDirty();
  EXPECT_EQ(ode().rebuildVariables(&group, 1), 0);
  EXPECT_EQ(ode().getVariableCount(), 0);
  EXPECT_EQ(ode().lwork(), 5190);
  EXPECT_EQ(ode().state.size(), 1u);
}

TEST_F(OdeStepTest, UnchangedSecondCallKeepsThePartitions) {
  build(2);
  set(0, net.ligand, c0);
  set(1, net.receptor, c0);
  setRates(kOn, kOff);
  const int numbered = ode().rebuildVariables(&group, 1);
  EXPECT_GT(numbered, 0);
  ASSERT_EQ(ode().partitionCount(), 1);
  const OdePartition* partition = ode().partitions[0].get();
  EXPECT_EQ(partition->size, numbered) << "no held species: every variable is integrated";
  for (int k = 0; k < partition->size; ++k) EXPECT_EQ(partition->globalOfLocal[static_cast<std::size_t>(k)], k);
  EXPECT_EQ(ode().lwork(), 81 * numbered + 5190);
  EXPECT_EQ(ode().rebuildVariables(&group, 1), 0);
  EXPECT_EQ(ode().partitions[0].get(), partition);
  // The diffusion lists are built again on every assembly, with the same terms.
  EXPECT_FALSE(ode().assembleTerms(&group, 1));
  EXPECT_FALSE(partition->codeTables.changedSinceCompiled());

  // A concentration set between steps is what the next step starts from.
  ASSERT_TRUE(step(0.1));
  set(1, net.ligand, 3 * c0);
  ode().setSteadyStateDetection(false);
  ASSERT_TRUE(step(1e-9));
  EXPECT_NEAR(get(1, net.ligand), 3 * c0, 1e-3 * c0);
}

TEST_F(OdeStepTest, ListChangedAfterCompilationIsCompiledAgain) {
  build(1);
  set(0, net.ligand, c0);
  set(0, net.receptor, c0);
  setRates(0, 0);
  ASSERT_GT(ode().rebuildVariables(&group, 1), 0);
  const int compiled = ode().partitions[0]->codeTables.compiledTermCount();
  // A term added straight to a list, with nothing marked: L -> T at 1/s.
  VolumeChemistry* chemistry = cube(0)->chemistry();
  SpeciesNode* l = ode().speciesNode(net.ligand);
  SpeciesNode* t = ode().speciesNode(net.receptor);
  chemistry->addTransformTerm(l, t, chemistry->findInstance(l), chemistry->findInstance(t), 1.0, nullptr);
  EXPECT_EQ(ode().rebuildVariables(&group, 1), 0);
  EXPECT_EQ(ode().partitions[0]->codeTables.compiledTermCount(), compiled + 1);
  ASSERT_TRUE(step(0.5));
  EXPECT_NEAR(get(0, net.ligand), c0 * std::exp(-0.5), 1e-3 * c0);
}

TEST_F(OdeStepTest, MoreVariablesThanAssemblyCountedAreNumberedWithinTheArrays) {
  build(1);
  set(0, net.ligand, c0);
  set(0, net.receptor, c0);
  const int counted = ode().rebuildVariables(&group, 1);
  ASSERT_GT(counted, 0);
  // Two instances added behind assembly's back (no mark), then a forced
  // renumbering: two more than the arrays assembly sized.
  for (MoleculeComplex* complex : {net.adaptor, net.receptorAdaptor}) {
    ode().addSpeciesNode(complex, false);
    cube(0)->chemistry()->addInstance(ode().speciesNode(complex));
  }
  ode().dirty = true;
  EXPECT_EQ(ode().rebuildVariables(&group, 1), counted + 2);
  EXPECT_GE(static_cast<int>(ode().state.size()), counted + 2);
  EXPECT_EQ(ode().lwork(), 81 * (counted + 2) + 5190);
}

TEST_F(OdeStepTest, SteadyStateDetectionSkipsOnlyWhatDoesNotChange) {
  build(1);
  set(0, net.receptorLigand, c0);
  setRates(0, kOff);
  // Only decays and growth from zero: integrated although nothing grows relative to itself.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(step(1.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NEAR(get(0, net.receptorLigand), c0 * std::exp(-kOff), 1e-3 * c0);

  // At rest (rates 0): not integrated, reported.
  setRates(0, 0);
  ode().dirty = true;
  cube(0)->chemistry()->setDirty();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(step(1.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n change underflow \n");
}

TEST_F(OdeStepTest, IntegratorFailureIsReportedAndTheIntervalNotTakenAsReached) {
  build(1);
  set(0, net.receptorLigand, c0);
  setRates(0, kOff);
  // Tolerances no step can meet.
  ode().setRtol(1e-30);
  ode().setAtol(1e-300);
  tes::test::DiagnosticCapture capture;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(step(1.0));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(capture.containsPrefix("Error found at "));
  EXPECT_DOUBLE_EQ(get(0, net.receptorLigand), c0) << "the partition keeps its values from before the step";
}

}  // namespace
}  // namespace Tessura
