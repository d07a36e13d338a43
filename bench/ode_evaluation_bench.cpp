// The compiled right-hand side and Jacobian-vector product against the
// hand-written stencil functions of the integrator benchmark's system: an
// n³ grid of cubes, five species each (A + B <-> C, C -> C2 -> A + B,
// B <-> B2, diffusion to the six face neighbours). The terms are made by the
// volume chemistry's own adders, as its builders would make them (a binding
// of two species as two half-rate terms), compiled into one partition and
// evaluated through the partition's evaluators. Two numberings are measured:
// species by species (all cubes' A, then all B, ...), like the hand-written
// functions' state, and cube by cube (a cube's five species together), like
// the simulator's variable map; the latter against a hand-written stencil of
// its own, checked against the species-major one on the same state. The
// compiled evaluations are timed on one thread against the hand-written
// ones of the same instruction set (the build's baseline, and AVX2 without
// FMA where the processor has it: both are built for each), then on the
// default threads of the integrator (the tables' row pieces side by side).
// Every set and thread count must give the same results to the last bit.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "ode_evaluation_hand.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/evaluation_kernels.h"
#include "tesSimulator/ode/evaluation_modules.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"
#include "bench/machine_readings.h"

namespace {

using tes::test::CubeGridReaction;
using namespace Tessura;

constexpr double kFastDiffusion = 1e-11 / (1e-6 * 1e-6);
constexpr double kSlowDiffusion = 1e-12 / (1e-6 * 1e-6);
constexpr double kDiffusion[CubeGridReaction::kSpeciesCount] = {kFastDiffusion, kFastDiffusion, kSlowDiffusion,
                                                                kSlowDiffusion, kFastDiffusion};

// The cube-major numbering of the hand-written stencils: variable
// 5·cube + species, cubes numbered x fastest, then y, then z.
class CubeMajorGrid {
 public:
  static constexpr int kSpecies = CubeGridReaction::kSpeciesCount;
  static_assert(kSpecies == tes::bench::kHandSpecies, "one system");

  explicit CubeMajorGrid(int edge) : cells_(edge * edge * edge), rowRate_(static_cast<std::size_t>(kSpecies * edge)) {
    for (std::size_t j = 0; j < rowRate_.size(); ++j) rowRate_[j] = kDiffusion[j % kSpecies];
  }

  // The cube-major copy of a species-major vector.
  std::vector<double> fromSpeciesMajor(const std::vector<double>& x) const {
    std::vector<double> out(x.size());
    for (int cell = 0; cell < cells_; ++cell)
      for (int s = 0; s < kSpecies; ++s)
        out[static_cast<std::size_t>(kSpecies * cell + s)] = x[static_cast<std::size_t>(s * cells_ + cell)];
    return out;
  }

  // The diffusion rate of each value of a row of cubes.
  const double* rowRate() const { return rowRate_.data(); }

