// The membrane term builders on small structures. E sits in cube 0 on its
// +x face, C in cube 1 on the same face: a contact pair sharing the layer
// between them as outer volume. Areas and volumes differ so every factor
// shows: A = 2e-12, A_c = 4e-12, V_in = 1e-18 (cube), V_out = 3e-20 (the
// layer, or the next cube made as small while E has no partner).
// Network: T spans the membrane and binds L (outside), Y (inside) and T
// (dimer TT); k = 0.01 each, and TL, TY, TT fall apart at 0.1.
//
// Derivatives are evaluated here from the term records and the kind table
// alone (flux shape, per-participant effect and factor), independently of
// the code tables, and compared with dx/dt written out by hand.

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace Tessura {
namespace {

constexpr double A = 2e-12, Ac = 4e-12, Vin = 1e-18, Vout = 3e-20;
constexpr double k = 0.01, kOff = 0.1;
constexpr double kMembrane = 1e-5, sMembrane = 1e10;

// --- an independent evaluation of dx/dt from the term records ---

struct Slot {
  const void* chemistry;
  bool volume;
  int index;
  bool operator<(const Slot& o) const { return std::tie(chemistry, index) < std::tie(o.chemistry, o.index); }
};

double valueAt(const Slot& slot) {
  if (slot.volume) return static_cast<const VolumeChemistry*>(slot.chemistry)->concentrations[slot.index];
  return static_cast<const MembraneChemistry*>(slot.chemistry)->concentrations[slot.index];
}

Slot slotOf(const MembraneChemistry& owner, const TermKind& kind, const Term& term, int p) {
  const TermPlace place = kind.participants[p].place;
  const void* chemistry = place == TermPlace::Own ? &owner : term.chemistry[p];
  return {chemistry, isVolumePlace(place), term.index[p]};
}

// Adds every term's effect on its participants to `rates`.
void addDerivative(const MembraneChemistry& chemistry, std::map<Slot, double>& rates) {
  for (int id = kFirstMembraneKind; id < kTermKindCount; ++id) {
    const TermList& list = chemistry.terms(static_cast<TermKindId>(id));
    const TermKind& kind = list.kind();
    for (const Term& term : list.entries()) {
      double flux = kind.usesScaledRate ? term.scaledRate : term.rate;
      int gaining = -1;
      for (int p = 0; p < kind.participantCount; ++p) {
        const TermParticipant& role = kind.participants[p];
        if (kind.shape == FluxShape::Exchange) {
          if (role.effect == TermEffect::Gains) gaining = p;
          continue;
        }
        if (role.readsFlux) {
          flux *= valueAt(slotOf(chemistry, kind, term, p));
          if (kind.shape == FluxShape::FirstOrder) break;
        }
      }
      if (kind.shape == FluxShape::Exchange) {
        const double other = valueAt(slotOf(chemistry, kind, term, 1));
        rates[slotOf(chemistry, kind, term, gaining)] +=
            term.rate * (other - valueAt(slotOf(chemistry, kind, term, gaining)));
        continue;
      }
      for (int p = 0; p < kind.participantCount; ++p) {
        const TermEffect effect = kind.participants[p].effect;
        if (effect == TermEffect::None) continue;
        const double change = term.factor[p] * flux;
        rates[slotOf(chemistry, kind, term, p)] += effect == TermEffect::Gains ? change : -change;
      }
    }
  }
}

const MoleculeComplex* complexAt(const Slot& slot) {
  if (slot.volume)
    return static_cast<const VolumeChemistry*>(slot.chemistry)->instances[slot.index].node->complex;
  return static_cast<const MembraneChemistry*>(slot.chemistry)->complexOfIndex(slot.index);
}

// A row bridging a contact pair is held by both chemistries; each holds half of it.
double shareOf(const Slot& slot) {
  if (slot.volume) return 1.0;
  const auto* chemistry = static_cast<const MembraneChemistry*>(slot.chemistry);
  for (const MembraneInstance& instance : chemistry->instances)
    for (int r = 0; r < instance.rowCount(); ++r) {
      if (instance.concIndex[r] != slot.index) continue;
      for (int code : instance.positionRows[r])
        for (const ContactPartner& partner : chemistry->owner->contactPartners)
          if (code == partner.partner->id) return 0.5;
    }
  return 1.0;
}

// d/dt of the molecules of one type (mol): membrane rows count x A (shared
// rows half on each side), volume rows c V 1000, each times the type's
// molecules in the complex.
double moleculeRate(const std::map<Slot, double>& rates, const MoleculeComplex* ofType) {
  const ModelMol* type = ofType->molecules[0];
  double total = 0.0;
  for (const auto& [slot, rate] : rates) {
    const MoleculeComplex* complex = complexAt(slot);
    int count = 0;
    for (int m = 0; m < complex->nMol; ++m) count += complex->molecules[m] == type ? 1 : 0;
    const double size = slot.volume
                            ? static_cast<const VolumeChemistry*>(slot.chemistry)->owner->volume * 1000.0
                            : static_cast<const MembraneChemistry*>(slot.chemistry)->owner->area;
    total += count * rate * size * shareOf(slot);
  }
  return total;
}

// Every field the builders write, for comparing two builds.
bool sameLists(const std::vector<std::vector<Term>>& a, const MembraneChemistry& chemistry) {
  for (int id = kFirstMembraneKind; id < kTermKindCount; ++id) {
    const std::vector<Term>& then = a[static_cast<std::size_t>(id - kFirstMembraneKind)];
    const std::vector<Term>& now = chemistry.terms(static_cast<TermKindId>(id)).entries();
    if (then.size() != now.size()) return false;
    for (std::size_t e = 0; e < now.size(); ++e)
      if (then[e].index != now[e].index || then[e].factor != now[e].factor || then[e].rate != now[e].rate ||
          then[e].scaledRate != now[e].scaledRate || then[e].chemistry != now[e].chemistry ||
          then[e].contactElement != now[e].contactElement)
        return false;
  }
  return true;
}
std::vector<std::vector<Term>> snapshot(const MembraneChemistry& chemistry) {
  std::vector<std::vector<Term>> lists;
  for (int id = kFirstMembraneKind; id < kTermKindCount; ++id)
    lists.push_back(chemistry.terms(static_cast<TermKindId>(id)).entries());
  return lists;
}

class MembraneBuildersTest : public testing::Test {
 public:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    own = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
    own->area = A;
    // Until a contact forms, the outer volume is the next cube: shrunk so
    // that inner and outer factors differ.
    own->outerElement->volume = Vout;
    ASSERT_DOUBLE_EQ(own->innerElement->volume, Vin);
  }
  void addContact() {
    contact = grid->addMembrane(grid->cubeAt(1, 0, 0), 1);
    contact->area = Ac;
    ASSERT_TRUE(own->hasContactPartner(contact));
    ASSERT_DOUBLE_EQ(own->outerElement->volume, Vout) << "the layer between the pair";
  }
  SpeciesNode* node(MoleculeComplex* complex) {
    // Closed over the reactions, so that the node lists its terms.
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, true);
    return grid->odeSystem()->speciesNode(complex);
  }
  MembraneChemistry& chem() { return *own->chemistry(); }
  VolumeChemistry& inner() { return *own->innerElement->chemistry(); }
  VolumeChemistry& outer() { return *own->outerElement->chemistry(); }
  // Slot of a row given by its codes, -1 when absent.
  static int slot(const MembraneChemistry& c, SpeciesNode* n, const std::vector<int>& codes) {
    const int i = c.findInstance(n);
    if (i < 0) return -1;
    const int r = c.findPositionRow(c.instances[i], codes, true);
    return r < 0 ? -1 : c.instances[i].concIndex[r];
  }
  static int volumeIndex(VolumeChemistry& v, SpeciesNode* n) {
    const int i = v.findInstance(n);
    return i < 0 ? -1 : v.instances[i].concIndex;
  }
  BindingSynth* dimerRule() {
    for (auto& b : net.receptor->bindings)
      if (b->partner == net.receptor) return b.get();
    return nullptr;
  }
  void setMembrane(MembraneChemistry& c, SpeciesNode* n, const std::vector<int>& codes, double value) {
    c.concentrations[c.findOrAddRow(n, codes)] = value;
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* own = nullptr;
  MembraneElement* contact = nullptr;
};

// One expected entry: list, index fields in the list's order, rate, factors.
struct Expected {
  TermKindId list;
  std::vector<int> indices;
  double rate;
  std::vector<double> factors;
};

void expectLists(const MembraneChemistry& c, const std::vector<Expected>& expected) {
  std::map<TermKindId, int> seen;
  for (const Expected& e : expected) {
    const TermList& list = c.terms(e.list);
    const int at = seen[e.list]++;
    ASSERT_LT(at, list.count()) << list.kind().list;
    const Term& term = list[at];
    for (std::size_t p = 0; p < e.indices.size(); ++p) {
      EXPECT_EQ(term.index[p], e.indices[p]) << list.kind().list << " field " << list.kind().participants[p].field;
      EXPECT_NEAR(term.factor[p], e.factors[p], 1e-12 * std::abs(e.factors[p]))
          << list.kind().list << " factor " << list.kind().participants[p].field;
    }
    EXPECT_DOUBLE_EQ(term.rate, e.rate) << list.kind().list;
  }
  for (int id = kFirstMembraneKind; id < kTermKindCount; ++id)
    EXPECT_EQ(c.terms(static_cast<TermKindId>(id)).count(), seen[static_cast<TermKindId>(id)])
        << c.terms(static_cast<TermKindId>(id)).kind().list;
}

TEST_F(MembraneBuildersTest, SingleElementGivesTheHandDerivedTermsAndRates) {
  own->setMoleculeComplexConc(net.receptor, 3e-9);
  own->outerElement->setMoleculeComplexConc(net.ligand, 2e-6);
  own->innerElement->setMoleculeComplexConc(net.adaptor, 5e-6);
  chem().buildReactionTerms();

  SpeciesNode *T = node(net.receptor), *L = node(net.ligand), *Y = node(net.adaptor);
  SpeciesNode *TL = node(net.receptorLigand), *TY = node(net.receptorAdaptor), *TT = node(net.dimer);
  const int e = own->id, in = own->innerElement->id, out = own->outerElement->id;
  const int t = slot(chem(), T, {e}), tl = slot(chem(), TL, {e, out}), ty = slot(chem(), TY, {e, in}),
            tt = slot(chem(), TT, {e, e});
  ASSERT_GE(std::min({t, tl, ty, tt}), 0) << "every product placed with the codes derived by hand";
  const int l = volumeIndex(outer(), L), y = volumeIndex(inner(), Y);
  const double km = kMembrane;
  // T's "ext" site faces the outer volume, its "cyt" site the inner one;
  // T with T is one species: undivided k.
  expectLists(chem(), {
                          {TermKindId::LocalDecay, {tt, t, t}, kOff, {1, 1, 1}},
                          {TermKindId::DecayOwnInner, {ty, t, y}, kOff, {1, 1, A / (Vin * 1000)}},
                          {TermKindId::DecayOwnOuter, {tl, t, l}, kOff, {1, 1, A / (Vout * 1000)}},
                          {TermKindId::LocalBinding, {t, t, tt}, k, {km, km, km}},
                          {TermKindId::BindingOwnInner, {t, y, ty}, k, {Vin * 1000 / A, 1, Vin * 1000 / A}},
                          {TermKindId::BindingOwnOuter, {t, l, tl}, k, {Vout * 1000 / A, 1, Vout * 1000 / A}},
                      });
  EXPECT_EQ(chem().termCount, 6);
  EXPECT_DOUBLE_EQ(chem().terms(TermKindId::LocalBinding)[0].scaledRate, k * sMembrane);

  // Rebuilding changes nothing.
  const auto first = snapshot(chem());
  const int slots = chem().concentrationCount();
  chem().buildReactionTerms();
  EXPECT_TRUE(sameLists(first, chem()));
  EXPECT_EQ(chem().concentrationCount(), slots);
  EXPECT_EQ(chem().termCount, 6);

  // dx/dt from the terms against the rate laws written out by hand.
  const double xT = 3e-9, xTL = 1e-9, xTY = 2e-9, xTT = 4e-9, cL = 2e-6, cY = 5e-6;
  chem().concentrations[tl] = xTL;
  chem().concentrations[ty] = xTY;
  chem().concentrations[tt] = xTT;
  std::map<Slot, double> rates;
  addDerivative(chem(), rates);
  const double membraneK = kMembrane * sMembrane * k;  // 3D rate on the membrane
  const double dT = -2 * membraneK * xT * xT - k * xT * cL - k * xT * cY + 2 * kOff * xTT + kOff * xTL + kOff * xTY;
  const double dL = (-k * xT * cL + kOff * xTL) * A / (Vout * 1000);
  const double dY = (-k * xT * cY + kOff * xTY) * A / (Vin * 1000);
  EXPECT_NEAR((rates[Slot{&chem(), false, t}]), dT, 1e-12 * std::abs(dT));
  EXPECT_NEAR((rates[Slot{&chem(), false, tt}]), membraneK * xT * xT - kOff * xTT, 1e-12 * kOff * xTT);
  EXPECT_NEAR((rates[Slot{&chem(), false, tl}]), k * xT * cL - kOff * xTL, 1e-12 * kOff * xTL);
  EXPECT_NEAR((rates[Slot{&outer(), true, l}]), dL, 1e-12 * std::abs(dL));
  EXPECT_NEAR((rates[Slot{&inner(), true, y}]), dY, 1e-12 * std::abs(dY));
  // Molecules of T, L and Y are conserved across membrane and volumes (x A + c V 1000).
  for (const MoleculeComplex* type : {net.receptor, net.ligand, net.adaptor})
    EXPECT_NEAR(moleculeRate(rates, type), 0.0, 1e-10 * A * kOff * xTT) << type->name;
}

TEST_F(MembraneBuildersTest, WithoutOuterElementNothingFacesOrIsReleasedOutside) {
  SpeciesNode *T = node(net.receptor), *TL = node(net.receptorLigand), *TY = node(net.receptorAdaptor);
  // A TL row recorded before the outer element went away.
  chem().findOrAddRow(TL, {own->id, own->outerElement->id});
  VolumeElement* formerOuter = own->outerElement;
  own->outerElement = nullptr;
  own->setMoleculeComplexConc(net.receptor, 1e-9);
  own->innerElement->setMoleculeComplexConc(net.adaptor, 1e-6);
  chem().buildReactionTerms();
  // Only the inside binding of T and TY's release into the inner volume.
  const int t = slot(chem(), T, {own->id}), ty = slot(chem(), TY, {own->id, own->innerElement->id});
  const int y = volumeIndex(inner(), node(net.adaptor));
  expectLists(chem(), {
                          {TermKindId::DecayOwnInner, {ty, t, y}, kOff, {1, 1, A / (Vin * 1000)}},
                          {TermKindId::BindingOwnInner, {t, y, ty}, k, {Vin * 1000 / A, 1, Vin * 1000 / A}},
                      });
  EXPECT_EQ(chem().findInstance(node(net.dimer)), -1) << "no dimer: the ext site faces nothing";
  EXPECT_TRUE(formerOuter->chemistry() == nullptr || volumeIndex(*formerOuter->chemistry(), node(net.ligand)) < 0)
      << "no release into the missing outer volume";
}

// Y made an inside-anchored molecule type: at the inner code it sits on
// the element's inner leaflet. TY then falls apart into two products on the
// element, and Y on the element pairs with T as a membrane partner: each
// of the two species lists the binding, so each entry carries k / 2.
TEST_F(MembraneBuildersTest, InsideAnchoredMoleculeAtTheInnerCodeStaysOnTheElement) {
  own->setMoleculeComplexConc(net.receptor, 1e-9);
  own->innerElement->setMoleculeComplexConc(net.adaptor, 1e-6);
  net.adaptor->molecules[0]->insideOnlyFlag = true;
  chem().buildReactionTerms();
  SpeciesNode *T = node(net.receptor), *Y = node(net.adaptor), *TY = node(net.receptorAdaptor);
  const int e = own->id, in = own->innerElement->id;
  const int t = slot(chem(), T, {e}), yHere = slot(chem(), Y, {in}), ty = slot(chem(), TY, {e, in});
  ASSERT_GE(yHere, 0) << "Y kept on the element";
  EXPECT_EQ(chem().terms(TermKindId::DecayOwnInner).count(), 0);
  bool decayFound = false;
  for (const Term& term : chem().terms(TermKindId::LocalDecay).entries())
    decayFound = decayFound || (term.index[0] == ty && term.index[1] == t && term.index[2] == yHere);
  EXPECT_TRUE(decayFound);
  int halves = 0;
  for (const Term& term : chem().terms(TermKindId::LocalBinding).entries()) {
    if (term.rate != k / 2) continue;
    ++halves;
    EXPECT_TRUE((term.index[0] == t && term.index[1] == yHere) || (term.index[0] == yHere && term.index[1] == t));
    EXPECT_EQ(term.index[2], ty);
  }
  EXPECT_EQ(halves, 2);
  net.adaptor->molecules[0]->insideOnlyFlag = false;
}

// Orientation of the dimer rule: none, "cis" (sites must end on one
// element) and "trans" (on two). Local pairs sit together, gap pairs apart.
TEST_F(MembraneBuildersTest, ContactPairBindsAcrossTheGapAndOrientationDropsPairs) {
  addContact();
  const double gapT = own->sourceInterface->thickness;
  SpeciesNode *T = node(net.receptor), *TT = node(net.dimer);
  struct Case {
    int orientation;
    int local;
    int gap;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 0}, Case{3, 0, 1}}) {
    SCOPED_TRACE(c.orientation);
    dimerRule()->orientation = c.orientation;
    own->clearChemistry();
    contact->clearChemistry();
    own->setMoleculeComplexConc(net.receptor, 1e-9);
    contact->setMoleculeComplexConc(net.receptor, 2e-9);
    chem().buildReactionTerms();
    EXPECT_EQ(chem().terms(TermKindId::LocalBinding).count(), c.local);
    ASSERT_EQ(chem().terms(TermKindId::BindingOwnContact).count(), c.gap);
    if (c.gap == 0) continue;
    const Term& term = chem().terms(TermKindId::BindingOwnContact)[0];
    // Unshared reactant with a contact-only partner: k / 2, gap conversion.
    EXPECT_DOUBLE_EQ(term.rate, k / 2);
    EXPECT_DOUBLE_EQ(term.scaledRate, k / 2 / (gapT * 1000 * 1000 * gapT));
    EXPECT_EQ(term.index[0], slot(chem(), T, {own->id}));
    EXPECT_EQ(term.index[1], slot(*contact->chemistry(), T, {contact->id}));
    EXPECT_EQ(term.contactElement, contact);
    EXPECT_DOUBLE_EQ(term.factor[0], gapT * 1000);
    EXPECT_DOUBLE_EQ(term.factor[1], A * gapT * 1000 / Ac);
    EXPECT_TRUE(contact->chemistry()->dirty) << "the product was placed on the contact too";
    EXPECT_GE(chem().findInstance(TT), 0);
  }
  dimerRule()->orientation = 1;
}

