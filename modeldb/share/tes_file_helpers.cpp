/*
 * Appends messages to an error log and deletes folder trees. The log's name is looked up at each
 * message and the file is closed again on return. The deletion goes depth first, since a folder
 * can only be dropped once it is empty.
 */
#include "modeldb/share/tes_file_helpers.h"

#include "common/diagnostics.h"
#include "modeldb/share/tes_property.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace tes {

void addErrorLog(const QString& errorMsg) {
  const QString logFileName = getProperty(QStringLiteral("data_log_error"));
  if (logFileName.isEmpty())
    diag::line(QStringLiteral("Error found at void tes::addErrorLog(const QString & errorMsg): empty log file name "));
  QFile log(logFileName);
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
    diag::line(QStringLiteral("Error found at void tes::addErrorLog(const QString & errorMsg) ") + log.errorString());
    return;
  }
  QTextStream out(&log);
  out.setCodec("UTF-8");
  out << errorMsg << '\n';
}

bool removeDir(const QString& path) {
  if (path.isEmpty()) return true;
  const QFileInfo top(path);
  // A link is removed itself; following it would empty a folder elsewhere.
  if (top.isSymLink()) return QFile::remove(top.absoluteFilePath());
  if (!top.exists()) return true;

  const QDir dir(path);
  // Without Hidden and System, dot files and broken links would go unlisted, and the closing rmdir
  // would fail on a folder that is not empty.
  const QFileInfoList entries = dir.entryInfoList(
      QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
  for (const QFileInfo& entry : entries) {
    // isDir() follows links, so a link to a folder needs the second test to be removed as a link.
    const bool removed = entry.isDir() && !entry.isSymLink() ? removeDir(entry.absoluteFilePath())
                                                               : QFile::remove(entry.absoluteFilePath());
    if (!removed) return false;
  }
  return QDir().rmdir(top.absoluteFilePath());
}

}  // namespace tes
