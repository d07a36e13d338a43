// A transaction guard whose COMMIT is refused: the work must be gone and the
// guard finished at once, not only when it goes out of scope.
#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/transaction.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

namespace {

using tes::db::Transaction;
using tes::test::DiagnosticCapture;

class RefusedCommit : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    // A foreign key checked only at COMMIT: the insert runs, the commit fails.
    ASSERT_TRUE(model.exec("PRAGMA foreign_keys = ON"));
    ASSERT_TRUE(model.exec("create table t_parent (id integer primary key)"));
    ASSERT_TRUE(model.exec("create table t_child (id integer primary key, parent integer "
                           "references t_parent(id) deferrable initially deferred)"));
  }
  int children() { return model.query("select count(*) from t_child").value(0).value(0).toInt(); }
};

TEST_F(RefusedCommit, UndoesTheWorkAndEndsTheGuardAtOnce) {
  DiagnosticCapture capture;
  Transaction transaction(db().connection());
  ASSERT_TRUE(transaction.isActive());
  ASSERT_TRUE(model.exec("insert into t_child (id, parent) values (1, 42)"));
  ASSERT_EQ(children(), 1);

  EXPECT_FALSE(transaction.commit());
  EXPECT_FALSE(transaction.isActive());
  EXPECT_EQ(children(), 0);  // while the guard is still in scope
  EXPECT_TRUE(capture.contains("Error during query: COMMIT")) << capture.text().toStdString();
  EXPECT_FALSE(transaction.commit());

  // The connection is free for the next guard.
  Transaction next(db().connection());
  ASSERT_TRUE(next.isActive());
  ASSERT_TRUE(model.exec("insert into t_parent (id) values (42)"));
  ASSERT_TRUE(model.exec("insert into t_child (id, parent) values (2, 42)"));
  EXPECT_TRUE(next.commit());
  EXPECT_EQ(children(), 1);
}

}  // namespace
