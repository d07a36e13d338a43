// The compiled right-hand side and Jacobian-vector product of a grid of like
// cubes, where the code tables evaluate like terms in runs and like
// diffusion rows through shared patterns. Five species per cube:
// A + B -> C (as two half-rate bindings), C -> A + B, C2 -> A + B, C -> C2,
// B <-> B2, each diffusing to the face neighbours. The variables are
// numbered by hand in several orders, so that the runs are long, strided or
// absent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/evaluation_modules.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/ode/team_evaluation.h"
#include "tesSimulator/tests/support/test_grid.h"
#include "tesSimulator/tesRowmap/worker_team.h"

namespace Tessura {
namespace {

using test::evaluateOnTeam;
using test::Outputs;
using test::randomVector;

enum Species { A, B, C, C2, B2, kSpecies };
constexpr double kBind = 3.0;  // A + B -> C, as two terms of half this rate
constexpr double kSplit = 0.7;   // C -> A + B
constexpr double kSplit2 = 0.2;  // C2 -> A + B
constexpr double kAge = 0.4;     // C -> C2
constexpr double kOn = 5.0;      // B -> B2
constexpr double kOff = 1.5;     // B2 -> B
constexpr double kDiffusion[kSpecies] = {2.0, 2.5, 0.3, 0.2, 1.1};
// As in a model: A, B and B2 spread alike, and so do C and C2, so several
// species of a cube share one stencil.
constexpr double kSharedDiffusion[kSpecies] = {2.0, 2.0, 0.3, 0.3, 2.0};
constexpr int kOffsets[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}};

enum class Numbering { SpeciesBySpecies, CubeByCube, Shuffled };

struct GridCase {
  std::string name;
  Numbering numbering;
  bool holdSome;  // B2 of the cubes at x = 0 not integrated in the partition
  bool sharedRates = false;  // kSharedDiffusion instead of kDiffusion
};

class GridEvaluation {
 public:
  GridEvaluation(int edge, Numbering numbering, bool sharedRates = false)
      : edge_(edge), cells_(edge * edge * edge), diffusion_(sharedRates ? kSharedDiffusion : kDiffusion) {
    for (MoleculeComplex* complex : {net_.receptor, net_.ligand, net_.adaptor, net_.receptorLigand, net_.receptorAdaptor})
      nodes_.push_back(std::make_unique<SpeciesNode>(complex, 0));
    globals_.resize(static_cast<std::size_t>(kSpecies * cells_));
    std::iota(globals_.begin(), globals_.end(), 0);
    if (numbering == Numbering::Shuffled) std::shuffle(globals_.begin(), globals_.end(), std::mt19937(7));
    for (int cell = 0; cell < cells_; ++cell) {
      const int x = cell % edge, y = cell / edge % edge, z = cell / (edge * edge);
      VolumeChemistry* c = grid_.addCube(x, y, z)->chemistry();
      c->variableIndex.resize(kSpecies);
      for (int s = 0; s < kSpecies; ++s) {
        const int slot = numbering == Numbering::CubeByCube ? cell * kSpecies + s : s * cells_ + cell;
        c->variableIndex[static_cast<std::size_t>(s)] = globals_[static_cast<std::size_t>(slot)];
      }
      chemistries_.push_back(c);
    }
    SpeciesNode* n[kSpecies];
    for (int s = 0; s < kSpecies; ++s) n[s] = nodes_[static_cast<std::size_t>(s)].get();
    for (int cell = 0; cell < cells_; ++cell) {
      VolumeChemistry* c = chemistries_[static_cast<std::size_t>(cell)];
      c->addBindingTerm(n[A], n[B], n[C], A, B, C, 0.5 * kBind);
      c->addBindingTerm(n[B], n[A], n[C], B, A, C, 0.5 * kBind);
      c->addDecayTerm(n[C], n[A], n[B], C, A, B, kSplit);
      c->addDecayTerm(n[C2], n[A], n[B], C2, A, B, kSplit2);
      c->addTransformTerm(n[C], n[C2], C, C2, kAge, nullptr);
      c->addTransformTerm(n[B], n[B2], B, B2, kOn, nullptr);
      c->addTransformTerm(n[B2], n[B], B2, B, kOff, nullptr);
      for (int neighbour : neighboursOf(cell))
        for (int s = 0; s < kSpecies; ++s)
          c->addDiffusionTerm(s, s, chemistries_[static_cast<std::size_t>(neighbour)], diffusion_[s]);
    }
  }

