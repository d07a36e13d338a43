// The chemistry reports compared with texts written out by hand for the
// receptor network (T binds L, Y and T; the complexes of two dissociate).

#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <memory>

namespace Tessura {
namespace {

class VolumeReportTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    cube = grid->cubeAt(0, 0, 0);
  }
  double bindingRate(MoleculeComplex* complex, MoleculeComplex* partner) {
    for (const auto& binding : complex->bindings)
      if (binding->partner == partner) return binding->rate;
    ADD_FAILURE() << "no such binding";
    return 0.0;
  }
  QString reactions() { return *std::unique_ptr<QString>(cube->chemistry()->reactionReport()); }
  QString pattern(const QString& name) {
    return *std::unique_ptr<QString>(cube->chemistry()->patternReport(name));
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  Cube* cube = nullptr;
};

const QString kVolumeHeading = "\n\n***********************\nComplexes and Reactions\n***********************";
const QString kRankHeading =
    "\n****************************************************************************************"
    "\nConcentration-ranked (from low to high) complexes matching the selected complex pattern:"
    "\n****************************************************************************************";

TEST_F(VolumeReportTest, ReactionsNameTheSortedPositionsOfTheirPartners) {
  // TL alone brings T, L and TT; the lines sort as L, TL, TT, T ('{' sorts
  // after the letters). T + L is listed under both with half the rate.
  cube->setMoleculeComplexConc(net.receptorLigand, 1.0);
  cube->chemistry()->buildReactionTerms();
  const QString l = "L{L<>/_:_:_  concentration: 0 mol per liter.}";
  const QString tl = "TL{T<><>/1:0:0/_:_:_ | L<>/0:0:0  concentration: 1 mol per liter.}";
  const QString tt = "TT{T<><>/1:0:0/_:_:_ | T<><>/0:0:0/_:_:_  concentration: 0 mol per liter.}";
  const QString t = "T{T<><>/_:_:_/_:_:_  concentration: 0 mol per liter.}";
  const QString expected = kVolumeHeading + "\n(0): " + l + "\nReactions:\nbinds to: (3) to form (1). Rate: 0.005" +
                           "\n(1): " + tl + "\nReactions:\ndecay into: (3) and (0). Rate: 0.1" + "\n(2): " + tt +
                           "\nReactions:\ndecay into: (3) and (3). Rate: 0.1" + "\n(3): " + t +
                           "\nReactions:\nbinds to: (0) to form (1). Rate: 0.005"
                           "\nbinds to: (3) to form (2). Rate: 0.01\n";
  EXPECT_EQ(reactions(), expected);
  EXPECT_DOUBLE_EQ(bindingRate(net.receptor, net.ligand), 0.01);

  // Without a pattern, or with one the network does not know: the reactions only.
  EXPECT_EQ(pattern(QString()), expected);
  EXPECT_EQ(pattern("nothing"), expected);
  // Y is in no instance here.
  EXPECT_EQ(pattern("Y"), expected);

  // T, TL, TT of the pattern "T" are present (TY is not): the two zeros
  // keep the order of the pattern list.
  EXPECT_EQ(pattern("T"), kRankHeading + "\n\n" + t + "(0 %)" + "\n\n" + tt + "(0 %)" + "\n\n" + tl + "(100 %)" +
                              expected);
}

TEST_F(VolumeReportTest, AllRankedConcentrationsZeroGiveNotANumber) {
  std::unique_ptr<QString> empty(cube->chemistry()->reactionReport());
  EXPECT_EQ(*empty, kVolumeHeading + "\n");
  cube->setMoleculeComplexConc(net.ligand, 0.0);
  const QString l = "L{L<>/_:_:_  concentration: 0 mol per liter.}";
  const QString reactionPart = kVolumeHeading + "\n(0): " + l + "\nReactions:\n";
  EXPECT_EQ(reactions(), reactionPart);
  EXPECT_EQ(pattern("L"), kRankHeading + "\n\n" + l + "(nan %)" + reactionPart);
}

TEST(MembraneReactionReportTest, RowsListTheirReactionsWithTheVolumePartnersNamed) {
  test::MembraneNetwork net;
  auto grid = test::rowOfCubes(2);
  grid->setReactionNetwork(net.network.get());
  MembraneElement* element = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);  // 1e-12 m^2
  // 1000 molecules of T per square micron; L outside and Y inside bring
  // TL, TY and (T with T) TT.
  element->setMoleculeComplexAmount(net.receptor, 1000.0);
  element->outerElement->setMoleculeComplexConc(net.ligand, 1e-6);
  element->innerElement->setMoleculeComplexConc(net.adaptor, 1e-6);
  element->chemistry()->buildReactionTerms();

