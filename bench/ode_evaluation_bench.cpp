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
// ones, then on the default threads of the integrator (the tables' row
// pieces side by side), whose results must be the same to the last bit.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/evaluation_modules.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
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

// The same system written by hand for the cube-major numbering: variable
// 5·cube + species, cubes numbered x fastest, then y, then z. A row of cubes
// along x is one contiguous row of 5·edge values whose west and east
// neighbours lie 5 values away, so its diffusion is one branch-free loop
// over values (rates repeating with the species), followed by the row's
// reactions while it is in cache. The operations and their order per value
// are those of the species-major functions, so both give the same numbers.
class CubeMajorGrid {
 public:
  static constexpr int kSpecies = CubeGridReaction::kSpeciesCount;

  explicit CubeMajorGrid(int edge)
      : edge_(edge), cells_(edge * edge * edge), rowRate_(static_cast<std::size_t>(kSpecies * edge)) {
    for (std::size_t j = 0; j < rowRate_.size(); ++j) rowRate_[j] = kDiffusion[j % kSpecies];
  }

  int size() const { return kSpecies * cells_; }

  // The cube-major copy of a species-major vector.
  std::vector<double> fromSpeciesMajor(const std::vector<double>& x) const {
    std::vector<double> out(x.size());
    for (int cell = 0; cell < cells_; ++cell)
      for (int s = 0; s < kSpecies; ++s)
        out[static_cast<std::size_t>(kSpecies * cell + s)] = x[static_cast<std::size_t>(s * cells_ + cell)];
    return out;
  }

  void rhs(const double* y, double* f) const {
    sweep(y, f, [&](std::ptrdiff_t base, int count) {
      const double* yc = y + base;
      double* o = f + base;
      for (int i = 0; i < count; ++i, yc += kSpecies, o += kSpecies) {
        const double a = yc[0], b = yc[1], c = yc[2], c2 = yc[3], b2 = yc[4];
        const double r1 = 1e6 * a * b - 0.1 * c;
        const double r2 = 0.05 * c;
        const double r3 = 0.01 * c2;
        const double r4 = 1e3 * b - 1e3 * b2;
        o[0] += -r1 + r3;
        o[1] += -r1 + r3 - r4;
        o[2] += r1 - r2;
        o[3] += r2 - r3;
        o[4] += r4;
      }
    });
  }

  void jacv(const double* y, const double* v, double* z) const {
    sweep(v, z, [&](std::ptrdiff_t base, int count) {
      const double* yc = y + base;
      const double* vc = v + base;
      double* o = z + base;
      for (int i = 0; i < count; ++i, yc += kSpecies, vc += kSpecies, o += kSpecies) {
        const double r1 = 1e6 * (vc[0] * yc[1] + yc[0] * vc[1]) - 0.1 * vc[2];
        const double r2 = 0.05 * vc[2];
        const double r3 = 0.01 * vc[3];
        const double r4 = 1e3 * vc[1] - 1e3 * vc[4];
        o[0] += -r1 + r3;
        o[1] += -r1 + r3 - r4;
        o[2] += r1 - r2;
        o[3] += r2 - r3;
        o[4] += r4;
      }
    });
  }

 private:
  // out = rate · (sum over the face neighbours of x − x) along one row of
  // cubes; a missing neighbour row is the row itself (no flux), and the
  // first and last cube, whose west resp. east neighbour may be missing,
  // are done apart so the inner loop has no branch.
  void diffuseRow(const double* row, const double* south, const double* north, const double* below,
                  const double* above, double* o) const {
    const int n = kSpecies * edge_;
    const double* rate = rowRate_.data();
    auto at = [&](int j, double west, double east) {
      const double c = row[j];
      return rate[j] * ((south[j] - c) + (north[j] - c) + (below[j] - c) + (above[j] - c) + (west - c) + (east - c));
    };
    if (edge_ == 1) {
      for (int j = 0; j < n; ++j) o[j] = at(j, row[j], row[j]);
      return;
    }
    for (int j = 0; j < kSpecies; ++j) o[j] = at(j, row[j], row[j + kSpecies]);
#pragma omp simd
    for (int j = kSpecies; j < n - kSpecies; ++j) o[j] = at(j, row[j - kSpecies], row[j + kSpecies]);
    for (int j = n - kSpecies; j < n; ++j) o[j] = at(j, row[j - kSpecies], row[j]);
  }

