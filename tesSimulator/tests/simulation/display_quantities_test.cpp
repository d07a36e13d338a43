#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/simulation/display_quantities.h"

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/tests/support/membrane_network.h"
#include "tesSimulator/tests/support/test_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Tessura {
namespace {

namespace SC = StandardCocentration;

constexpr double kH = 1e-6;                    // edge of a test cube, m
constexpr double kLitres = kH * kH * kH * 1e3;  // volume of a test cube, l

// Relative comparison: the quantities span 1e-21 (mol) to 1e-6 (mol/l).
void expectNear(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, 1e-12 * std::abs(expected) + 1e-300) << what;
}

TEST(FaceExclusion, OnlyFacesParallelToTheSliceCountUnderExcludeOrtho) {
  // 'x' marks an excluded face 0..5 (+x, -x, +z, -z, -y, +y).
  struct Row {
    int orientation;
    int mode;
    const char* excluded;
  };
  const std::vector<Row> rows = {
      {SliceXY, ExcludeOrtho, "xx..xx"},  // keeps the two z faces
      {SliceYZ, ExcludeOrtho, "..xxxx"},  // keeps the two x faces
      {SliceXZ, ExcludeOrtho, "xxxx.."},  // keeps the two y faces
      {SliceXY, ExcludeNone, "......"},   {SliceYZ, ExcludeNone, "......"}, {SliceXZ, ExcludeNone, "......"},
      {3, ExcludeOrtho, "......"},        {-1, ExcludeOrtho, "......"},     {SliceXY, 2, "......"},
      {SliceXZ, -1, "......"},
  };
  for (const Row& row : rows) {
    for (int face = 0; face < 6; ++face) {
      EXPECT_EQ(SC::isFaceExcluded(row.orientation, face, row.mode), row.excluded[face] == 'x')
          << "orientation " << row.orientation << ", mode " << row.mode << ", face " << face;
    }
  }
}

TEST(DisplayModeTexts, EveryCodeHasItsTextAndUnknownCodesLeaveTheStringAlone) {
  struct Row {
    int species, orientation, exclusion, kind;
    const char* texts[4];
  };
  const std::vector<Row> rows = {
      {0, 0, 0, 0, {"Molecules", "XY", "Exclude Ortho", "Surface Concentration"}},
      {1, 1, 1, 1, {"Complex", "YZ", "Exclude None", "Volume Concentration"}},
      {2, 2, 0, 2, {"Complex with molecule", "XZ", "Exclude Ortho", "Surface Amount"}},
      {3, 0, 1, 3, {"Pattern", "XY", "Exclude None", "Volume Amount"}},
      {5, 3, 2, 4, {"old species", "old orientation", "old exclusion", "old kind"}},
      {-1, -1, -1, -1, {"old species", "old orientation", "old exclusion", "old kind"}},
  };
  for (const Row& row : rows) {
    QString species = "old species", orientation = "old orientation", exclusion = "old exclusion", kind = "old kind";
    SC::getDisplayModeTexts(row.species, row.orientation, row.exclusion, row.kind, species, orientation, exclusion,
                            kind);
    EXPECT_EQ(species, row.texts[0]);
    EXPECT_EQ(orientation, row.texts[1]);
    EXPECT_EQ(exclusion, row.texts[2]);
    EXPECT_EQ(kind, row.texts[3]);
  }
}

TEST(DisplayModeTexts, PrintedOnePerLine) {
  tes::test::DiagnosticCapture said;
  SC::printDisplayMode(SpeciesComplexWithMolecule, SliceXZ, ExcludeNone, VolumeAmount);
  SC::printDisplayMode(SpeciesPattern, 7, ExcludeOrtho, SurfaceConcentration);
  EXPECT_EQ(said.lines(), (QStringList{"Complex with molecule", "XZ", "Exclude None", "Volume Amount", "Pattern", "",
                                       "Exclude Ortho", "Surface Concentration"}));
}

