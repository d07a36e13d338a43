// The compiled right-hand side and Jacobian-vector product over every term
// kind, on a contact pair: membrane element E in cube 0 faces C in cube 1
// across the layer between them; N is a lateral neighbour chemistry. Terms
// are made by the chemistries' own adders; the variables are numbered by
// hand (every chemistry 20 slots, in the order E, C, N, cube 0, layer,
// cube 1), so these tests do not depend on the variable map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/evaluation_modules.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

namespace Tessura {
namespace {

// Variables per chemistry. Six chemistries make 120 globals, and the highest slot a case uses is
// 15, so every slot of a case is in range. globalOf carries the same 20 as a literal, so the two
// must change together.
constexpr int kSlots = 20;
constexpr double kRate = 2.0;
using K = TermKindId;

// A small grid with every chemistry numbered, and helpers that compile a partition over it. All
// members are public because the case lambdas, listOf and byHand are free functions that reach
// into the fixture.
class EvaluationTest : public testing::Test {
 public:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    own = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
    contact = grid->addMembrane(grid->cubeAt(1, 0, 0), 1);
    own->area = 2e-12;
    contact->area = 4e-12;
    // A chemistry is made only where none exists yet, so one that adding the membranes may have
    // created is kept. The cast gives the braced list a single element type, which the range loop
    // needs to deduce it.
    for (VolumeElement* v : {own->innerElement, own->outerElement, static_cast<VolumeElement*>(grid->cubeAt(1, 0, 0))})
      if (v->chemistry() == nullptr) v->createChemistry();
    n0 = node(net.receptor);
    n1 = node(net.ligand);
    n2 = node(net.adaptor);
    // The adaptor is held in cube 0.
    SpatialRegion* region = grid->createRegion(QStringLiteral("fixed"));
    region->rules.push_back(std::make_unique<ConcentrationRule>());
    // The rule names n2, so a volume term of cube 0 that involves n2 goes to a held list. The
    // volume cases use this: the same adder with n0 and n1 alone fills the plain list.
    region->rules.back()->species = n2;
    own->innerElement->addRegion(region);
    // Global numbering by hand: chemistry c, slot s -> 20 c + s.
    int base = 0;
    // Membranes first, then volumes: E gets 0 to 19, C 20 to 39, N 40 to 59, cube 0 60 to 79, the
    // layer 80 to 99 and cube 1 100 to 119. The letters in globalOf stand in this same order.
    for (MembraneChemistry* m : membranes()) {
      m->concentrations.assign(kSlots, 0.0);
      m->variableIndex.resize(kSlots);
      for (int s = 0; s < kSlots; ++s) m->variableIndex[static_cast<std::size_t>(s)] = base + s;
      base += kSlots;
    }
    for (VolumeChemistry* v : volumes()) {
      v->variableIndex.resize(kSlots);
      for (int s = 0; s < kSlots; ++s) v->variableIndex[static_cast<std::size_t>(s)] = base + s;
      base += kSlots;
    }
    total = base;
  }

  // Adds the node on the first request only, so asking again for the same complex returns the node
  // already in the system.
  SpeciesNode* node(MoleculeComplex* complex) {
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, false);
    return grid->odeSystem()->speciesNode(complex);
  }
  MembraneChemistry& chem() { return *own->chemistry(); }
  VolumeChemistry& innerChem() { return *own->innerElement->chemistry(); }
  VolumeChemistry* outer() { return own->outerElement->chemistry(); }
  VolumeChemistry* cube1() { return grid->cubeAt(1, 0, 0)->chemistry(); }
  // The order here and in volumes() fixes the global numbers handed out in SetUp. Moving an entry
  // without moving its letter in globalOf would make the expected values look at the wrong
  // chemistry.
  std::vector<MembraneChemistry*> membranes() { return {own->chemistry(), contact->chemistry(), &neighbour}; }
  std::vector<VolumeChemistry*> volumes() { return {own->innerElement->chemistry(), outer(), cube1()}; }
  // Global index of slot `s` of the chemistry named by a place letter.
  int globalOf(char place, int s) const { return 20 * std::string("ocniup").find(place) + s; }

