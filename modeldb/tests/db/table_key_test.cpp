// Id counters in tableKey and the short-name check.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

namespace {

using tes::test::DiagnosticCapture;

// The expected diagnostics are compared as whole strings, so a changed signature in the database
// class must be repeated here. The string form of the call reports this same signature when
// several rows match, so it gets its number through getNewTableKey.
const QString kGetNewSignature = "int TesDbSqlite::getNewTableKey(const QString&, const QString&)";
// Reading the current number and handing out a new one both report this select when it fails. The
// names show as placeholders because they are bound, not pasted into the text.
const QString kCounterSelect = "select mKey from tableKey where tableName = ? and col = ?";

class TableKeys : public tes::test::ModelDbTest {
 protected:
  // typeof tells a stored number from a stored text, which look the same once they are strings.
  // The select has no order, so the tests compare its result only while the table holds a single
  // row.
  QList<QStringList> counters() { return model.query("select tableName, col, mKey, typeof(mKey) from tableKey"); }
};

// The row keeps the last number handed out, not the next one: it holds 1 after mol-000001 and 2
// after mol-000002. Without a row the current number is 0, which is why the first new id ends in
// 1.
TEST_F(TableKeys, FirstIdsOfANewModelAndTheStoredCounter) {
  EXPECT_EQ(db().getCurrentTableKeyString("mol", "orvixId", "mol-", 6), "mol-000000");
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "mol-000001");
  EXPECT_EQ(counters(), (QList<QStringList>{{"mol", "orvixId", "1", "integer"}}));
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "mol-000002");
  EXPECT_EQ(counters(), (QList<QStringList>{{"mol", "orvixId", "2", "integer"}}));
  EXPECT_EQ(db().getCurrentTableKey("mol", "orvixId"), 2);
  EXPECT_EQ(db().getCurrentTableKeyString("mol", "orvixId", "mol-", 6), "mol-000002");

  // Counters are per table and column; names need not be tables of the schema.
  EXPECT_EQ(db().getNewTableKeyString("inaCpt", "cptOrvixId", "ict", 6), "ict000001");
  EXPECT_EQ(db().getNewTableKeyString("bstbstmli", "orvixId", "bdi-", 6), "bdi-000001");
  // The quote and the comment mark would break a statement that had the name pasted in; a bound
  // name is only a value.
  EXPECT_EQ(db().getNewTableKeyString("it's; --", "orvixId", "q-", 6), "q-000001");
  // The three counters used in between have not moved this one, so it goes on from 2 to 3.
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "mol-000003");
}

// Six digits hold at most 999999, so the next number, 1000000, has seven and cannot become an id.
// An id cut to six digits could repeat an earlier one; the caller gets an empty string instead.
TEST_F(TableKeys, ANumberLongerThanTheDigitsGivesAWarningAndNoId) {
  ASSERT_TRUE(model.exec("insert into tableKey values ('mol', 'orvixId', 999999)"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "");
  EXPECT_EQ(capture.lines(QtWarningMsg), QStringList{"Error in getting new key for table mol, the digital length of "
                                                     "generated key is longer than restriction"});
  // The counter has advanced although no id came out, because the length is judged on the number
  // already taken.
  EXPECT_EQ(counters(), (QList<QStringList>{{"mol", "orvixId", "1000000", "integer"}}));
  capture.clear();
  // Reading the current id applies the same limit to the stored 1000000, but with its own wording
  // in the warning.
  EXPECT_EQ(db().getCurrentTableKeyString("mol", "orvixId", "mol-", 6), "");
  EXPECT_EQ(capture.lines(QtWarningMsg), QStringList{"Error in getting current key for table mol, the digital length "
                                                     "of generated key is longer than restriction"});
}

// A counter is a whole number in the C form ("3.0" is 3); another text
// hands out no id and is named, never read as 0.
TEST_F(TableKeys, ACounterIsAWholeNumberInTheCFormAndNoOtherTextIsReadAs0) {
  ASSERT_TRUE(model.exec("insert into tableKey values ('mol', 'orvixId', '3.0'), ('cpx', 'orvixId', '0,5')"));
  EXPECT_EQ(db().getCurrentTableKey("mol", "orvixId"), 3);
  // The stored 3.0 counts as 3, so the next number is 4.
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "mol-000004");
  DiagnosticCapture capture;
  // 0 means failure here, since the first number handed out is 1. For the current number 0 is also
  // the answer when there is no counter yet, so only the diagnostic tells the two apart.
  EXPECT_EQ(db().getNewTableKey("cpx", "orvixId"), 0);
  EXPECT_EQ(db().getCurrentTableKey("cpx", "orvixId"), 0);
  const QStringList lines = capture.lines();
  ASSERT_EQ(lines.size(), 2) << capture.text().toStdString();
  for (const QString& line : lines)
    EXPECT_TRUE(line.endsWith("table tableKey, counter of cpx.orvixId, column mKey: \"0,5\" is no whole number from "
                              "0 to 2147483647"))
        << line.toStdString();
  // The unreadable text stays as it was. Had it been read as 0, the counter would have been
  // restarted at 1 and ids already in use could come again.
  EXPECT_EQ(model.query("select mKey from tableKey where tableName = 'cpx'"), (QList<QStringList>{{"0,5"}}));
}

