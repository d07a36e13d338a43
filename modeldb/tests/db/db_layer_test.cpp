// The class chain, the named connection and the generic statements.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using tes::test::DiagnosticCapture;
using tes::test::ModelDbTest;
using Values = QHash<QString, QString>;

// Exercises the part of the database layer that is independent of complexes or other entities:
// which kind of database an object is, how objects of a kind share one named Qt connection, and
// how generic statements are built, bound and reported. The first tests create their objects and
// files themselves, while the GenericStatements tests start from the open model database of
// ModelDbTest. Table and column names are checked against the schema and values are bound, so
// tests compare results, stored rows and exact diagnostic lines. Properties and the connection
// outlive a single call, which makes the order of open, use and close matter.
TEST(DbClassChain, DownCastsKindsAndConnectionNames) {
  TesDbSqlite plain;
  TesDbSqliteModel model;
  AbstractTesDb& asAbstract = model;
  // Each getter answers with the object itself if it is of that kind and with null otherwise, so
  // callers can test the result instead of casting.
  EXPECT_EQ(asAbstract.getSqliteDb(), &model);
  EXPECT_EQ(asAbstract.getSqliteModelDb(), &model);
  EXPECT_EQ(asAbstract.getSqliteResultsDb(), nullptr);
  EXPECT_EQ(plain.getSqliteModelDb(), nullptr);
  // No file has been named yet, so there is nothing to open.
  EXPECT_FALSE(asAbstract.openDb());
  EXPECT_EQ(plain.getDbType(), 0);
  EXPECT_EQ(model.getDbType(), 1);
  EXPECT_EQ(plain.getConnectionName(), "");
  // The name depends on the kind of database and not on the object, so two model objects use the
  // same connection.
  EXPECT_EQ(model.getConnectionName(), "sqlite_modeler");
  EXPECT_EQ(TesDbSqlite::getSchemaPath(1), ":/sql/sql/initialize_schema_modeler.sql");
  EXPECT_EQ(TesDbSqlite::getSchemaPath(3), "");
}

TEST(DbProperties, SchemaPathsAreSharedOtherKeysBelongToTheInstance) {
  TesDbSqliteModel first, second;
  // A key that was never set reads as an empty text.
  EXPECT_EQ(first.getProperty(42), "");
  first.setProperty(TesDbProperty::dbFile, "a.dbf");
  EXPECT_EQ(second.getProperty(TesDbProperty::dbFile), "");

  // The schema path is shared by the whole process. It is kept here and put back at the end, or
  // later tests would look for their schema under the changed path. The checks in between do not
  // abort the test, so the last line is reached even when one fails.
  const QString saved = TesDbSqlite::getSchemaPath(TesDbType::model);
  first.setProperty(TesDbProperty::modelSchema, "/elsewhere/schema.sql");
  EXPECT_EQ(second.getProperty(TesDbProperty::modelSchema), "/elsewhere/schema.sql");
  EXPECT_EQ(TesDbSqlite::getSchemaPath(TesDbType::model), "/elsewhere/schema.sql");
  first.setProperty(TesDbProperty::modelSchema, saved);
}

TEST(DbConnection, CloseReopenAndSharingBetweenInstances) {
  QTemporaryDir dir;
  const QString fileA = dir.filePath("a.dbf"), fileB = dir.filePath("b.dbf");
  ASSERT_TRUE(tes::test::createModelFile(fileA));
  ASSERT_TRUE(tes::test::createModelFile(fileB));
  // The two files differ in this one row, so a list of mol ids tells which file is being read.
  tes::test::queryFile(fileB, "insert into mol (orvixId) values ('mol-in-b')");

  TesDbSqliteModel first, second;
  first.openDbFile(fileA);
  EXPECT_TRUE(first.isOpen());
  EXPECT_EQ(first.getProperty(TesDbProperty::dbFile), fileA);
  EXPECT_TRUE(first.getOrvixIdList("mol").isEmpty());

  // Opening through the second object moves the one connection of the kind.
  second.openDbFile(fileB);
  EXPECT_EQ(first.getOrvixIdList("mol"), QStringList{"mol-in-b"});
  // The property records the file this object opened last, not where the shared connection points.
  // Here it still names file a while the object reads from b.
  EXPECT_EQ(first.getProperty(TesDbProperty::dbFile), fileA);

  // Closing through one object removes the connection of the kind, so the other object is closed
  // with it, although that one opened the file in use.
  first.close();
  EXPECT_FALSE(first.isOpen());
  EXPECT_FALSE(second.isOpen());
  EXPECT_FALSE(QSqlDatabase::contains("sqlite_modeler"));
  EXPECT_EQ(first.getProperty(TesDbProperty::dbFile), "");

  first.openDbFile("");  // an empty name changes nothing
  EXPECT_FALSE(first.isOpen());
  // An object can be opened again after a close, and open records the file name just as openDbFile
  // does.
  first.open(fileB);
  EXPECT_TRUE(first.isOpen());
  EXPECT_EQ(first.getProperty(TesDbProperty::dbFile), fileB);
  first.close();
}

