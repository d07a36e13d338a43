// Classification of model files and the upgrade of older ones.
#include "common/own_file_names.h"
#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/long_path.h"
#include "modeldb/db/database_path_limit.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_file_refusal.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/statement.h"
#include "common/testsupport/storage_limits.h"
#include "modeldb/tests/support/damaged_model_file.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/write_protection.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

using tes::test::DiagnosticCapture;
using tes::test::queryFile;
using tes::test::withEmptiedIdIndex;
using tes::test::withRowPointerOutOfItsPage;

// A path that cannot be read yields a marker instead of an empty array, so a vanished file does
// not compare equal to an empty one. A folder cannot be opened as a file either: it gives the
// marker before and after a check, and the comparison still holds.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT in this helper returns from the helper alone; the calling test runs on. The
// bytes are flushed when the QFile goes out of scope, so the file is complete once the call
// returns.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A current model file changed by a few statements of the test's own.
QString modelFileWith(const QString& path, const QStringList& changes) {
  // EXPECT is used because ASSERT macros need a function that returns void. A failure here is
  // recorded and the path is still returned.
  EXPECT_TRUE(tes::test::createModelFile(path));
  // The statements run in list order, each in its own queryFile call, so a later one may rely on
  // an earlier one, such as a view created after the table of that name was dropped.
  for (const QString& sql : changes) queryFile(path, sql);
  return path;
}

// Views have another type in sqlite_master and are left out, which the blocked upgrade further
// down depends on.
QStringList tablesOf(const QString& path) {
  QStringList names;
  for (const QStringList& row : queryFile(path, "select name from sqlite_master where type = 'table' order by name"))
    names << row.first();
  return names;
}

// Two rows, so that damage to the table can hit one of them and leave the other readable: the
// damaged file below still gives 'A' for the first row and an empty name for the second.
const QStringList kTwoMolecules = {"insert into mol (orvixId, shortName) values ('mol-000001', 'A')",
                                   "insert into mol (orvixId, shortName) values ('mol-000002', 'B')"};

// GoogleTest builds a new fixture for each test, so each has a temporary folder of its own,
// removed with the fixture. Tests can reuse file names without meeting each other's files.
class ModelFileCheck : public ::testing::Test {
 protected:
  // Builds a path and creates nothing, so tests for absent files can use it too.
  QString file(const char* name) { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(ModelFileCheck, ClassifiesFilesByTheirTables) {
  // The make function receives the path to build at and returns the path to check. For "missing"
  // it returns the path without creating anything.
  struct Case {
    const char* name;
    std::function<QString(const QString&)> make;
    int code;
  };
  // The cases fix the order of the verdicts: a missing table alone means older, a table outside
  // the schema means foreign even if another is missing, and damage outranks a missing table.
  // Table names compare without regard to case, as in SQLite itself.
  const std::vector<Case> cases = {
      {"current", [](const QString& p) { return modelFileWith(p, {}); }, TesModelFileCheck::current},
      {"missing", [](const QString& p) { return p; }, TesModelFileCheck::missing},
      {"text file", [](const QString& p) { writeFile(p, "this is not a model\n"); return p; },
       TesModelFileCheck::unreadable},
      {"folder", [](const QString& p) { QDir().mkpath(p); return p; }, TesModelFileCheck::unreadable},
      // An empty file reads as a database without tables: no model of any version.
      {"empty file", [](const QString& p) { writeFile(p, ""); return p; }, TesModelFileCheck::unreadable},
      {"older without ina", [](const QString& p) { return modelFileWith(p, {"drop table ina"}); },
       TesModelFileCheck::older},
      {"extra table", [](const QString& p) { return modelFileWith(p, {"create table sbml (x)"}); },
       TesModelFileCheck::foreign},
      {"extra table and one missing",
       [](const QString& p) { return modelFileWith(p, {"drop table cad", "create table zzz (x)"}); },
       TesModelFileCheck::foreign},
      {"table named in other case",
       [](const QString& p) { return modelFileWith(p, {"drop table mcpMcp", "create table MCPMCP (x)"}); },
       TesModelFileCheck::current},
      {"row pointer out of its page",
       [](const QString& p) { return withRowPointerOutOfItsPage(modelFileWith(p, kTwoMolecules), "mol"); },
       TesModelFileCheck::damaged},
      {"older, row pointer out of its page",
       [](const QString& p) {
         // The rows go in and ina is dropped before the page is damaged, since SQL run on an
         // already damaged file could fail or rewrite the page.
         return withRowPointerOutOfItsPage(modelFileWith(p, QStringList(kTwoMolecules) << "drop table ina"), "mol");
       },
       TesModelFileCheck::damaged},
      {"row missing from its index",
       [](const QString& p) { return withEmptiedIdIndex(modelFileWith(p, kTwoMolecules), "mol"); },
       TesModelFileCheck::damaged},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const QString path = test.make(dir.filePath(QString(test.name).replace(' ', '_') + ".dbf"));
    // Read after the file is made and before it is checked, so the comparison below covers the
    // check alone.
    const QByteArray before = fileBytes(path);
    DiagnosticCapture said;  // the damaged files name what SQLite found
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), test.code);
    // The check uses a named connection. Were it left registered in QSqlDatabase, a later check
    // would meet the old name, so it has to be gone whatever the verdict was.
    EXPECT_FALSE(QSqlDatabase::contains("testDbFile"));
    // A missing file has no bytes to compare; its case is covered after the loop.
    if (test.code != TesModelFileCheck::missing) {
      EXPECT_EQ(fileBytes(path), before);
    }
  }
  // SQLite creates an absent file when it opens one for writing, so checking a path must not bring
  // a file into being there.
  EXPECT_FALSE(QFile::exists(dir.filePath("missing.dbf")));
}

