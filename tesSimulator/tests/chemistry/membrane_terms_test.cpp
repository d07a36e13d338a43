// Membrane term tables on a contact pair: element E in cube 0 faces element C
// in cube 1 across the layer between them (both use it as outer volume).
// Areas and volumes are chosen so that every factor differs:
// A = 2e-12, A_c = 4e-12, V_in = 1e-18 (cube), V_out = 3e-20 (layer), t = 3e-8.

#include "common/testsupport/diagnostic_capture.h"
#include "common/fatal.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Tessura {
namespace {

// Membrane values are per square metre and volume values per litre, hence the factor 1000. What
// leaves the membrane is multiplied by A and divided by the litres of the target: releaseIn =
// 2e-12 / 1e-15 = 2000. The uptake factors go the other way: uptakeIn = 1e-15 / 2e-12 = 5e-4.
constexpr double A = 2e-12, Ac = 4e-12, Vin = 1e-18, Vout = 3e-20, t = 3e-8, rate = 2.0;
// A loss of 1e-9 per area on E is 2e-21 in amount and spreads over twice the area on C, where it
// arrives as 0.5e-9.
constexpr double r = A / Ac;
constexpr double releaseIn = A / (Vin * 1000), releaseOut = A / (Vout * 1000);
constexpr double uptakeIn = Vin * 1000 / A, uptakeOut = Vout * 1000 / A;
// The same litres divided by the contact's area, so 2.5e-4 and 7.5e-6, half of the values for the
// own element.
constexpr double uptakeInContact = Vin * 1000 / Ac, uptakeOutContact = Vout * 1000 / Ac;
// A k turns a per-area value into a per-litre one by division, and the matching s is 1 / k squared
// (for s2D up to rounding), because a binding rate multiplies two such values: 1 / (1e-5 * 1e-5) =
// 1e10.
constexpr double kMembrane = 1e-5, sMembrane = 1e10, k2D = 1.66e-12, s2D = 3.626e23;
// Across the gap k follows from the layer's thickness: 3e-8 * 1000 = 3e-5, and sGap = 1 / 9e-10,
// about 1.11e9.
constexpr double kGap = t * 1000, sGap = 1 / (t * 1000 * 1000 * t);

// The members are public because the lambdas in the adder table reach them through a
// MembraneTermsTest reference, which protected access from the derived test class would not allow.
class MembraneTermsTest : public testing::Test {
 public:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    own = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
    contact = grid->addMembrane(grid->cubeAt(1, 0, 0), 1);
    // The areas are set before any term is added, since the adders compute their factors from the
    // areas they find.
    own->area = A;
    contact->area = Ac;
    // Fatal checks: if the grid does not give this geometry, GoogleTest skips the test body, whose
    // expected numbers would be meaningless.
    ASSERT_EQ(own->outerElement, contact->outerElement);
    ASSERT_DOUBLE_EQ(own->outerElement->volume, Vout);
    ASSERT_DOUBLE_EQ(own->innerElement->volume, Vin);
    // The table passes these three nodes to the adders whatever the term is, so they need not form
    // a reaction of the network.
    n0 = node(net.receptor);
    n1 = node(net.ligand);
    n2 = node(net.adaptor);
  }

  SpeciesNode* node(MoleculeComplex* complex) {
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, false);
    return grid->odeSystem()->speciesNode(complex);
  }
  MembraneChemistry& chem() { return *own->chemistry(); }
  VolumeChemistry* inner() { return own->innerElement->chemistry(); }
  VolumeChemistry* outer() { return own->outerElement->chemistry(); }
  // Fixes a species by a concentration rule of a region around the inner volume and leaves its
  // held mark alone, so a test can tell the two ways apart.
  void ruleInInnerVolume(SpeciesNode* species) {
    SpatialRegion* region = grid->createRegion(QStringLiteral("fixed"));
    region->rules.push_back(std::make_unique<ConcentrationRule>());
    region->rules.back()->species = species;
    own->innerElement->addRegion(region);
  }
  // Adders append, so the entry at count - 1 is the one just made.
  const Term& last(TermKindId kind) {
    const TermList& list = chem().terms(kind);
    EXPECT_FALSE(list.empty());
    return list[list.count() - 1];
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* own = nullptr;
  MembraneElement* contact = nullptr;
  SpeciesNode* n0 = nullptr;
  SpeciesNode* n1 = nullptr;
  SpeciesNode* n2 = nullptr;
  // Has no element behind it. The tests use its address alone, to recognise the lateral neighbour
  // in an entry.
  MembraneChemistry neighbourChemistry{nullptr};
};