TEST(DbConnection, StatementsWithoutConnectionReportAndReturnNeutralResults) {
  TesDbSqliteModel db;
  DiagnosticCapture capture;
  // The return values are the same as for a refused insert or a search without a match; the
  // printed lines are what shows that there was no connection.
  EXPECT_FALSE(db.insert("mol", {{"orvixId", "x"}}));
  EXPECT_TRUE(db.select({"orvixId"}, "mol", {{"orvixId", "x"}}).isEmpty());
  EXPECT_EQ(db.recordCount("mol", "x"), 0);
  EXPECT_EQ(capture.lines(QtDebugMsg).first(), "Error during query: insert into mol (orvixId) values (?)");
  // Two lines for each of the three calls: the statement and the driver's error.
  EXPECT_EQ(capture.lines(QtDebugMsg).size(), 6);
}

// Texts a user may type into a name or an annotation.
const std::vector<QString>& hostileTexts() {
  // Built once and handed out by reference, which stays valid because the vector is static. The
  // texts must differ from one another, since the round trip looks a row up by its text and
  // expects exactly one.
  static const std::vector<QString> texts = {
      "O'Brien's kinase",
      "say \"hello\"",
      "a;b;c",
      "x'); drop table mol; --",
      "' or '1'='1",
      "-- not a comment",
      "back\\slash and %_ wildcards",
      "line one\nline two",
      QString::fromUtf8("Ca\u00b2\u207a \u2013 \u03b1-actinin"),
      "",
  };
  return texts;
}

// Adds nothing to the base; it gives the tests a common suite name and takes db() and model from
// ModelDbTest.
class GenericStatements : public ModelDbTest {};

TEST_F(GenericStatements, HostileTextsRoundTripThroughInsertUpdateSelectAndDelete) {
  int n = 0;
  for (const QString& text : hostileTexts()) {
    SCOPED_TRACE(text.toStdString());
    // The number is padded to six digits so that sorting the ids as text gives the order of
    // insertion. The comparison by index further down relies on it.
    const QString id = QString("mol-%1").arg(++n, 6, 10, QChar('0'));
    ASSERT_TRUE(db().insert("mol", {{"orvixId", id}, {"shortName", text}, {"annotation", text + "!"}}));
    // Here the text is a search value rather than a stored one, so the condition has to be bound
    // as well.
    EXPECT_EQ(db().select({"orvixId", "annotation"}, "mol", {{"shortName", text}}),
              (QList<QStringList>{{id, text + "!"}}));
    // Two conditions must both hold for the row to be found.
    EXPECT_EQ(db().getStringFromSql("shortName", "mol", {{"orvixId", id}, {"annotation", text + "!"}}), text);

    ASSERT_TRUE(db().update("mol", id, {{"fullName", text}, {"annotation", "'" + text}}));
    EXPECT_EQ(db().select({"fullName", "annotation"}, "mol", {{"orvixId", id}}),
              (QList<QStringList>{{text, "'" + text}}));
  }
  // The file holds the texts exactly, as TEXT values.
  const QList<QStringList> stored = model.query("select shortName, typeof(shortName) from mol order by orvixId");
  ASSERT_EQ(stored.size(), int(hostileTexts().size()));
  for (int i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], (QStringList{hostileTexts()[size_t(i)], "text"}));

  // Deleting by a hostile value removes that row only.
  ASSERT_TRUE(db().deleteRecords("mol", "shortName", "x'); drop table mol; --"));
  // Pasted into the condition, this value would make it true for every row and empty the table.
  ASSERT_TRUE(db().deleteRecords("mol", "shortName", "' or '1'='1"));
  // Ten texts were stored and two rows deleted, so eight remain.
  EXPECT_EQ(model.rowCount("mol"), int(hostileTexts().size()) - 2);
  EXPECT_EQ(model.tableNames().size(), 20);
}

