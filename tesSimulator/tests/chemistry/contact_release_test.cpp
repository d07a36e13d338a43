// Shared complexes of a contact pair come apart when the contact ends: the
// amounts go to the one-sided products, the shared rows leave both sides.

#include "modeldb/network/reaction_records.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace Tessura {
namespace {

constexpr double A = 2e-12, Ac = 4e-12;

class ContactReleaseTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    own = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
    contact = grid->addMembrane(grid->cubeAt(1, 0, 0), 1);
    own->area = A;
    contact->area = Ac;
    ASSERT_TRUE(own->hasContactPartner(contact));
    T = node(net.receptor);
    TT = node(net.dimer);
  }
  SpeciesNode* node(MoleculeComplex* complex) {
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, true);
    return grid->odeSystem()->speciesNode(complex);
  }
  MembraneChemistry& mine() { return *own->chemistry(); }
  MembraneChemistry& theirs() { return *contact->chemistry(); }
  // Slot of a row given by its codes, -1 when absent.
  static int slot(const MembraneChemistry& c, SpeciesNode* n, const std::vector<int>& codes) {
    const int i = c.findInstance(n);
    if (i < 0) return -1;
    const int r = c.findPositionRow(c.instances[i], codes, true);
    return r < 0 ? -1 : c.instances[i].concIndex[r];
  }
  double at(const MembraneChemistry& c, SpeciesNode* n, const std::vector<int>& codes) {
    const int s = slot(c, n, codes);
    return s < 0 ? 0.0 : c.concentrations[s];
  }
  void setShared(double here, double there) {
    mine().concentrations[mine().findOrAddRow(TT, {own->id, contact->id})] = here;
    theirs().concentrations[theirs().findOrAddRow(TT, {own->id, contact->id})] = there;
  }
  void buildPair() {
    for (int round = 0; round < 10; ++round) {
      mine().dirty = theirs().dirty = false;
      mine().buildReactionTerms();
      theirs().buildReactionTerms();
      if (!mine().dirty && !theirs().dirty) return;
    }
    FAIL() << "the pair did not settle";
  }
  // Molecules of T over the pair (mol): each side's amounts, a shared row
  // held half on each side.
  double receptorAmount() {
    double total = 0.0;
    for (MembraneElement* e : {own, contact}) {
      const MembraneChemistry& c = *e->chemistry();
      for (const MembraneInstance& instance : c.instances)
        for (int r = 0; r < instance.rowCount(); ++r) {
          const std::vector<int>& codes = instance.positionRows[r];
          const bool shared = std::count(codes.begin(), codes.end(), own->id) > 0 &&
                              std::count(codes.begin(), codes.end(), contact->id) > 0;
          total += (shared ? 0.5 : 1.0) * instance.node->complex->countMol("T") * c.concentrations[instance.concIndex[r]] *
                   e->area;
        }
    }
    return total;
  }
  bool hasSharedRow(const MembraneChemistry& c) {
    for (const MembraneInstance& instance : c.instances)
      for (const std::vector<int>& codes : instance.positionRows)
        if (std::count(codes.begin(), codes.end(), own->id) > 0 && std::count(codes.begin(), codes.end(), contact->id) > 0)
          return true;
    return false;
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* own = nullptr;
  MembraneElement* contact = nullptr;
  SpeciesNode* T = nullptr;
  SpeciesNode* TT = nullptr;
};

