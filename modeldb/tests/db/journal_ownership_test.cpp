// Which journal is played back onto a model file: only the one of the
// file's own interrupted save. Journals of another copy of the same model,
// and whatever else lies under the journal's name, are kept, never applied.
#include "common/complete_file_writer.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/save_mark.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/read_protection.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeldb/tests/support/write_protection.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using tes::test::queryFile;
using Outcome = tes::db::JournalSettlement::Outcome;

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

quint32 read32(const QByteArray& bytes, int at) {
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at);
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

void put32(QByteArray& bytes, int at, quint32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
}

// A save as Netwright makes one: through the model database's statements.
void save(const QString& path, const QString& shortName) {
  static int serial = 0;
  TesDbSqliteModel db;
  db.openDbFile(path);
  ASSERT_TRUE(db.statement("insert into mol (orvixId, shortName, diffCoeff, annotation) values (?, ?, '1', ?)")
                  .bind(QString("mol-5%1").arg(++serial, 5, 10, QChar('0')))
                  .bind(shortName)
                  .bind(QString(2000, 'n'))
                  .run());
  db.close();
}

QStringList moleculesOf(const QString& path) {
  QStringList names;
  for (const QStringList& row : queryFile(path, "select shortName from mol order by orvixId")) names << row.first();
  return names;
}

// The journal without its record of the first page (as a save that never
// changed the first page before it was killed leaves it).
QByteArray withoutFirstPageRecord(const QByteArray& journal) {
  const quint32 sectorSize = read32(journal, 20);
  const quint32 pageSize = read32(journal, 24);
  const int recordSize = int(pageSize) + 8;
  QByteArray kept = journal.left(int(sectorSize));
  quint32 records = 0;
  for (int at = int(sectorSize); at + recordSize <= journal.size(); at += recordSize) {
    if (read32(journal, at) == 1) continue;
    kept += journal.mid(at, recordSize);
    ++records;
  }
  if (read32(journal, 8) != 0) put32(kept, 8, records);
  return kept;
}

class JournalOwnership : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  QStringList entries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Both programs meet `file` beside a journal that is not its own: Runwright
  // refuses it, Netwright sets the journal aside; the file stays byte for byte.
  void expectKeptApart(const QString& file) {
    const QString journal = file + "-journal";
    const QByteArray before = bytesOf(file);
    const QByteArray journalBefore = bytesOf(journal);
    {
      TesModel model;
      EXPECT_EQ(model.loadFromFile(file), TesModelFileCheck::unfitJournal);
      EXPECT_EQ(model.fileCheckText(), TesDbSqliteModel::unfitJournalText());
    }
    TesDbSqliteModel().close();
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(bytesOf(journal), journalBefore);
    tes::db::JournalSettlement settlement;
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(file, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
              TesModelFileCheck::current);
    EXPECT_EQ(settlement.outcome, Outcome::setAside);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_EQ(bytesOf(file + ".unapplied-journal"), journalBefore);
  }

  QTemporaryDir dir;
};