// SQL cannot bind a table or column name, so names go into the statement as they are and have to
// be known to the schema first. An unknown one ends the call with a message and a neutral result.
TEST_F(GenericStatements, NamesOutsideTheSchemaAreRefused) {
  DiagnosticCapture capture;
  EXPECT_FALSE(db().insert("mol; drop table mcp", {{"orvixId", "x"}}));
  EXPECT_FALSE(db().insert("mol", {{"orvixId) values ('a'); drop table mcp; --", "x"}}));
  EXPECT_TRUE(db().select({"orvixId from mcp; --"}, "mol", {{"orvixId", "x"}}).isEmpty());
  EXPECT_FALSE(db().update("cpxMol", "x", {{"molOrvixId", "y"}}));  // no orvixId column
  EXPECT_FALSE(db().deleteRecords("mol", "1=1 or orvixId", "x"));
  EXPECT_EQ(db().getStringFromSql("shortName", "bstbstmli", {{"orvixId", "x"}}), "");
  // One line per refused call and none that starts with a query error, so no statement was run for
  // them.
  EXPECT_EQ(capture.lines(), (QStringList{
      "Error found at bool TesDbSqlite::insert(const QString&, const QHash<QString, QString>&): unknown table "
      "\"mol; drop table mcp\"",
      "Error found at bool TesDbSqlite::insert(const QString&, const QHash<QString, QString>&): unknown column "
      "\"orvixId) values ('a'); drop table mcp; --\" in table mol",
      "Error found at QList<QStringList> TesDbSqlite::select(const QStringList&, const QString&, const "
      "QHash<QString, QString>&): unknown column \"orvixId from mcp; --\" in table mol",
      "Error found at bool TesDbSqlite::update(const QString&, const QString&, const QHash<QString, QString>&): "
      "unknown column \"orvixId\" in table cpxMol",
      "Error found at bool TesDbSqlite::deleteRecords(const QString&, const QString&, const QString&): unknown "
      "column \"1=1 or orvixId\" in table mol",
      "Error found at QString TesDbSqlite::getStringFromSql(const QString&, const QString&, const QHash<QString, "
      "QString>&): unknown table \"bstbstmli\"",
  })) << capture.text().toStdString();
  EXPECT_EQ(model.tableNames().size(), 20);

  // Case does not matter, as in SQLite.
  EXPECT_TRUE(db().insert("MCPMCP", {{"molorvixid", "mol-1"}, {"MCP1POSINDEX", "0"}, {"mcp2PosIndex", "1"}}));
  EXPECT_EQ(model.rowCount("mcpMcp"), 1);
}

TEST_F(GenericStatements, InsertPutsEveryValueInItsOwnColumn) {
  Values values;
  // Each value contains the name of its column. The values come from a hash, which has no fixed
  // order, so a statement that listed columns and values in different orders would show up here.
  for (const QString& column : tes::db::ModelSchema::columnNames("cxi")) values.insert(column, "value of " + column);
  ASSERT_TRUE(db().insert("cxi", values));
  const QStringList columns = tes::db::ModelSchema::columnNames("cxi");
  const QList<QStringList> rows = db().select(columns, "cxi", {{"orvixId", "value of orvixId"}});
  ASSERT_EQ(rows.size(), 1);
  // The fields of a row follow the order of the requested columns, which is why one index serves
  // both lists.
  for (int i = 0; i < columns.size(); ++i) EXPECT_EQ(rows[0][i], "value of " + columns[i]);
}

