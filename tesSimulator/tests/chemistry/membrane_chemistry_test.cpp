/*
 * Checks how a membrane element stores the concentrations of molecule complexes and answers
 * queries about them. In the element's chemistry a complex has an instance, the instance has rows
 * of location codes with one code per molecule, and a row leads to a slot in a flat concentration
 * array. The tests fill rows directly through findOrAddRow or through the set and add calls, then
 * read back slots, sums and report text. Setup hands the network to the grid before membranes are
 * added, and the contact tests depend on both sides holding their own row for one shared complex.
 */
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tessura {
namespace {

class MembraneChemistryTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    element = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);  // outer: the second cube
  }

  // Registers the complex on first use, so a test gets a node whether or not the ODE system
  // already had one.
  SpeciesNode* node(MoleculeComplex* complex) {
    if (grid->odeSystem()->speciesNode(complex) == nullptr) grid->odeSystem()->addSpeciesNode(complex, false);
    return grid->odeSystem()->speciesNode(complex);
  }

  // Declared before the grid and therefore destroyed after it: the grid is given a raw pointer
  // into this network.
  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* element = nullptr;
  MembraneChemistry& chemistry() { return *element->chemistry(); }
};

TEST_F(MembraneChemistryTest, RowsTakeNewSlotsOnlyForNewCodes) {
  SpeciesNode* dimer = node(net.dimer);
  // New rows are compared code by code. (own, 50) and (50, own) are the same arrangement of a
  // symmetric dimer, yet they get slots 0 and 1; the third call repeats the first and gets slot 0
  // back, so the count stays at 2.
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {element->id, 50}), 0);
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {50, element->id}), 1);
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {element->id, 50}), 0);
  EXPECT_EQ(chemistry().concentrationCount(), 2);
  // The node keeps a back reference per element slot. It reads 0 while the complex has rows here
  // and -1 after the chemistry is cleared.
  EXPECT_EQ(dimer->localIndexAt(element->slot), 0);
  EXPECT_EQ(chemistry().complexOfIndex(1), net.dimer);
  // Index 2 is one past the last slot and yields null.
  EXPECT_EQ(chemistry().complexOfIndex(2), nullptr);

  // The two molecules of the dimer are equivalent: (50, own) matches (own, 50)
  // up to equivalence, not exactly.
  const MembraneInstance& instance = chemistry().instances[0];
  // The last argument asks for an exact match. For the codes (50, own) the exact search finds row
  // 1, while the search up to equivalence already stops at row 0.
  EXPECT_EQ(chemistry().findPositionRow(instance, {7, 50}, true), -1);
  EXPECT_EQ(chemistry().findPositionRow(instance, {50, element->id}, false), 0);
  EXPECT_EQ(chemistry().findPositionRow(instance, {50, element->id}, true), 1);

  // Both molecules on this element is another arrangement than one of them
  // across the contact: equivalence never lets one probe molecule stand for two.
  chemistry().clear();
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {element->id, element->id}), 0);
  const MembraneInstance& local = chemistry().instances[0];
  // The row is (own, own). The probe's own code can pair with one of the two molecules, which
  // leaves 50 against own, so there is no match.
  EXPECT_EQ(chemistry().findPositionRow(local, {element->id, 50}, false), -1);
  EXPECT_EQ(chemistry().findPositionRow(local, {50, element->id}, false), -1);
  EXPECT_EQ(chemistry().findPositionRow(local, {element->id, element->id}, false), 0);

  chemistry().clear();
  // Clearing has to reset the node as well, or its index would refer to an instance that is gone.
  // Numbering then starts again at 0.
  EXPECT_EQ(dimer->localIndexAt(element->slot), -1);
  EXPECT_EQ(chemistry().findOrAddRow(dimer, {1, 2}), 0);
}

TEST_F(MembraneChemistryTest, DegenerateComplexIsRefused) {
  SpeciesNode* dimer = node(net.dimer);
  // Two rows make the complex degenerate: a call that names just the complex cannot tell which row
  // is meant.
  chemistry().findOrAddRow(dimer, {element->id, 50});
  chemistry().findOrAddRow(dimer, {element->id, 60});
  tes::test::DiagnosticCapture said;
  element->setMoleculeComplexConc(net.dimer, 1e-9);
  element->addMoleculeComplexConc(net.dimer, 1e-9);
  // The set call reports with the text of the add call, so the same line is expected twice.
  const QString line = QStringLiteral("Error in AddMolComplexConc: cannot add concentration to degenerate complex.");
  EXPECT_EQ(said.lines(), QStringList({line, line}));
  EXPECT_EQ(element->getMoleculeComplexConc(net.dimer), 0.0);
}