// One adder call and what the entry must hold: the list, the index fields in
// the list's order (the call passes 10, 11, ... in its own order), where each
// participant lives (o own, c contact, i inner, u outer, n lateral
// neighbour), the factors and the scaled rate.
struct AdderCase {
  const char* name;
  TermKindId list;
  // Takes the fixture as an argument, so a case reaches the nodes and chemistries without
  // capturing them.
  std::function<void(MembraneTermsTest&)> add;
  // Its length is also checked against the participant count of the list.
  std::vector<int> indices;
  // One letter per participant, in the same order as the indices.
  std::string places;
  std::vector<double> factors;
  // Stays 0 for lists whose rate is used unscaled, such as decay, transformation and diffusion.
  double scaledRate;
};

// Runs each case through the same checks: the term lands in the expected list, both counters grow
// by one, and index, factor and chemistry agree for every participant. The fields that not every
// list uses are checked after the loop.
TEST_F(MembraneTermsTest, EveryAdderStoresTheFactorsOfItsList) {
  using K = TermKindId;
  MembraneElement* E = own;
  MembraneElement* C = contact;
  VolumeElement* in = own->innerElement;
  VolumeElement* out = own->outerElement;
  const std::vector<AdderCase> cases{
      {"local decay", K::LocalDecay,
       [](MembraneTermsTest& f) { f.chem().addLocalDecayTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate); }, {10, 11, 12},
       "ooo", {1, 1, 1}, 0},
      {"decay inner own", K::DecayInnerOwn,
       [](MembraneTermsTest& f) { f.chem().addDecayInnerOwnTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate); },
       {10, 11, 12}, "oio", {1, releaseIn, 1}, 0},
      {"decay own inner", K::DecayOwnInner,
       [](MembraneTermsTest& f) { f.chem().addDecayOwnInnerTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate); },
       {10, 11, 12}, "ooi", {1, 1, releaseIn}, 0},
      {"decay outer own", K::DecayOuterOwn,
       [](MembraneTermsTest& f) { f.chem().addDecayOuterOwnTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate); },
       {10, 11, 12}, "ouo", {1, releaseOut, 1}, 0},
      {"decay own outer", K::DecayOwnOuter,
       [](MembraneTermsTest& f) { f.chem().addDecayOwnOuterTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate); },
       {10, 11, 12}, "oou", {1, 1, releaseOut}, 0},
      {"shared decay inner shared", K::SharedDecayInnerShared,
       [C, in](MembraneTermsTest& f) {
         // The volume element that is passed decides between the inner and the outer list. The
         // source pair 10, 11 and the product pair 13, 14 carry 1 and r, the volume product the
         // release factor.
         f.chem().addSharedDecayVolumeSharedTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, in, 13, 14, rate);
       },
       {10, 11, 12, 13, 14}, "ocioc", {1, r, releaseIn, 1, r}, 0},
      {"shared decay outer shared", K::SharedDecayOuterShared,
       [C, out](MembraneTermsTest& f) {
         f.chem().addSharedDecayVolumeSharedTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, out, 13, 14, rate);
       },
       {10, 11, 12, 13, 14}, "ocuoc", {1, r, releaseOut, 1, r}, 0},
      {"shared decay shared inner", K::SharedDecaySharedInner,
       [C, in](MembraneTermsTest& f) {
         // Arguments and stored layout are the same as in the volume-first case above: the volume
         // product still comes third, before the pair. The list is what sets the two apart.
         f.chem().addSharedDecaySharedVolumeTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, in, 13, 14, rate);
       },
       {10, 11, 12, 13, 14}, "ocioc", {1, r, releaseIn, 1, r}, 0},
      {"shared decay shared outer", K::SharedDecaySharedOuter,
       [C, out](MembraneTermsTest& f) {
         f.chem().addSharedDecaySharedVolumeTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, out, 13, 14, rate);
       },
       {10, 11, 12, 13, 14}, "ocuoc", {1, r, releaseOut, 1, r}, 0},
      // Product 1 (index 12) on E, product 2 (13) on C: own product A/A, contact product A/A_c.
      {"split own contact", K::SharedDecayOwnContact,
       [C, E](MembraneTermsTest& f) {
         // The element passed with each product picks the list, so exchanging C and E sends the
         // term to the other one.
         f.chem().addSharedDecaySplitTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, E, 13, C, rate);
       },
       {10, 11, 12, 13}, "ococ", {1, r, 1, r}, 0},
      // Product 1 (12) on C, product 2 (13) on E: the own product comes first.
      {"split contact own", K::SharedDecayContactOwn,
       [C, E](MembraneTermsTest& f) {
         f.chem().addSharedDecaySplitTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, C, 13, E, rate);
       },
       {10, 11, 13, 12}, "ococ", {1, r, 1, r}, 0},
      {"shared decay shared shared", K::SharedDecaySharedShared,
       [C](MembraneTermsTest& f) {
         // Three pairs of own and contact participants, so each odd position carries r.
         f.chem().addSharedDecaySharedSharedTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, 15, rate);
       },
       {10, 11, 12, 13, 14, 15}, "ocococ", {1, r, 1, r, 1, r}, 0},
      // Arguments single 12, shared 13, shared contact 14; stored shared, shared contact, single.
      {"shared decay own shared", K::SharedDecayOwnShared,
       [C](MembraneTermsTest& f) {
         f.chem().addSharedDecayOwnSharedTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate);
       },
       {10, 11, 13, 14, 12}, "ococo", {1, r, 1, r, 1}, 0},
      {"shared decay shared own", K::SharedDecaySharedOwn,
       [C](MembraneTermsTest& f) {
         f.chem().addSharedDecaySharedOwnTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate);
       },
       {10, 11, 13, 14, 12}, "ococo", {1, r, 1, r, 1}, 0},
      {"shared decay contact shared", K::SharedDecayContactShared,
       [C](MembraneTermsTest& f) {
         // The single product sits on the contact here, so the last factor is r where the two
         // cases before have 1.
         f.chem().addSharedDecayContactSharedTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate);
       },
       {10, 11, 13, 14, 12}, "ococc", {1, r, 1, r, r}, 0},
      {"shared decay shared contact", K::SharedDecaySharedContact,
       [C](MembraneTermsTest& f) {
         f.chem().addSharedDecaySharedContactTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate);
       },
       {10, 11, 13, 14, 12}, "ococc", {1, r, 1, r, r}, 0},
      {"local binding 3D", K::LocalBinding,
       [](MembraneTermsTest& f) { f.chem().addLocalBindingTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate, 0); },
       {10, 11, 12}, "ooo", {kMembrane, kMembrane, kMembrane}, rate * sMembrane},
      {"local binding 2D", K::LocalBinding,
       [](MembraneTermsTest& f) { f.chem().addLocalBindingTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate, 1); },
       {10, 11, 12}, "ooo", {k2D, k2D, k2D}, rate * s2D},
      {"binding own shared", K::BindingOwnShared,
       [C](MembraneTermsTest& f) {
         // Contact participants carry k times r, here 1e-5 * 0.5 = 5e-6. The flag true is the
         // inner leaflet mark that is checked after the loop.
         f.chem().addBindingOwnSharedTerm(f.n0, f.n1, f.n2, 10, 11, 12, C, 13, 14, rate, true, 0);
       },
       {10, 11, 12, 13, 14}, "ooc" "oc", {kMembrane, kMembrane, r * kMembrane, kMembrane, r * kMembrane},
       rate * sMembrane},
      {"binding shared own", K::BindingSharedOwn,
       [C](MembraneTermsTest& f) {
         // The final 1 selects the two-dimensional rate, which swaps kMembrane and sMembrane for
         // k2D and s2D.
         f.chem().addBindingSharedOwnTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate, false, 1);
       },
       {10, 11, 12, 13, 14}, "ocooc", {k2D, r * k2D, k2D, k2D, r * k2D}, rate * s2D},
      {"binding shared shared", K::BindingSharedShared,
       [C](MembraneTermsTest& f) {
         f.chem().addBindingSharedSharedTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, 15, rate, false, 0);
       },
       {10, 11, 12, 13, 14, 15}, "ocococ",
       {kMembrane, r * kMembrane, kMembrane, r * kMembrane, kMembrane, r * kMembrane}, rate * sMembrane},
      {"binding own inner", K::BindingOwnInner,
       [](MembraneTermsTest& f) { f.chem().addBindingOwnInnerTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate); },
       {10, 11, 12}, "oio", {uptakeIn, 1, uptakeIn}, rate * releaseIn},
      {"binding own outer", K::BindingOwnOuter,
       [](MembraneTermsTest& f) { f.chem().addBindingOwnOuterTerm(f.n0, f.n1, f.n2, 10, 11, 12, rate); },
       {10, 11, 12}, "ouo", {uptakeOut, 1, uptakeOut}, rate * releaseOut},
      {"binding shared inner", K::BindingSharedInner,
       [C](MembraneTermsTest& f) {
         // Worked out per litre of the volume, so the volume partner has factor 1 and membrane
         // participants the uptake factors. Scaled rate and uptake cancel on the own element: 2 *
         // 2000 * 5e-4 = 2, which is the plain rate.
         f.chem().addBindingSharedInnerTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate);
       },
       {10, 11, 12, 13, 14}, "ocioc", {uptakeIn, uptakeInContact, 1, uptakeIn, uptakeInContact}, rate * releaseIn},
      {"binding shared outer", K::BindingSharedOuter,
       [C](MembraneTermsTest& f) {
         // The same scheme with the layer's volume: 2 * 2e-12 / 3e-17 is about 1.33e5, and times
         // uptakeOut = 1.5e-5 it is 2 again.
         f.chem().addBindingSharedOuterTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate);
       },
       {10, 11, 12, 13, 14}, "ocuoc", {uptakeOut, uptakeOutContact, 1, uptakeOut, uptakeOutContact},
       rate * releaseOut},
      {"binding own contact", K::BindingOwnContact,
       [C](MembraneTermsTest& f) { f.chem().addBindingOwnContactTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, rate, 0); },
       {10, 11, 12, 13}, "ococ", {kGap, r * kGap, kGap, r * kGap}, rate * sGap},
      {"binding shared contact", K::BindingSharedContact,
       [C](MembraneTermsTest& f) {
         // The shared partner fills positions 0 and 1, and position 2 is the partner on the
         // contact alone. That gives two contact factors in a row before the product pair.
         f.chem().addBindingSharedContactTerm(f.n0, f.n1, f.n2, 10, 11, C, 12, 13, 14, rate, 0);
       },
       {10, 11, 12, 13, 14}, "occoc", {kGap, r * kGap, r * kGap, kGap, r * kGap}, rate * sGap},
      {"local transform", K::LocalTransform,
       [](MembraneTermsTest& f) { f.chem().addTransformTerm(f.n0, f.n1, 10, nullptr, -1, 11, -1, rate, &f); },
       {10, 11}, "oo", {1, 1}, 0},
      {"shared transform", K::SharedTransform,
       [C](MembraneTermsTest& f) { f.chem().addTransformTerm(f.n0, f.n1, 10, C, 11, 12, 13, rate, &f); },
       {10, 11, 12, 13}, "ococ", {1, r, 1, r}, 0},
      {"lateral diffusion", K::LateralDiffusion,
       [](MembraneTermsTest& f) { f.chem().addLateralDiffusionTerm(10, 11, &f.neighbourChemistry, rate); },
       {10, 11}, "on", {1, 1}, 0},
      {"pore transport", K::PoreTransport,
       [](MembraneTermsTest& f) { f.chem().addPoreTransportTerm(f.n1, 10, f.inner(), 11, f.outer(), rate); },
       {10, 11}, "iu", {1 / Vin, 1 / Vout}, 0},
      {"shared diffusion", K::SharedDiffusion,
       [](MembraneTermsTest& f) {
         // One chemistry stands for the neighbour of both the own and the contact element, so
         // positions 1 and 3 expect the same pointer. No area enters the factors of diffusion.
         f.chem().addSharedDiffusionTerm(10, 11, 12, 13, &f.neighbourChemistry, f.contact->chemistry(),
                                         &f.neighbourChemistry, rate);
       },
       {10, 11, 12, 13}, "oncn", {1, 1, 1, 1}, 0},
  };

  // A participant on the own element is stored with a null chemistry, which is the default branch.
  // The return type is void* because the places belong to two different chemistry types.
  auto chemistryOf = [&](char place) -> void* {
    switch (place) {
      case 'c': return contact->chemistry();
      case 'i': return inner();
      case 'u': return outer();
      case 'n': return &neighbourChemistry;
      default: return nullptr;
    }
  };
  std::set<TermKindId> covered{K::HeldLocalDecay, K::HeldLocalTransform};  // held twins: see the next test
  // Cleared here so that the check after the loop shows that no adder set it.
  chem().dirty = false;
  for (const AdderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries of earlier cases stay in place and the two local binding cases share one list, so
    // counts are compared before and after instead of with fixed numbers.
    const int termsBefore = chem().termCount;
    const int countBefore = chem().terms(c.list).count();
    c.add(*this);
    ASSERT_EQ(chem().terms(c.list).count(), countBefore + 1);
    EXPECT_EQ(chem().termCount, termsBefore + 1);
    // termCount is kept apart from the lists and has to agree with the sum of their entries.
    EXPECT_EQ(chem().totalTermEntries(), chem().termCount);
    const Term& term = last(c.list);
    const int n = chem().terms(c.list).kind().participantCount;
    // Fatal, because the loop below indexes the expected values up to n.
    ASSERT_EQ(n, static_cast<int>(c.indices.size()));
    for (int p = 0; p < n; ++p) {
      SCOPED_TRACE(p);
      EXPECT_EQ(term.index[static_cast<std::size_t>(p)], c.indices[static_cast<std::size_t>(p)]);
      EXPECT_DOUBLE_EQ(term.factor[static_cast<std::size_t>(p)], c.factors[static_cast<std::size_t>(p)]);
      EXPECT_EQ(term.chemistry[static_cast<std::size_t>(p)], chemistryOf(c.places[static_cast<std::size_t>(p)]));
    }
    EXPECT_DOUBLE_EQ(term.rate, rate);
    EXPECT_DOUBLE_EQ(term.scaledRate, c.scaledRate);
    covered.insert(c.list);
  }
  // A list added without a case here makes the set smaller than the list count and fails the test.
  EXPECT_EQ(static_cast<int>(covered.size()), kMembraneListCount) << "every membrane list has a case";
  EXPECT_EQ(last(K::LocalTransform).rule, nullptr) << "a plain local transformation keeps no rule";
  // The fixture's own address was passed as the rule: nothing but its identity matters.
  EXPECT_EQ(last(K::SharedTransform).rule, this);
  EXPECT_TRUE(last(K::BindingOwnShared).innerLeaflet);
  EXPECT_EQ(last(K::BindingSharedOwn).twoDimensionalRate, 1);
  // The entry stores the own product first, so it records separately which element received
  // product 1.
  EXPECT_EQ(last(K::SharedDecayContactOwn).product1Element, contact);
  EXPECT_FALSE(chem().dirty) << "adders never mark the chemistry";
}