// A dimer bridging the pair, stored with the same codes on both sides.
class SharedDimerTest : public MembraneBuildersTest {
 public:
  void SetUp() override {
    MembraneBuildersTest::SetUp();
    addContact();
    T = node(net.receptor);
    TT = node(net.dimer);
    setMembrane(chem(), TT, {own->id, contact->id}, 6e-9);
    setMembrane(*contact->chemistry(), TT, {own->id, contact->id}, 6e-9);
  }
  // Both sides built in turn until neither marks the other.
  void buildPair() {
    for (int round = 0; round < 10; ++round) {
      own->chemistry()->dirty = contact->chemistry()->dirty = false;
      chem().buildReactionTerms();
      contact->chemistry()->buildReactionTerms();
      if (!chem().dirty && !contact->chemistry()->dirty) return;
    }
    FAIL() << "the pair did not settle";
  }
  SpeciesNode* T = nullptr;
  SpeciesNode* TT = nullptr;
};

TEST_F(SharedDimerTest, SharedDecaySplitsWithHalfTheRateAndTheAreaFactors) {
  buildPair();
  const MembraneChemistry& theirs = *contact->chemistry();
  const int shared = slot(chem(), TT, {own->id, contact->id});
  const int sharedThere = slot(theirs, TT, {own->id, contact->id});
  const TermList& split = chem().terms(TermKindId::SharedDecayOwnContact);
  ASSERT_EQ(split.count(), 1);
  // Each side carries half of the shared complex's decay.
  expectLists(chem(), {
                          {TermKindId::SharedDecayOwnContact,
                           {shared, sharedThere, slot(chem(), T, {own->id}), slot(theirs, T, {contact->id})},
                           kOff * 0.5,
                           {1, A / Ac, 1, A / Ac}},
                          {TermKindId::LocalDecay,
                           {slot(chem(), TT, {own->id, own->id}), slot(chem(), T, {own->id}),
                            slot(chem(), T, {own->id})},
                           kOff,
                           {1, 1, 1}},
                          {TermKindId::LocalBinding,
                           {slot(chem(), T, {own->id}), slot(chem(), T, {own->id}),
                            slot(chem(), TT, {own->id, own->id})},
                           k,
                           {kMembrane, kMembrane, kMembrane}},
                          {TermKindId::BindingOwnContact,
                           {slot(chem(), T, {own->id}), slot(theirs, T, {contact->id}), shared, sharedThere},
                           k / 2,
                           {own->sourceInterface->thickness * 1000, A * own->sourceInterface->thickness * 1000 / Ac,
                            own->sourceInterface->thickness * 1000, A * own->sourceInterface->thickness * 1000 / Ac}},
                      });

  // The whole pair conserves T: each side's terms move amounts (x A) between
  // its rows and the partner's, and the shared row is held half per side.
  for (MembraneChemistry* side : {&chem(), contact->chemistry()})
    for (std::size_t s = 0; s < side->concentrations.size(); ++s) side->concentrations[s] = 1e-9 * double(s + 1);
  std::map<Slot, double> rates;
  addDerivative(chem(), rates);
  addDerivative(theirs, rates);
  EXPECT_NEAR(moleculeRate(rates, net.receptor), 0.0, 1e-10 * A * kOff * 1e-9);
  // Rebuilding either side changes nothing.
  const auto before = snapshot(chem());
  chem().buildReactionTerms();
  EXPECT_TRUE(sameLists(before, chem()));
}


