// The Krylov stage solver against dense linear algebra and its stopping rules.
#include "tesSimulator/tesRowmap/krylov_stage_solver.h"

#include <cblas.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tes {
namespace {

// The Jacobian the products come from, dense and row by row.
std::vector<double> gJacobian;

void matrixJacv(const int* n, const double*, const double*, const double* v, double* z, const double*, const int*) {
  for (int i = 0; i < *n; ++i) {
    double sum = 0.0;
    for (int k = 0; k < *n; ++k) sum += gJacobian[i * *n + k] * v[k];
    z[i] = sum;
  }
}

void unusedRhs(const int*, const double*, const double*, double*, const double*, const int*) { FAIL(); }

// A nonsymmetric, well-conditioned matrix with eigenvalues left of the axis.
std::vector<double> testJacobian(int n) {
  std::vector<double> j(n * n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) j[i * n + k] = 0.3 * std::sin(1.7 * i + 0.9 * k + 0.4) - (i == k ? 2.0 + i : 0.0);
  return j;
}

// Entries that look random, so vectors of different seeds are independent.
std::vector<double> testVector(int n, double seed) {
  std::vector<double> r(n);
  for (int i = 0; i < n; ++i) {
    const double x = std::sin(12.9898 * (i + 1) + 78.233 * seed) * 43758.5453;
    r[i] = x - std::floor(x) - 0.5;
  }
  return r;
}

// (hgi·I − J)⁻¹·r by Gaussian elimination with partial pivoting.
std::vector<double> denseSolve(int n, double hgi, const std::vector<double>& jacobian, std::vector<double> r) {
  std::vector<double> a(n * n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) a[i * n + k] = (i == k ? hgi : 0.0) - jacobian[i * n + k];
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(a[i * n + c]) > std::fabs(a[pivot * n + c])) pivot = i;
    for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
    std::swap(r[c], r[pivot]);
    for (int i = c + 1; i < n; ++i) {
      const double factor = a[i * n + c] / a[c * n + c];
      for (int k = c; k < n; ++k) a[i * n + k] -= factor * a[c * n + k];
      r[i] -= factor * r[c];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k) r[i] -= a[i * n + k] * r[k];
    r[i] /= a[i * n + i];
  }
  return r;
}

double relativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double difference = 0.0, size = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference = std::max(difference, std::fabs(a[i] - b[i]));
    size = std::max(size, std::fabs(b[i]));
  }
  return difference / size;
}

// The solver bound to work arrays of its own, with unit weights.
struct StageFixture {
  StageFixture(int n_, int l, int thresholdRow, double u = 1e-16)
      : n(n_), layout(n_, l), work(layout.minimumLwork, 0.0), iwork(layout.minimumLiwork, 0), y(n_, 1.0),
        f0(n_, 0.0), w(n_, 1.0), scratch(n_, 0.0) {
    problem.n = &n;
    problem.rhs = unusedRhs;
    problem.jacv = matrixJacv;
    solver.bind(layout, work.data(), iwork.data(), thresholdRow, u, problem, counters);
    point.y = y.data();
    point.f0 = f0.data();
    point.scratch = scratch.data();
  }

  int solve(int stage, std::vector<double> r, std::vector<double>& k, double tolerance, double hgi) {
    k.assign(n, 7.0);
    return solver.rowmapStageSolve(stage, r.data(), k.data(), tolerance, hgi, work.data() + layout.coordinates[stage - 1],
                                   w.data(), point);
  }
  std::vector<double> basisVector(int i) const {
    const double* v = work.data() + layout.basis + static_cast<std::ptrdiff_t>(i - 1) * n;
    return std::vector<double>(v, v + n);
  }

  int n;
  RowmapWorkLayout layout;
  std::vector<double> work;
  std::vector<int> iwork;
  std::vector<double> y, f0, w, scratch;
  RowmapProblem problem;
  RowmapCounters counters;
  RowmapPoint point;
  KrylovStageSolver solver;
};

TEST(RowmapRotation, CompactFormOfDrotgDecodesToTheSameRotation) {
  const double cases[][2] = {{3, 4},  {4, 3},   {-3, 4},     {3, -4}, {-4, -3}, {0, 2},
                             {0, -2}, {2, 0},   {0, 0},      {1, 1},  {-1, 1},  {1e-300, 1},
                             {5, 5e-20}, {-2.5, 2.5}};
  for (const auto& pair : cases) {
    SCOPED_TRACE(testing::Message() << "a=" << pair[0] << " b=" << pair[1]);
    double a = pair[0], b = pair[1], c = 0, s = 0;
    cblas_drotg(&a, &b, &c, &s);
    double decodedC = 0, decodedS = 0;
    rowmapRotation(b, &decodedC, &decodedS);
    EXPECT_NEAR(decodedC, c, 1e-15);
    EXPECT_NEAR(decodedS, s, 1e-15);
    // The rotation eliminates b and leaves the norm in a.
    EXPECT_NEAR(-decodedS * pair[0] + decodedC * pair[1], 0.0, 1e-15 * std::hypot(pair[0], pair[1]) + 1e-300);
    EXPECT_NEAR(decodedC * pair[0] + decodedS * pair[1], a, 1e-15 * std::hypot(pair[0], pair[1]));
  }
}