TEST_F(MembraneTermsTest, HeldMarksAndVolumeRulesZeroTheirOwnParticipantsOnly) {
  using K = TermKindId;
  // n1 is the middle species of the calls below: the first product of a decay or the second
  // partner of a binding.
  n1->held = 1;
  // With a held participant the term goes into the held twin of the list and the plain list stays
  // empty. The held product has factor 0, the other two keep 1.
  chem().addLocalDecayTerm(n0, n1, n2, 0, 1, 2, rate);
  EXPECT_TRUE(chem().terms(K::LocalDecay).empty());
  EXPECT_EQ(std::vector<double>(last(K::HeldLocalDecay).factor.begin(), last(K::HeldLocalDecay).factor.begin() + 3),
            (std::vector<double>{1, 0, 1}));
  chem().addTransformTerm(n0, n1, 0, nullptr, -1, 1, -1, rate, this);
  EXPECT_DOUBLE_EQ(last(K::HeldLocalTransform).factor[1], 0.0);
  EXPECT_EQ(last(K::HeldLocalTransform).rule, this);
  // Local binding has no held twin. The term stays in its usual list and the zero factor alone
  // takes out the change of the held partner.
  chem().addLocalBindingTerm(n0, n1, n2, 0, 1, 2, rate, 0);
  EXPECT_DOUBLE_EQ(last(K::LocalBinding).factor[1], 0.0);
  EXPECT_DOUBLE_EQ(last(K::LocalBinding).factor[0], kMembrane);
  // A shared participant loses its own and its contact factor together.
  chem().addSharedDecaySharedSharedTerm(n0, n1, n2, 0, 1, contact, 2, 3, 4, 5, rate);
  const Term& shared = last(K::SharedDecaySharedShared);
  // Positions 2 and 3 are the pair of n1. Position 5 belongs to n2 on the contact and keeps r =
  // 0.5.
  EXPECT_DOUBLE_EQ(shared.factor[2], 0.0);
  EXPECT_DOUBLE_EQ(shared.factor[3], 0.0);
  EXPECT_DOUBLE_EQ(shared.factor[5], r);
  // A volume product released from an own source is tested for a rule, not
  // for the mark; released from a shared source, for the mark only.
  chem().addDecayInnerOwnTerm(n0, n1, n2, 0, 1, 2, rate);
  EXPECT_DOUBLE_EQ(last(K::DecayInnerOwn).factor[1], releaseIn);
  chem().addSharedDecayVolumeSharedTerm(n0, n1, n2, 0, 1, contact, 2, own->innerElement, 3, 4, rate);
  EXPECT_DOUBLE_EQ(last(K::SharedDecayInnerShared).factor[2], 0.0);

  n1->held = 0;
  // The mark is off and a rule is on, so the two release cases swap: the own source now gives 0
  // and the shared source keeps releaseIn = 2000.
  ruleInInnerVolume(n1);
  chem().addDecayInnerOwnTerm(n0, n1, n2, 0, 1, 2, rate);
  EXPECT_DOUBLE_EQ(last(K::DecayInnerOwn).factor[1], 0.0);
  chem().addSharedDecayVolumeSharedTerm(n0, n1, n2, 0, 1, contact, 2, own->innerElement, 3, 4, rate);
  EXPECT_DOUBLE_EQ(last(K::SharedDecayInnerShared).factor[2], releaseIn);
  chem().addBindingOwnInnerTerm(n0, n1, n2, 0, 1, 2, rate);
  // Binding looks at the rule for its volume partner. The own participant is not affected and
  // keeps 5e-4.
  EXPECT_DOUBLE_EQ(last(K::BindingOwnInner).factor[1], 0.0);
  EXPECT_DOUBLE_EQ(last(K::BindingOwnInner).factor[0], uptakeIn);
}