  const QString tl = "TL{T<><>(on membrane)/1:0:0/_:_:_ | L<>(outer leaflet)/0:0:0}\nconcentration: 0 per square micron.";
  const QString tt = "TT{T<><>(on membrane)/1:0:0/_:_:_ | T<><>(on membrane)/0:0:0/_:_:_}"
                     "\nconcentration: 0 per square micron.";
  const QString ty = "TY{T<><>(on membrane)/_:_:_/1:0:0 | Y<>(inner leaflet)/0:1:0}\nconcentration: 0 per square micron.";
  const QString t = "T{T<><>(on membrane)/_:_:_/_:_:_}\nconcentration: 1000 per square micron.";
  // The rates shown are the rules' own: 0.01 for the bindings, 0.1 for the dissociations.
  const QString expected =
      "\n\n**********\nComplexes:\n**********\n(0): " + tl + "\n(1): " + tt + "\n(2): " + ty + "\n(3): " + t +
      "\n\n**********\nReactions:\n**********" + "\n(0): " + tl +
      "\n\ndecay into: (3) and outer complex: L{L<>}. Rate: 0.1" + "\n(1): " + tt +
      "\n\ndecay into: (3) and (3). Rate: 0.1" + "\n(2): " + ty +
      "\n\ndecay into: (3) and inner complex: Y{Y<>}. Rate: 0.1" + "\n(3): " + t +
      "\n\nbinds to: (3) to form (1). Rate: 0.01"
      "\nbinds to complex from inner volume: Y{Y<>} to form (2). Rate: 0.01"
      "\nbinds to complex from outer volume: L{L<>} to form (0). Rate: 0.01";
  EXPECT_EQ(*std::unique_ptr<QString>(element->chemistry()->reactionReport()), expected);
  EXPECT_EQ(*std::unique_ptr<QString>(element->chemistry()->patternReport("nothing")), expected);
  // The percentages use the stored values; the ties keep the pattern order (T, TL, TT, TY).
  EXPECT_EQ(*std::unique_ptr<QString>(element->chemistry()->patternReport("T")),
            kRankHeading + "\n\n" + tl + "(0 %)" + "\n\n" + tt + "(0 %)" + "\n\n" + ty + "(0 %)" + "\n\n" + t +
                "(100 %)" + expected);
}

TEST(MembraneReactionReportTest, SharedRowsShowTheContactPartnerAndTheWholeRate) {
  test::MembraneNetwork net;
  auto grid = test::rowOfCubes(2);
  grid->setReactionNetwork(net.network.get());
  MembraneElement* own = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
  MembraneElement* contact = grid->addMembrane(grid->cubeAt(1, 0, 0), 1);
  grid->odeSystem()->addSpeciesNode(net.dimer, true);
  SpeciesNode* dimer = grid->odeSystem()->speciesNode(net.dimer);
  own->chemistry()->findOrAddRow(dimer, {own->id, contact->id});
  contact->chemistry()->findOrAddRow(dimer, {own->id, contact->id});
  for (int round = 0; round < 10; ++round) {
    own->chemistry()->dirty = contact->chemistry()->dirty = false;
    own->chemistry()->buildReactionTerms();
    contact->chemistry()->buildReactionTerms();
    if (!own->chemistry()->dirty && !contact->chemistry()->dirty) break;
  }

  // "(on contact membrane)" sorts before "(on membrane)".
  const QString shared = "TT{T<><>(on membrane)/1:0:0/_:_:_ | T<><>(on contact membrane)/0:0:0/_:_:_}"
                         "\nconcentration: 0 per square micron.";
  const QString local = "TT{T<><>(on membrane)/1:0:0/_:_:_ | T<><>(on membrane)/0:0:0/_:_:_}"
                        "\nconcentration: 0 per square micron.";
  const QString t = "T{T<><>(on membrane)/_:_:_/_:_:_}\nconcentration: 0 per square micron.";
  // Each side carries half of a shared term; the report shows the whole rate.
  const QString expected =
      "\n\n**********\nComplexes:\n**********\n(0): " + shared + "\n(1): " + local + "\n(2): " + t +
      "\n\n**********\nReactions:\n**********" + "\n(0): " + shared +
      "\n\ndecay into: (2) and complex on contact membrane: T{T<><>} rate: 0.1" + "\n(1): " + local +
      "\n\ndecay into: (2) and (2). Rate: 0.1" + "\n(2): " + t +
      "\n\nbinds to: (2) to form (1). Rate: 0.01"
      "\nbinds to complex on contact membrane: T{T<><>} to form (0). Rate: 0.01. (0) shared with contact membrane.";
  EXPECT_EQ(*std::unique_ptr<QString>(own->chemistry()->reactionReport()), expected);
}

}  // namespace
}  // namespace Tessura
