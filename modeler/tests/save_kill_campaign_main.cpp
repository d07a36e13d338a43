// The save-kill campaign, long form (by hand; the tests run a short one):
//
//   model_save_kill_campaign [--kills N] [--seed S] [--kind K]... [--work FOLDER]
//
// Kills Netwright N times (300 by default) in each kind of save and prints
// the counts by kind; exits with 1 when any file was left damaged, misread
// or behind.
#include "modeler/tests/save_kill_campaign.h"
#include "modeler/tests/save_kill_kinds.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  tes::test::savekill::CampaignSettings settings;
  settings.childProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/model_save_kill_child");
  settings.workFolder = QDir::tempPath() + QStringLiteral("/tes-save-kill-campaign");
  const QStringList args = QCoreApplication::arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--kills")) settings.killsPerKind = args[i + 1].toInt();
    else if (args[i] == QLatin1String("--seed")) settings.seed = args[i + 1].toULongLong();
    else if (args[i] == QLatin1String("--kind")) settings.kinds << args[i + 1];
    else if (args[i] == QLatin1String("--work")) settings.workFolder = args[i + 1];
  }
  if (settings.kinds.isEmpty()) settings.kinds = tes::test::savekill::allKinds();

  const auto counts = tes::test::savekill::runCampaign(settings);
  std::printf("%s\n", qPrintable(tes::test::savekill::countsTable(counts)));
  int failures = 0;
  for (const auto& kind : counts) failures += kind.failures() + (kind.kills < settings.killsPerKind ? 1 : 0);
  return failures == 0 ? 0 : 1;
}
