// Volume-only simulations end to end: concentrations set through the
// chemistries, terms assembled, variables numbered, every partition
// integrated by the step, against analytic solutions. Rates are given to
// the species nodes before the first step, so every reaction has a known
// constant.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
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
    EXPECT_EQ(ode().setRtol(1e-6), QString());
    EXPECT_EQ(ode().setAtol(1e-20), QString());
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
  // Replaces the evaluators of partition p by ones that count their calls
  // (valid until the next renumbering).
  void countEvaluations(int p, int* rightHandSides, int* jacobianProducts) {
    struct CountingRhs : RightHandModule {
      using RightHandModule::RightHandModule;
      void compute() override {
        ++*calls;
        RightHandModule::compute();
      }
      int* calls = nullptr;
    };
    struct CountingJacv : JacVModule {
      using JacVModule::JacVModule;
      void compute() override {
        ++*calls;
        JacVModule::compute();
      }
      int* calls = nullptr;
    };
    const auto i = static_cast<std::size_t>(p);
    const RightHandModule& rhs = *ode().rhsModules[i];
    auto countingRhs = std::make_unique<CountingRhs>(rhs.structure, rhs.firstChemistry, rhs.chemistryCount,
                                                     rhs.variableCount);
    countingRhs->output = rhs.output;
    countingRhs->partition = rhs.partition;
    countingRhs->calls = rightHandSides;
    const JacVModule& jacv = *ode().jacvModules[i];
    auto countingJacv = std::make_unique<CountingJacv>(jacv.structure, jacv.firstChemistry, jacv.chemistryCount,
                                                       jacv.variableCount);
    countingJacv->output = jacv.output;
    countingJacv->partition = jacv.partition;
    countingJacv->calls = jacobianProducts;
    ode().rhsModules[i] = std::move(countingRhs);
    ode().jacvModules[i] = std::move(countingJacv);
  }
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