TEST_F(MembraneChemistryTest, OuterMoleculeNeedsAnOuterElement) {
  // Without an outer element the ligand of this complex has no place to be.
  element->outerElement = nullptr;
  tes::test::DiagnosticCapture said;
  element->setMoleculeComplexConc(net.receptorLigand, 1e-9);
  EXPECT_EQ(said.lines(),
            QStringList{"Cannot create instance with extracellular component for membrane element without outer."});
  EXPECT_EQ(element->getMoleculeComplexConc(net.receptorLigand), 0.0);
}

// The refusal ends the run, so every way of setting a concentration hands it
// to its caller instead of reporting success.
TEST_F(MembraneChemistryTest, OuterMoleculeWithoutOuterElementIsReportedToTheCaller) {
  element->outerElement = nullptr;
  VolumeElement* inner = grid->cubeAt(0, 0, 0);
  // The failure message starts with a newline that the captured lines do not have, hence the
  // substr(1) in the check below.
  const std::string line = "\nCannot create instance with extracellular component for membrane element without outer.";
  // Wraps a call with its arguments, so that one loop can put the same checks to calls of
  // different shape.
  struct EntryPoint {
    const char* name;
    std::function<std::optional<ChemistryFailure>()> set;
  };
  SpatialRegion* region = grid->createRegion(QStringLiteral("R"));
  region->addVolumeElement(inner);  // takes the element, whose inner side it is
  // Region, membrane and element are linked so that calls made on the region or the membrane end
  // at this one element.
  auto* membrane = new Membrane(QStringLiteral("Membrane1"));
  membrane->addElement(element);
  region->setMembrane(membrane);
  MoleculeComplex* complex = net.receptorLigand;
  const std::vector<EntryPoint> entryPoints = {
      {"element set concentration", [&] { return element->setMoleculeComplexConc(complex, 1e-9); }},
      {"element set amount", [&] { return element->setMoleculeComplexAmount(complex, 100.0); }},
      {"element add concentration", [&] { return element->addMoleculeComplexConc(complex, 1e-9); }},
      {"element add amount", [&] { return element->addMoleculeComplexAmount(complex, 100.0); }},
      {"volume element add concentration", [&] { return inner->addMoleculeComplexConc(complex, 1e-9); }},
      {"volume element add amount", [&] { return inner->addMoleculeComplexAmount(complex, 100.0); }},
      {"membrane set amount", [&] { return membrane->setMoleculeComplexAmount(complex, 100.0); }},
      {"membrane set amount randomly", [&] { return membrane->setMoleculeComplexAmountRandomly(complex, 100.0); }},
      {"region add", [&] { return grid->addMoleculesToRegion(complex, 100.0, QStringLiteral("R")); }},
      {"region membrane add", [&] { return grid->addMoleculesToRegionMembrane(complex, 100.0, QStringLiteral("R")); }},
      {"region ramp", [&] { return grid->addLinearRampAlongX(complex, QStringLiteral("R"), 1e-9, 1e-9, false); }},
      {"gather into membrane element", [&] { return region->gatherIntoMembraneElement(0.5, complex, element); }},
      {"gather into volume element", [&] { return region->gatherIntoVolumeElement(0.5, complex, inner); }},
  };
  for (const EntryPoint& entry : entryPoints) {
    SCOPED_TRACE(entry.name);
    // Made anew in each pass, so output of an earlier entry point cannot satisfy the check.
    tes::test::DiagnosticCapture said;
    const std::optional<ChemistryFailure> failure = entry.set();
    const std::string printed = said.text().toStdString();
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->exitCode, 1);
    EXPECT_EQ(failure->message.toStdString(), line);
    // Looks for the line among the output instead of comparing all of it, so further lines from an
    // entry point do not matter.
    EXPECT_TRUE(said.lines().contains(QString::fromStdString(line.substr(1)))) << printed;
    // A refusal leaves no concentration behind, which also gives the next entry point the same
    // starting state.
    EXPECT_EQ(element->getMoleculeComplexConc(complex), 0.0);
  }

  // What the element can hold is still set, and reported as done.
  element->outerElement = grid->cubeAt(1, 0, 0);
  // An empty optional means success.
  EXPECT_FALSE(element->setMoleculeComplexConc(complex, 1e-9).has_value());
  EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(complex), 1e-9);
  EXPECT_FALSE(inner->addMoleculeComplexAmount(complex, 0.0).has_value());
}

