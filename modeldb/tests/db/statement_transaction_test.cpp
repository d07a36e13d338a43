// The bound-statement helper and the nesting transaction guard that entity
// statements are written with.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/transaction.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

namespace {

using tes::db::Statement;
using tes::db::Transaction;
using tes::test::DiagnosticCapture;

// Checks how bound statements store and return values, and how transaction guards keep or undo
// work when they nest. A statement is made from its SQL, given its values in the order of the
// question marks, and ended by the call that executes it and picks the form of the result. The
// fixture adds an insert and a listing of mol, which the guard tests reuse to see which rows
// survived. A guard's work lasts only if commit is called before its scope ends, and an enclosing
// transaction can still undo it.
class StatementHelper : public tes::test::ModelDbTest {
 protected:
  bool addMol(const QString& id, const QString& shortName) {
    return db().statement("insert into mol (orvixId, shortName) values (?, ?)").bind(id).bind(shortName).run();
  }
  QStringList molIds() {
    return db().statement("select orvixId from mol order by orvixId").firstColumn();
  }
};

// A null QString bound as SQL null would give typeof "null", and "shortName = ?" would match no
// row, since null equals nothing in SQL.
TEST_F(StatementHelper, ANullTextIsStoredAsAnEmptyTextAndMatchesOne) {
  ASSERT_TRUE(addMol("mol-000001", QString()));
  EXPECT_EQ(model.query("select typeof(shortName), length(shortName) from mol"), (QList<QStringList>{{"text", "0"}}));
  EXPECT_EQ(db().statement("select orvixId from mol where shortName = ?").bind(QString()).firstColumn(),
            QStringList{"mol-000001"});
}

TEST_F(StatementHelper, IntegersAndBytesKeepTheirStorageClass) {
  ASSERT_TRUE(db().statement("insert into tableKey (tableName, col, mKey) values (?, ?, ?)")
                  .bind("mol").bind("orvixId").bind(7).run());
  // The length of 3 is given because the data starts with a zero byte, at which a plain C string
  // would end. The quote is 27 in hex, hence "000127".
  ASSERT_TRUE(db().statement("insert into iconImage (orvixId, imageData) values (?, ?)")
                  .bind("mol-000001").bind(QByteArray("\0\x01'", 3)).run());
  EXPECT_EQ(model.query("select typeof(mKey), mKey from tableKey"), (QList<QStringList>{{"integer", "7"}}));
  EXPECT_EQ(model.query("select typeof(imageData), hex(imageData) from iconImage"),
            (QList<QStringList>{{"blob", "000127"}}));
}

TEST_F(StatementHelper, RowsAndRecords) {
  // Inserted in reverse, so the sorted result comes from the query and not from the order of
  // insertion.
  ASSERT_TRUE(addMol("mol-000002", "B"));
  ASSERT_TRUE(addMol("mol-000001", "A"));
  EXPECT_EQ(db().statement("select orvixId, shortName, fullName from mol order by orvixId").rows(),
            (QList<QStringList>{{"mol-000001", "A", ""}, {"mol-000002", "B", ""}}));

  // The fields are matched to the selected columns by position, so both lists must have the same
  // order.
  const QHash<int, QString> record = db().statement("select shortName, fullName from mol where orvixId = ?")
                                         .bind("mol-000002")
                                         .record({TesDbField::shortName, TesDbField::fullName});
  EXPECT_EQ(record, (QHash<int, QString>{{TesDbField::shortName, "B"}, {TesDbField::fullName, ""}}));
  EXPECT_TRUE(db().statement("select shortName from mol where orvixId = ?")
                  .bind("mol-000009")
                  .record({TesDbField::shortName})
                  .isEmpty());

  DiagnosticCapture capture;
  // Two rows match, and the answer is an empty record with a diagnostic, not the first row.
  EXPECT_TRUE(db().statement("select shortName from mol").record({TesDbField::shortName}).isEmpty());
  EXPECT_EQ(capture.lines(), QStringList{"Error: more than 1 records returned when query: select shortName from mol"});
}

TEST_F(StatementHelper, SingleRowOutcomes) {
  // Filled beforehand to show that singleRow empties the list when no row is found.
  QStringList row{"stale"};
  EXPECT_EQ(db().statement("select orvixId from mol").singleRow(&row), Statement::Outcome::none);
  EXPECT_TRUE(row.isEmpty());
  ASSERT_TRUE(addMol("mol-000001", "A"));
  EXPECT_EQ(db().statement("select orvixId, shortName from mol").singleRow(&row), Statement::Outcome::one);
  EXPECT_EQ(row, (QStringList{"mol-000001", "A"}));
  DiagnosticCapture capture;
  // A failed query has an outcome of its own, so a caller can tell it from a query that found
  // nothing.
  EXPECT_EQ(db().statement("select orvixId from nowhere").singleRow(&row), Statement::Outcome::failed);
  EXPECT_EQ(capture.lines(), (QStringList{"Error during query: select orvixId from nowhere",
                                          "no such table: nowhere Unable to execute statement"}));
}

TEST_F(StatementHelper, AMissingValueIsAFailureNotANull) {
  DiagnosticCapture capture;
  // Two question marks but one value: the statement must fail and store no row, instead of filling
  // the gap with null.
  EXPECT_FALSE(db().statement("insert into mol (orvixId, shortName) values (?, ?)").bind("mol-000001").run());
  EXPECT_EQ(capture.lines().first(), "Error during query: insert into mol (orvixId, shortName) values (?, ?)");
  EXPECT_EQ(model.rowCount("mol"), 0);
}

// Adds nothing to the fixture; it only groups the guard tests under a name of their own.
class TransactionGuard : public StatementHelper {};

TEST_F(TransactionGuard, CommitKeepsAndLeavingTheScopeUndoes) {
  {
    Transaction transaction(db().connection());
    ASSERT_TRUE(transaction.isActive());
    ASSERT_TRUE(addMol("mol-000001", "kept"));
    EXPECT_TRUE(transaction.commit());
  }
  {
    // Leaves its scope without a commit, which undoes both inserts but not the row committed
    // before.
    Transaction transaction(db().connection());
    ASSERT_TRUE(addMol("mol-000002", "undone"));
    ASSERT_TRUE(addMol("mol-000003", "undone"));
    EXPECT_EQ(molIds().size(), 3);  // visible inside
  }
  EXPECT_EQ(molIds(), QStringList{"mol-000001"});
}

TEST_F(TransactionGuard, AnInnerRollbackKeepsTheOuterWork) {
  Transaction outer(db().connection());
  ASSERT_TRUE(addMol("mol-000001", "outer"));
  {
    Transaction inner(db().connection());
    ASSERT_TRUE(inner.isActive());
    ASSERT_TRUE(addMol("mol-000002", "inner"));
    inner.rollback();
    // After a rollback the guard is finished: commit returns false and does not bring the row
    // back.
    EXPECT_FALSE(inner.commit());
  }
  {
    Transaction inner(db().connection());
    ASSERT_TRUE(addMol("mol-000003", "inner kept"));
    ASSERT_TRUE(inner.commit());
  }
  ASSERT_TRUE(outer.commit());
  // Row 2 is missing although the outer guard committed, so the inner rollback undid only its own
  // part.
  EXPECT_EQ(molIds(), (QStringList{"mol-000001", "mol-000003"}));
}

TEST_F(TransactionGuard, NestsInsideTheCallersTransaction) {
  // Begun by the caller, not by a guard. SQLite refuses a second begin inside a transaction, so
  // the guard has to nest within this one.
  ASSERT_TRUE(db().transaction());
  {
    Transaction guard(db().connection());
    ASSERT_TRUE(guard.isActive());
    ASSERT_TRUE(addMol("mol-000001", "in guard"));
    ASSERT_TRUE(guard.commit());
  }
  {
    Transaction guard(db().connection());
    ASSERT_TRUE(addMol("mol-000002", "rolled back by the guard"));
  }
  EXPECT_EQ(molIds(), QStringList{"mol-000001"});
  // The caller's transaction still decides: rolling it back undoes the guard's commit.
  ASSERT_TRUE(db().rollback());
  // Row 1 had been committed by its guard, yet it goes with the caller's rollback.
  EXPECT_TRUE(molIds().isEmpty());

  ASSERT_TRUE(db().transaction());
  {
    Transaction guard(db().connection());
    ASSERT_TRUE(addMol("mol-000003", "committed"));
    ASSERT_TRUE(guard.commit());
  }
  ASSERT_TRUE(db().commit());
  EXPECT_EQ(molIds(), QStringList{"mol-000003"});
}

TEST(TransactionWithoutConnection, IsInactiveAndCannotCommit) {
  // Never opened, so the guard has no transaction to begin and must report that instead of
  // claiming a commit.
  TesDbSqliteModel closed;
  Transaction transaction(closed.connection());
  EXPECT_FALSE(transaction.isActive());
  EXPECT_FALSE(transaction.commit());
}

}  // namespace
