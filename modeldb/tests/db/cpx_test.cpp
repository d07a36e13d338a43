// Complexes: the complex row with its molecules and bonds, lookups, and the
// queries that start from a complex.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/db/complex_fixture.h"

#include <QSqlQueryModel>

#include <memory>

namespace {

using tes::test::DiagnosticCapture;

// Checks how complexes are written and read by driving the database layer through db() and then
// comparing the outcome with raw SQL run through model, so a wrong write cannot be hidden by an
// equally wrong read. The tests seed rows with the fixture's helpers or with the layer's own
// inserts, make the call in question, and look at its return value, the stored rows and the
// printed diagnostics. A DiagnosticCapture has to exist before the call whose lines it should
// hold. Several tests drop tables or add triggers to force a statement to fail halfway, because a
// save or delete spans three tables and must take effect as a whole.
class Complexes : public tes::test::ComplexDbTest {
 protected:
  // Orders by rowid, not by position, so the rows appear as they were stored and a reordering by
  // the layer would show. The id is pasted into the statement, so it must contain no single quote.
  QList<QStringList> molRows(const QString& cpxId) {
    return model.query("select molOrvixId, molPosIndex from cpxMol where cpxOrvixId = '" + cpxId + "' order by rowid");
  }
};

// Holds both kinds of quotes, a closing parenthesis, a second statement and a comment marker.
// Pasted into an insert it would end the literal early; it comes back unchanged only if the value
// is bound or escaped.
const QString kName = "O'Brien's \"dimer\"'); drop table cpx; --";

TEST_F(Complexes, SaveRoundTripsTheRowMoleculesAndBonds) {
  // A bond is the position and site of one end, the position and site of the other end, and an
  // annotation. Positions count from 0 in the molecule list of the save, so the second bond joins
  // mol-000002 at 1 to the second mol-000001 at 2.
  const QList<QStringList> bonds{{"0", "bst-000002", "1", "bst-000003", "first 'bond'"},
                                 {"1", "bst-000004", "2", "bst-000001", ""}};
  // The molecule code is sorted while the molecule list is not. The two are separate arguments,
  // and the checks below show that positions follow the list and the code is kept as given.
  ASSERT_TRUE(db().cpxSave("cps-000001", kName, "full'", "on;it's off", "note'", "fp'1", "<g a='1'/>",
                           "mol-000001;mol-000001;mol-000002", "0", {"mol-000001", "mol-000002", "mol-000001"}, bonds));

  // The whole hash is compared, so an extra key would fail too. The fingerprint is not part of it
  // and has its own getter.
  EXPECT_EQ(db().cpxHashInfo("cps-000001"),
            (QHash<int, QString>{{TesDbField::orvixId, "cps-000001"},
                                 {TesDbField::shortName, kName},
                                 {TesDbField::fullName, "full'"},
                                 {TesDbField::states, "on;it's off"},
                                 {TesDbField::annotation, "note'"},
                                 {TesDbField::graphicsInfo, "<g a='1'/>"},
                                 {TesDbField::molCode, "mol-000001;mol-000001;mol-000002"},
                                 {TesDbField::ringType, "0"}}));
  EXPECT_EQ(db().cpxGetFingerPrint("cps-000001"), "fp'1");
  // A position is the index in the list passed to the save, and a molecule that occurs twice keeps
  // two rows.
  EXPECT_EQ(molRows("cps-000001"),
            (QList<QStringList>{{"mol-000001", "0"}, {"mol-000002", "1"}, {"mol-000001", "2"}}));
  EXPECT_EQ(db().cpxGetMolOrvixIdsByPosIndex("cps-000001"), (QStringList{"mol-000001", "mol-000002", "mol-000001"}));
  // The rows come back with the complex id in front, so the fields of the saved bond are shifted
  // by one.
  EXPECT_EQ(db().cpxGetBstBstList("cps-000001"),
            (QList<QStringList>{{"cps-000001", "0", "bst-000002", "1", "bst-000003", "first 'bond'"},
                                {"cps-000001", "1", "bst-000004", "2", "bst-000001", ""}}));

  // Saving again replaces the molecules and bonds.
  ASSERT_TRUE(db().cpxSave("cps-000001", "short", "", "", "", "fp2", "", "mol-000003", "0", {"mol-000003"}, {}));
  EXPECT_EQ(db().cpxHashInfo("cps-000001").value(TesDbField::shortName), "short");
  EXPECT_EQ(molRows("cps-000001"), (QList<QStringList>{{"mol-000003", "0"}}));
  // An empty bond list removes the stored bonds; it does not mean that they stay as they are.
  EXPECT_TRUE(db().cpxGetBstBstList("cps-000001").isEmpty());
  // The second save updated the existing row, so the id still has a single row.
  EXPECT_EQ(model.rowCount("cpx"), 1);
}

// Rows another program wrote that say what a save gives (positions "1.0" or
// none, one two molecules share, a bond stored twice or turned, a bond
// without annotation) stay as stored; a change of the molecules, a bond or a
// bond's annotation writes them anew.
TEST_F(Complexes, ASaveLeavesRowsThatSayWhatItGivesAsStored) {
  const QStringList molecules{"mol-000001", "mol-000002"};
  const QList<QStringList> bond{{"0", "bst-000001", "1", "bst-000002", ""}};
  // Puts molecule and bond rows into one list so that a single comparison covers both tables. The
  // ifnull calls turn NULL into a visible word; otherwise a NULL rewritten as an empty text could
  // go unnoticed.
  const auto storedRows = [this] {
    return model.query("select molOrvixId, ifnull(molPosIndex, 'NULL') from cpxMol order by rowid") +
           model.query("select bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId, ifnull(annotation, 'NULL') "
                       "from cpxBstBst order by rowid");
  };
  // The flag kept is both the expected answer of cpxPartsAreStored and whether the stored rows
  // survive the save. In the first case the positions NULL and 1.0 stand for 0 and 1, and the bond
  // from 1.0 to 0 is the wanted bond from 0 to 1 with its ends swapped, so nothing needs writing.
  const struct {
    const char* name;
    const char* rows;  // the stored molecule and bond rows
    QStringList molecules;
    QList<QStringList> bonds;
    bool kept;
  } cases[] = {
      {"decimal positions, bond turned, no annotation",
       "insert into cpxMol values ('cps-000001', 'mol-000001', NULL), ('cps-000001', 'mol-000002', '1.0'); "
       "insert into cpxBstBst values ('cps-000001', '1.0', 'bst-000002', '0', 'bst-000001', NULL)",
       molecules, bond, true},
      {"a shared position, a bond stored twice",
       "insert into cpxMol values ('cps-000001', 'mol-000001', '0'), ('cps-000001', 'mol-000002', '0'); "
       "insert into cpxBstBst values ('cps-000001', '0', 'bst-000001', '1', 'bst-000002', ''), "
       "('cps-000001', '0', 'bst-000001', '1', 'bst-000002', '')",
       molecules, bond, true},
      {"molecules in another order",
       "insert into cpxMol values ('cps-000001', 'mol-000002', '0'), ('cps-000001', 'mol-000001', '1.0'); "
       "insert into cpxBstBst values ('cps-000001', '0', 'bst-000001', '1', 'bst-000002', '')",
       molecules, bond, false},
      {"another annotation",
       "insert into cpxMol values ('cps-000001', 'mol-000001', '0'), ('cps-000001', 'mol-000002', '1.0'); "
       "insert into cpxBstBst values ('cps-000001', '0', 'bst-000001', '1', 'bst-000002', 'noted')",
       molecules, bond, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties both part tables so that a case does not see the rows of the one before. The cpx row
    // stays, so the first save inserts it and the later ones update it.
    ASSERT_TRUE(model.exec("delete from cpxMol"));
    ASSERT_TRUE(model.exec("delete from cpxBstBst"));
    // The SQLite driver runs one statement per call, so the text is cut at a semicolon followed by
    // a space. That pair must not occur inside a value of the cases above.
    for (const QString& statement : QString::fromLatin1(c.rows).split("; ")) ASSERT_TRUE(model.exec(statement));
    const QList<QStringList> before = storedRows();
    // Has to be asked before the save, since afterwards the rows match the arguments in either
    // case.
    EXPECT_EQ(db().cpxPartsAreStored("cps-000001", c.molecules, c.bonds), c.kept);
    ASSERT_TRUE(db().cpxSave("cps-000001", "AB", "", "", "", "fp", "", "", "0", c.molecules, c.bonds));
    // Rewritten rows have plain whole numbers as positions and an empty text for a missing
    // annotation. In the last case only the annotation differs, yet the molecule position 1.0 also
    // becomes 1, so molecules and bonds are written anew together.
    if (c.kept)
      EXPECT_EQ(storedRows(), before);
    else
      EXPECT_EQ(storedRows(), (QList<QStringList>{{"mol-000001", "0"},
                                                  {"mol-000002", "1"},
                                                  {"0", "bst-000001", "1", "bst-000002", ""}}));
  }
}

// The refused bond comes with a changed name and a changed molecule list, so the test fails if any
// of the three tables keeps a part of the new state.
TEST_F(Complexes, AFailedSaveLeavesTheComplexAsItWas) {
  addComplex("cps-000001", {"mol-000001", "mol-000002"}, {{"0", "bst-000001", "1", "bst-000002", ""}});
  const auto before = model.query("select * from cpx");
  // An abort undoes the failing statement alone and leaves an open transaction and its earlier
  // changes in place. The save itself therefore has to roll back what it wrote to the other
  // tables.
  ASSERT_TRUE(model.exec("create trigger refuse before insert on cpxBstBst "
                         "when new.bst1OrvixId = 'bst-000009' begin select raise(abort, 'refused'); end"));

  DiagnosticCapture capture;
  EXPECT_FALSE(db().cpxSave("cps-000001", "changed", "", "", "", "fp", "", "", "0", {"mol-000003"},
                            {{"0", "bst-000009", "0", "bst-000008", ""}}));
  EXPECT_TRUE(capture.containsPrefix("Error during query: insert into cpxBstBst")) << capture.text().toStdString();
  // Compares whole rows, so the fingerprint and the fields that cpxHashInfo omits are covered as
  // well.
  EXPECT_EQ(model.query("select * from cpx"), before);
  EXPECT_EQ(molRows("cps-000001"), (QList<QStringList>{{"mol-000001", "0"}, {"mol-000002", "1"}}));
  EXPECT_EQ(db().cpxGetBstBstList("cps-000001").size(), 1);

  // A new complex that fails leaves nothing behind.
  EXPECT_FALSE(db().cpxSave("cps-000002", "", "", "", "", "fp", "", "", "0", {"mol-000003"},
                            {{"0", "bst-000009", "0", "bst-000008", ""}}));
  // Still the one complex added at the start; the row of cps-000002 must not outlive its failed
  // bond.
  EXPECT_EQ(model.rowCount("cpx"), 1);
  EXPECT_TRUE(molRows("cps-000002").isEmpty());
}

// Unlike cpxSave, cpxInsert takes no molecules or bonds. For a known id it overwrites the cpx row
// and must not treat the absent lists as empty ones.
TEST_F(Complexes, InsertUpdatesAnExistingRowAndLeavesItsMoleculesAlone) {
  addComplex("cps-000001", {"mol-000001"});
  // A different letter per argument makes two swapped columns visible in the row compared below.
  ASSERT_TRUE(db().cpxInsert("cps-000001", "a", "b", "c", "d", "e", "f", "g", "1"));
  EXPECT_EQ(model.query("select * from cpx"), (QList<QStringList>{{"cps-000001", "a", "b", "c", "d", "e", "f", "g", "1"}}));
  EXPECT_EQ(molRows("cps-000001"), (QList<QStringList>{{"mol-000001", "0"}}));
}

// With a key on orvixId the two rows could not be stored, so the table is built again without one.
TEST_F(Complexes, InsertRefusesAnIdStoredTwice) {
  // An older file whose cpx table has no key.
  ASSERT_TRUE(model.exec("drop table cpx"));
  ASSERT_TRUE(model.exec("create table cpx (orvixId, shortName, fullName, states, annotation, fingerPrint, "
                         "graphicsInfo, molCode, ringType)"));
  ASSERT_TRUE(model.exec("insert into cpx (orvixId, shortName) values ('cps-000001', 'x'), ('cps-000001', 'y')"));
  DiagnosticCapture capture;
  // Two rows carry the id and nothing tells which one is meant, so the insert fails with a message
  // and changes neither.
  EXPECT_FALSE(db().cpxInsert("cps-000001", "z", "", "", "", "", "", "", "0"));
  EXPECT_EQ(capture.lines(), QStringList{"Error: multiple records find in table complex with orvixId cps-000001"});
  EXPECT_EQ(model.query("select shortName from cpx order by rowid"), (QList<QStringList>{{"x"}, {"y"}}));

  capture.clear();
  // A lookup that meets two rows returns an empty hash instead of picking one. The message shows
  // the statement with its placeholder, not the bound id.
  EXPECT_TRUE(db().cpxHashInfo("cps-000001").isEmpty());
  EXPECT_EQ(capture.lines(),
            QStringList{"Error: more than 1 records returned when query: select shortName, fullName, states, "
                        "annotation, graphicsInfo, molCode, ringType from cpx where orvixId = ?"});
}

// Both complexes contain mol-000001, so a delete that went by molecule and not by complex would
// also strip cps-000002.
TEST_F(Complexes, DeleteRemovesTheComplexWithItsMoleculesAndBondsButKeepsAliases) {
  addComplex("cps-000001", {"mol-000001", "mol-000002"}, {{"0", "bst-000001", "1", "bst-000002", ""}});
  addComplex("cps-000002", {"mol-000001"});
  addAlias("cpa-000001", "cps-000001", "");
  DiagnosticCapture capture;
  // The unknown id cps-000009 is no failure: deleting nothing succeeds and prints nothing.
  EXPECT_TRUE(db().cpxDeleteList({"cps-000001", "cps-000009"}));
  EXPECT_TRUE(capture.lines().isEmpty());
  EXPECT_EQ(model.query("select orvixId from cpx"), (QList<QStringList>{{"cps-000002"}}));
  EXPECT_EQ(model.query("select cpxOrvixId from cpxMol"), (QList<QStringList>{{"cps-000002"}}));
  EXPECT_EQ(model.rowCount("cpxBstBst"), 0);
  // The alias row stays although the complex it names is gone, so code that follows an alias must
  // expect to find no complex.
  EXPECT_EQ(model.rowCount("cpxAlias"), 1);
}

// The delete is refused at the cpx row, while molecules and bonds have no such trigger. Their
// counts prove that the removal of the parts is undone or never begun when the row itself cannot
// go.
TEST_F(Complexes, AFailedDeleteLeavesTheComplexWhole) {
  addComplex("cps-000001", {"mol-000001", "mol-000002"}, {{"0", "bst-000001", "1", "bst-000002", ""}});
  ASSERT_TRUE(model.exec("create trigger keep before delete on cpx begin select raise(abort, 'kept'); end"));
  DiagnosticCapture capture;
  EXPECT_FALSE(db().cpxDelete("cps-000001"));
  EXPECT_TRUE(capture.containsPrefix("Error during query: delete from cpx where orvixId = ?"));
  // The trigger fires per deleted row, so the unknown first id passes and the second fails. One
  // failure makes the result of the whole list false.
  EXPECT_FALSE(db().cpxDeleteList({"cps-000009", "cps-000001"}));
  EXPECT_EQ(model.rowCount("cpx"), 1);
  EXPECT_EQ(model.rowCount("cpxMol"), 2);
  EXPECT_EQ(model.rowCount("cpxBstBst"), 1);
}

TEST_F(Complexes, FingerPrintLookups) {
  addComplex("cps-000001", {"mol-000001"});  // fingerprint "fp cps-000001"
  EXPECT_TRUE(db().cpxFingerPrintExists("fp cps-000001"));
  // Fingerprints are compared with regard to case.
  EXPECT_FALSE(db().cpxFingerPrintExists("FP cps-000001"));
  EXPECT_EQ(db().getCpxOrvixIdFromFingerPrint("fp cps-000001"), "cps-000001");
  EXPECT_EQ(db().getCpxOrvixIdFromFingerPrint("none"), "");
  // A complex's own row does not count against it, so saving it again with the same fingerprint is
  // allowed. The same text under another id, two lines below, is not unique.
  EXPECT_TRUE(db().cpxIsUniqueFingerPrint("cps-000001", "fp cps-000001"));
  EXPECT_TRUE(db().cpxIsUniqueFingerPrint("cps-000009", "other"));
  EXPECT_FALSE(db().cpxIsUniqueFingerPrint("cps-000009", "fp cps-000001"));

  // cpxInsert accepts a fingerprint that another complex already has; callers who need it unique
  // must ask first.
  ASSERT_TRUE(db().cpxInsert("cps-000002", "", "", "", "", "fp cps-000001", "", "", "0"));
  DiagnosticCapture capture;
  // With two matches the answer is empty, as it is for none. The printed line, which is just the
  // function's signature, tells the two apart.
  EXPECT_EQ(db().getCpxOrvixIdFromFingerPrint("fp cps-000001"), "");
  EXPECT_EQ(capture.lines(),
            QStringList{"QString TesDbSqliteModel::getCpxOrvixIdFromFingerPrint(const QString&)"});
}

TEST_F(Complexes, MoleculeCodeQueries) {
  ASSERT_TRUE(db().cpxInsert("cps-000001", "", "", "", "", "", "", "mol-000001;mol-000002", "0"));
  ASSERT_TRUE(db().cpxInsert("cps-000002", "", "", "", "", "", "", "mol-000001;mol-000002", "0"));
  ASSERT_TRUE(db().cpxInsert("cps-000003", "", "", "", "", "", "", "mol-000001", "0"));
  ASSERT_TRUE(db().cpxInsert("cps-000004", "", "", "", "", "", "", "", "0"));
  ASSERT_TRUE(db().cpxInsert("cps-000005", "", "", "", "", "", "", "", "0"));
  // The code is matched as a whole: cps-000003, whose code is the first half of this one, is not
  // found.
  EXPECT_EQ(db().cpxGetOrvixIdsOfMolCode("mol-000001;mol-000002"), (QStringList{"cps-000001", "cps-000002"}));
  // The flag decides whether the complex asked about is itself in the answer.
  EXPECT_EQ(db().cpxGetOrvixIdsOfSameMolCode("cps-000002", true), (QStringList{"cps-000001", "cps-000002"}));
  EXPECT_EQ(db().cpxGetOrvixIdsOfSameMolCode("cps-000002", false), (QStringList{"cps-000001"}));
  // An empty stored code is compared like any other, so the two complexes without a code match
  // each other. An empty argument is different and finds nothing, as
  // RulesAndAliasesThatDependOnAComplex shows.
  EXPECT_EQ(db().cpxGetOrvixIdsOfSameMolCode("cps-000004", false), (QStringList{"cps-000005"}));
  EXPECT_EQ(db().cpxGetList().size(), 5);
}

TEST_F(Complexes, MoleculesAreOrderedByNumericPosition) {
  for (const auto& row : QList<QStringList>{{"mol-000003", "2"}, {"mol-000001", "0"}, {"mol-000010", "10"},
                                            {"mol-000002", "1"}, {"mol-000009", "9"}, {"mol-000001", "3"}})
    ASSERT_TRUE(db().cpxMolInsert("cps-000001", row[0], row[1]));
  // Ordered as numbers the positions run 0, 1, 2, 3, 9, 10; ordered as text, 10 would come before
  // 2 and mol-000010 would be third.
  EXPECT_EQ(db().cpxGetMolOrvixIdsByPosIndex("cps-000001"),
            (QStringList{"mol-000001", "mol-000002", "mol-000003", "mol-000001", "mol-000009", "mol-000010"}));
  // Lists a molecule once however many positions it holds: mol-000001 sits at 0 and 3 but appears
  // a single time.
  EXPECT_EQ(db().cpxGetMolOrvixIds("cps-000001"),
            (QStringList{"mol-000001", "mol-000002", "mol-000003", "mol-000009", "mol-000010"}));
  // The index is the stored position, not the place in the sorted list. Six molecules are stored,
  // yet 10 is valid because a row has that position.
  EXPECT_EQ(db().cpxGetMolOrvixIdAtIndex("cps-000001", 10), "mol-000010");
  EXPECT_EQ(db().getMolOrvixIdFromMolPosIndex_Cpx("cps-000001", "2"), "mol-000003");

  // Positions are read as numbers, as every reader of the model reads them.
  EXPECT_EQ(db().getMolOrvixIdFromMolPosIndex_Cpx("cps-000001", "02"), "mol-000003");
  EXPECT_EQ(db().getMolOrvixIdFromMolPosIndex_Cpx("cps-000001", "1e1"), "mol-000010");

  DiagnosticCapture capture;
  // A position that no molecule holds gives an empty id without a message, and 2.5 is neither
  // rounded nor cut to 2. Positions may have gaps, so 4 is missing although 9 and 10 exist.
  EXPECT_EQ(db().cpxGetMolOrvixIdAtIndex("cps-000001", 4), "");
  EXPECT_EQ(db().cpxGetMolOrvixIdAtIndex("cps-000001", -1), "");
  EXPECT_EQ(db().getMolOrvixIdFromMolPosIndex_Cpx("cps-000001", "2.5"), "");
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(Complexes, SingleValueLookupsReportAPositionHeldTwice) {
  ASSERT_TRUE(db().cpxMolInsert("cps-000001", "mol-000001", "0"));
  ASSERT_TRUE(db().cpxMolInsert("cps-000001", "mol-000002", "0"));
  DiagnosticCapture capture;
  // Two molecules at position 0 make the answer ambiguous, so it is empty rather than the first
  // row. Unlike a position that is missing, this is reported, with the signature of the lookup.
  EXPECT_EQ(db().cpxGetMolOrvixIdAtIndex("cps-000001", 0), "");
  EXPECT_EQ(db().getMolOrvixIdFromMolPosIndex_Cpx("cps-000001", "0"), "");
  EXPECT_EQ(capture.lines(),
            (QStringList{"Error found at QString TesDbSqliteModel::cpxGetMolOrvixIdAtIndex(const QString&, int)",
                         "Error found at QString TesDbSqliteModel::getMolOrvixIdFromMolPosIndex_Cpx(const QString&, "
                         "const QString&)"}));

  // A failed lookup names the operation before the query's lines.
  ASSERT_TRUE(model.exec("drop table cpxMol"));
  capture.clear();
  EXPECT_EQ(db().getMolOrvixIdFromMolPosIndex_Cpx("cps-000001", "0"), "");
  // One line for the lookup, one for the statement and one for the driver's error.
  ASSERT_EQ(capture.lines().size(), 3);
  EXPECT_EQ(capture.lines().at(0),
            "Error found at QString TesDbSqliteModel::getMolOrvixIdFromMolPosIndex_Cpx(const QString&, const QString&)");
  // The statement fetches the molecules of the complex and has no condition on the position. The
  // position is compared after the fetch, as a number, which is how 02 finds the row stored as 2.
  EXPECT_EQ(capture.lines().at(1),
            "Error during query: select molOrvixId, molPosIndex from cpxMol where cpxOrvixId = ? order by rowid");
}

TEST_F(Complexes, SingleMoleculeComplexOfAMolecule) {
  // One distinct molecule but two positions, so a homodimer does not count as a complex of a
  // single molecule.
  addComplex("cps-000001", {"mol-000001", "mol-000001"});  // homodimer
  addComplex("cps-000002", {"mol-000002", "mol-000001"});
  // A second molecule stored at a position written otherwise, or at 2.
  ASSERT_TRUE(db().cpxMolInsert("cps-000005", "mol-000001", "0"));
  ASSERT_TRUE(db().cpxMolInsert("cps-000005", "mol-000002", "1.0"));
  ASSERT_TRUE(db().cpxMolInsert("cps-000006", "mol-000001", "0"));
  ASSERT_TRUE(db().cpxMolInsert("cps-000006", "mol-000002", "2"));
  DiagnosticCapture capture;
  // No complex qualifies yet. The rows of cps-000005 and cps-000006 would deceive a check that
  // merely looks for a second molecule at the text position 1, as theirs are at 1.0 and 2.
  EXPECT_EQ(db().cpxGetCpxOrvixIdOfSingleMol("mol-000001"), "");
  addComplex("cps-000003", {"mol-000001"});
  EXPECT_EQ(db().cpxGetCpxOrvixIdOfSingleMol("mol-000001"), "cps-000003");
  EXPECT_TRUE(capture.lines().isEmpty());

  addComplex("cps-000004", {"mol-000001"});
  // Two complexes now consist of this molecule alone, so the lookup reports that and returns an
  // empty id.
  EXPECT_EQ(db().cpxGetCpxOrvixIdOfSingleMol("mol-000001"), "");
  EXPECT_EQ(capture.lines(), QStringList{"Error found at QString TesDbSqliteModel::cpxGetCpxOrvixIdOfSingleMol("
                                         "const QString&): multipe cpx id found."});
}

// Rules name aliases, not complexes, so a dependent rule is found in two steps: from the complex
// to its aliases, then to rules with one of them in an alias column. The rows use different
// columns, since a lookup that skipped one would miss the rule.
TEST_F(Complexes, RulesAndAliasesThatDependOnAComplex) {
  addAlias("cpa-000001", "cps-000001", "");
  addAlias("cpa-000002", "cps-000001", "");
  addAlias("cpa-000003", "cps-000002", "");
  addRow("trn", {{"orvixId", "trn-000001"}, {"fromCpxAliasOrvixId", "cpa-000001"}, {"toCpxAliasOrvixId", "cpa-000002"}});
  addRow("trn", {{"orvixId", "trn-000002"}, {"fromCpxAliasOrvixId", "cpa-000003"}});
  addRow("cxi", {{"orvixId", "cai-000001"}, {"cpxAliasResultOrvixId", "cpa-000002"}});
  addRow("cxi", {{"orvixId", "cai-000002"}, {"cpxAlias2OrvixId", "cpa-000003"}});
  addRow("cad", {{"orvixId", "cad-000001"}, {"cpxAliasR2OrvixId", "cpa-000001"}});
  EXPECT_EQ(db().cpxGetCpaOrvixIds("cps-000001"), (QStringList{"cpa-000001", "cpa-000002"}));
  EXPECT_TRUE(db().cpxHasCpa("cps-000002"));
  EXPECT_FALSE(db().cpxHasCpa("cps-000003"));
  // Both ends of trn-000001 are aliases of cps-000001, yet the rule is listed once.
  EXPECT_EQ(db().cpxGetTrnOrvixIds("cps-000001"), QStringList{"trn-000001"});
  EXPECT_EQ(db().cpxGetCaiOrvixIds("cps-000001"), QStringList{"cai-000001"});
  EXPECT_EQ(db().cpxGetCadOrvixIds("cps-000001"), QStringList{"cad-000001"});
  // This complex has an alias, but no cad row refers to it.
  EXPECT_EQ(db().cpxGetCadOrvixIds("cps-000002"), QStringList{});

  // An empty id is answered without a statement: no line even without the tables.
  for (const char* table : {"cpxAlias", "trn", "cxi", "cad", "cpx"}) ASSERT_TRUE(model.exec(QString("drop table ") + table));
  // Created after the drops. With the tables gone, a statement would fail and print a line, so the
  // empty capture at the end shows that none was run.
  DiagnosticCapture capture;
  EXPECT_TRUE(db().cpxGetCpaOrvixIds("").isEmpty());
  EXPECT_TRUE(db().cpxGetTrnOrvixIds("").isEmpty());
  EXPECT_TRUE(db().cpxGetCaiOrvixIds("").isEmpty());
  EXPECT_TRUE(db().cpxGetCadOrvixIds("").isEmpty());
  EXPECT_TRUE(db().cpxGetOrvixIdsOfMolCode("").isEmpty());
  EXPECT_TRUE(db().cpxGetOrvixIdsOfSameMolCode("", true).isEmpty());
  EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(Complexes, InteractionsOfAComplexAreListedOnce) {
  addRow("mli", {{"orvixId", "mli-000001"}, {"mol1OrvixId", "mol-000001"}, {"bst1OrvixId", "bst-000001"},
                 {"mol2OrvixId", "mol-000002"}, {"bst2OrvixId", "bst-000002"}});
  // Both sides are the same site of the same molecule, an interaction between two copies of
  // mol-000002.
  addRow("mli", {{"orvixId", "mli-000002"}, {"mol1OrvixId", "mol-000002"}, {"bst1OrvixId", "bst-000003"},
                 {"mol2OrvixId", "mol-000002"}, {"bst2OrvixId", "bst-000003"}});
  // Two bonds realise mli-000001, one with its sites the other way round;
  // one bond realises no interaction.
  addComplex("cps-000001", {"mol-000001", "mol-000002", "mol-000002", "mol-000001"},
             {{"0", "bst-000001", "1", "bst-000002", ""},
              {"2", "bst-000003", "1", "bst-000003", ""},
              {"2", "bst-000002", "3", "bst-000001", ""},
              {"0", "bst-000004", "3", "bst-000004", ""}});
  // Positions are first resolved to molecules. Bonds one and three both join site bst-000001 of
  // mol-000001 to bst-000002 of mol-000002 and give mli-000001; bond two joins bst-000003 of the
  // copies at 2 and 1 and gives mli-000002. The fourth matches no row, so four bonds yield two
  // ids.
  EXPECT_EQ(db().cpxGetMliOrvixIds("cps-000001"), (QStringList{"mli-000001", "mli-000002"}));
}

TEST_F(Complexes, MembraneAssociationOfAnyMolecule) {
  addMol("mol-000001");
  addMol("mol-000002", "membrane associated");
  addMol("mol-000003", "Membrane Associated");
  addComplex("cps-000001", {"mol-000001", "mol-000002"});
  addComplex("cps-000002", {"mol-000001", "mol-000003"});
  // The text must match with its capital letters, so the lower-case form of mol-000002 does not
  // count. One matching molecule is enough, as the next complex shows.
  EXPECT_FALSE(db().cpxIsMembraneAssociated("cps-000001"));
  EXPECT_TRUE(db().cpxIsMembraneAssociated("cps-000002"));
  // An unknown complex has no molecules and is therefore not membrane associated.
  EXPECT_FALSE(db().cpxIsMembraneAssociated("cps-000009"));
  addAlias("cpa-000001", "cps-000002", "");
  EXPECT_TRUE(db().cpaIsMembraneAssociated("cpa-000001"));
}

TEST_F(Complexes, QueryModelOfTheBrowser) {
  ASSERT_TRUE(db().cpxInsert("cps-000001", "short", "full", "", "", "", "", "", "0"));
  // The caller owns the returned model. Being a local, it is destroyed when the test body ends,
  // before the fixture is torn down.
  std::unique_ptr<QSqlQueryModel> browser(db().cpxGetQueryModel());
  ASSERT_EQ(browser->columnCount(), 3);
  EXPECT_EQ(browser->headerData(0, Qt::Horizontal).toString(), "TessID");
  EXPECT_EQ(browser->headerData(1, Qt::Horizontal).toString(), "Short Name");
  EXPECT_EQ(browser->headerData(2, Qt::Horizontal).toString(), "Full Name");
  ASSERT_EQ(browser->rowCount(), 1);
  EXPECT_EQ(browser->index(0, 2).data().toString(), "full");
  // Without a parent no other object deletes the model, so the unique_ptr does not lead to a
  // double delete. The cast is needed because the table model hides QObject::parent() behind an
  // overload that takes an index.
  EXPECT_EQ(static_cast<QObject*>(browser.get())->parent(), nullptr);
}

}  // namespace