TEST_F(MembraneChemistryTest, SetAndAddUseOneRowFromTheLocations) {
  element->setMoleculeComplexConc(net.receptorAdaptor, 1e-9);
  element->addMoleculeComplexConc(net.receptorAdaptor, 2e-9);
  EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(net.receptorAdaptor), 3e-9);
  // Both calls changed a value, and the mark is how the chemistry records that.
  EXPECT_TRUE(chemistry().dirty);
  ASSERT_EQ(chemistry().instances.size(), 1u);
  ASSERT_EQ(chemistry().instances[0].rowCount(), 1);
  // T sits on the element, Y in the inner volume: only T counts locally.
  EXPECT_DOUBLE_EQ(element->getMoleculeConc("Y"), 3e-9);
  EXPECT_DOUBLE_EQ(element->getLocalMoleculeConc("T"), 3e-9);
  EXPECT_DOUBLE_EQ(element->getLocalMoleculeConc("Y"), 0.0);
  element->addMoleculeComplexAmount(net.receptorAdaptor, 1000.0);
  // An amount is a number of molecules: 1000 / (1e-12 * 6.023e23) is about 1.66e-9 mol per square
  // metre, added to the 3e-9 already there.
  EXPECT_NEAR(element->getMoleculeComplexConc(net.receptorAdaptor), 3e-9 + 1000.0 / (1e-12 * 6.023e23), 1e-22);
}

TEST_F(MembraneChemistryTest, GeometryUpdateKeepsAmounts) {
  element->setMoleculeComplexConc(net.receptor, 4e-9);
  element->previousArea = 1e-12;
  element->area = 2e-12;
  // With true the concentration is kept although the area doubled. The call does not use up the
  // area change: the next one, with false, still scales by 1e-12 / 2e-12 and turns 4e-9 into 2e-9.
  chemistry().updateGeometryFactors(true);
  EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(net.receptor), 4e-9);
  chemistry().updateGeometryFactors(false);
  EXPECT_DOUBLE_EQ(element->getMoleculeComplexConc(net.receptor), 2e-9);
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

// Two touching cubes with a membrane element on each side of their face.
class ContactQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    own = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
    partner = grid->addMembrane(grid->cubeAt(1, 0, 0), 1);
    // Sits on another face of the second cube, so it does not face own.
    stranger = grid->addMembrane(grid->cubeAt(1, 0, 0), 2);
    own->setMoleculeComplexConc(net.receptor, 1e-9);
    partner->setMoleculeComplexConc(net.receptor, 2e-9);
    // One dimer across the contact, held by both chemistries: 4e-9 here, 6e-9 there.
    SpeciesNode* dimer = grid->odeSystem()->speciesNode(net.dimer);
    // Each side lists its own id first, so the same dimer has mirrored codes in the two
    // chemistries.
    const int here = own->chemistry()->findOrAddRow(dimer, {own->id, partner->id});
    const int there = partner->chemistry()->findOrAddRow(dimer, {partner->id, own->id});
    // Written straight to the slots, since the set call takes a complex and not a row. The two
    // values differ so that their mean can be told from either one.
    own->chemistry()->concentrations[static_cast<std::size_t>(here)] = 4e-9;
    partner->chemistry()->concentrations[static_cast<std::size_t>(there)] = 6e-9;
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2);
  MembraneElement* own = nullptr;
  MembraneElement* partner = nullptr;
  MembraneElement* stranger = nullptr;
};

