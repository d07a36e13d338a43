// Stored rates and positions read one way for Netwright's pages and
// Runwright's loader: which texts are a position or a rate, how positions
// compare, and which rows of a file the check names, with what words.
#include "common/testsupport/decimal_comma_locale.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_rate.h"
#include "modeldb/db/stored_value_check.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using tes::db::StoredValueCheck;
using tes::db::StoredValueFault;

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
  // a site; a second molecule; an interaction; a complex of both; the rules.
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
             "insert into cpxMol values ('cps-3', 'mol-2', '0'), ('cps-3', 'mol-1', '1')",
             "insert into cpxBstBst values ('cps-3', '0', 'bst-2', '1', 'bst-1', '')",
             "insert into cxi (orvixId, bst1MolPosIndex, cpx1MolMapCode, bst2MolPosIndex, cpx2MolMapCode, assocRate) "
             "values ('cpi-1', '0', '0', '0', '1', '1e6')",
             "insert into cad (orvixId, bst1MolPosIndex, cpx1MolMapCode, cpx2MolMapCode, dissocRate) "
             "values ('cpd-1', '0', '0', '1', '0.1')",
             "insert into trn (orvixId, toCpxMolMapCode, transformationRate) values ('trn-1', '0;1', '0.5')",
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
  EXPECT_FALSE(check.firstFaultOfModel());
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
    const std::optional<StoredValueFault> first = check.firstFaultOfModel();
    // The loader does not read the neighbour pairs.
    if (QString(c.sql).contains("mcpMcp")) {
      EXPECT_FALSE(first);
    } else {
      EXPECT_EQ(first ? first->reason() : QString(), c.reason);
    }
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
  // The complex of L and R and two aliases of it, one with R's states.
  for (const char* sql : {
           "insert into cpx (orvixId, shortName) values ('cps-3', 'LR'), ('cps-4', 'R')",
           "insert into cpxAlias (orvixId, alias, cpxOrvixId, mcpStateCode) values "
           "('cpa-1', 'LR', 'cps-3', '<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"\"/></mol>"
           "<mol pos=\"2\"><mcp pos=\"1\" states=\"u;p(-)\"/><mcp pos=\"2\" states=\"\"/></mol></cpx>'), "
           "('cpa-2', 'LR u', 'cps-3', '')",
       })
    ASSERT_TRUE(model.exec(sql)) << sql;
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
      {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(0);p') where orvixId = 'cpa-1'",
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
    const std::optional<StoredValueFault> first = check.firstFaultOfModel();
    EXPECT_EQ(first ? first->reason() : QString(), c.reason);
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

}  // namespace
