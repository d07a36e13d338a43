// The self-report against texts written out by hand, line by line.
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/model_builder.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using namespace ModelCode;

// One string per entry of testReport. Some entries contain line breaks of their own, so an entry
// may cover several printed lines. The binding section and the three filtered lists have headings
// but no count.
const QStringList kEmptyReport = {
    "test started",
    "\n\n************* test molecules *****************",
    "Num of mol: 0",
    "\n\n************* test molecule components *****************",
    "Num of mcp: 0",
    "\n\n************* test binding sites *****************",
    "num of bst: 0",
    "\n\n************* test complex, binding code *****************",
    "num of cpx: 0",
    "\n\n************* test association *****************",
    "num of association: 0",
    "\n\n************* test dissociation *****************",
    "num of dissociation: 0",
    "\n\n************* test transformation *****************",
    "num of trn: 0",
    "\n\n************* test complex alias *****************",
    "num of cpx alias: 0",
    "\n\n************* test BindingBetweenMolecules: trans *****************",
    "\n\n***************** test list of cpa without orientation/mcpstatetype ********",
    "\n *** without don't care and trans ***",
    "\n *** without don't care only ***",
    "\n *** without trans only ***",
};

// The returned text is testReport joined with line breaks, so the list and the text are checked
// against the same constant.
TEST(ModelReport, AnEmptyModelReportsHeadingsAndZeroCounts) {
  TesModel model;
  EXPECT_EQ(model.getTestReport(), kEmptyReport.join("\n"));
  EXPECT_EQ(model.testReport, kEmptyReport);
  // The report is rebuilt from scratch on every call.
  EXPECT_EQ(model.getTestReport(), kEmptyReport.join("\n"));
}

// Alias blocks of the receptor model.
const QStringList kEgfr = {
    "======", "id = cpa-1", "alias = EGFR", "Num of Cpx states = 0", "complex state = none", "num of mols = 1",
    "mcp index = 00", "mcp index = 01",
    "\t state name = unphos, state code = 1, state = Active",
    "\t state name = phos, state code = 2, state = Inactive",
};
// The two digits after "mcp index" are the molecule and component index, written without a space.
// This component has no states, so no state lines follow it.
const QStringList kEgf = {
    "======", "id = cpa-2", "alias = EGF", "Num of Cpx states = 0", "complex state = none", "num of mols = 1",
    "mcp index = 00",
};
// The receptor is molecule 0, although the name puts EGF first: its stateful component appears
// under 01, and EGF follows as 10. The complex state is the name at index 0 of two.
const QStringList kEgfEgfr = {
    "======", "id = cpa-3", "alias = EGF:EGFR", "Num of Cpx states = 2", "complex state = open",
    "num of mols = 2", "mcp index = 00", "mcp index = 01",
    "\t state name = unphos, state code = 1, state = Active",
    "\t state name = phos, state code = 2, state = Inactive",
    "mcp index = 10",
};
// The alias has no name, so its "alias" line is left out altogether. Code 0 is "don't care", which
// is a value of its own and not the same as off.
const QStringList kUnnamed = {
    "======", "id = cpa-4", "Num of Cpx states = 0", "complex state = none", "num of mols = 1",
    "mcp index = 00", "mcp index = 01",
    "\t state name = unphos, state code = 0, state = Don't Care",
    "\t state name = phos, state code = 0, state = Don't Care",
};
// Same complex as kEgfr with the two state codes swapped; aliases of one complex differ only in
// their states.
const QStringList kPEgfr = {
    "======", "id = cpa-5", "alias = pEGFR", "Num of Cpx states = 0", "complex state = none", "num of mols = 1",
    "mcp index = 00", "mcp index = 01",
    "\t state name = unphos, state code = 2, state = Inactive",
    "\t state name = phos, state code = 1, state = Active",
};
// Two receptor molecules, each with its own state values, so the state lines appear under 01 and
// again under 11.
const QStringList kDimer = {
    "======", "id = cpa-6", "alias = dimer", "Num of Cpx states = 0", "complex state = none", "num of mols = 2",
    "mcp index = 00", "mcp index = 01",
    "\t state name = unphos, state code = 1, state = Active",
    "\t state name = phos, state code = 2, state = Inactive",
    "mcp index = 10", "mcp index = 11",
    "\t state name = unphos, state code = 1, state = Active",
    "\t state name = phos, state code = 2, state = Inactive",
};

