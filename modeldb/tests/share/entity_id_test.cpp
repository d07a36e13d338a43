/*
 * These tests pin down how TesShare hands out entity ids and judges short names against a model
 * database. The fixture registers its own database with TesShare through a static setter, so every
 * test works on shared state that must be cleared afterwards. An id request takes a type code,
 * advances a row in tableKey and returns a prefixed number; the tests check both the returned text
 * and that row. Failure cases also compare the diagnostics that were emitted.
 */
#include "modeldb/share/tes_share.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/model_schema.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

namespace {

class EntityIds : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    tes::test::ModelDbTest::SetUp();
    tes::initPropertyResource();
    TesShare::setModelDb(&db());
  }
  // Clears the static pointer so that TesShare does not keep the address of this fixture's
  // database after the test.
  void TearDown() override { TesShare::setModelDb(nullptr); }
  // Returns the stored mKey as text when exactly one row matches. Otherwise it returns a marker
  // such as "<0 rows>", so a failed comparison shows whether the row was missing or duplicated.
  QString counter(const QString& table, const QString& column) {
    const auto rows = model.query("select mKey from tableKey where tableName = '" + table + "' and col = '" +
                                  column + "'");
    return rows.size() == 1 ? rows[0][0] : QString("<%1 rows>").arg(rows.size());
  }
};

struct IdCase {
  int type;
  const char* firstId;
  const char* table;
  const char* column;
};

TEST_F(EntityIds, FirstIdOfEveryKindComesFromItsOwnCounter) {
  // Prefix and table name can differ: type 4 yields "cps-" ids from table cpx, while "cpx-"
  // belongs to type 13 and cpxAlias. Types 16 and 17 have no hyphen. Code 12 is left out because
  // it shares the counter of code 5 and would not start at 1.
  const IdCase cases[] = {
      {0, "bst-000001", "bst", "orvixId"},        {1, "mcp-000001", "mcp", "orvixId"},
      {2, "mol-000001", "mol", "orvixId"},        {3, "mli-000001", "mli", "orvixId"},
      {4, "cps-000001", "cpx", "orvixId"},        {5, "cpi-000001", "cxi", "orvixId"},
      {6, "trn-000001", "trn", "orvixId"},        {7, "pth-000001", "cel", "orvixId"},
      {8, "bdi-000001", "bstbstmli", "orvixId"},  {9, "cbi-000001", "bstbstcxi", "orvixId"},
      {13, "cpx-000001", "cpxAlias", "orvixId"},  {14, "cpd-000001", "cad", "orvixId"},
      {16, "ina000001", "ina", "orvixId"},        {17, "ict000001", "inaCpt", "cptOrvixId"},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(TesShare::getNewSdcOrvixId(c.type), c.firstId);
    EXPECT_EQ(counter(c.table, c.column), "1");
  }
  // One row per case proves that no two of these types share a counter.
  EXPECT_EQ(model.rowCount("tableKey"), 14);
}

// Every counter the code hands ids out from is one the model file declares
// (found from the counters the code wrote for every type code, not from a
// list of them).
TEST_F(EntityIds, EveryCounterTheCodeWritesIsDeclared) {
  {
    // Holds the diagnostics from codes that have no id; the block ends the capture before the
    // checks below.
    tes::test::DiagnosticCapture typesWithoutIds;
    for (int type = -1; type <= 64; ++type) TesShare::getNewSdcOrvixId(type);
  }
  const QList<QStringList> counters = model.query("select tableName, col from tableKey");
  // Without this check an empty tableKey would let the loop pass having tested nothing.
  EXPECT_FALSE(counters.isEmpty());
  for (const QStringList& counter : counters)
    EXPECT_NE(tes::db::ModelSchema::counter(counter.value(0), counter.value(1)), nullptr)
        << counter.join('.').toStdString();
}

TEST_F(EntityIds, NumbersContinueAndTheTwoAssociationCodesShareOneSequence) {
  EXPECT_EQ(TesShare::getNewSdcOrvixId(2), "mol-000001");
  EXPECT_EQ(TesShare::getNewSdcOrvixId(2), "mol-000002");
  EXPECT_EQ(counter("mol", "orvixId"), "2");
  EXPECT_EQ(TesShare::getNewSdcOrvixId(5), "cpi-000001");
  EXPECT_EQ(TesShare::getNewSdcOrvixId(12), "cpi-000002");
  EXPECT_EQ(TesShare::getNewSdcOrvixId(5), "cpi-000003");
}

TEST_F(EntityIds, TypesWithoutAnIdAnswerEmptyAndTouchNoCounter) {
  for (int type : {10, 11, 15, 18, -1}) {
    tes::test::DiagnosticCapture capture;
    EXPECT_TRUE(TesShare::getNewSdcOrvixId(type).isEmpty());
    // Comparing the whole list also requires that exactly one line is reported per call.
    EXPECT_EQ(capture.lines(),
              QStringList{QString("Error found at static QString TesShare::getNewSdcOrvixId(TesDbSqliteModel&, int): "
                                  "tesSdcType = %1")
                              .arg(type)});
  }
  EXPECT_EQ(model.rowCount("tableKey"), 0);
}

TEST_F(EntityIds, OverflowOfSixDigitsGivesNoId) {
  // mKey holds the last number issued, so the next would be 1000000, which needs seven digits.
  ASSERT_TRUE(model.exec("insert into tableKey (tableName, col, mKey) values ('mol', 'orvixId', 999999)"));
  tes::test::DiagnosticCapture capture;
  EXPECT_TRUE(TesShare::getNewSdcOrvixId(2).isEmpty());
  EXPECT_TRUE(capture.containsPrefix("Error in getting new key for table mol")) << capture.text().toStdString();
}

TEST_F(EntityIds, WithoutAModelDatabaseNoIdIsHandedOut) {
  TesShare::setModelDb(nullptr);
  tes::test::DiagnosticCapture capture;
  EXPECT_TRUE(TesShare::getNewSdcOrvixId(2).isEmpty());
  EXPECT_FALSE(TesShare::isUniqueShortName(2, "A", "mol-000001"));
  // An empty name counts as unique even with no database, whereas the non-empty name above is
  // refused.
  EXPECT_TRUE(TesShare::isUniqueShortName(2, "", "mol-000001"));
}

TEST_F(EntityIds, ShortNamesAreUniquePerKindAndOwnedByTheirEntity) {
  // The apostrophe checks that names containing an SQL quote survive both the insert and the
  // lookup.
  ASSERT_TRUE(db().insert("mol", {{"orvixId", "mol-000001"}, {"shortName", "Grb2's"}}));
  ASSERT_TRUE(db().insert("cpx", {{"orvixId", "cps-000001"}, {"shortName", "EGFR"}}));
  struct Case {
    int type;
    const char* name;
    const char* id;
    bool unique;
  } cases[] = {
      {2, "Grb2's", "mol-000001", true},   // the molecule's own name
      {2, "Grb2's", "mol-000002", false},  // taken by another molecule
      {2, "Grb2", "mol-000002", true},     // the quote is part of the name
      {2, "EGFR", "mol-000002", true},     // complexes are another kind
      {4, "EGFR", "cps-000002", false},
      {2, "", "mol-000002", true},         // an empty name is always unique
      {13, "X", "cpx-000001", false},      // aliases have no short names
      {10, "X", "x", false},               // no table for the code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.id);
    EXPECT_EQ(TesShare::isUniqueShortName(c.type, c.name, c.id), c.unique);
  }
}

}  // namespace
