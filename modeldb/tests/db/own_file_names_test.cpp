// The files the programs name themselves beside a model file (the save
// mark, the journal and the name it is set aside under, a settle's copies,
// partial files) are written, read and removed only as plain files. A link
// under such a name, put there by anyone who may write into the folder,
// must never carry a write, a read or a removal onto the file it points to;
// a fifo must not hold the program, a folder must not be removed.
#include "common/own_file_names.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/save_mark.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/tests/support/database_bytes_mutator.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using tes::db::ModelFileWriter;
using tes::test::fileBytes;
using tes::test::queryFile;
using tes::test::writeFileBytes;
using Outcome = tes::db::JournalSettlement::Outcome;

const QByteArray kNotes("the user's own notes, not to be touched\n");

// A save as Netwright makes one: through the model database's statements;
// `whileOpen` runs between the opening of the file and the save.
bool save(const QString& path, const QString& shortName, const std::function<void()>& whileOpen = {}) {
  static int serial = 0;
  TesDbSqliteModel db;
  db.openDbFile(path);
  if (whileOpen) whileOpen();
  const bool saved = db.statement("insert into mol (orvixId, shortName) values (?, ?)")
                         .bind(QString("mol-7%1").arg(++serial, 5, 10, QChar('0')))
                         .bind(shortName)
                         .run();
  db.close();
  return saved;
}

QStringList moleculesOf(const QString& path) {
  QStringList names;
  for (const QStringList& row : queryFile(path, "select shortName from mol order by orvixId")) names << row.first();
  return names;
}

enum class Kind { link, linkToFolder, fifo, folder };
enum class Operation {
  save,             // a save through the model database's statements
  settle,           // Netwright's check of a file it opens
  removeLeftovers,  // what Netwright's Open clears beside the file
  replace,          // Save As or New onto the file: a new file takes its path
};

struct Case {
  const char* label;
  const char* name;  // the entry's name beside "model.dbf"
  Kind kind;
  Operation operation;
  const char* foundAfterwards;  // where the entry is afterwards: its own name, or the one it was moved to
};

class OwnFileNames : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(models()));
    ASSERT_TRUE(QDir().mkpath(outside() + "/folder"));
    ASSERT_TRUE(writeFileBytes(notes(), kNotes));
    ASSERT_TRUE(writeFileBytes(outside() + "/folder/kept.txt", kNotes));
  }
  QString models() const { return dir.filePath("models"); }
  QString outside() const { return dir.filePath("outside"); }
  QString notes() const { return outside() + "/notes.txt"; }
  QString model() const { return models() + "/model.dbf"; }

  // The entry of the given kind under the name; what a link points to is
  // given relative to the folder, as one planted by another user would be.
  void plant(const QString& path, Kind kind) {
    switch (kind) {
      case Kind::link: ASSERT_EQ(::symlink("../outside/notes.txt", QFile::encodeName(path).constData()), 0); break;
      case Kind::linkToFolder:
        ASSERT_EQ(::symlink("../outside/folder", QFile::encodeName(path).constData()), 0);
        break;
      case Kind::fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
      case Kind::folder: ASSERT_TRUE(QDir().mkpath(path + "/inside")); break;
    }
  }
  // Whether the entry under the name is the one planted.
  static bool isPlanted(const QString& path, Kind kind) {
    const QFileInfo info(path);
    struct stat status {};
    switch (kind) {
      case Kind::link: return info.isSymLink() && info.symLinkTarget().endsWith("/outside/notes.txt");
      case Kind::linkToFolder: return info.isSymLink() && info.symLinkTarget().endsWith("/outside/folder");
      case Kind::fifo: return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
      case Kind::folder: return !info.isSymLink() && QFileInfo(path + "/inside").isDir();
    }
    return false;
  }

  QTemporaryDir dir;
};