// Two copies of one model: A's save is killed, B's completes, and A's
// journal lands beside B (a synced folder, a backup put back).
TEST_F(JournalOwnership, AJournalOfAnotherCopyOfTheSameModelIsNeverPlayedBack) {
  struct Case {
    const char* name;
    int savesOfA;  // completed by A before its killed save
    int savesOfB;
    bool withoutFirstPage;
    bool marksTravel;  // A's mark came along with its journal
  };
  const std::vector<Case> cases = {
      {"no page 1", 0, 1, true, false},
      {"counter one below", 0, 1, false, false},
      {"counter one below, the mark came along", 0, 1, false, true},
      {"counter equal", 1, 1, false, false},
      {"counter equal, the mark came along", 1, 1, false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const QString folder = path(QString(test.name).replace(' ', '_').replace(',', '_'));
    ASSERT_TRUE(QDir().mkpath(folder + "/a") && QDir().mkpath(folder + "/b"));
    const QString a = folder + "/a/model.dbf";
    const QString b = folder + "/b/model.dbf";
    ASSERT_TRUE(tes::test::createModelFile(a));
    save(a, "shared");
    ASSERT_TRUE(QFile::copy(a, b));
    for (int i = 0; i < test.savesOfA; ++i) save(a, "A_b");
    for (int i = 0; i < test.savesOfB; ++i) save(b, "B_b");
    ASSERT_EQ(tes::test::leaveInterruptedWrite(a), "");
    const QByteArray journalOfA = bytesOf(a + "-journal");
    if (!test.withoutFirstPage) {
      const QByteArray before = bytesOf(b).left(1024);
      const QByteArray page1OfA = journalOfA.mid(int(read32(journalOfA, 20)) + 4, 1024);
      ASSERT_EQ(read32(journalOfA, int(read32(journalOfA, 20))), 1u) << "the first record is the first page";
      EXPECT_EQ(tes::db::changeCounterOf(before) - tes::db::changeCounterOf(page1OfA),
                test.savesOfA == test.savesOfB ? 0u : 1u);
    }
    writeBytes(b + "-journal", test.withoutFirstPage ? withoutFirstPageRecord(journalOfA) : journalOfA);
    if (test.marksTravel) {
      ASSERT_TRUE(QFile::copy(a + "-savemark", b + "-savemark"));
    }
    expectKeptApart(b);
    EXPECT_EQ(moleculesOf(b), (QStringList{"shared", "B_b"}));
    EXPECT_EQ(queryFile(b, "pragma integrity_check"), QList<QStringList>{{"ok"}});

    // A's own journal is still A's: its interrupted save is undone.
    tes::db::JournalSettlement settlement;
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(a, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
              TesModelFileCheck::current);
    EXPECT_EQ(settlement.outcome, Outcome::rolledBack);
    EXPECT_EQ(moleculesOf(a), QStringList(test.savesOfA ? QStringList{"shared", "A_b"} : QStringList{"shared"}));
    EXPECT_EQ(entries(folder + "/a"), QStringList{"model.dbf"});
  }
}

// The file's own interrupted save, in the states a kill leaves: the first
// page not yet in the file, or already there (spilled before the commit, or
// written by the commit). A mark of another journal, or naming another
// save, proves nothing: the journal is not played back, whatever becomes of
// the half-written file.
TEST_F(JournalOwnership, TheFilesOwnInterruptedSaveIsUndoneWhereverItWasKilled) {
  struct Case {
    const char* name;
    bool firstPageWritten;
    int counterStep;
    std::function<void(tes::db::SaveMark&)> changeMark;
    bool own;
  };
  const std::vector<Case> cases = {
      {"first page not yet written", false, 0, {}, true},
      {"first page spilled", true, 0, {}, true},
      {"first page committed", true, 1, {}, true},
      {"first page two saves on", true, 2, {}, false},
      {"mark of another journal", true, 1, [](tes::db::SaveMark& m) { m.journalNonce ^= 1; }, false},
      {"mark of another save", true, 1, [](tes::db::SaveMark& m) { m.tokenAfter ^= 1; }, false},
      {"mark from another start", true, 1, [](tes::db::SaveMark& m) { m.tokenBefore ^= 1; }, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const QString folder = path(QString(test.name).replace(' ', '_'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/model.dbf";
    ASSERT_TRUE(tes::test::createModelFile(file));
    save(file, "committed");
    const QByteArray committed = bytesOf(file).left(4096);
    ASSERT_EQ(tes::test::leaveInterruptedWrite(file), "");
    const std::optional<tes::db::SaveMark> mark = tes::db::readSaveMark(file);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->tokenBefore, tes::db::fileTokenOf(committed));
    EXPECT_NE(mark->tokenAfter, mark->tokenBefore);
    {
      // The header of the first page as the kill left it.
      QFile data(file);
      ASSERT_TRUE(data.open(QIODevice::ReadWrite));
      QByteArray header = committed.left(100);
      if (test.firstPageWritten) {
        put32(header, 60, mark->tokenAfter);
        put32(header, 24, tes::db::changeCounterOf(committed) + quint32(test.counterStep));
      }
      ASSERT_EQ(data.write(header), 100);
    }
    if (test.changeMark) {
      tes::db::SaveMark changed = *mark;
      test.changeMark(changed);
      writeBytes(file + "-savemark", QString("tes-save-mark %1 %2 %3\n")
                                         .arg(changed.journalNonce)
                                         .arg(changed.tokenBefore)
                                         .arg(changed.tokenAfter)
                                         .toUtf8());
    }
    const QByteArray journal = bytesOf(file + "-journal");
    const QByteArray before = bytesOf(file);
    tes::db::JournalSettlement settlement;
    TesDbSqliteModel::checkModelFile(file, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement);
    if (test.own) {
      EXPECT_EQ(settlement.outcome, Outcome::rolledBack);
      EXPECT_EQ(moleculesOf(file), QStringList{"committed"});
      EXPECT_EQ(bytesOf(file).left(100), committed.left(100));
      EXPECT_EQ(entries(folder), QStringList{"model.dbf"});
    } else {
      EXPECT_NE(settlement.outcome, Outcome::rolledBack);
      EXPECT_EQ(bytesOf(file), before);
      EXPECT_EQ(bytesOf(settlement.outcome == Outcome::setAside ? settlement.setAsideAs : file + "-journal"), journal);
    }
  }
}

// A damaged byte in the journal's header made it claim that the save started
// from a file of 34 GB: played back, it would grow the file to that size.
TEST_F(JournalOwnership, AJournalClaimingALargerFileThanItCouldRestoreIsNeverPlayedBack) {
  const QString file = path("model.dbf");
  ASSERT_TRUE(tes::test::createModelFile(file));
  save(file, "committed");
  ASSERT_EQ(tes::test::leaveInterruptedWrite(file), "");
  QByteArray journal = bytesOf(file + "-journal");
  ASSERT_EQ(read32(journal, 24), 4096u) << "the page size";
  put32(journal, 16, 0x007f0020);  // the pages of the file the save started from
  writeBytes(file + "-journal", journal);
  const QByteArray before = bytesOf(file);

  using Policy = TesDbSqliteModel::UnfitJournalPolicy;
  for (const Policy policy : {Policy::refuse, Policy::setAside}) {
    tes::db::JournalSettlement settlement;
    TesDbSqliteModel::checkModelFile(file, policy, &settlement);
    EXPECT_NE(settlement.outcome, Outcome::rolledBack);
    EXPECT_EQ(bytesOf(file), before);
    const QString kept = settlement.outcome == Outcome::setAside ? settlement.setAsideAs : file + "-journal";
    EXPECT_EQ(bytesOf(kept), journal);
    for (const QString& entry : entries(dir.path())) EXPECT_FALSE(entry.contains(".settle-")) << entry.toStdString();
  }
}

// Whatever lies under the journal's name and is not the file's own journal
// is kept; a file that is damaged without its journal is refused as such.
TEST_F(JournalOwnership, WhatIsNoJournalOfTheFileIsKeptAndADamagedFileRefused) {
  QByteArray noise(2048, '\0');
  for (char& byte : noise) byte = char(QRandomGenerator::global()->bounded(256));
  noise[0] = char(0x5a);  // a first byte SQLite would take for a journal's

  // Random bytes beside a sound model.
  const QString sound = path("sound.dbf");
  ASSERT_TRUE(tes::test::createModelFile(sound));
  save(sound, "kept");
  writeBytes(sound + "-journal", noise);
  expectKeptApart(sound);
  EXPECT_EQ(moleculesOf(sound), QStringList{"kept"});

  // The file's own journal with its first 512 bytes zeroed, beside the file
  // its killed save half wrote.
  const QString half = path("half.dbf");
  ASSERT_TRUE(tes::test::createModelFile(half));
  save(half, "committed");
  ASSERT_EQ(tes::test::leaveInterruptedWrite(half), "");
  QByteArray journal = bytesOf(half + "-journal");
  journal.replace(0, 512, QByteArray(512, '\0'));
  writeBytes(half + "-journal", journal);
  {
    // The commit's first page came to the file, counting the pages the
    // save added, but not the pages that would have used them.
    QFile data(half);
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    QByteArray header = data.read(100);
    const quint32 pageSize = quint32(uchar(header[16])) << 8 | quint32(uchar(header[17]));
    put32(header, 28, quint32(data.size() / pageSize));
    put32(header, 24, read32(header, 24) + 1);
    put32(header, 92, read32(header, 24));
    ASSERT_TRUE(data.seek(0));
    ASSERT_EQ(data.write(header), 100);
  }
  ASSERT_NE(queryFile(half, "pragma integrity_check"), QList<QStringList>{{"ok"}});
  const QByteArray before = bytesOf(half);
  for (auto policy : {TesDbSqliteModel::UnfitJournalPolicy::refuse, TesDbSqliteModel::UnfitJournalPolicy::setAside}) {
    tes::db::JournalSettlement settlement;
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(half, policy, &settlement), TesModelFileCheck::damagedBesideJournal);
    EXPECT_EQ(settlement.outcome, Outcome::damaged);
    EXPECT_EQ(bytesOf(half), before);
    EXPECT_EQ(bytesOf(half + "-journal"), journal);
  }
  TesModel model;
  EXPECT_EQ(model.loadFromFile(half), TesModelFileCheck::damagedBesideJournal);
  EXPECT_EQ(model.fileCheckText(),
            "This model file is damaged: its integrity check fails. The file \"half.dbf-journal\" beside it is not "
            "the journal of this file's interrupted save, so it cannot restore the file and has not been applied. "
            "The model file and \"half.dbf-journal\" have been left as they are; keep both if you report the "
            "problem.");
  EXPECT_EQ(bytesOf(half + "-journal"), journal);

  // A save stopped while SQLite wrote the first record of its journal in
  // parts, before the journal was ever synced: nothing to play back, and
  // SQLite ignores it; the file is read as it is.
  const QString stopped = path("stopped.dbf");
  ASSERT_TRUE(tes::test::createModelFile(stopped));
  save(stopped, "committed");
  const QByteArray committed = bytesOf(stopped);
  ASSERT_EQ(tes::test::leaveInterruptedWrite(stopped), "");
  QByteArray partial = bytesOf(stopped + "-journal");
  partial.truncate(int(read32(partial, 20)) + 4 + 1000);
  partial.replace(0, 12, QByteArray(12, '\0'));
  writeBytes(stopped + "-journal", partial);
  writeBytes(stopped, committed);
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(stopped, TesDbSqliteModel::UnfitJournalPolicy::refuse),
            TesModelFileCheck::current);
  EXPECT_EQ(bytesOf(stopped + "-journal"), partial);

  // An empty journal holds nothing: SQLite's own leftover, not kept.
  const QString empty = path("empty-journal.dbf");
  ASSERT_TRUE(tes::test::createModelFile(empty));
  writeBytes(empty + "-journal", QByteArray());
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(empty, TesDbSqliteModel::UnfitJournalPolicy::refuse),
            TesModelFileCheck::current);
}

