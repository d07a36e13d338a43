/*
 * Drives repeated kill-and-check trials of a child process and tallies by kind what each kill left
 * on disk. runCampaign makes the template files once, then runKind refills a trial folder for each
 * kill, starts a Child, waits for its "ready" line, kills it after a delay and hands the folder to
 * FolderCheck. The link between the two processes is the child's standard output: the highest
 * "done" number read tells the check which content to expect. Templates supplies the starting
 * files as well as the expected molecules, icon count and bytes, and all findings land in one
 * KindCounts per kind.
 */
#include "modeler/tests/save_kill_campaign.h"

#include "common/random_source.h"
#include "common/complete_file_writer.h"
#include "modeldb/db/scoped_connection.h"
#include "modeldb/db/statement.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/save_kill_kinds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>

namespace tes::test::savekill {
namespace {

using tes::db::ScopedConnection;
using tes::db::Statement;

// Limits the wait for "ready" and, separately, the wait for the calibration saves.
constexpr int kReadyTimeoutMs = 60000;
constexpr int kCalibrationSaves = 4;
// Limits only the texts kept by FolderCheck::problem; the counters go on counting past it.
constexpr int kProblemsKept = 12;

// An unreadable file gives the same empty result as an empty one, so a comparison with a non-empty
// reference fails for both.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A journal SQLite must play back: its header names it as one.
bool isHot(const QString& journal) {
  QFile file(journal);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // A journal shorter than eight bytes, or one whose first eight bytes are all zero, has no header
  // yet and counts as cold.
  const QByteArray magic = file.read(8);
  return magic.size() == 8 && magic != QByteArray(8, '\0');
}

// Rows of a model file read without changing it; nullopt when it cannot be read.
std::optional<QList<QStringList>> readRows(const QString& path, const QString& sql, const QStringList& values = {}) {
  // An empty list means the query ran and found nothing, while nullopt means the file could not be
  // opened or the query failed. Callers rely on that difference.
  ScopedConnection probe(QStringLiteral("saveKillProbe"), path, ScopedConnection::Mode::readOnly);
  if (!probe.open()) return std::nullopt;
  Statement statement(probe.db(), sql);
  statement.bindAll(values);
  if (!statement.runQuietly()) return std::nullopt;
  QList<QStringList> rows;
  while (statement.next()) rows << statement.row();
  return rows;
}

bool execOn(const QString& path, const QString& sql) {
  ScopedConnection connection(QStringLiteral("saveKillSetUp"), path);
  return connection.open() && Statement(connection.db(), sql).runQuietly();
}

// Sorted by id, so two lists can be compared directly whatever the row order in the file. A failed
// read gives an empty list, which never equals the template's list because make() refuses an empty
// one.
QStringList molIds(const QString& path) {
  QStringList ids;
  for (const QStringList& row : readRows(path, QStringLiteral("select orvixId from mol order by orvixId")).value_or(
           QList<QStringList>{}))
    ids << row.value(0);
  return ids;
}

// Gives -1 when the file cannot be read or no row comes back. Callers compare with 0, 1 or a
// stored count, so a failed read shows up as a mismatch and not as a count of zero.
int countOf(const QString& path, const QString& sql, const QStringList& values = {}) {
  const auto rows = readRows(path, sql, values);
  return rows && !rows->isEmpty() ? rows->first().value(0).toInt() : -1;
}

// The files each kill starts from, made once.
class Templates {
 public:
  explicit Templates(const QString& folder) : dir_(folder) {}

  // The order matters: the receptor model is written and closed before it is copied, and the older
  // file's bytes are read only after its table is dropped. QFile::copy does not overwrite, so this
  // needs the emptied work folder that runCampaign provides.
  bool make() {
    if (!QDir().mkpath(dir_.path())) return false;
    if (!createModelFile(empty()) || !createModelFile(receptor())) return false;
    {
      TesDbSqliteModel writer;
      writer.openDbFile(receptor());
      const bool written = writeReceptorModel(writer);
      writer.close();
      if (!written) return false;
    }
    // The older model is the receptor model without its iconImage table.
    if (!QFile::copy(receptor(), older()) || !execOn(older(), QStringLiteral("drop table iconImage"))) return false;
    receptorMols_ = molIds(receptor());
    const int entities = countOf(receptor(), QStringLiteral("select (select count(*) from mol) + (select count(*) "
                                                            "from cpx) + (select count(*) from cpxAlias)"));
    // Three icons for each molecule, complex and alias row: 4 + 2 + 1 rows would give 21. A failed
    // count of -1 would make this -3, but the test on entities below then fails make().
    storedIcons_ = 3 * entities;
    olderBytes_ = bytesOf(older());
    return !receptorMols_.isEmpty() && entities > 0;
  }