// A model file with one committed molecule, then left by a program killed
// in the middle of a save that added many more.
QString interruptedModelFile(const QString& path) {
  // The row is committed before the interrupted save starts, so it is what a rollback has to bring
  // back.
  modelFileWith(path, {"insert into mol (orvixId, shortName) values ('mol-000001', 'committed')"});
  // The helper reports by text: an empty string means that the interrupted state was set up,
  // anything else says why not.
  const QString failure = tes::test::leaveInterruptedWrite(path);
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  return path;
}

// Opening alone proves little, because SQLite reads the file at the first statement. The query
// forces that read, and with a hot journal a read-only connection fails there, as it may not roll
// back. The && keeps the query from running on a connection that did not open.
bool readableReadOnly(const QString& path) {
  tes::db::ScopedConnection probe("readOnlyProbe", path, tes::db::ScopedConnection::Mode::readOnly);
  return probe.open() && tes::db::Statement(probe.db(), "select count(*) from mol").runQuietly();
}

TEST_F(ModelFileCheck, AFileLeftByAnInterruptedSaveIsRolledBackToItsLastCommitAndIsCurrent) {
  const QString path = interruptedModelFile(file("killed.dbf"));
  const QString journal = path + "-journal";
  ASSERT_TRUE(QFile::exists(journal));
  // The state that used to be called "not a model": unreadable without a writer.
  ASSERT_FALSE(readableReadOnly(path));

  // Asked before the check, because the check itself removes the journal; the same question
  // afterwards has to give false.
  EXPECT_TRUE(TesDbSqliteModel::hasRollbackJournal(path));
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
  EXPECT_FALSE(QFile::exists(journal));
  EXPECT_FALSE(TesDbSqliteModel::hasRollbackJournal(path));
  EXPECT_FALSE(QSqlDatabase::contains("testDbFile"));
  EXPECT_EQ(queryFile(path, "pragma integrity_check"), QList<QStringList>{{"ok"}});
  // Just the committed row is left: the many molecules of the killed save are gone.
  EXPECT_EQ(queryFile(path, "select orvixId, shortName from mol"), (QList<QStringList>{{"mol-000001", "committed"}}));
  // Rolled back, the file reads without a writer again.
  EXPECT_TRUE(readableReadOnly(path));
}

// Undoing a save needs write access to the file and to its folder, where the journal is removed.
// Each case takes away one of the two, and either is enough to give interruptedReadOnly.
TEST_F(ModelFileCheck, AnInterruptedFileThatCannotBeWrittenIsToldApartAndLeftAsItIs) {
  struct Case {
    const char* name;
    bool protectFile;
  };
  for (const Case& test : {Case{"folder", false}, Case{"file", true}}) {
    SCOPED_TRACE(test.name);
    const QString folder = file(test.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = interruptedModelFile(folder + "/killed.dbf");
    const QByteArray before = fileBytes(path);
    const QByteArray journalBefore = fileBytes(path + "-journal");
    {
      // The protection lasts for this block. The checks after it need the path writable again, so
      // the block must close before them.
      tes::test::WriteProtection protection(test.protectFile ? path : folder);
      // Permission bits do not bind a privileged user, so the protection may have no effect. The
      // skip leaves the whole test, including a case not yet run.
      if (!protection.isActive()) GTEST_SKIP() << "cannot write-protect a file here";
      EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::interruptedReadOnly);
      EXPECT_FALSE(QSqlDatabase::contains("testDbFile"));
    }
    // The file and the journal are both compared, as losing either would make the later recovery
    // impossible.
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(fileBytes(path + "-journal"), journalBefore);
    // Writable again, it comes back with its last commit.
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
    EXPECT_EQ(queryFile(path, "select shortName from mol"), QList<QStringList>{{"committed"}});
  }
  // This asks just for some text; its wording is not fixed here.
  EXPECT_FALSE(TesDbSqliteModel::interruptedReadOnlyText().isEmpty());
}