TEST_F(MembraneTermsTest, AreaChangeRescalesConcentrationsAndRecomputesGeometricFactors) {
  using K = TermKindId;
  own->setMoleculeComplexConc(net.receptor, 8e-9);
  chem().addSharedDecayVolumeSharedTerm(n0, n1, n2, 0, 1, contact, 2, own->innerElement, 3, 4, rate);
  chem().addSharedDecaySplitTerm(n0, n1, n2, 0, 1, contact, 2, own, 3, contact, rate);
  chem().addLocalBindingTerm(n0, n1, n2, 0, 1, 2, rate, 0);
  // The marks are needed only while the term is added: the zero factors are written then and
  // remain after the marks are removed.
  n0->held = n2->held = 1;
  chem().addBindingOwnInnerTerm(n0, n1, n2, 0, 1, 2, rate);  // both own factors 0
  n0->held = n2->held = 0;

  // 2 -> 4 without keeping concentrations: values halve, amounts stay.
  const double amountBefore = own->getMoleculeComplexConc(net.receptor) * own->area;
  // previousArea must hold the old value, because the concentrations are scaled by previous over
  // current area: 8e-9 * 2e-12 / 4e-12 = 4e-9.
  own->previousArea = A;
  own->area = 2 * A;
  chem().updateGeometryFactors(false);
  EXPECT_DOUBLE_EQ(own->getMoleculeComplexConc(net.receptor), 4e-9);
  EXPECT_DOUBLE_EQ(own->getMoleculeComplexConc(net.receptor) * own->area, amountBefore);

  const double a2 = 2 * A;
  // Factors that contain the own area follow it: A / A_c goes from 0.5 to 1 and the release factor
  // from 2000 to 4000.
  const Term& release = last(K::SharedDecayInnerShared);
  EXPECT_DOUBLE_EQ(release.factor[1], a2 / Ac);
  EXPECT_DOUBLE_EQ(release.factor[2], a2 / (Vin * 1000));
  EXPECT_DOUBLE_EQ(release.factor[4], a2 / Ac);
  EXPECT_DOUBLE_EQ(last(K::SharedDecayOwnContact).factor[2], 1.0) << "A / A on the own element";
  EXPECT_DOUBLE_EQ(last(K::SharedDecayOwnContact).factor[3], a2 / Ac);
  EXPECT_DOUBLE_EQ(last(K::LocalBinding).factor[0], kMembrane) << "k does not follow the area";
  const Term& uptake = last(K::BindingOwnInner);
  // The update must leave a zero factor alone. Recomputing it as litres over area would set the
  // held species moving again.
  EXPECT_DOUBLE_EQ(uptake.factor[0], 0.0) << "a held participant stays 0";
  EXPECT_DOUBLE_EQ(uptake.factor[2], 0.0);
  // The scaled rate cannot be derived from the own factors, which are both 0, so it has to come
  // from the geometry: 2 * 4000 = 8000.
  EXPECT_DOUBLE_EQ(uptake.scaledRate, rate * a2 / (Vin * 1000)) << "recomputed even with both own factors 0";

  // Kept: nothing rescales.
  own->previousArea = own->area;
  // With the concentration kept, the amount grows with the area: four times the area holds four
  // times as much.
  own->area = 8 * A;
  chem().updateGeometryFactors(true);
  EXPECT_DOUBLE_EQ(own->getMoleculeComplexConc(net.receptor), 4e-9);
}