TEST_F(ContactReleaseTest, SharedDimerGoesToItsOneSidedHalvesAndTheSplitIsStoredForReuse) {
  setShared(6e-9, 5e-9);
  buildPair();
  mine().concentrations[slot(mine(), T, {own->id})] = 1e-9;
  const double before = receptorAmount();
  ASSERT_GT(mine().terms(TermKindId::SharedDecayOwnContact).count(), 0);
  const int termsBefore = mine().termCount;

  mine().releaseContactInstances(&theirs());
  // One dissociation channel: T here gains the shared row's value here, T there the one there.
  EXPECT_DOUBLE_EQ(at(mine(), T, {own->id}), 1e-9 + 6e-9);
  EXPECT_DOUBLE_EQ(at(theirs(), T, {contact->id}), 5e-9);
  EXPECT_FALSE(hasSharedRow(mine()));
  EXPECT_FALSE(hasSharedRow(theirs()));
  EXPECT_NEAR(receptorAmount(), before, 1e-12 * before);
  for (MembraneChemistry* side : {&mine(), &theirs()}) {
    for (TermKindId id : {TermKindId::SharedDecayOwnContact, TermKindId::BindingOwnContact, TermKindId::SharedTransform})
      EXPECT_EQ(side->terms(id).count(), 0);
  }
  EXPECT_EQ(mine().termCount, termsBefore);
  // The local dimer row of TT stays, so the instance stays where the node says.
  ASSERT_GE(slot(mine(), TT, {own->id, own->id}), 0);
  EXPECT_EQ(TT->localIndexAt(own->slot), mine().findInstance(TT));

  ASSERT_EQ(TT->releaseTemplates.size(), 1u);
  const ReleaseTemplate& stored = TT->releaseTemplates[0];
  EXPECT_EQ(stored.codes, (std::vector<int>{1, 3}));
  ASSERT_EQ(stored.pieceCount(), 2);
  EXPECT_EQ(stored.pieces[0].node, T);
  EXPECT_EQ(stored.pieces[0].codes, (std::vector<int>{1}));
  EXPECT_EQ(stored.pieces[1].codes, (std::vector<int>{3}));
  EXPECT_EQ(stored.divisors, (std::vector<double>{1.0, 1.0}));

  // Released again from the other side, without any term: the stored split
  // is read mirrored and puts each half on its own side again.
  setShared(2e-9, 3e-9);
  const double again = receptorAmount();
  theirs().releaseContactInstances(&mine());
  EXPECT_DOUBLE_EQ(at(mine(), T, {own->id}), 1e-9 + 6e-9 + 2e-9);
  EXPECT_DOUBLE_EQ(at(theirs(), T, {contact->id}), 5e-9 + 3e-9);
  EXPECT_NEAR(receptorAmount(), again, 1e-12 * again);
  EXPECT_FALSE(hasSharedRow(mine()));
  EXPECT_FALSE(hasSharedRow(theirs()));
  EXPECT_EQ(TT->releaseTemplates.size(), 1u);
}

TEST_F(ContactReleaseTest, TwoChannelsShareTheAmountEvenly) {
  setShared(8e-9, 4e-9);
  buildPair();
  // A second dissociation channel, into the local dimer rows of each side.
  TermList& list = mine().terms(TermKindId::SharedDecayOwnContact);
  ASSERT_EQ(list.count(), 1);
  Term second = list[0];
  second.index[2] = slot(mine(), TT, {own->id, own->id});
  second.index[3] = theirs().findOrAddRow(TT, {contact->id, contact->id});
  list.append(second);

  mine().releaseContactInstances(&theirs());
  EXPECT_DOUBLE_EQ(at(mine(), T, {own->id}), 4e-9);
  EXPECT_DOUBLE_EQ(at(theirs(), T, {contact->id}), 2e-9);
  EXPECT_DOUBLE_EQ(at(mine(), TT, {own->id, own->id}), 4e-9);
  EXPECT_DOUBLE_EQ(at(theirs(), TT, {contact->id, contact->id}), 2e-9);
  EXPECT_EQ(TT->releaseTemplates.at(0).divisors, (std::vector<double>{2, 2, 2, 2}));
}