// A journal that is not the file's own, in a folder where it cannot be
// renamed: the file is sound and is read as it stands, the journal named.
TEST_F(JournalOwnership, AJournalInTheWayThatCannotBeMovedIsNamedAndTheFileReadAsItStands) {
  ASSERT_TRUE(QDir().mkpath(path("locked")));
  const QString file = path("locked/model.dbf");
  ASSERT_TRUE(tes::test::createModelFile(file));
  save(file, "sound");
  QByteArray noise(2048, char(0x33));
  writeBytes(file + "-journal", noise);
  const QByteArray before = bytesOf(file);
  {
    tes::test::WriteProtection protection(path("locked"));
    if (!protection.isActive()) GTEST_SKIP() << "cannot write-protect a folder here";
    tes::db::JournalSettlement settlement;
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(file, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
              TesModelFileCheck::journalInTheWay);
    EXPECT_EQ(settlement.outcome, Outcome::cannotSetAside);
    EXPECT_EQ(TesDbSqliteModel::journalInTheWayText(settlement.journal, settlement.reason),
              "The file \"model.dbf-journal\" beside this model file is not the journal of this file's interrupted "
              "save, and it could not be set aside (the folder is read-only). The model file is sound and has been "
              "left as it was, but while \"model.dbf-journal\" is beside it, the model can only be looked at. To "
              "change the model, move \"model.dbf-journal\" out of the folder \"" +
                  path("locked") + "\" (or rename it, for example to \"model.dbf.unapplied-journal\"), then open the "
                                   "model again.");
    // Runwright says the journal does not fit, not that the file's own save was interrupted.
    TesModel model;
    EXPECT_EQ(model.loadFromFile(file), TesModelFileCheck::unfitJournal);
    TesDbSqliteModel().close();
    // The model connection reads the file as it stands.
    EXPECT_TRUE(tes::db::isJournalInTheWay(file));
    TesDbSqliteModel db;
    db.openDbFile(file);
    EXPECT_EQ(db.getOrvixIdList("mol").size(), 1);
    EXPECT_FALSE(db.statement("delete from mol").runQuietly());
    db.close();
  }
  EXPECT_EQ(bytesOf(file), before);
  EXPECT_EQ(bytesOf(file + "-journal"), noise);
}