 private:
  int cells_;
  std::vector<double> rowRate_;
};

enum class Numbering { SpeciesMajor, CubeMajor };

struct CompiledGrid {
  CompiledGrid(int edge, Numbering numbering) : grid(1e-6) {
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
            c->variableIndex[static_cast<std::size_t>(s)] =
                numbering == Numbering::SpeciesMajor ? s * cells + cell : CubeGridReaction::kSpeciesCount * cell + s;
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
    // Local positions in global order, as the variable map adds a group's
    // variables cube by cube when it numbers cube by cube.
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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Two evaluations timed in paired rounds, one right after the other, so
// that both see the same load; the medians of their times and of the
// ratios of each round.
struct Paired {
  double first = 0.0, second = 0.0, ratio = 0.0;
};

template <typename F, typename G>
Paired pairedRounds(int rounds, int repeats, F&& first, G&& second) {
  std::vector<double> a, b, ratio;
  for (int r = 0; r < rounds; ++r) {
    a.push_back(secondsPerCall(repeats, first));
    b.push_back(secondsPerCall(repeats, second));
    ratio.push_back(a.back() / b.back());
  }
  return {median(a), median(b), median(ratio)};
}

double maxRelativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double scale = 0.0, difference = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    scale = std::max(scale, std::fabs(b[i]));
    difference = std::max(difference, std::fabs(a[i] - b[i]));
  }
  return difference / scale;
}

// The compiled right-hand side and J·v of a partition at (y, v) into f and
// z, through the partition's evaluators.
struct Evaluators {
  Evaluators(const CompiledGrid& compiled, const std::vector<double>& y, const std::vector<double>& v,
             std::vector<double>& f, std::vector<double>& z)
      : rhs(nullptr, 0, compiled.partition->size, static_cast<int>(y.size())),
        jacv(nullptr, 0, compiled.partition->size, static_cast<int>(y.size())) {
    rhs.partition = jacv.partition = compiled.partition.get();
    rhs.output = f.data();
    jacv.output = z.data();
    rhs.y = jacv.y = y.data();
    jacv.v = v.data();
  }
  RightHandModule rhs;
  JacVModule jacv;
};

// Runs f on at most `threads` threads (0: the default), then restores the
// default.
template <typename F>
auto onThreads(int threads, F&& f) {
  return [threads, &f] {
    tes::rowmapkernels::setThreadLimit(threads);
    f();
    tes::rowmapkernels::setThreadLimit(0);
  };
}

struct Comparison {
  Paired rhs, jacv;
};

void printComparison(const char* what, const char* numbering, const char* set, const Paired& times, double perTerm,
                     double difference) {
  std::printf(
      "  %-4s %-13s %-8s compiled %8.3f ms (%5.2f ns/term)  hand-written %8.3f ms  median ratio %.2f (goal <= 1.5)  "
      "max rel. difference %.1e\n",
      what, numbering, set, times.first * 1e3, times.first * perTerm, times.second * 1e3, times.ratio, difference);
}

// The instruction sets this processor runs: the compiled loops and the
// hand-written stencils of each set, compared like with like.
struct SetPair {
  KernelSet compiled;
  const tes::bench::HandStencils* hand;
};

std::vector<SetPair> supportedSets() {
  std::vector<SetPair> sets{{KernelSet::Baseline, &tes::bench::kBaselineHand}};
  if (kernelSetSupported(KernelSet::Avx2)) sets.push_back({KernelSet::Avx2, &tes::bench::kAvx2Hand});
  return sets;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// One numbering's timings and results on every set.
struct SetResults {
  std::vector<Comparison> times;            // per set
  std::vector<std::vector<double>> f, z;    // compiled, per set
  std::vector<std::vector<double>> fHand, zHand;  // hand-written, per set
};

}  // namespace

// Arguments: the grid edge (default 40), the number of calls per timing
// (default 20) and the number of paired rounds (default 7).
int main(int argc, char** argv) {
  const int edge = argc > 1 ? std::atoi(argv[1]) : 40;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
  const int rounds = argc > 3 ? std::max(std::atoi(argv[3]), 1) : 7;
  const CubeGridReaction reference(edge);
  const CubeMajorGrid handCubes(edge);
  const int n = reference.size();
  const auto size = static_cast<std::size_t>(n);
  const std::vector<SetPair> sets = supportedSets();
  const KernelSet widest = activeKernelSet();

  std::mt19937 rng(1);
  std::uniform_real_distribution<double> value(0.0, 1e-6), direction(-1.0, 1.0);
  std::vector<double> y(size), v(size);
  for (double& x : y) x = value(rng);
  for (double& x : v) x = direction(rng) * 1e-7;
  std::vector<double> yCubes = handCubes.fromSpeciesMajor(y), vCubes = handCubes.fromSpeciesMajor(v);

  // Every set in turn: the compiled loops against the hand-written
  // stencils of the same set, one thread.
  auto measure = [&](const CompiledGrid& compiled, bool cubeMajor, SetResults& results) {
    const std::vector<double>& ys = cubeMajor ? yCubes : y;
    const std::vector<double>& vs = cubeMajor ? vCubes : v;
    for (const SetPair& set : sets) {
      chooseKernelSet(set.compiled);
      std::vector<double> f(size), z(size), fHand(size), zHand(size);
      Evaluators own(compiled, ys, vs, f, z);
      const tes::bench::HandStencils& hand = *set.hand;
      auto handRhs = [&] {
        if (cubeMajor) {
          hand.cubeMajorRhs(edge, handCubes.rowRate(), ys.data(), fHand.data());
        } else {
          hand.speciesMajorRhs(edge, ys.data(), fHand.data());
        }
      };
      auto handJacv = [&] {
        if (cubeMajor) {
          hand.cubeMajorJacv(edge, handCubes.rowRate(), ys.data(), vs.data(), zHand.data());
        } else {
          hand.speciesMajorJacv(edge, ys.data(), vs.data(), zHand.data());
        }
      };
      Comparison c;
      c.rhs = pairedRounds(rounds, repeats, onThreads(1, [&] { own.rhs.compute(); }), handRhs);
      c.jacv = pairedRounds(rounds, repeats, onThreads(1, [&] { own.jacv.compute(); }), handJacv);
      results.times.push_back(c);
      results.f.push_back(f);
      results.z.push_back(z);
      results.fHand.push_back(fHand);
      results.zHand.push_back(zHand);
    }
    chooseKernelSet(widest);
  };

  SetResults species, cubes;
  Comparison threads;
  long terms = 0;
  double compileSpecies = 0.0, compileCubes = 0.0;
  {
    const CompiledGrid compiled(edge, Numbering::SpeciesMajor);
    terms = compiled.terms;
    compileSpecies = compiled.compileSeconds;
    measure(compiled, false, species);
  }
  // Cube by cube; then the compiled terms of the widest set on one thread
  // against the default threads.
  std::vector<double> fThreads(size), zThreads(size), fOne(size), zOne(size);
  int pieces = 0;
  {
    const CompiledGrid compiled(edge, Numbering::CubeMajor);
    compileCubes = compiled.compileSeconds;
    pieces = compiled.partition->codeTables.pieceCount();
    measure(compiled, true, cubes);
    Evaluators own(compiled, yCubes, vCubes, fOne, zOne);
    Evaluators onTeam(compiled, yCubes, vCubes, fThreads, zThreads);
    threads.rhs = pairedRounds(rounds, repeats, onThreads(1, [&] { own.rhs.compute(); }),
                               onThreads(0, [&] { onTeam.rhs.compute(); }));
    threads.jacv = pairedRounds(rounds, repeats, onThreads(1, [&] { own.jacv.compute(); }),
                                onThreads(0, [&] { onTeam.jacv.compute(); }));
  }
  // The reference stencil of the integrator's tests, for the bench's own
  // copies to be checked against.
  std::vector<double> fReference(size), zReference(size);
  reference.rhs(y.data(), fReference.data());
  reference.jacv(y.data(), v.data(), zReference.data());

  const double perTerm = 1e9 / static_cast<double>(terms);
  std::printf(
      "ode_evaluation_bench: %d^3 cubes, %d variables, %ld terms, %d rounds of %d calls each, one thread; compiled "
      "in %.0f ms (species-major), %.0f ms (cube-major); instruction sets:",
      edge, n, terms, rounds, repeats, compileSpecies * 1e3, compileCubes * 1e3);
  for (const SetPair& set : sets) std::printf(" %s", set.hand->name);
  std::printf(" (the simulator uses %s); load %s\n", activeEvaluationKernels().name, loadAverage().c_str());
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const char* name = sets[i].hand->name;
    printComparison("rhs", "species-major", name, species.times[i].rhs, perTerm,
                    maxRelativeDifference(species.f[i], species.fHand[i]));
    printComparison("J*v", "species-major", name, species.times[i].jacv, perTerm,
                    maxRelativeDifference(species.z[i], species.zHand[i]));
    printComparison("rhs", "cube-major", name, cubes.times[i].rhs, perTerm,
                    maxRelativeDifference(cubes.f[i], cubes.fHand[i]));
    printComparison("J*v", "cube-major", name, cubes.times[i].jacv, perTerm,
                    maxRelativeDifference(cubes.z[i], cubes.zHand[i]));
  }
  bool compiledSame = true, handSame = true, referenceSame = true;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    compiledSame = compiledSame && sameBits(species.f[i], species.f[0]) && sameBits(species.z[i], species.z[0]) &&
                   sameBits(cubes.f[i], cubes.f[0]) && sameBits(cubes.z[i], cubes.z[0]);
    handSame = handSame && sameBits(species.fHand[i], species.fHand[0]) &&
               sameBits(species.zHand[i], species.zHand[0]) && sameBits(cubes.fHand[i], cubes.fHand[0]) &&
               sameBits(cubes.zHand[i], cubes.zHand[0]);
    referenceSame =
        referenceSame && sameBits(species.fHand[i], fReference) && sameBits(species.zHand[i], zReference);
  }
  std::printf(
      "  same bits on every instruction set: compiled %s, hand-written %s; hand-written species-major as the "
      "integrator tests' stencil: %s\n",
      compiledSame ? "yes" : "NO", handSame ? "yes" : "NO", referenceSame ? "yes" : "NO");
  std::printf(
      "  cube-major hand-written against species-major hand-written: rhs max rel. difference %.1e, "
      "J*v %.1e\n",
      maxRelativeDifference(cubes.fHand[0], handCubes.fromSpeciesMajor(species.fHand[0])),
      maxRelativeDifference(cubes.zHand[0], handCubes.fromSpeciesMajor(species.zHand[0])));
  // Each row gets its terms in the same order in both numberings.
  std::printf(
      "  compiled cube-major against compiled species-major: rhs max rel. difference %.1e, J*v %.1e (0 expected)\n",
      maxRelativeDifference(cubes.f[0], handCubes.fromSpeciesMajor(species.f[0])),
      maxRelativeDifference(cubes.z[0], handCubes.fromSpeciesMajor(species.z[0])));
  std::printf("  cube-major hand-written against species-major hand-written: time ratio rhs %.2f, J*v %.2f\n",
              cubes.times[0].rhs.second / species.times[0].rhs.second,
              cubes.times[0].jacv.second / species.times[0].jacv.second);
  std::printf(
      "  cube-major compiled (%s) on up to %d threads (%d row pieces): rhs %.3f ms (one thread / threads %.2f), J*v "
      "%.3f ms (%.2f); same bits as one thread: %s; load %s\n",
      activeEvaluationKernels().name, tes::rowmapkernels::threadLimit(), pieces, threads.rhs.second * 1e3,
      threads.rhs.ratio, threads.jacv.second * 1e3, threads.jacv.ratio,
      fThreads == fOne && zThreads == zOne ? "yes" : "NO", loadAverage().c_str());
  return 0;
}
