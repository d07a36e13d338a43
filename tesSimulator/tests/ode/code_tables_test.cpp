// The compiled evaluation's own shortcuts against sums worked out by hand in
// list order: runs whose weights are +1 or −1 add or subtract the flux
// itself, and diffusion lines keep a rate shared by a row's terms, or by a
// whole shape, once. Every sum must be the one of the terms one by one, to
// the last bit, for any size of row piece and any number of threads.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/code_tables.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/tesRowmap/worker_team.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/ode/team_evaluation.h"
#include "tesSimulator/tests/support/test_grid.h"

namespace Tessura {
namespace {

using test::evaluateOnTeam;
using test::Outputs;
using test::randomVector;

enum Species { X, Y, Z, kSpecies };
constexpr int kCubes = 5;
constexpr int kRows = kSpecies * kCubes;
constexpr double kTransform = 0.37;  // X -> Y
constexpr double kDecay = 1.3;       // Z -> X + Y
constexpr double kBinding = 2.9;     // X + Y -> Z

// How the diffusion rates of a row of cubes are laid out: one rate for every
// species and face, one per species, or one per species and face (east and
// west differ, as between unlike elements).
enum class Spread { OneRate, RatePerSpecies, RatePerFace };

struct SpreadCase {
  std::string name;
  Spread spread;
};

double diffusionRate(Spread spread, int species, bool east) {
  switch (spread) {
    case Spread::OneRate:
      return 0.8;
    case Spread::RatePerSpecies:
      return 0.8 + 0.3 * species;
    case Spread::RatePerFace:
      break;
  }
  return (east ? 0.8 : 0.45) + 0.3 * species;
}

// A row of cubes, three species each, numbered cube by cube (row
// 3·cube + species): in every cube X -> Y, Z -> X + Y and X + Y -> Z, and
// each species spreading to its east and then its west neighbour.
class RowOfCubes {
 public:
  explicit RowOfCubes(Spread spread) : spread_(spread) {
    for (MoleculeComplex* complex : {net_.receptor, net_.ligand, net_.adaptor})
      nodes_.push_back(std::make_unique<SpeciesNode>(complex, 0));
    for (int cube = 0; cube < kCubes; ++cube) {
      VolumeChemistry* c = grid_.addCube(cube, 0, 0)->chemistry();
      c->variableIndex = {kSpecies * cube + X, kSpecies * cube + Y, kSpecies * cube + Z};
      chemistries_.push_back(c);
    }
    SpeciesNode* x = nodes_[X].get();
    SpeciesNode* y = nodes_[Y].get();
    SpeciesNode* z = nodes_[Z].get();
    for (int cube = 0; cube < kCubes; ++cube) {
      VolumeChemistry* c = chemistries_[static_cast<std::size_t>(cube)];
      c->addTransformTerm(x, y, X, Y, kTransform, nullptr);
      c->addDecayTerm(z, x, y, Z, X, Y, kDecay);
      c->addBindingTerm(x, y, z, X, Y, Z, kBinding);
      for (const bool east : {true, false}) {
        const int neighbour = east ? cube + 1 : cube - 1;
        if (neighbour < 0 || neighbour >= kCubes) continue;
        for (int s = 0; s < kSpecies; ++s)
          c->addDiffusionTerm(s, s, chemistries_[static_cast<std::size_t>(neighbour)], diffusionRate(spread_, s, east));
      }
    }
  }

  std::unique_ptr<OdePartition> partition(bool throughFlags, int rowsPerPiece) const {
    auto p = std::make_unique<OdePartition>(kRows);
    for (int g = 0; g < kRows; ++g) p->addLocal(g);
    p->volumeChemistries = chemistries_;
    p->codeTables.build(*p, throughFlags, rowsPerPiece);
    return p;
  }

