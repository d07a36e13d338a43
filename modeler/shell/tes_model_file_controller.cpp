#include "modeler/shell/tes_model_file_controller.h"

#include "common/diagnostics.h"
#include "common/own_file_names.h"
#include "common/prompter.h"
#include "modeldb/db/database_path_limit.h"
#include "modeldb/db/model_file_journal.h"
#include "modeldb/db/model_file_refusal.h"
#include "modeldb/db/model_file_writer.h"
#include "modeldb/db/storage_refusal.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeldb/share/lock_on_model_file.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/model_values_notice.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/set_aside_notice.h"
#include "modeler/browser/tes_page_calls.h"
#include "modeler/browser/tes_widget.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_model_file_access.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/shell/tes_stored_icons.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStringList>

#include <functional>
#include <optional>

#include <cerrno>

using tes::Prompter;

namespace {

const QString& notAModelText() {
  static const QString text = QStringLiteral(
      "The file is not a Tessura model file, or not compatible with the current version of the modeler.");
  return text;
}

const QString& cannotOpenText() {
  static const QString text = QStringLiteral("The model file cannot be opened.");
  return text;
}

QString openPath() { return Tes::dbModel ? Tes::dbModel->getProperty(TesDbProperty::dbFile) : QString(); }

bool isOpenFile(const QString& path) {
  const QString open = openPath();
  return !open.isEmpty() && QFileInfo(open) == QFileInfo(path);
}

// The open file, or the same file under another name (a hard link to it).
bool isOpenFileUnderAnyName(const QString& path) {
  if (isOpenFile(path)) return true;
  const QString open = openPath();
  const std::optional<tes::lock::FileIdentity> file = tes::lock::identityOf(path);
  return !open.isEmpty() && file && file == tes::lock::identityOf(open);
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

Prompter::Message yesNoQuestion(const QString& text, const QStringList& informativeLines, int defaultButton) {
  Prompter::Message question;
  question.icon = Prompter::Icon::Question;
  question.text = text;
  question.informativeText = informativeLines.join(QLatin1Char('\n'));
  question.plainText = true;
  question.buttons = Prompter::Yes | Prompter::No;
  question.defaultButton = defaultButton;
  return question;
}

void warn(const QString& text, const QString& informativeText = QString()) {
  Prompter::Message message;
  message.icon = Prompter::Icon::Warning;
  message.text = text;
  message.informativeText = informativeText;
  message.plainText = true;
  Prompter::current().ask(message);
}

// A model is written only where it can be opened again: a path longer than
// SQLite opens is refused before anything is written. `what` leads the text.
bool refusedForItsLength(const QString& what, const QString& path) {
  const QString problem = tes::db::databasePathProblem(path);
  if (problem.isEmpty()) return false;
  warn(what + quoted(path) + QStringLiteral(": ") + problem + QLatin1Char('.'),
       QStringLiteral("Choose a folder whose path is shorter."));
  return true;
}

void warnIfReadOnly(const QString& path) {
  const QString problem = modelFileWriteProblem(path);
  if (problem.isEmpty()) return;
  warn(QStringLiteral("The model to open is readonly."),
       problem + QStringLiteral(" You can look at the model; to change it, first save it with Save As into a folder "
                                "you may write to."));
}

// Copies a model file; the target shows only a complete copy, and the lock
// on it is taken (by mayTakePath) once the copy waits for its name. A write
// the file system refused leaves its error number in errorNumber. A target
// whose name the program made itself (Links::refuse) is never a link.
bool copyModelFile(const QString& from, const QString& to, const std::function<bool()>& mayTakePath = {},
                   int* errorNumber = nullptr,
                   tes::CompleteFileWriter::Links links = tes::CompleteFileWriter::Links::follow) {
  tes::db::ModelFileWriter copy(to, links);
  const auto failed = [&] {
    if (errorNumber) *errorNumber = copy.errorNumber();
    return false;
  };
  if (!copy.open() || !copy.writeCopyOf(from)) return failed();
  if (mayTakePath && !mayTakePath()) return false;
  return copy.commit() || failed();
}

// ": <cause>" for a write the file system refused; empty without a cause.
QString refusalSuffix(int errorNumber) {
  const QString refusal = tes::writeRefusalText(errorNumber);
  return refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal;
}

// The file of the open model has gone from its path: writes to it fail
// (SQLite refuses to write a file that was moved or deleted while open).
bool openFileHasVanished() {
  return Tes::dbModel && !openPath().isEmpty() && tes::db::fileHasMoved(Tes::dbModel->connection());
}

// The summary opened by Open shows every group expanded. The page is
// reached through its slot's name, as the form's buttons reach it.
void expandSummary(TesWidget* page) { tes::callPage(page, tes::pageCalls::summaryShowAll); }

}  // namespace

TesModelFileController::TesModelFileController(TesMainWindow& window) : window_(window) {}

QString TesModelFileController::oldVersionCopyName(const QString& path) {
  const bool dbf = path.endsWith(QLatin1String(".dbf"));
  const QString base = dbf ? path.left(path.size() - 4) : path;
  const QString ending = dbf ? QStringLiteral(".dbf") : QString();
  for (int n = 1;; ++n) {
    const QString candidate = base + QStringLiteral("_old_v") + QString::number(n) + ending;
    // A link (even one to nothing) takes the name too: the copy is never
    // written where a link points.
    if (tes::whatNameHolds(candidate) == tes::NameHolds::nothing) return candidate;
  }
}

QString TesModelFileController::withModelExtension(const QString& name) {
  return name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".dbf");
}