// Both inserts must succeed, so the table itself does not forbid two rows for one counter. The
// code then chooses neither: going on from 4 could repeat the ids 5 to 9.
TEST_F(TableKeys, SeveralRowsForOneCounterGiveNoId) {
  ASSERT_TRUE(model.exec("insert into tableKey values ('mol', 'orvixId', 4)"));
  ASSERT_TRUE(model.exec("insert into tableKey values ('mol', 'orvixId', 9)"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().getNewTableKey("mol", "orvixId"), 0);
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "");
  EXPECT_EQ(capture.lines(), (QStringList{"Error found at " + kGetNewSignature + ", multiple returns found",
                                          "Error found at " + kGetNewSignature + ", multiple returns found"}));
  // Neither row was advanced by the two refused calls.
  EXPECT_EQ(model.query("select mKey from tableKey order by mKey"), (QList<QStringList>{{"4"}, {"9"}}));
}

TEST_F(TableKeys, AFailedUpdateNeverHandsOutTheSameNumberAgain) {
  ASSERT_TRUE(model.exec("insert into tableKey values ('mol', 'orvixId', 7)"));
  // The trigger lets the select read 7 but aborts the update that would store 8. Its text, frozen,
  // comes back as the database error in the diagnostic.
  ASSERT_TRUE(model.exec("create trigger frozen before update on tableKey begin select raise(abort, 'frozen'); end"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "");
  // A number returned without being stored would be handed out again by this second call, so both
  // calls must give nothing.
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "");
  // Only the lines of the first call are compared; the second call adds its own after them.
  EXPECT_EQ(capture.lines().mid(0, 2),
            (QStringList{kGetNewSignature + " when running qurery: update tableKey set mKey = ? where tableName = ? "
                                            "and col = ?",
                         "frozen Unable to fetch row"}));
  ASSERT_TRUE(model.exec("drop trigger frozen"));
  // The failed attempts used up no number: 7 was still stored, so the next id is 8.
  EXPECT_EQ(db().getNewTableKeyString("mol", "orvixId", "mol-", 6), "mol-000008");
}