  // dy/dt, or with `v` J·v, row by row: the row's terms in the order of the
  // kinds (transformation, decay, binding, diffusion) and of the lists, each
  // weight of +1 or −1 applied as a sign.
  std::vector<double> byHand(const std::vector<double>& y, const std::vector<double>* v = nullptr) const {
    std::vector<double> out(kRows);
    for (int cube = 0; cube < kCubes; ++cube) {
      auto at = [&](const std::vector<double>& w, int s) { return w[static_cast<std::size_t>(kSpecies * cube + s)]; };
      const double x = at(y, X), yy = at(y, Y), z = at(y, Z);
      double transform, decay, binding;
      if (v == nullptr) {
        transform = kTransform * x;
        decay = kDecay * z;
        binding = kBinding * x * yy;
      } else {
        transform = kTransform * at(*v, X);
        decay = kDecay * at(*v, Z);
        binding = kBinding * (x * at(*v, Y) + yy * at(*v, X));
      }
      const double reactions[kSpecies] = {((0.0 - transform) + decay) - binding,
                                          ((0.0 + transform) + decay) - binding, (0.0 - decay) + binding};
      const std::vector<double>& moved = v == nullptr ? y : *v;
      for (int s = 0; s < kSpecies; ++s) {
        const double own = at(moved, s);
        double spread = 0.0;
        if (cube + 1 < kCubes)
          spread += diffusionRate(spread_, s, true) * (moved[static_cast<std::size_t>(kSpecies * (cube + 1) + s)] - own);
        if (cube > 0)
          spread += diffusionRate(spread_, s, false) * (moved[static_cast<std::size_t>(kSpecies * (cube - 1) + s)] - own);
        out[static_cast<std::size_t>(kSpecies * cube + s)] = reactions[s] + spread;
      }
    }
    return out;
  }

