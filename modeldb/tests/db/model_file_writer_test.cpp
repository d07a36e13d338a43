// Writing model files so that their paths only ever show complete files: a
// writer dropped before its commit leaves nothing behind, and a commit over
// a file that a killed save left settles that file's journal first.
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tes::db::ModelFileWriter;
using tes::test::queryFile;

// Checks ModelFileWriter by what it leaves on disk: directory listings, raw bytes and rows read
// back through SQLite. The order is open, then one of the write calls, then commit; a writer
// destroyed without commit counts as abandoned. Each model file holds one molecule whose name
// tells which file the content came from. fileBytes returns a marker text for a file it cannot
// open, so a missing file is not mistaken for an empty one.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class ModelFileWriting : public ::testing::Test {
 protected:
  // Hidden files are included because partial files start with a dot. Subdirectories are not
  // listed, and the names are sorted so that they can be compared as a list.
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  // The molecule name is pasted into the SQL text, so it must not contain a single quote. EXPECT
  // is used because ASSERT cannot return from a function that has a result.
  QString modelWithMolecule(const char* name, const char* molecule) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(tes::test::createModelFile(path));
    queryFile(path, QString("insert into mol (orvixId, shortName) values ('mol-000001', '%1')").arg(molecule));
    return path;
  }
  // GoogleTest builds a new fixture for each test, so every test starts with an empty directory
  // and file names can be reused.
  QTemporaryDir dir;
};

TEST_F(ModelFileWriting, AWriterDroppedBeforeItsCommitLeavesNothingAtAnyPath) {
  const QString source = modelWithMolecule("source.dbf", "source");
  const QString existing = modelWithMolecule("existing.dbf", "existing");
  const QByteArray existingBefore = fileBytes(existing);
  // The first target has no file yet and the second already has one; dropping the writer must
  // leave both as they were.
  for (const QString& target : {dir.filePath("fresh.dbf"), existing}) {
    SCOPED_TRACE(target.toStdString());
    {
      // The inner block matters: its end destroys the writer without a commit, which is the event
      // under test.
      ModelFileWriter writer(target);
      ASSERT_TRUE(writer.open());
      ASSERT_TRUE(writer.writeCopyOf(source));
      // Written in full, and still not to be seen beside the files.
      EXPECT_EQ(entries(), (QStringList{"existing.dbf", "source.dbf"}));
    }
    EXPECT_EQ(entries(), (QStringList{"existing.dbf", "source.dbf"}));
  }
  // The listing shows only names; the bytes prove that the existing file was not touched either.
  EXPECT_EQ(fileBytes(existing), existingBefore);
}

TEST_F(ModelFileWriting, ANewDatabaseTakesItsPathCompleteAndAFailedOneLeavesNone) {
  const QStringList schema = TesDbSqlite::readSqlScript(TesDbSqlite::getSchemaPath(TesDbType::model));
  // With an empty script the write below would create no tables and the test would prove little.
  ASSERT_FALSE(schema.isEmpty());
  {
    ModelFileWriter writer(dir.filePath("new.dbf"));
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(writer.writeNewDatabase(schema));
    // The database is complete at this point, but only commit gives it a name in the directory.
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_TRUE(writer.commit());
  }
  EXPECT_EQ(entries(), QStringList{"new.dbf"});
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(dir.filePath("new.dbf")), TesModelFileCheck::current);
  {
    ModelFileWriter writer(dir.filePath("broken.dbf"));
    ASSERT_TRUE(writer.open());
    // The first statement is valid and the second misspells its keyword, so the failure comes
    // after work has begun and there is something to discard.
    EXPECT_FALSE(writer.writeNewDatabase({"create table a (x)", "create tabel b (y)"}));
  }
  EXPECT_EQ(entries(), QStringList{"new.dbf"});
}

TEST_F(ModelFileWriting, ReplacingAFileLeftByAKilledSaveDropsItsJournalWithIt) {
  const QString source = modelWithMolecule("source.dbf", "source");
  const QString killed = modelWithMolecule("killed.dbf", "committed");
  // The helper returns an error text, empty on success. It leaves a journal beside the model, as a
  // process killed during a write would.
  const QString failure = tes::test::leaveInterruptedWrite(killed);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

  ModelFileWriter writer(killed);
  ASSERT_TRUE(writer.open());
  ASSERT_TRUE(writer.writeCopyOf(source));
  ASSERT_TRUE(writer.commit());
  // The old journal, played back onto the copy, would have damaged it.
  EXPECT_EQ(entries(), (QStringList{"killed.dbf", "source.dbf"}));
  // The bytes are compared before queryFile opens the model, because SQLite itself plays back a
  // leftover journal when it first reads a database.
  EXPECT_EQ(fileBytes(killed), fileBytes(source));
  EXPECT_EQ(queryFile(killed, "pragma integrity_check"), QList<QStringList>{{"ok"}});
  EXPECT_EQ(queryFile(killed, "select shortName from mol"), QList<QStringList>{{"source"}});
}

