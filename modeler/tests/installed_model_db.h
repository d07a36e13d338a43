#pragma once
// A fresh model database that the program's code reaches as its open model
// (Tes::dbModel) for the length of one test; the model open before is put
// back afterwards.

#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/app/tes.h"

namespace tes::test {

class InstalledModelDbTest : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    previousDb_ = Tes::dbModel;
    Tes::dbModel = &db();
  }
  void TearDown() override { Tes::dbModel = previousDb_; }

 private:
  TesDbSqliteModel* previousDb_ = nullptr;
};

}  // namespace tes::test