 private:
  Spread spread_;
  test::MembraneNetwork net_;
  test::TestGrid grid_;
  std::vector<std::unique_ptr<SpeciesNode>> nodes_;
  std::vector<VolumeChemistry*> chemistries_;
};

TEST(CompiledShortcuts, EveryRowIsTheSumOfItsTermsInListOrderForAnyPiecesAndThreads) {
  const std::vector<SpreadCase> cases = {
      {"one diffusion rate", Spread::OneRate},
      {"a rate per species", Spread::RatePerSpecies},
      {"a rate per species and face", Spread::RatePerFace},
  };
  const std::vector<double> y = randomVector(kRows, 51, 0.5, 1.5), v = randomVector(kRows, 52, -1.0, 1.0);
  for (const SpreadCase& c : cases) {
    const RowOfCubes row(c.spread);
    const std::vector<double> f = row.byHand(y), z = row.byHand(y, &v);
    for (bool throughFlags : {false, true})
      for (int rows : {0, 1, 3, 5}) {
        SCOPED_TRACE(c.name + (throughFlags ? ", through flags, " : ", ") + std::to_string(rows) + " rows per piece");
        const auto p = row.partition(throughFlags, rows);
        ASSERT_EQ(p->codeTables.refusedTermCount(), 0);
        EXPECT_EQ(p->codeTables.compiledTermCount(), 3 * kCubes + 2 * kSpecies * (kCubes - 1));
        for (int threads : {1, 2, 3, 8}) {
          const Outputs o = evaluateOnTeam(*p, y, v, threads);
          EXPECT_EQ(o.f, f) << threads << " threads";
          EXPECT_EQ(o.z, z) << threads << " threads";
        }
      }
  }
}

// Exchange rows made by hand: `terms` terms per row reading at offsets +1,
// −1, +2, … from consecutive own rows, with the rate of term t of row r
// given by `rate`.
template <typename Rate>
ExchangeRows exchangeRows(int firstRow, int rowCount, int terms, Rate&& rate) {
  ExchangeRows rows;
  rows.start.assign(1, 0);
  for (int r = 0; r < rowCount; ++r) {
    const int own = firstRow + r;
    rows.own.push_back(own);
    for (int t = 0; t < terms; ++t) {
      const int step = t / 2 + 1;
      rows.other.push_back(t % 2 == 0 ? own + step : own - step);
      rows.rate.push_back(rate(t, r));
    }
    rows.start.push_back(static_cast<int>(rows.other.size()));
  }
  return rows;
}

// out[row] = out[row] + (0 + k (x(other) − x(own)) + …), term by term.
std::vector<double> exchangeByHand(const ExchangeRows& rows, const std::vector<double>& x, std::vector<double> out) {
  for (int r = 0; r < rows.rowCount(); ++r) {
    const int own = rows.own[static_cast<std::size_t>(r)];
    double sum = 0.0;
    for (int t = rows.start[static_cast<std::size_t>(r)]; t < rows.start[static_cast<std::size_t>(r) + 1]; ++t)
      sum += rows.rate[static_cast<std::size_t>(t)] *
             (x[static_cast<std::size_t>(rows.other[static_cast<std::size_t>(t)])] - x[static_cast<std::size_t>(own)]);
    out[static_cast<std::size_t>(own)] += sum;
  }
  return out;
}

// A line keeps one rate when all its rows' terms share it, one per row when
// each row's terms do, and every term's otherwise; lines of any length and
// number of terms (up to eight, past the unrolled counts) add each row's
// terms in list order either way.
TEST(CompiledShortcuts, ExchangeLinesKeepEachRateOnceAndSumInListOrder) {
  using Rates = ExchangeLines::Rates;
  struct LineCase {
    std::string name;
    double (*rate)(int t, int r);
    Rates expected;
  };
  const std::vector<LineCase> cases = {
      {"one rate", [](int, int) { return 0.7; }, Rates::Shared},
      {"a rate per row", [](int, int r) { return 0.7 + 0.1 * r; }, Rates::PerRow},
      {"a rate per term", [](int t, int r) { return 0.7 + 0.1 * r + 0.01 * t; }, Rates::PerTerm},
  };
  constexpr int kFirst = 4;  // rows below and above the line are read
  const std::vector<double> x = randomVector(32, 61, -1.0, 1.0);
  const std::vector<double> before = randomVector(32, 62, -1.0, 1.0);
  for (const LineCase& c : cases)
    for (int terms : {1, 2, 5, 6, 8})
      for (int length : {1, 3, 4, 7, 9}) {
        SCOPED_TRACE(c.name + ", " + std::to_string(terms) + " terms, " + std::to_string(length) + " rows");
        const ExchangeRows rows = exchangeRows(kFirst, length, terms, c.rate);
        ExchangeLines lines;
        lines.gather(rows);
        ASSERT_EQ(lines.lineCount(), 1);
        ASSERT_EQ(lines.shapeCount(), 1);
        // One term per row has one rate per row; a single row with one rate
        // for its terms shares it.
        const bool rowsAlike = c.expected != Rates::PerTerm || terms == 1;
        const Rates expected = !rowsAlike ? Rates::PerTerm
                               : c.expected == Rates::Shared || length == 1 ? Rates::Shared
                                                                            : Rates::PerRow;
        EXPECT_EQ(lines.shapeRates[0], expected);
        std::vector<double> out = before;
        lines.evaluate(lines, x.data(), out.data());
        EXPECT_EQ(out, exchangeByHand(rows, x, before));
      }
}

// Lines with the same offsets share a shape only when their rates are the
// same to the last bit; a line may start inside its shape.
TEST(CompiledShortcuts, ExchangeLinesShareShapesOfTheSameRatesOnly) {
  // Rows 2–5 and 12–15 with one rate, rows 22–25 with a rate one unit in the
  // last place larger: two shapes.
  const double rate = 0.3;
  const double nextRate = std::nextafter(rate, 1.0);
  ExchangeRows rows;
  rows.start.assign(1, 0);
  for (int first : {2, 12, 22})
    for (int r = first; r < first + 4; ++r) {
      rows.own.push_back(r);
      for (int other : {r + 1, r - 1}) {
        rows.other.push_back(other);
        rows.rate.push_back(first == 22 ? nextRate : rate);
      }
      rows.start.push_back(static_cast<int>(rows.other.size()));
    }
  ExchangeLines lines;
  lines.gather(rows);
  ASSERT_EQ(lines.lineCount(), 3);
  EXPECT_EQ(lines.shapeCount(), 2);
  EXPECT_EQ(lines.lineShape[0], lines.lineShape[1]);
  EXPECT_NE(lines.lineShape[0], lines.lineShape[2]);
  const std::vector<double> x = randomVector(32, 71, -1.0, 1.0);
  std::vector<double> out(32, 0.0);
  lines.evaluate(lines, x.data(), out.data());
  EXPECT_EQ(out, exchangeByHand(rows, x, std::vector<double>(32, 0.0)));

  // The last two rows of the second line alone, as a piece would take them.
  ExchangeLines part;
  part.addLine(14, 2, lines.lineShape[1], 2);
  std::vector<double> partOut(32, 0.0);
  lines.evaluate(part, x.data(), partOut.data());
  for (int r = 0; r < 32; ++r)
    EXPECT_EQ(partOut[static_cast<std::size_t>(r)], r == 14 || r == 15 ? out[static_cast<std::size_t>(r)] : 0.0) << r;
}

}  // namespace
}  // namespace Tessura