TEST_F(GenericStatements, UpdateOfAMissingIdChangesNothing) {
  ASSERT_TRUE(db().insert("mol", {{"orvixId", "mol-000001"}, {"shortName", "A"}}));
  // Matching no row is not an error, so the result is true. It does not tell the caller that
  // something was changed, and no row is added for the unknown id.
  EXPECT_TRUE(db().update("mol", "mol-000002", {{"shortName", "B"}}));
  EXPECT_EQ(model.query("select orvixId, shortName from mol"), (QList<QStringList>{{"mol-000001", "A"}}));
}

TEST_F(GenericStatements, SelectGivesOneTextPerFieldWithNullAsEmpty) {
  ASSERT_TRUE(db().insert("mol", {{"orvixId", "mol-000001"}}));
  // A field without a value and one with an empty text look the same in the result, so callers
  // cannot tell them apart.
  EXPECT_EQ(db().select({"shortName", "orvixId"}, "mol", {{"orvixId", "mol-000001"}}),
            (QList<QStringList>{{"", "mol-000001"}}));
}

TEST_F(GenericStatements, AFailedStatementPrintsTheStatementThenTheDriverError) {
  ASSERT_TRUE(db().insert("mol", {{"orvixId", "mol-000001"}, {"shortName", "A"}}));
  DiagnosticCapture capture;
  // The id is already taken, and the key of mol refuses a second row.
  EXPECT_FALSE(db().insert("mol", {{"orvixId", "mol-000001"}, {"shortName", "B"}}));
  EXPECT_EQ(capture.lines(), (QStringList{"Error during query: insert into mol (orvixId,shortName) values (?,?)",
                                          "UNIQUE constraint failed: mol.orvixId Unable to fetch row"}));

  ASSERT_TRUE(model.exec("drop table trn"));
  capture.clear();
  // The empty list is also the answer when nothing matches. The diagnostics are the one sign that
  // the statement itself failed.
  EXPECT_TRUE(db().select({"orvixId"}, "trn", {{"shortName", "t"}}).isEmpty());
  EXPECT_EQ(capture.lines(), (QStringList{"Error during query: select orvixId from trn where shortName = ?",
                                          "no such table: trn Unable to execute statement"}));
  capture.clear();
  EXPECT_FALSE(db().execQuery("select x from nowhere"));
  EXPECT_EQ(capture.lines(), (QStringList{"Error during query: select x from nowhere",
                                          "no such table: nowhere Unable to execute statement"}));
}

TEST_F(GenericStatements, RecordCountsAndLookupsThatMeetSeveralRows) {
  // cpxAlias accepts the same orvixId twice, unlike mol, which makes it fit for tests with
  // repeated ids.
  for (const char* id : {"cpx-000001", "cpx-000001", "cpx-000002"})
    ASSERT_TRUE(db().insert("cpxAlias", {{"orvixId", id}, {"alias", "same"}}));
  EXPECT_EQ(db().recordCount("cpxAlias", "cpx-000001"), 2);
  EXPECT_EQ(db().recordCount("cpxAlias", "cpx-000009"), 0);

  DiagnosticCapture capture;
  // Three rows match, and none is picked: the result is empty and the call is reported. A search
  // that finds nothing, as in the last line of this test, is empty as well.
  EXPECT_EQ(db().getStringFromSql("orvixId", "cpxAlias", {{"alias", "same"}}), "");
  EXPECT_EQ(capture.lines(), QStringList{"Error found at QString TesDbSqlite::getStringFromSql(const QString&, const "
                                         "QString&, const QHash<QString, QString>&)"});
  EXPECT_EQ(db().getStringFromSql("alias", "cpxAlias", {{"orvixId", "cpx-000002"}}), "same");
  EXPECT_EQ(db().getStringFromSql("alias", "cpxAlias", {{"orvixId", "cpx-000009"}}), "");
}

TEST_F(GenericStatements, GraphicsInfoOfOneEntity) {
  ASSERT_TRUE(db().insert("mol", {{"orvixId", "mol-000001"}, {"graphicsInfo", "<g a='1'/>"}}));
  EXPECT_EQ(db().getGraphicsInfo("mol", "mol-000001"), "<g a='1'/>");
  EXPECT_EQ(db().getGraphicsInfo("mol", "mol-000002"), "");
}