// A transformation of the dimer into itself that closes a bond between its
// two molecules, with orientation "trans": the local dimer (both molecules
// on E) is dropped; the shared one has a second view from C (the swap of
// its equivalent molecules), so it gets two terms of k / 4.
TEST_F(SharedDimerTest, SharedTransformationSplitsOverBothViewsAndTransDropsLocalPairs) {
  TransformSynth rule;
  rule.map = {0, 1};
  rule.orientation = 3;
  rule.molecule = 0;
  rule.partnerMolecule = 1;
  const double kt = 0.2;
  TT->transformTerms.push_back({TT, nullptr, kt, &rule});
  setMembrane(chem(), TT, {own->id, own->id}, 1e-9);
  chem().buildReactionTerms();
  const int shared = slot(chem(), TT, {own->id, contact->id});
  const int sharedThere = slot(*contact->chemistry(), TT, {own->id, contact->id});
  const TermList& list = chem().terms(TermKindId::SharedTransform);
  ASSERT_EQ(list.count(), 2);
  for (int e = 0; e < 2; ++e) {
    EXPECT_DOUBLE_EQ(list[e].rate, kt / 4);
    EXPECT_EQ(list[e].index, (std::array<int, kMaxTermParticipants>{shared, sharedThere, shared, sharedThere, 0, 0}));
    EXPECT_EQ(list[e].rule, &rule);
  }
  EXPECT_EQ(chem().terms(TermKindId::LocalTransform).count(), 0) << "trans drops the pair on one element";

  // Without orientation the local dimer transforms at k.
  rule.orientation = 1;
  chem().buildReactionTerms();
  ASSERT_EQ(chem().terms(TermKindId::LocalTransform).count(), 1);
  EXPECT_DOUBLE_EQ(chem().terms(TermKindId::LocalTransform)[0].rate, kt);
  TT->transformTerms.clear();
}

