// Rows another program wrote with NULL where this one writes an empty text:
// every lookup by value finds them as it finds the empty text, and a rule's
// update that writes the empty text back leaves them NULL. Rows another
// program wrote otherwise than this one would (names whose bytes are no
// UTF-8, numbers, columns this program does not declare): a save that writes
// them back as they were shown leaves them as stored.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/stored_values_kept.h"
#include "modeldb/tests/db/rule_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class MissingValues : public tes::test::RuleDbTest {
 protected:
  void SetUp() override {
    RuleDbTest::SetUp();
    // One row of each kind, every compared value an empty text; each case
    // turns one of them NULL.
    ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState, mcpStateCode) values "
                           "('cpa-000001', 'A', 'cps-000001', '', '')"));
    ASSERT_TRUE(db().cadInsert("cpd-000001", "d", "d", "cpa-S", "bst-a", "0", "cpa-A", "0", "cpa-B", "1", "0.1", "",
                               "", ""));
    ASSERT_TRUE(db().caiInsert("cpi-000001", "c", "c", "cpa-A", "bst-a", "0", "0", "cpa-B", "bst-b", "0", "1", "1",
                               "", "cpa-S", "", "", ""));
  }
};

TEST_F(MissingValues, LookupsByValueTakeAMissingValueForTheEmptyOne) {
  const struct {
    const char* name;
    const char* makeNull;  // the statement that turns the value NULL
    std::function<QString(TesDbSqliteModel&)> lookup;
    const char* found;
  } cases[] = {
      {"alias by complex state", "update cpxAlias set cpxState = NULL",
       [](TesDbSqliteModel& db) { return db.cpaGetOrvixId("cps-000001", "", ""); }, "cpa-000001"},
      {"alias by state code", "update cpxAlias set mcpStateCode = NULL",
       [](TesDbSqliteModel& db) { return db.cpaGetOrvixId("cps-000001", "", ""); }, "cpa-000001"},
      // The pages write a code for a pattern of open states as every
      // component with an empty state list: a code stored empty or missing
      // names the same pattern.
      {"alias by the code of open states, stored missing", "update cpxAlias set mcpStateCode = NULL",
       [](TesDbSqliteModel& db) {
         return db.cpaGetOrvixId("cps-000001", "",
                                 "<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"\"/></mol></cpx>");
       },
       "cpa-000001"},
      {"alias by the code of open states, stored empty", "update cpxAlias set mcpStateCode = ''",
       [](TesDbSqliteModel& db) {
         return db.cpaGetOrvixId("cps-000001", "",
                                 "<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"\"/></mol></cpx>");
       },
       "cpa-000001"},
      {"alias stored missing, not by a code that names a state", "update cpxAlias set mcpStateCode = NULL",
       [](TesDbSqliteModel& db) {
         return db.cpaGetOrvixId("cps-000001", "",
                                 "<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"u;p(-)\"/></mol></cpx>");
       },
       ""},
      {"association of no type, by any dimension", "update cxi set assocType = NULL",
       [](TesDbSqliteModel& db) {
         return db.caiGetOrvixId("cpa-A", "bst-a", "0", "cpa-B", "bst-b", "0", "", "", true);
       },
       "cpi-000001"},
      {"dissociation by type", "update cad set dissocType = NULL",
       [](TesDbSqliteModel& db) { return db.cadGetOrvixId("cpa-S", "cpa-A", "cpa-B", "", ""); }, "cpd-000001"},
      {"dissociation by orientation", "update cad set orientation = NULL",
       [](TesDbSqliteModel& db) { return db.cadGetOrvixId("cpa-S", "cpa-B", "cpa-A", "", ""); }, "cpd-000001"},
      // An empty orientation is not "no" for a dissociation, a missing one neither.
      {"dissociation, missing orientation asked no", "update cad set orientation = NULL",
       [](TesDbSqliteModel& db) { return db.cadGetOrvixId("cpa-S", "cpa-A", "cpa-B", "", "no"); }, ""},
      {"association by type", "update cxi set assocType = NULL",
       [](TesDbSqliteModel& db) {
         return db.caiGetOrvixId("cpa-A", "bst-a", "0", "cpa-B", "bst-b", "0", "", "", false);
       },
       "cpi-000001"},
      {"association by orientation, asked no", "update cxi set orientation = NULL",
       [](TesDbSqliteModel& db) {
         return db.caiGetOrvixId("cpa-B", "bst-b", "0", "cpa-A", "bst-a", "0", "", "no", false);
       },
       "cpi-000001"},
      {"association by site position", "update cxi set bst2MolPosIndex = NULL",
       [](TesDbSqliteModel& db) {
         return db.caiGetOrvixId("cpa-A", "bst-a", "0", "cpa-B", "bst-b", "", "", "", false);
       },
       "cpi-000001"},
      {"reverse association, type and orientation", "update cxi set assocType = NULL, orientation = NULL",
       [](TesDbSqliteModel& db) { return db.cadGetReverseCaiOrvixId("cpd-000001"); }, "cpi-000001"},
      {"reverse dissociation, type and orientation", "update cad set dissocType = NULL, orientation = NULL",
       [](TesDbSqliteModel& db) { return db.caiGetReverseCadOrvixId("cpi-000001"); }, "cpd-000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    ASSERT_TRUE(model.exec(c.makeNull));
    EXPECT_EQ(c.lookup(db()), QString::fromLatin1(c.found));
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// The alias save finds the stored alias of a NULL state: it updates that
// row and adds none.
TEST_F(MissingValues, AnAliasWithoutStateIsUpdatedNotAddedAgain) {
  ASSERT_TRUE(model.exec("update cpxAlias set cpxState = NULL"));
  EXPECT_TRUE(db().cpaInsert("cpa-000001", "A typed", "cps-000001", "", "", ""));
  EXPECT_FALSE(db().cpaInsert("cpa-000002", "again", "cps-000001", "", "", ""));
  EXPECT_EQ(model.query("select orvixId, alias, ifnull(cpxState, 'NULL') from cpxAlias"),
            (QList<QStringList>{{"cpa-000001", "A typed", "NULL"}}));
}

// Two aliases of one pattern (complex state empty and missing): the lookup
// finds both and answers none, and each is saved again under its own id.
TEST_F(MissingValues, AliasesOfOnePatternAreUpdatedByTheirIds) {
  ASSERT_TRUE(model.exec("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState, mcpStateCode) values "
                         "('cpa-000002', 'B', 'cps-000001', NULL, NULL)"));
  tes::test::DiagnosticCapture capture;
  EXPECT_EQ(db().cpaGetOrvixId("cps-000001", "", ""), QString());
  EXPECT_EQ(capture.lines(), QStringList{"Error found at QString TesDbSqliteModel::cpaGetOrvixId(const QString&, "
                                         "const QString&, const QString&)"});
  EXPECT_TRUE(db().cpaInsert("cpa-000001", "A typed", "cps-000001", "", "", ""));
  EXPECT_TRUE(db().cpaInsert("cpa-000002", "B", "cps-000001", "", "<cpx><mol pos=\"1\"/></cpx>", ""));
  // Another pattern is not the alias's own.
  EXPECT_FALSE(db().cpaInsert("cpa-000002", "B", "cps-000001", "on", "", ""));
  EXPECT_EQ(model.query("select orvixId, alias, ifnull(cpxState, 'NULL'), ifnull(mcpStateCode, 'NULL') "
                        "from cpxAlias order by orvixId"),
            (QList<QStringList>{{"cpa-000001", "A typed", "", ""}, {"cpa-000002", "B", "NULL", "NULL"}}));
}

// Rows read before a save's writes: a value stored missing and written back
// empty is missing again, whether the row was updated or deleted and
// written anew; a value written as a text stays so, and rows pair by their
// key columns (a row of a new key keeps what it was given).
TEST_F(MissingValues, ARewriteKeepsTheValuesItWroteBackEmptyMissing) {
  ASSERT_TRUE(model.exec("insert into mcp (orvixId, molOrvixId, posIndex, shortName, fullName, location, annotation) "
                         "values ('mcp-1', 'mol-1', '0', NULL, NULL, NULL, 'note'), "
                         "('mcp-2', 'mol-1', '1', 'b', NULL, NULL, NULL), "
                         "('mcp-9', 'mol-9', '0', NULL, NULL, NULL, NULL)"));
  tes::db::StoredValuesKept kept(db(), {{"mcp", "molOrvixId = ?", {"mol-1"}, {"orvixId"}}});
  ASSERT_TRUE(kept.isRead());
  ASSERT_TRUE(model.exec("delete from mcp where molOrvixId = 'mol-1'"));
  // Written back as the pages hand them: empty texts; one name typed; a
  // third component new.
  ASSERT_TRUE(model.exec("insert into mcp values ('mcp-2', 'mol-1', '1', 'b', '', 'typed', ''), "
                         "('mcp-1', 'mol-1', '0', '', '', '', ''), ('mcp-3', 'mol-1', '2', '', '', '', '')"));
  ASSERT_TRUE(model.exec("update mcp set posIndex = '' where orvixId = 'mcp-9'"));
  EXPECT_TRUE(kept.restore());
  const QString all = "select orvixId, ifnull(posIndex, 'NULL'), ifnull(shortName, 'NULL'), ifnull(fullName, 'NULL'), "
                      "ifnull(location, 'NULL'), ifnull(annotation, 'NULL') from mcp order by orvixId";
  EXPECT_EQ(model.query(all), (QList<QStringList>{{"mcp-1", "0", "NULL", "NULL", "NULL", ""},
                                                  {"mcp-2", "1", "b", "NULL", "typed", "NULL"},
                                                  {"mcp-3", "2", "", "", "", ""},
                                                  // Outside the rows read.
                                                  {"mcp-9", "", "NULL", "NULL", "NULL", "NULL"}}));
}

TEST_F(MissingValues, ARuleUpdateWritingAnEmptyTextKeepsAMissingValueMissing) {
  ASSERT_TRUE(model.exec("update cad set shortName = NULL, fullName = NULL, dissocType = NULL, orientation = 'no'"));
  ASSERT_TRUE(model.exec("update cxi set shortName = NULL, assocType = NULL, orientation = 'no'"));
  ASSERT_TRUE(model.exec("insert into trn (orvixId, shortName, fullName, orientation) values "
                         "('trn-000001', NULL, 'full', NULL)"));
  // Empty over NULL, empty over a text, a text over NULL.
  ASSERT_TRUE(db().cadUpdate("cpd-000001", "", "typed", "cpa-S", "bst-a", "0", "cpa-A", "0", "cpa-B", "1", "0.1", "",
                             "", ""));
  ASSERT_TRUE(db().caiUpdate("cpi-000001", "", "", "cpa-A", "bst-a", "0", "0", "cpa-B", "bst-b", "0", "1", "1", "3D",
                             "cpa-S", "", "", ""));
  ASSERT_TRUE(db().trnUpdate("trn-000001", "", "", "", "", "", "0.5", "N", "", ""));
  EXPECT_EQ(model.query("select ifnull(shortName, 'NULL'), ifnull(fullName, 'NULL'), ifnull(dissocType, 'NULL'), "
                        "ifnull(orientation, 'NULL') from cad"),
            (QList<QStringList>{{"NULL", "typed", "NULL", ""}}));
  EXPECT_EQ(model.query("select ifnull(shortName, 'NULL'), ifnull(fullName, 'NULL'), ifnull(assocType, 'NULL'), "
                        "ifnull(orientation, 'NULL') from cxi"),
            (QList<QStringList>{{"NULL", "", "3D", ""}}));
  EXPECT_EQ(model.query("select ifnull(shortName, 'NULL'), ifnull(fullName, 'NULL'), ifnull(orientation, 'NULL'), "
                        "transformationRate from trn"),
            (QList<QStringList>{{"NULL", "", "NULL", "0.5"}}));
}

// A file of a later version (or a lab's) adds columns; another program
// stores a name's bytes that are no UTF-8, numbers and bytes where this one
// writes texts. A save that deletes the rows and writes them anew as they
// were shown, or updates them so, leaves every value as it was stored, type
// and bytes; a value written otherwise than it was shown stays as written.
TEST_F(MissingValues, ARewriteKeepsEveryValueAsStoredThatItWroteBackAsShown) {
  ASSERT_TRUE(model.exec("alter table mcp add column labNote"));
  ASSERT_TRUE(model.exec("alter table mcp add column labFlag text default 'default'"));
  ASSERT_TRUE(model.exec(
      "insert into mcp (orvixId, molOrvixId, posIndex, shortName, fullName, location, annotation, labNote, labFlag) "
      "values ('mcp-1', 'mol-1', '0', cast(x'52E9' as text), 'full', NULL, 'note', 7, 'one'), "
      "('mcp-2', 'mol-1', '1', cast(x'41A942' as text), cast(x'62E9' as text), '', x'00ff', 0.5, NULL), "
      "('mcp-3', 'mol-1', '2', 'c', 'gone', '', '', x'00ff', cast(x'E9' as text))"));
  // Each value by its type and bytes.
  QStringList columns;
  for (const char* column : {"shortName", "fullName", "location", "annotation", "labNote", "labFlag"})
    columns << QStringLiteral("typeof(%1) || ' ' || hex(%1)").arg(QLatin1String(column));
  const QString all = "select orvixId, " + columns.join(", ") + " from mcp order by orvixId";
  const QList<QStringList> before = model.query(all);
  // Read as a page reads them: what it shows.
  const QList<QStringList> shown = model.query("select orvixId, molOrvixId, posIndex, shortName, fullName, location, "
                                               "annotation from mcp order by orvixId");
  tes::db::StoredValuesKept kept(db(), {{"mcp", "molOrvixId = ?", {"mol-1"}, {"orvixId"}}});
  ASSERT_TRUE(kept.isRead());
  // Two rows deleted and written anew, one updated in place.
  ASSERT_TRUE(model.exec("delete from mcp where orvixId in ('mcp-1', 'mcp-3')"));
  for (QStringList values : shown) {
    if (values[0] == "mcp-3") values[4] = "typed";  // the full name edited
    if (values[0] == "mcp-2")
      ASSERT_TRUE(db().mcpUpdate(values[0], values[1], values[2], values[3], values[4], values[5], values[6]));
    else
      ASSERT_TRUE(db().mcpInsert(values[0], values[1], values[2], values[3], values[4], values[5], values[6]));
  }
  EXPECT_TRUE(kept.restore());
  QList<QStringList> expected = before;
  expected[2][2] = "text 7479706564";
  EXPECT_EQ(model.query(all), expected);
}

}  // namespace