TEST_F(MembraneTermsTest, ChangedValueMarksTheChemistryAndADegenerateComplexChangesNothing) {
  own->setMoleculeComplexConc(net.receptor, 1e-9);
  // The first set call already marked the chemistry, so the mark is cleared to see the effect of
  // the second.
  chem().dirty = false;
  own->setMoleculeComplexConc(net.receptor, 2e-9);
  EXPECT_TRUE(chem().dirty) << "the next step must take the new value";
  chem().dirty = false;
  own->addMoleculeComplexConc(net.receptor, 1e-9);
  EXPECT_TRUE(chem().dirty);
  EXPECT_DOUBLE_EQ(own->getMoleculeComplexConc(net.receptor), 3e-9);

  SpeciesNode* dimer = node(net.dimer);
  // Two arrangements of the dimer, both on E and one across the contact, make it degenerate.
  const int first = chem().findOrAddRow(dimer, {own->id, own->id});
  const int second = chem().findOrAddRow(dimer, {own->id, contact->id});
  // Different values in the two slots, so that a write to either of them would show.
  chem().concentrations[static_cast<std::size_t>(first)] = 1.0;
  chem().concentrations[static_cast<std::size_t>(second)] = 2.0;
  chem().dirty = false;
  const std::vector<double> before = chem().concentrations;
  tes::test::DiagnosticCapture said;
  // Refusing a degenerate complex is reported as a message but not as a failure, so the caller
  // goes on. A missing outer element, in contrast, returns a failure.
  EXPECT_FALSE(SetMolComplexConc(&chem(), net.dimer, 5.0).has_value());
  EXPECT_EQ(said.lines(), QStringList{"Error in AddMolComplexConc: cannot add concentration to degenerate complex."});
  // Compares the whole array, so the receptor's slot is covered as well.
  EXPECT_EQ(chem().concentrations, before);
  EXPECT_FALSE(chem().dirty);
}

