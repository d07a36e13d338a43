#include "tesSimulator/gui/slice/series_file_writer.h"

#include <QFile>

namespace Tessura::SeriesFileWriter {
namespace {

// Writes every byte, going on after a short write: the system names its
// reason only at the write that takes nothing.
bool writeAll(QFile& file, const QByteArray& bytes, QString& reason) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
    if (written <= 0) {
      reason = file.errorString();
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool start(const QString& path, const QByteArray& header, QString& reason) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    reason = file.errorString();
    return false;
  }
  if (writeAll(file, header, reason)) return true;
  // No file reads as no series; half a header would read as a damaged file.
  file.remove();
  return false;
}

bool append(const QString& path, const QByteArray& record, QString& reason) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    reason = file.errorString();
    return false;
  }
  const qint64 before = file.size();
  if (writeAll(file, record, reason)) return true;
  file.resize(before);
  return false;
}

}  // namespace Tessura::SeriesFileWriter