// There is no row for trn yet, so the first number needs an insert instead of an update, and this
// trigger blocks that branch. The blank at the start of the expected line belongs to the message.
TEST_F(TableKeys, AFailedInsertOfANewCounterGivesNoId) {
  ASSERT_TRUE(model.exec("create trigger frozen before insert on tableKey begin select raise(abort, 'frozen'); end"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().getNewTableKey("trn", "orvixId"), 0);
  EXPECT_EQ(capture.lines(),
            (QStringList{" Error found at " + kGetNewSignature + " when running query: insert into tableKey (tableName, "
                                                                 "col, mKey) values (?, ?, ?)",
                         "frozen Unable to fetch row"}));
  EXPECT_EQ(model.rowCount("tableKey"), 0);
}

// Each call leaves two lines, the statement and the database error, and stops there. A failed
// select must not pass for a missing counter, which would lead on to the insert.
TEST_F(TableKeys, AFailedSelectGivesNoId) {
  ASSERT_TRUE(model.exec("drop table tableKey"));
  DiagnosticCapture capture;
  EXPECT_EQ(db().getNewTableKey("mol", "orvixId"), 0);
  EXPECT_EQ(db().getCurrentTableKey("mol", "orvixId"), 0);
  EXPECT_EQ(capture.lines(),
            (QStringList{"Error found at " + kGetNewSignature + " when query: \n" + kCounterSelect,
                         "no such table: tableKey Unable to execute statement",
                         "Error found at int TesDbSqlite::getCurrentTableKey(const QString&, const QString&) when "
                         "query: \n" + kCounterSelect,
                         "no such table: tableKey Unable to execute statement"}));
}

// SQLite refuses a BEGIN inside an open transaction, so handing out a number has to work within
// the caller's. The second call already sees the uncommitted 1 and gives 2.
TEST_F(TableKeys, ACounterInsideTheCallersTransactionFollowsIt) {
  ASSERT_TRUE(db().transaction());
  EXPECT_EQ(db().getNewTableKey("cxi", "orvixId"), 1);
  EXPECT_EQ(db().getNewTableKey("cxi", "orvixId"), 2);
  ASSERT_TRUE(db().commit());
  EXPECT_EQ(db().getCurrentTableKey("cxi", "orvixId"), 2);
}

TEST_F(TableKeys, RewindAndCompactLowerTheCounterToTheHighestIdInUse) {
  for (const char* id : {"mol-000001", "mol-000003"}) ASSERT_TRUE(db().insert("mol", {{"orvixId", id}}));
  ASSERT_TRUE(model.exec("insert into tableKey values ('mol', 'orvixId', 6)"));
  // Compacting looks at the ids stored in the table: with 1 and 3 in use, the counter drops from 6
  // to 3. The gap at 2 is not filled.
  db().compactTableKey("mol", "orvixId");
  EXPECT_EQ(db().getCurrentTableKey("mol", "orvixId"), 3);

  // Rewinding takes one step down without regard to the ids in use. The counter goes to 2 while
  // mol-000003 is still stored, so the next new id would be mol-000003 again.
  EXPECT_TRUE(db().rewindTableKey("mol", "orvixId"));
  EXPECT_EQ(db().getCurrentTableKey("mol", "orvixId"), 2);
  EXPECT_TRUE(db().rewindTableKey("mol", "orvixId"));
  EXPECT_TRUE(db().rewindTableKey("mol", "orvixId"));  // at 1 the row goes
  EXPECT_EQ(model.rowCount("tableKey"), 0);

  // No id in use: the counter falls back to nothing.
  ASSERT_TRUE(model.exec("insert into tableKey values ('trn', 'orvixId', 3)"));
  // The trn table is empty, so the row is removed, not set to 0.
  db().compactTableKey("trn", "orvixId");
  EXPECT_EQ(model.rowCount("tableKey"), 0);
}

class ShortNames : public tes::test::ModelDbTest {};

TEST_F(ShortNames, UniqueUnlessAnotherEntityCarriesTheName) {
  ASSERT_TRUE(db().insert("mol", {{"orvixId", "mol-000001"}, {"shortName", "O'Brien"}}));
  ASSERT_TRUE(db().insert("cpx", {{"orvixId", "cps-000001"}, {"shortName", "twice"}}));
  ASSERT_TRUE(db().insert("cpx", {{"orvixId", "cps-000002"}, {"shortName", "twice"}}));
  // A row with an empty id carries a name but counts as nobody's, so the name stays free for
  // others.
  ASSERT_TRUE(db().insert("trn", {{"orvixId", ""}, {"shortName", "no id"}}));
  // Names composed otherwise: "é" as one character, "e" and an accent; the
  // Kelvin sign.
  ASSERT_TRUE(db().insert("cxi", {{"orvixId", "cpi-000001"}, {"shortName", QString::fromUtf8("Caf\u00E9")}}));
  ASSERT_TRUE(db().insert("cad", {{"orvixId", "cpd-000001"}, {"shortName", QString::fromUtf8("Cafe\u0301")}}));
  // The Kelvin sign becomes a plain K in canonical form, so this row takes the name K but not k.
  ASSERT_TRUE(db().insert("mol", {{"orvixId", "mol-000003"}, {"shortName", QString::fromUtf8("\u212A")}}));
  ASSERT_TRUE(db().cpaInsert("cpa-000001", QString::fromUtf8("\u00C5 on"), "cps-000001", "", "", ""));
  // The id is that of the entity asking for the name, whose own row does not count against it. An
  // empty id matches no owner, so a stored name is then taken. For twice, cps-000001 is refused
  // because cps-000002 carries the name too.
  struct Case {
    const char* table;
    const char* shortName;
    const char* orvixId;
    bool unique;
  } cases[] = {
      {"mol", "O'Brien", "mol-000001", true},   // the entity's own name
      {"mol", "O'Brien", "mol-000002", false},  // another entity's
      {"mol", "O'Brien", "", false},
      {"mol", "o'brien", "mol-000002", true},   // exact match only
      {"mol", "O''Brien", "mol-000002", true},
      {"mol", "' or '1'='1", "mol-000002", true},
      {"cpx", "twice", "cps-000001", false},    // several owners
      {"trn", "no id", "trn-000001", true},     // an owner without id
      {"mcp", "O'Brien", "mcp-000001", true},   // other kinds do not count
      // One name in Unicode's canonical form (NFC), whichever way composed.
      {"cxi", "Cafe\u0301", "cpi-000002", false},
      {"cxi", "Cafe\u0301", "cpi-000001", true},
      {"cad", "Caf\u00E9", "cpd-000002", false},
      {"mol", "K", "mol-000002", false},
      {"mol", "k", "mol-000002", true},
      {"cxi", "Caf\u00E8", "cpi-000002", true},  // another accent, another name
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.table) + " " + test.shortName + " " + test.orvixId);
    EXPECT_EQ(db().isUniqueShortName(test.table, QString::fromUtf8(test.shortName), test.orvixId), test.unique);
  }
  // An alias's name likewise.
  EXPECT_FALSE(db().isUniqueShortName(QString::fromUtf8("A\u030A on"), "cpa-000002"));
  // U+212B, the angstrom sign, also becomes U+00C5 in canonical form and so meets the stored alias
  // name.
  EXPECT_FALSE(db().isUniqueShortName(QString::fromUtf8("\u212B on"), "cpa-000002"));
  EXPECT_TRUE(db().isUniqueShortName(QString::fromUtf8("\u00C5 on"), "cpa-000001"));
  EXPECT_TRUE(db().isUniqueShortName(QString::fromUtf8("\u00C5 off"), "cpa-000002"));
}

