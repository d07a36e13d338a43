// What the storage refuses a model file: a full disk and the file-size
// limit are noted on the connection with their system error, for new files
// as for writes to an open model, and a model file moved, deleted or
// replaced while open is known as gone from its path.
#include "modeldb/db/storage_refusal.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/storage_limits.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using tes::db::fileHasMoved;
using tes::db::forgetStorageRefusal;
using tes::db::storageRefusal;
using tes::db::writeNewDatabaseFile;

QString schema() { return TesDbSqlite::getSchemaPath(TesDbSqliteModel().getDbType()); }

// A model file opened on the model connection for the test.
class OpenModelFile {
 public:
  explicit OpenModelFile(const QString& path) : path_(path) {
    ready_ = writeNewDatabaseFile(path, schema(), {});
    if (ready_) db_.openDbFile(path);
    ready_ = ready_ && db_.isOpen();
  }
  ~OpenModelFile() { db_.close(); }
  bool isReady() const { return ready_; }
  TesDbSqliteModel& db() { return db_; }
  qint64 size() const { return QFileInfo(path_).size(); }

 private:
  QString path_;
  TesDbSqliteModel db_;
  bool ready_ = false;
};

// A text that takes many pages of the file.
const QString kLongAnnotation(200 * 1024, QLatin1Char('a'));

TEST(StorageRefusal, WritesPastTheSizeLimitAreNotedAsSuchAndTheModelStaysUsable) {
  QTemporaryDir dir;
  OpenModelFile model(dir.filePath("model.dbf"));
  ASSERT_TRUE(model.isReady());
  const QSqlDatabase connection = model.db().connection();
  {
    tes::test::DiagnosticCapture quiet;
    tes::test::FileSizeLimit limit(model.size() / 2);
    ASSERT_TRUE(limit.isActive());
    EXPECT_FALSE(model.db().modSetInfo(1, kLongAnnotation));
    EXPECT_EQ(storageRefusal(connection), EFBIG);

    // New files stop at the limit too, and say so.
    int errorNumber = -1;
    EXPECT_FALSE(writeNewDatabaseFile(dir.filePath("new.dbf"), schema(), {}, &errorNumber));
    EXPECT_EQ(errorNumber, EFBIG);
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("new.dbf")));
  forgetStorageRefusal(connection);
  EXPECT_EQ(storageRefusal(connection), 0);
  EXPECT_TRUE(model.db().modSetInfo(1, kLongAnnotation));
  EXPECT_EQ(model.db().modGetInfo(1), kLongAnnotation);
  EXPECT_EQ(storageRefusal(connection), 0);
}

TEST(StorageRefusal, WritesToAFullDiskAreNotedAsSuchAndTheModelStaysUsable) {
  tes::test::FullDisk disk;
  if (!disk.isActive()) GTEST_SKIP() << "no file system of the test's own: " << disk.why().toStdString();
  OpenModelFile model(disk.path() + "/model.dbf");
  ASSERT_TRUE(model.isReady());
  const QSqlDatabase connection = model.db().connection();
  ASSERT_TRUE(disk.fill());
  {
    tes::test::DiagnosticCapture quiet;
    // Even a short text needs room for the journal.
    EXPECT_FALSE(model.db().modSetInfo(0, "renamed"));
    EXPECT_EQ(storageRefusal(connection), ENOSPC);
    int errorNumber = -1;
    EXPECT_FALSE(writeNewDatabaseFile(disk.path() + "/new.dbf", schema(), {}, &errorNumber));
    EXPECT_EQ(errorNumber, ENOSPC);
  }
  EXPECT_FALSE(QFileInfo::exists(disk.path() + "/new.dbf"));
  disk.unfill();
  forgetStorageRefusal(connection);
  EXPECT_TRUE(model.db().modSetInfo(0, "renamed"));
  EXPECT_EQ(model.db().modGetInfo(0), "renamed");
  EXPECT_EQ(storageRefusal(connection), 0);
}

TEST(StorageRefusal, AFileMovedDeletedOrReplacedWhileOpenIsGoneFromItsPath) {
  enum class Change { Moved, Deleted, Replaced };
  for (const Change change : {Change::Moved, Change::Deleted, Change::Replaced}) {
    SCOPED_TRACE(static_cast<int>(change));
    QTemporaryDir dir;
    const QString path = dir.filePath("model.dbf");
    OpenModelFile model(path);
    ASSERT_TRUE(model.isReady());
    EXPECT_FALSE(fileHasMoved(model.db().connection()));
    switch (change) {
      case Change::Moved: ASSERT_TRUE(QFile::rename(path, dir.filePath("away.dbf"))); break;
      case Change::Deleted: ASSERT_TRUE(QFile::remove(path)); break;
      case Change::Replaced:
        ASSERT_TRUE(writeNewDatabaseFile(dir.filePath("other.dbf"), schema(), {}));
        ASSERT_TRUE(QFile::remove(path) && QFile::rename(dir.filePath("other.dbf"), path));
        break;
    }
    EXPECT_TRUE(fileHasMoved(model.db().connection()));
  }
  EXPECT_FALSE(fileHasMoved(QSqlDatabase()));
}

}  // namespace