  // A partition over every chemistry; the globals in `fixedGlobals` are not
  // integrated here.
  std::unique_ptr<OdePartition> partition(const std::set<int>& fixedGlobals, bool throughFlags = false) {
    // The local variables and both chemistry lists are filled in before build, which compiles from
    // them. Fixed entries exist only after build, so callers set fixedValues on the partition they
    // get back.
    auto p = std::make_unique<OdePartition>(total);
    for (int g = 0; g < total; ++g)
      if (fixedGlobals.count(g) == 0) p->addLocal(g);
    p->membraneChemistries = membranes();
    p->volumeChemistries = volumes();
    // With throughFlags set, terms are evaluated by way of their fixed flags even where every
    // participant is integrated; the default leaves the integrated path open to them.
    p->codeTables.build(*p, throughFlags);
    return p;
  }
  // Empties the lists of all six chemistries so that one fixture can serve case after case without
  // SetUp running again.
  void clearAllTerms() {
    for (MembraneChemistry* m : membranes())
      for (int l = 0; l < kMembraneListCount; ++l)
        m->terms(static_cast<TermKindId>(kFirstMembraneKind + l)).clearKeepingStorage();
    for (VolumeChemistry* v : volumes()) {
      // Diffusion terms are not cleared with the other lists but removed partner by partner. Both
      // loops run over all volumes, so each ordered pair is covered and no term is left on either
      // side.
      for (int l = 0; l < kVolumeListCount; ++l)
        if (l != static_cast<int>(VolumeList::Diffusion)) v->terms(static_cast<VolumeList>(l)).clearKeepingStorage();
      for (VolumeChemistry* partner : volumes()) v->removeDiffusionTermsWith(partner);
    }
  }

  // Declared before the grid, which holds a plain pointer to its network: members are destroyed in
  // reverse order, so the grid goes first.
  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* own = nullptr;
  MembraneElement* contact = nullptr;
  SpeciesNode* n0 = nullptr;
  SpeciesNode* n1 = nullptr;
  SpeciesNode* n2 = nullptr;
  // N belongs to the fixture and not to an element of the grid. It is numbered like the others, so
  // the lateral and shared diffusion cases can read its slots.
  MembraneChemistry neighbour{nullptr};
  int total = 0;
};

// One term and its contribution written out by hand: flux k·x(a) ('1'),
// k·x(a)·x(b) ('2') or k·(x(b) − x(a)) to a only ('x'); each row is a field
// and its sign, times the field's factor where the list has factors. Places
// of the fields: o E, c C, n N, i cube 0, u layer, p cube 1.
struct KindCase {
  const char* name;
  TermKindId kind;
  // Adds the term through the chemistry's own adder. It takes the fixture as an argument, so the
  // table of cases holds no pointers into a particular one.
  std::function<void(EvaluationTest&)> add;
  // One letter per field of the term, paired with term.index at the same position. In "ocioc"
  // field 2 is in cube 0; with slot 12 stored there, its global is 60 + 12 = 72.
  std::string places;
  char flux;
  // Field numbers, not slots, of the variables the flux reads. For flux '1' b is ignored.
  int a, b;
  // Pairs of field number and sign. A field without a row is read but never changed, as the
  // neighbour's side of an exchange.
  std::vector<std::pair<int, int>> rows;
  // Whether term.factor of the field multiplies its row; without factors each row has weight 1.
  bool factors;
  // Whether the flux uses term.scaledRate in place of term.rate. In this table that holds for the
  // membrane bindings and for no other kind.
  bool scaled;
};

