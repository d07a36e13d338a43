/*
 * Brings a model file into the state a program leaves when it dies in the middle of a save.
 * WriteInProgress starts a child program that stops inside its transaction; leaveInterruptedWrite
 * kills that child and checks for the journal; leaveTornWrite goes on to damage one page and, if
 * asked, the journal. Failures travel up as text, and an empty text means success.
 */
#include "modeldb/tests/support/interrupted_write.h"

#include <QFile>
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
  // Output is gathered because the word may arrive in pieces; the loop ends when it is complete or
  // the child no longer runs.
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
  // Waiting lets the child's lock on the file go before the caller touches the file.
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

namespace {

// The bytes are read as unsigned, or one of 0x80 and above would spread its sign over the result.
// The caller checks that four bytes follow the offset.
quint32 bigEndian32(const QByteArray& bytes, qint64 at) {
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at);
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

}  // namespace

QString leaveTornWrite(const QString& modelFile, bool cutJournal) {
  const QString failure = leaveInterruptedWrite(modelFile);
  if (!failure.isEmpty()) return failure;
  QFile journal(QFileInfo(modelFile).canonicalFilePath() + QStringLiteral("-journal"));
  if (!journal.open(QIODevice::ReadWrite)) return QStringLiteral("the journal cannot be opened");
  const QByteArray bytes = journal.readAll();
  if (bytes.size() < 28) return QStringLiteral("the journal has no header");
  const qint64 sectorSize = bigEndian32(bytes, 20);
  const qint64 pageSize = bigEndian32(bytes, 24);
  // The header fills one sector, and a record is a 4-byte page number, the page and a 4-byte
  // checksum. With sectors of 512 and pages of 4096 the second record starts at 512 + 4096 + 8 =
  // 4616.
  const qint64 second = sectorSize + pageSize + 8;
  if (bytes.size() < second + pageSize + 8) return QStringLiteral("the journal holds fewer than two pages");
  if (bigEndian32(bytes, sectorSize) != 1) return QStringLiteral("the journal's first record is not the first page");
  const quint32 tornPage = bigEndian32(bytes, second);
  if (cutJournal && !journal.resize(second)) return QStringLiteral("the journal cannot be cut");
  // SQLite numbers pages from 1, so page 3 of 4096 bytes starts at 8192.
  QFile file(modelFile);
  if (!file.open(QIODevice::ReadWrite) || !file.seek((tornPage - 1) * pageSize) ||
      file.write(QByteArray(int(pageSize), '\0')) != pageSize)
    return QStringLiteral("page %1 of the file cannot be torn").arg(tornPage);
  return QString();
}

}  // namespace tes::test