// Journals that are not the file's own: SQLite would play them back all the
// same and damage the file.
struct UnfitJournalCase {
  // Serves as the trace label and, with spaces and apostrophes turned into underscores, as the
  // name of the case's folder.
  const char* name;
  // Leaves `path` a sound model beside a hot journal that does not belong to it.
  std::function<void(const QString& path, const QString& scratch)> make;
};

// The makers use ASSERT inside lambdas, which ends the lambda and not the test. The caller
// therefore checks for a hot journal itself before it relies on the setup.
std::vector<UnfitJournalCase> unfitJournalCases() {
  return {
      {"another model's journal",
       [](const QString& path, const QString& scratch) {
         // The file gets content of its own in two tables, so pages played back from the other
         // model would change its bytes.
         modelFileWith(path, {"insert into mol (orvixId, shortName) values ('mol-000007', 'own')",
                              "insert into cpx (orvixId, shortName) values ('cpx-000001', 'own complex')"});
         // Another model, saved many times, then killed in a save.
         const QString other = scratch + "/other.dbf";
         ASSERT_TRUE(tes::test::createModelFile(other));
         {
           // The writer is closed before the interrupted save starts, so its own connection holds
           // no lock on the other file.
           TesDbSqliteModel writer;
           writer.openDbFile(other);
           ASSERT_TRUE(tes::test::writeReceptorModel(writer));
           writer.close();
         }
         ASSERT_TRUE(tes::test::leaveInterruptedWrite(other).isEmpty());
         // SQLite finds a journal by its name, the database's name with "-journal" added. The copy
         // alone is enough to make the foreign journal look like this file's own.
         ASSERT_TRUE(QFile::copy(other + "-journal", path + "-journal"));
       }},
      {"stale journal beside a restored backup",
       [](const QString& path, const QString& scratch) {
         modelFileWith(path, {"insert into mol (orvixId, shortName) values ('mol-000001', 'backed up')"});
         const QString backup = scratch + "/backup.dbf";
         // The copy is taken while the file holds one molecule and no save is under way, so the
         // backup is a sound model by itself.
         ASSERT_TRUE(QFile::copy(path, backup));
         // Saved on after the backup, then a save killed half-way.
         for (int i = 2; i <= 6; ++i)
           queryFile(path, QString("insert into mol (orvixId, shortName, annotation) values ('mol-00000%1', "
                                   "'later', '%2')").arg(i).arg(QString(3000, 'a' + i)));
         // By now the file has gained mol-000002 to mol-000006, each with 3000 characters of
         // annotation. The journal left here belongs to that larger file and not to the backup
         // with its single molecule.
         ASSERT_TRUE(tes::test::leaveInterruptedWrite(path).isEmpty());
         // The backup copied back over the file; the journal stays.
         ASSERT_TRUE(QFile::remove(path));
         // QFile::copy does not overwrite an existing file, hence the removal just before.
         ASSERT_TRUE(QFile::copy(backup, path));
         // Owner write permission is added to the backup's permissions, so that the case tests an
         // unfit journal and not a read-only file.
         ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(backup) | QFile::WriteOwner));
       }},
  };
}

// What stands under the journal's name without being a plain file is no
// journal: Runwright's load names it as what it is, under which name, and
// that it is still there, and touches neither it nor the file.
TEST_F(ModelFileCheck, AnEntryThatIsNoPlainFileUnderTheJournalsNameIsNamedAtLoad) {
  // The plant function puts the entry at the journal's path and reports whether that worked; the
  // last field is the phrase that has to open the message.
  struct Case {
    const char* label;
    std::function<bool(const QString&)> plant;
    QString what;
  };
  // The link points to a plain file on purpose: code that followed it would find a regular file
  // and could take the user's notes for a journal.
  const std::vector<Case> cases{
      {"link", [this](const QString& at) { return QFile::link(file("notes.txt"), at); },
       "A symbolic link to \"" + file("notes.txt") + "\""},
      {"fifo", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }, "A fifo"},
      {"folder", [](const QString& at) { return QDir().mkpath(at); }, "A folder"},
  };
  // The link's target has to exist before the link case runs. Its content is compared after the
  // loop, to show that the load did not write through the link.
  writeFile(file("notes.txt"), "the user's notes\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString path = modelFileWith(file(c.label) + QStringLiteral(".dbf"), kTwoMolecules);
    const QString journal = path + "-journal";
    ASSERT_TRUE(c.plant(journal));
    const QByteArray before = fileBytes(path);
    {
      TesModel model;
      EXPECT_EQ(model.loadFromFile(path), TesModelFileCheck::unfitJournal);
      // The message gives the bare file name first and the full path afterwards. For the folder
      // case the name is "folder.dbf-journal".
      EXPECT_EQ(model.fileCheckText(),
                c.what + " stands beside this model file under the name \"" + QFileInfo(journal).fileName() +
                    "\", which the programs keep for the journal of an interrupted save. It is no journal: nothing "
                    "was read from it or played back, and it is still there, at \"" + journal +
                    "\". The model file has been left as it was. Rename \"" + journal +
                    "\" itself (not what it may point to) or move it out of the folder, then load the model again.");
    }
    TesDbSqliteModel().close();
    EXPECT_EQ(fileBytes(path), before);
    // The name itself is judged and not what it leads to, so the link counts as somethingElse
    // although its target is a plain file. QFile::exists would follow the link and could not show
    // this.
    EXPECT_EQ(tes::whatNameHolds(journal), tes::NameHolds::somethingElse);
  }
  EXPECT_EQ(fileBytes(file("notes.txt")), "the user's notes\n");
}

