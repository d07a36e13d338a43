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
      if (!writeEntries(lockFile, {path})) {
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
  for (const QString& entry : entries)
    if (comparablePath(entry) == path) return LockAlreadyListed;
  entries << path;
  if (!writeEntries(lockFile, entries)) {
    TES_ERROR_AT(QStringLiteral(" 3"));
    tes::diag::line(QStringLiteral("Can't open file ") + lockFile);
    return LockUnwritable;
  }
  recordedEntries().insert(givenPath(modelFilePath), path);
  return LockTaken;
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
  for (const QString& entry : entries)
    if (entry != recorded && comparablePath(entry) != path) kept << entry;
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
  if (getLock(modelFilePath) == LockTaken) return true;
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
