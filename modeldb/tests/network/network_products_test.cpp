// Products of binding, ring closure and bond breaking: molecule maps,
// location codes, membrane flags, states and diffusion.

#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/model/model_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tes::test;
using namespace ModelCode;

// R: outer-face receptor ("ext" Outside-membrane, sites "l" and "l2", state "act").
// T: spans the membrane ("ext" with site "x", "cyt" Inside-membrane).
// L: soluble ligand (sites "r" and "r2", state "p"). X: ring former (sites "a", "b").
class ProductTest : public ::testing::Test {
 protected:
  // The tests call MoleculeComplex directly and create no network, so the fixture sets up by hand
  // what they need on the molecule types.
  void SetUp() override {
    ModelBuilder b(model);
    r = b.molecule("mol-1", "R", 0.1, 1, MembraneAssociated);
    t = b.molecule("mol-2", "T", 0.1, 1, MembraneAssociated);
    l = b.molecule("mol-3", "L", 1.0, 0, FreelyDiffusing);
    x = b.molecule("mol-4", "X", 1.0, 0, FreelyDiffusing);
    b.component("mol-1", "mcp-1", "ext", LocationOutsideMembrane, {"act"});
    b.site("mcp-1", "bst-1", "l");
    b.site("mcp-1", "bst-2", "l2");
    b.component("mol-2", "mcp-2", "ext", LocationOutsideMembrane);
    b.site("mcp-2", "bst-3", "x");
    b.component("mol-2", "mcp-3", "cyt", LocationInsideMembrane);
    b.component("mol-3", "mcp-4", "b", LocationNotStated, {"p"});
    b.site("mcp-4", "bst-4", "r");
    b.site("mcp-4", "bst-5", "r2");
    b.component("mol-4", "mcp-5", "x", LocationNotStated);
    b.site("mcp-5", "bst-6", "a");
    b.site("mcp-5", "bst-7", "b");
    // The result alias numbers R as molecule 0 and L as molecule 1; map1 and map2 below rely on
    // this order.
    b.complex("cpx-1", "RL", {"mol-1", "mol-3"});
    b.bond("cpx-1", {0, 0, 0}, {1, 0, 0});
    resultAlias = b.alias("cpa-1", "RL", "cpx-1");
    // "act" left "dont care", "p" on.
    b.aliasStates("cpa-1", 1, 0, {StateOn});
    // Gives the four types distinct indices 0 to 3. The flags follow the components: R has one
    // outside the membrane only, T one on each side, and L and X have none tied to a side.
    int index = 0;
    for (ModelMol* type : {r, t, l, x}) type->netIndex = index++;
    r->outsideFlag = true;
    t->outsideFlag = t->bothSidesFlag = true;
  }

  // Builds a free, one-molecule complex with all its states at one value. The molecule must be
  // shaped first, because the states, the location rule and the diffusion coefficient are worked
  // out from it.
  std::unique_ptr<MoleculeComplex> single(ModelMol* type, int stateValue = StateOff) {
    auto c = std::make_unique<MoleculeComplex>(1);
    c->shapeMolecule(0, type);
    for (auto& component : c->states[0])
      for (int& value : component.values) value = stateValue;
    c->applyLocationRule();
    c->diffusionCoefficient = MoleculeComplex::diffusionFromMolecules(c->molecules);
    return c;
  }

  TesModel model;
  ModelMol* r = nullptr;
  ModelMol* t = nullptr;
  ModelMol* l = nullptr;
  ModelMol* x = nullptr;
  ModelCpa* resultAlias = nullptr;
  // Reactant molecule 0 to result molecule: R stays 0, L becomes 1.
  const int map1[1] = {0};
  const int map2[1] = {1};
};