bool TesModelFileController::confirmReplace(const QString& path) {
  Prompter::Message question = yesNoQuestion(
      quoted(QFileInfo(path).fileName()) + QStringLiteral(" already exists.\nDo you want to replace it?"), {},
      Prompter::No);
  question.icon = Prompter::Icon::Warning;
  return Prompter::current().ask(question) == Prompter::Yes;
}

// ---------------------------------------------------------------- new

void TesModelFileController::newModel() {
  const QString open = openPath();
  const bool modelOpen = !open.isEmpty();
  if (modelOpen) {
    const Prompter::Message question = yesNoQuestion(
        QStringLiteral("A current model is found"),
        {QStringLiteral("The current model file under editing:"), quoted(QFileInfo(open).absoluteFilePath()),
         QStringLiteral("\n"), QStringLiteral("Do you want to save the current model and then create a new model?\n")},
        Prompter::Yes);
    if (Prompter::current().ask(question) != Prompter::Yes) return;
  }

  Prompter::FileRequest request;
  request.caption = QStringLiteral("New Model File");
  request.directory = window_.defaultModelDirectory().path();
  request.filter = QStringLiteral("Sqlites (*.dbf)");
  request.parent = &window_;
  // The extension is added below; the question about replacing a file is
  // asked for the completed name.
  request.confirmOverwrite = false;
  const QString chosen = Prompter::current().saveFileName(request);
  if (chosen.isEmpty()) return;
  const QString path = QFileInfo(withModelExtension(chosen)).absoluteFilePath();
  if (refusedForItsLength(QStringLiteral("The new model cannot be created at "), path)) return;
  if (QFileInfo::exists(path) && !confirmReplace(path)) return;

  // The open model is saved now and left only once the new one stands at
  // its path: a model that cannot be made (a full disk, a size limit, a
  // folder without permission) leaves the open one open.
  const bool vanished = modelOpen && openFileHasVanished();
  if (modelOpen && !vanished && !saveBeforeLeaving()) return;
  tes::set_aside::tell(path, tes::db::ModelFileWriter::setAsideWhatIsInTheWay(path));

  auto cannotCreate = [&](int errorNumber) {
    Prompter::Message message;
    message.icon = Prompter::Icon::Information;
    // Without a cause of its own the folder's permission is the likely one.
    const QString refusal = tes::writeRefusalText(errorNumber);
    if (refusal.isEmpty() || errorNumber == EACCES || errorNumber == EPERM)
      message.text = QStringLiteral("You may not have permission to create a file at the specified location.");
    else
      message.text = QStringLiteral("The new model could not be created at ") + quoted(path) + QStringLiteral(": ") +
                     refusal + QLatin1Char('.');
    if (modelOpen) message.text += QStringLiteral(" The current model stays open.");
    message.informativeText = QStringLiteral("Try to change a directory for the new model file");
    Prompter::current().ask(message);
  };

  // The new model is complete before it takes the path, and the lock on the
  // path is taken only then: nothing (not even an empty file) stands at the
  // path before the model does, and a file another editor has open is never
  // replaced. The open model's own file is replaced under the lock it holds.
  const bool replacesOpenFile = isOpenFile(path);
  bool lockTaken = false;
  bool lockRefused = false;
  int errorNumber = 0;
  const bool created = tes::db::writeNewDatabaseFile(
      path, TesDbSqlite::getSchemaPath(Tes::dbModel->getDbType()),
      [&] {
        if (replacesOpenFile) return true;
        lockTaken = TesShare::getLockOrWarn(path);
        lockRefused = !lockTaken;
        return lockTaken;
      },
      &errorNumber);
  if (!created) {
    if (lockTaken) TesShare::releaseLock(path);
    if (!lockRefused) cannotCreate(errorNumber);
    return;
  }
  if (modelOpen) {
    if (vanished) tellVanishedFile();
    refreshStoredIcons();
    leaveOpenModel(!replacesOpenFile);
  }
  TesShare::keepLockOnReplacedFile(path);
  window_.openModelFile(path);
  window_.showModelSummary();
}