// E and C as above with a network of the test kit that has complexes of
// three: both sides are built in turn until neither marks the other.
template <typename Network>
struct WidePair {
  template <typename... Args>
  explicit WidePair(Args... args) : net(args...) {
    grid->setReactionNetwork(net.network.get());
    own = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
    own->area = A;
    own->outerElement->volume = Vout;
    contact = grid->addMembrane(grid->cubeAt(1, 0, 0), 1);
    contact->area = Ac;
  }
  SpeciesNode* node(MoleculeComplex* complex) {
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, true);
    return grid->odeSystem()->speciesNode(complex);
  }
  bool buildPair() {
    for (int round = 0; round < 10; ++round) {
      own->chemistry()->dirty = contact->chemistry()->dirty = false;
      own->chemistry()->buildReactionTerms();
      contact->chemistry()->buildReactionTerms();
      if (!own->chemistry()->dirty && !contact->chemistry()->dirty) return true;
    }
    return false;
  }
  // Every row bridging the pair (codes of both elements), on either side.
  std::vector<Slot> bridgingRows(SpeciesNode* n) const {
    std::vector<Slot> rows;
    for (MembraneElement* side : {own, contact}) {
      const MembraneChemistry& c = *side->chemistry();
      const int i = c.findInstance(n);
      if (i < 0) continue;
      const MembraneInstance& instance = c.instances[i];
      for (int r = 0; r < instance.rowCount(); ++r) {
        if (instance.isFreeRow(r)) continue;
        const std::vector<int>& codes = instance.positionRows[r];
        const bool both = std::count(codes.begin(), codes.end(), own->id) > 0 &&
                          std::count(codes.begin(), codes.end(), contact->id) > 0;
        if (both) rows.push_back({&c, false, instance.concIndex[r]});
      }
    }
    return rows;
  }
  void zeroAll() {
    for (MembraneElement* side : {own, contact})
      for (double& value : side->chemistry()->concentrations) value = 0.0;
    for (VolumeElement* v : {own->innerElement, own->outerElement, contact->innerElement})
      if (v->chemistry() != nullptr)
        for (double& value : v->chemistry()->concentrations) value = 0.0;
  }

  Network net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* own = nullptr;
  MembraneElement* contact = nullptr;
};