TEST_F(ModelFileCheck, AJournalThatIsNotTheFilesOwnIsNeverPlayedBackOntoIt) {
  for (const UnfitJournalCase& test : unfitJournalCases()) {
    SCOPED_TRACE(test.name);
    // "another model's journal" becomes the folder "another_model_s_journal". The temporary byte
    // array lives until the end of the statement, long enough for file() to use its pointer.
    const QString folder = file(QString(test.name).replace(' ', '_').replace('\'', '_').toUtf8().constData());
    ASSERT_TRUE(QDir().mkpath(folder + "/scratch"));
    const QString path = folder + "/model.dbf";
    const QString journal = path + "-journal";
    // The scratch folder takes the other model or the backup, which keeps the folder of the model
    // free for the exact listing below.
    test.make(path, folder + "/scratch");
    // Without a hot journal the refusals below would test nothing. This also catches a maker that
    // stopped at one of its own assertions.
    ASSERT_TRUE(tes::db::isHotJournal(journal));
    const QByteArray before = fileBytes(path);
    const QByteArray journalBefore = fileBytes(journal);

    // Runwright's load: refused, nothing touched, the same again and again.
    for (int round = 0; round < 2; ++round) {
      tes::db::JournalSettlement settlement;
      // The second round gets the same answer because the first changed nothing: a refusal leaves
      // the journal in place, and the next load meets it again.
      EXPECT_EQ(TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::refuse, &settlement),
                TesModelFileCheck::unfitJournal);
      EXPECT_EQ(settlement.outcome, tes::db::JournalSettlement::Outcome::unfit);
      EXPECT_EQ(fileBytes(path), before);
      EXPECT_EQ(fileBytes(journal), journalBefore);
    }
    {
      TesModel model;
      // The load goes by the refusing policy, so the caller gets the code and a text, and the
      // journal keeps its name.
      EXPECT_EQ(model.loadFromFile(path), TesModelFileCheck::unfitJournal);
      EXPECT_EQ(model.fileCheckText(),
                "A save of this model file was interrupted, or so the journal beside it says, but the journal does "
                "not fit the file: played back, it would damage the file. It may belong to another model, or the "
                "file may have been put back from a copy. The file and the journal have been left as they are.");
      EXPECT_EQ(fileBytes(path), before);
      EXPECT_EQ(fileBytes(journal), journalBefore);
    }
    TesDbSqliteModel().close();

    // Netwright's open: the file as it was, the journal under a telling name.
    tes::db::JournalSettlement settlement;
    // The verdict is current and not unfitJournal, because the file is sound by itself once the
    // journal is out of the way. What happened to the journal is told by the settlement alone.
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
              TesModelFileCheck::current);
    EXPECT_EQ(settlement.outcome, tes::db::JournalSettlement::Outcome::setAside);
    // The new name is not the one SQLite looks for, "model.dbf-journal", so a later open does not
    // play the journal back.
    EXPECT_EQ(settlement.setAsideAs, path + ".unapplied-journal");
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(QFile::exists(journal));
    // The journal is renamed with its content intact, so nothing in it is lost.
    EXPECT_EQ(fileBytes(path + ".unapplied-journal"), journalBefore);
    EXPECT_EQ(queryFile(path, "pragma integrity_check"), QList<QStringList>{{"ok"}});
    // The exact list, hidden files included, shows that no working copy stays behind. QDir::Files
    // leaves out the scratch folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"model.dbf", "model.dbf.unapplied-journal"}));
    EXPECT_FALSE(QSqlDatabase::contains("testDbFile"));
    // Settling a journal uses a connection name of its own besides that of the check, and both
    // have to be released.
    EXPECT_FALSE(QSqlDatabase::contains("tesJournalRollback"));

    // A second one takes the next free name.
    ASSERT_TRUE(QFile::copy(path + ".unapplied-journal", journal));
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
              TesModelFileCheck::current);
    // The journal set aside earlier is not overwritten: its name is taken, so the new one gets the
    // suffix -2.
    EXPECT_EQ(settlement.setAsideAs, path + ".unapplied-journal-2");
    EXPECT_EQ(fileBytes(path), before);
  }
  // The text is built from the path alone, as no such file exists here, and shows just the last
  // part of it.
  EXPECT_EQ(TesDbSqliteModel::journalSetAsideText("/x/model.dbf.unapplied-journal"),
            "The journal of an interrupted save beside this model file does not fit the file: played back, it would "
            "damage the file. It may belong to another model, or the file may have been put back from a copy. The "
            "file has been kept as it was, and the journal has been set aside as \"model.dbf.unapplied-journal\".");
}

