// Stored rates and positions read one way for Netwright's pages and
// Runwright's loader: which texts are a position or a rate, how positions
// compare, and which rows of a file the check names, with what words.
#include "common/testsupport/decimal_comma_locale.h"
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/stored_codes.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_name.h"
#include "modeldb/db/stored_rate.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/stored_value_check.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/share/tes_model_xml.h"
#include "modeldb/tests/support/broken_references.h"
#include "modeldb/tests/support/column_reads.h"
#include "modeldb/tests/support/network_text.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

using tes::db::Program;
using tes::db::StoredValueCheck;
using tes::db::StoredValueFault;

// The file's first fault as Netwright's reading of the whole file names it
// (the reason; empty for none), and as Runwright's names it where its loader
// reads the column (and names nothing else).
void expectFirstFault(StoredValueCheck& check, const QString& reason) {
  const std::optional<StoredValueFault> first = check.firstFaultOfModel(Program::netwright);
  EXPECT_EQ(first ? first->reason() : QString(), reason);
  const tes::db::ColumnRule* rule = first ? tes::db::ModelSchema::rule(first->table, first->column) : nullptr;
  const bool runwrightReads = rule && tes::db::ModelSchema::reads(Program::runwright, *rule);
  const std::optional<StoredValueFault> run = check.firstFaultOfModel(Program::runwright);
  EXPECT_EQ(run ? run->reason() : QString(), runwrightReads ? reason : QString()) << "Runwright's check";
}

// Under the user's decimal-comma locale as well: the C form either way.
template <typename Check>
void underBothLocales(const Check& check) {
  check();
  tes::test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  check();
}

TEST(StoredPosition, IsAWholeNumberFromZeroToTheLargestIntInTheCForm) {
  const struct {
    const char* text;
    std::optional<int> number;
  } cases[] = {
      {"0", 0},          {"1", 1},           {"1.0", 1},           {"1e0", 1},
      {"10E-1", 1},      {"", 0},            {" 2 ", 2},           {"2147483647", 2147483647},
      {"-0", 0},         {"2147483648", {}}, {"1e10", {}},         {"0x1", {}},
      {"1.5", {}},       {"-1", {}},         {"abc", {}},          {"1,0", {}},
      {"nan", {}},       {"inf", {}},        {"1e", {}},           {"   ", {}},
  };
  underBothLocales([&] {
    for (const auto& c : cases) EXPECT_EQ(tes::db::storedPositionNumber(c.text), c.number) << c.text;
    // A full-width digit one is no position.
    EXPECT_EQ(tes::db::storedPositionNumber(QStringLiteral("\uFF11")), std::nullopt);
  });
}

TEST(StoredPosition, ProblemsNameTheTextAndTheRange) {
  EXPECT_EQ(tes::db::positionProblem("1.0"), QString());
  EXPECT_EQ(tes::db::positionProblem(""), QString());
  EXPECT_EQ(tes::db::positionProblem("0x1"), "\"0x1\" is no whole number from 0 to 2147483647");
  EXPECT_EQ(tes::db::mapCodeProblem("0;1.0;"), QString());
  EXPECT_EQ(tes::db::mapCodeProblem("0;1.5"),
            "\"0;1.5\" holds the entry \"1.5\", which is no whole number from 0 to 2147483647");
}

TEST(StoredPosition, ATextThatIsNoPositionNamesNoPlace) {
  EXPECT_TRUE(tes::db::samePosition("1", "1e0"));
  EXPECT_TRUE(tes::db::samePosition("", "0"));
  for (const char* text : {"abc", "-1", "1.5", "2147483648"}) {
    EXPECT_FALSE(tes::db::samePosition(text, text)) << text;
    EXPECT_FALSE(tes::db::samePosition(text, "0")) << text;
    EXPECT_FALSE(tes::db::samePosition("0", text)) << text;
    EXPECT_EQ(tes::db::indexAtPosition({"0", "1"}, text), -1) << text;
    // After every position, in the order it came.
    EXPECT_TRUE(tes::db::positionBefore("7", text)) << text;
    EXPECT_FALSE(tes::db::positionBefore(text, "7")) << text;
    EXPECT_FALSE(tes::db::positionBefore(text, "zz")) << text;
  }
  EXPECT_TRUE(tes::db::positionBefore("1.0", "2"));
  EXPECT_FALSE(tes::db::positionBefore("1e0", "1"));
}