// One cube of edge 1 um with membrane elements on chosen faces. Face i has
// area (i + 1) um^2 and holds the complex TL at (i + 1) nmol/m^2; the cube
// holds the ligand L at 3 umol/l. By molecule "L" face i thus holds
// (i + 1)^2 * 1e-21 mol and the volume 3e-6 * 1e-15 = 3e-21 mol.
class OneCubeTest : public testing::Test {
 protected:
  void SetUp() override {
    grid.setReactionNetwork(net.network.get());
    cube = grid.addCube(0, 0, 0);
    cube->setMoleculeComplexConc(net.ligand, 3e-6);
  }

  void addFaces(const std::vector<int>& faces) {
    for (int face : faces) {
      MembraneElement* m = grid.addMembrane(cube, face);
      m->area = (face + 1) * 1e-12;
      m->setMoleculeComplexConc(net.receptorLigand, (face + 1) * 1e-9);
    }
  }

  // The four kinds from the membrane amount M and area A that the faces give.
  void expectKinds(int orientation, int mode, double amountM, double areaA, const std::string& what) {
    const double volumeAmount = 3e-21;
    const std::array<double, 4> expected = {areaA > 0 ? amountM / areaA : 0.0, (amountM + volumeAmount) / kLitres,
                                            amountM, amountM + volumeAmount};
    for (int kind = 0; kind < 4; ++kind)
      expectNear(SC::getVolumeElementQuantity(cube, "L", nullptr, SpeciesMolecules, orientation, mode, kind),
                 expected[static_cast<std::size_t>(kind)], what + ", kind " + std::to_string(kind));
    expectNear(SC::getMembraneArea(cube, orientation, mode), areaA, what + ", area");
  }

  test::MembraneNetwork net;
  test::TestGrid grid{kH};
  Cube* cube = nullptr;
};

TEST_F(OneCubeTest, MembranesOnAllSixFaces) {
  addFaces({0, 1, 2, 3, 4, 5});
  // Sum of (i+1)^2 and of (i+1) over the counted faces.
  for (int orientation : {SliceXY, SliceYZ, SliceXZ}) expectKinds(orientation, ExcludeNone, 91e-21, 21e-12, "none");
  expectKinds(SliceXY, ExcludeOrtho, (9 + 16) * 1e-21, 7e-12, "XY");
  expectKinds(SliceYZ, ExcludeOrtho, (1 + 4) * 1e-21, 3e-12, "YZ");
  expectKinds(SliceXZ, ExcludeOrtho, (25 + 36) * 1e-21, 11e-12, "XZ");
  // An unknown mode or orientation excludes nothing.
  expectKinds(7, ExcludeOrtho, 91e-21, 21e-12, "unknown orientation");
  expectKinds(SliceXY, 7, 91e-21, 21e-12, "unknown mode");
}

TEST_F(OneCubeTest, MembranesOnSomeFaces) {
  addFaces({1, 2, 5});
  expectKinds(SliceXY, ExcludeNone, (4 + 9 + 36) * 1e-21, 11e-12, "none");
  expectKinds(SliceXY, ExcludeOrtho, 9e-21, 3e-12, "XY");
  expectKinds(SliceYZ, ExcludeOrtho, 4e-21, 2e-12, "YZ");
  expectKinds(SliceXZ, ExcludeOrtho, 36e-21, 6e-12, "XZ");
  // The faces one by one; an empty face or an index outside 0-5 reads 0.
  const std::array<double, 6> conc = {0.0, 2e-9, 3e-9, 0.0, 0.0, 6e-9};
  for (int face = 0; face < 6; ++face)
    expectNear(SC::getMembraneFaceQuantity(cube, face, "L", nullptr, SpeciesMolecules), conc[static_cast<std::size_t>(face)],
               "face " + std::to_string(face));
  EXPECT_EQ(SC::getMembraneFaceQuantity(cube, 6, "L", nullptr, SpeciesMolecules), 0.0);
  EXPECT_EQ(SC::getMembraneFaceQuantity(cube, -1, "L", nullptr, SpeciesMolecules), 0.0);
}

TEST_F(OneCubeTest, CubeWithoutMembranesHasItsVolumeValuesOnly) {
  expectKinds(SliceXY, ExcludeNone, 0.0, 0.0, "no membranes");
  EXPECT_EQ(SC::getVolumeElementTotal(cube, "L", nullptr, SpeciesMolecules, true, false), 0.0)
      << "no faces: no mean surface concentration";
}

