#include "modeldb/tests/support/interrupted_write.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace tes::test {

QString leaveInterruptedWrite(const QString& modelFile) {
  QProcess child;
  child.start(QStringLiteral(TES_INTERRUPTED_WRITE_CHILD), {modelFile});
  if (!child.waitForStarted()) return QStringLiteral("the writing child did not start");
  // The child says "inside" once the file holds part of its write.
  QByteArray said;
  while (!said.contains("inside\n") && child.state() == QProcess::Running) {
    child.waitForReadyRead(10000);
    said += child.readAllStandardOutput();
  }
  if (!said.contains("inside\n")) return QStringLiteral("the child ended: ") + QString::fromUtf8(said + child.readAllStandardError());
  child.kill();
  child.waitForFinished();
  if (!QFileInfo::exists(modelFile + QStringLiteral("-journal"))) return QStringLiteral("no journal was left");
  return QString();
}

namespace {

bool changeImmutable(const QStringList& paths, bool on) {
  return QProcess::execute(QStringLiteral("chattr"), QStringList{on ? QStringLiteral("+i") : QStringLiteral("-i")} +
                                                         paths) == 0;
}

}  // namespace

WriteProtection::WriteProtection(const QStringList& paths) : paths_(paths) {
  if (::geteuid() == 0) {
    active_ = changeImmutable(paths_, true);
  } else {
    active_ = true;
    for (const QString& path : paths_) {
      const QFileDevice::Permissions readOnly = QFileInfo(path).isDir()
                                                    ? QFile::ReadOwner | QFile::ExeOwner
                                                    : QFileDevice::Permissions(QFile::ReadOwner);
      active_ = QFile::setPermissions(path, readOnly) && active_;
    }
  }
}

WriteProtection::~WriteProtection() {
  if (::geteuid() == 0) {
    changeImmutable(paths_, false);
    return;
  }
  for (const QString& path : paths_) {
    const QFileDevice::Permissions writable = QFileInfo(path).isDir()
                                                  ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner;
    QFile::setPermissions(path, writable);
  }
}

}  // namespace tes::test
