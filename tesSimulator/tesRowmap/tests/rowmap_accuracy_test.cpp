// The integrator's results against independent truth: analytic solutions, the
// exponential as stability function, conservation laws and CVODE.
#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/worker_team.h"
#include "tesSimulator/tesRowmap/tests/rowmap_call.h"
#include "tesSimulator/tesRowmap/tests/support/cvode_reference.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace tes {
namespace {

using test::RowmapCall;

// Attracting limit cycle: r' = r(1 − r²), θ' = 1 in Cartesian form.
void cycleRhs(const int*, const double*, const double* y, double* f, const double*, const int*) {
  const double s = 1.0 - y[0] * y[0] - y[1] * y[1];
  f[0] = y[0] * s - y[1];
  f[1] = y[1] * s + y[0];
}
void cycleJacv(const int*, const double*, const double* y, const double* v, double* z, const double*, const int*) {
  const double x = y[0], w = y[1];
  z[0] = (1.0 - 3.0 * x * x - w * w) * v[0] + (-2.0 * x * w - 1.0) * v[1];
  z[1] = (-2.0 * x * w + 1.0) * v[0] + (1.0 - x * x - 3.0 * w * w) * v[1];
}
std::vector<double> cycleExact(double t) {
  const double r0 = 0.5;
  const double r = 1.0 / std::sqrt(1.0 + (1.0 / (r0 * r0) - 1.0) * std::exp(-2.0 * t));
  return {r * std::cos(t), r * std::sin(t)};
}

// y' = cos(t)·y, y = exp(sin t): a time-dependent system.
void seasonalRhs(const int*, const double* t, const double* y, double* f, const double*, const int*) {
  f[0] = std::cos(*t) * y[0];
}
void seasonalJacv(const int*, const double* t, const double*, const double* v, double* z, const double*, const int*) {
  z[0] = std::cos(*t) * v[0];
}
void seasonalDfdt(const int*, const double* t, const double* y, double* ft, const double*, const int*) {
  ft[0] = -std::sin(*t) * y[0];
}

// y' = A·y with A = [[a, −b], [b, a]]: the complex scalar equation for λ = a + ib.
double gA = 0.0, gB = 0.0;
void rotationRhs(const int*, const double*, const double* y, double* f, const double*, const int*) {
  f[0] = gA * y[0] - gB * y[1];
  f[1] = gB * y[0] + gA * y[1];
}
void rotationJacv(const int*, const double*, const double*, const double* v, double* z, const double*, const int*) {
  rotationRhs(nullptr, nullptr, v, z, nullptr, nullptr);
}

double maxDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// A call set up for single steps of a prescribed size: tolerances any step meets.
RowmapCall fixedStepCall(RowmapRhs rhs, RowmapJacv jacv, std::vector<double> y0, int method) {
  RowmapCall call(rhs, jacv, std::move(y0));
  call.iwork[1] = method;
  call.rtol = call.atol = 1e6;
  return call;
}

void stepTo(Rowmap& rowmap, RowmapCall& call, double tEnd) {
  call.h = tEnd - call.t;
  call.tEnd = tEnd;
  ASSERT_EQ(call.run(rowmap), kRowmapReachedEnd);
  ASSERT_EQ(call.steps(), 1);
}

std::vector<double> fixedSteps(RowmapCall call, double tEnd, int steps) {
  Rowmap rowmap;
  for (int s = 1; s <= steps; ++s) stepTo(rowmap, call, tEnd * s / steps);
  return call.y;
}

double observedOrder(double coarseError, double fineError) { return std::log2(coarseError / fineError); }

class EveryMethod : public testing::TestWithParam<int> {};

TEST_P(EveryMethod, FixedStepsConvergeWithOrderFour) {
  const int method = GetParam();
  double previous = 0.0;
  for (int steps : {10, 20, 40}) {
    const double error =
        maxDifference(fixedSteps(fixedStepCall(cycleRhs, cycleJacv, {0.5, 0.0}, method), 1.0, steps), cycleExact(1.0));
    if (previous > 0.0) {
      EXPECT_NEAR(observedOrder(previous, error), 4.0, 0.5) << steps << " steps";
    }
    previous = error;
  }
}

TEST_P(EveryMethod, TimeDependentSystemConvergesWithOrderFour) {
  const int method = GetParam();
  double previous = 0.0;
  for (int steps : {10, 20, 40}) {
    RowmapCall call = fixedStepCall(seasonalRhs, seasonalJacv, {1.0}, method);
    call.timeDependent = 1;
    call.dfdt = seasonalDfdt;
    call.useDfdt = 1;
    const double error = std::fabs(fixedSteps(call, 2.0, steps)[0] - std::exp(std::sin(2.0)));
    if (previous > 0.0) {
      EXPECT_NEAR(observedOrder(previous, error), 4.0, 0.5) << steps << " steps";
    }
    previous = error;
  }
}

TEST_P(EveryMethod, EmbeddedSolutionHasOrderThree) {
  // The local error of the embedded solution y + e shrinks like h⁴.
  const int method = GetParam();
  double previous = 0.0;
  for (double h : {0.2, 0.1, 0.05}) {
    RowmapCall call = fixedStepCall(cycleRhs, cycleJacv, {0.5, 0.0}, method);
    Rowmap rowmap;
    stepTo(rowmap, call, h);
    const RowmapWorkLayout layout(call.n, 70);
    const std::vector<double> exact = cycleExact(h);
    std::vector<double> embedded(2);
    for (int i = 0; i < 2; ++i) embedded[i] = call.y[i] + call.work[layout.error + i];
    const double error = maxDifference(embedded, exact);
    if (previous > 0.0) {
      EXPECT_NEAR(observedOrder(previous, error), 4.0, 0.5) << "h " << h;
    }
    previous = error;
  }
}

TEST_P(EveryMethod, StabilityFunctionMatchesTheExponentialToFifthOrder) {
  // One step of y' = λy gives R(hλ)·y0; R(z) − e^z = O(z⁵), on the real axis and
  // off it. Steps are small enough for the z⁵ term to dominate in every set.
  const int method = GetParam();
  for (const std::complex<double> lambda : {std::complex<double>(-1.0, 0.0), std::complex<double>(-0.6, 0.8)}) {
    gA = lambda.real();
    gB = lambda.imag();
    double previous = 0.0;
    for (double h : {0.05, 0.025, 0.0125}) {
      RowmapCall call = fixedStepCall(rotationRhs, rotationJacv, {1.0, 0.0}, method);
      Rowmap rowmap;
      stepTo(rowmap, call, h);
      const std::complex<double> r(call.y[0], call.y[1]);
      const double error = std::abs(r - std::exp(h * lambda));
      if (previous > 0.0) {
        EXPECT_NEAR(observedOrder(previous, error), 5.0, 0.4) << lambda << " h " << h;
      }
      previous = error;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rowmap, EveryMethod, testing::Range(1, 7));

TEST(RowmapAgainstCvode, RobertsonKinetics) {
  const std::vector<double> y0 = {1.0, 0.0, 0.0};
  const double tEnd = 40.0, rtol = 1e-6, atol = 1e-10;
  const test::CvodeResult reference =
      test::runCvode(3, test::robertsonRhs, test::robertsonJacv, y0, 0.0, tEnd, 1e-11, 1e-16);
  ASSERT_GE(reference.flag, 0);
  struct Case {
    int method;
    int useJacv;           // 0: J·v from finite differences of the right-hand side
    int vectorTolerances;  // 1: the same tolerances given per equation
  };
  std::vector<Case> cases;
  for (int method = 1; method <= 6; ++method) cases.push_back({method, 1, 0});
  cases.push_back({5, 0, 0});
  cases.push_back({2, 1, 1});
  const std::vector<double> rtols(3, rtol), atols(3, atol);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " useJacv " << c.useJacv << " vector "
                                    << c.vectorTolerances);
    RowmapCall call(test::robertsonRhs, test::robertsonJacv, y0);
    call.iwork[1] = c.method;
    call.useJacv = c.useJacv;
    call.tEnd = tEnd;
    call.rtol = rtol;
    call.atol = atol;
    call.vectorTolerances = c.vectorTolerances;
    Rowmap rowmap;
    if (c.vectorTolerances == 1) {
      // The scalar fields must not be read: make them useless.
      call.rtol = call.atol = -1.0;
      rowmap.ROWMAP(&call.n, call.rhs, &call.timeDependent, &call.t, call.y.data(), &call.tEnd, &call.h,
                    rtols.data(), atols.data(), &call.vectorTolerances, call.jacv, &call.useJacv, call.dfdt,
                    &call.useDfdt, call.solout, &call.callSolout, call.work.data(), &call.lwork, call.iwork.data(),
                    &call.liwork, &call.realParam, &call.intParam, &call.status);
    } else {
      call.run(rowmap);
    }
    ASSERT_EQ(call.status, kRowmapReachedEnd);
    // The global error over 40 time units stays within a few local tolerances
    // (up to about 6 for the small, fast y2; rounding differs between builds).
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(call.y[i], reference.y[i], 10.0 * (rtol * std::fabs(reference.y[i]) + atol)) << i;
    }
    // y1 + y2 + y3 = 1 holds for every Krylov solution: each basis vector is orthogonal to (1, 1, 1).
    EXPECT_NEAR(call.y[0] + call.y[1] + call.y[2], 1.0, 1e-13);
    // Finite-difference products cost one evaluation each.
    if (c.useJacv == 0) {
      EXPECT_GT(call.rhsCalls(), call.jacvCalls() + 3 * (call.steps() - call.rejected()));
    }
  }
}