TEST_F(MembraneTermsTest, RowTranslationExchangesThePairOnlyThroughEquivalentMolecules) {
  const MoleculeComplex& tt = *net.dimer;
  // The exchange below depends on the two T being equivalent, so this is checked first.
  ASSERT_EQ(tt.tieCounts[0], 1);
  // The dimer with one T on each membrane: exchanging the elements is a
  // rearrangement of its two equivalent molecules.
  auto swapped = chem().translatePositionRow(net.dimer, {own->id, contact->id}, contact->chemistry());
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(*swapped, (std::vector<int>{contact->id, own->id}));
  // Both on the own membrane: no rearrangement puts one on the contact.
  EXPECT_EQ(chem().translatePositionRow(net.dimer, {own->id, own->id}, contact->chemistry()), nullptr);
  // T and L are not equivalent: no candidate at all.
  EXPECT_EQ(chem().translatePositionRow(net.receptorLigand, {own->id, own->outerElement->id}, contact->chemistry()),
            nullptr);

  // Rows (X, Z) and (W, Y) of TL, probe (X, Y): no row qualifies.
  SpeciesNode* tl = node(net.receptorLigand);
  // With X = 1, Z = 3, W = 2 and Y = 4 the probe is (1, 4). Each of its codes occurs in the right
  // column, but in different rows, and a match must come from a single row.
  chem().findOrAddRow(tl, {1, 3});
  chem().findOrAddRow(tl, {2, 4});
  const MembraneInstance& instance = chem().instances[static_cast<std::size_t>(chem().findInstance(tl))];
  EXPECT_EQ(chem().findPositionRow(instance, {1, 4}, false), -1);
  // The counterpart: (2, 4) is stored as a whole and is found as row 1.
  EXPECT_EQ(chem().findPositionRow(instance, {2, 4}, false), 1);
}

