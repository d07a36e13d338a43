// The complex pool looks species up by a key that only sees each molecule's
// own surroundings; two different species may share it and must stay apart.

#include "modeldb/network/complex_pool.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/network/complex_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace tes::test;
using namespace ModelCode;

// A chain of four P (component "p" with state "s", sites "h" and "t"), each
// tail bound to the next head, with the given values of s along the chain.
class SharedKeyChains : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    p = b.molecule("mol-01", "P", 1.0, 0, FreelyDiffusing);
    b.component("mol-01", "mcp-01", "p", LocationNotStated, {"s"});
    b.site("mcp-01", "bst-01", "h");
    b.site("mcp-01", "bst-02", "t");
    numberMoleculeTypes({p});
  }

  std::unique_ptr<MoleculeComplex> chain(const std::vector<int>& values) {
    std::unique_ptr<MoleculeComplex> c =
        buildComplex({p, p, p, p}, {{{0, 0, 1}, {1, 0, 0}}, {{1, 0, 1}, {2, 0, 0}}, {{2, 0, 1}, {3, 0, 0}}});
    for (int m = 0; m < 4; ++m) c->states[m][0].values[0] = values[static_cast<std::size_t>(m)];
    c->canonicalise();
    return c;
  }

  TesModel model;
  ModelMol* p = nullptr;
};

TEST_F(SharedKeyChains, DifferentSpeciesWithOneKeyAreBothKept) {
  // The middle molecules swap their states: every molecule sees the same
  // neighbourhood, so the keys agree, yet the species differ.
  std::unique_ptr<MoleculeComplex> first = chain({StateOn, StateOn, StateOff, StateOff});
  std::unique_ptr<MoleculeComplex> second = chain({StateOn, StateOff, StateOn, StateOff});
  ASSERT_EQ(first->speciesKey(), second->speciesKey());
  ASSERT_FALSE(MoleculeComplex::isSame(*first, *second));
  const std::unique_ptr<MoleculeComplex> secondCopy = std::make_unique<MoleculeComplex>(*second);

  ComplexPool pool(nullptr, 4);
  MoleculeComplex* firstKept = pool.add(first);
  ASSERT_TRUE(firstKept);
  EXPECT_FALSE(first);  // taken by the pool
  MoleculeComplex* secondKept = pool.add(second);
  ASSERT_TRUE(secondKept);
  EXPECT_FALSE(second);
  EXPECT_NE(secondKept, firstKept);
  EXPECT_EQ(pool.allSpecies.top(), 2);
  EXPECT_EQ(pool.classList(4).top(), 2);

  // Each is found as itself.
  EXPECT_EQ(pool.find(*secondCopy), secondKept);
  std::unique_ptr<MoleculeComplex> again = chain({StateOn, StateOn, StateOff, StateOff});
  EXPECT_EQ(pool.add(again), firstKept);
  EXPECT_TRUE(again);  // an equal species exists: the caller keeps its complex
  EXPECT_EQ(pool.allSpecies.top(), 2);
}

}  // namespace