  // Expects an empty folder, since QFile::copy fails on an existing name. The names used here must
  // also satisfy FolderCheck::isModelName for the same kind, or the check reports them as left
  // behind.
  bool fill(const QString& kind, const QDir& files) const {
    auto copy = [&](const QString& from, const QString& name) { return QFile::copy(from, files.filePath(name)); };
    if (kind == kMolecule) return copy(empty(), kModelFile);
    // The link holds a bare file name, so it resolves inside the trial's own folder.
    if (kind == kLinked) return copy(empty(), kLinkTarget) && QFile::link(kLinkTarget, files.filePath(kModelFile));
    // This kind starts with no files at all; the child creates its models itself.
    if (kind == kNew) return true;
    if (kind == kUpgrade) {
      for (int n = 1; n <= kOlderFiles; ++n)
        if (!copy(older(), olderName(n))) return false;
      return true;
    }
    return copy(receptor(), kModelFile);
  }

  const QStringList& receptorMols() const { return receptorMols_; }
  int storedIcons() const { return storedIcons_; }
  const QByteArray& olderBytes() const { return olderBytes_; }

 private:
  QString empty() const { return dir_.filePath(QStringLiteral("empty.dbf")); }
  QString receptor() const { return dir_.filePath(QStringLiteral("receptor.dbf")); }
  QString older() const { return dir_.filePath(QStringLiteral("older.dbf")); }

  QDir dir_;
  QStringList receptorMols_;
  int storedIcons_ = 0;
  QByteArray olderBytes_;
};

// One run of the child until it is killed.
struct Trial {
  bool started = false;
  int saves = 0;  // the last "done" number printed
  QString output;
};

// Owns the child process and collects its standard output in output_, which waitFor, kill and
// failure all extend. The process is started in the constructor, once its folders and environment
// are ready.
class Child {
 public:
  Child(const QString& program, const QString& kind, const QDir& trial) {
    for (const char* sub : {"tmp", "home", "runtime"}) trial.mkpath(QString::fromLatin1(sub));
    // The XDG rules want the runtime folder to be accessible to its owner only.
    QFile::setPermissions(trial.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A lock list, settings and runtime folder of its own: nothing of the
    // user's is touched, and a kill leaves nothing the next child minds.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), trial.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("HOME"), trial.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), trial.filePath(QStringLiteral("runtime")));
    // Lets the child's user interface run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    process_.start(program, {kind, trial.filePath(QStringLiteral("files"))});
  }
  // Covers the early returns of runKind, where the child may still be running; after kill() there
  // is nothing left to do. Waiting for the end keeps the child from writing into a folder that is
  // being removed.
  ~Child() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  bool waitFor(const QString& line, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The newline is part of the search, so "done 4" is not found in "done 41" or in a line still
    // arriving. Output is kept from call to call, so a line that arrived during an earlier wait
    // still counts.
    while (!output_.contains(line + QLatin1Char('\n'))) {
      // A child that ends early stops the wait at once instead of using up the whole timeout.
      if (process_.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs) return false;
      process_.waitForReadyRead(50);
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
    }
    return true;
  }

  Trial kill() {
    process_.kill();
    process_.waitForFinished();
    // Lines printed just before the kill may still be in the pipe. Without this last read the save
    // count would be too low and newer content would look wrong.
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    Trial trial;
    trial.started = true;
    trial.output = output_ + QString::fromUtf8(process_.readAllStandardError());
    // Matches whole lines only. Output of "ready", "done 1", "done 2" gives saves = 2, and output
    // without such a line leaves it at 0. Standard error is added to the trial's output but not
    // searched.
    static const QRegularExpression done(QStringLiteral("^done (\\d+)$"), QRegularExpression::MultilineOption);
    auto matches = done.globalMatch(output_);
    while (matches.hasNext()) trial.saves = std::max(trial.saves, matches.next().captured(1).toInt());
    return trial;
  }

  // Gives a failing child up to two seconds to end, so that its last error text is included. It
  // does not kill the child; the destructor does that.
  QString failure() {
    process_.waitForFinished(2000);
    return output_ + QString::fromUtf8(process_.readAllStandardOutput() + process_.readAllStandardError());
  }

 private:
  QProcess process_;
  QString output_;
};

// Checks the files a killed child left, as a restarted program finds them.
class FolderCheck {
 public:
  // Keeps references to the templates, the export reference and the counts, so all three must
  // outlive the check. runKind uses it as a temporary for a single folder.
  FolderCheck(const QString& kind, const Templates& templates, const QByteArray& exportReference, KindCounts& counts)
      : kind_(kind), templates_(templates), exportReference_(exportReference), counts_(counts) {}