  int variableCount() const { return kSpecies * cells_; }
  // Turns every list into full records (a reference to an entry does);
  // answers whether all of them were compact before.
  bool expandAllLists() {
    bool allCompact = true;
    for (VolumeChemistry* c : chemistries_)
      for (int l = 0; l < kVolumeListCount; ++l) {
        const TermList& list = c->terms(static_cast<VolumeList>(l));
        if (list.empty()) continue;
        allCompact = allCompact && list.isCompact();
        (void)list[0];
        if (list.isCompact()) return false;
      }
    return allCompact;
  }
  int global(int cell, int species) const {
    return chemistries_[static_cast<std::size_t>(cell)]->variableIndex[static_cast<std::size_t>(species)];
  }

  std::unique_ptr<OdePartition> partition(bool holdSome, bool throughFlags, int rowsPerPiece = 0) {
    auto p = std::make_unique<OdePartition>(variableCount());
    for (int g = 0; g < variableCount(); ++g)
      if (!holdSome || !held(g)) p->addLocal(g);
    p->volumeChemistries = chemistries_;
    p->codeTables.build(*p, throughFlags, rowsPerPiece);
    p->fixedValues = randomVector(static_cast<std::size_t>(p->fixedCount), 5, 0.5, 1.5);
    return p;
  }

  // dy/dt (with `v`: J·v) written out cube by cube from the reactions above;
  // fixed entries read from the partition's fixed values, their rows absent.
  std::vector<double> byHand(const OdePartition& p, const std::vector<double>& y,
                             const std::vector<double>* v = nullptr) const {
    auto local = [&](int cell, int s) { return p.localOfGlobal[static_cast<std::size_t>(global(cell, s))]; };
    auto x = [&](int cell, int s) {
      const int l = local(cell, s);
      return l >= 0 ? y[static_cast<std::size_t>(l)]
                    : p.fixedValues[static_cast<std::size_t>(p.fixedOfGlobal[static_cast<std::size_t>(global(cell, s))])];
    };
    auto dx = [&](int cell, int s) {
      const int l = local(cell, s);
      return l >= 0 ? (*v)[static_cast<std::size_t>(l)] : 0.0;
    };
    std::vector<double> out(static_cast<std::size_t>(p.size), 0.0);
    for (int cell = 0; cell < cells_; ++cell) {
      double r1, r2, r3, r4;  // binding net of splitting, ageing, C2 splitting, B net to B2
      double change[kSpecies];
      if (v == nullptr) {
        r1 = kBind * x(cell, A) * x(cell, B) - kSplit * x(cell, C);
        r2 = kAge * x(cell, C);
        r3 = kSplit2 * x(cell, C2);
        r4 = kOn * x(cell, B) - kOff * x(cell, B2);
      } else {
        r1 = kBind * (dx(cell, A) * x(cell, B) + x(cell, A) * dx(cell, B)) - kSplit * dx(cell, C);
        r2 = kAge * dx(cell, C);
        r3 = kSplit2 * dx(cell, C2);
        r4 = kOn * dx(cell, B) - kOff * dx(cell, B2);
      }
      change[A] = -r1 + r3;
      change[B] = -r1 + r3 - r4;
      change[C] = r1 - r2;
      change[C2] = r2 - r3;
      change[B2] = r4;
      for (int s = 0; s < kSpecies; ++s) {
        for (int neighbour : neighboursOf(cell))
          change[s] += diffusion_[s] * (v == nullptr ? x(neighbour, s) - x(cell, s) : dx(neighbour, s) - dx(cell, s));
        if (local(cell, s) >= 0) out[static_cast<std::size_t>(local(cell, s))] = change[s];
      }
    }
    return out;
  }

 private:
  bool held(int g) const {
    for (int y = 0; y < edge_; ++y)
      for (int z = 0; z < edge_; ++z)
        if (global(edge_ * (y + edge_ * z), B2) == g) return true;
    return false;
  }
  std::vector<int> neighboursOf(int cell) const {
    const int x = cell % edge_, y = cell / edge_ % edge_, z = cell / (edge_ * edge_);
    std::vector<int> result;
    for (const auto& o : kOffsets) {
      const int xx = x + o[0], yy = y + o[1], zz = z + o[2];
      if (xx >= 0 && yy >= 0 && zz >= 0 && xx < edge_ && yy < edge_ && zz < edge_)
        result.push_back(xx + edge_ * (yy + edge_ * zz));
    }
    return result;
  }

