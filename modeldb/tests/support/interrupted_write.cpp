#include "modeldb/tests/support/interrupted_write.h"

#include <QFileInfo>

namespace tes::test {

WriteInProgress::WriteInProgress(const QString& modelFile) {
  child_.start(QStringLiteral(TES_INTERRUPTED_WRITE_CHILD), {modelFile});
  if (!child_.waitForStarted()) {
    failure_ = QStringLiteral("the writing child did not start");
    return;
  }
  // The child says "inside" once the file holds part of its write.
  QByteArray said;
  while (!said.contains("inside\n") && child_.state() == QProcess::Running) {
    child_.waitForReadyRead(10000);
    said += child_.readAllStandardOutput();
  }
  if (!said.contains("inside\n"))
    failure_ = QStringLiteral("the child ended: ") + QString::fromUtf8(said + child_.readAllStandardError());
}

WriteInProgress::~WriteInProgress() { kill(); }

void WriteInProgress::kill() {
  if (child_.state() == QProcess::NotRunning) return;
  child_.kill();
  child_.waitForFinished();
}

QString leaveInterruptedWrite(const QString& modelFile) {
  WriteInProgress write(modelFile);
  if (!write.failure().isEmpty()) return write.failure();
  write.kill();
  // SQLite keeps the journal beside the file a link points to.
  if (!QFileInfo::exists(QFileInfo(modelFile).canonicalFilePath() + QStringLiteral("-journal")))
    return QStringLiteral("no journal was left");
  return QString();
}

}  // namespace tes::test
