// Structures with membranes end to end through the step: terms assembled
// over volume and membrane elements, numbered, integrated and copied back.
// Checked against conservation of molecules (volume c V 1000 + membrane
// x A), the equilibrium of a membrane binding derived by hand, the
// exponential emptying of a pore's source, and a rebuild that must not
// change the result.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

namespace Tessura {
namespace {

constexpr double kOn = 1e5;   // 1/(M s), also per mol/m^2 on the membrane as the builders scale it
constexpr double kOff = 0.1;  // 1/s

int moleculesOfType(const MoleculeComplex* complex, const MoleculeComplex* ofType) {
  int count = 0;
  for (int m = 0; m < complex->nMol; ++m) count += complex->molecules[m] == ofType->molecules[0] ? 1 : 0;
  return count;
}

// Molecules (mol) of one type in a volume element: c V 1000 per complex.
double volumeAmount(const VolumeElement* element, const MoleculeComplex* ofType) {
  const VolumeChemistry* c = element->chemistry();
  if (c == nullptr) return 0.0;
  double total = 0.0;
  for (const auto& instance : c->instances)
    total += moleculesOfType(instance.node->complex, ofType) * c->concentrations[instance.concIndex];
  return total * element->volume * 1000.0;
}

// The same on a membrane element: x A per row; a row bridging a contact
// pair is held by both elements, each with half of it.
double membraneAmount(const MembraneElement* element, const MoleculeComplex* ofType) {
  const MembraneChemistry* c = element->chemistry();
  if (c == nullptr) return 0.0;
  double total = 0.0;
  for (const MembraneInstance& instance : c->instances)
    for (int r = 0; r < instance.rowCount(); ++r) {
      if (instance.isFreeRow(r)) continue;
      double share = 1.0;
      for (int code : instance.positionRows[static_cast<std::size_t>(r)])
        for (const ContactPartner& partner : element->contactPartners)
          if (code == partner.partner->id) share = 0.5;
      total += share * moleculesOfType(instance.node->complex, ofType) *
               c->concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])];
    }
  return total * element->area;
}