TEST_F(GenericStatements, OrvixIdListDropsEmptyAndRepeatedIdsKeepingTheFirst) {
  for (const char* id : {"cpx-000002", "", "cpx-000001", "cpx-000002"})
    ASSERT_TRUE(db().insert("cpxAlias", {{"orvixId", id}}));
  // The first occurrence decides the place, so cpx-000002 stays ahead of cpx-000001 and the list
  // is not sorted.
  EXPECT_EQ(db().getOrvixIdList("cpxAlias"), (QStringList{"cpx-000002", "cpx-000001"}));
}

TEST_F(GenericStatements, DeleteByOrvixId) {
  ASSERT_TRUE(db().insert("trn", {{"orvixId", "trn-000001"}}));
  ASSERT_TRUE(db().insert("trn", {{"orvixId", "trn-000002"}}));
  EXPECT_TRUE(db().deleteByOrvixId("trn", "trn-000001"));
  EXPECT_EQ(db().getOrvixIdList("trn"), QStringList{"trn-000002"});
}

TEST_F(GenericStatements, ExecPreparedGivesTheInsertIdOnlyWhenAsked) {
  QSqlQuery query(db().connection());
  ASSERT_TRUE(query.prepare("insert into iconImage (orvixId, imageData) values (?, ?)"));
  query.addBindValue("mol-000001");
  query.addBindValue(QByteArray("\x89PNG", 4));
  // Without the request for an id the result is -1 even on success, so here it must not be read as
  // an error.
  EXPECT_EQ(db().execPrepared(query, false), -1);
  query.addBindValue("mol-000002");
  query.addBindValue(QByteArray("\x89PNG", 4));
  // The second row of a new table gets id 2. The prepared query was run again with fresh values,
  // without another prepare.
  EXPECT_EQ(db().execPrepared(query, true), 2);

  QSqlQuery broken(db().connection());
  // Prepared while the table still exists, so the failure comes at execution and not here.
  ASSERT_TRUE(broken.prepare("insert into iconImage (orvixId) values (?)"));
  ASSERT_TRUE(model.exec("drop table iconImage"));
  broken.addBindValue("mol-000003");
  DiagnosticCapture capture;
  // When the id is asked for, -1 does mean failure.
  EXPECT_EQ(db().execPrepared(broken, true), -1);
  // The prepared text, the executed text and the driver's error, in this order.
  ASSERT_EQ(capture.lines().size(), 3);
  EXPECT_EQ(capture.lines()[0], "insert into iconImage (orvixId) values (?)");
  // The executed text is the driver's form of the statement.
  EXPECT_TRUE(capture.lines()[1].startsWith("Error during query: insert into iconImage (orvixId) values ("));
  EXPECT_TRUE(capture.lines()[2].startsWith("no such table: iconImage"));
}

// The self tests build on each other: the insert test leaves a row with id 1 that the update test
// then renames to short2. They write to the open database.
TEST_F(GenericStatements, SelfTestsOfAModelDatabase) {
  EXPECT_TRUE(db().testVerifyTables());
  EXPECT_TRUE(db().testInsertTable());
  EXPECT_TRUE(db().testUpdateTable());
  EXPECT_EQ(model.query("select orvixId, shortName from mol"), (QList<QStringList>{{"1", "short2"}}));

  ASSERT_TRUE(model.exec("drop table ina"));
  DiagnosticCapture capture;
  EXPECT_FALSE(db().testVerifyTables());
  // The message names the table that is missing.
  EXPECT_EQ(capture.lines(), QStringList{"failed in test: bool TesDbSqlite::testVerifyTables(): table - ina"});
  // A closed database fails the same test for another reason, and the message says so.
  db().close();
  capture.clear();
  EXPECT_FALSE(db().testVerifyTables());
  EXPECT_EQ(capture.lines(), QStringList{"failed in test: bool TesDbSqlite::testVerifyTables(): db is not open"});
}

TEST(EscapeQuotes, DoublesEverySingleQuote) {
  EXPECT_EQ(TesDbSqlite::escapeQuotes("it's 'x'"), "it''s ''x''");
  // Double quotes have no special meaning inside a single-quoted SQL text and stay as they are.
  EXPECT_EQ(TesDbSqlite::escapeQuotes("plain \"q\""), "plain \"q\"");
}

}  // namespace