TEST_F(ModelFileCheck, TheFilesOwnJournalIsPlayedBackOnACopyThatThenReplacesTheFile) {
  const QString path = interruptedModelFile(file("killed.dbf"));
  // The file is replaced by a copy, and a new file would get default permissions. Owner-only
  // access makes it visible if the old permissions are not carried over.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  tes::db::JournalSettlement settlement;
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
            TesModelFileCheck::current);
  EXPECT_EQ(settlement.outcome, tes::db::JournalSettlement::Outcome::rolledBack);
  // Neither the journal nor the copy or its folder's content remains beside the file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"killed.dbf"});
  // Qt reports the current user's rights next to the owner's. They are masked out, which leaves
  // the owner, group and other bits to compare.
  EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(queryFile(path, "select shortName from mol"), QList<QStringList>{{"committed"}});
}

TEST_F(ModelFileCheck, AJournalAnotherProgramWritesIsLeftToIt) {
  const QString path = interruptedModelFile(file("busy.dbf"));
  // Settles the interrupted save first, so the journal met below is the one of the running write.
  ASSERT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
  {
    // The lock SQLite holds tells a live journal from one left behind.
    tes::test::WriteInProgress writer(path);
    ASSERT_TRUE(writer.failure().isEmpty()) << writer.failure().toStdString();
    // The journal of a running write looks just as hot as one left behind, so its content cannot
    // decide whether it may be played back.
    ASSERT_TRUE(tes::db::isHotJournal(path + "-journal"));
    const QByteArray before = fileBytes(path);
    const QByteArray journalBefore = fileBytes(path + "-journal");
    tes::db::JournalSettlement settlement;
    // The file is read as any reader reads it while a write holds it.
    TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement);
    // The verdict of the check is left open, as it depends on what a reader may see during the
    // write. What counts is that the journal is reported as in use and stays untouched.
    EXPECT_EQ(settlement.outcome, tes::db::JournalSettlement::Outcome::inUse);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(fileBytes(path + "-journal"), journalBefore);
  }
  // Killed, its journal is one left behind.
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
  // The same journal is rolled back as soon as no writer holds the lock, so inUse is a passing
  // state and not a refusal for good.
  EXPECT_FALSE(QFile::exists(path + "-journal"));
  EXPECT_EQ(queryFile(path, "select shortName from mol"), QList<QStringList>{{"committed"}});
}

// A file size limit below the file's size: the interrupted save cannot be
// undone here, and nothing is tried.
TEST_F(ModelFileCheck, AnInterruptedSaveThatCannotBeUndoneHereIsToldApartAndLeftAsItIs) {
  const QString path = interruptedModelFile(file("limited.dbf"));
  const QByteArray before = fileBytes(path);
  const QByteArray journalBefore = fileBytes(path + "-journal");
  {
    // Half the size is enough to rule out a full copy of the file: for one of 80 KB, writing would
    // stop at 40 KB. Reading is not limited, so the check can still examine the file and its
    // journal.
    tes::test::FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
    if (!limit.isActive()) GTEST_SKIP() << "cannot limit the file size here";
    DiagnosticCapture capture;
    tes::db::JournalSettlement settlement;
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
              TesModelFileCheck::interruptedCannotComplete);
    // The reason is a clause without capital or full stop, because the user's text puts it in
    // parentheses.
    EXPECT_EQ(settlement.reason, "the file is larger than this program may write here");
    TesModel model;
    // The model load meets the same limit and has to end with the same code, and with the text
    // built from the same reason.
    EXPECT_EQ(model.loadFromFile(path), TesModelFileCheck::interruptedCannotComplete);
    EXPECT_EQ(model.fileCheckText(),
              TesDbSqliteModel::interruptedCannotCompleteText("the file is larger than this program may write here"));
  }
  // Compared after the limit has been lifted with the end of the block.
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_EQ(fileBytes(path + "-journal"), journalBefore);
  EXPECT_EQ(TesDbSqliteModel::interruptedCannotCompleteText("the file is larger than this program may write here"),
            "A save of this model file was interrupted, and it cannot be completed here: restoring the file's last "
            "saved content failed (the file is larger than this program may write here). The file and its journal "
            "have been left as they are.");
  // Without the limit it comes back with its last commit.
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
  EXPECT_EQ(queryFile(path, "select shortName from mol"), QList<QStringList>{{"committed"}});
}