  int edge_;
  int cells_;
  const double* diffusion_;  // per species
  test::MembraneNetwork net_;
  test::TestGrid grid_;
  std::vector<std::unique_ptr<SpeciesNode>> nodes_;
  std::vector<int> globals_;
  std::vector<VolumeChemistry*> chemistries_;
};

Outputs evaluate(OdePartition& p, const std::vector<double>& y, const std::vector<double>& v) {
  Outputs o{std::vector<double>(static_cast<std::size_t>(p.size), -7.0),
            std::vector<double>(static_cast<std::size_t>(p.size), -7.0)};
  RightHandModule rhs(nullptr, 0, 0, p.size);
  JacVModule jacv(nullptr, 0, 0, p.size);
  rhs.partition = jacv.partition = &p;
  rhs.output = o.f.data();
  jacv.output = o.z.data();
  rhs.y = jacv.y = y.data();
  jacv.v = v.data();
  rhs.compute();
  jacv.compute();
  return o;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size());
  double scale = 0.0;
  for (double e : expected) scale = std::max(scale, std::fabs(e));
  for (std::size_t i = 0; i < actual.size(); ++i)
    ASSERT_NEAR(actual[i], expected[i], 1e-13 * scale) << what << " at " << i;
}

TEST(GridEvaluation, RunsAndStencilsGiveTheGridsFormulaAndTheTermByTermNumbers) {
  const std::vector<GridCase> cases = {
      {"species by species", Numbering::SpeciesBySpecies, false},
      {"cube by cube", Numbering::CubeByCube, false},
      {"shuffled", Numbering::Shuffled, false},
      {"species by species, some not integrated", Numbering::SpeciesBySpecies, true},
      {"shuffled, some not integrated", Numbering::Shuffled, true},
      {"cube by cube, shared stencils", Numbering::CubeByCube, false, true},
      {"species by species, shared stencils", Numbering::SpeciesBySpecies, false, true},
      {"cube by cube, shared stencils, some not integrated", Numbering::CubeByCube, true, true},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Edge 5: interior, face, edge and corner cubes, runs of 3 inner cubes.
    GridEvaluation grid(5, c.numbering, c.sharedRates);
    auto fast = grid.partition(c.holdSome, false);
    auto flagged = grid.partition(c.holdSome, true);
    ASSERT_EQ(fast->fixedValues, flagged->fixedValues);
    EXPECT_EQ(fast->codeTables.compiledTermCount(), 5 * 5 * 5 * 7 + kSpecies * 6 * 5 * 5 * 4);
    EXPECT_EQ(fast->fixedCount > 0, c.holdSome);
    const auto n = static_cast<std::size_t>(fast->size);
    const std::vector<double> y = randomVector(n, 11, 0.5, 1.5), v = randomVector(n, 12, -1.0, 1.0);
    const Outputs a = evaluate(*fast, y, v);
    const Outputs b = evaluate(*flagged, y, v);
    if (!c.holdSome) {
      // The flagged path evaluates term by term in list order: same numbers
      // to the last bit.
      EXPECT_EQ(a.f, b.f);
      EXPECT_EQ(a.z, b.z);
    } else {
      // Terms with a fixed participant come after the others of their kind.
      expectNear(a.f, b.f, "rhs, both paths");
      expectNear(a.z, b.z, "J·v, both paths");
    }
    expectNear(a.f, grid.byHand(*fast, y), "rhs");
    expectNear(a.z, grid.byHand(*fast, y, &v), "J·v");
  }
}