// A settle copies file and journal beside the file, not into the temporary
// folder; copies a stopped settle left are removed by the next one.
TEST_F(JournalOwnership, SettleCopiesLieBesideTheFileAndAStoppedSettlesCopiesGo) {
  const QString file = path("model.dbf");
  ASSERT_TRUE(tes::test::createModelFile(file));
  save(file, "committed");
  ASSERT_EQ(tes::test::leaveInterruptedWrite(file), "");
  const QString stopped = path(".model.dbf.settle-Ab3xYz");
  ASSERT_TRUE(QDir().mkpath(stopped));
  writeBytes(stopped + "/rollback.dbf", QByteArray(4096, 'x'));
  writeBytes(stopped + "/rollback.dbf-journal", QByteArray(4096, 'y'));

  // While another settle holds the file, its copies stay.
  {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    tes::db::ModelFileWriter::removeLeftovers(file);
    EXPECT_TRUE(QFileInfo::exists(stopped + "/rollback.dbf"));
    ::close(fd);
  }

  const QByteArray temporaryFolder = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(path("no-such-folder")));
  tes::db::JournalSettlement settlement;
  const int check = TesDbSqliteModel::checkModelFile(file, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement);
  if (temporaryFolder.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", temporaryFolder);
  EXPECT_EQ(check, TesModelFileCheck::current);
  EXPECT_EQ(settlement.outcome, Outcome::rolledBack);
  EXPECT_EQ(moleculesOf(file), QStringList{"committed"});
  EXPECT_EQ(entries(dir.path()), QStringList{"model.dbf"});
}

