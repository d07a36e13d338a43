/*
 * Keeps the recent model list entirely in the settings store: each change reads the list, edits a
 * copy and writes it back, so no state is held between calls.
 */
#include "modeler/shell/tes_recent_models.h"

#include "modeler/shell/tes_modeler_settings.h"

#include <QFileInfo>

QStringList TesRecentModels::add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList list = TesModelerSettings::getRecentDbFileList();
  // Removing before prepending moves a known path instead of repeating it: adding c to a, b, c, d,
  // e gives c, a, b, d, e, while adding f drops e.
  list.removeAll(absolute);
  list.prepend(absolute);
  while (list.size() > MaxEntries) list.removeLast();
  TesModelerSettings::setRecentDbFileList(list);
  return list;
}

QStringList TesRecentModels::clean(const QString& dropPath) {
  const QFileInfo dropped(dropPath);
  QStringList kept;
  for (const QString& entry : TesModelerSettings::getRecentDbFileList()) {
    const QFileInfo file(entry);
    if (!file.exists()) continue;
    // Compares the files rather than their text, so another spelling of the same path matches too.
    // The empty test keeps a plain clean-up from comparing with no file.
    if (!dropPath.isEmpty() && file == dropped) continue;
    kept << entry;
  }
  TesModelerSettings::setRecentDbFileList(kept);
  return kept;
}

void TesRecentModels::clear() { TesModelerSettings::removeRecentDbFileList(); }

QString TesRecentModels::lastPath() {
  const QStringList list = TesModelerSettings::getRecentDbFileList();
  return list.isEmpty() ? QString() : QFileInfo(list.first()).absoluteFilePath();
}

QDir TesRecentModels::defaultDirectory() {
  const QString last = lastPath();
  // An empty QDir stands for the current folder.
  if (last.isEmpty()) return QDir();
  const QFileInfo file(last);
  // The dialog starts in the model's folder, not on the model itself.
  return file.exists() && file.isReadable() ? QDir(file.absolutePath()) : QDir();
}

QString TesRecentModels::strippedName(const QString& path) { return QFileInfo(path).fileName(); }