TEST_F(ContactQueryTest, SharedInstancesCountHalfOnEachSide) {
  // Starting at -1 shows up any output that a query fails to write.
  double o = -1, p = -1, s = -1;
  own->getMoleculeComplexConcAtContact(net.dimer, partner, &o, &p, &s);
  EXPECT_DOUBLE_EQ(o, 0.0);
  EXPECT_DOUBLE_EQ(p, 0.0);
  // Half of each side's value: 4e-9 / 2 + 6e-9 / 2 = 5e-9.
  EXPECT_DOUBLE_EQ(s, 5e-9);
  own->getMoleculeConcAtContact("T", partner, &o, &p, &s);
  EXPECT_DOUBLE_EQ(o, 1e-9);
  EXPECT_DOUBLE_EQ(p, 2e-9);
  EXPECT_DOUBLE_EQ(s, 2 * 5e-9) << "two T per dimer";
  // Counts complexes, not molecules, so the dimer enters once with 5e-9 and the sum is 8e-9.
  EXPECT_DOUBLE_EQ(own->getComplexesWithMoleculeConcWithContact("T", partner), 1e-9 + 2e-9 + 5e-9);

  // Not a contact partner: only the own value, unsplit.
  own->getMoleculeConcAtContact("T", stranger, &o, &p, &s);
  // The dimer enters with this side's 4e-9, times two T, and the partner's 6e-9 plays no part:
  // 9e-9 in all.
  EXPECT_DOUBLE_EQ(o, 1e-9 + 2 * 4e-9);
  EXPECT_DOUBLE_EQ(p, 0.0);
  EXPECT_DOUBLE_EQ(s, 0.0);
  EXPECT_DOUBLE_EQ(own->getMoleculeComplexConcWithContact(net.dimer, stranger), 0.0);
  // A null contact asks for the plain stored value, whereas a stranger shares nothing and gives 0.
  EXPECT_DOUBLE_EQ(own->getMoleculeComplexConcWithContact(net.dimer, nullptr), 4e-9);
}

TEST_F(ContactQueryTest, HomodimerBondCountsOnce) {
  // T.x bound to T.x of the other molecule: one bond and one occupied site kind per complex.
  EXPECT_DOUBLE_EQ(own->getBondConc("T", "T", 0, 0, 0, 0), 4e-9);
  EXPECT_DOUBLE_EQ(own->getBoundSiteConc("T", 0, 0), 4e-9);
  EXPECT_DOUBLE_EQ(own->getBoundSiteConc("T", 1, 0), 0.0);
  EXPECT_DOUBLE_EQ(own->getBondConc("T", "T", 0, 0, 5, 0), 0.0) << "a site outside the type counts nothing";
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

TEST(MembraneReportTest, RowsNameWhereEachMoleculeSits) {
  test::MembraneNetwork net;
  auto grid = test::rowOfCubes(2);
  grid->setReactionNetwork(net.network.get());
  MembraneElement* element = grid->addMembrane(grid->cubeAt(0, 0, 0), 0);
  // The text comes back as a raw pointer, which the unique_ptr takes over and frees.
  std::unique_ptr<QString> empty(element->getReactionInfoText());
  EXPECT_EQ(*empty, "\n\n**********\nComplexes:\n**********\n\n**********\nReactions:\n**********");

  // 1000 molecules on 1e-12 m^2 are 1000 per square micron.
  element->setMoleculeComplexAmount(net.receptor, 1000.0);
  std::unique_ptr<QString> report(element->getInfoText(QString()));
  const QString line = "T{T<><>(on membrane)/_:_:_/_:_:_}\nconcentration: 1000 per square micron.";
  EXPECT_EQ(*report, "\n\n**********\nComplexes:\n**********\n(0): " + line +
                         "\n\n**********\nReactions:\n**********\n(0): " + line + "\n");

  element->setMoleculeComplexConc(net.receptorAdaptor, 1e-9);
  // The receptor was stored first, so the instance is looked up instead of assuming its index.
  const int instance = element->chemistry()->findInstance(grid->odeSystem()->speciesNode(net.receptorAdaptor));
  const QString adaptorLine = element->chemistry()->describeRow(instance, 0);
  EXPECT_TRUE(adaptorLine.contains("Y<>(inner leaflet)")) << adaptorLine.toStdString();
  EXPECT_TRUE(adaptorLine.contains("(on membrane)")) << adaptorLine.toStdString();
}

}  // namespace
}  // namespace Tessura
