// The two membranes across a contact gap share one representative with every
// later pair placed alike, in either orientation. A copied pair must carry
// the same terms as the same pair built directly (compared by what each
// index names, not by its number), give the same right-hand side, and a
// run through it must conserve the molecules.

#include "tesSimulator/ode/membrane_representatives.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/cube.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Tessura {
namespace {

constexpr int kPairs = 4;
constexpr int kSingles = 2;

// Cell A holds the cubes (0, 2j), cell B the cubes (1, 2j); pair j is the
// membrane of A's cube on its +x face and that of B's cube on its -x face,
// the layer between them both outer volumes. The pairs lie apart, so they
// share no neighbours. T sits on both membranes, L and Y in every gap; Y is
// inside A in pairs 0, 1 and 3 and inside B in pair 2 (the mirror image);
// pair 3 has Y inside both, unlike every other pair. Pair 1 has other
// areas. Further on, two alike membranes without contact face cubes of the
// region outside (T on them, L outside, Y inside). Values differ from
// element to element.
struct Pairs {
  // Without `fillGaps` the gaps stay without chemistry.
  explicit Pairs(bool representatives, bool fillGaps = true) {
    for (int j = 0; j < kPairs + kSingles; ++j) {
      grid->addCube(0, 2 * j, 0);
      grid->addCube(1, 2 * j, 0);
    }
    grid->addAllFaces();
    grid->setReactionNetwork(net.network.get());
    ode().membraneRepresentatives().setEnabled(representatives);
    cellA = grid->createRegion(QStringLiteral("A"));
    cellB = grid->createRegion(QStringLiteral("B"));
    outside = grid->createRegion(QStringLiteral("outside"));
    for (int j = 0; j < kPairs; ++j) {
      grid->addToRegion(inner(0, j), cellA);
      grid->addToRegion(inner(1, j), cellB);
      a[j] = grid->addMembrane(inner(0, j), 0);
      b[j] = grid->addMembrane(inner(1, j), 1);
      cellA->addMembraneElement(a[j]);
      cellB->addMembraneElement(b[j]);
    }
    for (int s = 0; s < kSingles; ++s) {
      grid->addToRegion(inner(0, kPairs + s), cellA);
      grid->addToRegion(inner(1, kPairs + s), outside);
      single[s] = grid->addMembrane(inner(0, kPairs + s), 0);
      cellA->addMembraneElement(single[s]);
    }
    group = {cellA, cellB, outside, nullptr};
    a[1]->area *= 0.7;
    b[1]->area *= 1.3;
    for (int j = 0; j < kPairs; ++j) {
      a[j]->setMoleculeComplexConc(net.receptor, (2 + j) * 1e-9);
      b[j]->setMoleculeComplexConc(net.receptor, (1 + 2 * j) * 1e-9);
      // Y also in every gap, in pair 1 before L: the recorded gap indices
      // must be translated.
      if (fillGaps) {
        if (j == 1) gap(j)->setMoleculeComplexConc(net.adaptor, 2e-7);
        gap(j)->setMoleculeComplexConc(net.ligand, (3 + j) * 1e-7);
        if (j != 1) gap(j)->setMoleculeComplexConc(net.adaptor, (1 + j) * 1e-7);
      }
      if (j != 2) inner(0, j)->setMoleculeComplexConc(net.adaptor, (1 + j) * 1e-6);
      if (j >= 2) inner(1, j)->setMoleculeComplexConc(net.adaptor, (5 - j) * 1e-6);
    }
    for (int s = 0; s < kSingles; ++s) {
      single[s]->setMoleculeComplexConc(net.receptor, (4 + s) * 1e-9);
      single[s]->outerElement->setMoleculeComplexConc(net.ligand, (2 + s) * 1e-7);
      single[s]->innerElement->setMoleculeComplexConc(net.adaptor, (3 + s) * 1e-6);
    }
    for (int s = 0; s < ode().speciesTableSize(); ++s)
      if (SpeciesNode* node = ode().speciesNodeAt(s)) {
        for (SpeciesTerm& term : node->decayTerms) term.rate = 0.1 + 0.01 * s;
        for (SpeciesTerm& term : node->bindingTerms) term.rate = 1e5 * (1 + s);
      }
  }
  OdeSystem& ode() { return *grid->odeSystem(); }
  Cube* inner(int side, int j) const { return grid->cubeAt(side, 2 * j, 0); }
  VolumeElement* gap(int j) const { return a[j]->outerElement; }
  // Every volume element the pairs touch.
  std::vector<VolumeElement*> volumes() const {
    std::vector<VolumeElement*> all;
    for (int j = 0; j < kPairs; ++j) all.insert(all.end(), {inner(0, j), inner(1, j), gap(j)});
    for (int s = 0; s < kSingles; ++s) all.insert(all.end(), {inner(0, kPairs + s), inner(1, kPairs + s)});
    return all;
  }
  std::vector<MembraneElement*> membranes() const {
    std::vector<MembraneElement*> all;
    for (int j = 0; j < kPairs; ++j) all.insert(all.end(), {a[j], b[j]});
    all.insert(all.end(), single, single + kSingles);
    return all;
  }
  // Terms as the assembly leaves them: the pair's reaction terms, then the
  // factors of its areas.
  void assemblePairs(MembraneRepresentatives& reps) {
    for (int j = 0; j < kPairs; ++j) {
      reps.assembleContactPairTerms(*a[j]->chemistry(), *b[j]->chemistry());
      a[j]->chemistry()->updateGeometryFactors(true);
      b[j]->chemistry()->updateGeometryFactors(true);
    }
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = std::make_unique<test::TestGrid>();
  SpatialRegion* cellA = nullptr;
  SpatialRegion* cellB = nullptr;
  SpatialRegion* outside = nullptr;
  MembraneElement* a[kPairs] = {};
  MembraneElement* b[kPairs] = {};
  MembraneElement* single[kSingles] = {};
  RegionGroup group;
};

// Both scenes are built in the same order, so element ids agree between
// them; each has its own network, so species are named by notation.
std::string volumeSlotName(const VolumeChemistry& c, int index) {
  if (index < 0 || index >= static_cast<int>(c.instances.size())) return "v?" + std::to_string(index);
  return "v" + std::to_string(c.owner->id) + ":" + c.instances[static_cast<std::size_t>(index)].node->complex->toStdString();
}

std::string membraneSlotName(const MembraneChemistry& c, int slot) {
  int instance = -1, row = -1;
  c.findRowOfIndex(slot, &instance, &row);
  std::string name = "m" + std::to_string(c.owner->id) + ":";
  if (instance < 0) return name + "?" + std::to_string(slot);
  const MembraneInstance& entry = c.instances[static_cast<std::size_t>(instance)];
  name += entry.node->complex->toStdString() + "@";
  for (int code : entry.positionRows[static_cast<std::size_t>(row)]) name += std::to_string(code) + ",";
  return name;
}

int idOf(const MembraneElement* e) { return e != nullptr ? e->id : -1; }

// One term: kind, what each index names, factors, rates and links.
using TermRow = std::tuple<int, std::vector<std::string>, std::vector<double>, double, double, std::vector<int>,
                           int, bool, bool>;

std::vector<TermRow> termMultiset(const MembraneChemistry& c, int firstKind, int lastKind) {
  std::vector<TermRow> rows;
  for (int id = firstKind; id <= lastKind; ++id) {
    const TermList& list = c.terms(static_cast<TermKindId>(id));
    const TermKind& kind = list.kind();
    for (const Term& term : list.entries()) {
      std::vector<std::string> names;
      for (int p = 0; p < kind.participantCount; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const TermPlace place = kind.participants[i].place;
        if (place == TermPlace::Own)
          names.push_back(membraneSlotName(c, term.index[i]));
        else if (term.chemistry[i] == nullptr)
          names.push_back("none");
        else if (isVolumePlace(place))
          names.push_back(volumeSlotName(*static_cast<const VolumeChemistry*>(term.chemistry[i]), term.index[i]));
        else
          names.push_back(membraneSlotName(*static_cast<const MembraneChemistry*>(term.chemistry[i]), term.index[i]));
      }
      rows.emplace_back(id, names, std::vector<double>(term.factor.begin(), term.factor.begin() + kind.participantCount),
                        term.rate, term.scaledRate,
                        std::vector<int>{idOf(term.contactElement), idOf(term.product1Element),
                                         idOf(term.product2Element)},
                        term.twoDimensionalRate, term.innerLeaflet, term.rule != nullptr);
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

constexpr int kFirstReaction = static_cast<int>(TermKindId::LocalDecay);
constexpr int kLastReaction = static_cast<int>(TermKindId::SharedTransform);

// Every concentration by name.
std::map<std::string, double> concentrationsByName(const Pairs& scene) {
  std::map<std::string, double> values;
  for (const MembraneElement* m : scene.membranes())
    for (const MembraneInstance& instance : m->chemistry()->instances)
      for (int slot : instance.concIndex)
        values[membraneSlotName(*m->chemistry(), slot)] = m->chemistry()->concentrations[static_cast<std::size_t>(slot)];
  for (const VolumeElement* v : scene.volumes())
    if (const VolumeChemistry* c = v->chemistry())
      for (std::size_t i = 0; i < c->instances.size(); ++i)
        values[volumeSlotName(*c, static_cast<int>(i))] = c->concentrations[i];
  return values;
}

TEST(ContactPairRepresentativesTest, CopiedPairsCarryTheTermsOfPairsBuiltDirectly) {
  Pairs viaReps(true), direct(false);
  MembraneRepresentatives reps, none;
  none.setEnabled(false);
  testing::internal::CaptureStdout();
  viaReps.assemblePairs(reps);
  direct.assemblePairs(none);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no row lost its concentration";
  // Pairs 0, 1 (other areas) and 2 (mirrored) share one; pair 3 has its own.
  EXPECT_EQ(reps.pairCount(), 2);
  EXPECT_EQ(none.pairCount(), 0);
  EXPECT_EQ(reps.count(), 0);

  for (int j = 0; j < kPairs; ++j)
    for (auto side : {&Pairs::a, &Pairs::b}) {
      const MembraneChemistry& copied = *(viaReps.*side)[j]->chemistry();
      const MembraneChemistry& built = *(direct.*side)[j]->chemistry();
      SCOPED_TRACE("pair " + std::to_string(j) + (side == &Pairs::a ? " side A" : " side B"));
      EXPECT_EQ(termMultiset(copied, kFirstReaction, kLastReaction), termMultiset(built, kFirstReaction, kLastReaction));
      EXPECT_EQ(copied.termCount, built.termCount);
      EXPECT_EQ(copied.totalTermEntries(), built.totalTermEntries());
      EXPECT_EQ(copied.concentrationCount(), built.concentrationCount());
    }
  // The dimers across the gaps were formed: there is something shared to copy.
  SpeciesNode* dimer = viaReps.ode().speciesNode(viaReps.net.dimer);
  ASSERT_NE(dimer, nullptr);
  EXPECT_GT(viaReps.a[1]->chemistry()->terms(TermKindId::BindingOwnContact).count(), 0);
  EXPECT_GE(dimer->localIndexAt(viaReps.b[2]->slot), 0);
  // The same rows with the same values, the volumes with the same species.
  EXPECT_EQ(concentrationsByName(viaReps), concentrationsByName(direct));
  EXPECT_DOUBLE_EQ(viaReps.a[1]->getMoleculeComplexConc(viaReps.net.receptor), 3e-9) << "kept through the copy";
  EXPECT_DOUBLE_EQ(viaReps.b[2]->getMoleculeComplexConc(viaReps.net.receptor), 5e-9) << "kept through the copy";
}

TEST(ContactPairRepresentativesTest, PairsWithRowsPlacedOtherwiseDoNotShareARepresentative) {
  // One TT row on each side in both pairs: in pair 0 the dimer bridges the
  // gap (the same row on both sides), in pair 1 each side holds a dimer of
  // its own. As many rows, placed otherwise: no copy, no value lost.
  Pairs scene(true);
  SpeciesNode* tt = scene.ode().speciesNode(scene.net.dimer);
  ASSERT_NE(tt, nullptr);
  const auto put = [tt](MembraneElement* e, const std::vector<int>& codes, double value) {
    MembraneChemistry& c = *e->chemistry();
    c.concentrations[static_cast<std::size_t>(c.findOrAddRow(tt, codes))] = value;
  };
  const std::vector<int> bridge{scene.a[0]->id, scene.b[0]->id};
  put(scene.a[0], bridge, 1e-9);
  put(scene.b[0], bridge, 1e-9);
  put(scene.a[1], {scene.a[1]->id, scene.a[1]->id}, 2e-9);
  put(scene.b[1], {scene.b[1]->id, scene.b[1]->id}, 3e-9);
  // Otherwise alike: no areas of their own, no Y in either cell.
  scene.a[1]->area = scene.a[0]->area;
  scene.b[1]->area = scene.b[0]->area;
  MembraneRepresentatives reps;
  testing::internal::CaptureStdout();
  for (int j = 0; j < 2; ++j) reps.assembleContactPairTerms(*scene.a[j]->chemistry(), *scene.b[j]->chemistry());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(reps.pairCount(), 2);
  for (auto [e, codes, value] : {std::make_tuple(scene.a[1], std::vector<int>{scene.a[1]->id, scene.a[1]->id}, 2e-9),
                                 std::make_tuple(scene.b[1], std::vector<int>{scene.b[1]->id, scene.b[1]->id}, 3e-9),
                                 std::make_tuple(scene.a[0], bridge, 1e-9)}) {
    const MembraneChemistry& c = *e->chemistry();
    const int instance = c.findInstance(tt);
    ASSERT_GE(instance, 0);
    const int row = c.findPositionRow(c.instances[static_cast<std::size_t>(instance)], codes, true);
    ASSERT_GE(row, 0);
    EXPECT_DOUBLE_EQ(c.concentrations[static_cast<std::size_t>(
                         c.instances[static_cast<std::size_t>(instance)].concIndex[static_cast<std::size_t>(row)])],
                     value);
  }
}

TEST(ContactPairRepresentativesTest, AGapThatGainsASpeciesThroughACopyIsMarkedChanged) {
  // TL on side A of pairs 0 and 1, gaps without species: the build of pair 0 releases
  // L into its gap; the copy into pair 1 adds L to that gap at the very
  // index it had in pair 0. The gap must still be rebuilt for its new L.
  Pairs viaReps(true, false), direct(false, false);
  MembraneRepresentatives reps, none;
  none.setEnabled(false);
  for (Pairs* scene : {&viaReps, &direct}) {
    for (int j = 0; j < 2; ++j) {
      ASSERT_FALSE(scene->a[j]->setMoleculeComplexConc(scene->net.receptorLigand, (1 + j) * 1e-9));
      VolumeChemistry* gap = scene->gap(j)->chemistry();
      ASSERT_TRUE(gap == nullptr || gap->instances.empty());
      if (gap != nullptr) gap->dirty = false;
    }
    scene->a[1]->area = scene->a[0]->area;
    scene->b[1]->area = scene->b[0]->area;
    MembraneRepresentatives& used = scene == &viaReps ? reps : none;
    for (int j = 0; j < 2; ++j) {
      used.assembleContactPairTerms(*scene->a[j]->chemistry(), *scene->b[j]->chemistry());
      scene->a[j]->chemistry()->updateGeometryFactors(true);
      scene->b[j]->chemistry()->updateGeometryFactors(true);
    }
  }
  EXPECT_EQ(reps.pairCount(), 1) << "pair 1 is a copy";
  const VolumeChemistry* gap = viaReps.gap(1)->chemistry();
  ASSERT_NE(gap, nullptr);
  SpeciesNode* ligand = viaReps.ode().speciesNode(viaReps.net.ligand);
  ASSERT_EQ(gap->instances.size(), 1u);
  EXPECT_EQ(gap->instances[0].node, ligand);
  EXPECT_TRUE(gap->dirty);
  EXPECT_TRUE(direct.gap(1)->chemistry()->dirty) << "as the build marks it";
  for (auto side : {&Pairs::a, &Pairs::b})
    EXPECT_EQ(termMultiset(*(viaReps.*side)[1]->chemistry(), kFirstReaction, kLastReaction),
              termMultiset(*(direct.*side)[1]->chemistry(), kFirstReaction, kLastReaction));
}

// The right-hand side of the one partition at the state given by name.
std::map<std::string, double> rightHandSide(Pairs& scene, const std::map<std::string, double>& state) {
  for (MembraneElement* m : scene.membranes())
    for (const MembraneInstance& instance : m->chemistry()->instances)
      for (int slot : instance.concIndex)
        m->chemistry()->concentrations[static_cast<std::size_t>(slot)] =
            state.at(membraneSlotName(*m->chemistry(), slot));
  for (VolumeElement* v : scene.volumes())
    if (VolumeChemistry* c = v->chemistry())
      for (std::size_t i = 0; i < c->instances.size(); ++i)
        c->concentrations[i] = state.at(volumeSlotName(*c, static_cast<int>(i)));
  OdeSystem& ode = scene.ode();
  // Nothing is left to assemble; the state takes the values.
  EXPECT_FALSE(ode.assembleTerms(&scene.group, 1));
  ode.rebuildVariables(&scene.group, 1);
  EXPECT_EQ(ode.partitionCount(), 1);
  const OdePartition& partition = *ode.partitions[0];
  std::vector<double> y, f(static_cast<std::size_t>(partition.size));
  for (int global : partition.globalOfLocal) y.push_back(ode.state[static_cast<std::size_t>(global)]);
  const int n = partition.size, p = 0;
  const double t = 0.0;
  ode.rowmapFcn(&n, &t, y.data(), f.data(), nullptr, &p);
  std::map<std::string, double> named;
  for (int k = 0; k < n; ++k) {
    const OdeVariable& v = ode.variables[static_cast<std::size_t>(partition.globalOfLocal[static_cast<std::size_t>(k)])];
    named[v.membraneElement != nullptr ? membraneSlotName(*v.membraneElement->chemistry(), v.localIndex)
                                       : volumeSlotName(*v.volumeElement->chemistry(), v.localIndex)] =
        f[static_cast<std::size_t>(k)];
  }
  return named;
}

TEST(ContactPairRepresentativesTest, AssemblyWithRepresentativesGivesTheRightHandSideOfDirectBuilds) {
  Pairs viaReps(true), direct(false);
  testing::internal::CaptureStdout();
  ASSERT_GT(viaReps.ode().rebuildVariables(&viaReps.group, 1), 0);
  ASSERT_GT(direct.ode().rebuildVariables(&direct.group, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_GE(viaReps.ode().membraneRepresentatives().pairCount(), 1);
  EXPECT_LT(viaReps.ode().membraneRepresentatives().pairCount(), kPairs) << "some pairs were copied";
  EXPECT_EQ(viaReps.ode().membraneRepresentatives().count(), 1) << "the second single membrane was copied";
  EXPECT_EQ(viaReps.ode().getVariableCount(), direct.ode().getVariableCount());
  EXPECT_EQ(viaReps.ode().getTermCount(), direct.ode().getTermCount());
  const std::vector<MembraneElement*> copied = viaReps.membranes(), built = direct.membranes();
  for (std::size_t m = 0; m < copied.size(); ++m)
    EXPECT_EQ(termMultiset(*copied[m]->chemistry(), kFirstMembraneKind, kTermKindCount - 1),
              termMultiset(*built[m]->chemistry(), kFirstMembraneKind, kTermKindCount - 1))
        << "membrane " << m;

  // A random state, the same for both by name, of the magnitudes of the run.
  const std::map<std::string, double> names = concentrationsByName(direct);
  ASSERT_EQ(concentrationsByName(viaReps).size(), names.size());
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> spread(0.1, 2.0);
  std::map<std::string, double> state;
  for (const auto& entry : names) state[entry.first] = spread(random) * (entry.first[0] == 'm' ? 1e-9 : 1e-6);
  const std::map<std::string, double> fReps = rightHandSide(viaReps, state);
  const std::map<std::string, double> fDirect = rightHandSide(direct, state);
  ASSERT_EQ(fReps.size(), fDirect.size());
  double scale = 0.0;
  for (const auto& entry : fDirect) scale = std::max(scale, std::fabs(entry.second));
  ASSERT_GT(scale, 0.0);
  for (const auto& entry : fDirect) {
    ASSERT_EQ(fReps.count(entry.first), 1u) << entry.first;
    EXPECT_NEAR(fReps.at(entry.first), entry.second, 1e-14 * std::max(std::fabs(entry.second), 1e-3 * scale))
        << entry.first;
  }
}

// Molecules (mol) of one type: c V 1000 in the volumes, x A on the
// membranes, a row bridging the gap counted half on each side.
double amountOfType(const Pairs& scene, const MoleculeComplex* ofType) {
  const auto count = [ofType](const MoleculeComplex* complex) {
    int n = 0;
    for (int m = 0; m < complex->nMol; ++m) n += complex->molecules[m] == ofType->molecules[0] ? 1 : 0;
    return n;
  };
  double total = 0.0;
  for (const VolumeElement* v : scene.volumes())
    if (const VolumeChemistry* c = v->chemistry())
      for (const VolumeInstance& instance : c->instances)
        total += count(instance.node->complex) * c->concentrations[static_cast<std::size_t>(instance.concIndex)] *
                 v->volume * 1000.0;
  for (const MembraneElement* m : scene.membranes()) {
    const MembraneChemistry& c = *m->chemistry();
    for (const MembraneInstance& instance : c.instances)
      for (int r = 0; r < instance.rowCount(); ++r) {
        const std::vector<int>& codes = instance.positionRows[static_cast<std::size_t>(r)];
        const bool bridges =
            !m->contactPartners.empty() &&
            std::find(codes.begin(), codes.end(), m->contactPartners.front().partner->id) != codes.end();
        total += (bridges ? 0.5 : 1.0) * count(instance.node->complex) *
                 c.concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])] * m->area;
      }
  }
  return total;
}

TEST(ContactPairRepresentativesTest, StepsThroughCopiedPairsConserveMoleculesAndFollowTheDirectRun) {
  Pairs viaReps(true), direct(false);
  for (Pairs* scene : {&viaReps, &direct}) {
    EXPECT_EQ(scene->ode().setRtol(1e-8), QString());
    EXPECT_EQ(scene->ode().setAtol(1e-22), QString());
  }
  const MoleculeComplex* types[] = {viaReps.net.receptor, viaReps.net.ligand, viaReps.net.adaptor};
  double before[3];
  for (int t = 0; t < 3; ++t) before[t] = amountOfType(viaReps, types[t]);
  for (int s = 0; s < 5; ++s) {
    ASSERT_TRUE(viaReps.grid->step(0.5, &viaReps.group, 1));
    ASSERT_TRUE(direct.grid->step(0.5, &direct.group, 1));
    for (int t = 0; t < 3; ++t)
      EXPECT_NEAR(amountOfType(viaReps, types[t]), before[t], 1e-10 * before[t]) << "step " << s << " type " << t;
  }
  const auto after = concentrationsByName(viaReps);
  const auto reference = concentrationsByName(direct);
  ASSERT_EQ(after.size(), reference.size());
  for (const auto& entry : reference)
    EXPECT_NEAR(after.at(entry.first), entry.second, 1e-6 * std::fabs(entry.second) + 1e-24) << entry.first;
  EXPECT_GT(viaReps.b[0]->getMoleculeComplexConc(viaReps.net.dimer), 0.0) << "the dimer formed across the gap";
}

}  // namespace
}  // namespace Tessura
