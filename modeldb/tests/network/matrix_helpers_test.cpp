/*
 * Checks the small dense matrix routines, with every matrix a flat row-major array whose entry (r,
 * c) sits at r * n + c. The products and the rebuild from eigenpairs are first compared with
 * values worked out by hand. The eigen solver then runs on matrices of known spectrum, and last on
 * a random symmetric one, where the product routines put its eigenpairs back together, so that
 * test leans on both halves.
 */
#include "modeldb/network/matrix_helpers.h"

#include "common/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<double> transposed(const std::vector<double>& m, int n) {
  std::vector<double> t(m.size());
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) t[c * n + r] = m[r * n + c];
  }
  return t;
}

TEST(MatrixProducts, MatchHandComputedValues) {
  const double A[] = {1, 2, 3, 4};
  const double B[] = {5, 6, 7, 8};
  EXPECT_EQ(matrixProduct(A, B, 2), (std::vector<double>{19, 22, 43, 50}));
  const double x[] = {1, -1};
  double y[2];
  matrixVectorProduct(y, A, x, 2);
  // Row by row: 1*1 + 2*(-1) = -1 and 3*1 + 4*(-1) = -1.
  EXPECT_EQ(std::vector<double>(y, y + 2), (std::vector<double>{-1, -1}));

  // P = rotation by 90 degrees, d = (2, 5): P diag(d) P^T = diag(5, 2).
  const double P[] = {0, -1, 1, 0};
  const double d[] = {2, 5};
  double out[4];
  matrixFromEigen(out, P, d, 2);
  EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{5, 0, 0, 2}));
}

TEST(JacobiEigen, DiagonalMatrixReturnsAtOnce) {
  double a[] = {3, 0, 0, 0, -1, 0, 0, 0, 2};
  double d[3], v[9];
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int nrot = -1;
  jacobiEigen(a, 3, d, v, &nrot);
  EXPECT_EQ(nrot, 0);
  EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{3, -1, 2}));
  EXPECT_EQ(std::vector<double>(v, v + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(JacobiEigen, TwoByTwoNeedsOneRotation) {
  double a[] = {2, 1, 1, 2};
  double d[2], v[4];
  int nrot = 0;
  jacobiEigen(a, 2, d, v, &nrot);
  EXPECT_EQ(nrot, 1);
  // Sorted in a copy, so the check needs no order of the eigenvalues while d[p] stays paired with
  // column p of v below.
  std::vector<double> values(d, d + 2);
  std::sort(values.begin(), values.end());
  EXPECT_NEAR(values[0], 1.0, 1e-15);
  EXPECT_NEAR(values[1], 3.0, 1e-15);
  // Column p of v belongs to d[p]: A v_p = d[p] v_p with A = [[2,1],[1,2]].
  for (int p = 0; p < 2; ++p) {
    EXPECT_NEAR(2 * v[p] + v[2 + p], d[p] * v[p], 1e-14);
    EXPECT_NEAR(v[p] + 2 * v[2 + p], d[p] * v[2 + p], 1e-14);
  }
}

TEST(JacobiEigen, TridiagonalMatrixHasItsKnownSpectrum) {
  // The 3 x 3 second-difference matrix has eigenvalues 2 - sqrt(2), 2, 2 + sqrt(2).
  double a[] = {2, -1, 0, -1, 2, -1, 0, -1, 2};
  double d[3], v[9];
  int nrot = 0;
  jacobiEigen(a, 3, d, v, &nrot);
  std::vector<double> values(d, d + 3);
  std::sort(values.begin(), values.end());
  EXPECT_NEAR(values[0], 2 - std::sqrt(2.0), 1e-13);
  EXPECT_NEAR(values[1], 2.0, 1e-13);
  EXPECT_NEAR(values[2], 2 + std::sqrt(2.0), 1e-13);
}

TEST(JacobiEigen, RandomSymmetricMatrixIsRebuiltFromItsEigenpairs) {
  const int n = 6;
  tes::RandomSource source(31);
  std::vector<double> A(n * n);
  for (int r = 0; r < n; ++r) {
    // Each draw fills (r, c) and (c, r) alike, so A is exactly symmetric; a draw of 0.5 gives the
    // entry 0.
    for (int c = r; c < n; ++c) A[r * n + c] = A[c * n + r] = 2.0 * source.uniform() - 1.0;
  }
  // The solver works on a copy, since A itself is compared with the rebuilt matrix afterwards.
  std::vector<double> work(A);
  std::vector<double> d(n), v(n * n);
  int nrot = 0;
  jacobiEigen(work.data(), n, d.data(), v.data(), &nrot);
  EXPECT_GT(nrot, 0);

  // V diag(d) V^T == A, V^T V == I, and the trace is kept.
  std::vector<double> rebuilt(n * n);
  matrixFromEigen(rebuilt.data(), v.data(), d.data(), n);
  // The temporary from transposed() lives until the end of this statement, long enough for the
  // product to read its data.
  const std::vector<double> gram = matrixProduct(transposed(v, n).data(), v.data(), n);
  double trace = 0, eigenSum = 0;
  for (int i = 0; i < n; ++i) {
    trace += A[i * n + i];
    eigenSum += d[i];
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(rebuilt[i * n + j], A[i * n + j], 1e-12) << i << "," << j;
      EXPECT_NEAR(gram[i * n + j], i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    }
  }
  EXPECT_NEAR(eigenSum, trace, 1e-12);
}

}  // namespace