// YTT bridging the pair (the T on E and the T on C bound across the gap, Y
// on the inside site of the T on E) loses Y into E's inner volume. The
// bridging row is held half on each side and each side builds half of its
// decay, but only E's side can reach E's inner volume: the release there
// must still carry the whole rate, Y appearing at the decay's rate times
// the YTT molecules.
TEST(SharedDecayTest, ReleaseIntoTheInnerVolumeCarriesTheWholeRate) {
  WidePair<test::MembraneNetwork> pair(3);
  ASSERT_NE(pair.net.dimerAdaptor, nullptr);
  MembraneElement* own = pair.own;
  // A bridging TT and Y inside E: the builders make the bridging YTT.
  own->setMoleculeComplexConc(pair.net.receptor, 1e-9);
  pair.contact->setMoleculeComplexConc(pair.net.receptor, 1e-9);
  own->innerElement->setMoleculeComplexConc(pair.net.adaptor, 1e-6);
  SpeciesNode* TT = pair.node(pair.net.dimer);
  own->chemistry()->concentrations[own->chemistry()->findOrAddRow(TT, {own->id, pair.contact->id})] = 1e-9;
  pair.contact->chemistry()->concentrations[pair.contact->chemistry()->findOrAddRow(TT, {own->id, pair.contact->id})] =
      1e-9;
  ASSERT_TRUE(pair.buildPair());
  SpeciesNode* YTT = pair.node(pair.net.dimerAdaptor);
  SpeciesNode* Y = pair.node(pair.net.adaptor);
  // The network's rate of YTT -> TT + Y.
  double kRelease = 0.0;
  for (const SpeciesTerm& decay : YTT->decayTerms)
    if (decay.first == Y || decay.second == Y) kRelease = decay.rate;
  ASSERT_GT(kRelease, 0.0);

  // Only bridging YTT rows whose Y is in E's inner volume are filled.
  pair.zeroAll();
  const int inner = own->innerElement->id;
  double molecules = 0.0;  // of YTT
  for (const Slot& row : pair.bridgingRows(YTT)) {
    const auto* c = static_cast<const MembraneChemistry*>(row.chemistry);
    bool yInside = false;
    for (const MembraneInstance& instance : c->instances)
      for (int r = 0; r < instance.rowCount(); ++r)
        if (instance.concIndex[r] == row.index)
          for (int code : instance.positionRows[r]) yInside = yInside || code == inner;
    if (!yInside) continue;
    // The same molecules seen from either side: per each side's area.
    const double value = 2e-9 * A / c->owner->area;
    const_cast<MembraneChemistry*>(c)->concentrations[row.index] = value;
    molecules += 0.5 * value * c->owner->area;
  }
  ASSERT_GT(molecules, 0.0) << "a bridging YTT with Y inside E was built";
  std::map<Slot, double> rates;
  addDerivative(*own->chemistry(), rates);
  addDerivative(*pair.contact->chemistry(), rates);
  VolumeChemistry& innerChemistry = *own->innerElement->chemistry();
  const int y = innerChemistry.findInstance(Y);
  ASSERT_GE(y, 0);
  const double released = rates[Slot{&innerChemistry, true, innerChemistry.instances[y].concIndex}] * Vin * 1000;
  EXPECT_NEAR(released, kRelease * molecules, 1e-12 * kRelease * molecules);
  for (const MoleculeComplex* type : {pair.net.receptor, pair.net.adaptor})
    EXPECT_NEAR(moleculeRate(rates, type), 0.0, 1e-10 * kRelease * molecules) << type->name;
}

