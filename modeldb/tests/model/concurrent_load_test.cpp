// Loading a model file while another program saves into it: a second
// process saves one molecule over and over, each save stamping the molecule
// and its components with the save's number, and every load must show the
// rows of one save only.
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/tes_db_types.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/model/molecule_saver.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace {

using namespace tes::test::saver;

constexpr int kLoads = 300;

QString textOf(const char* text) { return modelText(text); }

// The second program, stopped through its stop file however the test ends.
class SavingProgram {
 public:
  SavingProgram(const QString& modelFile, const QString& stopFile) : stopFile_(stopFile) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(TES_MOLECULE_SAVER), {modelFile, stopFile});
  }
  ~SavingProgram() { stop(); }

  // Whether it made its first save.
  bool waitUntilSaving() {
    return process_.waitForStarted(10000) && process_.waitForReadyRead(30000) &&
           process_.readLine().trimmed() == "saving";
  }
  // Its summary line; empty when it did not end well.
  QString stop() {
    QFile(stopFile_).open(QIODevice::WriteOnly);
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(60000)) return QString();
    const bool ok = process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    return ok ? QString::fromUtf8(process_.readAll()).trimmed() : QString();
  }

 private:
  QString stopFile_;
  QProcess process_;
};

// What one load shows of the molecule; empty when it is one save whole.
QString mixedSaves(const TesModel& loaded, int* save) {
  if (loaded.loadFailure()) return loaded.loadFailure()->message;
  const ModelMol* molecule = loaded.molHash.value(kMoleculeId, nullptr);
  if (!molecule) return QStringLiteral("no molecule");
  *save = saveOf(textOf(molecule->name));
  QStringList components;
  for (int i = 0; i < molecule->nMcp; ++i) components << textOf(molecule->mcp[i]->name);
  QStringList rows;
  for (const ModelMcp* component : loaded.mcpHash) rows << textOf(component->name);
  rows.sort();
  if (*save >= 0 && components == componentNames(*save) && rows == componentNames(*save)) return QString();
  return QStringLiteral("molecule %1 with components %2; component rows %3")
      .arg(textOf(molecule->name), components.join(", "), rows.join(", "));
}

// A model file of the test's own, into which the second program saves
// from the start of each test.
class ConcurrentLoad : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tes::test::createModelFile(path));
    saver.emplace(path, dir.filePath("stop"));
    ASSERT_TRUE(saver->waitUntilSaving());
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("shared.dbf");
  std::optional<SavingProgram> saver;
};

TEST_F(ConcurrentLoad, ALoadWhileAnotherProgramSavesShowsOneSaveWhole) {

  QSet<int> seen;
  int mixed = 0;
  for (int round = 0; round < kLoads && mixed < 3; ++round) {
    TesModel loaded;
    ASSERT_EQ(loaded.loadFromFile(path), TesModelFileCheck::current) << "round " << round;
    int save = -1;
    const QString problem = mixedSaves(loaded, &save);
    EXPECT_TRUE(problem.isEmpty()) << "round " << round << ": " << problem.toStdString();
    if (!problem.isEmpty()) ++mixed;
    seen.insert(save);
  }

  const QString summary = saver->stop();
  EXPECT_FALSE(summary.isEmpty()) << "the saving program failed";
  // The saves went on while the file was loaded, or the test proved nothing.
  EXPECT_GT(seen.size(), kLoads / 10) << summary.toStdString();
  std::cout << "[ saver    ] " << summary.toStdString() << "; " << seen.size() << " saves seen by " << kLoads
            << " loads\n";
}

// The journal of a save in progress is the other program's: a look at it
// before a load never takes it for a journal of another file (which would
// make the load read the file without locks, while it changes) and never
// settles it. The saver may begin its next save at any moment of the look.
TEST_F(ConcurrentLoad, TheJournalOfASaveInProgressIsNeverTakenForAnotherOrSettled) {

  using Outcome = tes::db::JournalSettlement::Outcome;
  int looks = 0;
  int journalsInUse = 0;
  QStringList wrong;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 8000 && wrong.size() < 3) {
    ++looks;
    if (tes::db::isJournalInTheWay(path)) wrong << QStringLiteral("look %1: taken for another file's journal").arg(looks);
    const tes::db::JournalSettlement settlement =
        tes::db::settleRollbackJournal(path, tes::db::UnfitJournal::setAside, [](const QString&) { return true; });
    if (settlement.outcome == Outcome::inUse) ++journalsInUse;
    else if (settlement.outcome != Outcome::none)
      wrong << QStringLiteral("look %1: settled with outcome %2 (%3)")
                   .arg(looks)
                   .arg(static_cast<int>(settlement.outcome))
                   .arg(settlement.reason);
  }
  const QString summary = saver->stop();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(summary.isEmpty()) << "the saving program failed";
  // Some looks met a save in progress, or the test proved nothing.
  EXPECT_GT(journalsInUse, 0) << looks << " looks; " << summary.toStdString();
  std::cout << "[ saver    ] " << summary.toStdString() << "; " << journalsInUse << " of " << looks
            << " looks met a save in progress\n";
}

}  // namespace
