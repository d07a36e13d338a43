/*
 * Checks numeric and text-file helpers against hand-worked values, closed forms and known
 * statistics. The random tests seed their own sources, so a run repeats exactly: some draw large
 * samples and compare moments within a few standard errors, others run two equally seeded sources
 * in step. Calls that end the process are run as death tests, which look at the exit code and the
 * message. File tests work in temporary folders that are removed with their QTemporaryDir.
 */
#include "modeldb/network/numeric_helpers.h"
#include "modeldb/network/text_files.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/system_message.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// Copies each row of width() consecutive ints into its own vector, so that tuples compare by value
// and order lexicographically.
std::vector<std::vector<int>> tuplesOf(const IndexTuples& tuples) {
  std::vector<std::vector<int>> result;
  for (int i = 0; i < tuples.count(); ++i) result.emplace_back(tuples[i], tuples[i] + tuples.width());
  return result;
}

TEST(GeometricSum, MatchesHandValuesAndTheClosedForm) {
  EXPECT_DOUBLE_EQ(geometricSum(3, 2.0), 7.0);
  // A count of zero gives 1, the same as a count of one, not the 0 of an empty sum.
  EXPECT_DOUBLE_EQ(geometricSum(0, 5.0), 1.0);
  EXPECT_DOUBLE_EQ(geometricSum(1, 5.0), 1.0);
  // At ratio 1 the closed form would divide zero by zero; the sum is six ones.
  EXPECT_DOUBLE_EQ(geometricSum(6, 1.0), 6.0);
  // (1 - x^n) / (1 - x)
  EXPECT_NEAR(geometricSum(10, 0.5), (1.0 - std::pow(0.5, 10)) / 0.5, 1e-15);
  // 1 - 3 + 9 - 27 + 81 = 61, which is (1 + 243) / 4.
  EXPECT_NEAR(geometricSum(5, -3.0), (1.0 - std::pow(-3.0, 5)) / 4.0, 1e-12);
}

TEST(EnumerateIndexTuples, RunsLikeAnOdometer) {
  const int twoByThree[] = {2, 3};
  const IndexTuples tuples = enumerateIndexTuples(2, twoByThree);
  EXPECT_EQ(tuples.count(), 6);
  EXPECT_EQ(tuplesOf(tuples),
            (std::vector<std::vector<int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));

  // One size of zero leaves no tuple at all, whatever the other sizes are.
  const int withZero[] = {2, 0};
  EXPECT_EQ(enumerateIndexTuples(2, withZero).count(), 0);

  // Count is the product of the sizes; every tuple is in range and each is
  // lexicographically after the one before, so all are distinct.
  const int sizes[] = {3, 1, 4, 2};
  const std::vector<std::vector<int>> all = tuplesOf(enumerateIndexTuples(4, sizes));
  ASSERT_EQ(all.size(), 24u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_GE(all[i][j], 0);
      EXPECT_LT(all[i][j], sizes[j]);
    }
    if (i > 0) {
      EXPECT_LT(all[i - 1], all[i]);
    }
  }
}

TEST(EnumerateIndexTuplesDeathTest, ATupleCountBeyondAnIntEndsWithAMessage) {
  // The product is 2^32, which wraps to 0 in 32 bits, so a limit tested after an int
  // multiplication would miss it.
  const int huge[] = {65536, 65536};
  EXPECT_EXIT(enumerateIndexTuples(2, huge), testing::ExitedWithCode(1), "more than 2147483647 index tuples");
}

TEST(SortIndicesDescending, ListsLargestFirstAndKeepsTiesInIndexOrder) {
  const int ties[] = {3, 5, 3};
  EXPECT_EQ(sortIndicesDescending(ties, 3), (std::vector<int>{1, 0, 2}));
  const int rising[] = {1, 2, 3, 4};
  EXPECT_EQ(sortIndicesDescending(rising, 4), (std::vector<int>{3, 2, 1, 0}));
  const int mixed[] = {0, -2, 7, 0, 7, -2};
  // The 7s stand at 2 and 4, the zeros at 0 and 3, the -2s at 1 and 5; each pair keeps its index
  // order.
  EXPECT_EQ(sortIndicesDescending(mixed, 6), (std::vector<int>{2, 4, 0, 3, 1, 5}));
  EXPECT_TRUE(sortIndicesDescending(mixed, 0).empty());
}

TEST(RandomFractions, ArePositiveSharesOfOneAndRepeatWithTheSeed) {
  tes::RandomSource source(17);
  for (int n : {1, 2, 7, 50}) {
    const std::vector<double> shares = randomFractions(n, source);
    ASSERT_EQ(shares.size(), static_cast<std::size_t>(n));
    for (double share : shares) EXPECT_GE(share, 0.0);
    EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), 1.0, 1e-12);
  }
  // A single share is exactly 1, however far the source has already advanced.
  EXPECT_EQ(randomFractions(1, source), std::vector<double>{1.0});
  EXPECT_TRUE(randomFractions(0, source).empty());

  tes::RandomSource a(5), b(5);
  EXPECT_EQ(randomFractions(10, a), randomFractions(10, b));
}