// An interrupted save is undone on a copy in a folder beside the file, whose
// path is 28 bytes longer than the file's ("/.killed.dbf.settle-XXXXXX/
// rollback.dbf" for "/killed.dbf"). Where SQLite opens the file but not the
// copy, the reason names the copy's length and how much shorter the path must
// be, and file and journal are left as they are.
TEST_F(ModelFileCheck, AnInterruptedSaveWhoseCopyWouldHaveAPathTooLongForSqliteNamesItsLength) {
  const int longest = tes::db::longestDatabasePathBytes();
  // The 28 bytes do not depend on the file's name, which occurs in both paths. They are the dot
  // (1), ".settle-" (8), the six filled-in characters (6) and "/rollback.dbf" (13).
  constexpr int kCopyDeeper = 28;
  // With a longest path of 500 bytes these are 472, 473 and 500, so the copy's path has 500, 501
  // and 528: just fitting, one byte too long, and too long by the full 28.
  for (int bytes : {longest - kCopyDeeper, longest - kCopyDeeper + 1, longest}) {
    SCOPED_TRACE(bytes);
    // The folder is chosen so that its path with "/killed.dbf" has the wanted number of bytes. An
    // empty result means that the temporary folder's own path leaves no room for that.
    const QString folder = tes::test::folderForPathOfBytes(dir.path(), "killed.dbf", bytes);
    if (folder.isEmpty()) GTEST_SKIP() << "the temporary folder's path is too long for " << bytes << " bytes";
    const QString path = interruptedModelFile(folder + "/killed.dbf");
    const QByteArray before = fileBytes(path);
    const QByteArray journalBefore = fileBytes(path + "-journal");
    tes::db::JournalSettlement settlement;
    const int check =
        TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement);
    // True for the first length alone: its copy fits exactly and the save is undone as usual.
    if (bytes + kCopyDeeper <= longest) {
      EXPECT_EQ(check, TesModelFileCheck::current) << settlement.reason.toStdString();
      EXPECT_EQ(queryFile(path, "select shortName from mol"), QList<QStringList>{{"committed"}});
      continue;
    }
    EXPECT_EQ(check, TesModelFileCheck::interruptedCannotComplete);
    // The shortfall is the copy's length less the limit. That is 1 for the second length and 28
    // for the third, so these two wordings cover both.
    EXPECT_EQ(settlement.reason,
              QString("the copy it is restored on, in a folder beside the file, cannot be opened: its path is %1 "
                      "bytes long, more than the %2 bytes that a model file's path may have (SQLite, which reads "
                      "and writes model files, opens no longer one); move the file to a folder whose path is at "
                      "least %3 shorter")
                  .arg(bytes + kCopyDeeper)
                  .arg(longest)
                  .arg(bytes + kCopyDeeper - longest == 1 ? "1 byte" : "28 bytes"));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(fileBytes(path + "-journal"), journalBefore);
    // No folder for the copy is left behind.
    EXPECT_EQ(QDir(folder).entryList({".killed.dbf.settle-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
  }
}

TEST_F(ModelFileCheck, AModelReachedThroughALinkHasItsJournalBesideTheFileItPointsTo) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
  const QString real = modelFileWith(file("real/model.dbf"),
                                     {"insert into mol (orvixId, shortName) values ('mol-000001', 'committed')"});
  const QString link = file("link.dbf");
  // The target is relative, and the system resolves it from the folder of the link and not from
  // the working directory.
  ASSERT_TRUE(QFile::link("real/model.dbf", link));
  // The save goes through the link, but SQLite resolves links before it names the journal, so the
  // journal appears in the real folder.
  ASSERT_TRUE(tes::test::leaveInterruptedWrite(link).isEmpty());
  ASSERT_TRUE(QFile::exists(real + "-journal"));
  EXPECT_EQ(tes::db::ModelFileWriter::journalPath(link), real + "-journal");
  EXPECT_TRUE(TesDbSqliteModel::hasRollbackJournal(link));
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(link), TesModelFileCheck::current);
  // Undoing the save replaces a file. Were the link's own name replaced, it would become a plain
  // file and the real model would keep its interrupted state.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_FALSE(TesDbSqliteModel::hasRollbackJournal(link));
  EXPECT_EQ(QDir(file("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"model.dbf"});
  EXPECT_EQ(queryFile(link, "select shortName from mol"), QList<QStringList>{{"committed"}});
}

TEST_F(ModelFileCheck, LeavesTheModelConnectionAlone) {
  const QString other = modelFileWith(file("other.dbf"), {"drop table trn"});
  // This model stays open while other files are checked and upgraded, which shows that those calls
  // use a connection apart from it.
  tes::test::TempModelDb model;
  ASSERT_TRUE(model.isReady());
  ASSERT_TRUE(model.db().insert("mol", {{"orvixId", "mol-000001"}}));
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(other), TesModelFileCheck::older);
  EXPECT_TRUE(TesDbSqliteModel::upgradeModelFile(other));
  // Even a check of the very file that is open must not close or redirect the model's connection.
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(model.path()), TesModelFileCheck::current);
  EXPECT_TRUE(model.db().isOpen());
  EXPECT_EQ(model.db().getOrvixIdList("mol"), QStringList{"mol-000001"});
  // The remembered file name has to be that of the open model and not of the file checked or
  // upgraded in between.
  EXPECT_EQ(model.db().getProperty(TesDbProperty::dbFile), model.path());
}

TEST_F(ModelFileCheck, UpgradeAddsTheMissingTablesAndKeepsEveryRow) {
  const QString path = modelFileWith(
      file("older.dbf"), {"drop table ina", "drop table inaCpa", "drop table mcpState",
                          "insert into mol (orvixId, shortName) values ('mol-000001', 'O''Brien')",
                          "insert into tableKey (tableName, col, mKey) values ('mol', 'orvixId', 1)",
                          "insert into modelMeta (keyName, valueContent) values ('0', 'a model')"});
  // The upgrade is meant for files with this verdict; the dropped tables leave nothing in the file
  // that counts as foreign.
  ASSERT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::older);

  DiagnosticCapture capture;
  EXPECT_TRUE(TesDbSqliteModel::upgradeModelFile(path));
  // A successful upgrade reports nothing, so any line here would be a statement that failed on the
  // way.
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
  EXPECT_FALSE(QSqlDatabase::contains("testDbFile"));

  // The doubled quote in the insert is SQL's way to write one, so the stored name is O'Brien. It
  // would show a row copied through unescaped SQL.
  EXPECT_EQ(queryFile(path, "select orvixId, shortName from mol"), (QList<QStringList>{{"mol-000001", "O'Brien"}}));
  EXPECT_EQ(queryFile(path, "select tableName, col, mKey from tableKey"),
            (QList<QStringList>{{"mol", "orvixId", "1"}}));
  EXPECT_EQ(queryFile(path, "select keyName, valueContent from modelMeta"), (QList<QStringList>{{"0", "a model"}}));
  // The added tables are the schema's own.
  EXPECT_EQ(queryFile(path, "select name, type from pragma_table_info('inaCpa')"),
            (QList<QStringList>{{"inaOrvixId", "varchar2(20)"},
                                {"cpaOrvixId", "varchar2(20)"},
                                {"concentration", "varchar2(1000)"},
                                {"unitType", "varchar2(20)"},
                                {"annotation", "clob"}}));
}