TEST(RowmapTimeDependent, TimeDerivativeByFiniteDifferenceMatchesTheAnalyticOne) {
  for (int useDfdt : {1, 0}) {
    RowmapCall call(seasonalRhs, seasonalJacv, {1.0});
    call.timeDependent = 1;
    call.dfdt = seasonalDfdt;
    call.useDfdt = useDfdt;
    call.tEnd = 2.0;
    call.rtol = call.atol = 1e-9;
    ASSERT_EQ(call.run(), kRowmapReachedEnd);
    EXPECT_NEAR(call.y[0], std::exp(std::sin(2.0)), 1e-7) << useDfdt;
    // Each step evaluates f at the stage arguments, the new point and, without dfdt, at t + δ.
    const int accepted = call.steps() - call.rejected();
    EXPECT_EQ(call.rhsCalls(), 1 + 2 * call.steps() + accepted + (useDfdt == 0 ? accepted : 0)) << useDfdt;
  }
}

TEST(RowmapAgainstCvode, StiffReactionDiffusionGrid) {
  const test::CubeGridReaction grid(4);
  grid.makeCurrent();
  const std::vector<double> y0 = grid.initialState();
  const double tEnd = 10.0, rtol = 1e-4, atol = 1e-14;
  const test::CvodeResult reference = test::runCvode(grid.size(), test::CubeGridReaction::rowmapRhs,
                                                     test::CubeGridReaction::rowmapJacv, y0, 0.0, tEnd, 1e-8, 1e-18);
  ASSERT_GE(reference.flag, 0);
  RowmapCall call(test::CubeGridReaction::rowmapRhs, test::CubeGridReaction::rowmapJacv, y0);
  call.tEnd = tEnd;
  call.rtol = rtol;
  call.atol = atol;
  ASSERT_EQ(call.run(), kRowmapReachedEnd);

  double worst = 0.0;
  for (int i = 0; i < grid.size(); ++i) {
    worst = std::max(worst, std::fabs(call.y[i] - reference.y[i]) / (rtol * std::fabs(reference.y[i]) + atol));
  }
  EXPECT_LT(worst, 1.0);
  using G = test::CubeGridReaction;
  const double c2 = grid.total(call.y, G::C2), c2Reference = grid.total(reference.y, G::C2);
  EXPECT_NEAR(c2, c2Reference, rtol * c2Reference);
  // A + C + C2 and B + B2 + C + C2 are conserved.
  const double aInitial = grid.total(y0, G::A), bInitial = grid.total(y0, G::B);
  const double c = grid.total(call.y, G::C);
  EXPECT_NEAR(grid.total(call.y, G::A) + c + c2, aInitial, 1e-12 * aInitial);
  EXPECT_NEAR(grid.total(call.y, G::B) + grid.total(call.y, G::B2) + c + c2, bInitial, 1e-12 * bInitial);
}