TEST_F(OneCubeTest, VolumeZeroGivesNoVolumeConcentration) {
  addFaces({2});
  cube->volume = 0.0;
  EXPECT_EQ(SC::getVolumeElementQuantity(cube, "L", nullptr, SpeciesMolecules, SliceXY, ExcludeNone,
                                         VolumeConcentration),
            0.0);
  expectNear(SC::getVolumeElementQuantity(cube, "L", nullptr, SpeciesMolecules, SliceXY, ExcludeNone, VolumeAmount),
             9e-21, "only the membrane amount");
}

TEST_F(OneCubeTest, TotalCountsEveryFaceWithoutExclusion) {
  addFaces({0, 1, 2, 3, 4, 5});
  expectNear(SC::getVolumeElementTotal(cube, "L", nullptr, SpeciesMolecules, false, false), 94e-21, "total");
  expectNear(SC::getVolumeElementTotal(cube, "L", nullptr, SpeciesMolecules, false, true), 94e-21 / kLitres,
             "per volume");
  expectNear(SC::getVolumeElementTotal(cube, "L", nullptr, SpeciesMolecules, true, true), 91e-21 / 21e-12,
             "mean surface wins over per volume");
  expectNear(SC::getVolumeElementTotal(cube, "TL", net.receptorLigand, SpeciesComplex, false, false), 91e-21,
             "the complex, on the faces only");
  EXPECT_EQ(SC::getVolumeElementTotal(cube, "TL", nullptr, SpeciesComplex, false, false), 0.0) << "no complex given";
  EXPECT_EQ(SC::getVolumeElementTotal(cube, "", net.receptorLigand, SpeciesComplex, false, false), 0.0)
      << "an empty name gives 0 at once";
  EXPECT_EQ(SC::getVolumeElementTotal(cube, "", nullptr, SpeciesMolecules, true, false), 0.0);
}

TEST_F(OneCubeTest, InvalidSpeciesTypeAndKindGiveZero) {
  addFaces({0, 3});
  for (int type : {4, -1}) {
    tes::test::DiagnosticCapture said;
    for (int kind = 0; kind < 4; ++kind)
      EXPECT_EQ(SC::getVolumeElementQuantity(cube, "L", net.ligand, type, SliceXY, ExcludeNone, kind), 0.0);
    // No contact face: only the unknown type, once per call.
    ASSERT_EQ(said.lines().size(), 4);
    for (const QString& line : said.lines())
      EXPECT_TRUE(line.endsWith(QStringLiteral(": unknown species type %1").arg(type))) << line.toStdString();
    EXPECT_EQ(SC::getMembraneElementAmount(cube->membraneElementAt(0), "L", net.ligand, type), 0.0);
    EXPECT_EQ(SC::getVolumeElementTotal(cube, "L", net.ligand, type, false, false), 0.0);
  }
  // Any type but 0, 1 and 3 reads the complexes with the molecule on a face.
  expectNear(SC::getMembraneFaceQuantity(cube, 3, "L", nullptr, 9), 4e-9, "face of type 9");

  tes::test::DiagnosticCapture quiet;
  for (int kind : {4, -1})
    EXPECT_EQ(SC::getVolumeElementQuantity(cube, "L", nullptr, SpeciesMolecules, SliceXY, ExcludeNone, kind), 0.0);
  EXPECT_TRUE(quiet.lines().isEmpty()) << "an unknown kind is silent";
}

// Two cubes side by side: membrane element `own` on the +x face of cube 0
// and `partner` on the -x face of cube 1 touch each other. Own holds the
// receptor T at 1 nmol/m^2, the partner T at 2 nmol/m^2, and one dimer TT
// spans the contact at 4 nmol/m^2 (held by both sides). Areas 1 and 3 um^2:
// a contact face counts their mean, 2 um^2.
class ContactFaceTest : public testing::Test {
 protected:
  void SetUp() override {
    grid->setReactionNetwork(net.network.get());
    cube0 = grid->cubeAt(0, 0, 0);
    cube1 = grid->cubeAt(1, 0, 0);
    own = grid->addMembrane(cube0, 0);
    partner = grid->addMembrane(cube1, 1);
    own->area = 1e-12;
    partner->area = 3e-12;
    own->setMoleculeComplexConc(net.receptor, 1e-9);
    partner->setMoleculeComplexConc(net.receptor, 2e-9);
    if (grid->odeSystem()->speciesNode(net.dimer) == nullptr) grid->odeSystem()->addSpeciesNode(net.dimer, false);
    SpeciesNode* dimer = grid->odeSystem()->speciesNode(net.dimer);
    const int here = own->chemistry()->findOrAddRow(dimer, {own->id, partner->id});
    const int there = partner->chemistry()->findOrAddRow(dimer, {partner->id, own->id});
    own->chemistry()->concentrations[static_cast<std::size_t>(here)] = 4e-9;
    partner->chemistry()->concentrations[static_cast<std::size_t>(there)] = 4e-9;
    cube0->setMoleculeComplexConc(net.ligand, 3e-6);
  }