// ---------------------------------------------------------------- open

void TesModelFileController::openModel() {
  Prompter::FileRequest request;
  request.caption = QStringLiteral("Open File");
  request.directory = window_.lastModelPath();
  request.filter = QStringLiteral("Sqlites (*.dbf);;All(*)");
  request.parent = &window_;
  const QString chosen = Prompter::current().openFileName(request);
  if (chosen.isEmpty()) return;
  openChecked(chosen, OpenVia::Dialog);
}

void TesModelFileController::openRecentModel(const QString& path) { openChecked(path, OpenVia::RecentList); }

bool TesModelFileController::askToLeaveOpenModel(const QString& path, OpenVia via) {
  const QString open = QFileInfo(openPath()).absoluteFilePath();
  Prompter::Message question;
  if (via == OpenVia::Dialog) {
    question = yesNoQuestion(
        QStringLiteral("A current model is found"),
        {QStringLiteral("The current model file under editing:"), quoted(open), QStringLiteral("\n"),
         QStringLiteral("The selected model to open:"), quoted(path), QStringLiteral("\n"),
         QStringLiteral("Do you want to save the current model and then open the selected model?\n")},
        Prompter::Yes);
  } else {
    question = yesNoQuestion(
        QString(),
        {QStringLiteral("Do you want to save the current model and then open the recent model?\n"),
         QStringLiteral("The current model file under editing:"), QStringLiteral("\t") + quoted(open) + QLatin1Char('\n'),
         QStringLiteral("\n"), QStringLiteral("The recent model file to open:"),
         QStringLiteral("\t") + quoted(path) + QLatin1Char('\n')},
        Prompter::Yes);
  }
  return Prompter::current().ask(question) == Prompter::Yes;
}

bool TesModelFileController::backUpAndUpgrade(const QString& path, const QString& copyName) {
  if (!copyModelFile(path, copyName, {}, nullptr, tes::CompleteFileWriter::Links::refuse)) {
    warn(QStringLiteral("The original copy could not be written, so the file has not been upgraded."),
         quoted(copyName));
    return false;
  }
  if (!TesDbSqliteModel::upgradeModelFile(path)) {
    tes::diag::line(QStringLiteral("Error found in upgrade file ") + path + QStringLiteral(" in TesMainWindow"));
    warn(QStringLiteral("The file could not be upgraded and has not been opened."), quoted(path));
    return false;
  }
  return true;
}