// Builds the expected entries in the order in which the report writes its sections. Streaming a
// QStringList appends its lines one by one, so the alias blocks end up as separate entries of one
// flat list.
QStringList receptorReport() {
  QStringList r;
  r << "test started";
  r << "\n\n************* test molecules *****************"
    << "Num of mol: 2";
  // The lone line break at the end is an entry of its own. Joined, it gives four breaks before the
  // next record: one from each join, its own, and the one that opens the next heading.
  r << "\n*** mol" << "id = mol-1" << "name = EGFR" << "num of component = 2" << "DiffusionCoefficient = 0.1"
    << "Category = 1" << "MemAssocStatus = Membrane Associated" << "\n";
  // Numbers below 0.0001 switch to exponent form, hence 1.5e-05, while 0.1 above stays plain.
  r << "\n*** mol" << "id = mol-2" << "name = EGF" << "num of component = 1" << "DiffusionCoefficient = 1.5e-05"
    << "Category = 0" << "MemAssocStatus = Freely Diffusing" << "\n";

  r << "\n\n************* test molecule components *****************"
    << "Num of mcp: 3";
  // Location is the code, not the word: 4 is outside the membrane, 5 inside and 0 the cytosol.
  // Spelling and spacing are compared character by character, so a change to the report's wording
  // has to be made here too.
  r << "\n*** mcp" << "id = mcp-1" << "name = ext" << "num of bindigsites = 2" << "owner =EGFR" << "location = 4"
    << "\n";
  // A component without sites is still listed, with a count of 0.
  r << "\n*** mcp" << "id = mcp-2" << "name = kin" << "num of bindigsites = 0" << "owner =EGFR" << "location = 5"
    << "\n";
  r << "\n*** mcp" << "id = mcp-3" << "name = rb" << "num of bindigsites = 1" << "owner =EGF" << "location = 0"
    << "\n";

  r << "\n\n************* test binding sites *****************"
    << "num of bst: 3";
  // 1000000 has seven digits and turns into 1e+06 at six significant digits, while the 1000 of the
  // next site stays as it is. Orientation is a code here: 1 for none, 3 for trans.
  r << "\n*** bst" << "id = bst-1" << "name = L" << "num of binding possibilities = 1"
    << "binding possibility 0: assoc = 1e+06, dissoc  = 0.01, orientation int = 1, partner binding name = R"
    << "\n";
  // The self-binding site names itself as its partner.
  r << "\n*** bst" << "id = bst-2" << "name = D" << "num of binding possibilities = 1"
    << "binding possibility 0: assoc = 1000, dissoc  = 0.1, orientation int = 3, partner binding name = D"
    << "\n";
  r << "\n*** bst" << "id = bst-3" << "name = R" << "num of binding possibilities = 1"
    << "binding possibility 0: assoc = 1e+06, dissoc  = 0.01, orientation int = 1, partner binding name = L"
    << "\n";

  r << "\n\n************* test complex, binding code *****************"
    << "num of cpx: 4";
  // Each line starts with molecule, component and site index. The second receptor component has no
  // sites and gives no line, so two lines cover the whole molecule.
  r << "\n*** cpx" << "id = cpx-1" << "name = EGFR" << "num of mols = 1" << "binding code = "
    << "0 0 0\t\"L\" \tcode:To mol = -1, \tmcp = -1, \tbst = -1"
    << "0 0 1\t\"D\" \tcode:To mol = -1, \tmcp = -1, \tbst = -1"
    << "\n";
  r << "\n*** cpx" << "id = cpx-2" << "name = EGF" << "num of mols = 1" << "binding code = "
    << "0 0 0\t\"R\" \tcode:To mol = -1, \tmcp = -1, \tbst = -1"
    << "\n";
  // The bond appears twice, once from each end: 0 0 0 points to 1 0 0, which points back. Site D
  // stays free and keeps -1 in all three places.
  r << "\n*** cpx" << "id = cpx-3" << "name = EGF:EGFR" << "num of mols = 2" << "binding code = "
    << "0 0 0\t\"L\" \tcode:To mol = 1, \tmcp = 0, \tbst = 0"
    << "0 0 1\t\"D\" \tcode:To mol = -1, \tmcp = -1, \tbst = -1"
    << "1 0 0\t\"R\" \tcode:To mol = 0, \tmcp = 0, \tbst = 0"
    << "\n";
  // The bond joins the second site of each receptor, so 0 0 1 and 1 0 1 point at each other.
  r << "\n*** cpx" << "id = cpx-4" << "name = EGFR dimer" << "num of mols = 2" << "binding code = "
    << "0 0 0\t\"L\" \tcode:To mol = -1, \tmcp = -1, \tbst = -1"
    << "0 0 1\t\"D\" \tcode:To mol = 1, \tmcp = 0, \tbst = 1"
    << "1 0 0\t\"L\" \tcode:To mol = -1, \tmcp = -1, \tbst = -1"
    << "1 0 1\t\"D\" \tcode:To mol = 0, \tmcp = 0, \tbst = 1"
    << "\n";

  r << "\n\n************* test association *****************"
    << "num of association: 2";
  // Each molecule has one index in its reactant and another in the result. EGF is molecule 0 of
  // its own complex but molecule 1 of the result, and the mapping of cpx2 says the same: 0 goes to
  // 1.
  r << "\n\n*** assoc " << "id = cai-1" << "\ncpx alias 1: " << kEgfr << "\ncpx alias 2: " << kEgf
    << "\ncpx alias Result: " << kEgfEgfr
    << "\ncpx1-mol1: 0, cpxR-mol1: 0, mcp1: 0, bst1: 0"
    << "cpx2-mol2: 0, cpxR-mol2: 1, mcp2: 0, bst2: 0"
    << "assocRate: 1e+06" << "RateUnitType: 3D" << "Orientation: no"
    << "assoc mol mapping from cpx1: [cpx1(0)-cpxResult(0)]"
    << "assoc mol mapping from cpx2: [cpx2(0)-cpxResult(1)]";
  // Both reactants are the same alias, so only the mappings tell the two molecules apart: one
  // becomes molecule 0 of the dimer, the other molecule 1.
  r << "\n\n*** assoc " << "id = cai-2" << "\ncpx alias 1: " << kEgfr << "\ncpx alias 2: " << kEgfr
    << "\ncpx alias Result: " << kDimer
    << "\ncpx1-mol1: 0, cpxR-mol1: 0, mcp1: 0, bst1: 1"
    << "cpx2-mol2: 0, cpxR-mol2: 1, mcp2: 0, bst2: 1"
    << "assocRate: 0.001" << "RateUnitType: 2D" << "Orientation: trans"
    << "assoc mol mapping from cpx1: [cpx1(0)-cpxResult(0)]"
    << "assoc mol mapping from cpx2: [cpx2(0)-cpxResult(1)]";

  r << "\n\n************* test dissociation *****************"
    << "num of dissociation: 2";
  // The products stand in the other order than the source's molecules: product 1 is EGF, molecule
  // 1 of the source, so its mapping reads 0 to 1. The rate unit word stays empty, because a
  // dissociation shows one only for the intra-complex type.
  r << "\n\n*** dissoc" << "id = cad-1" << "\ncpx alias S: " << kEgfEgfr << "\ncpx alias 1: " << kEgf
    << "\ncpx alias 2: " << kEgfr
    << "\ncpxS-mol1: 1, cpx1-mol1: 0, mcp1: 0, bst1: 0"
    << "cpxS-mol2: 0, cpx2-mol2: 0, mcp2: 0, bst2: 0"
    << "dissocRate: 0.01" << "RateUniteType: " << "Orientation: no"
    << "dissoc mol mapping from cpx1: [cpx1(0)-cpxSrc(1)]"
    << "dissoc mol mapping from cpx2: [cpx2(0)-cpxSrc(0)]";
  // Here products and source molecules are in the same order, so the mappings run 0 to 0 and 0 to
  // 1.
  r << "\n\n*** dissoc" << "id = cad-2" << "\ncpx alias S: " << kDimer << "\ncpx alias 1: " << kEgfr
    << "\ncpx alias 2: " << kEgfr
    << "\ncpxS-mol1: 0, cpx1-mol1: 0, mcp1: 0, bst1: 1"
    << "cpxS-mol2: 1, cpx2-mol2: 0, mcp2: 0, bst2: 1"
    << "dissocRate: 0.1" << "RateUniteType: " << "Orientation: trans"
    << "dissoc mol mapping from cpx1: [cpx1(0)-cpxSrc(0)]"
    << "dissoc mol mapping from cpx2: [cpx2(0)-cpxSrc(1)]";

  r << "\n\n************* test transformation *****************"
    << "num of trn: 2";
  // From and to are aliases of one complex, so the report writes this fixed sentence in place of
  // an orientation word.
  r << "\n\n*** transformation" << "id = trn-1" << "transformation rate = 0.5"
    << "\n*** from cpxAlias *** " << kEgfr << "\n*** to cpxAlias ***" << kPEgfr
    << "\ntrn mol mapping: [to(0)-from(0)]"
    << "Orientation: same from and to complexes, no orientation defined. code = 0";
  // Between different complexes the orientation is written out, after a tab and with its code.
  // Just the receptor is mapped: EGF is in the source and has no counterpart in the target.
  r << "\n\n*** transformation" << "id = trn-2" << "transformation rate = 0.002"
    << "\n*** from cpxAlias *** " << kEgfEgfr << "\n*** to cpxAlias ***" << kEgfr
    << "\ntrn mol mapping: [to(0)-from(0)]"
    << "\tOrientation: No orientation, code = 1";

  r << "\n\n************* test complex alias *****************"
    << "num of cpx alias: 6";
  // Each block follows a line-break entry of its own. The alias without a name is listed as well,
  // between cpa-3 and cpa-5.
  r << "\n" << kEgfr << "\n" << kEgf << "\n" << kEgfEgfr << "\n" << kUnnamed << "\n" << kPEgfr << "\n" << kDimer;

  r << "\n\n************* test BindingBetweenMolecules: trans *****************";
  // cai-2 and cad-2 are both trans and name the same two sites, so the pair is listed once. Names
  // are written here, not ids.
  r << "*** Mol binding 1" << "component 1: ext" << "site 1:      D" << "component 2: ext" << "site 2:      D";

  r << "\n\n***************** test list of cpa without orientation/mcpstatetype ********";
  r << "\n *** without don't care and trans ***" << "\tEGFR" << "\tEGF" << "\tEGF:EGFR" << "\tpEGFR";
  r << "\n *** without don't care only ***" << "\tEGFR" << "\tEGF" << "\tEGF:EGFR" << "\tpEGFR" << "\tdimer";
  // The alias without a name leaves an entry with nothing but the tab. It appears in this list
  // alone, since the other two drop aliases with "don't care" values.
  r << "\n *** without trans only ***" << "\tEGFR" << "\tEGF" << "\tEGF:EGFR" << "\t" << "\tpEGFR";
  return r;
}