// What reaches the storage when a settle replaces the file: the new file's
// data, its name, the folder; only then the journal goes, and the folder
// is synced again.
TEST_F(JournalOwnership, TheReplacedFileReachesTheStorageWithItsFolderBeforeTheJournalGoes) {
  const QString file = path("model.dbf");
  ASSERT_TRUE(tes::test::createModelFile(file));
  save(file, "committed");
  ASSERT_EQ(tes::test::leaveInterruptedWrite(file), "");
  using Step = tes::CompleteFileWriter::StorageStep;
  QStringList steps;
  tes::CompleteFileWriter::watchStorageSteps([&](Step step, const QString& where) {
    const QString name = where == dir.path() ? QString("folder") : QFileInfo(where).fileName();
    const char* what = step == Step::dataSynced ? "data" : step == Step::named ? "named" : "synced";
    steps << QString("%1 %2%3").arg(what, name, QFile::exists(file + "-journal") ? " (journal)" : "");
  });
  const int check = TesDbSqliteModel::checkModelFile(file);
  tes::CompleteFileWriter::watchStorageSteps({});
  EXPECT_EQ(check, TesModelFileCheck::current);
  EXPECT_EQ(steps, (QStringList{"data model.dbf (journal)", "named model.dbf (journal)", "synced folder (journal)",
                                "synced folder"}));
}