void TesModelFileController::openChecked(const QString& chosenPath, OpenVia via) {
  const QString path = QFileInfo(chosenPath).absoluteFilePath();
  if (via == OpenVia::RecentList && !QFileInfo::exists(path)) {
    warn(QStringLiteral("The file does not exist."));
    window_.updateRecentFileActions();
    return;
  }
  // Opening the file that is open already changes nothing, silently.
  if (isOpenFileUnderAnyName(path)) return;

  // Nothing is rolled back, copied, upgraded or closed before the file is
  // ours. The check rolls back a file whose write was interrupted, so for
  // such a file the lock comes first.
  bool locked = false;
  bool opened = false;
  struct ReleaseUnlessOpened {
    const QString& path;
    const bool& locked;
    const bool& opened;
    ~ReleaseUnlessOpened() {
      if (locked && !opened) TesShare::releaseLock(path);
    }
  } release{path, locked, opened};
  if (TesDbSqliteModel::hasRollbackJournal(path)) {
    if (!TesShare::getLockOrWarn(path)) return;
    locked = true;
  }

  tes::db::JournalSettlement settlement;
  const int check =
      TesDbSqliteModel::checkModelFile(path, TesDbSqliteModel::UnfitJournalPolicy::setAside, &settlement);
  // Nothing of the file could be read: it may well be a model, and stays in the recent list.
  if (check == TesModelFileCheck::pathTooLong) {
    warn(cannotOpenText(), QStringLiteral("The file %1 %2").arg(quoted(path), tes::db::notAModelReason(check, path)));
    return;
  }
  if (check == TesModelFileCheck::interruptedReadOnly) {
    // A model all the same: it stays in the recent list.
    warn(TesDbSqliteModel::interruptedReadOnlyText(), quoted(path));
    return;
  }
  if (check == TesModelFileCheck::interruptedCannotComplete) {
    warn(TesDbSqliteModel::interruptedCannotCompleteText(settlement.reason), quoted(path));
    return;
  }
  if (check == TesModelFileCheck::damagedBesideJournal) {
    warn(TesDbSqliteModel::damagedBesideJournalText(settlement.journal), quoted(path));
    return;
  }
  // Both stay listed: the journal may yet restore the file, or be kept for a report.
  if (check == TesModelFileCheck::journalUnreadable) {
    warn(TesDbSqliteModel::unreadableJournalText(settlement.journal, settlement.reason), quoted(path));
    return;
  }
  if (check == TesModelFileCheck::journalIncomplete) {
    warn(TesDbSqliteModel::incompleteJournalText(settlement.journal), quoted(path));
    return;
  }
  // The model opens as the file stands, read-only.
  if (check == TesModelFileCheck::journalInTheWay)
    warn(TesDbSqliteModel::journalInTheWayText(settlement.journal, settlement.reason), quoted(path));
  // The file is what it was before; what became of the journal is told
  // before anything is said about the file.
  if (settlement.outcome == tes::db::JournalSettlement::Outcome::setAside) {
    // An entry that is no plain file was never a journal: it is named as what it is.
    if (settlement.what.isEmpty())
      warn(TesDbSqliteModel::journalSetAsideText(settlement.setAsideAs), quoted(path));
    else
      tes::set_aside::tell(path, {{settlement.journal, settlement.setAsideAs, settlement.what}});
  }
  if (check != TesModelFileCheck::current && check != TesModelFileCheck::older &&
      check != TesModelFileCheck::journalInTheWay) {
    warn(notAModelText(),
         QStringLiteral("The file %1 %2").arg(quoted(path), tes::db::notAModelReason(check, path)));
    if (via == OpenVia::RecentList) window_.dropRecentFile(path);
    return;
  }
  const bool upgrade = check == TesModelFileCheck::older;
  const QString copyName = upgrade ? oldVersionCopyName(path) : QString();
  if (upgrade) {
    const Prompter::Message question = yesNoQuestion(
        QStringLiteral("The file is in an old version format. The modeler may try to upgrade it and keep the original "
                       "copy as \"") +
            copyName + QStringLiteral("\". \n\nDo you like to upgrade and open the upgraded model file?"),
        {}, Prompter::Yes);
    if (Prompter::current().ask(question) != Prompter::Yes) return;
  }
  const bool modelOpen = !openPath().isEmpty();
  if (modelOpen && !askToLeaveOpenModel(path, via)) return;

  if (!locked) {
    if (!TesShare::getLockOrWarn(path)) return;
    locked = true;
  }
  // What a save killed while it replaced this file left beside it.
  tes::db::ModelFileWriter::removeLeftovers(path);
  tes::set_aside::tell(path, tes::db::ModelFileWriter::setAsideWhatIsInTheWay(path));

  if (upgrade && !backUpAndUpgrade(path, copyName)) return;
  if (modelOpen && !closeCurrentModel(true)) {
    window_.updateWindowTitle();
    return;
  }
  // A rollback of a killed save replaced the file with its restored copy.
  TesShare::keepLockOnReplacedFile(path);
  window_.openModelFile(path);
  opened = true;
  TesWidget* summary = window_.showPage(ModelSummaryPage);
  if (via == OpenVia::Dialog) expandSummary(summary);
  warnIfReadOnly(path);
  // The values a simulation of the model would refuse, and those only this
  // program reads, are named now: a row whose owner is missing belongs to
  // no page.
  if (Tes::dbModel) tes::ModelValuesNotice::tellOnOpening(*Tes::dbModel, path, &window_);
}