// Every kind has one case, except volume binding, which has a second one for a species that binds
// itself. A new kind needs a case here, or the coverage count of the first test fails.
std::vector<KindCase> kindCases() {
  const std::vector<std::pair<int, int>> decay{{0, -1}, {1, 1}, {2, 1}};
  // Fields 0 and 1 are the two sides of one shared source, on E and on C. Both lose the flux,
  // though it is computed from field 0 alone.
  const std::vector<std::pair<int, int>> sharedRelease{{0, -1}, {1, -1}, {2, 1}, {3, 1}, {4, 1}};
  const std::vector<std::pair<int, int>> split{{0, -1}, {1, -1}, {2, 1}, {3, 1}};
  const std::vector<std::pair<int, int>> binding3{{0, -1}, {1, -1}, {2, 1}};
  const std::vector<std::pair<int, int>> sharedBinding5{{0, -1}, {1, -1}, {2, -1}, {3, 1}, {4, 1}};
  const std::vector<std::pair<int, int>> transform{{0, -1}, {1, 1}};
  // Only the receiving side has a row: one term moves nothing out of the neighbour, whose own loss
  // would take a term of its own.
  const std::vector<std::pair<int, int>> exchange{{0, 1}};
  auto ownVolume = [](EvaluationTest& f) { return f.own->innerElement; };
  return {
      {"local decay", K::LocalDecay,
       [](EvaluationTest& f) { f.chem().addLocalDecayTerm(f.n0, f.n1, f.n0, 10, 11, 12, kRate); }, "ooo", '1', 0, 0,
       decay, false, false},
      {"held local decay", K::HeldLocalDecay,
       [](EvaluationTest& f) {
         // The adder looks at the flag while it runs, and this alone sends the term to the held
         // list. The flag is put back at once because later cases on the same fixture use n1 as a
         // species that is not held.
         f.n1->held = 1;
         f.chem().addLocalDecayTerm(f.n0, f.n1, f.n0, 10, 11, 12, kRate);
         f.n1->held = 0;
       },
       "ooo", '1', 0, 0, decay, true, false},
      {"decay inner own", K::DecayInnerOwn,
       [](EvaluationTest& f) { f.chem().addDecayInnerOwnTerm(f.n0, f.n2, f.n1, 10, 11, 12, kRate); }, "oio", '1', 0, 0,
       decay, true, false},
      {"decay own inner", K::DecayOwnInner,
       [](EvaluationTest& f) { f.chem().addDecayOwnInnerTerm(f.n0, f.n1, f.n1, 10, 11, 12, kRate); }, "ooi", '1', 0, 0,
       decay, true, false},
      {"decay outer own", K::DecayOuterOwn,
       [](EvaluationTest& f) { f.chem().addDecayOuterOwnTerm(f.n0, f.n1, f.n2, 10, 11, 12, kRate); }, "ouo", '1', 0, 0,
       decay, true, false},
      {"decay own outer", K::DecayOwnOuter,
       [](EvaluationTest& f) { f.chem().addDecayOwnOuterTerm(f.n0, f.n1, f.n2, 10, 11, 12, kRate); }, "oou", '1', 0, 0,
       decay, true, false},
      {"shared decay inner shared", K::SharedDecayInnerShared,
       [ownVolume](EvaluationTest& f) {
         f.chem().addSharedDecayVolumeSharedTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, ownVolume(f), 13, 14, kRate);
       },
       "ocioc", '1', 0, 0, sharedRelease, true, false},
      {"shared decay outer shared", K::SharedDecayOuterShared,
       [](EvaluationTest& f) {
         // The same adder as in the inner case; the volume passed in decides the list. Field 2
         // therefore lies in the layer, letter u, and no longer in cube 0.
         f.chem().addSharedDecayVolumeSharedTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, f.own->outerElement, 13, 14,
                                                 kRate);
       },
       "ocuoc", '1', 0, 0, sharedRelease, true, false},
      {"shared decay shared inner", K::SharedDecaySharedInner,
       [ownVolume](EvaluationTest& f) {
         f.chem().addSharedDecaySharedVolumeTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, ownVolume(f), 13, 14, kRate);
       },
       "ocioc", '1', 0, 0, sharedRelease, true, false},
      {"shared decay shared outer", K::SharedDecaySharedOuter,
       [](EvaluationTest& f) {
         f.chem().addSharedDecaySharedVolumeTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, f.own->outerElement, 13, 14,
                                                 kRate);
       },
       "ocuoc", '1', 0, 0, sharedRelease, true, false},
      {"split own contact", K::SharedDecayOwnContact,
       [](EvaluationTest& f) {
         f.chem().addSharedDecaySplitTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, f.own, 13, f.contact, kRate);
       },
       "ococ", '1', 0, 0, split, true, false},
      {"split contact own", K::SharedDecayContactOwn,
       [](EvaluationTest& f) {
         // The two products change sides against the case before, yet the places remain "ococ":
         // field 2 is the product on E and field 3 the one on C in both kinds.
         f.chem().addSharedDecaySplitTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, f.contact, 13, f.own, kRate);
       },
       "ococ", '1', 0, 0, split, true, false},
      {"shared decay shared shared",
       K::SharedDecaySharedShared,
       [](EvaluationTest& f) {
         f.chem().addSharedDecaySharedSharedTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, 15, kRate);
       },
       "ocococ",
       '1',
       0,
       0,
       {{0, -1}, {1, -1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
       true,
       false},
      {"shared decay own shared", K::SharedDecayOwnShared,
       [](EvaluationTest& f) {
         f.chem().addSharedDecayOwnSharedTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate);
       },
       "ococo", '1', 0, 0, sharedRelease, true, false},
      {"shared decay shared own", K::SharedDecaySharedOwn,
       [](EvaluationTest& f) {
         f.chem().addSharedDecaySharedOwnTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate);
       },
       "ococo", '1', 0, 0, sharedRelease, true, false},
      {"shared decay contact shared", K::SharedDecayContactShared,
       [](EvaluationTest& f) {
         f.chem().addSharedDecayContactSharedTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate);
       },
       "ococc", '1', 0, 0, sharedRelease, true, false},
      {"shared decay shared contact", K::SharedDecaySharedContact,
       [](EvaluationTest& f) {
         f.chem().addSharedDecaySharedContactTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate);
       },
       "ococc", '1', 0, 0, sharedRelease, true, false},
      {"local binding", K::LocalBinding,
       [](EvaluationTest& f) { f.chem().addLocalBindingTerm(f.n0, f.n1, f.n2, 10, 11, 12, kRate, 0); }, "ooo", '2', 0,
       1, binding3, true, true},
      {"binding own shared", K::BindingOwnShared,
       [](EvaluationTest& f) {
         // The second partner is shared, so it takes fields 1 and 2, on E and on C. The flux reads
         // the amount on E only, but both fields lose it.
         f.chem().addBindingOwnSharedTerm(f.n0, f.n1, f.n2, 10, 11, 12, f.contact, 13, 14, kRate, true, 0);
       },
       "oococ", '2', 0, 1, sharedBinding5, true, true},
      {"binding shared own", K::BindingSharedOwn,
       [](EvaluationTest& f) {
         // Here the first partner is the shared one and fills fields 0 and 1, which moves the
         // second partner to field 2. Hence b is 2 in this case and in the other cases with a
         // shared first partner.
         f.chem().addBindingSharedOwnTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate, false, 1);
       },
       "ocooc", '2', 0, 2, sharedBinding5, true, true},
      {"binding shared shared",
       K::BindingSharedShared,
       [](EvaluationTest& f) {
         f.chem().addBindingSharedSharedTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, 15, kRate, false, 0);
       },
       "ocococ",
       '2',
       0,
       2,
       {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, 1}, {5, 1}},
       true,
       true},
      {"binding own inner", K::BindingOwnInner,
       [](EvaluationTest& f) { f.chem().addBindingOwnInnerTerm(f.n0, f.n1, f.n2, 10, 11, 12, kRate); }, "oio", '2', 0,
       1, binding3, true, true},
      {"binding own outer", K::BindingOwnOuter,
       [](EvaluationTest& f) { f.chem().addBindingOwnOuterTerm(f.n0, f.n1, f.n2, 10, 11, 12, kRate); }, "ouo", '2', 0,
       1, binding3, true, true},
      {"binding shared inner", K::BindingSharedInner,
       [](EvaluationTest& f) {
         f.chem().addBindingSharedInnerTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate);
       },
       "ocioc", '2', 0, 2, sharedBinding5, true, true},
      {"binding shared outer", K::BindingSharedOuter,
       [](EvaluationTest& f) {
         f.chem().addBindingSharedOuterTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate);
       },
       "ocuoc", '2', 0, 2, sharedBinding5, true, true},
      {"binding own contact",
       K::BindingOwnContact,
       [](EvaluationTest& f) {
         f.chem().addBindingOwnContactTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, kRate, 0);
       },
       "ococ",
       '2',
       0,
       1,
       {{0, -1}, {1, -1}, {2, 1}, {3, 1}},
       true,
       true},
      {"binding shared contact", K::BindingSharedContact,
       [](EvaluationTest& f) {
         // The second partner is on the contact element, so field 2 has the letter c: the flux
         // multiplies an amount on E by one on C.
         f.chem().addBindingSharedContactTerm(f.n0, f.n1, f.n2, 10, 11, f.contact, 12, 13, 14, kRate, 0);
       },
       "occoc", '2', 0, 2, sharedBinding5, true, true},
      {"local transform", K::LocalTransform,
       [](EvaluationTest& f) { f.chem().addTransformTerm(f.n0, f.n1, 10, nullptr, -1, 11, -1, kRate, &f); }, "oo", '1',
       0, 0, transform, false, false},
      {"held local transform", K::HeldLocalTransform,
       [](EvaluationTest& f) {
         f.n0->held = 1;
         // A null contact with slot −1 on its side makes a transformation on E alone, with two
         // fields. The shared case passes the contact and real slots and gets four.
         f.chem().addTransformTerm(f.n0, f.n1, 10, nullptr, -1, 11, -1, kRate, &f);
         f.n0->held = 0;
       },
       "oo", '1', 0, 0, transform, true, false},
      {"shared transform", K::SharedTransform,
       [](EvaluationTest& f) { f.chem().addTransformTerm(f.n0, f.n1, 10, f.contact, 11, 12, 13, kRate, &f); }, "ococ",
       '1', 0, 0, split, true, false},
      {"lateral diffusion", K::LateralDiffusion,
       [](EvaluationTest& f) { f.chem().addLateralDiffusionTerm(10, 11, &f.neighbour, kRate); }, "on", 'x', 0, 1,
       exchange, false, false},
      {"pore transport", K::PoreTransport,
       [](EvaluationTest& f) { f.chem().addPoreTransportTerm(f.n1, 10, &f.innerChem(), 11, f.outer(), kRate); }, "iu",
       '1', 0, 0, transform, true, false},
      {"shared diffusion", K::SharedDiffusion,
       [](EvaluationTest& f) {
         // Four slots and three chemistries go in, but the term has just two fields to check, E's
         // slot and N's, and one row, that of E.
         f.chem().addSharedDiffusionTerm(10, 11, 12, 13, &f.neighbour, f.contact->chemistry(), &f.neighbour, kRate);
       },
       "on", 'x', 0, 1, exchange, false, false},
      {"volume decay", K::VolumeDecay,
       [](EvaluationTest& f) { f.innerChem().addDecayTerm(f.n0, f.n1, f.n1, 10, 11, 11, kRate); }, "iii", '1', 0, 0,
       decay, false, false},
      {"volume held decay", K::VolumeHeldDecay,
       [](EvaluationTest& f) { f.innerChem().addDecayTerm(f.n0, f.n1, f.n2, 10, 11, 12, kRate); }, "iii", '1', 0, 0,
       decay, true, false},
      {"volume binding", K::VolumeBinding,
       [](EvaluationTest& f) { f.innerChem().addBindingTerm(f.n0, f.n1, f.n0, 10, 11, 12, kRate); }, "iii", '2', 0, 1,
       binding3, false, false},
      {"volume self binding", K::VolumeBinding,
       [](EvaluationTest& f) { f.innerChem().addBindingTerm(f.n0, f.n0, f.n1, 10, 10, 12, kRate); }, "iii", '2', 0, 1,
       binding3, false, false},
      {"volume held binding", K::VolumeHeldBinding,
       [](EvaluationTest& f) { f.innerChem().addBindingTerm(f.n0, f.n2, f.n1, 10, 11, 12, kRate); }, "iii", '2', 0, 1,
       binding3, true, false},
      {"volume transform", K::VolumeTransform,
       [](EvaluationTest& f) { f.innerChem().addTransformTerm(f.n0, f.n1, 10, 11, kRate, nullptr); }, "ii", '1', 0, 0,
       transform, false, false},
      {"volume held transform", K::VolumeHeldTransform,
       [](EvaluationTest& f) { f.innerChem().addTransformTerm(f.n2, f.n1, 10, 11, kRate, nullptr); }, "ii", '1', 0, 0,
       transform, true, false},
      {"volume diffusion", K::VolumeDiffusion,
       [](EvaluationTest& f) { f.innerChem().addDiffusionTerm(10, 11, f.cube1(), kRate); }, "ip", 'x', 0, 1, exchange,
       false, false},
  };
}