  // Row by row: the diffusion of x into out, then react(first value, cubes)
  // adds the row's reactions.
  template <typename React>
  void sweep(const double* x, double* out, React react) const {
    const int e = edge_;
    const std::ptrdiff_t rowLength = static_cast<std::ptrdiff_t>(kSpecies) * e;
    for (int z = 0; z < e; ++z)
      for (int yy = 0; yy < e; ++yy) {
        const std::ptrdiff_t base = rowLength * (yy + static_cast<std::ptrdiff_t>(e) * z);
        const std::ptrdiff_t south = yy > 0 ? -rowLength : 0, north = yy < e - 1 ? rowLength : 0;
        const std::ptrdiff_t below = z > 0 ? -rowLength * e : 0, above = z < e - 1 ? rowLength * e : 0;
        const double* row = x + base;
        diffuseRow(row, row + south, row + north, row + below, row + above, out + base);
        react(base, e);
      }
  }

  int edge_;
  int cells_;
  std::vector<double> rowRate_;  // the diffusion rate of each value of a row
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

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return file ? one + " " + five + " " + fifteen : "unknown";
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

void printComparison(const char* what, const char* numbering, const Paired& times, double perTerm,
                     double difference) {
  std::printf(
      "  %-4s %-13s compiled %8.3f ms (%5.2f ns/term)  hand-written %8.3f ms  median ratio %.2f (goal <= 1.5)  "
      "max rel. difference %.1e\n",
      what, numbering, times.first * 1e3, times.first * perTerm, times.second * 1e3, times.ratio, difference);
}

}  // namespace

