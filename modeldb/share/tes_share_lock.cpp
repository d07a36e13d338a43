#include "modeldb/share/tes_share.h"

#include "common/complete_file_writer.h"
#include "common/diagnostics.h"
#include "common/environment_table.h"
#include "common/own_file_names.h"
#include "common/prompter.h"
#include "modeldb/share/lock_beside_model.h"
#include "modeldb/share/lock_editor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using tes::lock::BesideOutcome;
using tes::lock::Editor;

namespace {

// The list is read and rewritten as a whole; this guard keeps two editors
// from doing so at the same moment.
constexpr int kGuardTimeoutMs = 5000;

QString applicationName() {
  return QCoreApplication::applicationName().isEmpty() ? QStringLiteral("netwright")
                                                       : QCoreApplication::applicationName();
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The temporary folder the environment names (TMPDIR, or /tmp), and what
// keeps it from holding the list, in words that follow its name ("does not
// exist"); empty when it can. One that does not exist is never made: the
// list has no place then, and the user is told which folder it is.
struct TemporaryFolder {
  QString path;
  QString problem;
};
TemporaryFolder temporaryFolder() {
  QString named = QFile::decodeName(QByteArray::fromStdString(tes::environmentText("TMPDIR").value_or("")));
  if (named.isEmpty()) named = QStringLiteral("/tmp");
  named = QDir::cleanPath(QFileInfo(named).absoluteFilePath());
  struct stat status {};
  if (::stat(QFile::encodeName(named).constData(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {named, QStringLiteral("does not exist")};
    QString reason = QString::fromLocal8Bit(std::strerror(errno));
    if (!reason.isEmpty()) reason[0] = reason.at(0).toLower();
    return {named, QStringLiteral("cannot be reached: ") + reason};
  }
  if (!S_ISDIR(status.st_mode)) return {named, QStringLiteral("is no folder")};
  const QString qt = QDir::tempPath();
  return {qt.isEmpty() ? named : qt, QString()};
}

QString lockFolderPath() {
  return temporaryFolder().path + QLatin1Char('/') + applicationName() + QLatin1Char('-') +
         QString::number(::getuid());
}

// The folder is the user's own: created private, and refused when another
// user owns it (someone could otherwise plant or read the list). Only the
// folder itself is made, never the temporary folder around it.
bool ensurePrivateFolder(const QString& folder) {
  QFileInfo info(folder);
  if (!info.exists() && !info.isSymLink()) {
    if (!QDir().mkdir(folder)) return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    info.refresh();
  }
  return info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid();
}

// One form for every way of naming a file: the resolved path when the file
// exists, otherwise the cleaned absolute path (its folder resolved where it
// exists, so that the lock beside it is the one other names of it find).
QString comparablePath(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

// The entries this program wrote, by the absolute form of the name it was
// given. Once the file is moved or deleted its name no longer resolves, so
// the entry to release is the one recorded when the lock was taken.
QHash<QString, QString>& recordedEntries() {
  static QHash<QString, QString> entries;
  return entries;
}

// The box the last getLock asks getLockOrWarn to show: a refusal, or the
// news that the lock of an editor that ended was replaced.
std::optional<tes::Prompter::Message>& lastBox() {
  static std::optional<tes::Prompter::Message> box;
  return box;
}

QString givenPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

QString guardPath(const QString& lockFile) { return lockFile + QStringLiteral(".guard"); }

// The list and its guard are the program's own only as plain files: a link
// under either name would make the list's reads and rewrites, or the
// guard's, land on another file. Such an entry is never used, only named.
QStringList lockNamesInTheWay() {
  QStringList inTheWay;
  const QString lockFile = TesShare::getLockFilePath();
  for (const QString& name : {lockFile, guardPath(lockFile)})
    if (tes::whatNameHolds(name) == tes::NameHolds::somethingElse) inTheWay << name;
  return inTheWay;
}

// What stands under the folder's name when it is no private folder of this
// user's (a link to another folder, a folder owned by another user, a
// file, ...), with what the user may do about it; empty when it is one or
// nothing is there yet.
struct FolderInTheWay {
  QString what;
  QString remedy;
};
FolderInTheWay lockFolderInTheWay() {
  const QString folder = lockFolderPath();
  struct stat status {};
  if (::lstat(QFile::encodeName(folder).constData(), &status) != 0) return {};
  if (S_ISDIR(status.st_mode)) {
    if (status.st_uid == ::getuid()) return {};
    return {QStringLiteral("a folder owned by another user"),
            QStringLiteral("Ask its owner or an administrator to move ") + quoted(folder) +
                QStringLiteral(" away, then try again.")};
  }
  // Renaming the link moves the link alone; whatever it points to stays,
  // and is named as what it is.
  if (S_ISLNK(status.st_mode)) {
    struct stat target {};
    const bool resolves = ::stat(QFile::encodeName(folder).constData(), &target) == 0;
    const QString pointee = resolves && S_ISDIR(target.st_mode)   ? QStringLiteral("the folder it points to")
                            : resolves && S_ISREG(target.st_mode) ? QStringLiteral("the file it points to")
                                                                  : QStringLiteral("what it points to");
    return {tes::entryDescription(folder), QStringLiteral("Rename the link ") + quoted(folder) +
                                               QStringLiteral(" itself (not ") + pointee +
                                               QStringLiteral("), then try again.")};
  }
  const QString what = S_ISREG(status.st_mode) ? QStringLiteral("a file") : tes::entryDescription(folder);
  return {what, QStringLiteral("Move ") + quoted(folder) + QStringLiteral(" out of the way, then try again.")};
}

// One line of the list: the model file's path, then, tab-separated, the
// fields naming the editor that holds it (lock_editor.h). A line of an
// earlier version names the path alone, or its holder by process, start
// and boot without the machine.
struct ListedFile {
  QString path;
  std::optional<Editor> holder;
};

ListedFile listedFile(const QString& line) {
  // A path may itself hold tabs: the holder is the fields at the end.
  QStringList fields = line.split(QLatin1Char('\t'));
  QStringList holderFields;
  while (fields.size() > 1 && Editor::isField(fields.last())) holderFields.prepend(fields.takeLast());
  if (!holderFields.isEmpty()) return {fields.join(QLatin1Char('\t')), Editor::fromFields(holderFields)};
  if (fields.size() < 4) return {line, std::nullopt};
  const QString boot = fields.takeLast(), start = fields.takeLast(), pid = fields.takeLast();
  const std::optional<Editor> earlier = Editor::fromEarlierFields(pid, start, boot);
  if (!earlier) return {line, std::nullopt};
  return {fields.join(QLatin1Char('\t')), earlier};
}

// The line this program writes for a file; the path alone where it cannot
// tell its own start (no /proc), as an earlier version wrote it.
QString lineOfThisProcess(const QString& path) {
  const Editor self = Editor::thisProcess();
  if (self.start.isEmpty()) return path;
  return (QStringList{path} + self.fields()).join(QLatin1Char('\t'));
}

enum class ReadOutcome { Missing, Unreadable, Read };

ReadOutcome readEntries(const QString& lockFile, QStringList& entries) {
  if (tes::whatNameHolds(lockFile) == tes::NameHolds::nothing) return ReadOutcome::Missing;
  constexpr qint64 kLargestList = 16 * 1024 * 1024;
  const std::optional<QByteArray> text = tes::readPlainFile(lockFile, kLargestList);
  if (!text) return ReadOutcome::Unreadable;
  for (const QString& line : QString::fromUtf8(*text).split(QLatin1Char('\n'))) {
    const QString entry = line.trimmed();
    if (!entry.isEmpty()) entries << entry;
  }
  return ReadOutcome::Read;
}

// Replaces the list in one step, so a reader never sees half of it.
bool writeEntries(const QString& lockFile, const QStringList& entries) {
  tes::CompleteFileWriter file(lockFile, tes::CompleteFileWriter::Links::refuse);
  return file.open() && file.write(entries.join(QLatin1Char('\n')).toUtf8()) && file.commit();
}

// ------------------------------------------------------------------ boxes

tes::Prompter::Message box(tes::Prompter::Icon icon, const QString& text) {
  tes::Prompter::Message message;
  message.icon = icon;
  message.text = text;
  // Paths, host and user names are shown as they are, never read as markup.
  message.plainText = true;
  message.buttons = tes::Prompter::Ok;
  message.defaultButton = tes::Prompter::Ok;
  return message;
}

QString lockFileLine(const QString& lockFile) { return QStringLiteral("Lock file:    ") + quoted(lockFile); }

// A listed file whose holder the line does not name, or a list that cannot
// be read or written.
tes::Prompter::Message lockedBox(const QString& given, const QString& lockFile) {
  return box(tes::Prompter::Icon::Information,
             QStringLiteral("The file is locked.\n\n") + quoted(given) +
                 QStringLiteral("\n\nThe file may be used by another application. Close the file in that "
                                "application first and then try again.\n\nIf the problem still exists, you may "
                                "manually remove the line containing the file path in the lock file (see below) or "
                                "delete the lock file.\n\n") +
                 lockFileLine(lockFile));
}

// An editor of this machine that runs holds the file; there is nothing to
// remove, only the file to close there.
tes::Prompter::Message heldBox(const QString& given, const std::optional<Editor>& holder, const QString& lockFile) {
  const QString who = holder ? QStringLiteral("It is open in another editor: ") + holder->description()
                             : QStringLiteral("It is open in another editor, which its lock does not name");
  return box(tes::Prompter::Icon::Information,
             QStringLiteral("The file is locked.\n\n") + quoted(given) + QStringLiteral("\n\n") + who +
                 QStringLiteral(". Close the file in that editor first and then try again.\n\n") +
                 lockFileLine(lockFile));
}

// A lock of an editor on another machine is never taken as left over:
// whether that editor runs cannot be told from here. `remedy` is what
// frees the file once the user knows it is not open there.
tes::Prompter::Message elsewhereBox(const QString& given, const Editor& holder, const QString& lockFile,
                                    const QString& remedy) {
  return box(tes::Prompter::Icon::Information,
             QStringLiteral("The file is locked.\n\n") + quoted(given) +
                 QStringLiteral("\n\nIt is open in an editor on another machine: ") + holder.description() +
                 QStringLiteral(". Whether that editor still runs cannot be told from this machine. Close the file "
                                "in that editor first and then try again.\n\nIf host ") +
                 quoted(holder.host) + QStringLiteral(" is gone or no longer has the file open, ") + remedy +
                 QStringLiteral(", then try again.\n\n") + lockFileLine(lockFile));
}

// An editor holds the file itself, and no lock beside this name says
// which: it opened the file under another name, or its lock was removed.
tes::Prompter::Message heldUnderAnotherNameBox(const QString& given) {
  return box(tes::Prompter::Icon::Information,
             QStringLiteral("The file is locked.\n\n") + quoted(given) +
                 QStringLiteral("\n\nIt is open in another editor under another name (a hard link to the same "
                                "file), or in one whose lock beside the file was removed. Close the file in that "
                                "editor first and then try again."));
}

// In a folder with the sticky bit only a file's owner, the folder's owner
// or an administrator may remove a file: the box names who can remove the
// lock an editor that ended left there.
tes::Prompter::Message leftInStickyFolderBox(const QString& given, const BesideOutcome& beside) {
  QString who = tes::lock::userDescription(beside.lockOwner) + QStringLiteral(" (the lock file's owner)");
  if (beside.folderOwner != 0 && beside.folderOwner != beside.lockOwner)
    who += QStringLiteral(", ") + tes::lock::userDescription(beside.folderOwner) +
           QStringLiteral(" (the folder's owner)");
  return box(tes::Prompter::Icon::Information,
             QStringLiteral("The file is locked.\n\n") + quoted(given) +
                 QStringLiteral("\n\nThe program that had the file open (") + beside.holder->description() +
                 QStringLiteral(") ended without closing it, and this program cannot remove the lock it left: the "
                                "folder ") +
                 quoted(QFileInfo(beside.path).absolutePath()) +
                 QStringLiteral(" has the sticky bit set, so only the owner of a file in it, the folder's owner or "
                                "an administrator may delete the file. Ask ") +
                 who + QStringLiteral(" or an administrator to delete the lock file (see below), then try again.\n\n") +
                 lockFileLine(beside.path));
}

tes::Prompter::Message unnamedBox(const QString& given, const QString& lockFile) {
  return box(tes::Prompter::Icon::Information,
             QStringLiteral("The file is locked.\n\n") + quoted(given) +
                 QStringLiteral("\n\nIts lock names no editor. If no editor has the file open, delete the lock file "
                                "(see below), then try again.\n\n") +
                 lockFileLine(lockFile));
}

tes::Prompter::Message entryInTheWayBox(const QString& given, const QString& name) {
  return box(tes::Prompter::Icon::Warning,
             QStringLiteral("The lock file cannot be used, so the file ") + quoted(given) +
                 QStringLiteral(" has not been taken.\n\n") + quoted(name) +
                 QStringLiteral(" is not a plain file: a link, a folder or another kind of entry stands under the "
                                "name the program keeps for its lock file, so it was neither read nor written.\n\n"
                                "Move or delete ") +
                 quoted(name) + QStringLiteral(", then try again."));
}

tes::Prompter::Message unusableBox(const QString& given, const QString& lockFile, const QString& reason) {
  return box(tes::Prompter::Icon::Warning, QStringLiteral("The lock file cannot be used, so the file ") +
                                               quoted(given) + QStringLiteral(" has not been taken.\n\n") +
                                               quoted(lockFile) + QStringLiteral(": ") + reason + QLatin1Char('.'));
}

tes::Prompter::Message folderInTheWayBox(const QString& given, const FolderInTheWay& folder) {
  return box(tes::Prompter::Icon::Warning,
             QStringLiteral("The lock file cannot be used, so the file ") + quoted(given) +
                 QStringLiteral(" has not been taken.\n\n") + quoted(lockFolderPath()) + QStringLiteral(" is ") +
                 folder.what +
                 QStringLiteral(": it stands under the name the program keeps for its own folder of lock files, so "
                                "nothing in it was read or written.\n\n") +
                 folder.remedy);
}

tes::Prompter::Message noTemporaryFolderBox(const QString& given, const TemporaryFolder& folder) {
  return box(tes::Prompter::Icon::Warning,
             QStringLiteral("The lock list cannot be kept, so the file ") + quoted(given) +
                 QStringLiteral(" has not been taken.\n\nThe temporary folder ") + quoted(folder.path) +
                 QLatin1Char(' ') + folder.problem +
                 QStringLiteral(".\n\nCreate that folder, or set TMPDIR to a folder that exists, then try again."));
}

tes::Prompter::Message takenOverBox(const QString& given, const Editor& ended, const QStringList& lockFiles) {
  QStringList lines;
  for (const QString& lockFile : lockFiles) lines << lockFileLine(lockFile);
  return box(tes::Prompter::Icon::Information,
             QStringLiteral("The file was left open by a program that ended.\n\n") + quoted(given) +
                 QStringLiteral("\n\nThe program that had the file open (") + ended.description() +
                 QStringLiteral(") ended without closing it, so the lock it left has been replaced by this "
                                "program's.\n\n") +
                 lines.join(QLatin1Char('\n')));
}

// The refusal of the lock beside the model file, told in its box.
tes::Prompter::Message besideRefusalBox(const QString& given, const BesideOutcome& beside) {
  switch (beside.kind) {
    case BesideOutcome::Kind::held:
      return heldBox(given, beside.holder, beside.path);
    case BesideOutcome::Kind::heldElsewhere:
      return elsewhereBox(given, *beside.holder, beside.path, QStringLiteral("delete the lock file (see below)"));
    case BesideOutcome::Kind::heldUnderAnotherName:
      return heldUnderAnotherNameBox(given);
    case BesideOutcome::Kind::leftInStickyFolder:
      return leftInStickyFolderBox(given, beside);
    case BesideOutcome::Kind::unnamed:
      return unnamedBox(given, beside.path);
    case BesideOutcome::Kind::inTheWay:
      return entryInTheWayBox(given, beside.path);
    case BesideOutcome::Kind::unreadable:
      return unusableBox(given, beside.path, QStringLiteral("it cannot be read: ") + beside.reason);
    default:
      return unusableBox(given, beside.path, beside.reason);
  }
}

int besideRefusalCode(const BesideOutcome& beside) {
  switch (beside.kind) {
    case BesideOutcome::Kind::held:
    case BesideOutcome::Kind::heldElsewhere:
    case BesideOutcome::Kind::heldUnderAnotherName:
    case BesideOutcome::Kind::unnamed:
    case BesideOutcome::Kind::leftInStickyFolder:
      return TesShare::LockAlreadyListed;
    case BesideOutcome::Kind::unreadable:
      return TesShare::LockUnreadable;
    default:
      return TesShare::LockUnwritable;
  }
}

}  // namespace

QString TesShare::getLockFilePath() {
  return lockFolderPath() + QLatin1Char('/') + applicationName() + QStringLiteral(".lock");
}

QString TesShare::getModelLockPath(const QString& modelFilePath) {
  return tes::lock::lockBesidePath(comparablePath(modelFilePath));
}

int TesShare::getLock(const QString& modelFilePath) {
  lastBox().reset();
  const QString lockFile = getLockFilePath();
  const TemporaryFolder temporary = temporaryFolder();
  if (!temporary.problem.isEmpty()) {
    TES_ERROR_AT(QStringLiteral(" 1"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile + QStringLiteral(": the temporary folder ") +
                    temporary.path + QLatin1Char(' ') + temporary.problem);
    lastBox() = noTemporaryFolderBox(modelFilePath, temporary);
    return LockUnwritable;
  }
  const FolderInTheWay folder = lockFolderInTheWay();
  if (!folder.what.isEmpty()) {
    TES_ERROR_AT(QStringLiteral(" 1"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
    lastBox() = folderInTheWayBox(modelFilePath, folder);
    return LockUnwritable;
  }
  if (!ensurePrivateFolder(lockFolderPath())) {
    TES_ERROR_AT(QStringLiteral(" 1"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
    lastBox() = lockedBox(modelFilePath, lockFile);
    return LockUnwritable;
  }
  const QStringList inTheWay = lockNamesInTheWay();
  if (!inTheWay.isEmpty()) {
    TES_ERROR_AT(QStringLiteral(" 4"));
    tes::diag::line(QStringLiteral("Can't use file ") + inTheWay.first() +
                    QStringLiteral(": it is a link, a folder or another entry that is no plain file"));
    lastBox() = entryInTheWayBox(modelFilePath, inTheWay.first());
    return LockUnwritable;
  }

  // Every editor of the file sees the lock beside it, whoever and wherever
  // it runs; the list keeps this user's own record of the files open.
  const QString path = comparablePath(modelFilePath);
  const BesideOutcome beside = tes::lock::takeLockBeside(path);
  if (beside.kind != BesideOutcome::Kind::taken && beside.kind != BesideOutcome::Kind::notHeld) {
    // Another editor's hold on the file is no fault of the lock's.
    if (beside.kind != BesideOutcome::Kind::held && beside.kind != BesideOutcome::Kind::heldElsewhere &&
        beside.kind != BesideOutcome::Kind::heldUnderAnotherName &&
        beside.kind != BesideOutcome::Kind::leftInStickyFolder) {
      TES_ERROR_AT(QStringLiteral(" 5"));
      tes::diag::line(QStringLiteral("Can't use file ") + beside.path +
                      (beside.reason.isEmpty() ? QString() : QStringLiteral(": ") + beside.reason));
    }
    lastBox() = besideRefusalBox(modelFilePath, beside);
    return besideRefusalCode(beside);
  }
  struct ReleaseBesideUnlessListed {
    const QString& path;
    bool listed = false;
    ~ReleaseBesideUnlessListed() {
      if (!listed) tes::lock::releaseLockBeside(path);
    }
  } besideGuard{path};

  // Two editors taking a file at once: each reads the list, judges the
  // lines and rewrites it under the guard, so only one of them takes it.
  QLockFile guard(guardPath(lockFile));
  if (!guard.tryLock(kGuardTimeoutMs)) {
    TES_ERROR_AT(QStringLiteral(" 2"));
    tes::diag::line(QStringLiteral("Can't read file ") + lockFile);
    lastBox() = lockedBox(modelFilePath, lockFile);
    return LockUnreadable;
  }
  QStringList entries;
  switch (readEntries(lockFile, entries)) {
    case ReadOutcome::Missing:
      break;
    case ReadOutcome::Unreadable:
      TES_ERROR_AT(QStringLiteral(" 2"));
      tes::diag::line(QStringLiteral("Can't read file ") + lockFile);
      lastBox() = lockedBox(modelFilePath, lockFile);
      return LockUnreadable;
    case ReadOutcome::Read:
      break;
  }
  // A line of an editor of this machine that no longer runs locks nothing:
  // it gives way to this program's. A line naming no editor (an earlier
  // version's), a running one or one of another machine keeps the file
  // locked.
  QStringList kept;
  std::optional<Editor> ended;
  for (const QString& entry : entries) {
    const ListedFile listed = listedFile(entry);
    if (comparablePath(listed.path) != path) {
      kept << entry;
      continue;
    }
    const std::optional<Editor>& holder = listed.holder;
    if (holder && holder->isRunning()) {
      lastBox() = heldBox(modelFilePath, holder, lockFile);
      return LockAlreadyListed;
    }
    if (holder && !holder->isOnThisMachine() && !holder->host.isEmpty()) {
      lastBox() = elsewhereBox(modelFilePath, *holder, lockFile,
                               QStringLiteral("remove the line containing the file path in the lock file (see below)"));
      return LockAlreadyListed;
    }
    if (!holder || !holder->isOnThisMachine()) {
      lastBox() = lockedBox(modelFilePath, lockFile);
      return LockAlreadyListed;
    }
    ended = holder;
  }
  kept << lineOfThisProcess(path);
  if (!writeEntries(lockFile, kept)) {
    TES_ERROR_AT(QLatin1String(entries.isEmpty() ? " 1" : " 3"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
    lastBox() = lockedBox(modelFilePath, lockFile);
    return LockUnwritable;
  }
  besideGuard.listed = true;
  recordedEntries().insert(givenPath(modelFilePath), path);

  QStringList replaced;
  if (beside.holder) replaced << beside.path;
  if (ended) replaced << lockFile;
  if (replaced.isEmpty()) return LockTaken;
  lastBox() = takenOverBox(modelFilePath, beside.holder ? *beside.holder : *ended, replaced);
  return LockTakenOver;
}

// The file itself need not exist any more: it may have been moved or
// deleted while it was open.
bool TesShare::releaseLock(const QString& modelFilePath) {
  const QString path = comparablePath(modelFilePath);
  const QString recorded = recordedEntries().value(givenPath(modelFilePath));
  tes::lock::releaseLockBeside(recorded.isEmpty() ? path : recorded);

  const QString lockFile = getLockFilePath();
  QLockFile guard(guardPath(lockFile));
  QStringList entries;
  if (!QFileInfo(lockFolderPath()).isDir() || !lockNamesInTheWay().isEmpty() || !guard.tryLock(kGuardTimeoutMs) ||
      readEntries(lockFile, entries) != ReadOutcome::Read) {
    TES_ERROR_AT(QStringLiteral(" 1"));
    tes::diag::line(QStringLiteral("Can't read file ") + lockFile);
    return false;
  }
  QStringList kept;
  for (const QString& entry : entries) {
    const QString listed = listedFile(entry).path;
    if (listed != recorded && comparablePath(listed) != path) kept << entry;
  }
  if (kept.size() == entries.size()) return false;
  if (!writeEntries(lockFile, kept)) {
    TES_ERROR_AT(QStringLiteral(" 2"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
    return false;
  }
  recordedEntries().remove(givenPath(modelFilePath));
  return true;
}

void TesShare::keepLockOnReplacedFile(const QString& modelFilePath) {
  const QString recorded = recordedEntries().value(givenPath(modelFilePath));
  tes::lock::followReplacedModelFile(recorded.isEmpty() ? comparablePath(modelFilePath) : recorded);
}

bool TesShare::getLockOrWarn(const QString& modelFilePath) {
  const int result = getLock(modelFilePath);
  if (lastBox()) tes::Prompter::current().ask(*lastBox());
  return result == LockTaken || result == LockTakenOver;
}
