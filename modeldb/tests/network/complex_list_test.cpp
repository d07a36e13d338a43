/*
 * Checks a list of complex pointers: order after removal, search by species and destruction on
 * request. The first two tests keep ownership of their complexes, so the list may only drop those
 * pointers, while the last hands ownership over and needs releaseAll. The searches run on
 * canonicalised dimers.
 */
#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/tests/network/complex_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace tes::test;
using namespace ModelCode;
using Items = std::vector<MoleculeComplex*>;

class ComplexListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelBuilder b(model);
    a = b.molecule("mol-1", "A", 1.0, 0, FreelyDiffusing);
    b.component("mol-1", "mcp-1", "c", LocationNotStated, {"p"});
    b.site("mcp-1", "bst-1", "s");
    numberMoleculeTypes({a});
  }

  // The values are given in building order; canonicalising may swap the molecules, which lets (1,
  // 2) and (2, 1) compare as one species.
  std::unique_ptr<MoleculeComplex> dimer(int p0, int p1) {
    auto c = buildComplex({a, a}, {{{0, 0, 0}, {1, 0, 0}}});
    c->states[0][0].values = {p0};
    c->states[1][0].values = {p1};
    c->canonicalise();
    return c;
  }

  TesModel model;
  ModelMol* a = nullptr;
};

TEST_F(ComplexListTest, RemovalMovesTheLastEntryIntoThePlace) {
  MoleculeComplex x(1), y(1), z(1), absent(1);
  // The argument does not cap the list: three entries go in and are expected back.
  ComplexList list(1);
  list.push(&x);
  list.push(&y);
  list.push(&z);
  EXPECT_EQ(list.items(), (Items{&x, &y, &z}));
  list.remove(&absent);
  EXPECT_EQ(list.items(), (Items{&x, &y, &z}));
  // The last entry, z, fills place 0, so the order becomes z, y and not y, z.
  list.remove(&x);
  EXPECT_EQ(list.items(), (Items{&z, &y}));
  list.remove(&y);
  EXPECT_EQ(list.items(), (Items{&z}));
  EXPECT_TRUE(list.contains(&z));
  EXPECT_FALSE(list.contains(&x));
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST_F(ComplexListTest, FindsTheEarliestEqualComplexOrAppends) {
  auto onOff = dimer(1, 2);
  auto offOn = dimer(2, 1);  // the same species as onOff
  auto onOn = dimer(1, 1);
  ComplexList list(20);
  list.push(onOn.get());
  list.push(onOff.get());
  list.push(offOn.get());

  auto probe = dimer(2, 1);
  // Entries 1 and 2 both equal the probe; the lower index wins.
  EXPECT_EQ(list.findEqual(*probe), onOff.get());
  EXPECT_EQ(MoleculeComplex::lastMatch().size(), 2u);

  // Starts as true so that the check below proves the call wrote false.
  bool appended = true;
  EXPECT_EQ(list.findOrAppend(probe.get(), &appended), onOff.get());
  EXPECT_FALSE(appended);
  EXPECT_EQ(list.top(), 3);

  auto offOff = dimer(2, 2);
  EXPECT_EQ(list.findEqual(*offOff), nullptr);
  EXPECT_EQ(list.findOrAppend(offOff.get(), &appended), offOff.get());
  EXPECT_TRUE(appended);
  EXPECT_EQ(list.items().back(), offOff.get());
}

TEST_F(ComplexListTest, ReleaseAllDestroysTheComplexes) {
  ComplexList list(2);
  list.push(dimer(1, 1).release());
  list.push(dimer(1, 2).release());
  list.releaseAll();  // the sanitizer build reports a leak otherwise
  EXPECT_EQ(list.top(), 0);
}

}  // namespace
