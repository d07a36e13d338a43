// The compiled right-hand side and Jacobian-vector product against the
// hand-written stencil functions of the integrator benchmark's system: an
// n³ grid of cubes, five species each (A + B <-> C, C -> C2 -> A + B,
// B <-> B2, diffusion to the six face neighbours). The terms are made by the
// volume chemistry's own adders, as its builders would make them (a binding
// of two species as two half-rate terms), compiled into one partition and
// evaluated through the partition's evaluators. Variables are numbered like
// the hand-written functions' state, so both get the same vectors.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/evaluation_modules.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

namespace {

using tes::test::CubeGridReaction;
using namespace Tessura;

constexpr double kFastDiffusion = 1e-11 / (1e-6 * 1e-6);
constexpr double kSlowDiffusion = 1e-12 / (1e-6 * 1e-6);
constexpr double kDiffusion[CubeGridReaction::kSpeciesCount] = {kFastDiffusion, kFastDiffusion, kSlowDiffusion,
                                                                kSlowDiffusion, kFastDiffusion};

struct CompiledGrid {
  explicit CompiledGrid(int edge) : grid(1e-6) {
    // Five complexes of the test network stand for the five species; only their
    // nodes are read.
    for (MoleculeComplex* complex : {net.receptor, net.ligand, net.adaptor, net.receptorLigand, net.receptorAdaptor})
      nodes.push_back(std::make_unique<SpeciesNode>(complex, 0));
    const int cells = edge * edge * edge;
    std::vector<VolumeChemistry*> chemistry(static_cast<std::size_t>(cells));
    for (int z = 0; z < edge; ++z)
      for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) {
          const int cell = x + edge * (y + edge * z);
          VolumeChemistry* c = grid.addCube(x, y, z)->chemistry();
          c->variableIndex.resize(CubeGridReaction::kSpeciesCount);
          for (int s = 0; s < CubeGridReaction::kSpeciesCount; ++s)
            c->variableIndex[static_cast<std::size_t>(s)] = s * cells + cell;
          chemistry[static_cast<std::size_t>(cell)] = c;
        }
    enum { A, B, C, C2, B2 };
    SpeciesNode* n[] = {nodes[0].get(), nodes[1].get(), nodes[2].get(), nodes[3].get(), nodes[4].get()};
    for (int z = 0; z < edge; ++z)
      for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) {
          VolumeChemistry* c = chemistry[static_cast<std::size_t>(x + edge * (y + edge * z))];
          c->addBindingTerm(n[A], n[B], n[C], A, B, C, 0.5e6);
          c->addBindingTerm(n[B], n[A], n[C], B, A, C, 0.5e6);
          c->addDecayTerm(n[C], n[A], n[B], C, A, B, 0.1);
          c->addDecayTerm(n[C2], n[A], n[B], C2, A, B, 0.01);
          c->addTransformTerm(n[C], n[C2], C, C2, 0.05, nullptr);
          c->addTransformTerm(n[B], n[B2], B, B2, 1e3, nullptr);
          c->addTransformTerm(n[B2], n[B], B2, B, 1e3, nullptr);
          const int offsets[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}};
          for (const auto& o : offsets) {
            const int xx = x + o[0], yy = y + o[1], zz = z + o[2];
            if (xx < 0 || yy < 0 || zz < 0 || xx >= edge || yy >= edge || zz >= edge) continue;
            VolumeChemistry* partner = chemistry[static_cast<std::size_t>(xx + edge * (yy + edge * zz))];
            for (int s = 0; s < CubeGridReaction::kSpeciesCount; ++s) c->addDiffusionTerm(s, s, partner, kDiffusion[s]);
          }
          terms += c->termCount;
        }
    partition = std::make_unique<OdePartition>(CubeGridReaction::kSpeciesCount * cells);
    for (int g = 0; g < partition->variableCount; ++g) partition->addLocal(g);
    partition->volumeChemistries = chemistry;
    const auto start = std::chrono::steady_clock::now();
    partition->codeTables.build(*partition);
    compileSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  test::MembraneNetwork net;
  test::TestGrid grid;
  std::vector<std::unique_ptr<SpeciesNode>> nodes;
  std::unique_ptr<OdePartition> partition;
  long terms = 0;
  double compileSeconds = 0.0;
};

template <typename F>
double secondsPerCall(int repeats, F&& call) {
  call();  // warm
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < repeats; ++r) call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

double maxRelativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double scale = 0.0, difference = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    scale = std::max(scale, std::fabs(b[i]));
    difference = std::max(difference, std::fabs(a[i] - b[i]));
  }
  return difference / scale;
}

}  // namespace

// Arguments: the grid edge (default 40) and the number of timed calls (default
// 50).
int main(int argc, char** argv) {
  const int edge = argc > 1 ? std::atoi(argv[1]) : 40;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 50;
  const CubeGridReaction hand(edge);
  const CompiledGrid compiled(edge);
  const int n = hand.size();

  std::mt19937 rng(1);
  std::uniform_real_distribution<double> value(0.0, 1e-6), direction(-1.0, 1.0);
  std::vector<double> y(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
  for (double& x : y) x = value(rng);
  for (double& x : v) x = direction(rng) * 1e-7;

  std::vector<double> fHand(static_cast<std::size_t>(n)), zHand(static_cast<std::size_t>(n));
  std::vector<double> f(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n));
  RightHandModule rhs(nullptr, 0, compiled.partition->size, n);
  JacVModule jacv(nullptr, 0, compiled.partition->size, n);
  rhs.partition = jacv.partition = compiled.partition.get();
  rhs.output = f.data();
  jacv.output = z.data();
  rhs.y = jacv.y = y.data();
  jacv.v = v.data();

  const double handRhs = secondsPerCall(repeats, [&] { hand.rhs(y.data(), fHand.data()); });
  const double ownRhs = secondsPerCall(repeats, [&] { rhs.compute(); });
  const double handJacv = secondsPerCall(repeats, [&] { hand.jacv(y.data(), v.data(), zHand.data()); });
  const double ownJacv = secondsPerCall(repeats, [&] { jacv.compute(); });

  const double perTerm = 1e9 / static_cast<double>(compiled.terms);
  std::printf(
      "ode_evaluation_bench: %d^3 cubes, %d variables, %ld terms, %d "
      "calls each; compiled in %.0f ms\n",
      edge, n, compiled.terms, repeats, compiled.compileSeconds * 1e3);
  std::printf(
      "  rhs   compiled %8.3f ms (%5.2f ns/term)  hand-written %8.3f "
      "ms  ratio %.2f (goal <= 2)  "
      "max rel. difference %.1e\n",
      ownRhs * 1e3, ownRhs * perTerm, handRhs * 1e3, ownRhs / handRhs, maxRelativeDifference(f, fHand));
  std::printf(
      "  J*v   compiled %8.3f ms (%5.2f ns/term)  hand-written %8.3f "
      "ms  ratio %.2f (goal <= 2)  "
      "max rel. difference %.1e\n",
      ownJacv * 1e3, ownJacv * perTerm, handJacv * 1e3, ownJacv / handJacv, maxRelativeDifference(z, zHand));
  return 0;
}
