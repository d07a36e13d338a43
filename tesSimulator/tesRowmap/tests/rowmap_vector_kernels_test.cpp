// The fused vector passes of the integrator against the plain formulas they
// stand for, at lengths that end inside a block and span several chunks.
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/worker_team.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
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

namespace tes {
namespace {

// Sets the most threads a pass may use for one scope.
class ThreadLimit {
 public:
  explicit ThreadLimit(int threads) { rowmapkernels::setThreadLimit(threads); }
  ~ThreadLimit() { rowmapkernels::setThreadLimit(0); }
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;
};

TEST(RowmapVectorPieces, EveryEntryIsVisitedOnceAndTheSumsAddUp) {
  using rowmapkernels::kPiece;
  // Up to thirteen pieces: enough for several threads.
  for (int n : {0, 1, kPiece, kPiece + 1, 12 * kPiece + 7}) {
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " threads " << threads);
      const ThreadLimit limit(threads);
      std::vector<int> visits(n, 0);
      rowmapkernels::forPieces(n, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) ++visits[i];
      });
      EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), n);
      double totals[2] = {-1.0, -1.0};
      rowmapkernels::sumOverPieces<2>(n, totals, [&](int begin, int end, double* sums) {
        sums[0] = end - begin;
        sums[1] = 1.0;
      });
      EXPECT_EQ(totals[0], n);
      // One sum per piece; an empty vector is one empty piece.
      EXPECT_EQ(totals[1], std::max(rowmapkernels::pieceCount(n), 1));
    }
  }
}

// Every pass, with its vectors and sums, for one thread limit.
struct PassResults {
  std::vector<std::vector<double>> vectors;
  std::vector<double> sums;
  bool operator==(const PassResults& other) const { return vectors == other.vectors && sums == other.sums; }
};

PassResults runEveryPass(int n) {
  PassResults results;
  const std::vector<double> a = entries(n, 1.0), b = entries(n, 2.0), weights = entries(n, 3.0);
  std::vector<double> w = entries(n, 4.0), v = entries(n, 5.0), o1 = entries(n, 6.0), o2 = entries(n, 7.0);
  results.sums.push_back(rowmapkernels::dot(n, a.data(), b.data()));
  results.sums.push_back(rowmapkernels::subtractAndDot(n, 0.3, a.data(), b.data(), w.data()));
  const rowmapkernels::Norms reduced = rowmapkernels::subtractAndNorms(n, -0.7, b.data(), weights.data(), w.data());
  const rowmapkernels::Norms plain = rowmapkernels::norms(n, a.data(), weights.data());
  double* others[2] = {o1.data(), o2.data()};
  double dots[2];
  rowmapkernels::scaleAndDots(n, true, 1.5, v.data(), 2, others, dots);
  rowmapkernels::Norms eachNorms[2];
  rowmapkernels::subtractFromEach(n, v.data(), 2, others, dots, weights.data(), eachNorms);
  const double* earlier[2] = {a.data(), b.data()};
  const double coefficients[2] = {0.25, -2.0};
  std::vector<double> r(n);
  const rowmapkernels::StageRhsSums stage =
      rowmapkernels::formStageRhs(n, 4.5, w.data(), 2, earlier, coefficients, v.data(), r.data());
  std::vector<double> basis(static_cast<std::size_t>(n) * 3);
  std::copy(a.begin(), a.end(), basis.begin());
  std::copy(b.begin(), b.end(), basis.begin() + n);
  std::copy(w.begin(), w.end(), basis.begin() + 2 * static_cast<std::ptrdiff_t>(n));
  const double x[3] = {0.5, -1.0, 2.0};
  std::vector<double> k(n);
  rowmapkernels::combine(n, 3, basis.data(), n, x, 2, earlier, coefficients, k.data());
  for (double s : {reduced.squares, reduced.weighted, plain.squares, plain.weighted, dots[0], dots[1],
                   eachNorms[0].squares, eachNorms[0].weighted, eachNorms[1].squares, eachNorms[1].weighted,
                   stage.squares, stage.firstDot}) {
    results.sums.push_back(s);
  }
  results.vectors = {w, v, o1, o2, r, k};
  return results;
}

TEST(RowmapVectorPieces, ResultsAreTheSameForAnyNumberOfThreads) {
  // Thirteen pieces, enough for four threads, the last ending inside a block.
  const int n = 12 * rowmapkernels::kPiece + 13;
  PassResults oneThread;
  {
    const ThreadLimit limit(1);
    oneThread = runEveryPass(n);
  }
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(testing::Message() << "threads " << threads);
    const ThreadLimit limit(threads);
    EXPECT_TRUE(runEveryPass(n) == oneThread);
  }
}

// Passes follow each other faster than workers wake, with more threads
// than cores and a second caller competing for the workers: a worker that
// wakes late for a pass must never run a piece of a later one twice or with
// the wrong context, and no pass may lose a piece.
TEST(RowmapPieceTeam, PassesInQuickSuccessionEachRunEveryPieceOnce) {
  struct Pass {
    std::vector<std::atomic<int>> visits;
    explicit Pass(int pieces) : visits(pieces) {}
  };
  auto runPasses = [](unsigned seed, int passes, std::atomic<int>* failures) {
    std::mt19937 random(seed);
    for (int i = 0; i < passes; ++i) {
      const int pieces = 1 + static_cast<int>(random() % 40);
      const int threads = 1 + static_cast<int>(random() % 12);
      Pass pass(pieces);
      rowmapkernels::runOnTeam(
          pieces, threads, [](void* context, int p) { static_cast<Pass*>(context)->visits[p].fetch_add(1); }, &pass,
          rowmapkernels::TeamUse::Always);
      for (const std::atomic<int>& visits : pass.visits)
        if (visits.load() != 1) failures->fetch_add(1);
    }
  };
  std::atomic<int> failures{0};
  std::thread other(runPasses, 7u, 3000, &failures);
  runPasses(11u, 3000, &failures);
  other.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace tes