TEST(RowmapAgainstCvode, SimulatorDefaultsStayWithinTheRequestedTolerance) {
  // The settings a run starts with (method 1, the routine's Krylov factor,
  // rtol 1e-4, atol 1e-14) over the grid's whole stiff transient.
  const test::CubeGridReaction grid(8);
  grid.makeCurrent();
  const std::vector<double> y0 = grid.initialState();
  const double tEnd = 10.0, rtol = 1e-4, atol = 1e-14;
  const test::CvodeResult reference = test::runCvode(grid.size(), test::CubeGridReaction::rowmapRhs,
                                                     test::CubeGridReaction::rowmapJacv, y0, 0.0, tEnd, 1e-9, 1e-18);
  ASSERT_GE(reference.flag, 0);
  RowmapCall call(test::CubeGridReaction::rowmapRhs, test::CubeGridReaction::rowmapJacv, y0);
  call.iwork[1] = 1;
  call.tEnd = tEnd;
  call.rtol = rtol;
  call.atol = atol;
  ASSERT_EQ(call.run(), kRowmapReachedEnd);
  double worst = 0.0;
  for (int i = 0; i < grid.size(); ++i) {
    worst = std::max(worst, std::fabs(call.y[i] - reference.y[i]) / (rtol * std::fabs(reference.y[i]) + atol));
  }
  EXPECT_LT(worst, 1.0);
  using G = test::CubeGridReaction;
  for (G::Species s : {G::A, G::B, G::C, G::C2, G::B2}) {
    const double total = grid.total(call.y, s), totalReference = grid.total(reference.y, s);
    EXPECT_NEAR(total, totalReference, rtol * totalReference) << "species " << s;
  }
}