TEST_F(MembraneTermsTest, ContactFormOfOwnInstanceTranslatesTheContactCodes) {
  // A second contact pair beside the first: E2 in cube (0,1,0), C2 in (1,1,0).
  Cube* c01 = grid->addCube(0, 1, 0);
  Cube* c11 = grid->addCube(1, 1, 0);
  grid->addFace(c01, 0);
  MembraneElement* own2 = grid->addMembrane(c01, 0);
  MembraneElement* contact2 = grid->addMembrane(c11, 1);
  SpeciesNode* dimer = node(net.dimer);
  // The source row names own and contact. Copied unchanged to the second pair, it would still
  // point at the first one.
  chem().findOrAddRow(dimer, {own->id, contact->id});
  const int instance = chem().findInstance(dimer);

  MembraneChemistry& target = *own2->chemistry();
  // Copies row 0 of the source instance into the target. The own code becomes the target's
  // element, and the last two arguments say which contact code is replaced by which.
  const int slot = createOwnInstanceOf(target, chem(), instance, 0, contact, contact2);
  const MembraneInstance& made = target.instances[static_cast<std::size_t>(target.findInstance(dimer))];
  ASSERT_EQ(made.rowCount(), 1);
  EXPECT_EQ(made.positionRows[0], (std::vector<int>{own2->id, contact2->id}));
  // A repeated call has to return the same slot, otherwise the target would collect duplicate
  // rows.
  EXPECT_EQ(createOwnInstanceOf(target, chem(), instance, 0, contact, contact2), slot) << "found, not made again";
}