// ---------------------------------------------------------------- save

TesModelFileController::SaveOutcome TesModelFileController::savePages() {
  SaveOutcome outcome;
  const QMap<int, TesWidget*>& pages = window_.allPages();
  if (pages.isEmpty()) return outcome;
  // A refusal of the storage is told with the pages it stopped.
  if (Tes::dbModel) tes::db::forgetStorageRefusal(Tes::dbModel->connection());
  const QList<int> keys = pages.keys();

  QProgressDialog progress(QStringLiteral("Save Model..."), QStringLiteral("Abort Save"), 0, keys.size(), &window_);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumWidth(100);
  progress.setMinimumDuration(0);
  for (int i = 0; i < keys.size(); ++i) {
    progress.setValue(i);
    TesWidget* page = pages.value(keys.at(i));
    if (progress.wasCanceled()) {
      for (int j = i; j < keys.size(); ++j)
        if (pages.value(keys.at(j))->isContentChanged()) outcome.skipped << keys.at(j);
      break;
    }
    // A page that refuses says nothing in a silent save; it is named below,
    // with the reason it noted.
    if (!page->isContentChanged()) continue;
    tes::page_save::takeRefusal();
    if (page->saveData(true)) continue;
    outcome.failed << keys.at(i);
    const QString reason = tes::page_save::takeRefusal();
    if (!reason.isEmpty()) outcome.reasons.insert(keys.at(i), reason);
  }
  progress.setValue(keys.size());
  progress.close();
  // The pages' writes are over: what they moved aside is told once.
  tes::set_aside::tellForOpenModel();
  return outcome;
}

QString TesModelFileController::saveOutcomeText(const SaveOutcome& outcome) const {
  auto names = [](const QList<int>& keys) {
    QStringList result;
    for (int key : keys) result << TesDefaultPageFactory::pageName(key);
    return result.join(QStringLiteral(", "));
  };
  QStringList lines;
  if (!outcome.failed.isEmpty()) lines << QStringLiteral("Could not be saved: ") + names(outcome.failed) + QLatin1Char('.');
  for (int key : outcome.failed)
    if (outcome.reasons.contains(key))
      lines << TesDefaultPageFactory::pageName(key) + QStringLiteral(": ") + outcome.reasons.value(key);
  if (!outcome.skipped.isEmpty())
    lines << QStringLiteral("Not saved, the save was aborted: ") + names(outcome.skipped) + QLatin1Char('.');
  // The pages save silently: the reason they share is told here, once.
  const QString problem = modelFileWriteProblem(openPath());
  if (!outcome.failed.isEmpty() && !problem.isEmpty())
    lines << QStringLiteral("\nThe current model is readonly. ") + problem;
  const QString refusal = tes::page_save::openModelRefusal();
  if (!outcome.failed.isEmpty() && problem.isEmpty() && !refusal.isEmpty())
    lines << QStringLiteral("\nThe model file could not be written: ") + refusal + QLatin1Char('.');
  return lines.join(QLatin1Char('\n'));
}

void TesModelFileController::saveModel() {
  const SaveOutcome outcome = savePages();
  if (!outcome.complete()) warn(QStringLiteral("Not all changes were saved."), saveOutcomeText(outcome));
}

bool TesModelFileController::saveBeforeLeaving() {
  const SaveOutcome outcome = savePages();
  if (outcome.complete()) return true;
  Prompter::Message question =
      yesNoQuestion(QStringLiteral("Not all changes were saved."),
                    {saveOutcomeText(outcome), QStringLiteral("\nClose the model and discard these changes?")},
                    Prompter::No);
  question.icon = Prompter::Icon::Warning;
  return Prompter::current().ask(question) == Prompter::Yes;
}

// ---------------------------------------------------------------- save as