// Rows name a complex's molecule by its stored position: molecules stored at
// 0 and 2 are its first and second; a number no molecule is stored at names
// the molecule of that index, as the editor numbers them.
TEST(StoredPosition, AStoredPositionNamesTheMoleculeStoredThere) {
  const struct {
    QStringList positions;
    const char* position;
    int index;
  } cases[] = {
      {{"0", "2"}, "2", 1},     {{"0", "2"}, "2.0", 1}, {{"0", "2"}, "0", 0},  {{"0", "2"}, "", 0},
      {{"0", "2"}, "1", 1},     {{"0", "1.0"}, "1", 1}, {{"0", "1e0"}, "1.0", 1}, {{"0", "0"}, "0", 0},
      {{"0", "0"}, "1", 1},     {{}, "3", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tes::db::indexAtPosition(c.positions, c.position), c.index)
        << c.positions.join(',').toStdString() << " / " << c.position;
}

// A receptor's membrane state is read as Netwright shows it: in the membrane.
TEST(StoredCodes, AReceptorIsInTheMembraneWhateverItsRowStates) {
  const struct {
    const char* status;
    const char* category;
    bool inTheMembrane;
  } cases[] = {
      {"Membrane Associated", "Other", true}, {"Freely Diffusing", "Other", false}, {"", "Other", false},
      {"", "", false},                        {"", "Receptor", true},               {"Membrane Associated", "Receptor", true},
      {"Freely Diffusing", "Receptor", true}, {"", "receptor", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tes::db::isMembraneAssociated(c.status, c.category), c.inTheMembrane) << c.status << c.category;
}

// A map code matches a code of the same entries only: never a longer code it
// begins, nor a shorter one that begins it.
TEST(StoredPosition, AMapCodeMatchesNoCodeItBeginsOrThatBeginsIt) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"1;0", "1.0;0e0", true}, {"0", "", true},       {"1", "1;0", false},     {"1;0", "1;0;2", false},
      {"1;0", "1", false},      {"1;0;2", "1;0", false}, {"", "0;0", false},   {"1;0", "0;1", false},
      {"1;x", "1;x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tes::db::sameMapCode(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(tes::db::indexOfMapCode({"1;0;2", "1;0"}, "1;0"), 1);
  EXPECT_EQ(tes::db::indexOfMapCode({"1", "1;0"}, "1;0"), 1);
  EXPECT_EQ(tes::db::indexOfMapCode({"1;0"}, "1"), -1);
  EXPECT_EQ(tes::db::indexOfMapCode({"1"}, "1;0"), -1);
  EXPECT_EQ(tes::db::indexOfMapCode({"0;1", "1.0;0"}, "1;0"), 1);
}

// A rate of the network is a finite number of 0 or more that must be given;
// an interaction's rates (never in the network) take "-1", their "not set",
// and read a missing one as 0.
TEST(StoredRate, IsAFiniteNumberInTheCFormOf0OrMoreUnlessAnInteractionsRate) {
  using tes::db::RateColumn;
  const struct {
    const char* text;
    std::optional<double> ofNetwork;
    std::optional<double> ofInteraction;
  } cases[] = {
      {"0.5", 0.5, 0.5},   {"1e6", 1e6, 1e6},  {"1.5E-3", 1.5e-3, 1.5e-3}, {"10", 10.0, 10.0},   {"0", 0.0, 0.0},
      {"1.0", 1.0, 1.0},   {"-0", -0.0, -0.0}, {"-1", {}, -1.0},          {"-1e-9", {}, -1e-9}, {"", {}, 0.0},
      {"0,5", {}, {}},     {"1,5e6", {}, {}},  {"nan", {}, {}},           {"inf", {}, {}},      {"-inf", {}, {}},
      {"1e999", {}, {}},   {"fast", {}, {}},   {"0x1", {}, {}},           {" ", {}, {}},
  };
  underBothLocales([&] {
    for (const auto& c : cases) {
      EXPECT_EQ(tes::db::storedRate(c.text), c.ofNetwork) << c.text;
      EXPECT_EQ(tes::db::storedRate(c.text, RateColumn::ofInteraction), c.ofInteraction) << c.text;
    }
  });
  EXPECT_EQ(tes::db::rateProblem("1e6"), QString());
  EXPECT_EQ(tes::db::rateProblem("0,5"),
            "\"0,5\" is no finite number in the C form (a point before the decimals, such as 0.5 or 1.5e6)");
  EXPECT_EQ(tes::db::rateProblem("-1"), "\"-1\" is below 0, which no rate or diffusion coefficient is");
  EXPECT_EQ(tes::db::rateProblem(""), "\"\" is empty, and a rate or diffusion coefficient has no default");
  EXPECT_EQ(tes::db::rateProblem("", RateColumn::ofNetwork, true),
            "NULL holds no number, and a rate or diffusion coefficient has no default");
  EXPECT_EQ(tes::db::rateProblem("-1", RateColumn::ofInteraction), QString());
  EXPECT_EQ(tes::db::rateProblem("", RateColumn::ofInteraction, true), QString());
}

// ---------------------------------------------------------------- the rows a check names

class StoredValueCheckTest : public tes::test::ModelDbTest {
 protected:
  // The example's rows by SQL: a molecule with two components, a state and
  // a site; a second molecule; an interaction; a complex of both and one of
  // each alone, with their aliases; the rules between them.
  void SetUp() override {
    ModelDbTest::SetUp();
    for (const char* sql : {
             "insert into mol (orvixId, shortName, diffCoeff) values ('mol-1', 'R', '0.01'), ('mol-2', 'L', '10')",
             "insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-1', 'mol-1', '0'), ('mcp-2', 'mol-1', '1'), "
             "('mcp-3', 'mol-2', '0')",
             "insert into mcpState values ('mcp-1', 'u', '0', ''), ('mcp-1', 'p', '1', '')",
             "insert into mcpMcp values ('mol-1', '0', '1')",
             "insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex) values ('bst-1', 'mol-1', '1', '0'), "
             "('bst-2', 'mol-2', '0', '0')",
             "insert into mli (orvixId, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, assocRate, dissocRate) "
             "values ('mli-1', 'mol-2', 'bst-2', 'mol-1', 'bst-1', '-1', '-1')",
             "insert into cpx (orvixId, shortName) values ('cps-3', 'LR'), ('cps-4', 'R'), ('cps-5', 'L')",
             "insert into cpxMol values ('cps-3', 'mol-2', '0'), ('cps-3', 'mol-1', '1'), ('cps-4', 'mol-1', '0'), "
             "('cps-5', 'mol-2', '0')",
             "insert into cpxBstBst values ('cps-3', '0', 'bst-2', '1', 'bst-1', '')",
             "insert into cpxAlias (orvixId, alias, cpxOrvixId, mcpStateCode) values "
             "('cpa-1', 'LR', 'cps-3', '<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"\"/></mol>"
             "<mol pos=\"2\"><mcp pos=\"1\" states=\"u;p(-)\"/><mcp pos=\"2\" states=\"\"/></mol></cpx>'), "
             "('cpa-2', 'LR u', 'cps-3', ''), ('cpa-3', 'R', 'cps-4', ''), ('cpa-4', 'L', 'cps-5', '')",
             "insert into cxi (orvixId, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex, cpx1MolMapCode, "
             "cpxAlias2OrvixId, bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, cpxAliasResultOrvixId) "
             "values ('cpi-1', 'cpa-4', 'bst-2', '0', '0', 'cpa-3', 'bst-1', '0', '1', '1e6', 'cpa-2')",
             "insert into cad (orvixId, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex, cpxAliasR1OrvixId, "
             "cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, dissocRate) "
             "values ('cpd-1', 'cpa-2', 'bst-2', '0', 'cpa-4', '0', 'cpa-3', '1', '0.1')",
             "insert into trn (orvixId, fromCpxAliasOrvixId, toCpxAliasOrvixId, toCpxMolMapCode, transformationRate) "
             "values ('trn-1', 'cpa-2', 'cpa-1', '0;1', '0.5')",
         })
      ASSERT_TRUE(model.exec(sql)) << sql;
  }

  static QStringList reasons(const QList<StoredValueFault>& faults) {
    QStringList texts;
    for (const StoredValueFault& fault : faults) texts << fault.reason();
    return texts;
  }
};

TEST_F(StoredValueCheckTest, AFileWhoseValuesAllReadHasNoFault) {
  for (const char* sql : {
           "update mcp set posIndex = '1.0' where orvixId = 'mcp-2'",
           "update bst set posIndex = NULL, mcpPosIndex = '1e0' where orvixId = 'bst-1'",
           "update mol set diffCoeff = '0' where orvixId = 'mol-2'",
           // An interaction's rates may be left out; an empty or NULL orientation is none.
           "update mli set assocRate = NULL, dissocRate = '', orientation = NULL",
           "update cxi set orientation = 'no'",
           "update cad set orientation = ''",
           "update trn set orientation = 'trans'",
           // The codes Netwright writes when none is chosen, and NULL as an empty text.
           "update mol set category = NULL where orvixId = 'mol-1'",
           "update mol set category = 'Small Molecule' where orvixId = 'mol-2'",
           "update cxi set assocType = 'Intra Complex'",
           "update cad set dissocType = NULL",
           "update trn set isSameCpxSpecies = ''",
       })
    ASSERT_TRUE(model.exec(sql)) << sql;
  StoredValueCheck check(db());
  expectFirstFault(check, QString());
  EXPECT_TRUE(check.ofMolecule("mol-1").isEmpty());
  EXPECT_TRUE(check.ofComplex("cps-3").isEmpty());
  EXPECT_TRUE(check.ofTransformation("trn-1").isEmpty());
  EXPECT_TRUE(check.ofInteraction("mli-1").isEmpty());
  EXPECT_TRUE(check.ofAssociation("cpi-1").isEmpty());
  EXPECT_TRUE(check.ofDissociation("cpd-1").isEmpty());
}

// Each refused text, in each kind of column: named by the check of its
// entity and as the file's first fault, with the table, the row, the column
// and the text.
TEST_F(StoredValueCheckTest, NamesTheTableTheRowTheColumnAndTheText) {
  const QString noPosition = "is no whole number from 0 to 2147483647";
  const QString noRate = "is no finite number in the C form (a point before the decimals, such as 0.5 or 1.5e6)";
  const QString belowZero = "is below 0, which no rate or diffusion coefficient is";
  const QString emptyRate = "\"\" is empty, and a rate or diffusion coefficient has no default";
  const QString nullRate = "NULL holds no number, and a rate or diffusion coefficient has no default";
  const QString noOrientation = "is none of the orientations \"no\", \"cis\" and \"trans\" (or an empty text for none)";
  const struct {
    const char* sql;
    QList<StoredValueFault> (StoredValueCheck::*ofEntity)(const QString&);
    const char* entity;
    QString reason;
    bool isRate;
  } cases[] = {
      {"update mol set diffCoeff = 'nan' where orvixId = 'mol-2'", &StoredValueCheck::ofMolecule, "mol-2",
       "table mol, row mol-2, column diffCoeff: \"nan\" " + noRate, true},
      {"update mcp set posIndex = '2147483648' where orvixId = 'mcp-2'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mcp, row mcp-2, column posIndex: \"2147483648\" " + noPosition, false},
      {"update mcpState set posIndex = '1.5' where state = 'p'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mcpState, the row of component mcp-1 for state \"p\", column posIndex: \"1.5\" " + noPosition, false},
      {"update mcpMcp set mcp2PosIndex = 'abc'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mcpMcp, a row of molecule mol-1, column mcp2PosIndex: \"abc\" " + noPosition, false},
      {"update bst set mcpPosIndex = '0x1' where orvixId = 'bst-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table bst, row bst-1, column mcpPosIndex: \"0x1\" " + noPosition, false},
      {"update bst set posIndex = '-1' where orvixId = 'bst-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table bst, row bst-1, column posIndex: \"-1\" " + noPosition, false},
      {"update mli set dissocRate = 'inf'", &StoredValueCheck::ofInteraction, "mli-1",
       "table mli, row mli-1, column dissocRate: \"inf\" " + noRate, true},
      {"update cpxMol set molPosIndex = '\xEF\xBC\x91' where molOrvixId = 'mol-1'", &StoredValueCheck::ofComplex,
       "cps-3",
       QString::fromUtf8("table cpxMol, the row of complex cps-3 for molecule mol-1, column molPosIndex: "
                         "\"\xEF\xBC\x91\" ") +
           noPosition,
       false},
      {"update cpxBstBst set bst2MolPosIndex = '1,0', bst2OrvixId = NULL", &StoredValueCheck::ofComplex, "cps-3",
       "table cpxBstBst, the bond row of complex cps-3 between sites bst-2 and (no site id), column bst2MolPosIndex: "
       "\"1,0\" " + noPosition,
       false},
      {"update cxi set assocRate = '0,5'", &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column assocRate: \"0,5\" " + noRate, true},
      {"update cxi set bst2MolPosIndex = 'abc'", &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column bst2MolPosIndex: \"abc\" " + noPosition, false},
      {"update cad set cpx2MolMapCode = '1.5'", &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column cpx2MolMapCode: \"1.5\" holds the entry \"1.5\", which " + noPosition, false},
      {"update cad set dissocRate = '1,5e6'", &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column dissocRate: \"1,5e6\" " + noRate, true},
      {"update trn set toCpxMolMapCode = '0;0x1'", &StoredValueCheck::ofTransformation, "trn-1",
       "table trn, row trn-1, column toCpxMolMapCode: \"0;0x1\" holds the entry \"0x1\", which " + noPosition, false},
      // Below 0, empty and NULL: no rate of the network.
      {"update mol set diffCoeff = '-1' where orvixId = 'mol-2'", &StoredValueCheck::ofMolecule, "mol-2",
       "table mol, row mol-2, column diffCoeff: \"-1\" " + belowZero, true},
      {"update cxi set assocRate = NULL", &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column assocRate: " + nullRate, true},
      {"update cad set dissocRate = ''", &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column dissocRate: " + emptyRate, true},
      {"update trn set transformationRate = '-0.5'", &StoredValueCheck::ofTransformation, "trn-1",
       "table trn, row trn-1, column transformationRate: \"-0.5\" " + belowZero, true},
      // A rule's orientation other than the words Netwright writes.
      {"update cxi set orientation = '1'", &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column orientation: \"1\" " + noOrientation, false},
      {"update cad set orientation = 'NO'", &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column orientation: \"NO\" " + noOrientation, false},
      {"update trn set orientation = ' cis'", &StoredValueCheck::ofTransformation, "trn-1",
       "table trn, row trn-1, column orientation: \" cis\" " + noOrientation, false},
      {"update mli set orientation = 'Trans'", &StoredValueCheck::ofInteraction, "mli-1",
       "table mli, row mli-1, column orientation: \"Trans\" " + noOrientation, false},
      // The other codes: none of the words Netwright writes.
      {"update mol set category = 'kinase' where orvixId = 'mol-2'", &StoredValueCheck::ofMolecule, "mol-2",
       "table mol, row mol-2, column category: \"kinase\" is none of the categories \"Other\", \"Receptor\", "
       "\"GTPase\", \"Enzyme\", \"Kinase\", \"Phosphatase\", \"GEF\", \"GAP\", \"Adaptor\" and \"Small Molecule\" "
       "(or an empty text for none)",
       false},
      {"update cxi set assocType = '2d'", &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column assocType: \"2d\" is none of the association types \"2D\", \"3D\" and "
       "\"Intra Complex\" (or an empty text for none)",
       false},
      {"update cad set dissocType = '3D'", &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column dissocType: \"3D\" is none of the dissociation types \"Intra Complex\" (or an "
       "empty text for one between complexes)",
       false},
      {"update trn set isSameCpxSpecies = 'yes'", &StoredValueCheck::ofTransformation, "trn-1",
       "table trn, row trn-1, column isSameCpxSpecies: \"yes\" is none of \"Y\" and \"N\" (or an empty text for "
       "not stated)",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    ASSERT_TRUE(model.exec(QString::fromUtf8(c.sql)));
    StoredValueCheck check(db());
    const QList<StoredValueFault> faults = (check.*c.ofEntity)(c.entity);
    EXPECT_EQ(reasons(faults), QStringList{c.reason});
    EXPECT_EQ(!faults.isEmpty() && faults.first().isRate, c.isRate);
    // The check of the whole file names it too, every row alike; Runwright's
    // where its loader reads the column (not the neighbour pairs, which
    // only the drawings use).
    expectFirstFault(check, c.reason);
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// An entity's check names the rows of that entity only, every one of them.
TEST_F(StoredValueCheckTest, AnEntitysCheckNamesEachOfItsFaultsAndNoOther) {
  ASSERT_TRUE(model.exec("update mcp set posIndex = 'a' where orvixId = 'mcp-2'"));
  ASSERT_TRUE(model.exec("update mcp set posIndex = 'b' where orvixId = 'mcp-3'"));
  ASSERT_TRUE(model.exec("update bst set posIndex = 'c', mcpPosIndex = 'd' where orvixId = 'bst-1'"));
  StoredValueCheck check(db());
  const QStringList faults = reasons(check.ofMolecule("mol-1"));
  ASSERT_EQ(faults.size(), 3) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults.at(0).startsWith("table mcp, row mcp-2, column posIndex: \"a\""));
  EXPECT_TRUE(faults.at(1).startsWith("table bst, row bst-1, column mcpPosIndex: \"d\""));
  EXPECT_TRUE(faults.at(2).startsWith("table bst, row bst-1, column posIndex: \"c\""));
  EXPECT_EQ(reasons(check.ofMolecule("mol-2")).size(), 1);
  EXPECT_TRUE(check.ofMolecule("mol-9").isEmpty());
}

// The values of the declared table's other checked columns, each refused as
// both programs read it: a membrane state or location none of the words
// Netwright writes, a name another row of its table has, an alias's state
// list that names a state its component does not have at that place.
TEST_F(StoredValueCheckTest, TheDeclaredTablesWordsNamesAndStateListsAreChecked) {
  const QString noStatus = "is none of the membrane states \"Freely Diffusing\" and \"Membrane Associated\" (or an "
                           "empty text for not stated)";
  const QString noLocation = "is none of the locations \"Outside-membrane\", \"Inside-membrane\" and \"In-membrane\" "
                             "(or an empty text for not stated)";
  // The complex of L and R and two aliases of it, one with R's states: the
  // fixture's.
  const struct {
    const char* sql;
    QList<StoredValueFault> (StoredValueCheck::*ofEntity)(const QString&);
    const char* entity;
    QString reason;  // empty: no fault
    bool isName;
  } cases[] = {
      {"update mol set memAssocStatus = '-1' where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mol, row mol-1, column memAssocStatus: \"-1\" " + noStatus, false},
      {"update mol set memAssocStatus = 'nan' where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mol, row mol-1, column memAssocStatus: \"nan\" " + noStatus, false},
      {"update mol set memAssocStatus = 'Elsewhere' where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mol, row mol-1, column memAssocStatus: \"Elsewhere\" " + noStatus, false},
      {"update mol set memAssocStatus = 'membrane associated' where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule,
       "mol-1", "table mol, row mol-1, column memAssocStatus: \"membrane associated\" " + noStatus, false},
      // Not stated: read, as Netwright writes none for an earlier version's row.
      {"update mol set memAssocStatus = '' where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule, "mol-1", "", false},
      {"update mol set memAssocStatus = NULL where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule, "mol-1", "",
       false},
      {"update mcp set location = '-1' where orvixId = 'mcp-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mcp, row mcp-1, column location: \"-1\" " + noLocation, false},
      {"update mcp set location = 'nan' where orvixId = 'mcp-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mcp, row mcp-1, column location: \"nan\" " + noLocation, false},
      {"update mcp set location = 'Elsewhere' where orvixId = 'mcp-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mcp, row mcp-1, column location: \"Elsewhere\" " + noLocation, false},
      {"update mcp set location = 'In-membrane' where orvixId = 'mcp-1'", &StoredValueCheck::ofMolecule, "mol-1", "",
       false},
      // Names: unique in their table; an empty one is none.
      {"update mol set shortName = 'L' where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule, "mol-1",
       "table mol, row mol-1, column shortName: \"L\" is also the name of row mol-2, and the names of the table are "
       "unique",
       true},
      {"update mol set shortName = '' ", &StoredValueCheck::ofMolecule, "mol-1", "", false},
      {"update cpxAlias set alias = 'LR' where orvixId = 'cpa-2'", &StoredValueCheck::ofAlias, "cpa-1",
       "table cpxAlias, row cpa-1, column alias: \"LR\" is also the name of row cpa-2, and the names of the table "
       "are unique",
       true},
      {"update cpx set shortName = 'LR' where orvixId = 'cps-4'", &StoredValueCheck::ofComplex, "cps-3",
       "table cpx, row cps-3, column shortName: \"LR\" is also the name of row cps-4, and the names of the table are "
       "unique",
       true},
      // Names compare exactly, as Netwright's save compares them.
      {"update mol set shortName = 'l' where orvixId = 'mol-1'", &StoredValueCheck::ofMolecule, "mol-1", "", false},
      // A state list read by place: "q" at p's place.
      {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u;q(-)') where orvixId = 'cpa-1'",
       &StoredValueCheck::ofAlias, "cpa-1",
       "table cpxAlias, row cpa-1, column mcpStateCode: the states \"u;q(-)\" of component mcp-1 (molecule mol-1 of "
       "complex cps-3) name \"q\" at place 2, but its state at that place is \"p\"",
       false},
      {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'p;u(-)') where orvixId = 'cpa-1'",
       &StoredValueCheck::ofAlias, "cpa-1",
       "table cpxAlias, row cpa-1, column mcpStateCode: the states \"p;u(-)\" of component mcp-1 (molecule mol-1 of "
       "complex cps-3) name \"p\" at place 1, but its state at that place is \"u\"",
       false},
      {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u;p(-);x') where orvixId = 'cpa-1'",
       &StoredValueCheck::ofAlias, "cpa-1",
       "table cpxAlias, row cpa-1, column mcpStateCode: the states \"u;p(-);x\" of component mcp-1 (molecule mol-1 "
       "of complex cps-3) name \"x\" at place 3, but it has 2 state(s)",
       false},
      // Each state a flag of its own: left as the species has it, on, off.
      {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(0);p') where orvixId = 'cpa-1'",
       &StoredValueCheck::ofAlias, "cpa-1", "", false},
      {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(-);p(-)') where orvixId = 'cpa-1'",
       &StoredValueCheck::ofAlias, "cpa-1", "", false},
      {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u;p') where orvixId = 'cpa-1'",
       &StoredValueCheck::ofAlias, "cpa-1", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    ASSERT_TRUE(model.exec(QString::fromUtf8(c.sql)));
    StoredValueCheck check(db());
    const QList<StoredValueFault> faults = (check.*c.ofEntity)(c.entity);
    EXPECT_EQ(reasons(faults), c.reason.isEmpty() ? QStringList() : QStringList{c.reason});
    EXPECT_EQ(!faults.isEmpty() && faults.first().isName, c.isName);
    EXPECT_FALSE(!faults.isEmpty() && faults.first().isRate);
    expectFirstFault(check, c.reason);
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// References, places, states, colours, ids and keys: each value outside its
// column's kind is named by the check of the whole file (by Runwright's where
// its loader reads the column: no colour, drawing, counter, key, initial
// assignment or rule name), and by the page of its entity unless that page
// names it in its own words.
TEST_F(StoredValueCheckTest, AValueNamingWhatIsNotThereIsNamedByTableRowAndColumn) {
  using Finder = QList<StoredValueFault> (StoredValueCheck::*)(const QString&);
  const struct {
    QStringList sql;
    Finder ofEntity;  // null: the rows of no page
    const char* entity;
    QString reason;  // of the file's first fault
    bool onPage;     // the entity's page is given the fault as well
  } cases[] = {
      // A rule's aliases: an id of no alias, an empty one, a missing one.
      {{"update cxi set cpxAlias1OrvixId = 'cpa-99'"}, &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column cpxAlias1OrvixId: \"cpa-99\" is the id of no row of table cpxAlias", true},
      {{"update cxi set cpxAlias2OrvixId = ''"}, &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column cpxAlias2OrvixId: \"\" names no row of table cpxAlias, and the row must name one",
       true},
      {{"update cxi set cpxAliasResultOrvixId = NULL"}, &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column cpxAliasResultOrvixId: NULL names no row of table cpxAlias, and the row must "
       "name one",
       true},
      {{"update cad set cpxAliasR2OrvixId = 'cpa-99'"}, &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column cpxAliasR2OrvixId: \"cpa-99\" is the id of no row of table cpxAlias", true},
      {{"update trn set fromCpxAliasOrvixId = NULL"}, &StoredValueCheck::ofTransformation, "trn-1",
       "table trn, row trn-1, column fromCpxAliasOrvixId: NULL names no row of table cpxAlias, and the row must "
       "name one",
       true},
      {{"update cpxAlias set cpxOrvixId = 'cps-99' where orvixId = 'cpa-3'"}, &StoredValueCheck::ofAlias, "cpa-3",
       "table cpxAlias, row cpa-3, column cpxOrvixId: \"cps-99\" is the id of no row of table cpx", true},
      {{"update mli set bst2OrvixId = 'bst-99'"}, &StoredValueCheck::ofInteraction, "mli-1",
       "table mli, row mli-1, column bst2OrvixId: \"bst-99\" is the id of no row of table bst", true},
      // A site's component and a rule's or bond's molecule: a place of the
      // part named, holding the site.
      {{"update bst set mcpPosIndex = '9' where orvixId = 'bst-1'"}, &StoredValueCheck::ofMolecule, "mol-1",
       "table bst, row bst-1, column mcpPosIndex: \"9\" is the position of no component of molecule mol-1, whose "
       "components are at \"0\" and \"1\"",
       false},
      {{"update mcp set posIndex = '9' where orvixId = 'mcp-2'"}, &StoredValueCheck::ofMolecule, "mol-1",
       "table bst, row bst-1, column mcpPosIndex: \"1\" is the position of no component of molecule mol-1, whose "
       "components are at \"0\" and \"9\"",
       false},
      {{"update cxi set bst1MolPosIndex = '3'"}, &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column bst1MolPosIndex: \"3\" names no molecule of complex cps-5 (the complex of alias "
       "cpa-4), whose molecules are at \"0\"",
       true},
      {{"update cad set bst1OrvixId = 'bst-1'"}, &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column bst1MolPosIndex: \"0\" names molecule mol-2 of complex cps-3 (the complex of "
       "alias cpa-2), and site bst-1 is not on it: it is a site of molecule mol-1",
       true},
      {{"update cpxBstBst set bst2MolPosIndex = '5'"}, &StoredValueCheck::ofComplex, "cps-3",
       "table cpxBstBst, the bond row of complex cps-3 between sites bst-2 and bst-1, column bst2MolPosIndex: \"5\" "
       "names no molecule of complex cps-3, whose molecules are at \"0\" and \"1\"",
       false},
      {{"update cpxMol set molOrvixId = 'mol-9' where cpxOrvixId = 'cps-4'"}, &StoredValueCheck::ofComplex, "cps-4",
       "table cpxMol, the row of complex cps-4 for molecule mol-9, column molOrvixId: \"mol-9\" is the id of no row "
       "of table mol",
       false},
      // A bond of a site and no other, a site bound to two sites or to
      // itself: the page names the rows it cannot draw in its own words.
      {{"update cpxBstBst set bst2OrvixId = NULL"}, &StoredValueCheck::ofComplex, "cps-3",
       "table cpxBstBst, the bond row of complex cps-3 between sites bst-2 and (no site id), column bst2OrvixId: NULL "
       "names no row of table bst, and the row must name one",
       false},
      {{"update cpxBstBst set bst1OrvixId = ''"}, &StoredValueCheck::ofComplex, "cps-3",
       "table cpxBstBst, the bond row of complex cps-3 between sites (no site id) and bst-1, column bst1OrvixId: \"\" "
       "names no row of table bst, and the row must name one",
       false},
      {{"insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex) values ('bst-3', 'mol-1', '1', '1')",
        "insert into cpxBstBst values ('cps-3', '0', 'bst-2', '1', 'bst-3', '')"},
       &StoredValueCheck::ofComplex, "cps-3",
       "table cpxBstBst, the bond row of complex cps-3 between sites bst-2 and bst-1, column bst1MolPosIndex: site "
       "bst-2 of molecule \"0\" of complex cps-3 is bound to 2 sites, and a site holds one bond",
       false},
      {{"update cpxBstBst set bst2MolPosIndex = '0', bst2OrvixId = 'bst-2'"}, &StoredValueCheck::ofComplex, "cps-3",
       "table cpxBstBst, the bond row of complex cps-3 between sites bst-2 and bst-2, column bst1MolPosIndex: site "
       "bst-2 of molecule \"0\" of complex cps-3 is bound to itself, and a bond joins two sites",
       false},
      // A map of a rule: one entry per molecule of the alias it maps, each a
      // molecule of the other alias's complex.
      {{"update trn set toCpxMolMapCode = '0'"}, &StoredValueCheck::ofTransformation, "trn-1",
       "table trn, row trn-1, column toCpxMolMapCode: \"0\" has 1 entry, and a map has one per molecule of the alias cpa-1 "
       "it maps, whose complex cps-3 has 2 molecule(s)",
       true},
      {{"update cxi set cpx2MolMapCode = '2'"}, &StoredValueCheck::ofAssociation, "cpi-1",
       "table cxi, row cpi-1, column cpx2MolMapCode: \"2\" names molecule 2 of the result alias cpa-2, whose complex "
       "cps-3 has 2 molecule(s)",
       true},
      {{"update cad set cpx1MolMapCode = '0;1'"}, &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column cpx1MolMapCode: \"0;1\" has 2 entries, and a map has one per molecule of the "
       "alias cpa-4 it maps, whose complex cps-5 has 1 molecule(s)",
       true},
      // The complexes a rule joins or splits: a result that holds no
      // partner, a bond the source does not have, a product that is no part
      // of the source.
      {{"update cxi set cpxAliasResultOrvixId = 'cpa-3', cpx2MolMapCode = '0'"}, &StoredValueCheck::ofAssociation,
       "cpi-1",
       "table cxi, row cpi-1, column cpxAliasResultOrvixId: \"cpa-3\" names an alias of complex cps-4, which holds "
       "complex cps-5 of the partner alias cpa-4 on no side of a bond at site bst-2, and the result of an association "
       "holds both partners bound at their sites",
       true},
      {{"insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex) values ('bst-3', 'mol-2', '0', '1')",
        "update cad set bst1OrvixId = 'bst-3'"},
       &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column bst1MolPosIndex: \"0\" names the molecule of site bst-3 in complex cps-3 of the "
       "source alias cpa-2, where the site is bound to nothing, and a dissociation breaks a bond of its source",
       true},
      {{"update cad set cpxAliasR1OrvixId = 'cpa-2'"}, &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column cpxAliasR1OrvixId: \"cpa-2\" names an alias of complex cps-3, which is not the "
       "part of complex cps-3 of the source alias cpa-2 on the side of site bst-2 at molecule \"0\" once the bond "
       "there is broken",
       true},
      {{"update cad set cpxAliasR2OrvixId = 'cpa-4'"}, &StoredValueCheck::ofDissociation, "cpd-1",
       "table cad, row cpd-1, column cpxAliasR2OrvixId: \"cpa-4\" names an alias of complex cps-5, which is not the "
       "part of complex cps-3 of the source alias cpa-2 on the side of site bst-1 at molecule \"1\" once the bond "
       "there is broken",
       true},
      // A molecule row of an earlier version names none, nor does the
      // complex's drawing at its position.
      {{"update cpxMol set molOrvixId = NULL where cpxOrvixId = 'cps-4'"}, &StoredValueCheck::ofComplex, "cps-4",
       "table cpxMol, the row of complex cps-4 for molecule (no molecule id), column molOrvixId: NULL names no "
       "molecule, and the drawing of complex cps-4 places none of its own at the row's position \"0\"",
       false},
      // States: an alias's complex state, a complex's list, a component's.
      {{"update cpx set states = 'open;shut' where orvixId = 'cps-3'",
        "update cpxAlias set cpxState = 'ajar' where orvixId = 'cpa-2'"},
       &StoredValueCheck::ofAlias, "cpa-2",
       "table cpxAlias, row cpa-2, column cpxState: \"ajar\" is none of the states \"open;shut\" of complex cps-3 (or "
       "an empty text for none)",
       true},
      // A state's name, never a part of one.
      {{"update cpx set states = 'open;closed' where orvixId = 'cps-3'",
        "update cpxAlias set cpxState = 'pen' where orvixId = 'cpa-2'"},
       &StoredValueCheck::ofAlias, "cpa-2",
       "table cpxAlias, row cpa-2, column cpxState: \"pen\" is none of the states \"open;closed\" of complex cps-3 "
       "(or an empty text for none)",
       true},
      {{"update cpx set states = 'open;shut;open' where orvixId = 'cps-3'"}, &StoredValueCheck::ofComplex, "cps-3",
       "table cpx, row cps-3, column states: the states \"open;shut;open\" name \"open\" twice, and an alias names a "
       "state of its complex by its name",
       true},
      {{"insert into mcpState values ('mcp-1', 'u', '2', '')"}, &StoredValueCheck::ofMolecule, "mol-1",
       "table mcpState, the row of component mcp-1 for state \"u\", column state: \"u\" is also the name of another "
       "state of component mcp-1, and a component names each of its states once",
       false},
      // An alias's state code describing parts its complex does not have.
      {{"update cpxAlias set mcpStateCode = replace(mcpStateCode, '</cpx>', '<mol pos=\"3\"/></cpx>') "
        "where orvixId = 'cpa-1'"},
       &StoredValueCheck::ofAlias, "cpa-1",
       "table cpxAlias, row cpa-1, column mcpStateCode: the state code describes 3 molecule(s), but complex cps-3 has "
       "2",
       true},
      {{"update cpxAlias set mcpStateCode = replace(mcpStateCode, '</mol></cpx>', '<mcp pos=\"3\"/></mol></cpx>') "
        "where orvixId = 'cpa-1'"},
       &StoredValueCheck::ofAlias, "cpa-1",
       "table cpxAlias, row cpa-1, column mcpStateCode: the state code describes 3 component(s) of molecule mol-1 "
       "(place 2 of complex cps-3), but it has 2",
       true},
      // Colours, drawings, pictures.
      {{"update mol set color = 'greenish' where orvixId = 'mol-2'"}, &StoredValueCheck::ofMolecule, "mol-2",
       "table mol, row mol-2, column color: \"greenish\" is no colour name such as \"#c0c0c0\" (or an empty text for "
       "the default)",
       true},
      {{"update mcpState set color = '#12345' where state = 'p'"}, &StoredValueCheck::ofMolecule, "mol-1",
       "table mcpState, the row of component mcp-1 for state \"p\", column color: \"#12345\" is no colour name such "
       "as \"#c0c0c0\" (or an empty text for the default)",
       true},
      {{"update mol set graphicsInfo = '<schema><mol orvixId=\"mol-1\"><boundingRect x=\"0,5\"/></mol></schema>' "
        "where orvixId = 'mol-1'"},
       &StoredValueCheck::ofMolecule, "mol-1",
       "table mol, row mol-1, column graphicsInfo: the drawing gives \"0,5\" as the x of the mol mol-1, which is no "
       "finite number in the C form (a point before the decimals, such as 0.5)",
       false},
      // An icon's bytes no program reads: each draws the entity from the
      // model.
      {{"insert into iconImage values ('mol-1', 'mol', '20x15', x'89504e470d0a1a0a')"}, &StoredValueCheck::ofMolecule,
       "mol-1", "", false},
      {{"insert into iconImage values ('', 'cpx', '20x15', NULL)"}, nullptr, "",
       "table iconImage, the icon of cpx (no entity id) at size 20x15, column orvixId: \"\" names no row of table "
       "cpx, and the row must name one",
       false},
      {{"insert into iconImage values ('cps-3', 'species', '20x15', NULL)"}, nullptr, "",
       "table iconImage, the icon of species cps-3 at size 20x15, column tesType: \"species\" is none of the icon "
       "types \"mol\", \"cpx\" and \"cpa\"",
       false},
      // The rows of no page: references, counters, keys, initial assignments.
      {{"insert into dbReference values ('mol', '', 'Accession', 'P12345')"}, nullptr, "",
       "table dbReference, the reference row of mol (no entity id), column orvixId: \"\" names no row of table mol, "
       "and the row must name one",
       false},
      {{"insert into dbReference values ('mcpState', 'mcp-1', 'Accession', 'P12345')"}, nullptr, "",
       "table dbReference, the reference row of mcpState mcp-1, column tableName: \"mcpState\" names no table of the "
       "model file whose rows have ids",
       false},
      {{"insert into tableKey values ('mol', 'orvixId', 2), ('mol', 'orvixId', 3)"}, nullptr, "",
       "table tableKey, the counter of mol.orvixId, column tableName: the counter of \"mol\" and column \"orvixId\" "
       "has 2 rows, and a counter hands out each number once from its one row",
       false},
      {{"insert into modelMeta values ('0', 'A'), ('0.0', 'B')"}, nullptr, "",
       "table modelMeta, the row of key \"0\", column keyName: \"0\" is the key of 2 rows, and a key has one row",
       false},
      {{"insert into inaCpa values ('ina-99', 'cpa-1', '1.0', 'uM', '')"}, nullptr, "",
       "table inaCpa, the concentration of complex alias cpa-1 in initial assignment ina-99, column inaOrvixId: "
       "\"ina-99\" is the id of no row of table ina",
       false},
      // Ids and rule names unique in their table.
      {{"insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-3', 'R again', 'cps-4')"},
       &StoredValueCheck::ofAlias, "cpa-4",
       "table cpxAlias, row cpa-3, column orvixId: \"cpa-3\" is also the id of another row of the table, and a "
       "table's ids are unique",
       false},
      {{"update trn set shortName = 'turn'",
        "insert into trn select 'trn-2', shortName, fullName, fromCpxAliasOrvixId, toCpxAliasOrvixId, "
        "toCpxMolMapCode, transformationRate, isSameCpxSpecies, orientation, annotation from trn"},
       &StoredValueCheck::ofTransformation, "trn-1",
       "table trn, row trn-1, column shortName: \"turn\" is also the name of row trn-2, and the names of the table "
       "are unique",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql.join(' ').toStdString());
    ASSERT_TRUE(model.exec("savepoint one_case"));
    for (const QString& sql : c.sql) ASSERT_TRUE(model.exec(sql));
    StoredValueCheck check(db());
    expectFirstFault(check, c.reason);
    if (c.ofEntity) {
      EXPECT_EQ(reasons((check.*c.ofEntity)(c.entity)), c.onPage ? QStringList{c.reason} : QStringList());
    }
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// What the file and the programs write read as they are: an alias's state
// list without its trailing "don't care" entries (as the alias page writes
// it), a complex's states with an empty part, colours Qt names, no picture.
TEST_F(StoredValueCheckTest, TheFormsTheProgramsWriteAreRead) {
  for (const char* sql : {
           // The transformation's product "u off" keeps p as the species has it.
           "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(-)') where orvixId = 'cpa-1'",
           "update cpx set states = 'open;;shut' where orvixId = 'cps-3'",
           "update cpxAlias set cpxState = '' where orvixId = 'cpa-1'",
           "update cpxAlias set cpxState = 'shut' where orvixId = 'cpa-2'",
           "update mol set color = '#c0c0c0' where orvixId = 'mol-1'",
           "update mol set color = NULL where orvixId = 'mol-2'",
           "update mcpState set color = 'red'",
           "insert into iconImage values ('cpa-1', 'cpa', '20x15', NULL), ('cps-3', 'cpx', '40x30', '')",
           "insert into dbReference values ('cpx', 'cps-3', 'Accession', 'P1'), ('mol', 'mol-1', 'Other', '')",
           "insert into tableKey values ('mol', 'orvixId', 2), ('bstbstmli', 'orvixId', '1')",
           "insert into modelMeta values ('0', 'A'), ('1', 'B'), ('7', 'kept')",
           "insert into ina values ('ina000001', 'start', '3', '')",
           "insert into inaCpt values ('ina000001', 'ict000001', 'cell', '')",
           "insert into inaCpa values ('ina000001', 'cpa-1', '1.0', 'uM', '')",
           // Rows kept beside entities since deleted on their pages.
           "insert into iconImage values ('cps-9', 'cpx', '20x15', NULL)",
           "insert into dbReference values ('cpx', 'cps-9', 'Accession', 'P2')",
           "insert into inaCpa values ('ina000001', 'cpa-99', '2.0', 'uM', '')",
           // Rows of an earlier version: a complex's molecule row naming no
           // molecule.
           "update cpxMol set molOrvixId = NULL where cpxOrvixId = 'cps-5'",
           "update cpx set graphicsInfo = '<schema><cpx><mol posIndex=\"0\" orvixId=\"mol-2\"/></cpx></schema>' "
           "where orvixId = 'cps-5'",
           // A bond stored twice, once with its ends the other way round.
           "insert into cpxBstBst values ('cps-3', '1', 'bst-1', '0', 'bst-2', '')",
           // A bond opened inside a ring leaves one complex, whose states the
           // products give.
           "update cad set dissocType = 'Intra Complex', cpxAliasR1OrvixId = 'cpa-1', cpx1MolMapCode = '0;1'",
       })
    ASSERT_TRUE(model.exec(sql)) << sql;
  StoredValueCheck check(db());
  for (const Program program : {Program::netwright, Program::runwright}) {
    const std::optional<StoredValueFault> first = check.firstFaultOfModel(program);
    EXPECT_FALSE(first) << first->reason().toStdString();
  }
}

// Every kind the declared table can give a column has its check.
TEST(StoredValueKinds, EveryKindHasItsCheck) {
  for (int kind = 0; kind < static_cast<int>(tes::db::ValueKind::kindCount); ++kind)
    EXPECT_TRUE(StoredValueCheck::hasCheck(static_cast<tes::db::ValueKind>(kind))) << "kind " << kind;
}

// The rows of an example model file, copied into the test's database.
void copyExample(tes::test::TempModelDb& model, const char* name) {
  ASSERT_TRUE(model.exec(QStringLiteral("attach database '%1/%2' as example")
                             .arg(QStringLiteral(TES_EXAMPLES_DIR), QLatin1String(name))));
  for (const QString& table : tes::db::ModelSchema::tableNames())
    ASSERT_TRUE(model.exec(QStringLiteral("insert into main.%1 select * from example.%1").arg(table)));
  ASSERT_TRUE(model.exec("detach database example"));
}

// The examples Netwright wrote hold no value outside its column's kind.
TEST(StoredValueKinds, TheExamplesHaveNoFault) {
  for (const char* name : {"receptor_ligand.dbf", "abc_model.dbf"}) {
    SCOPED_TRACE(name);
    tes::test::TempModelDb model;
    ASSERT_TRUE(model.isReady());
    copyExample(model, name);
    const std::optional<StoredValueFault> first = StoredValueCheck(model.db()).firstFaultOfModel(Program::netwright);
    EXPECT_FALSE(first) << first->reason().toStdString();
  }
}

// The example with a row in every table: what Netwright writes, read whole.
class ExampleWithEveryTable : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    copyExample(model, "receptor_ligand.dbf");
    if (HasFatalFailure()) return;
    for (const QString& sql : tes::test::rowsOfTheTablesTheExampleLeavesEmpty())
      ASSERT_TRUE(model.exec(sql)) << sql.toStdString();
  }

  // The file loaded as Runwright loads it, and the ODE text of its network
  // from every named alias up to three molecules; empty when the load
  // refuses the file.
  QString networkText() {
    TesModel loaded;
    return loaded.loadFromDb(&db()) ? tes::test::networkText(loaded) : QString();
  }
};

// What Runwright checks of a file is what its loader reads, and it reads
// the file once: the columns the statements of its load read (of the
// example, one of whose complexes has a molecule row of an earlier version,
// naming no molecule, which the complex's drawing names) are those the
// declared table says it reads, every one of them, and no other; and each
// statement runs once: each table is read by one, the drawing by its row.
TEST_F(ExampleWithEveryTable, RunwrightReadsTheColumnsDeclaredForItAndNoOther) {
  ASSERT_TRUE(model.exec("update cpxMol set molOrvixId = NULL where cpxOrvixId = 'cps-000001'"));
  tes::test::ColumnReads reads(db().connection());
  ASSERT_TRUE(reads.isActive());
  TesModel loaded;
  ASSERT_TRUE(loaded.loadFromDb(&db())) << loaded.loadFailure()->reason.toStdString();
  ASSERT_TRUE(loaded.cpxHash.contains("cps-000001"));
  const QStringList read = reads.columns();
  QStringList declared = tes::db::ModelSchema::columnsReadBy(Program::runwright);
  declared.sort();
  QStringList undeclared, unread;
  for (const QString& column : read)
    if (!declared.contains(column)) undeclared << column;
  for (const QString& column : declared)
    if (!read.contains(column)) unread << column;
  EXPECT_TRUE(undeclared.isEmpty()) << "read, but not declared as read by Runwright: "
                                    << undeclared.join(", ").toStdString();
  EXPECT_TRUE(unread.isEmpty()) << "declared as read by Runwright, but never read by its loader: "
                                << unread.join(", ").toStdString();
  for (const QString& sql : reads.statements()) EXPECT_EQ(reads.runs(sql), 1) << sql.toStdString();
}

// A text each kind refuses in any column of it, written over the value of
// the table's first row; or, for a value that must differ from the other
// rows', a copy of that row. Kinds that read every text have none.
struct RefusedSample {
  tes::db::ValueKind kind;
  const char* text;  // null: a copy of the row
};
const RefusedSample kRefusedSamples[] = {
    {tes::db::ValueKind::rowId, nullptr},
    {tes::db::ValueKind::reference, "gone-000009"},
    {tes::db::ValueKind::tableName, "gone"},
    {tes::db::ValueKind::counterKey, nullptr},
    {tes::db::ValueKind::name, nullptr},  // where unique
    {tes::db::ValueKind::rate, "x"},
    {tes::db::ValueKind::interactionRate, "x"},
    {tes::db::ValueKind::position, "x"},
    {tes::db::ValueKind::mapCode, "x"},
    {tes::db::ValueKind::code, "x"},
    {tes::db::ValueKind::stateName, nullptr},
    {tes::db::ValueKind::complexStates, "a;a"},
    {tes::db::ValueKind::complexState, "x"},
    {tes::db::ValueKind::stateCode, "<cpx><mol pos=\"1\"/><mol pos=\"2\"/><mol pos=\"3\"/></cpx>"},
    {tes::db::ValueKind::drawing, "<schema><mol><boundingRect x=\"1,5\"/></mol></schema>"},
    {tes::db::ValueKind::colour, "x"},
    {tes::db::ValueKind::image, "x"},
    {tes::db::ValueKind::counter, "x"},
    {tes::db::ValueKind::metaKey, "x"},
};
const tes::db::ValueKind kReadsEveryText[] = {tes::db::ValueKind::text, tes::db::ValueKind::derived};

// Every column the declared table has (walked from the table itself) is
// checked for every row of the file by each program that reads it: a value
// outside its kind, in the example's first row of its table, is the first
// fault Netwright's check of the file names, by table and column, and
// Runwright's where its loader reads the column. Where it does not (a
// colour, a drawing, a rule's name, the initial assignments, ...), the file
// loads without a word and a value written over gives the example's
// network. What no program reads (an icon's bytes) neither names.
TEST_F(ExampleWithEveryTable, EveryDeclaredColumnIsCheckedByTheProgramsThatReadIt) {
  const QString examplesNetwork = networkText();
  ASSERT_FALSE(examplesNetwork.isEmpty());
  {
    StoredValueCheck check(db());
    const std::optional<StoredValueFault> first = check.firstFaultOfModel(Program::netwright);
    ASSERT_FALSE(first) << first->reason().toStdString();
  }
  for (const QString& table : tes::db::ModelSchema::tableNames()) {
    const QStringList columns = tes::db::ModelSchema::columnNames(table);
    for (const tes::db::ColumnRule& rule : tes::db::ModelSchema::rules(table)) {
      const QString column = QLatin1String(rule.column);
      SCOPED_TRACE((table + '.' + column).toStdString());
      if (std::find(std::begin(kReadsEveryText), std::end(kReadsEveryText), rule.kind) != std::end(kReadsEveryText) ||
          (rule.kind == tes::db::ValueKind::name && rule.unique == tes::db::Unique::no))
        continue;
      const auto sample = std::find_if(std::begin(kRefusedSamples), std::end(kRefusedSamples),
                                       [&](const RefusedSample& s) { return s.kind == rule.kind; });
      ASSERT_NE(sample, std::end(kRefusedSamples)) << "the test has no refused text of kind "
                                                   << static_cast<int>(rule.kind);
      // A reference whose id of no row has a meaning must still name one.
      const char* const text = rule.goneMeans ? "" : sample->text;
      ASSERT_TRUE(model.exec("savepoint one_column"));
      const QString first = QStringLiteral("(select min(rowid) from %1)").arg(table);
      if (text) {
        ASSERT_TRUE(model.exec(QStringLiteral("update %1 set %2 = '%3' where rowid = %4")
                                   .arg(table, column, QString::fromUtf8(text).replace('\'', "''"), first)));
      } else {
        // The copy keeps the value checked; a first column that is the
        // row's id, and not the one checked, gets another.
        QStringList copied = columns;
        if (columns.first() == QLatin1String("orvixId") && column != QLatin1String("orvixId"))
          copied.first() = QStringLiteral("'copy-' || orvixId");
        if (!model.exec(QStringLiteral("insert into %1 select %2 from %1 where rowid = %3")
                            .arg(table, copied.join(QStringLiteral(", ")), first))) {
          // A table whose key keeps the copy out cannot hold the value.
          EXPECT_EQ(rule.kind, tes::db::ValueKind::rowId);
          ASSERT_TRUE(model.exec("rollback to one_column"));
          ASSERT_TRUE(model.exec("release one_column"));
          continue;
        }
      }
      StoredValueCheck check(db());
      const std::optional<StoredValueFault> fault = check.firstFaultOfModel(Program::netwright);
      if (!tes::db::ModelSchema::reads(Program::netwright, rule)) {
        EXPECT_FALSE(fault) << fault->reason().toStdString();
        const std::optional<StoredValueFault> run = check.firstFaultOfModel(Program::runwright);
        EXPECT_FALSE(run) << run->reason().toStdString();
        EXPECT_EQ(networkText(), examplesNetwork);
        ASSERT_TRUE(model.exec("rollback to one_column"));
        ASSERT_TRUE(model.exec("release one_column"));
        continue;
      }
      ASSERT_TRUE(fault);
      EXPECT_EQ(fault->table, table) << fault->reason().toStdString();
      // A counter is named by its pair, at its first column.
      EXPECT_EQ(fault->column, rule.kind == tes::db::ValueKind::counterKey ? columns.first() : column)
          << fault->reason().toStdString();
      const std::optional<StoredValueFault> run = check.firstFaultOfModel(Program::runwright);
      if (rule.readByRunwright) {
        EXPECT_EQ(run ? run->reason() : QString(), fault->reason());
      } else {
        EXPECT_FALSE(run) << run->reason().toStdString();
        tes::test::DiagnosticCapture capture;
        const QString network = networkText();
        // A copied row (a rule's name given twice) is a row of its own.
        if (text) {
          EXPECT_EQ(network, examplesNetwork);
        }
        EXPECT_FALSE(network.isEmpty());
        EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
      }
      ASSERT_TRUE(model.exec("rollback to one_column"));
      ASSERT_TRUE(model.exec("release one_column"));
    }
  }
}

// ---------------------------------------------------------------- names

// Stored names that are no text of characters, as bytes: named by the check
// wherever a name is stored, with where the text fails. A name is written
// into the species' notations, the ODE text and SBML, where a NUL would cut
// it and a line end split its line.
struct NameBytes {
  const char* name;
  const char* hex;      // "R", the bytes, "S"
  const char* problem;  // the end of the check's words
};
const NameBytes kNoNames[] = {
    {"Latin1Letter", "52E953", "holds the byte 0xE9 at byte 2, where no character of UTF-8 begins, and a name is a "
                               "text in UTF-8"},
    {"LoneContinuationByte", "52A953", "holds the byte 0xA9 at byte 2, where no character of UTF-8 begins, and a "
                                       "name is a text in UTF-8"},
    {"SequenceCutShort", "52E28053", "holds the byte 0xE2 at byte 2, where no character of UTF-8 begins, and a name "
                                     "is a text in UTF-8"},
    {"OverlongSlash", "52C0AF53", "holds the byte 0xC0 at byte 2, where no character of UTF-8 begins, and a name is "
                                  "a text in UTF-8"},
    {"EncodedSurrogate", "52EDA08053", "holds the byte 0xED at byte 2, where no character of UTF-8 begins, and a "
                                       "name is a text in UTF-8"},
    {"Nul", "520053", "holds a NUL (U+0000) at character 2, and a name holds no line end or other control character"},
    {"LineFeed", "520A53", "holds a line end (U+000A) at character 2, and a name holds no line end or other control "
                           "character"},
    {"CarriageReturn", "520D53", "holds a line end (U+000D) at character 2, and a name holds no line end or other "
                                 "control character"},
    {"NextLine", "52C28553", "holds a line end (U+0085) at character 2, and a name holds no line end or other control "
                             "character"},
    {"LineSeparator", "52E280A853", "holds a line end (U+2028) at character 2, and a name holds no line end or other "
                                    "control character"},
    {"ParagraphSeparator", "52E280A953", "holds a line end (U+2029) at character 2, and a name holds no line end or "
                                         "other control character"},
    {"Tab", "520953", "holds a tab (U+0009) at character 2, and a name holds no line end or other control character"},
    {"Escape", "521B53", "holds the control character U+001B at character 2, and a name holds no line end or other "
                         "control character"},
    {"Delete", "527F53", "holds the control character U+007F at character 2, and a name holds no line end or other "
                         "control character"},
};

// Names in any script, composed either way, with blanks and signs: texts.
const char* const kNames[] = {"I\u03BAB\u03B1", "Ca\u00B2\u207A", "\u6F22\u5B57", "\U0001F600 face",
                              "Cafe\u0301", "a b", "x'y\"z", "\u00A0no-break"};

bool holdsNames(tes::db::ValueKind kind) {
  return kind == tes::db::ValueKind::name || kind == tes::db::ValueKind::stateName;
}

TEST_F(ExampleWithEveryTable, EveryNameIsReadAsTheTextItIsOrNamed) {
  int columns = 0;
  for (const QString& table : tes::db::ModelSchema::tableNames()) {
    for (const tes::db::ColumnRule& rule : tes::db::ModelSchema::rules(table)) {
      if (!holdsNames(rule.kind)) continue;
      ++columns;
      const QString column = QLatin1String(rule.column);
      const QString first = QStringLiteral("(select min(rowid) from %1)").arg(table);
      for (const NameBytes& bytes : kNoNames) {
        SCOPED_TRACE((table + '.' + column + ' ' + bytes.name).toStdString());
        ASSERT_TRUE(model.exec("savepoint one_name"));
        ASSERT_TRUE(model.exec(QStringLiteral("update %1 set %2 = cast(x'%3' as text) where rowid = %4")
                                   .arg(table, column, QLatin1String(bytes.hex), first)));
        StoredValueCheck check(db());
        const std::optional<StoredValueFault> fault = check.firstFaultOfModel(Program::netwright);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->table + '.' + fault->column, table + '.' + column) << fault->reason().toStdString();
        EXPECT_TRUE(fault->problem.startsWith(QStringLiteral("\"R"))) << fault->problem.toStdString();
        EXPECT_TRUE(fault->problem.endsWith(QStringLiteral("S\" ") + QLatin1String(bytes.problem)))
            << fault->problem.toStdString();
        EXPECT_TRUE(fault->isNameText);
        // Runwright refuses the names it reads (no rule's or initial
        // assignment's) and no other.
        const std::optional<StoredValueFault> run = check.firstFaultOfModel(Program::runwright);
        EXPECT_EQ(run ? run->reason() : QString(),
                  tes::db::ModelSchema::reads(Program::runwright, rule) ? fault->reason() : QString());
        ASSERT_TRUE(model.exec("rollback to one_name"));
        ASSERT_TRUE(model.exec("release one_name"));
      }
      for (const char* name : kNames) {
        SCOPED_TRACE((table + '.' + column + ' ' + QString::fromUtf8(name)).toStdString());
        ASSERT_TRUE(model.exec("savepoint one_name"));
        ASSERT_TRUE(model.exec(QStringLiteral("update %1 set %2 = '%3' where rowid = %4")
                                   .arg(table, column, QString::fromUtf8(name).replace('\'', "''"), first)));
        // A state renamed is one the aliases no longer name (they name
        // states by their names, a later table): the state's row reads.
        const std::optional<StoredValueFault> fault = StoredValueCheck(db()).firstFaultOfModel(Program::netwright);
        if (rule.kind == tes::db::ValueKind::stateName)
          EXPECT_FALSE(fault && fault->table == table) << fault->reason().toStdString();
        else
          EXPECT_FALSE(fault) << fault->reason().toStdString();
        ASSERT_TRUE(model.exec("rollback to one_name"));
        ASSERT_TRUE(model.exec("release one_name"));
      }
    }
  }
  // The short names of the molecules, components, sites, interactions,
  // complexes, aliases and rules, the states' names and the initial
  // assignments' and their compartments'.
  EXPECT_EQ(columns, 12);
}

// A name typed or pasted on a page is judged in the words of the check of a
// stored name: the same words for the same text, so that a page refuses what
// the programs would refuse in the file, and only that.
TEST(TypedName, IsJudgedInTheWordsOfTheCheckOfAStoredName) {
  for (const NameBytes& bytes : kNoNames) {
    const QByteArray stored = QByteArray::fromHex(bytes.hex);
    const QString text = QString::fromUtf8(stored.constData(), stored.size());
    if (text.toUtf8() != stored) continue;  // bytes that are no UTF-8 are no text a page holds
    SCOPED_TRACE(bytes.name);
    const QString problem = tes::db::nameTextProblem(text);
    EXPECT_EQ(problem, tes::db::storedNameProblem(stored, text));
    EXPECT_TRUE(problem.startsWith(QStringLiteral("\"R"))) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith(QStringLiteral("S\" ") + QLatin1String(bytes.problem))) << problem.toStdString();
  }
  // Whole: the first character that fails, counted in characters (one for a
  // character beyond the first plane), quoted with the control characters
  // by their pictures.
  const struct {
    const char* what;
    const char* text;
    const char* problem;
  } cases[] = {
      {"a tab, a line end and U+0001 pasted", "a\tb\nc\x01" "d",
       "\"a\u2409b\u240Ac\u2401d\" holds a tab (U+0009) at character 2, and a name holds no line end or other control "
       "character"},
      {"a line end after the end of a spreadsheet cell", "Ca\u00B2\u207A\r\n",
       "\"Ca\u00B2\u207A\u240D\u240A\" holds a line end (U+000D) at character 5, and a name holds no line end or other "
       "control character"},
      {"U+0085 after letters beyond the first plane", "\U0001D6FC\U0001D6FD\u0085x",
       "\"\U0001D6FC\U0001D6FD\uFFFDx\" holds a line end (U+0085) at character 3, and a name holds no line end or "
       "other control character"},
      {"U+2028 inside", "I\u03BA\u2028B\u03B1",
       "\"I\u03BA\uFFFDB\u03B1\" holds a line end (U+2028) at character 3, and a name holds no line end or other "
       "control character"},
      {"U+009F", "x\u009F",
       "\"x\uFFFD\" holds the control character U+009F at character 2, and a name holds no line end or other control "
       "character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tes::db::nameTextProblem(QString::fromUtf8(c.text)).toStdString(), c.problem);
  }
  for (const char* name : kNames) EXPECT_EQ(tes::db::nameTextProblem(QString::fromUtf8(name)), QString()) << name;
  for (const char* name : {"\U0001D6FC-actinin", "Ca\u00B2\u207A", "I\u03BAB\u03B1", " blanks around "})
    EXPECT_EQ(tes::db::nameTextProblem(QString::fromUtf8(name)), QString()) << name;
}

// The words, whole: the name as far as it reads, a control character by
// its picture, and where the text fails.
TEST_F(ExampleWithEveryTable, ANameThatIsNoTextIsNamedWithWhereItFails) {
  const struct {
    const char* sql;
    const char* reason;
  } cases[] = {
      {"update mol set shortName = cast(x'52E9' as text) where orvixId = 'mol-000002'",
       "table mol, row mol-000002, column shortName: \"R\uFFFD\" holds the byte 0xE9 at byte 2, where no character "
       "of UTF-8 begins, and a name is a text in UTF-8"},
      {"update mcp set shortName = cast(x'6B0A6B' as text) where orvixId = 'mcp-000002'",
       "table mcp, row mcp-000002, column shortName: \"k\u240Ak\" holds a line end (U+000A) at character 2, and a "
       "name holds no line end or other control character"},
      {"update mcpState set state = cast(x'70000000' as text) where state = 'p'",
       "table mcpState, the row of component mcp-000002 for state \"p\u2400\u2400\u2400\", column state: "
       "\"p\u2400\u2400\u2400\" holds a NUL (U+0000) at character 2, and a name holds no line end or other control "
       "character"},
      // A name of megabytes is quoted by its beginning.
      {"update cpxAlias set alias = replace(hex(zeroblob(500000)), '00', 'ab') || char(9) where orvixId = "
       "'cpx-000001'",
       "table cpxAlias, row cpx-000001, column alias: \"abababababababababababababababababababab\u2026\" holds a tab "
       "(U+0009) at character 1000001, and a name holds no line end or other control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    ASSERT_TRUE(model.exec(c.sql));
    StoredValueCheck check(db());
    expectFirstFault(check, QString::fromUtf8(c.reason));
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// ---------------------------------------------------------------- one reading for every program

// The refusals of one change to the example, as each route that reads the
// file takes them: Netwright's check of the whole file (every refusal),
// Runwright's (its first), Runwright's loader (its reason) and the page of
// the entity (its rows).
struct Readings {
  QStringList netwright;
  QString runwright;
  QString loader;
  QStringList page;
};

class OneReading : public ExampleWithEveryTable {
 protected:
  Readings readings(QList<StoredValueFault> (StoredValueCheck::*ofEntity)(const QString&), const QString& entity) {
    StoredValueCheck check(db());
    Readings read;
    read.netwright = reasons(check.faultsOfModel(Program::netwright));
    const std::optional<StoredValueFault> run = check.firstFaultOfModel(Program::runwright);
    read.runwright = run ? run->reason() : QString();
    TesModel loaded;
    if (!loaded.loadFromDb(&db())) read.loader = loaded.loadFailure()->reason;
    read.page = reasons((check.*ofEntity)(entity));
    return read;
  }

  static QStringList reasons(const QList<StoredValueFault>& faults) {
    QStringList texts;
    for (const StoredValueFault& fault : faults) texts << fault.reason();
    return texts;
  }

  // The refusal, named alike by every route.
  void expectRefusedAlike(const Readings& read, const QString& reason) {
    EXPECT_EQ(read.netwright.value(0), reason);
    EXPECT_EQ(read.runwright, reason);
    EXPECT_EQ(read.loader, reason);
    EXPECT_EQ(read.page.value(0), reason);
  }
};

// An alias's state code that is no XML stands for no known state: refused
// by the loader, named on opening and on the alias's page in its words.
TEST_F(OneReading, AnAliasStateCodeThatIsNoXmlIsRefusedByEveryRoute) {
  for (const char* code : {"open", "<cpx><mol"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    ASSERT_TRUE(model.exec(QStringLiteral("update cpxAlias set mcpStateCode = '%1' where orvixId = 'cpx-000002'")
                               .arg(QLatin1String(code))));
    const QString reason = "table cpxAlias, row cpx-000002, column mcpStateCode: " + TesModelXml::stateCodeProblem(code);
    ASSERT_FALSE(TesModelXml::stateCodeProblem(code).isEmpty());
    const Readings read = readings(&StoredValueCheck::ofAlias, "cpx-000002");
    expectRefusedAlike(read, reason);
    EXPECT_EQ(read.netwright.size(), 1) << read.netwright.join('\n').toStdString();
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// What the files declare is read, never refused: an empty or NULL position
// of a bond's molecule is place 0 (as "0.0" is), an empty or NULL map of a
// one-molecule alias its one entry 0. The example's network, no word.
TEST_F(OneReading, EmptyPositionsAndMapsAreReadAsTheFilesDeclare) {
  const QString examplesNetwork = networkText();
  ASSERT_FALSE(examplesNetwork.isEmpty());
  for (const char* sql : {
           "update cpxBstBst set bst1MolPosIndex = ''",
           "update cpxBstBst set bst1MolPosIndex = NULL",
           "update cpxBstBst set bst1MolPosIndex = '0.0'",
           // Every molecule of a complex at 0: a bond's "1" names the second.
           "update cpxMol set molPosIndex = NULL",
           "update cxi set cpx1MolMapCode = ''",
           "update cxi set cpx1MolMapCode = NULL",
           "update cad set cpx1MolMapCode = NULL",
       }) {
    SCOPED_TRACE(sql);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    ASSERT_TRUE(model.exec(sql));
    const Readings read = readings(&StoredValueCheck::ofComplex, "cps-000003");
    EXPECT_EQ(read.netwright, QStringList());
    EXPECT_EQ(read.loader, QString());
    tes::test::DiagnosticCapture capture;
    EXPECT_EQ(networkText(), examplesNetwork);
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// A map code places each molecule of the alias it lists on a molecule of its
// own kind, and with its partner's every molecule of the result (of the
// source) once: one that misplaces a molecule (R on L's place, read from ''
// or NULL; the partners' entries swapped) is refused by its rule's row,
// naming the table, the row, the column and the value.
TEST_F(OneReading, AMapThatMisplacesAMoleculeIsRefusedByItsRulesRow) {
  using Of = QList<StoredValueFault> (StoredValueCheck::*)(const QString&);
  const QString ownKind = ", and a map places each molecule on a molecule of its own kind";
  const struct {
    QStringList sql;
    Of ofEntity;
    const char* entity;
    QString reason;
  } cases[] = {
      {{"update cxi set cpx2MolMapCode = ''"}, &StoredValueCheck::ofAssociation, "cpi-000001",
       "table cxi, row cpi-000001, column cpx2MolMapCode: \"\" is read as the one entry \"0\", which places molecule 0 "
       "of the alias cpx-000003 (mol-000002) on molecule 0 of the result alias cpx-000004 (mol-000001)" + ownKind},
      {{"update cxi set cpx2MolMapCode = NULL"}, &StoredValueCheck::ofAssociation, "cpi-000001",
       "table cxi, row cpi-000001, column cpx2MolMapCode: NULL is read as the one entry \"0\", which places molecule 0 "
       "of the alias cpx-000003 (mol-000002) on molecule 0 of the result alias cpx-000004 (mol-000001)" + ownKind},
      {{"update cxi set cpx1MolMapCode = '1', cpx2MolMapCode = '0'"}, &StoredValueCheck::ofAssociation, "cpi-000001",
       "table cxi, row cpi-000001, column cpx1MolMapCode: \"1\" places molecule 0 of the alias cpx-000001 "
       "(mol-000001) on molecule 1 of the result alias cpx-000004 (mol-000002)" + ownKind},
      {{"update cad set cpx1MolMapCode = '1', cpx2MolMapCode = '0'"}, &StoredValueCheck::ofDissociation, "cpd-000001",
       "table cad, row cpd-000001, column cpx1MolMapCode: \"1\" places molecule 0 of the alias cpx-000001 "
       "(mol-000001) on molecule 1 of the source alias cpx-000004 (mol-000002)" + ownKind},
      {{"update cad set cpx2MolMapCode = ''"}, &StoredValueCheck::ofDissociation, "cpd-000001",
       "table cad, row cpd-000001, column cpx2MolMapCode: \"\" is read as the one entry \"0\", which places molecule 0 "
       "of the alias cpx-000003 (mol-000002) on molecule 0 of the source alias cpx-000004 (mol-000001)" + ownKind},
      {{"update trn set toCpxMolMapCode = '1;0'"}, &StoredValueCheck::ofTransformation, "trn-000001",
       "table trn, row trn-000001, column toCpxMolMapCode: \"1;0\" places molecule 0 of the alias cpx-000006 "
       "(mol-000001) on molecule 1 of the from-alias cpx-000005 (mol-000002)" + ownKind},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql.join(' ').toStdString());
    ASSERT_TRUE(model.exec("savepoint one_case"));
    for (const QString& sql : c.sql) ASSERT_TRUE(model.exec(sql));
    expectRefusedAlike(readings(c.ofEntity, c.entity), c.reason);
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

}  // namespace
