// The evaluation loops of every instruction set against sums worked out by
// hand in list order, and against each other bit for bit: a wider register
// takes more rows or terms at once, never other operations or another order.
// Lines of every length around the register widths (tails of 1 to 7 rows),
// pieces that cut lines at odd rows, runs of stride 1 (taken a register at a
// time) and strided ones, on 1, 2, 3 and 8 threads. A set the processor
// lacks is skipped with a message.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/code_tables.h"
#include "tesSimulator/ode/evaluation_kernels.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/tests/ode/team_evaluation.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

namespace Tessura {
namespace {

using test::evaluateOnTeam;
using test::Outputs;
using test::randomVector;

// Whether two vectors hold the same numbers to the last bit (signs of zero
// included, which == does not tell apart).
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

const char* nameOf(KernelSet set) { return set == KernelSet::Avx2 ? "AVX2" : "baseline"; }

// Runs every test once per instruction set, that set chosen for all
// evaluations; the set chosen before is restored afterwards.
class EvaluationKernels : public testing::TestWithParam<KernelSet> {
 protected:
  void SetUp() override {
    if (!kernelSetSupported(GetParam()))
      GTEST_SKIP() << "this processor has no " << nameOf(GetParam()) << " instructions: its loops are not tested";
    ASSERT_TRUE(chooseKernelSet(GetParam()));
    ASSERT_EQ(std::string(activeEvaluationKernels().name), nameOf(GetParam()));
  }
  void TearDown() override { chooseKernelSet(before_); }

  // `evaluate` run with the baseline set, then with the set under test again.
  template <typename F>
  static auto onBaseline(F&& evaluate) {
    const KernelSet set = activeKernelSet();
    chooseKernelSet(KernelSet::Baseline);
    auto result = evaluate();
    chooseKernelSet(set);
    return result;
  }

 private:
  KernelSet before_ = activeKernelSet();
};

INSTANTIATE_TEST_SUITE_P(Sets, EvaluationKernels, testing::Values(KernelSet::Baseline, KernelSet::Avx2),
                         [](const testing::TestParamInfo<KernelSet>& info) { return std::string(nameOf(info.param)); });

// Exchange rows of `length` consecutive own rows from `first`, `terms` terms
// each, reading at +1, −1, +2, −2, …; term t of row r at rate(t, r).
template <typename Rate>
ExchangeRows exchangeRows(int first, int length, int terms, Rate&& rate) {
  ExchangeRows rows;
  rows.start.assign(1, 0);
  for (int r = 0; r < length; ++r) {
    rows.own.push_back(first + r);
    for (int t = 0; t < terms; ++t) {
      const int step = t / 2 + 1;
      rows.other.push_back(t % 2 == 0 ? first + r + step : first + r - step);
      rows.rate.push_back(rate(t, r));
    }
    rows.start.push_back(static_cast<int>(rows.other.size()));
  }
  return rows;
}

// out[row] = out[row] + (0 + k (x(other) − x(own)) + …), term by term.
std::vector<double> exchangeByHand(const ExchangeRows& rows, const std::vector<double>& x, std::vector<double> out) {
  for (int r = 0; r < rows.rowCount(); ++r) {
    const auto own = static_cast<std::size_t>(rows.own[static_cast<std::size_t>(r)]);
    double sum = 0.0;
    for (int t = rows.start[static_cast<std::size_t>(r)]; t < rows.start[static_cast<std::size_t>(r) + 1]; ++t) {
      const auto ti = static_cast<std::size_t>(t);
      sum += rows.rate[ti] * (x[static_cast<std::size_t>(rows.other[ti])] - x[own]);
    }
    out[own] += sum;
  }
  return out;
}

// A line of every length from 1 to 19 rows (2 registers of rows at a time,
// then one, then row by row: every tail), every rate layout and term count,
// also cut into two lines at an odd row as a piece border would cut it.
TEST_P(EvaluationKernels, LinesOfAnyLengthGiveTheSumsInListOrder) {
  struct RateCase {
    const char* name;
    double (*rate)(int t, int r);
  };
  const RateCase cases[] = {
      {"one rate", [](int, int) { return 0.7; }},
      {"a rate per row", [](int, int r) { return 0.7 + 0.1 * r; }},
      {"a rate per term", [](int t, int r) { return 0.7 + 0.1 * r + 0.01 * t; }},
  };
  constexpr int kFirst = 5;  // rows below and above the line are read
  const std::vector<double> x = randomVector(40, 81, -1.0, 1.0);
  const std::vector<double> before = randomVector(40, 82, -1.0, 1.0);
  for (const RateCase& c : cases)
    for (int terms : {1, 2, 3, 4, 5, 6, 7})
      for (int length = 1; length <= 19; ++length) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(terms) + " terms, " + std::to_string(length) +
                     " rows");
        const ExchangeRows rows = exchangeRows(kFirst, length, terms, c.rate);
        ExchangeLines lines;
        lines.gather(rows);
        ASSERT_EQ(lines.lineCount(), 1);
        const std::vector<double> expected = exchangeByHand(rows, x, before);
        std::vector<double> out = before;
        lines.evaluate(lines, x.data(), out.data());
        EXPECT_EQ(out, expected);
        EXPECT_TRUE(sameBits(out, onBaseline([&] {
          std::vector<double> base = before;
          lines.evaluate(lines, x.data(), base.data());
          return base;
        })));