// Kind numbers below kFirstMembraneKind are at the same time positions in the volume lists, which
// is what the cast relies on. It is enough to look in cube 0 and E, since every case adds its term
// to one of the two.
const TermList& listOf(EvaluationTest& f, TermKindId kind) {
  return static_cast<int>(kind) < kFirstMembraneKind ? f.innerChem().terms(static_cast<VolumeList>(kind))
                                                     : f.chem().terms(kind);
}

// The same seed gives the same numbers on every run, so a failure can be repeated. The default
// range stays away from zero, so no flux vanishes and hides a missing term.
std::vector<double> randomVector(int n, unsigned seed, double low = 0.5, double high = 1.5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(low, high);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (double& x : v) x = value(rng);
  return v;
}

// The partition's evaluators, driven the way the integrator callbacks drive
// them.
struct Evaluators {
  // The modules write straight into f and z. The vectors must keep their size, and an Evaluators
  // must not be copied, as the copy's modules would still write into the buffers of the first. The
  // partition has to be complete by now, because its size is read here.
  explicit Evaluators(OdePartition& p)
      : partition(p), rhs(nullptr, 0, 0, p.size), jacv(nullptr, 0, 0, p.size), f(p.size), z(p.size) {
    rhs.partition = jacv.partition = &p;
    rhs.output = f.data();
    jacv.output = z.data();
  }
  // Returns a copy, so a result stays valid when the next call overwrites f. The module keeps only
  // a pointer to y, which is set anew before each compute.
  std::vector<double> f_of(const std::vector<double>& y) {
    rhs.y = y.data();
    rhs.compute();
    return f;
  }
  // Sets both the state y and the direction v on every call, since the Jacobian of a binding term
  // depends on y. The result is a copy of z.
  std::vector<double> jv(const std::vector<double>& y, const std::vector<double>& v) {
    jacv.y = y.data();
    jacv.v = v.data();
    jacv.compute();
    return z;
  }
  OdePartition& partition;
  RightHandModule rhs;
  JacVModule jacv;
  std::vector<double> f, z;
};