// Cube 0 is a cell with a membrane element on its +x face; cube 1 is
// outside, or with addContact a second cell touching the first.
struct Cells {
  Cells() {
    grid->setReactionNetwork(net.network.get());
    cell = grid->createRegion(QStringLiteral("cell"));
    outside = grid->createRegion(QStringLiteral("outside"));
    grid->addToRegion(cube(0), cell);
    grid->addToRegion(cube(1), outside);
    own = grid->addMembrane(cube(0), 0);
    cell->addMembraneElement(own);
    group = {cell, outside, nullptr};
    EXPECT_EQ(ode().setRtol(1e-8), QString());
    EXPECT_EQ(ode().setAtol(1e-22), QString());
  }
  OdeSystem& ode() { return *grid->odeSystem(); }
  Cube* cube(int i) { return grid->cubeAt(i, 0, 0); }
  // The cube beyond the membrane becomes a second cell touching the first.
  void addContact() {
    contact = grid->addMembrane(cube(1), 1);
    outside->addMembraneElement(contact);
    ASSERT_TRUE(own->hasContactPartner(contact));
    ASSERT_NE(own->outerElement, cube(1)) << "the layer between the pair is the outer volume";
  }
  // Every binding `on`, except T with T `self`; every dissociation `off`.
  void setRates(double on, double off, double self) {
    for (MoleculeComplex* complex : {net.receptor, net.ligand, net.adaptor, net.receptorLigand,
                                     net.receptorAdaptor, net.dimer})
      if (ode().speciesNode(complex) == nullptr) ode().addSpeciesNode(complex, true);
    for (int s = 0; s < ode().speciesTableSize(); ++s)
      if (SpeciesNode* node = ode().speciesNodeAt(s)) {
        for (SpeciesTerm& term : node->decayTerms) term.rate = off;
        for (SpeciesTerm& term : node->bindingTerms) term.rate = term.first == node ? self : on;
      }
  }
  bool step(double dt) { return grid->step(dt, &group, 1); }
  double amount(const MoleculeComplex* ofType) {
    double total = volumeAmount(cube(0), ofType) + volumeAmount(cube(1), ofType) + membraneAmount(own, ofType);
    if (contact != nullptr) total += membraneAmount(contact, ofType) + volumeAmount(own->outerElement, ofType);
    return total;
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  SpatialRegion* cell = nullptr;
  SpatialRegion* outside = nullptr;
  MembraneElement* own = nullptr;
  MembraneElement* contact = nullptr;
  RegionGroup group;
};

class MembraneStepTest : public testing::Test, public Cells {};

TEST_F(MembraneStepTest, BindingWithAnOuterPartnerRelaxesToItsEquilibrium) {
  // T on the membrane, L in the outer cube, no dimer: T + L <-> TL.
  const double T0 = 1e-9, L0 = 1e-6;  // mol/m^2, M
  own->setMoleculeComplexConc(net.receptor, T0);
  cube(1)->setMoleculeComplexConc(net.ligand, L0);
  setRates(kOn, kOff, 0.0);
  // x = TL per area; L falls by a x with a = A / (V 1000). At rest
  // kOn (T0 - x)(L0 - a x) = kOff x, the smaller root.
  const double a = own->area / (cube(1)->volume * 1000.0);
  const double b = kOn * (a * T0 + L0) + kOff;
  const double x = (b - std::sqrt(b * b - 4 * kOn * kOn * a * T0 * L0)) / (2 * kOn * a);
  ASSERT_GT(x, 0.1 * T0) << "a case where the binding moves a fair share";
  for (int s = 0; s < 20; ++s) ASSERT_TRUE(step(10.0));
  EXPECT_NEAR(own->getMoleculeComplexConc(net.receptorLigand), x, 1e-5 * x);
  EXPECT_NEAR(own->getMoleculeComplexConc(net.receptor), T0 - x, 1e-5 * x);
  EXPECT_NEAR(cube(1)->getMoleculeComplexConc(net.ligand), L0 - a * x, 1e-5 * a * x);
  EXPECT_GT(ode().getVariableCount(), 3) << "the membrane rows were numbered with the volumes";
  // Nothing is dirty any more: a further assembly finds nothing to do.
  const int variables = ode().getVariableCount();
  EXPECT_FALSE(ode().assembleTerms(&group, 1));
  EXPECT_EQ(ode().getVariableCount(), variables);
}

TEST_F(MembraneStepTest, ExportingPoreEmptiesItsSourceExponentially) {
  const double c0 = 2e-6, density = 3e13;
  net.ligand->diffusionCoefficient = 1e-12;
  cube(0)->setMoleculeComplexConc(net.ligand, c0);
  own->addPore(net.ligand, density, false);
  // The pore's rate as the diffusion builder derives it from D, A and density.
  const double rate = density * own->area * 1e-12 * 1e-08 * 3.14153;
  const double vIn = cube(0)->volume, vOut = cube(1)->volume;
  const double dt = 0.1 * vIn / rate;
  for (int s = 1; s <= 10; ++s) {
    ASSERT_TRUE(step(dt));
    const double inner = c0 * std::exp(-rate / vIn * dt * s);
    EXPECT_NEAR(cube(0)->getMoleculeComplexConc(net.ligand), inner, 1e-5 * c0) << "step " << s;
    EXPECT_NEAR(cube(1)->getMoleculeComplexConc(net.ligand), (c0 - inner) * vIn / vOut, 1e-5 * c0) << "step " << s;
  }
}

struct MixedCells : Cells {
  // Two touching cells: T on both membranes binds L in the layer between
  // them and Y inside; T dimerises across the gap; a pore exports L from
  // cell 0 into the layer; cell 1 holds Y at a fixed value.
  void build() {
    addContact();
    own->setMoleculeComplexConc(net.receptor, 2e-9);
    contact->setMoleculeComplexConc(net.receptor, 1e-9);
    own->outerElement->setMoleculeComplexConc(net.ligand, 1e-6);
    cube(0)->setMoleculeComplexConc(net.ligand, 3e-6);
    cube(0)->setMoleculeComplexConc(net.adaptor, 1e-6);
    cube(1)->setMoleculeComplexConc(net.adaptor, yHeld);
    net.ligand->diffusionCoefficient = 1e-12;
    own->addPore(net.ligand, 3e13, false);
    setRates(kOn, kOff, kOn);
    outside->rules.push_back(std::make_unique<ConcentrationRule>());
    outside->rules.back()->species = ode().speciesNode(net.adaptor);
    outside->rules.back()->value1 = yHeld;
    outside->rules.back()->valueAt = [](const VolumeElement*, const ConcentrationRule* rule) {
      return rule->value1;
    };
  }
  // Every chemistry of the structure, to be rebuilt before the next step.
  void markAllDirty() {
    for (VolumeElement* element : {static_cast<VolumeElement*>(cube(0)), static_cast<VolumeElement*>(cube(1)),
                                   own->outerElement})
      if (element->chemistry() != nullptr) element->chemistry()->dirty = true;
    own->chemistry()->dirty = contact->chemistry()->dirty = true;
    ode().dirty = true;
  }
  static constexpr double yHeld = 4e-7;
};

class MixedCellsTest : public testing::Test, public MixedCells {};

TEST_F(MixedCellsTest, TwoTouchingCellsConserveMoleculesAndKeepTheHeldSpecies) {
  build();
  const double t0 = amount(net.receptor), l0 = amount(net.ligand);
  for (int s = 0; s < 10; ++s) {
    ASSERT_TRUE(step(1.0));
    EXPECT_NEAR(amount(net.receptor), t0, 1e-10 * t0) << "step " << s;
    EXPECT_NEAR(amount(net.ligand), l0, 1e-10 * l0) << "step " << s;
    EXPECT_EQ(cube(1)->getMoleculeComplexConc(net.adaptor), yHeld) << "step " << s;
  }
  // Every part of the model moved: bound forms on both membranes, across
  // the gap, and L through the pore.
  EXPECT_GT(own->getMoleculeComplexConc(net.receptorLigand), 0.0);
  EXPECT_GT(own->getMoleculeComplexConc(net.receptorAdaptor), 0.0);
  EXPECT_GT(contact->getMoleculeComplexConc(net.receptorAdaptor), 0.0) << "from the held Y";
  EXPECT_GT(contact->getMoleculeComplexConc(net.receptorLigand), 0.0);
  EXPECT_GT(membraneAmount(own, net.dimer) + membraneAmount(contact, net.dimer), 0.0);
  EXPECT_LT(cube(0)->getMoleculeComplexConc(net.ligand), 3e-6);
  for (const MembraneElement* m : {own, contact})
    for (double value : m->chemistry()->concentrations) EXPECT_GE(value, 0.0);
}

TEST_F(MixedCellsTest, ADirtySideRebuildsTheWholePairWithItsCurrentArea) {
  build();
  ASSERT_TRUE(step(0.1));
  // The clean side has changed its area unannounced; only its partner is dirty.
  own->area *= 2;
  own->chemistry()->dirty = false;
  contact->chemistry()->dirty = true;
  EXPECT_TRUE(ode().assembleTerms(&group, 1));
  EXPECT_FALSE(contact->chemistry()->dirty);
  // T binding L from the layer: the factor of T is the layer's V 1000 over the area.
  const TermList& binding = own->chemistry()->terms(TermKindId::BindingOwnOuter);
  ASSERT_GT(binding.count(), 0);
  const double factor = own->outerElement->volume * 1000.0 / own->area;
  EXPECT_NEAR(binding[0].factor[0], factor, 1e-12 * factor) << "the clean side was rebuilt with the pair";
}

TEST_F(MixedCellsTest, RebuildingTheTermsBetweenStepsChangesNothing) {
  build();
  MixedCells rebuilt;
  rebuilt.build();
  for (int s = 0; s < 5; ++s) {
    ASSERT_TRUE(step(0.5));
    rebuilt.markAllDirty();
    ASSERT_TRUE(rebuilt.step(0.5));
    ASSERT_EQ(rebuilt.ode().getVariableCount(), ode().getVariableCount());
  }
  // The same complexes of the second structure's own network.
  using Member = MoleculeComplex* test::MembraneNetwork::*;
  for (Member complex : {&test::MembraneNetwork::receptor, &test::MembraneNetwork::receptorLigand,
                         &test::MembraneNetwork::receptorAdaptor, &test::MembraneNetwork::dimer})
    for (int side = 0; side < 2; ++side) {
      MembraneElement* here = side == 0 ? own : contact;
      MembraneElement* there = side == 0 ? rebuilt.own : rebuilt.contact;
      const double value = here->getMoleculeComplexConc(net.*complex);
      EXPECT_NEAR(there->getMoleculeComplexConc(rebuilt.net.*complex), value, 1e-12 * value + 1e-30)
          << (net.*complex)->name << " side " << side;
    }
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(rebuilt.cube(i)->getMoleculeComplexConc(rebuilt.net.ligand),
                cube(i)->getMoleculeComplexConc(net.ligand), 1e-12 * 3e-6);
}

// One element's area changes and its factors are refreshed, as a shape
// update does: the term lists keep their counts but not their entries, so
// the compiled tables must follow. A twin whose terms are all built anew
// (and compiled afresh) gives the same step.
TEST_F(MixedCellsTest, NewFactorsWithUnchangedTermCountsAreCompiledAgain) {
  build();
  MixedCells fresh;
  fresh.build();
  ASSERT_TRUE(step(0.5));
  ASSERT_TRUE(fresh.step(0.5));
  std::vector<int> counts;
  for (int id = kFirstMembraneKind; id < kTermKindCount; ++id)
    counts.push_back(own->chemistry()->terms(static_cast<TermKindId>(id)).count());
  for (MixedCells* cells : {static_cast<MixedCells*>(this), &fresh}) {
    cells->own->area *= 3;
    // Both sides of the pair have factors with this area in them.
    cells->own->chemistry()->updateGeometryFactors(true);
    cells->contact->chemistry()->updateGeometryFactors(true);
  }
  fresh.markAllDirty();
  ASSERT_TRUE(step(0.5));
  ASSERT_TRUE(fresh.step(0.5));
  std::vector<int> countsAfter;
  for (int id = kFirstMembraneKind; id < kTermKindCount; ++id)
    countsAfter.push_back(own->chemistry()->terms(static_cast<TermKindId>(id)).count());
  ASSERT_EQ(countsAfter, counts) << "only entries changed";
  ASSERT_EQ(fresh.ode().getVariableCount(), ode().getVariableCount());
  using Member = MoleculeComplex* test::MembraneNetwork::*;
  for (Member complex : {&test::MembraneNetwork::receptor, &test::MembraneNetwork::receptorLigand,
                         &test::MembraneNetwork::receptorAdaptor})
    for (int side = 0; side < 2; ++side) {
      const double value = (side == 0 ? fresh.own : fresh.contact)->getMoleculeComplexConc(fresh.net.*complex);
      const double actual = (side == 0 ? own : contact)->getMoleculeComplexConc(net.*complex);
      EXPECT_NEAR(actual, value, 1e-9 * value + 1e-30) << (net.*complex)->name << " side " << side;
    }
  EXPECT_NEAR(cube(0)->getMoleculeComplexConc(net.ligand), fresh.cube(0)->getMoleculeComplexConc(fresh.net.ligand),
              1e-9 * 3e-6);
}

// Membrane terms write rows of their element and of the volumes on both
// sides, numbered far apart; held species and a pore make flagged terms.
// Split into pieces down to a row each, every row still gets the same
// additions in the same order as from the whole tables.
TEST_F(MixedCellsTest, RowPiecesOfAnySizeGiveTheSameRightHandSideAndJacobianProduct) {
  build();
  ASSERT_TRUE(step(0.5));
  ASSERT_EQ(ode().partitionCount(), 1);
  OdePartition& p = *ode().partitions[0];
  ASSERT_GT(p.fixedCount, 0) << "the held species is a fixed entry";
  const auto n = static_cast<std::size_t>(p.size);
  std::vector<double> y(n), v(n);
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = ode().state[static_cast<std::size_t>(p.globalOfLocal[i])] * (1.0 + 0.01 * static_cast<double>(i));
    v[i] = (i % 3 == 0 ? -1.0 : 0.5) * (1e-9 + y[i]);
  }
  auto evaluate = [&](int threads) {
    std::vector<double> f(n, -7.0), z(n, -7.0);
    p.codeTables.rightHandSide(y.data(), p.fixedValues.data(), f.data(), threads);
    p.codeTables.jacobianTimes(y.data(), v.data(), p.fixedValues.data(), z.data(), threads);
    return std::make_pair(f, z);
  };
  for (bool throughFlags : {false, true}) {
    p.codeTables.build(p, throughFlags);
    ASSERT_EQ(p.codeTables.pieceCount(), 1);
    const auto whole = evaluate(1);
    ASSERT_NE(whole.first, std::vector<double>(n, 0.0));
    for (int rows : {1, 2, 3, 5}) {
      SCOPED_TRACE(std::to_string(rows) + " rows per piece, through flags " + std::to_string(throughFlags));
      p.codeTables.build(p, throughFlags, rows);
      for (int threads : {1, 4}) {
        const auto pieces = evaluate(threads);
        EXPECT_EQ(pieces.first, whole.first);
        EXPECT_EQ(pieces.second, whole.second);
      }
    }
  }
}

}  // namespace
}  // namespace Tessura