  void run(const QDir& files, int saves) {
    saves_ = saves;
    // A snapshot taken before any check changes the folder. Hidden is needed for the lock and
    // partial files, whose names start with a dot, and System for links whose target is gone.
    const QFileInfoList entries =
        files.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The journals first: checking a model plays its journal back.
    bool hotJournal = false;
    bool coldJournal = false;
    for (const QFileInfo& entry : entries) {
      if (!isJournalOfAModel(entry.fileName())) continue;
      // Noted per folder, not per journal: several hot journals after one kill add one to
      // hotJournals.
      if (isHot(entry.absoluteFilePath())) hotJournal = true;
      else coldJournal = true;
    }
    bool partial = false;
    for (const QFileInfo& entry : entries) {
      const QString name = entry.fileName();
      if (isJournalOfAModel(name)) continue;
      // The note of which save a journal belongs to; it goes with the journal.
      if (isSaveMarkOfAModel(name)) continue;
      // The lock a killed editor leaves beside its model; the next editor replaces it.
      if (isLockOfAModel(name)) continue;
      // Tested before the size, so a partial file that is still empty is not reported as an empty
      // file.
      if (isPartialOfAModel(name)) {
        partial = true;
        continue;
      }
      if (entry.isFile() && entry.size() == 0) {
        problem(counts_.emptyFiles, QStringLiteral("empty file ") + name);
        continue;
      }
      if (kind_ == kLinked && name == kModelFile) {
        // The model as it was opened, through its link.
        if (!entry.isSymLink() || entry.symLinkTarget() != files.filePath(kLinkTarget))
          problem(counts_.wrongContent, name + QStringLiteral(" is no longer the link to ") + kLinkTarget);
        else
          checkModel(entry.absoluteFilePath());
      } else if (isModelName(name)) {
        // For the linked kind the target is already checked through the link, so it is accepted
        // here without a second check.
        if (kind_ != kLinked) checkModel(entry.absoluteFilePath());
      } else if (kind_ == kExport && name == kExportFile) {
        if (bytesOf(entry.absoluteFilePath()) != exportReference_)
          problem(counts_.wrongContent, QStringLiteral("incomplete export file"));
      } else {
        problem(counts_.temporaryFiles, QStringLiteral("left behind: ") + name);
      }
    }
    if (hotJournal) ++counts_.hotJournals;
    if (coldJournal) ++counts_.coldJournals;
    // A kill before the first export returned may rightly leave no export file, hence the test on
    // saves.
    if (kind_ == kExport && saves > 0 && !files.exists(kExportFile))
      problem(counts_.wrongContent, QStringLiteral("no export file after a save returned"));
    if (partial) {
      // Netwright removes them when it next opens the model or writes the
      // file again.
      ++counts_.partialFiles;
      // Runs the cleanup for each written file in the snapshot and for its save mark, since either
      // may have been under replacement.
      for (const QFileInfo& entry : entries)
        if (isWrittenFile(entry.fileName())) {
          tes::CompleteFileWriter::removeLeftovers(entry.absoluteFilePath());
          tes::CompleteFileWriter::removeLeftovers(entry.absoluteFilePath() + QStringLiteral("-savemark"));
        }
      // Lists the folder anew, because the snapshot still names the partial files just removed.
      // Only those that survive count as failures.
      for (const QString& name : files.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (isPartialOfAModel(name)) problem(counts_.temporaryFiles, QStringLiteral("stays: ") + name);
    }
  }

 private:
  // Decides which names a kind may leave as models: fresh12.dbf for new models, copy3.dbf for
  // save-as, older2.dbf and its backup older2_old_v7.dbf for upgrades. The journal, save mark,
  // lock and partial tests all build on it, so a new file name in the child has to be added here
  // too.
  bool isModelName(const QString& name) const {
    static const QRegularExpression newModels(QStringLiteral("^(fresh\\d+|again)\\.dbf$"));
    static const QRegularExpression copies(QStringLiteral("^(copy\\d+|again|model)\\.dbf$"));
    static const QRegularExpression older(QStringLiteral("^older\\d+(_old_v\\d+)?\\.dbf$"));
    if (kind_ == kNew) return newModels.match(name).hasMatch();
    if (kind_ == kSaveAs) return copies.match(name).hasMatch();
    if (kind_ == kUpgrade) return older.match(name).hasMatch();
    if (kind_ == kLinked) return name == kLinkTarget;
    return name == kModelFile;
  }

  bool isJournalOfAModel(const QString& name) const {
    // The 8 is the length of "-journal": model.dbf-journal is tested as model.dbf.
    return name.endsWith(QLatin1String("-journal")) && isModelName(name.chopped(8));
  }

  bool isSaveMarkOfAModel(const QString& name) const {
    // The 9 is the length of "-savemark".
    return name.endsWith(QLatin1String("-savemark")) && isModelName(name.chopped(9));
  }

  bool isLockOfAModel(const QString& name) const {
    static const QLatin1String suffix(".netwright-lock");
    // Drops the leading dot and the suffix: .model.dbf.netwright-lock has 25 characters, and 25 -
    // 1 - 15 leaves the 9 of model.dbf.
    return name.startsWith(QLatin1Char('.')) && name.endsWith(suffix) &&
           isModelName(name.mid(1, name.size() - 1 - suffix.size()));
  }

  // The files the kind writes: the models, and the export's text.
  bool isWrittenFile(const QString& name) const {
    return isModelName(name) || (kind_ == kExport && name == kExportFile);
  }

  // ".<name>.partial-XXXXXX", the name of a replacement's new file while it
  // takes the place of the old one.
  bool isPartialOfAModel(const QString& name) const {
    // The captured part is the name being replaced: .model.dbf.partial-a1B2c3 gives model.dbf. A
    // save mark's partial file is accepted as well, but a journal's is not.
    static const QRegularExpression partial(QStringLiteral("^\\.(.+)\\.partial-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = partial.match(name);
    return match.hasMatch() && (isWrittenFile(match.captured(1)) || isSaveMarkOfAModel(match.captured(1)));
  }

  // Goes from the cheapest verdict to the most detailed and stops at the first failure that makes
  // the later steps pointless. checkModelFile has to come first, because the read-only queries
  // after it expect the journal to have been played back.
  void checkModel(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const bool backup = name.contains(QLatin1String("_old_v"));
    const int code = TesDbSqliteModel::checkModelFile(path);
    // A kill during an upgrade may leave a file not yet upgraded, so both versions are accepted
    // for that kind.
    const bool mayBeOlder = kind_ == kUpgrade;
    if (code == TesModelFileCheck::older && !mayBeOlder) {
      problem(counts_.misreadAsOlder, name + QStringLiteral(" read as an old version"));
      return;
    }
    if (code != TesModelFileCheck::current && code != TesModelFileCheck::older) {
      problem(counts_.notAModel, name + QStringLiteral(" refused, check code %1").arg(code));
      return;
    }
    // SQLite names the journal after the real file, so a link is resolved first.
    const QString journal = QFileInfo(path).canonicalFilePath() + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) {
      // SQLite writes a journal's header only when it first changes the
      // file; a journal without one is no write to undo, and SQLite leaves
      // it for the next write to reuse.
      if (isHot(journal)) {
        problem(counts_.notAModel, name + QStringLiteral(" kept a journal to play back after the check"));
        return;
      }
    }
    const auto integrity = readRows(path, QStringLiteral("pragma integrity_check"));
    // A sound file answers with exactly one row, "ok"; a damaged one answers with a list of
    // faults. A query that could not run is refused too.
    if (!integrity || *integrity != QList<QStringList>{{QStringLiteral("ok")}}) {
      problem(counts_.notAModel, name + QStringLiteral(" fails the integrity check"));
      return;
    }
    if (backup) {
      // The backup must still be the old version and equal the template byte for byte, which makes
      // the row checks below needless for it.
      if (code != TesModelFileCheck::older || bytesOf(path) != templates_.olderBytes())
        problem(counts_.wrongContent, name + QStringLiteral(" is no exact copy of the original"));
      return;
    }
    checkContent(path, name);
    // Only a current file goes to the loader; an older one has had its content checked and that is
    // enough.
    if (code == TesModelFileCheck::current) {
      TesModel model;
      if (model.loadFromFile(path) != TesModelFileCheck::current)
        problem(counts_.loadFailures, name + QStringLiteral(" refused by the loader"));
    }
    TesDbSqliteModel().close();
  }

  // Each kind has its own idea of right content: the molecule kinds follow the save number, new
  // models must be empty, and the others must keep the receptor's molecules.
  void checkContent(const QString& path, const QString& name) {
    if (kind_ == kMolecule || kind_ == kLinked) {
      const auto rows =
          readRows(path, QStringLiteral("select orvixId, fullName from mol where shortName = ?"), {kMoleculeName});
      // The last save that returned, or the one under way.
      const QStringList allowed{fullName(saves_), fullName(saves_ + 1)};
      // Exactly one row is required, so a lost molecule and a duplicated one are both reported.
      if (!rows || rows->size() != 1 || !allowed.contains(rows->first().value(1))) {
        problem(counts_.wrongContent, name + QStringLiteral(" holds neither ") + allowed.join(QStringLiteral(" nor ")));
        return;
      }
      const QStringList id{rows->first().value(0)};
      if (countOf(path, QStringLiteral("select count(*) from mcp where molOrvixId = ?"), id) != 1 ||
          countOf(path, QStringLiteral("select count(*) from bst where molOrvixId = ?"), id) != 1)
        problem(counts_.wrongContent, name + QStringLiteral(": the molecule lost its component or site"));
      return;
    }
    if (kind_ == kNew) {
      if (countOf(path, QStringLiteral("select count(*) from mol")) != 0)
        problem(counts_.wrongContent, name + QStringLiteral(" is no new, empty model"));
      return;
    }
    // Missing, extra and changed ids all make the lists differ.
    if (molIds(path) != templates_.receptorMols()) {
      problem(counts_.wrongContent, name + QStringLiteral(" lost molecules"));
      return;
    }
    if (kind_ == kClose) {
      const int icons = countOf(path, QStringLiteral("select count(*) from iconImage"));
      // The icons must be absent or complete. With 7 entities 0 and 21 pass, while 10 means a
      // refresh was cut in two; -1, from a missing table, fails as well.
      if (icons != 0 && icons != templates_.storedIcons())
        problem(counts_.wrongContent, name + QStringLiteral(" holds %1 icons, part of a refresh").arg(icons));
    }
  }

  void problem(int& counter, const QString& text) {
    ++counter;
    if (counts_.problems.size() < kProblemsKept) counts_.problems << QStringLiteral("[%1] %2").arg(kind_, text);
  }

  QString kind_;
  const Templates& templates_;
  const QByteArray& exportReference_;
  KindCounts& counts_;
  int saves_ = 0;
};

// Runs one kind's kills one after another. On a set-up failure it returns early with a message in
// problems, which failures() does not count, so callers must also compare kills with killsPerKind.
KindCounts runKind(const CampaignSettings& settings, const QString& kind, const Templates& templates,
                   RandomSource& random) {
  KindCounts counts;
  QByteArray exportReference;
  // Zero until the first trial has measured it, then kept for the rest of the kind.
  double spanMs = 0;
  const QDir trialDir(settings.workFolder + QLatin1Char('/') + kind);
  for (int k = 0; k < settings.killsPerKind; ++k) {
    // Each trial starts from a clean folder, since fill() cannot copy over files left by the one
    // before.
    QDir(trialDir).removeRecursively();
    const QDir files(trialDir.filePath(QStringLiteral("files")));
    if (!QDir().mkpath(files.path()) || !templates.fill(kind, files)) {
      counts.problems << QStringLiteral("[%1] cannot prepare the files").arg(kind);
      return counts;
    }
    Trial trial;
    {
      // The inner block ends the child's life before the folder is checked, so nothing can still
      // be writing there.
      Child child(settings.childProgram, kind, trialDir);
      if (!child.waitFor(QStringLiteral("ready"), kReadyTimeoutMs)) {
        counts.problems << QStringLiteral("[%1] the child did not start: %2").arg(kind, child.failure().left(400));
        return counts;
      }
      QElapsedTimer timer;
      timer.start();
      if (spanMs == 0) {
        // The first kill comes after a few saves; their time sets the span
        // over which the later kills are spread (about three saves).
        if (!child.waitFor(QStringLiteral("done %1").arg(kCalibrationSaves), kReadyTimeoutMs)) {
          counts.problems << QStringLiteral("[%1] the child stopped saving: %2").arg(kind, child.failure().left(400));
          return counts;
        }
        // Four saves in 200 ms give 3 * 200 / 4 = 150 ms. The floor of 20 ms covers very quick
        // saves and also keeps the span from staying 0, which would repeat the calibration.
        spanMs = std::max(20.0, 3.0 * timer.elapsed() / kCalibrationSaves);
      } else {
        // The span is in milliseconds and usleep takes microseconds: a draw of 0.4 with a span of
        // 150 waits 60000 µs, or 60 ms.
        QThread::usleep(static_cast<unsigned long>(random.uniform() * spanMs * 1000.0));
      }
      trial = child.kill();
    }
    // The first trial's export, made after at least four returned saves, becomes the reference
    // that later exports must equal byte for byte.
    if (kind == kExport && exportReference.isEmpty()) exportReference = bytesOf(files.filePath(kExportFile));
    ++counts.kills;
    counts.savesBeforeKills += trial.saves;
    FolderCheck(kind, templates, exportReference, counts).run(files, trial.saves);
  }
  QDir(trialDir).removeRecursively();
  return counts;
}

}  // namespace

QMap<QString, KindCounts> runCampaign(const CampaignSettings& settings) {
  QMap<QString, KindCounts> counts;
  // Deletes the whole work folder with everything in it, so a caller must not point it at a folder
  // that holds anything else.
  QDir(settings.workFolder).removeRecursively();
  Templates templates(settings.workFolder + QStringLiteral("/templates"));
  if (!templates.make()) {
    // Reported under a key of its own with no kills, and the requested kinds are then absent from
    // the result.
    counts[QStringLiteral("templates")].problems << QStringLiteral("cannot make the template files");
    return counts;
  }
  // One generator serves all kinds in turn, so the draws a kind gets depend on the kinds and kill
  // counts before it. The delays still vary between runs, because each is scaled by a measured
  // span.
  RandomSource random(settings.seed);
  for (const QString& kind : settings.kinds) counts[kind] = runKind(settings, kind, templates, random);
  return counts;
}

QString countsTable(const QMap<QString, KindCounts>& counts) {
  QStringList lines;
  // A negative width aligns left. The widths here must match those of the rows below, or the
  // columns drift apart.
  lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
               .arg(QStringLiteral("kind"), -9)
               .arg(QStringLiteral("kills"), 6)
               .arg(QStringLiteral("saves"), 6)
               .arg(QStringLiteral("hot"), 5)
               .arg(QStringLiteral("cold"), 5)
               .arg(QStringLiteral("partial"), 8)
               .arg(QStringLiteral("empty"), 6)
               .arg(QStringLiteral("temp"), 5)
               .arg(QStringLiteral("older"), 6)
               .arg(QStringLiteral("refused"), 8)
               .arg(QStringLiteral("content"), 8)
               .arg(QStringLiteral("load"), 5);
  // Rows come in the map's key order, not in the order the kinds were requested.
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    const KindCounts& c = it.value();
    lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
                 .arg(it.key(), -9)
                 .arg(c.kills, 6)
                 .arg(c.savesBeforeKills, 6)
                 .arg(c.hotJournals, 5)
                 .arg(c.coldJournals, 5)
                 .arg(c.partialFiles, 8)
                 .arg(c.emptyFiles, 6)
                 .arg(c.temporaryFiles, 5)
                 .arg(c.misreadAsOlder, 6)
                 .arg(c.notAModel, 8)
                 .arg(c.wrongContent, 8)
                 .arg(c.loadFailures, 5);
    for (const QString& problem : c.problems) lines << QStringLiteral("  ") + problem;
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace tes::test::savekill
