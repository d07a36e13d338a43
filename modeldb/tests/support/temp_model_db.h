#pragma once

#include "modeldb/db/tes_db_sqlite_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tes::test {

// A fresh model database "model.dbf" in a temporary folder, created from the
// schema resource and open on the model connection for as long as this object
// lives. Only one may live at a time (all model databases share one
// connection).
//
//   TempModelDb model;
//   ASSERT_TRUE(model.isReady());
//   model.db().insert("mol", {{"orvixId", "mol-000001"}});
//   EXPECT_EQ(model.rowCount("mol"), 1);
class TempModelDb {
 public:
  TempModelDb();
  ~TempModelDb();
  TempModelDb(const TempModelDb&) = delete;
  TempModelDb& operator=(const TempModelDb&) = delete;

  bool isReady() const { return ready_; }
  TesDbSqliteModel& db() { return db_; }
  // The model file and its folder (for further files beside it).
  QString path() const { return path_; }
  QString dirPath() const { return dir_.path(); }

  // Raw access for checking what reached the file, bypassing the layer's
  // own statements. Statement texts are the test's own.
  QList<QStringList> query(const QString& sql);
  bool exec(const QString& sql);
  int rowCount(const QString& table);
  QStringList tableNames();

 private:
  QTemporaryDir dir_;
  QString path_;
  TesDbSqliteModel db_;
  bool ready_ = false;
};

// A test fixture giving every test its own fresh model database.
class ModelDbTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(model.isReady()) << "cannot create " << model.path().toStdString(); }
  TesDbSqliteModel& db() { return model.db(); }

  TempModelDb model;
};

// Reads rows of a database file through a connection of its own; for
// checking files that no model connection is open on.
QList<QStringList> queryFile(const QString& fileName, const QString& sql);

// A copy of the model file `source` at `path`, writable by its owner, with
// the SQL statements run on it through a connection of its own: rows as SQL
// or another program writes them. Each statement must change a row (a test
// failure otherwise).
void copyChangedBySql(const QString& source, const QString& path, const QStringList& statements);

// Creates a model database file at fileName from the schema. It goes through
// the model connection and closes it afterwards, so use it while no
// TempModelDb lives.
bool createModelFile(const QString& fileName);

}  // namespace tes::test

// gtest prints QStrings readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
