#include "modeldb/db/model_schema.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

namespace {
TEST(Schema, Smoke) {
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  EXPECT_EQ(model.tableNames(), tes::db::ModelSchema::tableNames());
}
}  // namespace
