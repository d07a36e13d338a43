// A short, seeded run of the save-kill campaign (model_save_kill_campaign
// runs the long one): Netwright killed at random moments of every kind of
// save leaves every file whole, current, with the last or the pending save,
// and nothing beside it.
#include "modeler/tests/save_kill_campaign.h"
#include "modeler/tests/save_kill_kinds.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tes::test::savekill;

TEST(SaveKillCampaign, EveryKindOfSaveKilledAtRandomLeavesOnlyWholeModelFiles) {
  QTemporaryDir work;
  CampaignSettings settings;
  settings.childProgram = QStringLiteral(TES_SAVE_KILL_CHILD);
  settings.workFolder = work.filePath("campaign");
  settings.killsPerKind = 6;
  settings.seed = 20240611;
  settings.kinds = allKinds();
  const QMap<QString, KindCounts> counts = runCampaign(settings);
  const QString table = countsTable(counts);
  for (const QString& kind : allKinds()) {
    SCOPED_TRACE(kind.toStdString());
    ASSERT_TRUE(counts.contains(kind)) << table.toStdString();
    EXPECT_EQ(counts[kind].kills, settings.killsPerKind) << table.toStdString();
    EXPECT_EQ(counts[kind].failures(), 0) << table.toStdString();
    EXPECT_GT(counts[kind].savesBeforeKills, 0) << table.toStdString();
  }
}

}  // namespace
