// The fused vector passes of the integrator against the plain formulas they
// stand for, at lengths that end inside a block and span several chunks.
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tes {
namespace {

// Entries of both signs and varied size, different for every seed.
std::vector<double> entries(int n, double seed) {
  std::vector<double> a(n);
  for (int i = 0; i < n; ++i) a[i] = std::sin(0.37 * (i + 1) + 1.9 * seed) * (1.0 + 0.5 * std::cos(0.011 * i + seed));
  return a;
}

// Same operations in the same order give the same numbers; a few units of the
// last place are allowed for a compiler that contracts products and sums.
void expectSameEntries(const std::vector<double>& actual, const std::vector<double>& expected, double scale) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_NEAR(actual[i], expected[i], 1e-15 * scale) << "entry " << i;
  }
}

constexpr int kLengths[] = {1, 13, 8192 * 2 + 5};

TEST(RowmapVectorKernels, StageRightHandSideAndItsSumsEqualThePlainFormulas) {
  const double hgi = 3.7;
  const double coefficients[3] = {-1.25, 0.5, 2.0};
  for (int n : kLengths) {
    const std::vector<double> f = entries(n, 1.0), first = entries(n, 5.0);
    const std::vector<std::vector<double>> ks = {entries(n, 2.0), entries(n, 3.0), entries(n, 4.0)};
    const double* earlier[3] = {ks[0].data(), ks[1].data(), ks[2].data()};
    for (int count = 0; count <= 3; ++count) {
      for (bool withDot : {false, true}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " count " << count << " dot " << withDot);
        std::vector<double> expected(n);
        double squares = 0.0, product = 0.0, size = 0.0;
        for (int i = 0; i < n; ++i) {
          double s = f[i];
          for (int c = 0; c < count; ++c) s = s + coefficients[c] * ks[c][i];
          expected[i] = hgi * s;
          squares += expected[i] * expected[i];
          product += first[i] * expected[i];
          size += std::fabs(first[i] * expected[i]);
        }
        std::vector<double> r(n);
        const rowmapkernels::StageRhsSums sums = rowmapkernels::formStageRhs(
            n, hgi, f.data(), count, earlier, coefficients, withDot ? first.data() : nullptr, r.data());
        expectSameEntries(r, expected, 20.0);
        EXPECT_NEAR(sums.squares, squares, 1e-13 * squares);
        if (withDot) {
          EXPECT_EQ(sums.dotWith, first.data());
          EXPECT_NEAR(sums.firstDot, product, 1e-13 * size);
        } else {
          EXPECT_EQ(sums.dotWith, nullptr);
        }
        // The stage's function value may be overwritten by its right-hand side.
        std::vector<double> inPlace = f;
        rowmapkernels::formStageRhs(n, hgi, inPlace.data(), count, earlier, coefficients, nullptr, inPlace.data());
        expectSameEntries(inPlace, expected, 20.0);
      }
    }
  }
}

TEST(RowmapVectorKernels, CombinationEqualsTheBasisSumLessTheCoupling) {
  const double coefficients[3] = {0.75, -1.5, 0.25};
  const std::vector<double> x = {0.5, -2.0, 1.25, 3.0, -0.125, 0.875, -1.0};
  for (int n : kLengths) {
    const int basisSize = static_cast<int>(x.size());
    std::vector<double> basis(static_cast<std::size_t>(n) * basisSize);
    for (int i = 0; i < basisSize; ++i) {
      const std::vector<double> v = entries(n, 10.0 + i);
      std::copy(v.begin(), v.end(), basis.begin() + static_cast<std::ptrdiff_t>(i) * n);
    }
    const std::vector<std::vector<double>> ks = {entries(n, 20.0), entries(n, 21.0), entries(n, 22.0)};
    const double* earlier[3] = {ks[0].data(), ks[1].data(), ks[2].data()};
    // No vector, fewer than a group of four, and a group with a remainder.
    for (int count : {0, 3, basisSize}) {
      for (int earlierCount = 0; earlierCount <= 3; ++earlierCount) {
        SCOPED_TRACE(testing::Message() << "n " << n << " count " << count << " coupling " << earlierCount);
        std::vector<double> expected(n);
        for (int e = 0; e < n; ++e) {
          double sum = 0.0;
          for (int i = 0; i < count; ++i) sum += x[i] * basis[static_cast<std::size_t>(i) * n + e];
          double correction = 0.0;
          for (int c = 0; c < earlierCount; ++c) correction += coefficients[c] * ks[c][e];
          expected[e] = sum - correction;
        }
        std::vector<double> out(n, 99.0);
        rowmapkernels::combine(n, count, basis.data(), n, x.data(), earlierCount, earlier, coefficients, out.data());
        expectSameEntries(out, expected, 20.0);
      }
    }
  }
}

}  // namespace
}  // namespace tes
