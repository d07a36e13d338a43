#include "modeldb/share/tes_share.h"

#include "common/diagnostics.h"
#include "common/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QTextStream>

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

enum class ReadOutcome { Missing, Unreadable, Read };

ReadOutcome readEntries(const QString& lockFile, QStringList& entries) {
  QFile file(lockFile);
  if (!file.exists()) return ReadOutcome::Missing;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return ReadOutcome::Unreadable;
  QTextStream in(&file);
  in.setCodec("UTF-8");
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty()) entries << line;
  }
  return ReadOutcome::Read;
}

// Replaces the list in one step, so a reader never sees half of it.
bool writeEntries(const QString& lockFile, const QStringList& entries) {
  QSaveFile file(lockFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  const QByteArray text = entries.join(QLatin1Char('\n')).toUtf8();
  if (file.write(text) != text.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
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
  QLockFile guard(lockFile + QStringLiteral(".guard"));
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
  QLockFile guard(lockFile + QStringLiteral(".guard"));
  QStringList entries;
  if (!QFileInfo(lockFolderPath()).isDir() || !guard.tryLock(kGuardTimeoutMs) ||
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