// Arguments: the grid edge (default 40), the number of calls per timing
// (default 20) and the number of paired rounds (default 7).
int main(int argc, char** argv) {
  const int edge = argc > 1 ? std::atoi(argv[1]) : 40;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
  const int rounds = argc > 3 ? std::max(std::atoi(argv[3]), 1) : 7;
  const CubeGridReaction hand(edge);
  const CubeMajorGrid handCubes(edge);
  const int n = hand.size();
  const auto size = static_cast<std::size_t>(n);

  std::mt19937 rng(1);
  std::uniform_real_distribution<double> value(0.0, 1e-6), direction(-1.0, 1.0);
  std::vector<double> y(size), v(size);
  for (double& x : y) x = value(rng);
  for (double& x : v) x = direction(rng) * 1e-7;
  std::vector<double> yCubes = handCubes.fromSpeciesMajor(y), vCubes = handCubes.fromSpeciesMajor(v);

  // Species by species.
  std::vector<double> fHand(size), zHand(size), f(size), z(size);
  Comparison species, cubes, threads;
  long terms = 0;
  double compileSpecies = 0.0, compileCubes = 0.0;
  {
    const CompiledGrid compiled(edge, Numbering::SpeciesMajor);
    terms = compiled.terms;
    compileSpecies = compiled.compileSeconds;
    Evaluators own(compiled, y, v, f, z);
    species.rhs = pairedRounds(rounds, repeats, onThreads(1, [&] { own.rhs.compute(); }),
                               onThreads(1, [&] { hand.rhs(y.data(), fHand.data()); }));
    species.jacv = pairedRounds(rounds, repeats, onThreads(1, [&] { own.jacv.compute(); }),
                                onThreads(1, [&] { hand.jacv(y.data(), v.data(), zHand.data()); }));
  }
  const double speciesRhsDifference = maxRelativeDifference(f, fHand);
  const double speciesJacvDifference = maxRelativeDifference(z, zHand);

  // Cube by cube: the compiled terms against the cube-major stencil, and
  // that stencil against the species-major one on the same state; then the
  // compiled terms on one thread against the default threads.
  std::vector<double> fCubesHand(size), zCubesHand(size), fCubes(size), zCubes(size);
  std::vector<double> fThreads(size), zThreads(size);
  int pieces = 0;
  {
    const CompiledGrid compiled(edge, Numbering::CubeMajor);
    compileCubes = compiled.compileSeconds;
    pieces = compiled.partition->codeTables.pieceCount();
    Evaluators own(compiled, yCubes, vCubes, fCubes, zCubes);
    Evaluators onTeam(compiled, yCubes, vCubes, fThreads, zThreads);
    cubes.rhs = pairedRounds(rounds, repeats, onThreads(1, [&] { own.rhs.compute(); }),
                             [&] { handCubes.rhs(yCubes.data(), fCubesHand.data()); });
    cubes.jacv = pairedRounds(rounds, repeats, onThreads(1, [&] { own.jacv.compute(); }),
                              [&] { handCubes.jacv(yCubes.data(), vCubes.data(), zCubesHand.data()); });
    threads.rhs = pairedRounds(rounds, repeats, onThreads(1, [&] { own.rhs.compute(); }),
                               onThreads(0, [&] { onTeam.rhs.compute(); }));
    threads.jacv = pairedRounds(rounds, repeats, onThreads(1, [&] { own.jacv.compute(); }),
                                onThreads(0, [&] { onTeam.jacv.compute(); }));
  }

  const double perTerm = 1e9 / static_cast<double>(terms);
  std::printf(
      "ode_evaluation_bench: %d^3 cubes, %d variables, %ld terms, %d rounds of %d calls each, one thread; compiled "
      "in %.0f ms (species-major), %.0f ms (cube-major); load %s\n",
      edge, n, terms, rounds, repeats, compileSpecies * 1e3, compileCubes * 1e3, loadAverage().c_str());
  printComparison("rhs", "species-major", species.rhs, perTerm, speciesRhsDifference);
  printComparison("J*v", "species-major", species.jacv, perTerm, speciesJacvDifference);
  printComparison("rhs", "cube-major", cubes.rhs, perTerm, maxRelativeDifference(fCubes, fCubesHand));
  printComparison("J*v", "cube-major", cubes.jacv, perTerm, maxRelativeDifference(zCubes, zCubesHand));
  std::printf(
      "  cube-major hand-written against species-major hand-written: rhs max rel. difference %.1e, "
      "J*v %.1e\n",
      maxRelativeDifference(fCubesHand, handCubes.fromSpeciesMajor(fHand)),
      maxRelativeDifference(zCubesHand, handCubes.fromSpeciesMajor(zHand)));
  // Each row gets its terms in the same order in both numberings.
  std::printf(
      "  compiled cube-major against compiled species-major: rhs max rel. difference %.1e, J*v %.1e (0 expected)\n",
      maxRelativeDifference(fCubes, handCubes.fromSpeciesMajor(f)),
      maxRelativeDifference(zCubes, handCubes.fromSpeciesMajor(z)));
  std::printf("  cube-major hand-written against species-major hand-written: time ratio rhs %.2f, J*v %.2f\n",
              cubes.rhs.second / species.rhs.second, cubes.jacv.second / species.jacv.second);
  std::printf(
      "  cube-major compiled on up to %d threads (%d row pieces): rhs %.3f ms (one thread / threads %.2f), J*v "
      "%.3f ms (%.2f); same bits as one thread: %s; load %s\n",
      tes::rowmapkernels::threadLimit(), pieces, threads.rhs.second * 1e3, threads.rhs.ratio,
      threads.jacv.second * 1e3, threads.jacv.ratio, fThreads == fCubes && zThreads == zCubes ? "yes" : "NO",
      loadAverage().c_str());
  return 0;
}
