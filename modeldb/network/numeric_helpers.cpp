/*
 * Supplies small numeric routines: a power sum, random shares, a listing of index tuples, a
 * descending index sort and normal deviates. The random ones draw from the RandomSource they are
 * handed, so the number of draws affects what later users of that source get. Both Gaussian
 * functions rest on gaussianPair and use its second deviate first; boundedGaussian adds rejection
 * against an interval.
 */
#include "modeldb/network/numeric_helpers.h"

#include "common/fatal.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace {

// One pair of independent standard normal deviates (polar method).
std::pair<double, double> gaussianPair(tes::RandomSource& source) {
  double x1 = 0;
  double x2 = 0;
  double w = 0;
  // Redraws points on or outside the unit circle and the centre, where log(w) / w is not finite.
  // Draws 0.8 and 0.5 give x1 = 0.6, x2 = 0, w = 0.36 and f of about 2.38.
  do {
    x1 = 2.0 * source.uniform() - 1.0;
    x2 = 2.0 * source.uniform() - 1.0;
    w = x1 * x1 + x2 * x2;
  } while (!(w > 0.0 && w < 1.0));
  const double f = std::sqrt(-2.0 * std::log(w) / w);
  return {x1 * f, x2 * f};
}

}  // namespace

double geometricSum(int n, double x) {
  if (n <= 1) return 1.0;
  double sum = 0.0;
  // With n = 3 and x = 2 this adds 1 + 2 + 4 = 7; x = 1 needs no special case, as the closed
  // formula would.
  for (int i = 0; i < n; ++i) sum += std::pow(x, i);
  return sum;
}

std::vector<double> randomFractions(int n, tes::RandomSource& source) {
  std::vector<double> shares(static_cast<std::size_t>(std::max(n, 0)));
  if (shares.empty()) return shares;
  double sum = 0.0;
  // Draws that are all zero cannot be normalised; they are drawn again.
  while (!(sum > 0.0)) {
    for (double& share : shares) share = source.uniform();
    sum = std::accumulate(shares.begin(), shares.end(), 0.0);
  }
  for (double& share : shares) share /= sum;
  return shares;
}

IndexTuples enumerateIndexTuples(int k, const int* sizes) {
  IndexTuples result(std::max(k, 0));
  if (k <= 0) {
    result.count_ = 1;
    return result;
  }
  long long total = 1;
  for (int j = 0; j < k; ++j) {
    // digits_ is still empty while width_ is k, so count() gives 0.
    if (sizes[j] <= 0) return result;
    total *= sizes[j];  // both factors fit in an int, so the product fits in 63 bits
    if (total > INT_MAX) {
      tes::fatalExit(QStringLiteral("enumerateIndexTuples: more than %1 index tuples").arg(INT_MAX), 1);
    }
  }
  result.digits_.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(k));
  std::vector<int> tuple(static_cast<std::size_t>(k), 0);
  for (long long t = 0; t < total; ++t) {
    result.digits_.insert(result.digits_.end(), tuple.begin(), tuple.end());
    // Advance the odometer: the last position turns fastest.
    for (int j = k - 1; j >= 0; --j) {
      // For sizes {2, 3} the tuple (0, 2) wraps its last place to 0 and carries, giving (1, 0).
      if (++tuple[static_cast<std::size_t>(j)] < sizes[j]) break;
      tuple[static_cast<std::size_t>(j)] = 0;
    }
  }
  return result;
}

std::vector<int> sortIndicesDescending(const int* values, int n) {
  std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 0);
  // Values {3, 5, 3} give the order {1, 0, 2}.
  std::stable_sort(order.begin(), order.end(), [values](int a, int b) { return values[a] > values[b]; });
  return order;
}

double gaussianRandom(tes::RandomSource& source) { return gaussianPair(source).second; }

double boundedGaussian(double mean, double variance, double low, double high, tes::RandomSource& source) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The negated comparisons also catch NaN bounds and a NaN variance.
  if (!(low <= high) || !(variance >= 0.0) || std::isnan(mean)) return nan;
  const double deviation = std::sqrt(variance);
  // Every candidate would equal the mean, so a mean outside the interval would loop forever.
  if (deviation == 0.0) return low <= mean && mean <= high ? mean : nan;
  for (;;) {
    const auto [saved, first] = gaussianPair(source);
    for (const double z : {first, saved}) {
      const double candidate = mean + deviation * z;
      if (low <= candidate && candidate <= high) return candidate;
    }
  }
}