// The step sets only the settings at the head of the integrator's work
// array; the rest is left as it is (unreached pages cost no memory). Work
// full of NaN before every step must then give the same numbers as a work
// array the integrator starts with anew: it writes what it reads.
TEST_F(OdeStepTest, StepsDoNotDependOnWhatTheWorkArrayHeld) {
  auto run = [this](bool poison) {
    build(4);
    set(0, net.receptor, c0);
    set(3, net.ligand, 2 * c0);
    setRates(kOn, kOff, kOn);
    ode().setSteadyStateDetection(false);
    EXPECT_GT(ode().rebuildVariables(&group, 1), 0);
    for (int s = 0; s < 4; ++s) {
      if (poison) std::fill_n(ode().work.data(), ode().work.size(), std::nan(""));
      EXPECT_TRUE(step(0.5));
    }
    return ode().state;
  };
  const std::vector<double> poisoned = run(true);
  const std::vector<double> fresh = run(false);
  EXPECT_EQ(poisoned, fresh);
  EXPECT_GT(get(3, net.receptorLigand), 0.0);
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

  // At rest (rates 0): not integrated, and nothing said about it.
  setRates(0, 0);
  ode().dirty = true;
  cube(0)->chemistry()->setDirty();
  const double atRest = get(0, net.receptorLigand);
  const double initialStep = ode().initialStepSize();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(step(1.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ode().initialStepSize(), initialStep) << "the integrator never ran";
  EXPECT_EQ(get(0, net.receptorLigand), atRest);
}

// The default settings (rtol 1e-4, detection on) with a decay TL -> T + L:
// a slow process must proceed however short the step, a fast one however long.
TEST_F(OdeStepTest, SlowAndFastDecaysProceedWithSteadyStateDetection) {
  struct DecayCase {
    double rate;  // 1/s
    double dt;    // s
  };
  std::vector<DecayCase> cases;
  for (double rate : {5e-5, 1e-3, 1.0})
    for (double dt : {0.1, 1.0, 100.0, 1000.0}) cases.push_back({rate, dt});
  for (const DecayCase& c : cases) {
    SCOPED_TRACE("k = " + std::to_string(c.rate) + " /s, dt = " + std::to_string(c.dt) + " s");
    build(1);
    EXPECT_EQ(ode().setRtol(1e-4), QString());
    EXPECT_EQ(ode().setAtol(1e-14), QString());
    ASSERT_TRUE(ode().getSteadyStateDetection());
    set(0, net.receptorLigand, c0);
    setRates(0, c.rate);
    // 20 half-lives, or 20,000 s when that is shorter, in whole steps.
    const double span = std::min(20 * std::log(2.0) / c.rate, 20000.0);
    const int steps = std::max(1, static_cast<int>(std::lround(span / c.dt)));
    testing::internal::CaptureStdout();
    for (int s = 0; s < steps; ++s) ASSERT_TRUE(step(c.dt));
    testing::internal::GetCapturedStdout();
    const double t = steps * c.dt;
    const double exact = c0 * std::exp(-c.rate * t);
    const double left = get(0, net.receptorLigand);
    // Relative to the amount left, with the absolute tolerance as a floor
    // once the decay has gone below it.
    EXPECT_NEAR(left, exact, 1e-3 * exact + 1e-14) << "after " << t << " s";
    EXPECT_NEAR(get(0, net.receptor) + left, c0, 1e-9 * c0) << "TL -> T + L conserves the receptor";
  }
}

// T + L <-> TL with slow rates, from one side: the equilibrium is approached
// so slowly that each step changes little relative to the amounts.
TEST_F(OdeStepTest, SlowReversibleBindingReachesItsEquilibriumWithSteadyStateDetection) {
  constexpr double on = 2.0, off = 1e-5;  // 1/(M s), 1/s
  build(1);
  EXPECT_EQ(ode().setRtol(1e-4), QString());
  EXPECT_EQ(ode().setAtol(1e-14), QString());
  set(0, net.receptor, c0);
  set(0, net.ligand, c0);
  setRates(on, off);
  // on (c0 − x)² = off x.
  const double b = 2 * c0 + off / on, x = (b - std::sqrt(b * b - 4 * c0 * c0)) / 2;
  testing::internal::CaptureStdout();
  for (int s = 0; s < 400; ++s) ASSERT_TRUE(step(5000.0));  // 2e6 s: more than 40 relaxation times
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(get(0, net.receptorLigand), x, 1e-5 * x);
  EXPECT_NEAR(get(0, net.receptor), c0 - x, 1e-5 * (c0 - x));
  EXPECT_NEAR(get(0, net.ligand), c0 - x, 1e-5 * (c0 - x));
}

// A system that truly sits at rest costs one right-hand side per step and no
// integration, and is reported once for the whole run of skipped steps.
TEST_F(OdeStepTest, SystemAtRestIsSkippedWithoutChange) {
  struct RestCase {
    const char* name;
    double on, off;
  };
  // The equilibrium of T + L <-> TL at kOn, kOff; and the same amounts with
  // rates so small that nothing moves by more than rtol·|y| + atol in a step.
  const double b = 2 * c0 + kOff / kOn, x = (b - std::sqrt(b * b - 4 * c0 * c0)) / 2;
  const std::vector<RestCase> cases{{"all rates zero", 0, 0}, {"rates below the weights", 1e-6, 1e-17}};
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    build(1);
    EXPECT_EQ(ode().setRtol(1e-4), QString());
    EXPECT_EQ(ode().setAtol(1e-14), QString());
    set(0, net.receptor, c0 - x);
    set(0, net.ligand, c0 - x);
    set(0, net.receptorLigand, x);
    setRates(c.on, c.off);
    ASSERT_GT(ode().rebuildVariables(&group, 1), 0);
    ASSERT_EQ(ode().partitionCount(), 1);
    int rightHandSides = 0, jacobianProducts = 0;
    countEvaluations(0, &rightHandSides, &jacobianProducts);
    const double before[] = {get(0, net.receptor), get(0, net.ligand), get(0, net.receptorLigand)};
    const double initialStep = ode().initialStepSize();
    testing::internal::CaptureStdout();
    for (int s = 0; s < 5; ++s) ASSERT_TRUE(step(1.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "skipping is a normal event";
    const double after[] = {get(0, net.receptor), get(0, net.ligand), get(0, net.receptorLigand)};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(after[k], before[k]) << "species " << k << " bit-identical";
    EXPECT_EQ(ode().initialStepSize(), initialStep) << "the integrator never ran";
    EXPECT_EQ(rightHandSides, 5) << "one right-hand side per step";
    EXPECT_EQ(jacobianProducts, 0);
  }
}

// T + L <-> TL sits at its equilibrium for 1000 steps of 1 s, all skipped;
// then ligand is added from outside and one short step taken. The time
// skipped before the addition must not be integrated with the new amounts:
// the step moves the binding by what 0.01 s gives, not by what 1000 s would.
TEST_F(OdeStepTest, OutsideChangeEndsTheSkippedTimeItWouldOtherwiseBeIntegratedWith) {
  constexpr double on = 2e3, off = 1e-2, dt = 0.01;  // 1/(M s), 1/s, s
  build(1);
  EXPECT_EQ(ode().setRtol(1e-6), QString());
  EXPECT_EQ(ode().setAtol(1e-20), QString());
  const double b = 2 * c0 + off / on, x = (b - std::sqrt(b * b - 4 * c0 * c0)) / 2;
  set(0, net.receptor, c0 - x);
  set(0, net.ligand, c0 - x);
  set(0, net.receptorLigand, x);
  setRates(on, off);
  testing::internal::CaptureStdout();
  for (int s = 0; s < 1000; ++s) ASSERT_TRUE(step(1.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(get(0, net.receptorLigand), x);

  const double ligand = c0 - x + 1e-4;
  set(0, net.ligand, ligand);
  ASSERT_TRUE(step(dt));
  // Over dt the binding proceeds at about its initial net rate.
  const double rate = on * (c0 - x) * ligand - off * x;
  const double gained = get(0, net.receptorLigand) - x;
  EXPECT_NEAR(gained, rate * dt, 0.05 * rate * dt) << "gained " << gained << " in " << dt << " s";
}

// L is held by a constant rule, then released: from then on every reaction
// of L is integrated again, so receptors and ligands are conserved.
TEST_F(OdeStepTest, ReleasedConcentrationRuleLeavesEveryReactionIntegrated) {
  struct ReleaseCase {
    const char* name;
    std::function<void(SpatialRegion*)> release;
  };
  const std::vector<ReleaseCase> cases{
      {"rule removed", [](SpatialRegion* r) { r->removeConcentrationRule("L", false); }},
      {"value set without keeping it", [](SpatialRegion* r) { r->setConcentration("L", 2 * c0, false); }},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    build(1);
    set(0, net.receptor, c0);
    region->setConcentration("L", c0, true);
    setRates(kOn, kOff);
    for (int s = 0; s < 3; ++s) ASSERT_TRUE(step(1.0));
    ASSERT_EQ(get(0, net.ligand), c0) << "held while the rule lasts";
    ASSERT_GT(get(0, net.receptorLigand), 0.0);

    c.release(region);
    const double ligands = get(0, net.ligand) + get(0, net.receptorLigand);
    const double receptors = get(0, net.receptor) + get(0, net.receptorLigand);
    for (int s = 1; s <= 5; ++s) {
      ASSERT_TRUE(step(1.0));
      EXPECT_NEAR(get(0, net.ligand) + get(0, net.receptorLigand), ligands, 1e-12 * ligands) << "step " << s;
      EXPECT_NEAR(get(0, net.receptor) + get(0, net.receptorLigand), receptors, 1e-12 * receptors) << "step " << s;
    }
    const VolumeChemistry& chemistry = *cube(0)->chemistry();
    for (VolumeList held : {VolumeList::HeldTransform, VolumeList::HeldDecay, VolumeList::HeldBinding})
      EXPECT_EQ(chemistry.terms(held).count(), 0) << "held list " << static_cast<int>(held);
    // The binding T + L -> TL reaches its equilibrium from the new amounts.
    for (int s = 0; s < 30; ++s) ASSERT_TRUE(step(1.0));
    const double x = get(0, net.receptorLigand);
    EXPECT_NEAR(kOn * get(0, net.receptor) * get(0, net.ligand), kOff * x, 1e-4 * kOff * x);
  }
}

// A species that no assembly has spread yet (placed without marking
// anything, as content moved by a cell-shape change can be) is spread by
// diffusion into a cube that the same assembly pass has already visited:
// that cube must get its terms before the step, or L there neither leaves
// nor receives and the amount of L is not conserved.
TEST_F(OdeStepTest, SpeciesSpreadByDiffusionGetsItsTermsBeforeTheStep) {
  for (int start : {0, 1}) {
    SCOPED_TRACE("L placed in cube " + std::to_string(start));
    build(2);
    set(0, net.receptor, c0);
    setRates(0, 0);
    ASSERT_TRUE(step(1e-6));
    if (ode().speciesNode(net.ligand) == nullptr) ode().addSpeciesNode(net.ligand, false);
    ASSERT_EQ(cube(0)->chemistry()->findInstance(ode().speciesNode(net.ligand)), -1);
    VolumeChemistry& placed = *cube(start)->chemistry();
    const int instance = placed.addInstance(ode().speciesNode(net.ligand));
    placed.concentrations[static_cast<std::size_t>(instance)] = c0;
    ode().dirty = true;
    const double rate = exchange(net.ligand) * (1 / cube(0)->volume + 1 / cube(1)->volume);
    const double dt = 0.5 / rate;
    ASSERT_TRUE(step(dt));
    EXPECT_NEAR(get(0, net.ligand) + get(1, net.ligand), c0, 1e-10 * c0);
    EXPECT_NEAR(get(start, net.ligand) - get(1 - start, net.ligand), c0 * std::exp(-rate * dt), 1e-4 * c0);
  }
}

// A binding partner that only appears late in a reaction build (T, the
// product of TY's decay, after L has been visited) must still give both
// halves of T + L -> TL. Checked on the right-hand side at a state where T
// and L are present and TL is not: dTL/dt = kOn T L.
TEST_F(OdeStepTest, PartnerCreatedLateInABuildGetsTheWholeBindingRate) {
  build(1);
  set(0, net.ligand, c0);
  set(0, net.receptorAdaptor, c0);
  setRates(kOn, kOff);
  ASSERT_GT(ode().rebuildVariables(&group, 1), 0);
  const VolumeChemistry& chemistry = *cube(0)->chemistry();
  auto variableOf = [&](MoleculeComplex* complex) {
    const int instance = chemistry.findInstance(ode().speciesNode(complex));
    EXPECT_GE(instance, 0) << complex->name;
    return chemistry.variableIndex[static_cast<std::size_t>(instance)];
  };
  ASSERT_EQ(ode().partitionCount(), 1);
  const OdePartition& partition = *ode().partitions[0];
  std::vector<double> y(static_cast<std::size_t>(partition.size), 0.0), f(y.size(), 0.0);
  const double t = 2 * c0, l = 3 * c0;
  auto local = [&](MoleculeComplex* complex) {
    return static_cast<std::size_t>(partition.localOfGlobal[static_cast<std::size_t>(variableOf(complex))]);
  };
  y[local(net.receptor)] = t;
  y[local(net.ligand)] = l;
  const int n = partition.size, p = 0;
  const double time = 0;
  ode().rowmapFcn(&n, &time, y.data(), f.data(), nullptr, &p);
  EXPECT_NEAR(f[local(net.receptorLigand)], kOn * t * l, 1e-12 * kOn * t * l);
  EXPECT_NEAR(f[local(net.ligand)], -kOn * t * l, 1e-12 * kOn * t * l);
}

// A step of 1e20 s: against its end the integrator's first step is within
// the rounding of the time, so the integration cannot begin.
constexpr double kStepBeyondTheIntegrator = 1e20;

TEST_F(OdeStepTest, IntegratorFailureIsReportedAndTheIntervalNotTakenAsReached) {
  build(1);
  set(0, net.receptorLigand, c0);
  setRates(0, kOff);
  tes::test::DiagnosticCapture capture;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(step(kStepBeyondTheIntegrator));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(capture.containsPrefix("Error found at "));
  EXPECT_DOUBLE_EQ(get(0, net.receptorLigand), c0) << "the partition keeps its values from before the step";
  EXPECT_FALSE(ode().valueNotFinite()) << "every number stayed finite";
  ASSERT_TRUE(ode().integrationFailure());
  EXPECT_EQ(ode().integrationFailure()->partition, 0);
  EXPECT_EQ(ode().integrationFailure()->status, tes::kRowmapStepTooSmall);
  EXPECT_GT(ode().integrationFailure()->timeBeforeEnd, 0.0);
  EXPECT_LE(ode().integrationFailure()->timeBeforeEnd, kStepBeyondTheIntegrator);

  // A step the integrator can take: it succeeds and says so.
  EXPECT_TRUE(step(1.0));
  EXPECT_FALSE(ode().integrationFailure());
  EXPECT_NEAR(get(0, net.receptorLigand), c0 * std::exp(-kOff), 1e-5 * c0);
}

// Two partitions, the first and last cube of a row of three (the middle one
// in no group): when the second cannot be integrated, the first, integrated
// before it, keeps its values from before the step too.
TEST_F(OdeStepTest, AStepThatFailsInOnePartitionLeavesEveryPartitionAsItWas) {
  grid = test::rowOfCubes(3);
  grid->setReactionNetwork(net.network.get());
  SpatialRegion* first = grid->createRegion(QStringLiteral("first"));
  SpatialRegion* last = grid->createRegion(QStringLiteral("last"));
  grid->addToRegion(cube(0), first);
  grid->addToRegion(cube(2), last);
  const RegionGroup groups[2] = {{first, nullptr}, {last, nullptr}};
  set(0, net.receptorLigand, c0);
  set(2, net.receptorLigand, c0);
  setRates(0, kOff);
  ASSERT_TRUE(grid->step(1.0, groups, 2));
  ASSERT_EQ(ode().partitionCount(), 2);
  const double before = get(0, net.receptorLigand);
  EXPECT_LT(before, c0) << "the first partition was integrated";

  set(2, net.receptor, std::numeric_limits<double>::quiet_NaN());
  tes::test::DiagnosticCapture capture;
  EXPECT_FALSE(grid->step(1.0, groups, 2));
  ASSERT_TRUE(ode().valueNotFinite());
  EXPECT_EQ(get(0, net.receptorLigand), before);
}

// After a step that fails the integration starts afresh: the next step is
// the one a system started from the state the run stays at would take, bit
// for bit. Two partitions at the fixture's tolerances: the first (cube 0)
// TL falling apart; the second (cube 2) a hair off the equilibrium of
// T + L <-> TL, so close that steady-state detection skips it for two steps
// of 1 s but not for three. The step that fails is one the first partition
// cannot begin, before the second is reached: neither the trial step it
// ended with nor the two seconds the second partition skipped before it are
// carried into the next step.
TEST_F(OdeStepTest, AfterAFailedStepTheNextStartsAsASystemStartedFromItsStateWould) {
  // T = L = c0 and TL 8e-12 above its equilibrium 4e-5: every species moves
  // at 4e-12 per second against a weight of 1e-6 · c0 + 1e-20.
  const double a = c0, tl = kOn * c0 * c0 / kOff + 8e-12;
  std::vector<RegionGroup> groups;
  // The run's start, its variables numbered.
  const auto startTwoPartitions = [&] {
    grid = test::rowOfCubes(3);
    grid->setReactionNetwork(net.network.get());
    SpatialRegion* decaying = grid->createRegion(QStringLiteral("decaying"));
    SpatialRegion* resting = grid->createRegion(QStringLiteral("resting"));
    grid->addToRegion(cube(0), decaying);
    grid->addToRegion(cube(2), resting);
    groups = {{decaying, nullptr}, {resting, nullptr}};
    EXPECT_EQ(ode().setRtol(1e-6), QString());
    EXPECT_EQ(ode().setAtol(1e-20), QString());
    set(0, net.receptorLigand, c0);
    set(2, net.receptor, a);
    set(2, net.ligand, a);
    set(2, net.receptorLigand, tl);
    setRates(kOn, kOff);
    ode().rebuildVariables(groups.data(), 2);
  };
  const auto twoPartitionStep = [&](double dt) { return grid->step(dt, groups.data(), 2); };
  const std::vector<MoleculeComplex*> species{net.receptor, net.ligand, net.receptorLigand};
  // Each cube keeps to its own reactions.
  for (MoleculeComplex* each : species) each->diffusionCoefficient = 0.0;
  const auto values = [&] {
    std::vector<double> all;
    for (int c : {0, 2})
      for (MoleculeComplex* each : species) all.push_back(get(c, each));
    return all;
  };
  const auto setValues = [&](const std::vector<double>& all) {
    std::size_t k = 0;
    for (int c : {0, 2})
      for (MoleculeComplex* each : species) set(c, each, all[k++]);
  };
  const auto resting = [](const std::vector<double>& all) { return std::vector<double>(all.begin() + 3, all.end()); };

  startTwoPartitions();
  const std::vector<double> start = values();
  testing::internal::CaptureStdout();
  for (int s = 0; s < 2; ++s) ASSERT_TRUE(twoPartitionStep(1.0));
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(ode().partitionCount(), 2);
  const std::vector<double> stayed = values();
  ASSERT_NE(stayed[2], start[2]) << "the first partition was integrated";
  ASSERT_EQ(resting(stayed), resting(start)) << "the second partition rested";

  // A step the first partition cannot begin: the integration gives up
  // before the second partition is reached.
  {
    tes::test::DiagnosticCapture capture;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(twoPartitionStep(kStepBeyondTheIntegrator));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
  }
  ASSERT_TRUE(ode().integrationFailure());
  EXPECT_EQ(ode().integrationFailure()->partition, 0);
  EXPECT_EQ(values(), stayed);
  EXPECT_EQ(ode().initialStepSize(), 1e-4) << "the failed integration's last trial step is not kept";

  // The next step against one of a system built afresh (its variables
  // numbered in the same order) and given the state the run stayed at.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(twoPartitionStep(1.0));
  const std::vector<double> resumed = values();
  startTwoPartitions();
  setValues(stayed);
  ASSERT_TRUE(twoPartitionStep(1.0));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(resumed, values());
  EXPECT_EQ(resting(resumed), resting(start)) << "the second partition rests one second after the failed step";
}

// A value set from outside (as an event sets one) that the integration
// cannot carry: the step fails at its start, names the variable and keeps
// the values from before it. Before that, TL -> T + L at kOff from T = TL =
// c0 gives T = c0 (2 - exp(-kOff t)).
struct BeyondNumbersCase {
  const char* name;
  double on;
  MoleculeComplex* test::MembraneNetwork::*species;
  double value;
};

TEST_F(OdeStepTest, AValueBeyondWhatTheIntegrationCanCarryEndsTheStepAtItsStart) {
  const std::vector<BeyondNumbersCase> cases{
      // Its rates are not numbers either, which compare false with everything:
      // steady-state detection would take them for no change.
      {"a value that is not a number", kOn, &test::MembraneNetwork::receptor,
       std::numeric_limits<double>::quiet_NaN()},
      // Finite, and so are the rates, but the integrator's trial steps are
      // not: the largest value is the one named.
      {"a value whose rate the integrator's steps cannot carry", 0, &test::MembraneNetwork::receptorLigand, 1e308},
  };
  for (const BeyondNumbersCase& c : cases) {
    SCOPED_TRACE(c.name);
    build(1);
    set(0, net.receptor, c0);
    set(0, net.receptorLigand, c0);
    setRates(c.on, kOff);
    ASSERT_TRUE(step(1.0));
    EXPECT_FALSE(ode().valueNotFinite());
    if (c.on == 0) {
      EXPECT_NEAR(get(0, net.receptor), c0 * (2 - std::exp(-kOff)), 1e-5 * c0);
    }

    MoleculeComplex* species = net.*c.species;
    set(0, species, c.value);
    std::vector<double> before;
    for (MoleculeComplex* each : {net.receptor, net.ligand, net.receptorLigand}) before.push_back(get(0, each));
    tes::test::DiagnosticCapture capture;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(step(1.0));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ode().valueNotFinite());
    EXPECT_EQ(ode().complexOfVariable(ode().valueNotFinite()->variable), species);
    EXPECT_EQ(ode().valueNotFinite()->timeBeforeEnd, 1.0);
    std::vector<double> after;
    for (MoleculeComplex* each : {net.receptor, net.ligand, net.receptorLigand}) after.push_back(get(0, each));
    for (std::size_t k = 0; k < before.size(); ++k)
      EXPECT_TRUE(after[k] == before[k] || (std::isnan(after[k]) && std::isnan(before[k]))) << "species " << k;
  }
}

}  // namespace
}  // namespace Tessura