TEST(KrylovStageSolver, FullBasisStageSolvesEqualDenseSolves) {
  // l = 20 lets stage 1 reach 8 = n positions; a zero tolerance never converges,
  // so the basis spans the whole space.
  const int n = 8;
  gJacobian = testJacobian(n);
  for (double hgi : {0.5, 3.0, 50.0}) {
    SCOPED_TRACE(hgi);
    StageFixture fixture(n, 20, 0);
    fixture.solver.reset();
    const std::vector<double> r = testVector(n, hgi);
    std::vector<double> k;
    ASSERT_EQ(fixture.solve(1, r, k, 0.0, hgi), 0);
    EXPECT_EQ(fixture.solver.finishedPositions(), n);
    EXPECT_EQ(fixture.counters.jacvCalls, n);
    EXPECT_LT(relativeDifference(k, denseSolve(n, hgi, gJacobian, r)), 1e-10);
    // The later stages of the attempt solve in the same, already complete, space.
    for (int stage = 2; stage <= 4; ++stage) {
      const std::vector<double> rs = testVector(n, hgi + stage);
      ASSERT_EQ(fixture.solve(stage, rs, k, 0.0, hgi), 0);
      EXPECT_LT(relativeDifference(k, denseSolve(n, hgi, gJacobian, rs)), 1e-10) << "stage " << stage;
    }
  }
}

TEST(KrylovStageSolver, WithoutJacobianStageOneReturnsRightHandSideOverHgi) {
  const int n = 6;
  gJacobian.assign(n * n, 0.0);
  StageFixture fixture(n, 70, 0);
  const std::vector<double> r = testVector(n, 0.3);
  std::vector<double> k;
  const double hgi = 4.0;  // 1/(h·γ)
  ASSERT_EQ(fixture.solve(1, r, k, 1e-3, hgi), 0);
  EXPECT_EQ(fixture.solver.finishedPositions(), 4);  // stage 1 takes at least four positions
  for (int i = 0; i < n; ++i) EXPECT_NEAR(k[i], r[i] / hgi, 1e-15);
}

TEST(KrylovStageSolver, ZeroRightHandSideGivesZeroAndLeavesTheBasisAlone) {
  const int n = 5;
  gJacobian = testJacobian(n);
  StageFixture fixture(n, 70, 0);
  std::vector<double> k;
  ASSERT_EQ(fixture.solve(1, std::vector<double>(n, 0.0), k, 1e-3, 2.0), 0);
  EXPECT_EQ(k, std::vector<double>(n, 0.0));
  EXPECT_EQ(fixture.solver.finishedPositions(), 0);
  EXPECT_EQ(fixture.counters.jacvCalls, 0);
}

TEST(KrylovStageSolver, RemainderExactlyZeroStartsNoChain) {
  // n = 1: every later right-hand side lies exactly in the span of v(1).
  gJacobian = {-2.0};
  StageFixture fixture(1, 70, 0);
  const double hgi = 3.0;
  std::vector<double> k;
  for (int stage = 1; stage <= 3; ++stage) {
    const double r = 1.5 * stage;
    ASSERT_EQ(fixture.solve(stage, {r}, k, 1e-3, hgi), 0);
    EXPECT_NEAR(k[0], r / (hgi + 2.0), 1e-15) << stage;
    EXPECT_EQ(fixture.solver.chains(), 1);
  }
}

TEST(KrylovStageSolver, SingularProjectedMatrixIsReported) {
  // J = hgi·I: the projection of J − hgi·I onto e1 is exactly zero.
  const int n = 4;
  const double hgi = 2.0;
  gJacobian.assign(n * n, 0.0);
  for (int i = 0; i < n; ++i) gJacobian[i * n + i] = hgi;
  StageFixture fixture(n, 70, 0);
  std::vector<double> k;
  EXPECT_EQ(fixture.solve(1, {1.0, 0.0, 0.0, 0.0}, k, 1e-3, hgi), KrylovStageSolver::kSingular);
}