TEST(ModelReport, ReceptorModelReportsEveryRecordInIdOrder) {
  TesModel model;
  tes::test::buildReceptorModel(model);
  const QStringList expected = receptorReport();
  // Must run before testReport is read, because this call fills it.
  const QString report = model.getTestReport();
  // Line by line first, so that a difference shows where it is.
  const QStringList lines = model.testReport;
  // Stops at the shorter list, so neither is read past its end. ASSERT ends the test at the first
  // difference, since one missing line would shift all that follow.
  for (int i = 0; i < std::min(lines.size(), expected.size()); ++i) {
    ASSERT_EQ(lines[i], expected[i]) << "line " << i;
  }
  // Catches lines missing or added at the end, which the loop cannot see.
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_EQ(report, expected.join("\n"));
}

// Codes the receptor model does not use, one rule at a time.
TEST(ModelReport, TypeAndOrientationWordsOfRules) {
  TesModel model;
  tes::test::buildReceptorModel(model);
  // Each change goes to a different rule or field, so a single report can show all of them.
  model.caiHash["cai-1"]->type = IntraComplex;
  model.caiHash["cai-1"]->orientation = OrientationCis;
  model.caiHash["cai-2"]->type = TypeUnset;  // a type the loader could not read
  model.caiHash["cai-2"]->orientation = OrientationUnknown;
  model.cadHash["cad-1"]->type = IntraComplex;
  model.trnHash["trn-2"]->orientation = OrientationTrans;
  // While sameSpecies is true, the fixed sentence is written and the orientation below would not
  // show.
  model.trnHash["trn-1"]->sameSpecies = false;
  model.trnHash["trn-1"]->orientation = OrientationCis;
  model.getTestReport();
  // A reference into the model: another call to getTestReport would change what it shows.
  const QStringList& lines = model.testReport;
  // filter() keeps entries that contain the text, in report order, so cai-1 comes before cai-2. An
  // unset type leaves the word empty but keeps the line. The dissociation lines spell their label
  // differently and do not match.
  EXPECT_EQ(lines.filter("RateUnitType: "), QStringList({"RateUnitType: Intra Complex", "RateUnitType: "}));
  EXPECT_EQ(lines.filter("RateUniteType: "), QStringList({"RateUniteType: Intra Complex", "RateUniteType: "}));
  EXPECT_EQ(lines.filter(", code = "),
            QStringList({"\tOrientation: cis, code = 2", "\tOrientation: trans, code = 3"}));
  // contains() compares whole entries, so the transformation lines, with their tab and code,
  // cannot satisfy this; it has to come from cai-1. In the same way, the bare label below comes
  // from the unknown orientation of cai-2.
  EXPECT_TRUE(lines.contains("Orientation: cis"));
  EXPECT_TRUE(lines.contains("Orientation: "));
}

TEST(ModelReport, RatesUseSixSignificantDigits) {
  TesModel model;
  tes::test::ModelBuilder builder(model);
  // 123456789 is cut to 1.23457 and needs an exponent. 0.000123456789 is cut to the same digits
  // but stays plain, because its exponent is -4 and the exponent form starts below that.
  const struct {
    double value;
    const char* written;
  } cases[] = {{123456789.0, "1.23457e+08"}, {0.000123456789, "0.000123457"}, {2.5, "2.5"}, {0.0, "0"}};
  for (const auto& c : cases) {
    // Adding mol-1 again replaces the record of the round before, so the report holds a single
    // diffusion line.
    builder.molecule("mol-1", "M", c.value, 0, 0);
    model.getTestReport();
    EXPECT_TRUE(model.testReport.contains(QString("DiffusionCoefficient = ") + c.written)) << c.written;
  }
}

}  // namespace