// The bench grid's system from y0 to t = 0.002 on `threads` threads; with
// `teamAlways` the team takes every pass it is offered.
RowmapCall integrateGridOnThreads(const std::vector<double>& y0, int threads, bool teamAlways) {
  rowmapkernels::setThreadLimit(threads);
  rowmapkernels::setTeamAlways(teamAlways);
  RowmapCall call(test::CubeGridReaction::rowmapRhs, test::CubeGridReaction::rowmapJacv, y0);
  call.tEnd = 0.002;
  call.rtol = 1e-3;
  call.atol = 1e-14;
  call.run();
  rowmapkernels::setTeamAlways(false);
  rowmapkernels::setThreadLimit(0);
  return call;
}

// The same run to the last bit: state, time, step size and work.
void expectSameRun(const RowmapCall& several, const RowmapCall& one) {
  EXPECT_EQ(several.status, one.status);
  EXPECT_TRUE(several.y == one.y);
  EXPECT_EQ(several.t, one.t);
  EXPECT_EQ(several.h, one.h);
  EXPECT_EQ(several.steps(), one.steps());
  EXPECT_EQ(several.jacvCalls(), one.jacvCalls());
}

TEST(RowmapThreads, AGridIntegratesToTheSameBitsOnAnyNumberOfThreads) {
  // 69120 equations: nine pieces of the vector passes, enough for three threads.
  const test::CubeGridReaction grid(24);
  grid.makeCurrent();
  const std::vector<double> y0 = grid.initialState();
  const RowmapCall one = integrateGridOnThreads(y0, 1, false);
  ASSERT_EQ(one.status, kRowmapReachedEnd);
  EXPECT_GT(one.steps(), 10);
  // A + C + C2 is conserved: a pass that lost or doubled a piece would break it.
  using G = test::CubeGridReaction;
  const double aInitial = grid.total(y0, G::A);
  EXPECT_NEAR(grid.total(one.y, G::A) + grid.total(one.y, G::C) + grid.total(one.y, G::C2), aInitial,
              1e-12 * aInitial);
  // Nine pieces: two threads take four and five of them, three take three each.
  for (int threads : {2, 3}) {
    SCOPED_TRACE(testing::Message() << "threads " << threads);
    expectSameRun(integrateGridOnThreads(y0, threads, false), one);
  }
}

TEST(RowmapThreads, ATeamGivenEveryPassIntegratesToTheSameBitsAsOneThread) {
  // 109760 equations: fourteen pieces, enough for four threads. The judge may
  // keep a short run on the calling thread alone; here the team takes every
  // pass it is offered, so the split among 2 and 4 threads is what is compared.
  const test::CubeGridReaction grid(28);
  grid.makeCurrent();
  const std::vector<double> y0 = grid.initialState();
  const RowmapCall one = integrateGridOnThreads(y0, 1, true);
  ASSERT_EQ(one.status, kRowmapReachedEnd);
  EXPECT_GT(one.steps(), 10);
  for (int threads : {2, 4}) {
    SCOPED_TRACE(testing::Message() << "threads " << threads);
    expectSameRun(integrateGridOnThreads(y0, threads, true), one);
  }
}

TEST(RowmapThreads, ATeamOfThreeGivenEveryPassIntegratesToTheSameBitsAsOneThread) {
  // Where other work leaves fewer cores free, the team runs on fewer threads
  // than the limit: three, say, splitting the fourteen pieces four, five and five.
  const test::CubeGridReaction grid(28);
  grid.makeCurrent();
  const std::vector<double> y0 = grid.initialState();
  const RowmapCall one = integrateGridOnThreads(y0, 1, true);
  ASSERT_EQ(one.status, kRowmapReachedEnd);
  expectSameRun(integrateGridOnThreads(y0, 3, true), one);
}

}  // namespace
}  // namespace tes
