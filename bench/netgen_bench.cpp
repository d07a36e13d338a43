// Network generation of the combinatorial receptor models (k sites, each
// with a two-state component and its own adapter): species, reactions and
// seconds for k = 2, 3, ... until a run passes the time cap.

#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/network/combinatorial_model.h"

#include <chrono>
#include <cstdio>

namespace {

// Each binding counted once (a record and its sister are one reaction).
long long reactionCount(const ReactionNetwork& network) {
  long long bindings = 0;
  long long others = 0;
  for (const MoleculeComplex* species : network.pool->allSpecies) {
    others += static_cast<long long>(species->decays.size() + species->transformations.size());
    for (const auto& binding : species->bindings) {
      bindings += binding->sister == binding.get() ? 2 : 1;
    }
  }
  return others + bindings / 2;
}

}  // namespace

int main() {
  constexpr double kTimeCapSeconds = 20.0;
  std::printf("%3s %10s %10s %10s %9s %12s %14s\n", "k", "species", "expected", "reactions", "seconds",
              "species/s", "reactions/s");
  double total = 0.0;
  for (int k = 2; k <= 8; ++k) {
    TesModel model;
    tes::test::buildCombinatorialModel(model, k);
    const auto start = std::chrono::steady_clock::now();
    auto network = ReactionNetwork::create(&model, k + 1, tes::test::combinatorialSeeds(k));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long species = network->pool->allSpecies.top();
    const long long reactions = reactionCount(*network);
    std::printf("%3d %10lld %10lld %10lld %9.3f %12.0f %14.0f\n", k, species, tes::test::combinatorialSpeciesCount(k),
                reactions, seconds, species / seconds, reactions / seconds);
    std::fflush(stdout);
    total += seconds;
    // The next model is about four times larger.
    if (seconds * 4.5 + total > 55.0 || seconds > kTimeCapSeconds) break;
  }
  return 0;
}