// Expected output of one term at local state y, computed from the case alone.
std::vector<double> byHand(const KindCase& c, const Term& term, const EvaluationTest& f, const OdePartition& p,
                           const std::vector<double>& y) {
  auto global = [&](int field) {
    return f.globalOf(c.places[static_cast<std::size_t>(field)], term.index[static_cast<std::size_t>(field)]);
  };
  // An integrated variable is read from y at its local position. Any other has a negative local
  // position and is read from the fixed values, through the entry that the compile gave its
  // global.
  auto value = [&](int field) {
    const int g = global(field);
    const int local = p.localOfGlobal[static_cast<std::size_t>(g)];
    return local >= 0 ? y[static_cast<std::size_t>(local)]
                      : p.fixedValues[static_cast<std::size_t>(p.fixedOfGlobal[static_cast<std::size_t>(g)])];
  };
  const double k = c.scaled ? term.scaledRate : term.rate;
  double flux = 0.0;
  if (c.flux == '1') flux = k * value(c.a);
  if (c.flux == '2') flux = k * value(c.a) * value(c.b);
  if (c.flux == 'x') flux = k * (value(c.b) - value(c.a));
  std::vector<double> out(static_cast<std::size_t>(p.size), 0.0);
  // Rows are added, not assigned, because two fields may name one variable. In the self-binding
  // case both reactants are slot 10: with k = 2 and x = 1.5 the flux is 4.5 and that row falls by
  // 9. A row whose variable is not integrated is dropped, though its value may still enter the
  // flux.
  for (const auto& row : c.rows) {
    const int local = p.localOfGlobal[static_cast<std::size_t>(global(row.first))];
    const double w = c.factors ? term.factor[static_cast<std::size_t>(row.first)] : 1.0;
    if (local >= 0) out[static_cast<std::size_t>(local)] += row.second * w * flux;
  }
  return out;
}