TEST_F(ModelFileCheck, UpgradeTurnsAnEmptyFileIntoACompleteModelDatabase) {
  const QString path = file("empty.dbf");
  // SQLite takes a file of zero bytes for a valid database without tables. The check calls it
  // unreadable, yet the upgrade can fill it.
  writeFile(path, "");
  EXPECT_TRUE(TesDbSqliteModel::upgradeModelFile(path));
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
  // The complete schema has 20 tables, so this number changes when a table is added to it or
  // removed.
  EXPECT_EQ(tablesOf(path).size(), 20);
}

TEST_F(ModelFileCheck, AFailingUpgradeLeavesTheFileByteIdentical) {
  // cad can be created, ina cannot: a view already carries its name.
  const QString path = modelFileWith(
      file("blocked.dbf"), {"drop table cad", "drop table ina", "create view ina as select orvixId from mol",
                            "insert into mol (orvixId) values ('mol-000001')"});
  // The view is not counted as a table, so ina is missing and the file is older, not foreign. That
  // verdict would lead to an upgrade, which then meets the taken name.
  ASSERT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::older);
  const QByteArray before = fileBytes(path);

  DiagnosticCapture capture;
  EXPECT_FALSE(TesDbSqliteModel::upgradeModelFile(path));
  // One failed statement gives two lines, its text and then SQLite's error. A third would mean
  // that the upgrade went on after the failure.
  ASSERT_EQ(capture.lines(QtDebugMsg).size(), 2) << capture.text().toStdString();
  EXPECT_TRUE(capture.lines(QtDebugMsg)[0].startsWith("Error during query: create table ina ( orvixId varchar2(20)"));
  EXPECT_EQ(capture.lines(QtDebugMsg)[1], "view ina already exists Unable to execute statement");

  EXPECT_EQ(fileBytes(path), before);
  // The creation of cad has to be undone together with the failure of ina: the tables are added
  // all or none.
  EXPECT_FALSE(tablesOf(path).contains("cad"));
  EXPECT_FALSE(QFile::exists(path + "-journal"));
  EXPECT_FALSE(QSqlDatabase::contains("testDbFile"));
}

TEST_F(ModelFileCheck, UpgradeOfAMissingFileCreatesNothing) {
  DiagnosticCapture capture;
  // Opening the path for writing would create an empty database and turn it into a model, so the
  // absence has to be noticed before that.
  EXPECT_FALSE(TesDbSqliteModel::upgradeModelFile(file("absent.dbf")));
  EXPECT_FALSE(QFile::exists(file("absent.dbf")));
  EXPECT_EQ(capture.lines(), QStringList{"Error found at static bool TesDbSqliteModel::upgradeModelFile(const "
                                         "QString&): no model file " + file("absent.dbf")});
}