// RRa bridges the pair and keeps a free "b" site on either side; with R on
// C, the free site on E's R binds it across the gap. Each such term of the
// shared reactant carries k / 3, and the pair's terms conserve R.
TEST(SharedGapBindingTest, SharedReactantBindsAcrossTheGapWithAThirdOfTheRate) {
  WidePair<test::TwoSiteReceptorNetwork> pair;
  ASSERT_NE(pair.net.chain, nullptr);
  MembraneElement* own = pair.own;
  MembraneElement* contact = pair.contact;
  own->setMoleculeComplexConc(pair.net.receptor, 1e-9);
  contact->setMoleculeComplexConc(pair.net.receptor, 2e-9);
  SpeciesNode* RRa = pair.node(pair.net.pairA);
  SpeciesNode* R = pair.node(pair.net.receptor);
  own->chemistry()->concentrations[own->chemistry()->findOrAddRow(RRa, {own->id, contact->id})] = 3e-9;
  contact->chemistry()->concentrations[contact->chemistry()->findOrAddRow(RRa, {own->id, contact->id})] = 3e-9;
  ASSERT_TRUE(pair.buildPair());
  // The network's rate of RRa + R -> RRR (the b sites).
  double kb = 0.0;
  for (const SpeciesTerm& binding : RRa->bindingTerms)
    if (binding.first == R) kb = binding.rate;
  ASSERT_GT(kb, 0.0);
  const TermList& gap = own->chemistry()->terms(TermKindId::BindingSharedContact);
  ASSERT_GT(gap.count(), 0) << "the shared RRa binds R on C across the gap";
  for (const Term& term : gap.entries()) EXPECT_DOUBLE_EQ(term.rate, kb / 3);
  // Conservation of R over the pair at an arbitrary state.
  for (MembraneElement* side : {own, contact})
    for (std::size_t i = 0; i < side->chemistry()->concentrations.size(); ++i)
      side->chemistry()->concentrations[i] = 1e-9 * double(i + 1);
  std::map<Slot, double> rates;
  addDerivative(*own->chemistry(), rates);
  addDerivative(*contact->chemistry(), rates);
  EXPECT_NEAR(moleculeRate(rates, pair.net.receptor), 0.0, 1e-10 * A * kb * 1e-9);
}

// E and its lateral neighbour N (cube (0,1,0), same face direction), linked
// with coupling 0.5; beside C, the contact F of N, linked to C with 0.25.
class MembraneDiffusionTest : public MembraneBuildersTest {
 public:
  void SetUp() override {
    MembraneBuildersTest::SetUp();
    Cube* c01 = grid->addCube(0, 1, 0);
    grid->addCube(1, 1, 0);
    grid->addFace(c01, 0);
    neighbour = grid->addMembrane(c01, 0);
    neighbour->area = An;
    own->addLateralNeighbour(neighbour, 2e-6, 1e-6, -1, -1);
    neighbour->addLateralNeighbour(own, 2e-6, 1e-6, -1, -1);
  }
  void addContacts() {
    addContact();
    far = grid->addMembrane(grid->cubeAt(1, 1, 0), 1);
    ASSERT_TRUE(neighbour->hasContactPartner(far));
    contact->addLateralNeighbour(far, 4e-6, 1e-6, -1, -1);
  }
  MembraneChemistry& theirs() { return *neighbour->chemistry(); }

