#pragma once

#include "common/random_source.h"

#include <vector>

// 1 + x + x^2 + ... + x^(n-1); 1 when n <= 1.
double geometricSum(int n, double x);

// n shares in [0, 1] that sum to 1; empty for n <= 0.
std::vector<double> randomFractions(int n, tes::RandomSource& source = tes::RandomSource::global());

// Every tuple t with 0 <= t[j] < sizes[j] for j < width, in odometer order
// (the last position varies fastest), stored contiguously.
class IndexTuples {
 public:
  explicit IndexTuples(int width) : width_(width) {}

  int count() const { return width_ > 0 ? static_cast<int>(digits_.size() / static_cast<std::size_t>(width_)) : count_; }
  int width() const { return width_; }
  // The i-th tuple: width() integers.
  const int* operator[](int i) const { return digits_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width_); }

 private:
  friend IndexTuples enumerateIndexTuples(int k, const int* sizes);
  int width_;
  int count_ = 0;  // only for the one empty tuple of width 0
  std::vector<int> digits_;
};

// A size of 0 (or less) anywhere yields no tuple; k = 0 yields the one empty
// tuple. Ends the program when the number of tuples exceeds what an int counts.
IndexTuples enumerateIndexTuples(int k, const int* sizes);

// A permutation of 0..n-1 listing the values from largest to smallest; equal
// values keep their index order.
std::vector<int> sortIndicesDescending(const int* values, int n);

// A normal deviate with mean 0 and variance 1 (polar method).
double gaussianRandom(tes::RandomSource& source = tes::RandomSource::global());

// A normal deviate of the given mean and variance that lies in [low, high];
// both deviates of each drawn pair are tried in turn. Not a number when no
// candidate can ever fall inside (low > high, a negative variance, a zero
// variance with the mean outside, or a NaN argument).
double boundedGaussian(double mean, double variance, double low, double high,
                       tes::RandomSource& source = tes::RandomSource::global());
