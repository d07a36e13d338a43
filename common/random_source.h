#pragma once

#include <cstdint>
#include <random>

namespace tes {

// The one seedable source of random numbers of the system, so that runs and
// tests can be repeated exactly on every platform.
class RandomSource {
 public:
  static constexpr std::uint64_t kDefaultSeed = 5489u;

  explicit RandomSource(std::uint64_t seed = kDefaultSeed) : engine_(seed) {}

  void seed(std::uint64_t value) { engine_.seed(value); }
  // A uniform deviate in [0, 1); never negative, never 1.
  double uniform();
  // A uniform integer in [low, high]; high < low answers low.
  std::int64_t uniformInt(std::int64_t low, std::int64_t high);
  std::uint64_t next() { return engine_(); }

  // The program-wide source, for code that has no source of its own.
  static RandomSource& global();

 private:
  std::mt19937_64 engine_;
};

}  // namespace tes