// The two reactants start with opposite state values, so the product shows which values came from
// the reactant and which from the result alias.
TEST_F(ProductTest, BindingMergesResultStatesAndPlacesAnOuterReceptorOutside) {
  auto receptor = single(r, StateOn);
  auto ligand = single(l, StateOff);
  EXPECT_EQ(receptor->locations[0], ComplexLocation::OuterFace);
  std::vector<int> positionsA;
  std::vector<int> positionsB;
  auto product = MoleculeComplex::bindingProduct(*receptor, *ligand, resultAlias, map1, map2, {0}, {0},
                                                 BondEnd{0, 0, 0}, BondEnd{0, 0, 0}, &positionsA, &positionsB);
  ASSERT_EQ(product->nMol, 2);
  EXPECT_EQ(product->state, MoleculeComplex::BindingProduct);
  // The product may order its molecules differently from the reactants, so the checks go through
  // the reported positions instead of assuming 0 and 1.
  const int pr = positionsA[0];
  const int pl = positionsB[0];
  EXPECT_EQ(product->molecules[pr], r);
  EXPECT_EQ(product->molecules[pl], l);
  // A BondEnd is written site, component, molecule, while the bonds table is indexed molecule,
  // component, site.
  EXPECT_EQ(product->bonds[pr][0][0], (BondEnd{0, 0, pl}));
  // A "dont care" of the result keeps the reactant's value; a specified one overrides it.
  EXPECT_EQ(product->states[pr][0].values, std::vector<int>{StateOn});
  EXPECT_EQ(product->states[pl][0].values, std::vector<int>{StateOn});
  // An outside-only receptor in a product of two complexes is "outside" (4), as is its ligand.
  EXPECT_EQ(product->locations[pr], ComplexLocation::Outside);
  EXPECT_EQ(product->locations[pl], ComplexLocation::Outside);
  // R has a component on the outer side only, so the product lies at the outer membrane without
  // crossing it.
  EXPECT_TRUE(product->outerMembrane);
  EXPECT_FALSE(product->transMembrane);

  // Closing a second bond inside the complex keeps the receptor on the outer face (1).
  std::vector<int> positions;
  // The second bond joins "l2" to "r2", both site 1 of component 0. The call reorders once more,
  // so positions leads from the old product's numbering to the ring's.
  auto ring = MoleculeComplex::intraBindingProduct(*product, resultAlias, map1, map2, {-1, -1}, {-1, -1},
                                                   BondEnd{1, 0, pr}, BondEnd{1, 0, pl}, &positions);
  EXPECT_EQ(ring->state, MoleculeComplex::IntraBindingProduct);
  EXPECT_EQ(ring->locations[positions[pr]], ComplexLocation::OuterFace);
  EXPECT_EQ(ring->bonds[positions[pr]][0][1], (BondEnd{1, 0, positions[pl]}));
}

// Uses two ligands joined from "r" to "r2". plainBindingProduct takes no result alias, so the
// model needs none for this pair.
TEST_F(ProductTest, DiffusionOfABindingProductCombinesByCubeRoot) {
  auto a = single(l);
  auto b = single(l);
  std::vector<int> pa;
  std::vector<int> pb;
  a->diffusionCoefficient = b->diffusionCoefficient = 2.0;
  auto mobile = MoleculeComplex::plainBindingProduct(*a, *b, BondEnd{0, 0, 0}, BondEnd{1, 0, 0}, &pa, &pb);
  // Inverse cubes add up: 1/8 + 1/8 = 0.25, whose cube root is about 0.63, giving about 1.5874, or
  // 0.7937 of the reactants' 2.0. The exponent is 0.33333 and not 1/3; the two results differ by
  // far more than the tolerance of 1e-12, so this line fixes the exact constant.
  EXPECT_NEAR(mobile->diffusionCoefficient, 1.0 / std::pow(2.0 / 8.0, 0.33333), 1e-12);
  EXPECT_NEAR(mobile->diffusionCoefficient / 2.0, 0.7937, 1e-3);
  // With both coefficients at zero the inverse cubes are not finite, and the product is expected
  // to be exactly 0.
  a->diffusionCoefficient = 0.0;
  b->diffusionCoefficient = 0.0;
  auto immobile = MoleculeComplex::plainBindingProduct(*a, *b, BondEnd{0, 0, 0}, BondEnd{1, 0, 0}, &pa, &pb);
  EXPECT_EQ(immobile->diffusionCoefficient, 0.0);
}