  static constexpr double An = 5e-12;
  MembraneElement* neighbour = nullptr;
  MembraneElement* far = nullptr;
};

TEST_F(MembraneDiffusionTest, LateralTermsFollowTheThresholdTheHeldMarkAndEachOwnArea) {
  struct Case {
    double d;
    int held;
    bool term;
  };
  for (const Case& c : {Case{1e-12, 0, true}, Case{1e-22, 0, true}, Case{9.9e-23, 0, false}, Case{1e-12, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "D " << c.d << " held " << c.held);
    own->clearChemistry();
    neighbour->clearChemistry();
    net.receptor->diffusionCoefficient = c.d;
    own->setMoleculeComplexConc(net.receptor, 4e-9);
    SpeciesNode* T = node(net.receptor);
    T->held = c.held;
    theirs().dirty = false;
    chem().buildDiffusionTerms();
    const TermList& lateral = chem().terms(TermKindId::LateralDiffusion);
    ASSERT_EQ(lateral.count(), c.term ? 1 : 0);
    EXPECT_EQ(theirs().findInstance(T) >= 0, c.term) << "the neighbour gets the species only with a term";
    T->held = 0;
    if (!c.term) continue;
    // The neighbour's row sits on the neighbour, at concentration 0.
    const int there = slot(theirs(), T, {neighbour->id});
    ASSERT_GE(there, 0);
    EXPECT_EQ(theirs().concentrations[there], 0.0);
    EXPECT_TRUE(theirs().dirty);
    EXPECT_EQ(lateral[0].index[0], slot(chem(), T, {own->id}));
    EXPECT_EQ(lateral[0].index[1], there);
    EXPECT_EQ(lateral[0].chemistry[1], &theirs());
    EXPECT_DOUBLE_EQ(lateral[0].rate, 0.5 * c.d / A);
    // A second call finds the same row and adds nothing.
    const int slots = theirs().concentrationCount();
    chem().buildDiffusionTerms();
    ASSERT_EQ(chem().terms(TermKindId::LateralDiffusion).count(), 1);
    EXPECT_EQ(chem().terms(TermKindId::LateralDiffusion)[0].index[1], there);
    EXPECT_EQ(theirs().concentrationCount(), slots);
    // The neighbour's own term points back, divided by its own area.
    theirs().buildDiffusionTerms();
    ASSERT_EQ(theirs().terms(TermKindId::LateralDiffusion).count(), 1);
    EXPECT_DOUBLE_EQ(theirs().terms(TermKindId::LateralDiffusion)[0].rate, 0.5 * c.d / An);
    // dx/dt = rate (x_N - x_E) on E's row only; amounts x A are exchanged evenly.
    theirs().concentrations[there] = 1e-9;
    std::map<Slot, double> rates;
    addDerivative(chem(), rates);
    addDerivative(theirs(), rates);
    const double flow = 0.5 * c.d * (1e-9 - 4e-9);  // mol/s into E
    EXPECT_NEAR((rates[Slot{&chem(), false, lateral[0].index[0]}]) * A, flow, 1e-12 * std::abs(flow));
    EXPECT_NEAR((rates[Slot{&theirs(), false, there}]) * An, -flow, 1e-12 * std::abs(flow));
  }
}

TEST_F(MembraneDiffusionTest, PoresMoveFromTheSourceVolumeAtTheirRate) {
  net.ligand->diffusionCoefficient = 1e-12;
  own->innerElement->setMoleculeComplexConc(net.ligand, 2e-6);
  SpeciesNode* L = node(net.ligand);
  // Importing pore: the outer side holds no L, so nothing moves yet.
  own->addPore(net.ligand, 3e12, true);
  chem().buildDiffusionTerms();
  EXPECT_EQ(chem().terms(TermKindId::PoreTransport).count(), 0);
  EXPECT_TRUE(own->outerElement->chemistry() == nullptr || volumeIndex(outer(), L) < 0);

  // Exporting pore: from the inner volume into the outer one, which gets L.
  own->pores.clear();
  own->addPore(net.ligand, 3e12, false);
  chem().dirty = false;
  chem().buildDiffusionTerms();
  const double rate = 3e12 * A * 1e-12 * 1e-08 * 3.14153;
  const int from = volumeIndex(inner(), L), to = volumeIndex(outer(), L);
  ASSERT_GE(to, 0);
  EXPECT_TRUE(outer().dirty);
  EXPECT_TRUE(chem().dirty);
  expectLists(chem(), {{TermKindId::PoreTransport, {from, to}, rate, {1 / Vin, 1 / Vout}}});
  // The inner volume empties at rate / V_in; c V is conserved.
  std::map<Slot, double> rates;
  addDerivative(chem(), rates);
  EXPECT_NEAR((rates[Slot{&inner(), true, from}]), -rate * 2e-6 / Vin, 1e-12 * rate * 2e-6 / Vin);
  EXPECT_NEAR((rates[Slot{&inner(), true, from}]) * Vin + (rates[Slot{&outer(), true, to}]) * Vout, 0.0,
              1e-12 * rate * 2e-6);

  // A held species still passes pores; both directions together.
  L->held = 1;
  own->addPore(net.ligand, 1e12, true);
  chem().buildDiffusionTerms();
  expectLists(chem(), {{TermKindId::PoreTransport, {from, to}, rate, {1 / Vin, 1 / Vout}},
                       {TermKindId::PoreTransport, {to, from}, rate / 3, {1 / Vout, 1 / Vin}}});
}

TEST_F(MembraneDiffusionTest, SharedRowDiffusesWithItsContactPartToTheNeighbourPair) {
  addContacts();
  net.dimer->diffusionCoefficient = 2e-12;
  SpeciesNode* TT = node(net.dimer);
  setMembrane(chem(), TT, {own->id, contact->id}, 6e-9);
  setMembrane(*contact->chemistry(), TT, {own->id, contact->id}, 6e-9);
  chem().buildDiffusionTerms();

  MembraneChemistry& farChemistry = *far->chemistry();
  const int there = slot(theirs(), TT, {neighbour->id, far->id});
  const int farSlot = slot(farChemistry, TT, {neighbour->id, far->id});
  ASSERT_GE(there, 0);
  ASSERT_GE(farSlot, 0) << "the far element holds the moved pair with the same codes";
  EXPECT_TRUE(theirs().dirty);
  EXPECT_TRUE(farChemistry.dirty);
  EXPECT_EQ(chem().terms(TermKindId::LateralDiffusion).count(), 0) << "a shared row moves only as a pair";
  const TermList& shared = chem().terms(TermKindId::SharedDiffusion);
  ASSERT_EQ(shared.count(), 1);
  EXPECT_EQ(shared[0].index, (std::array<int, kMaxTermParticipants>{slot(chem(), TT, {own->id, contact->id}), there,
                                                                      slot(*contact->chemistry(), TT,
                                                                           {own->id, contact->id}),
                                                                      farSlot, 0, 0}));
  EXPECT_EQ(shared[0].chemistry[1], &theirs());
  EXPECT_EQ(shared[0].chemistry[2], contact->chemistry());
  EXPECT_EQ(shared[0].chemistry[3], &farChemistry);
  // Mean of the two couplings (0.5 on E's side, 0.25 on C's).
  EXPECT_DOUBLE_EQ(shared[0].rate, (0.5 + 0.25) * 0.5 * 2e-12 / A);

  // Rebuilding finds the same rows.
  const int slots = theirs().concentrationCount() + farChemistry.concentrationCount();
  chem().buildDiffusionTerms();
  EXPECT_EQ(theirs().concentrationCount() + farChemistry.concentrationCount(), slots);
  ASSERT_EQ(chem().terms(TermKindId::SharedDiffusion).count(), 1);

  // Without a link from C to a contact of N the row gets no term.
  contact->removeLateralNeighbour(far);
  chem().buildDiffusionTerms();
  EXPECT_EQ(chem().terms(TermKindId::SharedDiffusion).count(), 0);
}

// The removers drop every entry naming the chemistry, also runs of them
// (the moved last entry is examined again), and keep the others in order.
TEST_F(MembraneDiffusionTest, RemoversDropEveryEntryNamingTheChemistry) {
  MembraneChemistry a{nullptr}, b{nullptr};
  using Remove = void (MembraneChemistry::*)(MembraneChemistry*);
  struct Case {
    const char* name;
    TermKindId list;
    int field;
    Remove remove;
  };
  const Case cases[] = {
      {"lateral", TermKindId::LateralDiffusion, 1, &MembraneChemistry::removeDiffusionTermsWith},
      {"first", TermKindId::SharedDiffusion, 1, &MembraneChemistry::removeTripleTermsWithFirst},
      {"second", TermKindId::SharedDiffusion, 2, &MembraneChemistry::removeTripleTermsWithSecond},
      {"third", TermKindId::SharedDiffusion, 3, &MembraneChemistry::removeTripleTermsWithThird},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    own->clearChemistry();
    // Entries 0..4 name a, a, b, a, a in the tested field; the others name b.
    // One entry of the other list names a everywhere.
    const std::vector<MembraneChemistry*> named{&a, &a, &b, &a, &a};
    for (int e = 0; e < 5; ++e) {
      std::array<MembraneChemistry*, 4> chems{nullptr, &b, &b, &b};
      chems[static_cast<std::size_t>(c.field)] = named[static_cast<std::size_t>(e)];
      if (c.list == TermKindId::LateralDiffusion)
        chem().addLateralDiffusionTerm(e, 10 + e, chems[1], 1.0);
      else
        chem().addSharedDiffusionTerm(e, 10 + e, 20 + e, 30 + e, chems[1], chems[2], chems[3], 1.0);
    }
    if (c.list == TermKindId::LateralDiffusion)
      chem().addSharedDiffusionTerm(9, 9, 9, 9, &a, &a, &a, 1.0);
    else
      chem().addLateralDiffusionTerm(9, 9, &a, 1.0);
    const int before = chem().termCount;
    chem().dirty = false;
    (chem().*c.remove)(&a);
    const TermList& list = chem().terms(c.list);
    const int removed = 4;
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list[0].index[0], 2);
    EXPECT_EQ(chem().termCount, before - removed);
    EXPECT_TRUE(chem().dirty);
    EXPECT_EQ(chem().terms(c.list == TermKindId::LateralDiffusion ? TermKindId::SharedDiffusion
                                                                   : TermKindId::LateralDiffusion)
                  .count(),
              1)
        << "the other list is untouched";
  }
}
}  // namespace
}  // namespace Tessura