void TesModelFileController::saveModelAs() {
  const QString current = openPath();
  if (current.isEmpty() || !QFileInfo::exists(current)) return;
  const QString currentPath = QFileInfo(current).absoluteFilePath();

  Prompter::FileRequest request;
  request.caption = QStringLiteral("Save As ...");
  request.directory = currentPath;
  request.filter = QStringLiteral("Sqlite (*.dbf);; All(*)");
  request.parent = &window_;
  request.confirmOverwrite = false;
  const QString chosen = Prompter::current().saveFileName(request);
  if (chosen.isEmpty()) return;
  const QString target = QFileInfo(withModelExtension(chosen)).absoluteFilePath();
  if (isOpenFileUnderAnyName(target)) {
    saveModel();
    return;
  }
  if (refusedForItsLength(QStringLiteral("The model cannot be saved as "), target)) return;
  if (QFileInfo::exists(target) && !confirmReplace(target)) return;

  auto copyFailed = [&target](int errorNumber) {
    tes::diag::line(QStringLiteral("Error in copying data file in the method TesMainWindow::modelSaveAs()"));
    warn(QStringLiteral("The model could not be copied to ") + quoted(target) + refusalSuffix(errorNumber) +
         QStringLiteral(". The current model stays open."));
  };
  const SaveOutcome outcome = savePages();
  if (!outcome.complete()) {
    warn(QStringLiteral("Not all changes were saved, so the model has not been copied."), saveOutcomeText(outcome));
    return;
  }
  tes::set_aside::tell(target, tes::db::ModelFileWriter::setAsideWhatIsInTheWay(target));
  Tes::dbModel->close();
  // The open model keeps its lock until the copy holds one.
  bool lockAsked = false;
  bool lockTaken = false;
  int errorNumber = 0;
  const bool copied = copyModelFile(
      currentPath, target,
      [&] {
        lockAsked = true;
        lockTaken = TesShare::getLockOrWarn(target);
        return lockTaken;
      },
      &errorNumber);
  if (!copied) {
    // A refused lock has been told; any other failure is told here.
    if (lockTaken) TesShare::releaseLock(target);
    if (!lockAsked || lockTaken) copyFailed(errorNumber);
    window_.openModelFile(currentPath);
    return;
  }
  TesShare::releaseLock(currentPath);
  TesShare::keepLockOnReplacedFile(target);
  window_.openModelFile(target);
}

// ---------------------------------------------------------------- close

void TesModelFileController::refreshStoredIcons() {
  TesDbSqliteModel* db = Tes::dbModel;
  if (!db || !db->isOpen()) return;
  // A model that cannot be written keeps the icons it has (every write of
  // the refresh would fail), quietly: the user was told at the open that it
  // is read-only. A file gone from its path has been told.
  if (openFileHasVanished()) return;
  if (modelFileWriteProblem(db->getProperty(TesDbProperty::dbFile)).isEmpty()) refreshAllIcons(db);
}

bool TesModelFileController::openFileVanished() const { return openFileHasVanished(); }

void TesModelFileController::tellVanishedFile() {
  Prompter::Message message;
  message.icon = Prompter::Icon::Warning;
  message.text = QStringLiteral("The model file is no longer at ") + quoted(openPath()) + QLatin1Char('.');
  // Not every page tracks its changes (the summary's texts in edit mode), so
  // the loss is named whether or not a page says it has some.
  message.informativeText =
      QStringLiteral("It was moved or deleted while it was open, so unsaved changes could not be written.");
  message.plainText = true;
  Prompter::current().ask(message);
}

bool TesModelFileController::closeCurrentModel(bool save) {
  TesDbSqliteModel* db = Tes::dbModel;
  if (!db) return true;
  if (db->isOpen() && openFileHasVanished()) {
    // Nothing can be written any more: no icons, no saves; the user is told once.
    tes::diag::line(QStringLiteral("The stored icons were not refreshed: the model file is no longer at its path."));
    tellVanishedFile();
    leaveOpenModel(true);
    return true;
  }
  refreshStoredIcons();
  if (save && !saveBeforeLeaving()) return false;
  leaveOpenModel(true);
  return true;
}

void TesModelFileController::leaveOpenModel(bool releaseLock) {
  TesDbSqliteModel* db = Tes::dbModel;
  for (TesWidget* page : window_.allPages()) page->clear();
  const QString path = db->getProperty(TesDbProperty::dbFile);
  if (releaseLock && !path.isEmpty()) TesShare::releaseLock(path);
  db->setProperty(TesDbProperty::dbFile, QString());
  db->close();
  window_.showHome();
  window_.clearHistory();
  window_.setModelActionsEnabled(false);
  Tes::clearIconCache();
  TesDrawingProblems::forget();
}