TEST_F(ModelFileWriting, ACommitThroughALinkWritesTheFileItPointsToAndSettlesTheJournalThere) {
  const QString source = modelWithMolecule("source.dbf", "source");
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QString real = modelWithMolecule("real/killed.dbf", "committed");
  const QString link = dir.filePath("link.dbf");
  // The link target is relative, so it is resolved from the directory that holds the link.
  ASSERT_TRUE(QFile::link("real/killed.dbf", link));
  ASSERT_TRUE(tes::test::leaveInterruptedWrite(link).isEmpty());
  // Makes sure of the starting point: the write went through the link, yet the journal lies beside
  // the real file. A search next to the link would miss it.
  ASSERT_TRUE(QFile::exists(real + "-journal"));
  // Plants an empty partial file beside the real model, where the commit must also clean up.
  QFile(dir.filePath("real/.killed.dbf.partial-a1b2c3")).open(QIODevice::WriteOnly);

  ModelFileWriter writer(link);
  ASSERT_TRUE(writer.open());
  ASSERT_TRUE(writer.writeCopyOf(source));
  ASSERT_TRUE(writer.commit());
  // Renaming a new file onto the link's own path would have replaced the link and left the real
  // model with its old content.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(entries(), (QStringList{"link.dbf", "source.dbf"}));
  EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"killed.dbf"});
  EXPECT_EQ(fileBytes(real), fileBytes(source));
  EXPECT_EQ(queryFile(link, "select shortName from mol"), QList<QStringList>{{"source"}});
}

TEST_F(ModelFileWriting, ThePartialFileAKilledReplacementLeftGoesWithTheNextCommitOrOpenAndNothingElse) {
  const QString model = modelWithMolecule("m.dbf", "old");
  const QString source = modelWithMolecule("source.dbf", "source");
  auto touch = [&](const QString& name) { QFile(dir.filePath(name)).open(QIODevice::WriteOnly); };
  // Near misses that must survive: a suffix of seven characters instead of six, a partial file of
  // another model, and two names without the leading dot and the partial marker.
  const QStringList others{".m.dbf.partial-toolong", ".n.dbf.partial-abc123", "m.dbf.backup", "m.dbf.abc123"};
  for (const QString& name : others) touch(name);
  touch(".m.dbf.partial-abc123");
  // Here the clean-up is called directly, without a writer; further down the same work is left to
  // commit.
  ModelFileWriter::removeLeftovers(model);
  QStringList expected = others + QStringList{"m.dbf", "source.dbf"};
  expected.sort();
  EXPECT_EQ(entries(), expected);

  // The suffix may mix upper case, lower case and digits. The expected listing stays the same, so
  // this file must go and the near misses must remain.
  touch(".m.dbf.partial-Zz9Zz9");
  ModelFileWriter writer(model);
  ASSERT_TRUE(writer.open());
  ASSERT_TRUE(writer.writeCopyOf(source));
  ASSERT_TRUE(writer.commit());
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(queryFile(model, "select shortName from mol"), QList<QStringList>{{"source"}});
}

TEST_F(ModelFileWriting, NewDatabaseWaitsForTheCallersConsentBeforeItTakesThePath) {
  const QString existing = modelWithMolecule("existing.dbf", "existing");
  const QByteArray before = fileBytes(existing);
  for (const QString& path : {dir.filePath("fresh.dbf"), existing}) {
    SCOPED_TRACE(path.toStdString());
    TesDbSqliteModel db;
    db.setProperty(TesDbProperty::dbFile, path);
    int asked = 0;
    // Refusing makes the call fail. The callback must have been asked exactly once, the database
    // stays closed and no partial file remains.
    EXPECT_FALSE(db.initializeNewDb([&] {
      ++asked;
      return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(entries(), QStringList{"existing.dbf"});
  }
  EXPECT_EQ(fileBytes(existing), before);

  TesDbSqliteModel db;
  db.setProperty(TesDbProperty::dbFile, existing);
  // The answer is whether the old file is still there, so success also proves that it had not been
  // removed when the question was asked.
  ASSERT_TRUE(db.initializeNewDb([&] { return QFile::exists(existing); }));
  // The old file held one molecule; an empty list shows that the new database replaced it instead
  // of being opened over it.
  EXPECT_TRUE(db.getOrvixIdList("mol").isEmpty());
  db.close();
}

}  // namespace