// False here does not mean that the name is taken: it is also the answer when the check cannot be
// made. Only the diagnostic tells the difference.
TEST_F(ShortNames, TablesWithoutShortNamesAnswerFalse) {
  DiagnosticCapture capture;
  EXPECT_FALSE(db().isUniqueShortName("cpxAlias", "x", "cpx-000001"));
  EXPECT_FALSE(db().isUniqueShortName("bstbstmli", "x", "bdi-000001"));
  EXPECT_EQ(capture.lines(),
            (QStringList{"Error found at bool TesDbSqlite::isUniqueShortName(const QString&, const QString&, const "
                         "QString&): table \"cpxAlias\" has no short names",
                         "Error found at bool TesDbSqlite::isUniqueShortName(const QString&, const QString&, const "
                         "QString&): table \"bstbstmli\" has no short names"}));

  ASSERT_TRUE(model.exec("drop table cad"));
  capture.clear();
  EXPECT_FALSE(db().isUniqueShortName("cad", "x", "cpd-000001"));
  // SQLite has no built-in canonical form, so the select also fetches the names with a character
  // outside the range from space to tilde, or with more bytes than characters. The Kelvin sign is
  // found for K only this way.
  EXPECT_EQ(capture.lines(),
            (QStringList{"Error found at bool TesDbSqlite::isUniqueShortName(const QString&, const QString&, const "
                         "QString&) when query: \nselect orvixId, shortName from cad where shortName = ? or "
                         "shortName = ? or (shortName glob '*[^ -~]*' or length(shortName) <> "
                         "length(cast(shortName as blob)))",
                         "no such table: cad Unable to execute statement"}));
}

}  // namespace
