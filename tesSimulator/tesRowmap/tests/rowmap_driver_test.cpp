// The integrator's argument checks, parameters, exits, messages and status codes.
#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/rowmap_format.h"
#include "tesSimulator/tesRowmap/tests/rowmap_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

namespace tes {
namespace {

using test::RowmapCall;

// Tolerances under which one step of 0.1 along y' = −y is accepted with an
// error estimate of about a quarter.
constexpr double kSafetyTestTolerance = 1e-5;

// y' = −y.
void decayRhs(const int* n, const double*, const double* y, double* f, const double*, const int*) {
  for (int i = 0; i < *n; ++i) f[i] = -y[i];
}
void decayJacv(const int* n, const double*, const double*, const double* v, double* z, const double*, const int*) {
  for (int i = 0; i < *n; ++i) z[i] = -v[i];
}
// y' = 1: J = 0.
void constantRhs(const int* n, const double*, const double*, double* f, const double*, const int*) {
  for (int i = 0; i < *n; ++i) f[i] = 1.0;
}
void zeroJacv(const int* n, const double*, const double*, const double*, double* z, const double*, const int*) {
  for (int i = 0; i < *n; ++i) z[i] = 0.0;
}
// y' = −y up to t = 0.5, then not a number.
void brokenAfterHalfRhs(const int* n, const double* t, const double* y, double* f, const double*, const int*) {
  for (int i = 0; i < *n; ++i) f[i] = *t > 0.5 ? std::numeric_limits<double>::quiet_NaN() : -y[i];
}
// Not a number from the start.
void notANumberRhs(const int* n, const double*, const double*, double* f, const double*, const int*) {
  for (int i = 0; i < *n; ++i) f[i] = std::numeric_limits<double>::quiet_NaN();
}
// y' = −y, not a number at the second evaluation (the first step's second stage).
int gDecayCalls = 0;
void decayOnceNotANumberRhs(const int* n, const double*, const double* y, double* f, const double*, const int*) {
  const bool broken = ++gDecayCalls == 2;
  for (int i = 0; i < *n; ++i) f[i] = broken ? std::numeric_limits<double>::quiet_NaN() : -y[i];
}
// The harmonic oscillator y1' = y2, y2' = −y1.
void oscillatorRhs(const int*, const double*, const double* y, double* f, const double*, const int*) {
  f[0] = y[1];
  f[1] = -y[0];
}
void oscillatorJacv(const int*, const double*, const double*, const double* v, double* z, const double*,
                    const int*) {
  z[0] = v[1];
  z[1] = -v[0];
}

// The messages of a call, which go to standard error and never to standard output.
std::string capture(RowmapCall& call) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  call.run();
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  return messages;
}

TEST(RowmapFormat, TimesAndIntegersInTheirFixedFormats) {
  const std::pair<double, const char*> times[] = {
      {1.5, " 0.150D+01"},   {0.0, " 0.000D+00"},      {-1.5, "-0.150D+01"},   {12345.0, " 0.123D+05"},
      {0.99996, " 0.100D+01"}, {1e-5, " 0.100D-04"}, {2.5e-300, " 0.250-299"}, {10.0, " 0.100D+02"}};
  for (const auto& [value, text] : times) EXPECT_EQ(rowmapTime(value), text) << value;
  EXPECT_EQ(rowmapInteger(50000, 7), "  50000");
  EXPECT_EQ(rowmapInteger(-12, 6), "   -12");
  EXPECT_EQ(rowmapInteger(12345678, 6), "******");
}

TEST(RowmapArguments, WorkArraysOneShortGiveTheirLinesAndStatus) {
  // n = 10 with the default Krylov dimension 70: lwork ≥ 81·n + 5190, liwork ≥ 90.
  RowmapCall call(decayRhs, decayJacv, std::vector<double>(10, 1.0));
  ASSERT_EQ(call.lwork, 6000);
  ASSERT_EQ(call.liwork, 90);
  call.lwork = 5999;
  EXPECT_EQ(capture(call), "Error in ROWMAP: \"lwork\"=       5999 too small. Minimum is      6000.\n");
  EXPECT_EQ(call.status, kRowmapWorkTooSmall);
  EXPECT_EQ(call.y, std::vector<double>(10, 1.0));

  call.liwork = 89;
  EXPECT_EQ(capture(call),
            "Error in ROWMAP: \"lwork\"=       5999 too small. Minimum is      6000.\n"
            "Error in ROWMAP: \"liwork\"=    89 too small. Minimum is    90.\n");
  EXPECT_EQ(call.status, kRowmapWorkTooSmall);
  EXPECT_EQ(call.iwork[8], 6000);
  EXPECT_EQ(call.iwork[9], 90);
}

TEST(RowmapArguments, KrylovDimensionBelowTwentySelectsSeventy) {
  for (const auto& [requested, minimumLwork] : {std::pair{19, 6000}, {20, 20 * 10 + 400 + 110 + 80 + 10}}) {
    RowmapCall call(decayRhs, decayJacv, std::vector<double>(10, 1.0));
    call.iwork[2] = requested;
    call.tEnd = 0.0;  // no step: only the sizes are of interest
    call.run();
    EXPECT_EQ(call.iwork[8], minimumLwork) << requested;
  }
}

TEST(RowmapArguments, EndNotAfterStartReturnsAfterOneEvaluation) {
  for (double tEnd : {1.0, 0.5}) {
    RowmapCall call(decayRhs, decayJacv, {2.0, 3.0});
    call.t = 1.0;
    call.tEnd = tEnd;
    EXPECT_EQ(call.run(), kRowmapReachedEnd);
    EXPECT_EQ(call.rhsCalls(), 1);
    EXPECT_EQ(call.steps(), 0);
    EXPECT_EQ(call.y, (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(call.t, 1.0);
  }
}

TEST(RowmapArguments, MethodsOutsideOneToSixIntegrateWithMethodFive) {
  RowmapCall reference(decayRhs, decayJacv, {1.0, 0.5});
  reference.iwork[1] = 5;
  ASSERT_EQ(reference.run(), kRowmapReachedEnd);
  for (int method : {0, 7, -3}) {
    RowmapCall call(decayRhs, decayJacv, {1.0, 0.5});
    call.iwork[1] = method;
    ASSERT_EQ(call.run(), kRowmapReachedEnd);
    EXPECT_EQ(call.y, reference.y) << method;
    EXPECT_EQ(call.steps(), reference.steps());
  }
  RowmapCall other(decayRhs, decayJacv, {1.0, 0.5});
  other.iwork[1] = 2;
  other.run();
  EXPECT_NE(other.y, reference.y);
}

TEST(RowmapArguments, UpperStepFactorInRangeIsTakenOtherwiseTwo) {
  // One step with tolerances that any step meets: the proposal is the upper bound times h.
  for (const auto& [upper, factor] : {std::pair{0.0, 2.0}, {100.0, 100.0}, {100.5, 2.0}, {5.0, 5.0}, {1.0, 2.0}}) {
    RowmapCall call(decayRhs, decayJacv, {1.0});
    call.rtol = call.atol = 1e6;
    call.h = 0.01;
    call.tEnd = 0.01;
    call.work[1] = upper;
    ASSERT_EQ(call.run(), kRowmapReachedEnd);
    EXPECT_EQ(call.steps(), 1);
    EXPECT_DOUBLE_EQ(call.h, factor * 0.01) << upper;
  }
}

TEST(RowmapArguments, SafetyFactorInRangeIsTakenOtherwiseEightTenths) {
  // One accepted step of y' = −y with an error estimate well inside the
  // step factor bounds: the proposal is safety (1/err)^(1/4) h, so it is
  // proportional to the safety factor.
  auto oneStep = [](double safety) {
    RowmapCall call(decayRhs, decayJacv, {1.0});
    call.rtol = call.atol = kSafetyTestTolerance;
    call.h = 0.1;
    call.tEnd = 0.1;
    call.work[2] = safety;
    EXPECT_EQ(call.run(), kRowmapReachedEnd) << safety;
    EXPECT_EQ(call.steps(), 1) << safety;
    return call;
  };
  const RowmapCall reference = oneStep(0.8);
  const double factor = reference.h / 0.1;
  ASSERT_GT(factor, 0.5) << "the factor must stay inside its bounds for every safety below";
  ASSERT_LT(factor, 1.6);
  for (double safety : {0.5, 0.95}) {
    const RowmapCall call = oneStep(safety);
    EXPECT_EQ(call.y, reference.y) << "the safety factor only shapes the next step";
    EXPECT_NEAR(call.h, reference.h * safety / 0.8, 1e-14) << safety;
  }
  // Out of range behaves exactly like 0.8.
  for (double safety : {0.0, 0.0999, 1.0, 1.5, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
    const RowmapCall call = oneStep(safety);
    EXPECT_EQ(call.h, reference.h) << safety;
    EXPECT_EQ(call.y, reference.y) << safety;
    EXPECT_EQ(call.rhsCalls(), reference.rhsCalls()) << safety;
    EXPECT_EQ(call.jacvCalls(), reference.jacvCalls()) << safety;
  }
}

// y' = −y, not a number at times beyond 0.55.
void brokenLateRhs(const int* n, const double* t, const double* y, double* f, const double*, const int*) {
  for (int i = 0; i < *n; ++i) f[i] = *t > 0.55 ? std::numeric_limits<double>::quiet_NaN() : -y[i];
}
double gFirstAccepted = 0.0;
void stopAtFirstStep(const int*, const double*, const double* t, const double*, const double*, const double*,
                     const double*, double*, int* stop, const double*, const int*) {
  gFirstAccepted = *t;
  *stop = -1;
}

TEST(RowmapArguments, LowerStepFactorInRangeIsTakenOtherwiseAQuarter) {
  // Method 1 evaluates at t + h: the first attempt with h = 1 meets a NaN and is
  // rejected with the lowest factor; a retried step of at most 0.55 is accepted.
  for (const auto& [lower, factor] : {std::pair{0.0, 0.25}, {1.0, 0.25}, {0.5, 0.5}, {0.01, 0.01}, {0.005, 0.25}}) {
    RowmapCall call(brokenLateRhs, decayJacv, {1.0});
    call.iwork[1] = 1;
    call.rtol = call.atol = 1e6;
    call.h = 1.0;
    call.tEnd = 10.0;
    call.work[0] = lower;
    call.solout = stopAtFirstStep;
    call.callSolout = 1;
    gFirstAccepted = 0.0;
    capture(call);
    EXPECT_EQ(call.status, kRowmapStoppedBySolout) << lower;
    EXPECT_EQ(call.rejected(), 1) << lower;
    EXPECT_DOUBLE_EQ(gFirstAccepted, factor) << lower;
  }
}

TEST(RowmapSteps, LastStepLandsExactlyOnTheEnd) {
  for (int method = 1; method <= 6; ++method) {
    RowmapCall call(decayRhs, decayJacv, {1.0, 2.0});
    call.iwork[1] = method;
    call.t = 0.1;
    call.tEnd = 0.3;  // 0.1 + (0.3 − 0.1) is not 0.3 in binary
    EXPECT_EQ(call.run(), kRowmapReachedEnd);
    EXPECT_EQ(call.t, 0.3) << method;
    EXPECT_NEAR(call.y[0], std::exp(-0.2), 1e-5);
    EXPECT_NEAR(call.y[1], 2.0 * std::exp(-0.2), 1e-5);
    EXPECT_GT(call.h, 0.0);
  }
  // A single step from 0.7 to 2.9, where 0.7 + (2.9 − 0.7) is 2.9000000000000004.
  RowmapCall single(decayRhs, decayJacv, {1.0});
  single.rtol = single.atol = 1e6;
  single.t = 0.7;
  single.tEnd = 2.9;
  single.h = 10.0;
  EXPECT_EQ(single.run(), kRowmapReachedEnd);
  EXPECT_EQ(single.steps(), 1);
  EXPECT_EQ(single.t, 2.9);
}

TEST(RowmapSteps, StatisticsCountStepsEvaluationsAndProducts) {
  // y' = 1 with J = 0: every attempt takes four positions in stage 1, one
  // evaluation per stage argument and one at the new point.
  RowmapCall call(constantRhs, zeroJacv, {0.0});
  call.h = 0.25;
  call.tEnd = 1.0;
  ASSERT_EQ(call.run(), kRowmapReachedEnd);
  EXPECT_NEAR(call.y[0], 1.0, 1e-13);
  EXPECT_EQ(call.rejected(), 0);
  EXPECT_EQ(call.rhsCalls(), 1 + 3 * call.steps());
  EXPECT_GE(call.jacvCalls(), 4 * call.steps());
}

TEST(RowmapFailures, NonFiniteErrorRejectsTheStepAndNeverLooksLikeSuccess) {
  RowmapCall call(brokenAfterHalfRhs, decayJacv, {1.0});
  call.tEnd = 2.0;
  const std::string output = capture(call);
  EXPECT_EQ(call.status, kRowmapStepTooSmall);
  EXPECT_NE(output.find("\nStep size too small.\n"), std::string::npos) << output;
  EXPECT_EQ(output.rfind("Exit of ROWMAP at t=", 0), 0u) << output;
  EXPECT_TRUE(std::isfinite(call.y[0]));
  EXPECT_TRUE(std::isfinite(call.h));
  EXPECT_LT(call.t, 1.0);
  EXPECT_GT(call.rejected(), 0);
}

// Every step of a call from 0 rejected: the step is too small once the end
// of the call can no longer be told from the end plus ten steps, after a
// few dozen trials; not after hundreds, with a step of a few denormals.
TEST(RowmapFailures, AStepTooSmallIsJudgedAgainstTheEndOfACallFromZero) {
  RowmapCall call(notANumberRhs, decayJacv, {1.0});
  call.h = 1e-4;
  call.tEnd = 2.0;
  const std::string output = capture(call);
  EXPECT_EQ(call.status, kRowmapStepTooSmall);
  EXPECT_EQ(output, "Exit of ROWMAP at t=" + rowmapTime(0.0) + "\nStep size too small.\n");
  EXPECT_EQ(call.t, 0.0);
  EXPECT_LE(call.rejected(), 30);
  // The last trial step, quartered once more, goes below 10 u tEnd.
  const double tooSmall = 10 * 1e-16 * call.tEnd;
  EXPECT_GT(call.h, tooSmall);
  EXPECT_LE(call.h, 4 * tooSmall);
}

TEST(RowmapFailures, ACallThatFailedBeyondTheNumbersSaysSo) {
  Rowmap rowmap;
  RowmapCall broken(brokenAfterHalfRhs, decayJacv, {1.0});
  broken.tEnd = 2.0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(broken.run(rowmap), kRowmapStepTooSmall);
  EXPECT_TRUE(rowmap.triedBeyondNumbers());

  // The next call, failing with finite numbers (a singular stage matrix, as
  // in the test below), does not.
  RowmapCall singular(constantRhs, zeroJacv, {0.0});
  singular.iwork[1] = 1;
  singular.work[3] = 9e-6;
  singular.h = 1e10;
  singular.tEnd = 1e10;
  EXPECT_EQ(singular.run(rowmap), kRowmapRepeatedlySingular);
  EXPECT_FALSE(rowmap.triedBeyondNumbers());
  testing::internal::GetCapturedStderr();

  // A step rejected for numbers that are not finite, then accepted ones: the
  // call reaches its end, and the accepted steps clear the rejected one.
  gDecayCalls = 0;
  RowmapCall recovered(decayOnceNotANumberRhs, decayJacv, {1.0});
  EXPECT_EQ(recovered.run(rowmap), kRowmapReachedEnd);
  EXPECT_EQ(recovered.rejected(), 1);
  EXPECT_NEAR(recovered.y[0], std::exp(-1.0), 1e-5);
  EXPECT_FALSE(rowmap.triedBeyondNumbers());
}

TEST(RowmapFailures, NonFiniteStepSizeIsNotCarriedOn) {
  // A step size that is not a number asks for an automatic first step.
  RowmapCall call(decayRhs, decayJacv, {1.0});
  call.h = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(call.run(), kRowmapReachedEnd);
  EXPECT_NEAR(call.y[0], std::exp(-1.0), 1e-5);
  EXPECT_TRUE(std::isfinite(call.h));
  EXPECT_GT(call.h, 0.0);

  // A state that is not a number makes every step size NaN; the call fails and
  // hands back 0 (automatic), not NaN, for the next call.
  RowmapCall broken(decayRhs, decayJacv, {std::numeric_limits<double>::quiet_NaN()});
  testing::internal::CaptureStderr();
  broken.run();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(broken.status, kRowmapTooManySteps);
  EXPECT_EQ(broken.h, 0.0);
}

TEST(RowmapFailures, MoreThanFiftyThousandAttemptsEndTheCall) {
  RowmapCall call(oscillatorRhs, oscillatorJacv, {1.0, 0.0});
  call.tEnd = 1e7;
  call.rtol = call.atol = 1e-10;
  const std::string output = capture(call);
  EXPECT_EQ(call.status, kRowmapTooManySteps);
  EXPECT_EQ(call.steps(), 50000);
  EXPECT_EQ(output, "Exit of ROWMAP at t=" + rowmapTime(call.t) + "\nMore than   50000 steps needed.\n");
  EXPECT_GT(call.t, 0.0);
  EXPECT_NEAR(call.y[0] * call.y[0] + call.y[1] * call.y[1], 1.0, 1e-4);
}

TEST(RowmapFailures, SingularStageMatrixHalvesTheStepThenExitsOnTheThird) {
  // J = 0 and u = 9e-6: the projected matrix is singular while hgi = 1/(h·γ) < u.
  {
    RowmapCall once(constantRhs, zeroJacv, {0.0});
    once.iwork[1] = 1;             // γ = 0.5
    once.work[3] = 9e-6;           // u
    const double h0 = 1.0 / (0.5 * 6e-6);
    once.h = h0;
    once.tEnd = 0.75 * h0;  // first step: hgi = 8e-6, singular; 1.6e-5 after halving
    EXPECT_EQ(capture(once), "Warning: Matrix is singular.\n");
    EXPECT_EQ(once.status, kRowmapReachedEnd);
    EXPECT_EQ(once.t, once.tEnd);
    EXPECT_NEAR(once.y[0], once.tEnd, 1e-9 * once.tEnd);
    EXPECT_EQ(once.rejected(), 1);
  }
  {
    RowmapCall always(constantRhs, zeroJacv, {0.0});
    always.iwork[1] = 1;
    always.work[3] = 9e-6;
    always.h = 1e10;
    always.tEnd = 1e10;
    EXPECT_EQ(capture(always),
              "Warning: Matrix is singular.\nWarning: Matrix is singular.\nWarning: Matrix is singular.\n"
              "Exit of ROWMAP at t= 0.000D+00\nMatrix is repeatedly singular\n");
    EXPECT_EQ(always.status, kRowmapRepeatedlySingular);
    EXPECT_EQ(always.t, 0.0);
    EXPECT_EQ(always.y[0], 0.0);
    EXPECT_EQ(always.rejected(), 2);
  }
}

int gSoloutCalls = 0;
void stopOnSecondStep(const int*, const double*, const double*, const double*, const double*, const double*,
                      const double*, double*, int* stop, const double*, const int*) {
  if (++gSoloutCalls == 2) *stop = -1;
}

TEST(RowmapFailures, SoloutStopsTheIntegration) {
  gSoloutCalls = 0;
  RowmapCall call(decayRhs, decayJacv, {1.0});
  call.h = 0.1;
  call.solout = stopOnSecondStep;
  call.callSolout = 1;
  const std::string output = capture(call);
  EXPECT_EQ(call.status, kRowmapStoppedBySolout);
  EXPECT_EQ(gSoloutCalls, 2);
  EXPECT_EQ(output, "Exit of ROWMAP at t=" + rowmapTime(call.t) + "\nComputation interrupted by \"solout\".\n");
  EXPECT_LT(call.t, 1.0);
  EXPECT_NEAR(call.y[0], std::exp(-call.t), 1e-6);
}

// The caller's stop request, set here after the third accepted step as
// another thread would set it: the call ends before its next step, silently,
// at the third step's time and solution.
std::atomic<bool> gStopRequest{false};
int gAccepted = 0;
double gLastAcceptedTime = 0.0;
void requestStopOnThirdStep(const int*, const double*, const double* t, const double*, const double*,
                            const double*, const double*, double*, int*, const double*, const int*) {
  gLastAcceptedTime = *t;
  if (++gAccepted == 3) gStopRequest = true;
}

TEST(RowmapStopRequest, EndsTheCallBeforeItsNextStepAtTheLastAcceptedOne) {
  Rowmap rowmap;
  rowmap.setStopRequest(&gStopRequest);
  for (const bool requested : {true, false}) {
    SCOPED_TRACE(requested);
    gStopRequest = false;
    gAccepted = 0;
    RowmapCall call(decayRhs, decayJacv, {1.0, 2.0});
    call.h = 0.01;
    call.tEnd = 10.0;
    call.rtol = call.atol = 1e-8;
    call.solout = requested ? requestStopOnThirdStep : test::noSolout;
    call.callSolout = 1;
    testing::internal::CaptureStderr();
    call.run(rowmap);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (!requested) {
      EXPECT_EQ(call.status, kRowmapReachedEnd);
      EXPECT_EQ(call.t, 10.0);
      continue;
    }
    EXPECT_EQ(call.status, kRowmapStopRequested);
    EXPECT_EQ(call.steps(), 3);
    EXPECT_EQ(call.t, gLastAcceptedTime);
    EXPECT_LT(call.t, 1.0);
    EXPECT_NEAR(call.y[0], std::exp(-call.t), 1e-7);
    EXPECT_NEAR(call.y[1], 2.0 * std::exp(-call.t), 1e-7);
  }
  // Set before the call: no step is taken.
  gStopRequest = true;
  RowmapCall early(decayRhs, decayJacv, {1.0});
  EXPECT_EQ(early.run(rowmap), kRowmapStopRequested);
  EXPECT_EQ(early.steps(), 0);
  EXPECT_EQ(early.t, 0.0);
  EXPECT_EQ(early.y[0], 1.0);
  EXPECT_EQ(rowmapFailureReason(kRowmapStopRequested), "the integrator was stopped on request");
}

// At an absolute tolerance of 0 a value of 0 has an infinite weight: the
// error norm is not finite although every number of the step is. The call
// fails with the integrator's own reason (its step size became too small),
// not as numbers beyond what a double holds.
TEST(RowmapFailures, AnErrorNormNotFiniteOverFiniteNumbersIsNotBeyondTheNumbers) {
  Rowmap rowmap;
  RowmapCall call(decayRhs, decayJacv, {1.0, 0.0});
  call.atol = 0.0;
  call.rtol = 1e-4;
  testing::internal::CaptureStderr();
  EXPECT_EQ(call.run(rowmap), kRowmapStepTooSmall);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(rowmap.triedBeyondNumbers());
  EXPECT_TRUE(std::isfinite(call.y[0]));
  EXPECT_EQ(call.y[1], 0.0);
}

TEST(RowmapDenseOutput, HermiteInterpolantReproducesCubics) {
  // y = t³ − 2t + 1 and its slope at both ends determine the cubic exactly.
  auto y = [](double t) { return t * t * t - 2.0 * t + 1.0; };
  auto f = [](double t) { return 3.0 * t * t - 2.0; };
  const int n = 1;
  const double tOld = 0.5, tNew = 1.7;
  const double yOld = y(tOld), yNew = y(tNew), fOld = f(tOld), fNew = f(tNew);
  for (double at : {0.5, 0.8, 1.1, 1.7, 2.0}) {
    double out = 0.0;
    rowmapDenseOutput(&n, &at, &tOld, &tNew, &yOld, &yNew, &fOld, &fNew, &out);
    EXPECT_NEAR(out, y(at), 1e-13) << at;
  }
}

}  // namespace
}  // namespace tes