TEST_F(MembraneTermsTest, OwnRowOfANeighbourWithOuterElementOnAnElementWithoutOne) {
  SpeciesNode* tl = node(net.receptorLigand);
  // A receptor on E with its ligand in the layer, so the second code refers to the outer volume.
  chem().findOrAddRow(tl, {own->id, own->outerElement->id});
  MembraneElement* border = grid->addMembrane(grid->cubeAt(1, 0, 0), 0);
  border->outerElement = nullptr;
  tes::test::DiagnosticCapture said;
  // Called without contact elements, as the row has no contact code to translate. The missing
  // outer element is reported, but the row is made all the same and its slot 0 is returned.
  const int slot = createOwnInstanceOf(*border->chemistry(), chem(), chem().findInstance(tl), 0);
  EXPECT_EQ(said.lines(), QStringList{"error in createOwnInstanceOf...: no outer found while neighbor does have outer."});
  EXPECT_EQ(slot, 0);
  // The test says nothing about the code of the ligand, which has no outer element to refer to.
  EXPECT_EQ(border->chemistry()->instances[0].positionRows[0][0], border->id) << "the own code is translated";
}

using MembraneTermsDeathTest = MembraneTermsTest;

// The suite name ends in DeathTest, so GoogleTest runs it ahead of the ordinary suites.
// EXPECT_EXIT runs the fatal exit in a child process and checks its exit code and error output, so
// the test process itself carries on.
TEST_F(MembraneTermsDeathTest, OuterComplexOnABorderElementEndsTheProgramThroughTheFatalHook) {
  // An element on the border of the grid keeps no outer volume element.
  own->outerElement = nullptr;
  tes::test::DiagnosticCapture said;
  const std::optional<ChemistryFailure> failure = SetMolComplexConc(&chem(), net.receptorLigand, 1e-9);
  EXPECT_EQ(said.lines(),
            QStringList{"Cannot create instance with extracellular component for membrane element without outer."});
  // Fatal, because the failure is dereferenced here and again inside the child process.
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->exitCode, 1);
  // The refusal comes before a row is added, so the chemistry is as empty as it was.
  EXPECT_EQ(chem().concentrationCount(), 0) << "no row was made";
  // The program's start-up hands the failure to the fatal hook.
  EXPECT_EXIT(tes::fatalExit(failure->message, failure->exitCode), testing::ExitedWithCode(1),
              "Cannot create instance with extracellular component for membrane element without outer\\.");
}

}  // namespace
}  // namespace Tessura
