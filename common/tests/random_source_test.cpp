/*
 * Checks the random numbers by fixed seeds: repeatable sequences, the range and mean of uniform(),
 * and the spread and edge cases of uniformInt().
 */
#include "common/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(RandomSource, SameSeedGivesSameSequence) {
  tes::RandomSource a(42), b(42), c(43);
  std::vector<double> first, second, third;
  for (int i = 0; i < 100; ++i) {
    first.push_back(a.uniform());
    second.push_back(b.uniform());
    third.push_back(c.uniform());
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);
}

TEST(RandomSource, UniformStaysInTheHalfOpenUnitIntervalWithTheRightMean) {
  tes::RandomSource source(7);
  const int n = 200000;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double u = source.uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
  }
  // Mean of U(0,1) is 1/2 with standard error 1/sqrt(12 n) ~ 0.00065.
  EXPECT_NEAR(sum / n, 0.5, 0.004);
}

TEST(RandomSource, UniformIntCoversTheClosedRangeEvenly) {
  tes::RandomSource source(11);
  std::vector<int> counts(6, 0);
  const int n = 60000;
  for (int i = 0; i < n; ++i) {
    const auto v = source.uniformInt(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 3);
    // Shifts -2..3 to the indexes 0..5.
    ++counts[static_cast<size_t>(v + 2)];
  }
  // Each count should be near 10000 with a standard deviation of about 91, so 400 allows over four
  // of them.
  for (int c : counts) EXPECT_NEAR(c, n / 6, 400);
  EXPECT_EQ(source.uniformInt(5, 5), 5);
  // A reversed range gives its first argument.
  EXPECT_EQ(source.uniformInt(5, 1), 5);
}

}  // namespace