// The tolerance follows the largest expected entry, not each entry by itself: with a largest value
// of 4 and rtol 1e-14 every entry may be off by 4e-14. Entries that nearly cancel would otherwise
// fail on rounding. The 1e-300 keeps the bound above zero when rtol or all expected values are 0.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double rtol,
                const std::string& what) {
  // Ends this function at once on a mismatch, before the loop would index past the shorter vector.
  ASSERT_EQ(actual.size(), expected.size());
  double scale = 0.0;
  for (double e : expected) scale = std::max(scale, std::fabs(e));
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], rtol * scale + 1e-300) << what << " at " << i;
}

// Each case is compiled as the only term in the system, so the whole output, zeros included, can
// be compared with byHand.
TEST_F(EvaluationTest, EachKindAddsItsFluxToItsRowsByTheFormula) {
  const std::vector<KindCase> cases = kindCases();
  std::set<TermKindId> covered;
  // First every participant integrated, then the contact element and the
  // layer not integrated here (fixed entries read from the fixed values).
  std::set<int> notHere;
  // All slots of C and of the layer, globals 20 to 39 and 80 to 99, so any field with letter c or
  // u becomes a fixed one.
  for (int s = 0; s < kSlots; ++s) {
    notHere.insert(globalOf('c', s));
    notHere.insert(globalOf('u', s));
  }
  for (const std::set<int>& fixedGlobals : {std::set<int>{}, notHere}) {
    for (const KindCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fixedGlobals.empty() ? "" : ", with fixed entries"));
      // Clearing first means that a count of 1 in the expected list shows that this adder put its
      // term there, and did so once.
      clearAllTerms();
      c.add(*this);
      const TermList& list = listOf(*this, c.kind);
      ASSERT_EQ(list.count(), 1);
      covered.insert(c.kind);
      auto p = partition(fixedGlobals);
      // Every entry gets a different value, 0.3, 0.4, 0.5 and so on, so reading the wrong entry
      // changes the result.
      for (int j = 0; j < p->fixedCount; ++j) p->fixedValues[static_cast<std::size_t>(j)] = 0.3 + 0.1 * j;
      // With a single term in the system, a fixed entry can only come from one of its own fields.
      // The flag must therefore be set exactly when there are none.
      EXPECT_EQ(list[0].allIntegrated, p->fixedCount == 0);
      Evaluators e(*p);
      const std::vector<double> y = randomVector(p->size, 7);
      expectNear(e.f_of(y), byHand(c, list[0], *this, *p, y), 1e-14, "rhs");
    }
  }
  EXPECT_EQ(static_cast<int>(covered.size()), kTermKindCount) << "every kind has a case";
}