TEST_F(ContactReleaseTest, WithoutChannelsTheSharedRowsGoAndTheLastInstanceMovesUp) {
  // No terms: TT (instance 0 on each side, shared only) is dropped with its amount.
  setShared(6e-9, 5e-9);
  mine().concentrations[mine().findOrAddRow(T, {own->id})] = 1e-9;
  ASSERT_EQ(mine().findInstance(TT), 0);
  mine().releaseContactInstances(&theirs());
  EXPECT_EQ(mine().findInstance(TT), -1);
  EXPECT_EQ(TT->localIndexAt(own->slot), -1);
  EXPECT_EQ(TT->localIndexAt(contact->slot), -1);
  EXPECT_TRUE(theirs().instances.empty());
  ASSERT_EQ(mine().instances.size(), 1u);
  EXPECT_EQ(T->localIndexAt(own->slot), 0);
  EXPECT_DOUBLE_EQ(mine().getMoleculeComplexConc(net.receptor), 1e-9);
  EXPECT_DOUBLE_EQ(mine().getMoleculeComplexConc(net.dimer), 0.0);

  // A shared row whose species has no instance on the contact side goes too.
  mine().concentrations[mine().findOrAddRow(TT, {own->id, contact->id})] = 2e-9;
  ASSERT_EQ(TT->localIndexAt(contact->slot), -1);
  mine().releaseContactInstances(&theirs());
  EXPECT_EQ(mine().findInstance(TT), -1);
  EXPECT_DOUBLE_EQ(mine().getMoleculeComplexConc(net.receptor), 1e-9);
}

TEST_F(ContactReleaseTest, ACycleOfSharedTransformationsEnds) {
  // A shared transformation leads from the row to its mirror and back.
  mine().concentrations[mine().findOrAddRow(TT, {own->id, contact->id})] = 6e-9;
  mine().concentrations[mine().findOrAddRow(T, {own->id})] = 0.0;
  theirs().concentrations[theirs().findOrAddRow(T, {contact->id})] = 0.0;
  const int a = slot(mine(), TT, {own->id, contact->id});
  const int b = mine().findOrAddRow(TT, {contact->id, own->id});
  const int bThere = theirs().findOrAddRow(TT, {contact->id, own->id});
  const int aThere = theirs().findOrAddRow(TT, {own->id, contact->id});
  theirs().concentrations[aThere] = 0.0;
  TransformSynth rule;
  mine().addTransformTerm(TT, TT, a, contact, aThere, b, bThere, 1.0, &rule);
  mine().addTransformTerm(TT, TT, b, contact, bThere, a, aThere, 1.0, &rule);
  // A dissociation of a into T on each side.
  mine().addSharedDecaySplitTerm(TT, T, T, a, aThere, contact, slot(mine(), T, {own->id}), own,
                                 slot(theirs(), T, {contact->id}), contact, 1.0);
  mine().releaseContactInstances(&theirs());
  EXPECT_FALSE(hasSharedRow(mine()));
  EXPECT_FALSE(hasSharedRow(theirs()));
  // Half of a's value goes by the dissociation; the half sent to b finds
  // only the way back to a and is not followed further.
  EXPECT_DOUBLE_EQ(at(mine(), T, {own->id}), 3e-9);
}

TEST_F(ContactReleaseTest, ALateralNeighbourLosesOnlyItsTermsOnReleasedRows) {
  MembraneElement* neighbour = grid->addMembrane(grid->cubeAt(1, 0, 0), 2);
  own->addLateralNeighbour(neighbour, 1e-6, 1e-6, 0, 0);
  setShared(6e-9, 5e-9);
  mine().concentrations[mine().findOrAddRow(T, {own->id})] = 1e-9;
  MembraneChemistry& beside = *neighbour->chemistry();
  const int there = beside.findOrAddRow(T, {neighbour->id});
  beside.addLateralDiffusionTerm(there, slot(mine(), TT, {own->id, contact->id}), &mine(), 1.0);
  beside.addLateralDiffusionTerm(there, slot(mine(), T, {own->id}), &mine(), 2.0);
  ASSERT_EQ(beside.termCount, 2);
  mine().releaseContactInstances(&theirs());
  const TermList& lateral = beside.terms(TermKindId::LateralDiffusion);
  ASSERT_EQ(lateral.count(), 1);
  EXPECT_EQ(lateral[0].index[1], slot(mine(), T, {own->id}));
  EXPECT_DOUBLE_EQ(lateral[0].rate, 2.0);
  EXPECT_EQ(beside.termCount, 1);
}

}  // namespace
}  // namespace Tessura
