#pragma once
// The save-kill campaign: Netwright (model_save_kill_child) saves again and
// again in one way, is killed (SIGKILL) at a random moment, and then every
// file in its folder is checked as a restarted Netwright or Runwright finds
// it: the model check calls it current (never "old version" or foreign)
// after SQLite has rolled back an interrupted write, the file passes
// SQLite's integrity check, Runwright's loader loads it, its content is that
// of the last save or the one under way, and no empty or temporary file is
// left beside it.

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tes::test::savekill {

struct KindCounts {
  int kills = 0;
  int savesBeforeKills = 0;   // saves that returned before the kill, summed
  int hotJournals = 0;        // kills inside a write: a journal SQLite rolled back
  int coldJournals = 0;       // kills as a write began: a journal without header (nothing to undo)
  int partialFiles = 0;       // a replacement's partial file, removed when the file is next opened or written
  int emptyFiles = 0;         // 0-byte files left
  int temporaryFiles = 0;     // any other file the kind does not make, or a partial file that stays
  int misreadAsOlder = 0;     // a file that should be current checked as "old version"
  int notAModel = 0;          // a file the check refused, or whose integrity check failed
  int wrongContent = 0;       // neither the last save nor the one under way
  int loadFailures = 0;       // Runwright's loader refused a current file
  QStringList problems;       // the first few problems, for the report
  int failures() const {
    return emptyFiles + temporaryFiles + misreadAsOlder + notAModel + wrongContent + loadFailures;
  }
};

struct CampaignSettings {
  QString childProgram;   // model_save_kill_child
  QString workFolder;     // emptied and used for the kills
  int killsPerKind = 300;
  std::uint64_t seed = 1;
  QStringList kinds;
};

// Runs the kills of each kind in turn; the counts by kind.
QMap<QString, KindCounts> runCampaign(const CampaignSettings& settings);

// One line per kind, for the report.
QString countsTable(const QMap<QString, KindCounts>& counts);

}  // namespace tes::test::savekill
