// The compiled right-hand side and J·v of a partition, every row piece run on
// the thread team (which takes part in every pass, so pieces really run side
// by side), and seeded vectors to evaluate them at.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/tesRowmap/worker_team.h"

namespace Tessura::test {

inline std::vector<double> randomVector(std::size_t n, unsigned seed, double low, double high) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(low, high);
  std::vector<double> v(n);
  for (double& x : v) x = value(rng);
  return v;
}

struct Outputs {
  std::vector<double> f, z;
};

// Rows no piece writes keep -7.
inline Outputs evaluateOnTeam(const OdePartition& p, const std::vector<double>& y, const std::vector<double>& v,
                              int threads) {
  Outputs o{std::vector<double>(static_cast<std::size_t>(p.size), -7.0),
            std::vector<double>(static_cast<std::size_t>(p.size), -7.0)};
  struct Job {
    const OdePartition& p;
    const std::vector<double>& y;
    const std::vector<double>& v;
    Outputs& o;
  } job{p, y, v, o};
  tes::rowmapkernels::runOnTeam(
      p.codeTables.pieceCount(), threads,
      [](void* context, int piece) {
        const Job& j = *static_cast<const Job*>(context);
        j.p.codeTables.rightHandSideOfPiece(piece, j.y.data(), j.p.fixedValues.data(), j.o.f.data());
        j.p.codeTables.jacobianTimesOfPiece(piece, j.y.data(), j.v.data(), j.p.fixedValues.data(), j.o.z.data());
      },
      &job, tes::rowmapkernels::TeamUse::Always);
  return o;
}

}  // namespace Tessura::test
