// A model file left by a killed save, beside a damaged journal or save
// mark: both programs' ways into the file (Runwright's load, which leaves a
// journal it does not take; Netwright's check, which sets it aside) change
// the file only by putting back a sound model, keep every journal they do
// not play back byte for byte, and take a file only when SQLite finds it
// whole. Under the sanitizer build a bad memory access, undefined
// behaviour or a leak fails the run.
//
// The damage follows a fixed seed, so a run repeats exactly. By hand:
//   TES_JOURNAL_FUZZ_ITERATIONS=5000 TES_JOURNAL_FUZZ_SEED=7 build-asan/modeldb/tests/db/modeldb_db_tests
//   --gtest_filter='JournalFuzz.*'
// TES_JOURNAL_FUZZ_ITERATIONS sets the number of damaged journals and marks
// (default 12), TES_JOURNAL_FUZZ_SEED the seed (default 1). A failing input
// is kept in a folder "tes-journal-fuzz-failed-*" under the temporary folder.
#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/support/database_bytes_mutator.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using Outcome = tes::db::JournalSettlement::Outcome;
using tes::test::queryFile;
using tes::test::fileBytes;
using tes::test::writeFileBytes;

quint32 read32(const QByteArray& bytes, int at) {
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at);
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// What a killed save leaves: the half-written file, its journal and mark.
struct KilledSave {
  QByteArray file;
  QByteArray journal;
  QByteArray mark;
};

// Marks with a word changed, cut, doubled or missing.
QByteArray damagedMark(const QByteArray& mark, std::mt19937& random) {
  const auto below = [&random](int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random); };
  QList<QByteArray> words = mark.trimmed().split(' ');
  static const char* const kWords[] = {"0", "1", "-1", "4294967295", "4294967296", "99999999999999999999", "x", ""};
  switch (below(5)) {
    case 0:
      words[below(words.size())] = kWords[below(int(std::size(kWords)))];
      break;
    case 1:
      words.removeAt(below(words.size()));
      break;
    case 2:
      words.insert(below(words.size() + 1), words.value(below(words.size())));
      break;
    case 3: {
      QByteArray bytes = mark;
      bytes[below(bytes.size())] = char(below(256));
      return bytes;
    }
    default:
      return mark.left(below(mark.size()));
  }
  return words.join(' ') + '\n';
}

bool isWhole(const QString& file) {
  return queryFile(file, QStringLiteral("pragma integrity_check")) == QList<QStringList>{{QStringLiteral("ok")}};
}

QStringList folderEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(JournalFuzz, DamagedJournalsAndMarksNeverDamageTheFile) {
  const int iterations = tes::test::environmentNumber("TES_JOURNAL_FUZZ_ITERATIONS", 12);
  const int seed = tes::test::environmentNumber("TES_JOURNAL_FUZZ_SEED", 1);
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tes-journal-fuzz-XXXXXX"));
  ASSERT_TRUE(dir.isValid());

  KilledSave killed;
  {
    const QString file = dir.filePath(QStringLiteral("killed.dbf"));
    ASSERT_TRUE(tes::test::createModelFile(file));
    ASSERT_EQ(tes::test::leaveInterruptedWrite(file), "");
    killed = {fileBytes(file), fileBytes(file + "-journal"), fileBytes(file + "-savemark")};
  }
  ASSERT_GE(killed.journal.size(), 28);
  ASSERT_FALSE(killed.mark.isEmpty());
  const int journalPageSize = int(read32(killed.journal, 24));

  tes::test::DatabaseBytesMutator mutator(static_cast<unsigned>(seed));
  std::mt19937 random(static_cast<unsigned>(seed));
  int rolledBack = 0;
  for (int iteration = 0; iteration < iterations; ++iteration) {
    // A folder of its own: a set-aside journal or a settle's copy stays in it.
    const QString folder = dir.filePath(QStringLiteral("run-%1").arg(iteration));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/model.dbf");
    const QString journal = file + QStringLiteral("-journal");
    const QString markFile = file + QStringLiteral("-savemark");
    const int what = iteration % 4;  // journal damaged, mark damaged, both, or the mark gone
    const QByteArray journalBytes = what == 1 ? killed.journal : mutator.mutate(killed.journal, journalPageSize);
    const QByteArray markBytes = what == 1 || what == 2 ? damagedMark(killed.mark, random) : killed.mark;
    ASSERT_TRUE(writeFileBytes(file, killed.file));
    ASSERT_TRUE(writeFileBytes(journal, journalBytes));
    if (what != 3) {
      ASSERT_TRUE(writeFileBytes(markFile, markBytes));
    }

    const bool runwright = (iteration / 4) % 2 == 0;
    tes::db::JournalSettlement settlement;
    int code = 0;
    {
      tes::test::DiagnosticCapture diagnostics;  // said when the file is refused; checked elsewhere
      if (runwright) {
        TesModel model;
        code = model.loadFromFile(file);
        if (code != TesModelFileCheck::current) {
          EXPECT_TRUE(model.molHash.isEmpty());
        }
      } else {
        code = TesDbSqliteModel::checkModelFile(file, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement);
      }
    }
    TesDbSqliteModel().close();

    const QByteArray fileNow = fileBytes(file);
    if (fileNow != killed.file) {
      // Only a sound model replaces the file, and its journal goes with it.
      ++rolledBack;
      EXPECT_TRUE(isWhole(file)) << "the file was replaced by a damaged one";
      EXPECT_FALSE(QFile::exists(journal));
      EXPECT_EQ(code, TesModelFileCheck::current);
    } else if (QFile::exists(journal)) {
      EXPECT_EQ(fileBytes(journal), journalBytes) << "a journal not played back was changed";
    } else if (settlement.outcome == Outcome::setAside) {
      EXPECT_EQ(fileBytes(settlement.setAsideAs), journalBytes) << "the set-aside journal differs";
    }
    // A file is taken only when SQLite finds it whole.
    if (code == TesModelFileCheck::current) {
      EXPECT_TRUE(isWhole(file));
    }
    if (runwright) {
      EXPECT_NE(settlement.outcome, Outcome::setAside);
    }
    // No settle's copy is left behind.
    for (const QString& entry : folderEntries(folder)) {
      EXPECT_FALSE(entry.startsWith(QStringLiteral(".model.dbf.settle-"))) << entry.toStdString();
    }

    if (testing::Test::HasFailure()) {
      const QString kept = QDir::temp().filePath(QStringLiteral("tes-journal-fuzz-failed-%1").arg(iteration));
      QDir().mkpath(kept);
      writeFileBytes(kept + "/model.dbf", killed.file);
      writeFileBytes(kept + "/model.dbf-journal", journalBytes);
      if (what != 3) writeFileBytes(kept + "/model.dbf-savemark", markBytes);
      FAIL() << "seed " << seed << ", iteration " << iteration << ", code " << code << ", input kept in "
             << kept.toStdString();
    }
    QDir(folder).removeRecursively();
  }
  RecordProperty("rolledBack", rolledBack);
}

}  // namespace