TEST(KrylovStageSolver, EachStageStopsAtItsPositionLimit) {
  // l = 20 and a tolerance that is never met: stage 1 stops at l + offset, the
  // later stages add their table entries, ending at l − 5 positions.
  struct Case {
    int row;
    int positions[4];
  } cases[] = {{0, {8, 11, 12, 15}}, {1, {4, 9, 10, 15}}, {2, {5, 8, 12, 15}}, {3, {1, 6, 10, 15}}};
  const int n = 30;
  gJacobian = testJacobian(n);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    StageFixture fixture(n, 20, c.row);
    for (int stage = 1; stage <= 4; ++stage) {
      std::vector<double> k;
      ASSERT_EQ(fixture.solve(stage, testVector(n, stage), k, 0.0, 3.0), 0);
      EXPECT_EQ(fixture.solver.finishedPositions(), c.positions[stage - 1]) << "stage " << stage;
      EXPECT_EQ(fixture.solver.chains(), stage);
    }
  }
}

TEST(KrylovStageSolver, ChainedStagesKeepAnOrthonormalBasisAndGalerkinSolutions) {
  // Every stage inserts a chain and extends all of them side by side, so the
  // pending vectors move, are finished in groups and have their norms reused.
  // Whatever the bookkeeping, the finished basis must be orthonormal and each
  // stage's k the Galerkin solution in it: Vᵀ·(r − (hgi·I − J)·k) = 0.
  const int n = 61;  // not a multiple of any vector block
  const double hgi = 2.5;
  gJacobian = testJacobian(n);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    StageFixture fixture(n, 20, row);
    for (double& weight : fixture.w) weight = 1.0 + 0.01 * (&weight - fixture.w.data());
    for (int stage = 1; stage <= 4; ++stage) {
      SCOPED_TRACE(stage);
      const std::vector<double> r = testVector(n, 0.7 * stage);
      std::vector<double> k;
      ASSERT_EQ(fixture.solve(stage, r, k, 0.0, hgi), 0);
      const int m = fixture.solver.finishedPositions();
      std::vector<double> jk(n);
      matrixJacv(&n, nullptr, nullptr, k.data(), jk.data(), nullptr, nullptr);
      std::vector<double> residual(n);
      for (int i = 0; i < n; ++i) residual[i] = r[i] - (hgi * k[i] - jk[i]);
      for (int p = 1; p <= m; ++p) {
        const std::vector<double> vp = fixture.basisVector(p);
        EXPECT_NEAR(cblas_ddot(n, vp.data(), 1, residual.data(), 1), 0.0, 1e-12) << "position " << p;
        for (int q = 1; q <= p; ++q) {
          const std::vector<double> vq = fixture.basisVector(q);
          EXPECT_NEAR(cblas_ddot(n, vp.data(), 1, vq.data(), 1), p == q ? 1.0 : 0.0, 1e-13) << p << ", " << q;
        }
      }
    }
  }
}

TEST(KrylovStageSolver, ConvergedStagesStopEarlyAndStageFourReusesTheSpan) {
  const int n = 30;
  gJacobian = testJacobian(n);
  StageFixture fixture(n, 70, 0);
  std::vector<double> k;
  const double anyResidual = 1e50;  // met by every estimate (below the 1e100 of "not estimated")
  // Stage 1 takes at least four positions; stages 2 and 3 stop after one new position each.
  ASSERT_EQ(fixture.solve(1, testVector(n, 1.0), k, anyResidual, 3.0), 0);
  EXPECT_EQ(fixture.solver.finishedPositions(), 4);
  ASSERT_EQ(fixture.solve(2, testVector(n, 2.0), k, anyResidual, 3.0), 0);
  EXPECT_EQ(fixture.solver.finishedPositions(), 5);
  ASSERT_EQ(fixture.solve(3, testVector(n, 3.0), k, anyResidual, 3.0), 0);
  EXPECT_EQ(fixture.solver.finishedPositions(), 6);
  EXPECT_EQ(fixture.solver.chains(), 3);
  // A stage-4 right-hand side inside the basis adds no chain and no position.
  std::vector<double> inSpan(n);
  const std::vector<double> v1 = fixture.basisVector(1), v5 = fixture.basisVector(5);
  for (int i = 0; i < n; ++i) inSpan[i] = 2.0 * v1[i] - 3.0 * v5[i];
  const int products = fixture.counters.jacvCalls;
  ASSERT_EQ(fixture.solve(4, inSpan, k, anyResidual, 3.0), 0);
  EXPECT_EQ(fixture.solver.chains(), 3);
  EXPECT_EQ(fixture.solver.finishedPositions(), 6);
  EXPECT_EQ(fixture.counters.jacvCalls, products);
}

}  // namespace
}  // namespace tes