// All cases in the lists at once. Many of them use the same slots, so the rows collect
// contributions from several kinds, and three fixed variables make some terms mixed.
class AllKindsTest : public EvaluationTest {
 public:
  void SetUp() override {
    // Must come first: the adders need the nodes, elements and numbered slots that it makes.
    EvaluationTest::SetUp();
    for (const KindCase& c : kindCases()) c.add(*this);
    // The cube 0 slot of the held adaptor and one slot of C are not integrated.
    fixedGlobals = {globalOf('i', 12), globalOf('c', 11), globalOf('u', 11)};
  }
  // Globals 72, 31 and 91: 60 + 12, 20 + 11 and 80 + 11.
  std::set<int> fixedGlobals;
};

TEST_F(AllKindsTest, JacobianTimesVectorIsTheDerivativeOfTheRightHandSide) {
  auto p = partition(fixedGlobals);
  // Without a fixed entry the test would pass without touching the terms that mix integrated and
  // fixed variables.
  ASSERT_GT(p->fixedCount, 0);
  // Set once and kept for all evaluations: fixed values are constants to the derivative, so both
  // sides of the comparison must see the same ones.
  p->fixedValues = randomVector(p->variableCount, 3);
  Evaluators e(*p);
  for (unsigned seed : {11u, 12u, 13u}) {
    const std::vector<double> y = randomVector(p->size, seed);
    const std::vector<double> v = randomVector(p->size, seed + 100, -1.0, 1.0);
    const std::vector<double> jv = e.jv(y, v);
    // Central difference: exact for quadratic terms up to rounding.
    const double eps = 1e-4;
    // The state is moved along v in both directions. For a flux x·x at x = 1 and v = 1 the two
    // values are 1.00020001 and 0.99980001; their difference over 0.0002 is 2, the exact
    // derivative.
    std::vector<double> yPlus(y), yMinus(y);
    for (std::size_t i = 0; i < y.size(); ++i) {
      yPlus[i] += eps * v[i];
      yMinus[i] -= eps * v[i];
    }
    const std::vector<double> fPlus = e.f_of(yPlus), fMinus = e.f_of(yMinus);
    std::vector<double> difference(y.size());
    // Dividing by 2 eps multiplies the rounding of the subtraction by 5000, which is why this
    // comparison allows 1e-6 while the linearity check below allows 1e-13.
    for (std::size_t i = 0; i < y.size(); ++i) difference[i] = (fPlus[i] - fMinus[i]) / (2 * eps);
    expectNear(jv, difference, 1e-6, "J·v against the central difference");

    // Linear in v.
    const std::vector<double> w = randomVector(p->size, seed + 200, -1.0, 1.0);
    std::vector<double> combined(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) combined[i] = 2.5 * v[i] - 0.5 * w[i];
    const std::vector<double> jw = e.jv(y, w);
    std::vector<double> expected(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) expected[i] = 2.5 * jv[i] - 0.5 * jw[i];
    expectNear(e.jv(y, combined), expected, 1e-13, "J·(2.5 v − 0.5 w)");
    // A relative tolerance of 0 asks for zeros: fixed values must not leak a constant into the
    // product.
    expectNear(e.jv(y, std::vector<double>(y.size(), 0.0)), std::vector<double>(y.size(), 0.0), 0, "J·0");
  }
}

TEST_F(AllKindsTest, ForLinearTermsJacobianTimesVectorIsTheDifferenceOfRightHandSides) {
  // Only the first-order and exchange kinds: f(v) − f(0) = J·v.
  clearAllTerms();
  // SetUp has already added every kind, so the lists are cleared above and refilled without the
  // bindings, whose flux is a product of two variables.
  for (const KindCase& c : kindCases())
    if (c.flux != '2') c.add(*this);
  auto p = partition(fixedGlobals);
  p->fixedValues = randomVector(p->variableCount, 5);
  Evaluators e(*p);
  const std::vector<double> v = randomVector(p->size, 21, -1.0, 1.0);
  // Taken at zero state, this is the part of the right-hand side that fixed values alone would
  // supply; subtracting it leaves the part that is linear in v.
  const std::vector<double> f0 = e.f_of(std::vector<double>(v.size(), 0.0));
  const std::vector<double> fv = e.f_of(v);
  std::vector<double> difference(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) difference[i] = fv[i] - f0[i];
  // The state comes from another seed than v on purpose: with first-order terms only, the product
  // may not depend on y.
  expectNear(e.jv(randomVector(p->size, 22), v), difference, 1e-13, "J·v at any y");
}