TEST(GaussianRandom, HasUnitMomentsAndTheNormalOneSigmaShare) {
  tes::RandomSource source(99);
  const int n = 100000;
  double sum = 0, sumSquares = 0;
  int withinOneSigma = 0;
  for (int i = 0; i < n; ++i) {
    const double z = gaussianRandom(source);
    sum += z;
    sumSquares += z * z;
    if (std::fabs(z) < 1.0) ++withinOneSigma;
  }
  // Standard errors: mean 1/sqrt(n) ~ 0.003, variance sqrt(2/n) ~ 0.0045.
  EXPECT_NEAR(sum / n, 0.0, 0.015);
  EXPECT_NEAR(sumSquares / n, 1.0, 0.025);
  // The share's standard error is sqrt(0.68 * 0.32 / n), about 0.0015, so this margin is four of
  // them.
  EXPECT_NEAR(static_cast<double>(withinOneSigma) / n, 0.682689, 0.006);
}

TEST(BoundedGaussian, AnUnboundedRangeTakesTheFirstCandidate) {
  const double inf = std::numeric_limits<double>::infinity();
  tes::RandomSource a(3), b(3);
  for (int i = 0; i < 20; ++i) {
    // The second argument is a variance: 4 gives the factor 2. With no bounds nothing is rejected,
    // so each call uses one Gaussian and both sources stay in step.
    EXPECT_DOUBLE_EQ(boundedGaussian(10.0, 4.0, -inf, inf, a), 10.0 + 2.0 * gaussianRandom(b));
  }
}

TEST(BoundedGaussian, StaysInsideAFiniteRangeWithTheTruncatedMean) {
  tes::RandomSource source(8);
  const int n = 40000;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double x = boundedGaussian(0.0, 1.0, 0.0, 1.0, source);
    ASSERT_GE(x, 0.0);
    ASSERT_LE(x, 1.0);
    sum += x;
  }
  // Mean of N(0,1) truncated to [0,1]: (phi(0) - phi(1)) / (Phi(1) - Phi(0)).
  const double phi0 = 1.0 / std::sqrt(2.0 * M_PI);
  const double phi1 = phi0 * std::exp(-0.5);
  // This is Phi(1) - Phi(0), about 0.3413, so the expected mean is 0.1570 / 0.3413, about 0.460.
  const double mass = 0.5 * std::erf(1.0 / std::sqrt(2.0));
  EXPECT_NEAR(sum / n, (phi0 - phi1) / mass, 0.005);
}

TEST(BoundedGaussian, ImpossibleRangesGiveNotANumberInsteadOfLoopingForever) {
  tes::RandomSource source(1);
  // In turn: bounds in reverse order, a negative variance, and a zero variance whose mean lies
  // outside the range. With zero variance and the mean inside, the result is the mean itself.
  EXPECT_TRUE(std::isnan(boundedGaussian(0.0, 1.0, 2.0, 1.0, source)));
  EXPECT_TRUE(std::isnan(boundedGaussian(0.0, -1.0, -1.0, 1.0, source)));
  EXPECT_TRUE(std::isnan(boundedGaussian(5.0, 0.0, -1.0, 1.0, source)));
  EXPECT_DOUBLE_EQ(boundedGaussian(0.5, 0.0, -1.0, 1.0, source), 0.5);
}

TEST(TextFiles, WriteThenReadGivesTheSameBytes) {
  QTemporaryDir dir;
  const QByteArray path = dir.filePath("t.txt").toLocal8Bit();
  const std::string text = "line one\nline two with \t tab\n" + std::string(5000, 'x');
  ASSERT_TRUE(writeTextFile(path.constData(), text));
  EXPECT_EQ(readTextFile(path.constData()), text);
}

TEST(TextFiles, UnopenableFilesAreReportedNotFatal) {
  QTemporaryDir dir;
  const QByteArray missing = dir.filePath("missing.txt").toLocal8Bit();
  // The parent folders don't exist, so opening for writing fails with ENOENT too, and both lines
  // carry the same reason.
  const QByteArray unwritable = dir.filePath("no/folder/x.txt").toLocal8Bit();
  tes::test::DiagnosticCapture capture;
  EXPECT_FALSE(readTextFile(missing.constData()).has_value());
  EXPECT_FALSE(writeTextFile(unwritable.constData(), "x"));
  const QString reason = tes::test::systemMessage(ENOENT);
  EXPECT_EQ(capture.lines(), (QStringList{QString::fromLocal8Bit(missing) + ": " + reason,
                                          QString::fromLocal8Bit(unwritable) + ": " + reason}));
}

TEST(TextFilesDeathTest, AbortWithMessageEndsWithCodeOne) {
  EXPECT_EXIT(abortWithMessage("cannot go on"), testing::ExitedWithCode(1), "cannot go on");
}

}  // namespace
