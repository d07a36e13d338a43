#include "common/random_source.h"

namespace tes {

double RandomSource::uniform() {
  // 53 random bits give every double in [0, 1) on an even grid.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

std::int64_t RandomSource::uniformInt(std::int64_t low, std::int64_t high) {
  if (high <= low) return low;
  // Own rejection sampling: the standard distributions differ between
  // libraries, and a run must give the same numbers everywhere.
  const std::uint64_t range = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1u;
  if (range == 0) return static_cast<std::int64_t>(engine_());  // the full 64-bit span
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  std::uint64_t draw = engine_();
  while (draw >= limit) draw = engine_();
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + draw % range);
}

RandomSource& RandomSource::global() {
  static RandomSource instance;
  return instance;
}

}  // namespace tes