        // Rows 0 … 2 and 3 … of the line as two lines of its shape.
        if (length < 4) continue;
        ExchangeLines cut;
        cut.addLine(kFirst, 3, 0, 0);
        cut.addLine(kFirst + 3, length - 3, 0, 3);
        std::vector<double> cutOut = before;
        lines.evaluate(cut, x.data(), cutOut.data());
        EXPECT_EQ(cutOut, expected);
      }
}

enum Species { X, Y, Z, kSpecies };
constexpr double kTransform = 0.37;  // X -> Y
constexpr double kDecay = 1.3;       // Z -> X + Y
constexpr double kBinding = 2.9;     // X + Y -> Z

// The six faces of a cube, in the order its diffusion terms are listed.
constexpr int kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

enum class Spread { OneRate, RatePerSpecies, RatePerFace };

double diffusionRate(Spread spread, int species, int face) {
  switch (spread) {
    case Spread::OneRate:
      return 0.8;
    case Spread::RatePerSpecies:
      return 0.8 + 0.3 * species;
    case Spread::RatePerFace:
      break;
  }
  return 0.45 + 0.07 * face + 0.3 * species;
}

// A box of cubes, three species each, numbered species by species (the
// reactions are runs of stride 1, taken a register at a time) or cube by
// cube (runs of stride 3, term by term): in every cube X -> Y, Z -> X + Y
// and X + Y -> Z, and each species spreading to the cube's face neighbours.
class Box {
 public:
  Box(int nx, int ny, int nz, bool speciesMajor, Spread spread)
      : n_{nx, ny, nz}, cubes_(nx * ny * nz), speciesMajor_(speciesMajor), spread_(spread) {
    for (MoleculeComplex* complex : {net_.receptor, net_.ligand, net_.adaptor})
      nodes_.push_back(std::make_unique<SpeciesNode>(complex, 0));
    for (int cube = 0; cube < cubes_; ++cube) {
      const auto at = coordinates(cube);
      VolumeChemistry* c = grid_.addCube(at[0], at[1], at[2])->chemistry();
      c->variableIndex = {row(cube, X), row(cube, Y), row(cube, Z)};
      chemistries_.push_back(c);
    }
    SpeciesNode* x = nodes_[X].get();
    SpeciesNode* y = nodes_[Y].get();
    SpeciesNode* z = nodes_[Z].get();
    for (int cube = 0; cube < cubes_; ++cube) {
      VolumeChemistry* c = chemistries_[static_cast<std::size_t>(cube)];
      c->addTransformTerm(x, y, X, Y, kTransform, nullptr);
      c->addDecayTerm(z, x, y, Z, X, Y, kDecay);
      c->addBindingTerm(x, y, z, X, Y, Z, kBinding);
      for (int face = 0; face < 6; ++face) {
        const int neighbour = neighbourOf(cube, face);
        if (neighbour < 0) continue;
        for (int s = 0; s < kSpecies; ++s)
          c->addDiffusionTerm(s, s, chemistries_[static_cast<std::size_t>(neighbour)], diffusionRate(spread_, s, face));
      }
    }
  }

  int rows() const { return kSpecies * cubes_; }

  std::unique_ptr<OdePartition> partition(int rowsPerPiece) const {
    auto p = std::make_unique<OdePartition>(rows());
    for (int g = 0; g < rows(); ++g) p->addLocal(g);
    p->volumeChemistries = chemistries_;
    p->codeTables.build(*p, false, rowsPerPiece);
    return p;
  }

  // dy/dt, or with `v` J·v, row by row: the reactions in kind order
  // (transformation, decay, binding), each weight of +1 or −1 applied as a
  // sign, then the diffusion terms summed in list order.
  std::vector<double> byHand(const std::vector<double>& y, const std::vector<double>* v = nullptr) const {
    std::vector<double> out(static_cast<std::size_t>(rows()));
    auto at = [&](const std::vector<double>& w, int cube, int s) { return w[static_cast<std::size_t>(row(cube, s))]; };
    for (int cube = 0; cube < cubes_; ++cube) {
      const double x = at(y, cube, X), yy = at(y, cube, Y), z = at(y, cube, Z);
      double transform, decay, binding;
      if (v == nullptr) {
        transform = kTransform * x;
        decay = kDecay * z;
        binding = kBinding * x * yy;
      } else {
        transform = kTransform * at(*v, cube, X);
        decay = kDecay * at(*v, cube, Z);
        binding = kBinding * (x * at(*v, cube, Y) + yy * at(*v, cube, X));
      }
      const double reactions[kSpecies] = {((0.0 - transform) + decay) - binding,
                                          ((0.0 + transform) + decay) - binding, (0.0 - decay) + binding};
      const std::vector<double>& moved = v == nullptr ? y : *v;
      for (int s = 0; s < kSpecies; ++s) {
        const double own = at(moved, cube, s);
        double spread = 0.0;
        for (int face = 0; face < 6; ++face) {
          const int neighbour = neighbourOf(cube, face);
          if (neighbour >= 0) spread += diffusionRate(spread_, s, face) * (at(moved, neighbour, s) - own);
        }
        out[static_cast<std::size_t>(row(cube, s))] = reactions[s] + spread;
      }
    }
    return out;
  }

