#include "modeldb/share/tes_share.h"

#include "common/complete_file_writer.h"
#include "common/diagnostics.h"
#include "common/own_file_names.h"
#include "common/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The list is read and rewritten as a whole; this guard keeps two editors
// from doing so at the same moment.
constexpr int kGuardTimeoutMs = 5000;

QString lockFolderPath() {
  const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("netwright")
                                                                      : QCoreApplication::applicationName();
  return QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid());
}

// The folder is the user's own: created private, and refused when another
// user owns it (someone could otherwise plant or read the list).
bool ensurePrivateFolder(const QString& folder) {
  QFileInfo info(folder);
  if (!info.exists()) {
    if (!QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    info.refresh();
  }
  return info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid();
}

// One form for every way of naming a file: the resolved path when the file
// exists, otherwise the cleaned absolute path.
QString comparablePath(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The entries this program wrote, by the absolute form of the name it was
// given. Once the file is moved or deleted its name no longer resolves, so
// the entry to release is the one recorded when the lock was taken.
QHash<QString, QString>& recordedEntries() {
  static QHash<QString, QString> entries;
  return entries;
}

// The process id named by the line of a program that ended, which the last
// lock taken over replaced.
QString& takenOverFrom() {
  static QString pid;
  return pid;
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
  const QString quotedFolder = QLatin1Char('"') + folder + QLatin1Char('"');
  struct stat status {};
  if (::lstat(QFile::encodeName(folder).constData(), &status) != 0) return {};
  if (S_ISDIR(status.st_mode)) {
    if (status.st_uid == ::getuid()) return {};
    return {QStringLiteral("a folder owned by another user"),
            QStringLiteral("Ask its owner or an administrator to move ") + quotedFolder +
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
    return {tes::entryDescription(folder), QStringLiteral("Rename the link ") + quotedFolder +
                                               QStringLiteral(" itself (not ") + pointee +
                                               QStringLiteral("), then try again.")};
  }
  const QString what = S_ISREG(status.st_mode) ? QStringLiteral("a file") : tes::entryDescription(folder);
  return {what, QStringLiteral("Move ") + quotedFolder + QStringLiteral(" out of the way, then try again.")};
}

// The process that wrote a line, named so that a later reader can tell
// whether it still runs: its id, the moment it started (clock ticks after
// the machine's boot) and the boot. A process id is given again once its
// process has ended; with its start and the boot it names one process only.
struct Holder {
  QString pid;
  QString start;
  QString boot;
};

// "-" where the system does not tell: a line then names its process by
// its id and start alone.
QString currentBoot() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  const QString boot = QString::fromStdString(id).trimmed();
  return boot.isEmpty() ? QStringLiteral("-") : boot;
}

// The start of a running process; none when no such process runs (one that
// ended and waits to be reaped by its parent included).
std::optional<QString> startOfProcess(const QString& pid) {
  std::ifstream file("/proc/" + pid.toStdString() + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which may hold blanks and
  // parentheses: the state (field 3) and, 19 further, the start (field 22).
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  const QStringList fields =
      QString::fromStdString(stat.substr(nameEnd + 1)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (fields.size() < 20) return std::nullopt;
  if (fields.at(0) == QLatin1String("Z") || fields.at(0) == QLatin1String("X")) return std::nullopt;
  return fields.at(19);
}

std::optional<Holder> thisProcess() {
  const QString pid = QString::number(::getpid());
  const std::optional<QString> start = startOfProcess(pid);
  if (!start) return std::nullopt;
  return Holder{pid, *start, currentBoot()};
}

bool isRunning(const Holder& holder) {
  if (holder.boot != currentBoot()) return false;
  return startOfProcess(holder.pid) == holder.start;
}

// One line of the list: the model file's path, then, tab-separated, the
// pid, start and boot of the program that holds it. A line of an earlier
// version names the path alone: its holder is not known.
struct ListedFile {
  QString path;
  std::optional<Holder> holder;
};

bool isWholeNumber(const QString& text) {
  return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

ListedFile listedFile(const QString& line) {
  // A path may itself hold tabs: the holder is the last three fields.
  QStringList fields = line.split(QLatin1Char('\t'));
  if (fields.size() < 4) return {line, std::nullopt};
  const QString boot = fields.takeLast(), start = fields.takeLast(), pid = fields.takeLast();
  if (!isWholeNumber(pid) || !isWholeNumber(start) || boot.isEmpty()) return {line, std::nullopt};
  return {fields.join(QLatin1Char('\t')), Holder{pid, start, boot}};
}

// The line this program writes for a file; the path alone where it cannot
// name itself (no /proc), as an earlier version wrote it.
QString lineOfThisProcess(const QString& path) {
  const std::optional<Holder> self = thisProcess();
  if (!self) return path;
  return QStringList{path, self->pid, self->start, self->boot}.join(QLatin1Char('\t'));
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

}  // namespace

QString TesShare::getLockFilePath() {
  const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("netwright")
                                                                      : QCoreApplication::applicationName();
  return lockFolderPath() + QLatin1Char('/') + name + QStringLiteral(".lock");
}

int TesShare::getLock(const QString& modelFilePath) {
  const QString lockFile = getLockFilePath();
  if (!ensurePrivateFolder(lockFolderPath())) {
    TES_ERROR_AT(QStringLiteral(" 1"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
    return LockUnwritable;
  }
  const QStringList inTheWay = lockNamesInTheWay();
  if (!inTheWay.isEmpty()) {
    TES_ERROR_AT(QStringLiteral(" 4"));
    tes::diag::line(QStringLiteral("Can't use file ") + inTheWay.first() +
                    QStringLiteral(": it is a link, a folder or another entry that is no plain file"));
    return LockUnwritable;
  }
  // Two editors taking a file at once: each reads the list, judges the
  // lines and rewrites it under the guard, so only one of them takes it.
  QLockFile guard(guardPath(lockFile));
  if (!guard.tryLock(kGuardTimeoutMs)) {
    TES_ERROR_AT(QStringLiteral(" 2"));
    tes::diag::line(QStringLiteral("Can't read file ") + lockFile);
    return LockUnreadable;
  }

  const QString path = comparablePath(modelFilePath);
  QStringList entries;
  switch (readEntries(lockFile, entries)) {
    case ReadOutcome::Missing:
      if (!writeEntries(lockFile, {lineOfThisProcess(path)})) {
        TES_ERROR_AT(QStringLiteral(" 1"));
        tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
        return LockUnwritable;
      }
      recordedEntries().insert(givenPath(modelFilePath), path);
      return LockTaken;
    case ReadOutcome::Unreadable:
      TES_ERROR_AT(QStringLiteral(" 2"));
      tes::diag::line(QStringLiteral("Can't read file ") + lockFile);
      return LockUnreadable;
    case ReadOutcome::Read:
      break;
  }
  // A line of a program that no longer runs locks nothing: it gives way to
  // this program's. A line naming no program (an earlier version's) or a
  // running one keeps the file locked.
  QStringList kept;
  QString ended;
  for (const QString& entry : entries) {
    const ListedFile listed = listedFile(entry);
    if (comparablePath(listed.path) != path) {
      kept << entry;
      continue;
    }
    if (!listed.holder || isRunning(*listed.holder)) return LockAlreadyListed;
    ended = listed.holder->pid;
  }
  kept << lineOfThisProcess(path);
  if (!writeEntries(lockFile, kept)) {
    TES_ERROR_AT(QStringLiteral(" 3"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
    return LockUnwritable;
  }
  recordedEntries().insert(givenPath(modelFilePath), path);
  if (ended.isEmpty()) return LockTaken;
  takenOverFrom() = ended;
  return LockTakenOver;
}

// The file itself need not exist any more: it may have been moved or
// deleted while it was open.
bool TesShare::releaseLock(const QString& modelFilePath) {
  const QString lockFile = getLockFilePath();
  QLockFile guard(guardPath(lockFile));
  QStringList entries;
  if (!QFileInfo(lockFolderPath()).isDir() || !lockNamesInTheWay().isEmpty() || !guard.tryLock(kGuardTimeoutMs) ||
      readEntries(lockFile, entries) != ReadOutcome::Read) {
    TES_ERROR_AT(QStringLiteral(" 1"));
    tes::diag::line(QStringLiteral("Can't read file ") + lockFile);
    return false;
  }
  const QString path = comparablePath(modelFilePath);
  const QString recorded = recordedEntries().value(givenPath(modelFilePath));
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

bool TesShare::getLockOrWarn(const QString& modelFilePath) {
  const int result = getLock(modelFilePath);
  if (result == LockTaken) return true;
  if (result == LockTakenOver) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Information;
    message.text = QStringLiteral("The file was left open by a program that ended.\n\n\"") + modelFilePath +
                   QStringLiteral("\"\n\nThe program that had the file open (process ") + takenOverFrom() +
                   QStringLiteral(") ended without closing it, so its line in the lock file has been replaced by "
                                  "this program's.\n\nLock file:    \"") +
                   getLockFilePath() + QLatin1Char('"');
    message.buttons = tes::Prompter::Ok;
    message.defaultButton = tes::Prompter::Ok;
    tes::Prompter::current().ask(message);
    return true;
  }
  const FolderInTheWay folder = lockFolderInTheWay();
  if (!folder.what.isEmpty()) {
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Warning;
    message.text = QStringLiteral("The lock file cannot be used, so the file \"") + modelFilePath +
                   QStringLiteral("\" has not been taken.\n\n\"") + lockFolderPath() + QStringLiteral("\" is ") +
                   folder.what +
                   QStringLiteral(": it stands under the name the program keeps for its own folder of lock files, so "
                                  "nothing in it was read or written.\n\n") +
                   folder.remedy;
    message.buttons = tes::Prompter::Ok;
    message.defaultButton = tes::Prompter::Ok;
    tes::Prompter::current().ask(message);
    return false;
  }
  const QStringList inTheWay = lockNamesInTheWay();
  if (!inTheWay.isEmpty()) {
    const QString name = QLatin1Char('"') + inTheWay.first() + QLatin1Char('"');
    tes::Prompter::Message message;
    message.icon = tes::Prompter::Icon::Warning;
    message.text = QStringLiteral("The lock file cannot be used, so the file \"") + modelFilePath +
                   QStringLiteral("\" has not been taken.\n\n") + name +
                   QStringLiteral(" is not a plain file: a link, a folder or another kind of entry stands under the "
                                  "name the program keeps for its lock file, so it was neither read nor written.\n\n"
                                  "Move or delete ") +
                   name + QStringLiteral(", then try again.");
    message.buttons = tes::Prompter::Ok;
    message.defaultButton = tes::Prompter::Ok;
    tes::Prompter::current().ask(message);
    return false;
  }
  const QString text =
      QStringLiteral("The file is locked.") + QStringLiteral("\n\n\"") + modelFilePath + QLatin1Char('"') +
      QStringLiteral("\n\nThe file may be used by another application. Close the file in that application first "
                     "and then try again.") +
      QStringLiteral("\n\nIf the problem still exists, you may manually remove the line containing the file path "
                     "in the lock file (see below) or delete the lock file.") +
      QStringLiteral("\n\nLock file:    \"") + getLockFilePath() + QLatin1Char('"');
  tes::Prompter::Message message;
  message.icon = tes::Prompter::Icon::Information;
  message.text = text;
  message.buttons = tes::Prompter::Ok;
  message.defaultButton = tes::Prompter::Ok;
  tes::Prompter::current().ask(message);
  return false;
}
