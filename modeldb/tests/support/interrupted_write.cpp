#include "modeldb/tests/support/interrupted_write.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>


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

}  // namespace tes::test