// Three transformations into one product, listed in another order in the
// second cube: taken kind by kind in the first cube's order they would add
// to the product's row in another order, which rounds differently here.
TEST(GridEvaluation, TermsListedInAnotherOrderPerElementAddInListOrder) {
  test::MembraneNetwork net;
  test::TestGrid grid;
  std::vector<std::unique_ptr<SpeciesNode>> nodes;
  for (MoleculeComplex* complex : {net.receptor, net.ligand, net.adaptor, net.receptorLigand})
    nodes.push_back(std::make_unique<SpeciesNode>(complex, 0));
  SpeciesNode* s[] = {nodes[0].get(), nodes[1].get(), nodes[2].get()};
  SpeciesNode* product = nodes[3].get();
  std::vector<VolumeChemistry*> chemistries;
  for (int cell = 0; cell < 2; ++cell) {
    VolumeChemistry* c = grid.addCube(cell, 0, 0)->chemistry();
    c->variableIndex = {cell, 2 + cell, 4 + cell, 6 + cell};
    const int order[2][3] = {{0, 1, 2}, {1, 2, 0}};
    for (int t : order[cell]) c->addTransformTerm(s[t], product, t, 3, 1.0, nullptr);
    chemistries.push_back(c);
  }
  const std::vector<double> y = {1.0, 1.0, -1.0, -1.0, 1e-17, 1e-17, 0.0, 0.0};
  const double listOrder = (y[3] + y[5]) + y[1];
  ASSERT_NE(listOrder, (y[1] + y[3]) + y[5]);  // the fixture's point
  for (bool throughFlags : {false, true}) {
    OdePartition p(8);
    for (int g = 0; g < 8; ++g) p.addLocal(g);
    p.volumeChemistries = chemistries;
    p.codeTables.build(p, throughFlags);
    const Outputs o = evaluate(p, y, y);
    EXPECT_EQ(o.f[7], listOrder) << throughFlags;
    EXPECT_EQ(o.f[6], (y[0] + y[2]) + y[4]) << throughFlags;
    EXPECT_EQ(o.z[7], listOrder) << throughFlags;
    EXPECT_EQ(o.f[1], -1.0) << throughFlags;
  }
}

// A chain of decays in a row of cubes, each feeding the next two rows: row i
// receives a transformation's term, then the decays of cubes i − 2 and i − 1,
// then loses its own. Taken two cubes at a time participant by participant,
// the two decay terms would arrive in the other order; the run must keep the
// order of the list.
TEST(GridEvaluation, RunsWhoseRowsMeetAddInListOrder) {
  test::MembraneNetwork net;
  test::TestGrid grid;
  std::vector<std::unique_ptr<SpeciesNode>> nodes;
  for (MoleculeComplex* complex : {net.receptor, net.ligand, net.adaptor})
    nodes.push_back(std::make_unique<SpeciesNode>(complex, 0));
  constexpr int kCubes = 64;
  std::vector<VolumeChemistry*> chemistries;
  for (int cell = 0; cell < kCubes; ++cell) {
    VolumeChemistry* c = grid.addCube(cell, 0, 0)->chemistry();
    c->variableIndex = {cell, cell + 1, cell + 2};
    c->addTransformTerm(nodes[2].get(), nodes[1].get(), 2, 1, 0.37, nullptr);
    c->addDecayTerm(nodes[0].get(), nodes[1].get(), nodes[2].get(), 0, 1, 2, 1.3);
    chemistries.push_back(c);
  }
  std::vector<Outputs> results;
  const std::vector<double> y = randomVector(kCubes + 2, 41, -1.0, 1.0), v = randomVector(kCubes + 2, 42, -1.0, 1.0);
  for (bool throughFlags : {false, true}) {
    OdePartition p(kCubes + 2);
    for (int g = 0; g < kCubes + 2; ++g) p.addLocal(g);
    p.volumeChemistries = chemistries;
    p.codeTables.build(p, throughFlags);
    results.push_back(evaluate(p, y, v));
  }
  EXPECT_EQ(results[0].f, results[1].f);
  EXPECT_EQ(results[0].z, results[1].z);
  // Row 10 by hand, in list order.
  const double decay8 = 1.3 * y[8], decay9 = 1.3 * y[9], decay10 = 1.3 * y[10];
  EXPECT_EQ(results[0].f[10], (((-0.37 * y[10] + 0.37 * y[11]) + decay8) + decay9) - decay10);
}