 private:
  std::array<int, 3> coordinates(int cube) const { return {cube % n_[0], cube / n_[0] % n_[1], cube / (n_[0] * n_[1])}; }
  int row(int cube, int s) const { return speciesMajor_ ? s * cubes_ + cube : kSpecies * cube + s; }
  // The neighbour across `face`, or −1 at the box's border.
  int neighbourOf(int cube, int face) const {
    std::array<int, 3> at = coordinates(cube);
    for (int d = 0; d < 3; ++d) {
      at[static_cast<std::size_t>(d)] += kFaces[face][d];
      if (at[static_cast<std::size_t>(d)] < 0 || at[static_cast<std::size_t>(d)] >= n_[static_cast<std::size_t>(d)])
        return -1;
    }
    return at[0] + n_[0] * (at[1] + n_[1] * at[2]);
  }

  std::array<int, 3> n_;
  int cubes_;
  bool speciesMajor_;
  Spread spread_;
  test::MembraneNetwork net_;
  test::TestGrid grid_;
  std::vector<std::unique_ptr<SpeciesNode>> nodes_;
  std::vector<VolumeChemistry*> chemistries_;
};

// Boxes whose rows of cubes are 1 to 14 cubes long (lines and runs whose
// lengths are no multiple of a register, and border rows everywhere), both
// numberings, every rate layout, whole or cut into pieces at odd rows: every
// row is the hand-worked sum of its terms in list order, on any number of
// threads, and the same bits as the baseline loops give.
TEST_P(EvaluationKernels, EveryRowOfABoxIsTheSumOfItsTermsOnAnyThreads) {
  struct BoxCase {
    int nx, ny, nz;
  };
  const BoxCase boxes[] = {{14, 3, 2}, {5, 4, 3}, {1, 3, 5}, {9, 1, 1}};
  for (const BoxCase& b : boxes)
    for (const bool speciesMajor : {true, false})
      for (const Spread spread : {Spread::OneRate, Spread::RatePerSpecies, Spread::RatePerFace}) {
        const Box box(b.nx, b.ny, b.nz, speciesMajor, spread);
        const std::vector<double> y = randomVector(static_cast<std::size_t>(box.rows()), 91, 0.5, 1.5);
        const std::vector<double> v = randomVector(static_cast<std::size_t>(box.rows()), 92, -1.0, 1.0);
        const std::vector<double> f = box.byHand(y), z = box.byHand(y, &v);
        for (const int rowsPerPiece : {0, 7, 29}) {
          SCOPED_TRACE(std::to_string(b.nx) + "x" + std::to_string(b.ny) + "x" + std::to_string(b.nz) +
                       (speciesMajor ? " species by species" : " cube by cube") + ", spread " +
                       std::to_string(static_cast<int>(spread)) + ", " + std::to_string(rowsPerPiece) +
                       " rows per piece");
          const auto p = box.partition(rowsPerPiece);
          ASSERT_EQ(p->codeTables.refusedTermCount(), 0);
          const Outputs base = onBaseline([&] { return evaluateOnTeam(*p, y, v, 1); });
          for (const int threads : {1, 2, 3, 8}) {
            const Outputs o = evaluateOnTeam(*p, y, v, threads);
            EXPECT_EQ(o.f, f) << threads << " threads";
            EXPECT_EQ(o.z, z) << threads << " threads";
            EXPECT_TRUE(sameBits(o.f, base.f) && sameBits(o.z, base.z)) << threads << " threads";
          }
        }
      }
}

// The set is chosen from the processor: the widest one it has, unless a
// test chose another; a set it lacks cannot be chosen.
TEST(EvaluationKernelSets, TheWidestSupportedSetIsChosenAndOnlySupportedOnesCanBe) {
  EXPECT_TRUE(kernelSetSupported(KernelSet::Baseline));
  const KernelSet before = activeKernelSet();
  EXPECT_EQ(before, kernelSetSupported(KernelSet::Avx2) ? KernelSet::Avx2 : KernelSet::Baseline);
  EXPECT_TRUE(chooseKernelSet(KernelSet::Baseline));
  EXPECT_EQ(activeKernelSet(), KernelSet::Baseline);
  EXPECT_EQ(chooseKernelSet(KernelSet::Avx2), kernelSetSupported(KernelSet::Avx2));
  EXPECT_EQ(activeKernelSet(), kernelSetSupported(KernelSet::Avx2) ? KernelSet::Avx2 : KernelSet::Baseline);
  chooseKernelSet(before);
}

}  // namespace
}  // namespace Tessura
