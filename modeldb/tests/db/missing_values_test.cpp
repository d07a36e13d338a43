// Rows another program wrote with NULL where this one writes an empty text:
// every lookup by value finds them as it finds the empty text, and a rule's
// update that writes the empty text back leaves them NULL.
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

}  // namespace