// Rows split into pieces of any size, down to a row per piece (every term
// then crosses pieces), evaluated one after the other or side by side on
// the threads: each row gets the additions of the whole tables in their
// order, so the numbers are the same to the last bit.
TEST(GridEvaluation, RowPiecesAndThreadsGiveTheSameBits) {
  struct PieceCase {
    std::string name;
    Numbering numbering;
    bool holdSome;
    bool throughFlags;
  };
  const std::vector<PieceCase> cases = {
      {"cube by cube", Numbering::CubeByCube, false, false},
      {"species by species", Numbering::SpeciesBySpecies, false, false},
      {"shuffled, some not integrated", Numbering::Shuffled, true, false},
      {"cube by cube, some not integrated", Numbering::CubeByCube, true, false},
      {"cube by cube, some not integrated, through flags", Numbering::CubeByCube, true, true},
  };
  for (const PieceCase& c : cases) {
    GridEvaluation grid(5, c.numbering, true);
    auto whole = grid.partition(c.holdSome, c.throughFlags);
    ASSERT_EQ(whole->codeTables.pieceCount(), 1);
    const auto n = static_cast<std::size_t>(whole->size);
    const std::vector<double> y = randomVector(n, 21, 0.5, 1.5), v = randomVector(n, 22, -1.0, 1.0);
    const Outputs expected = evaluate(*whole, y, v);
    for (int rows : {1, 4, 5, 7, 64}) {
      SCOPED_TRACE(c.name + ", " + std::to_string(rows) + " rows per piece");
      auto pieces = grid.partition(c.holdSome, c.throughFlags, rows);
      EXPECT_EQ(pieces->codeTables.pieceCount(), (whole->size - 1) / rows + 1);
      EXPECT_EQ(pieces->codeTables.compiledTermCount(), whole->codeTables.compiledTermCount());
      const Outputs alone = evaluate(*pieces, y, v);
      EXPECT_EQ(alone.f, expected.f);
      EXPECT_EQ(alone.z, expected.z);
      for (int threads : {1, 2, 3, 4, 8}) {
        const Outputs team = evaluateOnTeam(*pieces, y, v, threads);
        EXPECT_EQ(team.f, expected.f) << threads << " threads";
        EXPECT_EQ(team.z, expected.z) << threads << " threads";
      }
    }
  }
}

// Left to choose, the tables split a grid numbered cube by cube (whose
// terms stay within a cube but for the pieces' borders) and keep a grid
// numbered species by species (every reaction across pieces) whole.
TEST(GridEvaluation, RowsAreSplitWhenFewTermsCrossThePieces) {
  // The rows of each species nearly fill a piece: a reaction's rows lie in
  // two or three pieces.
  constexpr int kEdge = 20;
  constexpr int kRows = kSpecies * kEdge * kEdge * kEdge;
  GridEvaluation cubes(kEdge, Numbering::CubeByCube);
  EXPECT_EQ(cubes.partition(false, false)->codeTables.pieceCount(), (kRows - 1) / CodeTables::kRowsPerPiece + 1);
  GridEvaluation species(kEdge, Numbering::SpeciesBySpecies);
  EXPECT_EQ(species.partition(false, false)->codeTables.pieceCount(), 1);
}

// Most cubes of a large grid hold no term: compiling gives them no term
// lists, yet a term added to one later still makes the tables out of date.
TEST(GridEvaluation, ElementsWithoutTermsGetNoListsAndAreStillWatched) {
  test::MembraneNetwork net;
  test::TestGrid grid;
  SpeciesNode a(net.receptor, 0), b(net.ligand, 0);
  VolumeChemistry* busy = grid.addCube(0, 0, 0)->chemistry();
  VolumeChemistry* idle = grid.addCube(1, 0, 0)->chemistry();
  busy->variableIndex = {0, 1};
  idle->variableIndex = {2, 3};
  busy->addTransformTerm(&a, &b, 0, 1, 2.0, nullptr);
  ASSERT_FALSE(idle->hasTermLists());
  OdePartition p(4);
  for (int g = 0; g < 4; ++g) p.addLocal(g);
  p.volumeChemistries = {busy, idle};
  p.codeTables.build(p);
  EXPECT_FALSE(idle->hasTermLists());
  EXPECT_FALSE(p.codeTables.changedSinceCompiled());
  const Outputs before = evaluate(p, {1.0, 0.0, 3.0, 0.0}, {1.0, 1.0, 1.0, 1.0});
  EXPECT_EQ(before.f, (std::vector<double>{-2.0, 2.0, 0.0, 0.0}));

  idle->addTransformTerm(&a, &b, 0, 1, 0.5, nullptr);
  EXPECT_TRUE(p.codeTables.changedSinceCompiled());
  p.codeTables.build(p);
  EXPECT_FALSE(p.codeTables.changedSinceCompiled());
  const Outputs after = evaluate(p, {1.0, 0.0, 3.0, 0.0}, {1.0, 1.0, 1.0, 1.0});
  EXPECT_EQ(after.f, (std::vector<double>{-2.0, 2.0, -1.5, 1.5}));
}