// The file's own journal made unreadable: nothing can be told of it, so it
// is neither called another file's journal nor set aside; readable again,
// it restores the last save.
TEST_F(JournalOwnership, AJournalThatCannotBeReadIsNamedWithItsReasonAndRestoresTheFileOnceReadable) {
  struct Case {
    const char* name;
    bool torn;  // the file fails the integrity check as the kill left it
  };
  for (const Case& test : {Case{"as the kill left it", false}, Case{"torn", true}}) {
    SCOPED_TRACE(test.name);
    const QString folder = path(QString(test.name).replace(' ', '_'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/model.dbf";
    const QString journal = file + "-journal";
    ASSERT_TRUE(tes::test::createModelFile(file));
    save(file, "committed");
    ASSERT_EQ(test.torn ? tes::test::leaveTornWrite(file, false) : tes::test::leaveInterruptedWrite(file), "");
    const QByteArray before = bytesOf(file);
    const QByteArray journalBefore = bytesOf(journal);
    const QStringList entriesBefore = entries(folder);
    {
      tes::test::ReadProtection unreadable(journal);
      ASSERT_TRUE(unreadable.isActive());
      for (auto policy :
           {TesDbSqliteModel::UnfitJournalPolicy::refuse, TesDbSqliteModel::UnfitJournalPolicy::setAside}) {
        tes::db::JournalSettlement settlement;
        EXPECT_EQ(TesDbSqliteModel::checkModelFile(file, policy, &settlement), TesModelFileCheck::journalUnreadable);
        EXPECT_EQ(settlement.outcome, Outcome::unreadable);
        EXPECT_EQ(settlement.reason, "permission denied");
      }
      TesModel model;
      EXPECT_EQ(model.loadFromFile(file), TesModelFileCheck::journalUnreadable);
      EXPECT_EQ(model.fileCheckText(),
                "A save of this model file may have been interrupted, but the journal beside it, "
                "\"model.dbf-journal\", cannot be read (permission denied): whether it restores the file's last saved "
                "content is not known, so nothing has been applied, and the model file and \"model.dbf-journal\" "
                "have been left as they are. Make \"model.dbf-journal\" readable for you (give yourself read "
                "permission for it), then open the model again: if it is the journal of this file's interrupted "
                "save, the file's last saved content is restored.");
      EXPECT_EQ(entries(folder), entriesBefore);
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(bytesOf(journal), journalBefore);
    tes::db::JournalSettlement settlement;
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(file, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
              TesModelFileCheck::current);
    EXPECT_EQ(settlement.outcome, Outcome::rolledBack);
    EXPECT_EQ(moleculesOf(file), QStringList{"committed"});
    EXPECT_EQ(entries(folder), QStringList{"model.dbf"});
  }
}

// The file's own journal cut short beside the page its save tore: played
// back, it restores no sound model, and the file is damaged without it.
// Both programs say that the last save is lost and keep both files; whole,
// the same journal restores the file.
TEST_F(JournalOwnership, TheFilesOwnJournalCutShortBesideItsTornFileIsKeptAndTheLastSaveCalledLost) {
  const QString whole = path("whole.dbf");
  ASSERT_TRUE(tes::test::createModelFile(whole));
  save(whole, "committed");
  ASSERT_EQ(tes::test::leaveTornWrite(whole, false), "");
  ASSERT_FALSE(tes::db::isJournalInTheWay(whole)) << "the file's own journal";
  tes::db::JournalSettlement restored;
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(whole, TesDbSqliteModel::UnfitJournalPolicy::refuse, &restored),
            TesModelFileCheck::current);
  EXPECT_EQ(restored.outcome, Outcome::rolledBack);
  EXPECT_EQ(moleculesOf(whole), QStringList{"committed"});

  const QString file = path("model.dbf");
  const QString journal = file + "-journal";
  ASSERT_TRUE(tes::test::createModelFile(file));
  save(file, "committed");
  ASSERT_EQ(tes::test::leaveTornWrite(file, true), "");
  const QByteArray before = bytesOf(file);
  const QByteArray journalBefore = bytesOf(journal);
  for (auto policy : {TesDbSqliteModel::UnfitJournalPolicy::refuse, TesDbSqliteModel::UnfitJournalPolicy::setAside}) {
    tes::db::JournalSettlement settlement;
    EXPECT_EQ(TesDbSqliteModel::checkModelFile(file, policy, &settlement), TesModelFileCheck::journalIncomplete);
    EXPECT_EQ(settlement.outcome, Outcome::incomplete);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(bytesOf(journal), journalBefore);
  }
  TesModel model;
  EXPECT_EQ(model.loadFromFile(file), TesModelFileCheck::journalIncomplete);
  EXPECT_EQ(model.fileCheckText(),
            "A save of this model file was interrupted, and the file's last saved content cannot be restored: its "
            "journal \"model.dbf-journal\" is cut short or damaged (played back on a copy, it gives no sound model), "
            "and the model file, as the interrupted save left it, is damaged (its integrity check fails). The model "
            "file and \"model.dbf-journal\" have been left as they are. Use a copy of the model from before that "
            "save if you have one, and keep both files if you report the problem.");
  EXPECT_EQ(bytesOf(file), before);
  EXPECT_EQ(bytesOf(journal), journalBefore);
  EXPECT_EQ(entries(dir.path()), (QStringList{"model.dbf", "model.dbf-journal", "model.dbf-savemark", "whole.dbf"}));
}

// Runwright's load removes what a settle stopped midway left beside the
// model file, as Netwright's Open does; and only what is certainly that:
// the settle's own regular files in a folder of the settle's name.
TEST_F(JournalOwnership, ALoadRemovesOnlyWhatIsCertainlyAStoppedSettlesCopy) {
  const QString outside = path("outside.dbf");
  writeBytes(outside, QByteArray(4096, 'o'));
  struct Case {
    const char* name;
    std::function<void(const QString& settleFolder)> make;
    QStringList left;  // in the settle's folder; empty: the folder is gone
  };
  const auto settleFiles = [](const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    writeBytes(folder + "/rollback.dbf", QByteArray(8192, 'x'));
    writeBytes(folder + "/rollback.dbf-journal", QByteArray(4096, 'y'));
  };
  const std::vector<Case> cases = {
      {"the copy and its journal", settleFiles, {}},
      {"the copy alone", [&](const QString& f) { settleFiles(f), QFile::remove(f + "/rollback.dbf-journal"); }, {}},
      {"an empty folder", [](const QString& f) { ASSERT_TRUE(QDir().mkpath(f)); }, {}},
      {"a file of another program beside the copy",
       [&](const QString& f) { settleFiles(f), writeBytes(f + "/notes.txt", "mine"); }, {"notes.txt"}},
      {"the copy's name a link",
       [&](const QString& f) {
         ASSERT_TRUE(QDir().mkpath(f));
         ASSERT_TRUE(QFile::link(outside, f + "/rollback.dbf"));
       },
       {"rollback.dbf"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const QString folder = path(QString(test.name).replace(' ', '_').replace('\'', '_'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/model.dbf";
    ASSERT_TRUE(tes::test::createModelFile(file));
    save(file, "committed");
    const QString settleFolder = folder + "/.model.dbf.settle-Ab3xYz";
    test.make(settleFolder);
    {
      TesModel model;
      EXPECT_EQ(model.loadFromFile(file), TesModelFileCheck::current);
      EXPECT_EQ(model.molHash.size(), 1);
    }
    TesDbSqliteModel().close();
    if (test.left.isEmpty()) {
      EXPECT_EQ(entries(folder), QStringList{"model.dbf"});
    } else {
      EXPECT_EQ(entries(settleFolder), test.left);
    }
    EXPECT_EQ(bytesOf(outside), QByteArray(4096, 'o'));
  }

  // A folder of the settle's name that is a link: neither it nor what it
  // points to is touched.
  const QString file = path("linked/model.dbf");
  ASSERT_TRUE(QDir().mkpath(path("linked")));
  ASSERT_TRUE(tes::test::createModelFile(file));
  settleFiles(path("elsewhere"));
  ASSERT_TRUE(QFile::link(path("elsewhere"), path("linked/.model.dbf.settle-Ab3xYz")));
  TesModel model;
  EXPECT_EQ(model.loadFromFile(file), TesModelFileCheck::current);
  EXPECT_EQ(entries(path("linked")), (QStringList{".model.dbf.settle-Ab3xYz", "model.dbf"}));
  EXPECT_EQ(entries(path("elsewhere")), (QStringList{"rollback.dbf", "rollback.dbf-journal"}));
}

}  // namespace