TEST_F(ProductTest, BreakingTheOnlyBondOfADimerGivesTwoMonomers) {
  auto receptor = single(t);
  auto ligand = single(l);
  std::vector<int> pa;
  std::vector<int> pb;
  auto dimer = MoleculeComplex::plainBindingProduct(*receptor, *ligand, BondEnd{0, 0, 0}, BondEnd{0, 0, 0}, &pa, &pb);
  const int ligandAt = pb[0];
  // The ligand has no location of its own; it takes Outside from being bound to the outer
  // component of T.
  EXPECT_EQ(dimer->locations[ligandAt], ComplexLocation::Outside);

  // The arguments are molecule, component and site of one end of the bond. Product 1 keeps the
  // molecule named here, product 2 the partner.
  const MoleculeComplex::Dissociation split = dimer->dissociate(pa[0], 0, 0);
  ASSERT_TRUE(split.product1 && split.product2);
  // The maps lead from a product's molecule back to the reactant's. Both products have one
  // molecule, so the broken ends are at position 0 in each, whatever their places in the dimer.
  EXPECT_EQ(split.map1, std::vector<int>{pa[0]});
  EXPECT_EQ(split.map2, std::vector<int>{ligandAt});
  EXPECT_EQ(split.brokenBond.productPosition1, 0);
  EXPECT_EQ(split.brokenBond.productPosition2, 0);
  EXPECT_EQ(split.brokenBond.reactantMolecule1, pa[0]);
  EXPECT_EQ(split.brokenBond.reactantMolecule2, ligandAt);
  EXPECT_EQ(split.product1->state, MoleculeComplex::New);
  // The receptor spans the membrane; the freed ligand is placed nowhere.
  EXPECT_EQ(split.product1->locations[0], ComplexLocation::Spanning);
  EXPECT_TRUE(split.product1->transMembrane);
  EXPECT_EQ(split.product2->locations[0], ComplexLocation::NotPlaced);
  EXPECT_FALSE(split.product2->outerMembrane || split.product2->transMembrane || split.product2->innerMembrane);
  EXPECT_FALSE(split.product2->isBound(0, 0, 0));
  // The reactant is unchanged.
  EXPECT_TRUE(dimer->isBound(pa[0], 0, 0));
}

TEST_F(ProductTest, BreakingABondOfARingGivesOneProduct) {
  auto ring = std::make_unique<MoleculeComplex>(3);
  for (int m = 0; m < 3; ++m) ring->shapeMolecule(m, x);
  // Site "a" of each molecule goes to "b" of the next: 0 to 1, 1 to 2 and 2 to 0. All three are
  // shaped beforehand, since a bond refers to a later molecule as well.
  for (int m = 0; m < 3; ++m) ring->bind(m, 0, 0, (m + 1) % 3, 0, 1);
  // Equal locations keep the comparison below valid however the molecules are reordered.
  ring->locations = {ComplexLocation::InnerSide, ComplexLocation::InnerSide, ComplexLocation::InnerSide};
  ring->canonicalise();
  // Read only after canonicalise, which may renumber the molecules, and before the bond is broken.
  const BondEnd partner = ring->bonds[0][0][0];

  const MoleculeComplex::Dissociation split = ring->dissociate(0, 0, 0);
  // The other two bonds still hold the three molecules together, so there is no second product and
  // its map is empty.
  ASSERT_TRUE(split.product1);
  EXPECT_FALSE(split.product2);
  EXPECT_TRUE(split.map2.empty());
  EXPECT_EQ(split.product1->state, MoleculeComplex::Copy);
  EXPECT_EQ(split.product1->nMol, 3);
  // The opened ring is a copy that keeps its locations, whereas the halves of the split dimer are
  // placed anew.
  EXPECT_EQ(split.product1->locations, ring->locations);
  // The product may be renumbered, so both broken ends are traced back through map1 to molecule 0
  // and its former partner.
  EXPECT_EQ(split.map1[split.brokenBond.productPosition1], 0);
  EXPECT_EQ(split.map1[split.brokenBond.productPosition2], partner.molecule);
  EXPECT_FALSE(split.product1->isBound(split.brokenBond.productPosition1, 0, 0));
}

}  // namespace