// A row of four cubes with two species, numbered cube by cube, each species
// spreading to the neighbouring cubes at its own rate: the rows of the two
// inner cubes read at the same offsets (east, then west, as listed) and form
// one line with rates that differ from row to row; the outer cubes have one
// term each. Every row's sum is worked out by hand in list order, and a
// line split among pieces of every size and evaluated on 1, 2, 3 and 8
// threads gives the same bits.
TEST(GridEvaluation, ExchangeLinesAddEachRowsTermsInListOrder) {
  test::MembraneNetwork net;
  test::TestGrid grid;
  SpeciesNode a(net.receptor, 0), b(net.ligand, 0);
  constexpr int kCubes = 4;
  constexpr double kRate[2] = {2.0, 0.5};
  std::vector<VolumeChemistry*> chemistries;
  for (int cell = 0; cell < kCubes; ++cell) {
    VolumeChemistry* c = grid.addCube(cell, 0, 0)->chemistry();
    c->variableIndex = {2 * cell, 2 * cell + 1};
    chemistries.push_back(c);
  }
  for (int cell = 0; cell < kCubes; ++cell)
    for (int neighbour : {cell + 1, cell - 1})
      if (neighbour >= 0 && neighbour < kCubes)
        for (int s = 0; s < 2; ++s)
          chemistries[static_cast<std::size_t>(cell)]->addDiffusionTerm(
              s, s, chemistries[static_cast<std::size_t>(neighbour)], kRate[s]);
  const std::vector<double> y = {1.0, 0.3, 3.0, 1e-17, -2.5, 7.0, 0.1, 1.0 / 3.0};
  const std::vector<double> v = {-1.0, 0.25, 0.5, 3.0, 1e-9, -4.0, 2.0, 0.7};
  // out[r] = (0 + k (x[r + 2] − x[r])) + k (x[r − 2] − x[r]), terms that
  // exist only.
  auto byHand = [&](const std::vector<double>& x) {
    std::vector<double> out(x.size());
    for (int r = 0; r < 2 * kCubes; ++r) {
      const double k = kRate[r % 2];
      double sum = 0.0;
      if (r + 2 < 2 * kCubes) sum += k * (x[static_cast<std::size_t>(r + 2)] - x[static_cast<std::size_t>(r)]);
      if (r - 2 >= 0) sum += k * (x[static_cast<std::size_t>(r - 2)] - x[static_cast<std::size_t>(r)]);
      out[static_cast<std::size_t>(r)] = 0.0 + sum;
    }
    return out;
  };
  for (int rows : {0, 1, 3, 5}) {
    SCOPED_TRACE(std::to_string(rows) + " rows per piece");
    OdePartition p(2 * kCubes);
    for (int g = 0; g < 2 * kCubes; ++g) p.addLocal(g);
    p.volumeChemistries = chemistries;
    p.codeTables.build(p, false, rows);
    EXPECT_EQ(p.codeTables.compiledTermCount(), 2 * 2 * (kCubes - 1));
    for (int threads : {1, 2, 3, 8}) {
      const Outputs o = evaluateOnTeam(p, y, v, threads);
      EXPECT_EQ(o.f, byHand(y)) << threads << " threads";
      EXPECT_EQ(o.z, byHand(v)) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

// The grid's terms kept as compact records (32 bytes for diffusions and
// transformations, 48 for decays and bindings) and as full records compile
// to the same tables: the same bits, and the grid's formula.
TEST(GridEvaluation, CompactAndFullTermRecordsGiveTheSameBits) {
  for (bool holdSome : {false, true}) {
    SCOPED_TRACE(holdSome ? "some not integrated" : "all integrated");
    GridEvaluation grid(4, Numbering::CubeByCube);
    auto compact = grid.partition(holdSome, false);
    ASSERT_TRUE(grid.expandAllLists());
    auto full = grid.partition(holdSome, false);
    ASSERT_EQ(compact->fixedValues, full->fixedValues);
    const auto n = static_cast<std::size_t>(compact->size);
    const std::vector<double> y = randomVector(n, 21, 0.5, 1.5), v = randomVector(n, 22, -1.0, 1.0);
    const Outputs a = evaluate(*compact, y, v);
    const Outputs b = evaluate(*full, y, v);
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.z, b.z);
    expectNear(a.f, grid.byHand(*compact, y), "rhs");
    expectNear(a.z, grid.byHand(*compact, y, &v), "J·v");
  }
}

}  // namespace
}  // namespace Tessura