TEST_F(AllKindsTest, IntegratedAndFlaggedPathsGiveTheSameNumbers) {
  const std::vector<double> y = randomVector(total, 31), v = randomVector(total, 32, -1.0, 1.0);
  {
    // Every participant integrated: the two paths are identical to the last
    // bit.
    auto fast = partition({});
    auto flagged = partition({}, true);
    Evaluators a(*fast), b(*flagged);
    // Compared with ==, without a tolerance. With fixed entries, further down, the two paths are
    // held to 1e-14 of the largest entry instead.
    EXPECT_EQ(a.f_of(y), b.f_of(y));
    EXPECT_EQ(a.jv(y, v), b.jv(y, v));
  }
  auto fast = partition(fixedGlobals);
  auto flagged = partition(fixedGlobals, true);
  // Both partitions have the same fixed set and get the same values, so a difference can only come
  // from the path taken.
  fast->fixedValues = flagged->fixedValues = randomVector(total, 33);
  Evaluators a(*fast), b(*flagged);
  // Three variables are not integrated, so the vectors are cut to the shorter local size before
  // they are passed in.
  const std::vector<double> yl(y.begin(), y.begin() + fast->size), vl(v.begin(), v.begin() + fast->size);
  expectNear(a.f_of(yl), b.f_of(yl), 1e-14, "rhs");
  expectNear(a.jv(yl, vl), b.jv(yl, vl), 1e-14, "J·v");
}

TEST_F(AllKindsTest, CompiledFieldsNameLocalPositionsAndSharedFixedEntries) {
  auto p = partition(fixedGlobals);
  // Every not-integrated variable that some term reads has exactly one fixed
  // entry.
  EXPECT_EQ(p->fixedCount, 3);
  // Checks the mapping both ways: from the global to its entry, and from the entry back to the
  // same global.
  for (int g : fixedGlobals) {
    const int entry = p->fixedOfGlobal[static_cast<std::size_t>(g)];
    ASSERT_GE(entry, 0);
    EXPECT_EQ(p->fixedGlobal[static_cast<std::size_t>(entry)], g);
  }
  // Shared transformation: flags in the order source, product, sourceContact,
  // productContact.
  const Term& shared = chem().terms(K::SharedTransform)[0];
  EXPECT_EQ((std::vector<int>{shared.fixed[0], shared.fixed[1], shared.fixed[2], shared.fixed[3]}),
            (std::vector<int>{0, 0, 1, 0}));
  // The variables follow the order of the fields, "ococ", so slot 11 of C is variable 1, while its
  // flag is number 2 in the order above. For a fixed field the number is an entry in the fixed
  // values, for an integrated one a local position.
  EXPECT_EQ(shared.variable[1], p->fixedOfGlobal[static_cast<std::size_t>(globalOf('c', 11))]);
  EXPECT_EQ(shared.variable[0], p->localOfGlobal[static_cast<std::size_t>(globalOf('o', 10))]);
  // One fixed field out of four is enough to take the term off the integrated path.
  EXPECT_FALSE(shared.allIntegrated);
  // Pore transport resolves to, then from.
  const Term& pore = chem().terms(K::PoreTransport)[0];
  // The target is slot 11 of the layer, which is fixed here; the source, slot 10 of cube 0, is
  // integrated.
  EXPECT_EQ(pore.fixed[0], 1);
  EXPECT_EQ(pore.fixed[1], 0);
}

TEST_F(AllKindsTest, StalePositionsAreReportedAndChangedListsAreNoticed) {
  // Position 25 in a chemistry of 20 slots has no global number to resolve to. It is written into
  // the term directly, before the compile that has to refuse it.
  chem().terms(K::LocalDecay)[0].index[1] = kSlots + 5;  // beyond the chemistry's slots
  // Has to exist before the partition is built, since the refusal is reported during the compile.
  tes::test::DiagnosticCapture capture;
  auto p = partition({});
  EXPECT_EQ(p->codeTables.refusedTermCount(), 1);
  EXPECT_TRUE(capture.containsPrefix("Error found at "));
  // Only the stale term is left out; every other case is still compiled.
  EXPECT_EQ(p->codeTables.compiledTermCount() + 1, static_cast<int>(kindCases().size()));
  Evaluators e(*p);
  e.f_of(randomVector(p->size,
                      1));  // nothing outside the state is read (checked under the sanitizers)

  // Evaluating does not count as a change. Adding a single term afterwards does, and is noticed
  // without another build.
  EXPECT_FALSE(p->codeTables.changedSinceCompiled());
  chem().addLocalDecayTerm(n0, n1, n0, 1, 2, 3, kRate);
  EXPECT_TRUE(p->codeTables.changedSinceCompiled());
}

}  // namespace
}  // namespace Tessura
