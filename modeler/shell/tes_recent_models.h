#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// The list of recently used model files in the settings store: absolute
// paths, most recent first, no duplicates, at most MaxEntries. Every change
// reads and writes the whole list.
class TesRecentModels {
 public:
  static constexpr int MaxEntries = 5;

  TesRecentModels() = delete;

  // Puts the path (made absolute) first, drops its other entries and the
  // oldest beyond MaxEntries; answers the stored list.
  static QStringList add(const QString& path);
  // Drops the entries whose file no longer exists and, when dropPath is
  // given, those naming the same file as it; answers the stored list.
  static QStringList clean(const QString& dropPath = QString());
  static void clear();
  // The first entry made absolute; empty for an empty list.
  static QString lastPath();
  // The folder of the first entry when that file exists and is readable,
  // otherwise the process's current folder.
  static QDir defaultDirectory();
  // The file name without its folder.
  static QString strippedName(const QString& path);
};