// SQLite reads the damaged row without an error, so the loader alone would
// take a model with a molecule of no name; the check refuses the file and
// says where SQLite finds it damaged.
TEST_F(ModelFileCheck, ADamagedFileIsRefusedBeforeItsRowsAreRead) {
  const QString path = withRowPointerOutOfItsPage(modelFileWith(file("damaged.dbf"), kTwoMolecules), "mol");
  const QByteArray before = fileBytes(path);
  // This establishes the danger first: the query succeeds and the second name comes back empty, so
  // no SQL error would warn a loader.
  EXPECT_EQ(queryFile(path, "select shortName from mol order by rowid"), (QList<QStringList>{{"A"}, {""}}))
      << "SQLite reads the damaged row";
  DiagnosticCapture capture;
  TesModel model;
  EXPECT_EQ(model.loadFromFile(path), TesModelFileCheck::damaged);
  // The refusal comes before loading, so not even the intact first molecule reaches the model.
  EXPECT_TRUE(model.molHash.isEmpty());
  // Both findings stem from one damaged pointer: cell 1 points to offset 0, outside the page's
  // range of 4048 to 4092, so row 2 cannot be matched to its index entry. The two findings arrive
  // as one message with a line break in it.
  EXPECT_EQ(capture.lines(), QStringList{path + " fails SQLite's integrity check: *** in database main ***\nOn tree page "
                                                "6 cell 1: Offset 0 out of range 4048..4092; row 2 missing from "
                                                "index sqlite_autoindex_mol_1"});
  EXPECT_EQ(tes::db::notAModelReason(TesModelFileCheck::damaged, path),
            "is a damaged Tessura model file: SQLite's check of its content fails, so its rows cannot be trusted. "
            "Use a copy of the file from before it was damaged, or keep it if you report the problem.");
  EXPECT_EQ(fileBytes(path), before);
}

// SQLite running out of memory while it checks a sound file says nothing of
// the file: under every bound of SQLite's heap the check either finds the
// file current or ends as out of memory (the programs' own box), never
// calls the file damaged or unreadable.
TEST_F(ModelFileCheck, SqliteOutOfMemoryWhileCheckingIsNeverTakenForADamagedFile) {
  const QString path = modelFileWith(file("sound.dbf"), kTwoMolecules);
  // Without a bound the file has to be current; otherwise the verdicts under a bound would say
  // nothing about memory.
  ASSERT_EQ(TesDbSqliteModel::checkModelFile(path), TesModelFileCheck::current);
  // SQLite's heap limit holds for the whole process. The setter returns the former limit, and the
  // destructor puts it back even when bad_alloc leaves the block, so a tight bound does not reach
  // the next round or another test.
  struct HeapBound {
    explicit HeapBound(sqlite3_int64 bytes) : before(sqlite3_hard_heap_limit64(bytes)) {}
    ~HeapBound() { sqlite3_hard_heap_limit64(before); }
    sqlite3_int64 before;
  };
  int outOfMemory = 0;
  int current = 0;
  // The bounds start 16 KiB above what SQLite uses now and grow by an eighth each round, for
  // example from 80000 to 90000 bytes. Small steps let the memory run out at many different points
  // of the check.
  for (sqlite3_int64 bytes = sqlite3_memory_used() + 16 * 1024; bytes < sqlite3_memory_used() + 4 * 1024 * 1024;
       bytes += bytes / 8) {
    SCOPED_TRACE(bytes);
    DiagnosticCapture capture;
    int code = -1;
    try {
      const HeapBound bound(bytes);
      code = TesDbSqliteModel::checkModelFile(path);
    } catch (const std::bad_alloc&) {
      // Unwinding has already restored the limit when this runs. Running out of memory is an
      // accepted end and gives no verdict on the file.
      ++outOfMemory;
      continue;
    }
    EXPECT_EQ(code, TesModelFileCheck::current) << capture.lines().join("\n").toStdString();
    if (code == TesModelFileCheck::current) ++current;
  }
  // Both ends have to occur. If all bounds were too large or all too small, the loop would pass
  // without having tested the border between them.
  EXPECT_GT(outOfMemory, 0) << "no bound of the heap was too small for the check";
  EXPECT_GT(current, 0) << "no bound of the heap was large enough for the check";
}

TEST_F(ModelFileCheck, UpgradeOfATextFileFailsAndLeavesIt) {
  const QString path = file("notes.dbf");
  writeFile(path, "this is not a model\n");
  DiagnosticCapture capture;
  EXPECT_FALSE(TesDbSqliteModel::upgradeModelFile(path));
  // The file is not a database, so the upgrade must not write a schema over it.
  EXPECT_EQ(fileBytes(path), QByteArray("this is not a model\n"));
  // SQLite notices that the file is no database at the first statement and not on opening, so the
  // listing of the tables is what fails. With no line captured, value(0) gives an empty string and
  // the comparison fails cleanly.
  EXPECT_EQ(capture.lines(QtDebugMsg).value(0),
            "Error during query: SELECT name from sqlite_master WHERE type='table'");
}

}  // namespace