  double surfaceAmount(const QString& name, MoleculeComplex* complex, int type, const CountedElements& counted) {
    return SC::getVolumeElementQuantity(cube0, name, complex, type, SliceXY, ExcludeNone, SurfaceAmount, counted);
  }

  test::MembraneNetwork net;
  std::unique_ptr<test::TestGrid> grid = test::rowOfCubes(2, kH);
  Cube* cube0 = nullptr;
  Cube* cube1 = nullptr;
  MembraneElement* own = nullptr;
  MembraneElement* partner = nullptr;
};

TEST_F(ContactFaceTest, SharedPartCountsHalfWhenThePartnerCellIsCounted) {
  // (own + w * shared) * 2 um^2; the partner's own T never counts here.
  struct Row {
    const char* what;
    QString name;
    MoleculeComplex* complex;
    int type;
    double own, shared;
  };
  const std::vector<Row> rows = {
      {"T molecules (two per dimer)", "T", nullptr, SpeciesMolecules, 1e-9, 8e-9},
      {"complexes with T", "T", nullptr, SpeciesComplexWithMolecule, 1e-9, 4e-9},
      {"the dimer", "", net.dimer, SpeciesComplex, 0.0, 4e-9},
      {"the dimer pattern", "TT", nullptr, SpeciesPattern, 0.0, 4e-9},
      {"no complex given", "TT", nullptr, SpeciesComplex, 0.0, 0.0},
  };
  for (const Row& row : rows) {
    expectNear(surfaceAmount(row.name, row.complex, row.type, {}), (row.own + row.shared) * 2e-12,
               std::string(row.what) + ", nothing counted");
    expectNear(surfaceAmount(row.name, row.complex, row.type, {cube0}), (row.own + row.shared) * 2e-12,
               std::string(row.what) + ", own cube counted");
    expectNear(surfaceAmount(row.name, row.complex, row.type, {cube0, cube1}), (row.own + 0.5 * row.shared) * 2e-12,
               std::string(row.what) + ", partner cube counted");
  }
  // The contact face's mean area also divides the surface concentration,
  // and the volume joins in for the volume kinds.
  const CountedElements both{cube0, cube1};
  expectNear(SC::getVolumeElementQuantity(cube0, "T", nullptr, SpeciesMolecules, SliceYZ, ExcludeOrtho,
                                          SurfaceConcentration, both),
             5e-9, "surface concentration");
  expectNear(SC::getVolumeElementQuantity(cube0, "L", nullptr, SpeciesMolecules, SliceYZ, ExcludeOrtho, VolumeAmount,
                                          both),
             3e-21, "L: the volume only");
  expectNear(SC::getMembraneArea(cube0, SliceYZ, ExcludeOrtho), 1e-12, "the plain area sum takes the own area");
  EXPECT_EQ(SC::getVolumeElementQuantity(cube0, "T", nullptr, SpeciesMolecules, SliceXY, ExcludeOrtho, SurfaceAmount,
                                         both),
            0.0)
      << "the +x face is excluded in an XY slice";
}