TEST_P(OwnFileNames, NothingOutsideIsTouchedAndThePlantedEntryIsKept) {
  const Case& c = GetParam();
  ASSERT_TRUE(tes::test::createModelFile(model()));
  ASSERT_TRUE(save(model(), "before"));
  const QString planted = models() + "/" + c.name;
  if (c.operation != Operation::save) plant(planted, c.kind);

  switch (c.operation) {
    case Operation::save:
      // Put there while the model is open. The save goes on: what stands in
      // the way is moved, never written through.
      EXPECT_TRUE(save(model(), "after", [&] { plant(planted, c.kind); }));
      EXPECT_EQ(moleculesOf(model()), (QStringList{"before", "after"}));
      break;
    case Operation::settle: {
      tes::db::JournalSettlement settlement;
      EXPECT_EQ(
          TesDbSqliteModel::checkModelFile(model(), TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
          TesModelFileCheck::current);
      EXPECT_EQ(moleculesOf(model()), QStringList{"before"});
      break;
    }
    case Operation::removeLeftovers:
      ModelFileWriter::removeLeftovers(model());
      EXPECT_EQ(moleculesOf(model()), QStringList{"before"});
      break;
    case Operation::replace: {
      const QString source = dir.filePath("source.dbf");
      ASSERT_TRUE(tes::test::createModelFile(source));
      ASSERT_TRUE(save(source, "replacement"));
      ModelFileWriter writer(model());
      ASSERT_TRUE(writer.open());
      ASSERT_TRUE(writer.writeCopyOf(source));
      EXPECT_TRUE(writer.commit()) << writer.errorString().toStdString();
      EXPECT_EQ(moleculesOf(model()), QStringList{"replacement"});
      // The new file's own saves work beside it.
      EXPECT_TRUE(save(model(), "after"));
      break;
    }
  }

  EXPECT_EQ(fileBytes(notes()), kNotes);
  EXPECT_EQ(fileBytes(outside() + "/folder/kept.txt"), kNotes);
  EXPECT_EQ(QDir(outside()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"folder", "notes.txt"}));
  const QString afterwards = models() + "/" + c.foundAfterwards;
  EXPECT_TRUE(isPlanted(afterwards, c.kind)) << c.foundAfterwards;
  if (afterwards != planted) {
    EXPECT_EQ(tes::whatNameHolds(planted), tes::NameHolds::nothing) << "moved, not copied";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryOwnName, OwnFileNames,
    ::testing::Values(
        Case{"markLinkAtASave", "model.dbf-savemark", Kind::link, Operation::save, "model.dbf-savemark.set-aside"},
        Case{"markFifoAtASave", "model.dbf-savemark", Kind::fifo, Operation::save, "model.dbf-savemark.set-aside"},
        Case{"markFolderAtASave", "model.dbf-savemark", Kind::folder, Operation::save,
             "model.dbf-savemark.set-aside"},
        Case{"markLinkAtOpen", "model.dbf-savemark", Kind::link, Operation::removeLeftovers, "model.dbf-savemark"},
        Case{"markFifoAtOpen", "model.dbf-savemark", Kind::fifo, Operation::removeLeftovers, "model.dbf-savemark"},
        Case{"markLinkAtAReplacement", "model.dbf-savemark", Kind::link, Operation::replace,
             "model.dbf-savemark.set-aside"},
        Case{"markPartialLinkAtASave", ".model.dbf-savemark.partial-Ab3xYz", Kind::link, Operation::save,
             ".model.dbf-savemark.partial-Ab3xYz"},
        Case{"journalLinkAtASave", "model.dbf-journal", Kind::link, Operation::save, "model.dbf.unapplied-journal"},
        Case{"journalLinkAtOpen", "model.dbf-journal", Kind::link, Operation::settle, "model.dbf.unapplied-journal"},
        Case{"journalFifoAtOpen", "model.dbf-journal", Kind::fifo, Operation::settle, "model.dbf.unapplied-journal"},
        Case{"journalFolderAtOpen", "model.dbf-journal", Kind::folder, Operation::settle,
             "model.dbf.unapplied-journal"},
        Case{"journalLinkAtAReplacement", "model.dbf-journal", Kind::link, Operation::replace,
             "model.dbf.unapplied-journal"},
        Case{"journalFolderAtAReplacement", "model.dbf-journal", Kind::folder, Operation::replace,
             "model.dbf.unapplied-journal"},
        Case{"settleCopiesLinkAtOpen", ".model.dbf.settle-Ab3xYz", Kind::linkToFolder, Operation::removeLeftovers,
             ".model.dbf.settle-Ab3xYz"},
        Case{"partialLinkAtOpen", ".model.dbf.partial-Ab3xYz", Kind::link, Operation::removeLeftovers,
             ".model.dbf.partial-Ab3xYz"},
        Case{"partialFifoAtOpen", ".model.dbf.partial-Ab3xYz", Kind::fifo, Operation::removeLeftovers,
             ".model.dbf.partial-Ab3xYz"},
        Case{"partialFolderAtOpen", ".model.dbf.partial-Ab3xYz", Kind::folder, Operation::removeLeftovers,
             ".model.dbf.partial-Ab3xYz"},
        Case{"partialLinkAtAReplacement", ".model.dbf.partial-Ab3xYz", Kind::link, Operation::replace,
             ".model.dbf.partial-Ab3xYz"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

// The name a journal that is not the file's own is set aside under: a link
// there is neither replaced nor written through; the journal takes the next
// free name.
TEST_F(OwnFileNames, AJournalSetAsidePassesALinkUnderItsName) {
  ASSERT_TRUE(tes::test::createModelFile(model()));
  ASSERT_TRUE(save(model(), "committed"));
  ASSERT_EQ(tes::test::leaveInterruptedWrite(model()), "");
  // The interrupted save's journal, beside a file that is not the one it began from.
  const QByteArray journal = fileBytes(model() + "-journal");
  ASSERT_TRUE(QFile::remove(model()));
  ASSERT_TRUE(QFile::remove(model() + "-savemark") || !QFileInfo::exists(model() + "-savemark"));
  ASSERT_TRUE(tes::test::createModelFile(model()));
  ASSERT_TRUE(save(model(), "other"));
  ASSERT_TRUE(writeFileBytes(model() + "-journal", journal));
  plant(model() + ".unapplied-journal", Kind::link);

  tes::db::JournalSettlement settlement;
  EXPECT_EQ(TesDbSqliteModel::checkModelFile(model(), TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement),
            TesModelFileCheck::current);
  EXPECT_EQ(settlement.outcome, Outcome::setAside);
  EXPECT_EQ(settlement.setAsideAs, model() + ".unapplied-journal-2");
  EXPECT_EQ(fileBytes(model() + ".unapplied-journal-2"), journal);
  EXPECT_TRUE(isPlanted(model() + ".unapplied-journal", Kind::link));
  EXPECT_EQ(fileBytes(notes()), kNotes);
  EXPECT_EQ(moleculesOf(model()), QStringList{"other"});
}

// A mark is read only from a plain file: a link to a file that reads like
// a mark does not speak for the journal.
TEST_F(OwnFileNames, AMarkIsNeverReadThroughALink) {
  ASSERT_TRUE(tes::test::createModelFile(model()));
  ASSERT_TRUE(writeFileBytes(notes(), "tes-save-mark 1 2 3\n"));
  plant(model() + "-savemark", Kind::link);
  EXPECT_FALSE(tes::db::readSaveMark(model()).has_value());
  ASSERT_EQ(::unlink(QFile::encodeName(model() + "-savemark").constData()), 0);
  ASSERT_TRUE(writeFileBytes(model() + "-savemark", "tes-save-mark 1 2 3\n"));
  ASSERT_TRUE(tes::db::readSaveMark(model()).has_value());
  EXPECT_EQ(tes::db::readSaveMark(model())->tokenAfter, 3u);
}

}  // namespace