TEST_F(ContactFaceTest, TwoContactPartnersCountAsNone) {
  MembraneElement* third = grid->addMembrane(cube1, 2);
  third->area = 5e-12;
  own->addContact(third, 3e-8);
  third->addContact(own, 3e-8);
  // The plain value of own, on its own area: T at 1 + 2 * 4 nmol/m^2.
  for (const CountedElements& counted : {CountedElements{}, CountedElements{cube0, cube1}}) {
    expectNear(surfaceAmount("T", nullptr, SpeciesMolecules, counted), 9e-21, "molecules");
    expectNear(surfaceAmount("T", nullptr, SpeciesComplexWithMolecule, counted), 5e-21, "complexes with T");
    expectNear(surfaceAmount("", net.dimer, SpeciesComplex, counted), 4e-21, "dimer");
  }
}

TEST_F(ContactFaceTest, TypeMappingOnAFace) {
  // The face getter reads own's plain values; molecules count with their multiplicity.
  expectNear(SC::getMembraneFaceQuantity(cube0, 0, "T", nullptr, SpeciesMolecules), 9e-9, "molecules");
  expectNear(SC::getMembraneFaceQuantity(cube0, 0, "T", nullptr, SpeciesComplexWithMolecule), 5e-9, "complexes");
  expectNear(SC::getMembraneFaceQuantity(cube0, 0, "T", net.dimer, SpeciesComplex), 4e-9, "complex");
  expectNear(SC::getMembraneFaceQuantity(cube0, 0, "TT", nullptr, SpeciesPattern), 4e-9, "pattern");
  expectNear(SC::getMembraneElementAmount(own, "T", nullptr, SpeciesMolecules), 9e-21, "amount");
  EXPECT_EQ(SC::getMembraneElementAmount(own, "TT", nullptr, SpeciesComplex), 0.0);
  // The volume part by type: L is in the cube only.
  expectNear(SC::getVolumeElementQuantity(cube0, "L", net.ligand, SpeciesComplex, SliceXY, ExcludeOrtho,
                                          VolumeConcentration),
             3e-6, "complex in the volume");
  expectNear(SC::getVolumeElementQuantity(cube0, "L", nullptr, SpeciesPattern, SliceXY, ExcludeOrtho,
                                          VolumeConcentration),
             3e-6, "pattern in the volume");
}

TEST_F(ContactFaceTest, InvalidTypeOnAContactFaceNamesTheLoop) {
  tes::test::DiagnosticCapture said;
  EXPECT_EQ(SC::getVolumeElementQuantity(cube0, "T", net.dimer, 4, SliceXY, ExcludeNone, VolumeAmount), 0.0);
  ASSERT_EQ(said.lines().size(), 2);
  EXPECT_EQ(said.lines()[0], QStringLiteral("StandardCocentration: unknown species type in membrane for loop"));
  EXPECT_TRUE(said.lines()[1].endsWith(QStringLiteral(": unknown species type 4")));
}

TEST_F(ContactFaceTest, TotalsAndRegionSums) {
  // Totals neither split contacts nor average areas: T on own is 9e-9 mol/m^2
  // on 1 um^2, on partner 2e-9 + 2 * 4e-9 on 3 um^2.
  expectNear(SC::getVolumeElementTotal(cube0, "T", nullptr, SpeciesMolecules, false, false), 9e-21, "cube 0");
  expectNear(SC::getVolumeElementTotal(cube1, "T", nullptr, SpeciesMolecules, false, false), 30e-21, "cube 1");

  SpatialRegion* region = grid->createRegion(QStringLiteral("pair"));
  region->addVolumeElement(cube0);
  region->addVolumeElement(cube1);
  expectNear(SC::getRegionQuantity(region, "T", nullptr, SpeciesMolecules), 39e-21, "region total");
  expectNear(SC::getRegionQuantity(region, "L", nullptr, SpeciesMolecules), 3e-21, "region total of L");
  // Summed without a counted set each side counts the shared dimer in full:
  // cube 0 (1 + 8) nmol/m^2, cube 1 (2 + 8) nmol/m^2, both on the mean 2 um^2.
  expectNear(SC::getRegionVolumeQuantity(region, "T", nullptr, SpeciesMolecules, SliceXY, ExcludeNone, SurfaceAmount),
             38e-21, "region surface amount");
  expectNear(SC::getRegionMembraneArea(region, SliceXY, ExcludeNone), 4e-12, "region area");
  expectNear(SC::getRegionMembraneArea(region, SliceXY, ExcludeOrtho), 0.0, "no z faces");
}

}  // namespace
}  // namespace Tessura
