#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace tes {
class SettingsTable;
}

// The editor's user settings in the Qt settings store (scoped by the
// organisation and application names set at start). Every key is the
// program file's path, "_" and the setting's name, so that two installed
// copies of the editor keep apart. Each call opens the store, does its one
// read, write or removal and closes it again; nothing is cached. Reads
// go through the declaration of each setting (table()): they answer the
// default of a setting while it is absent, and where the stored value is
// one the declaration does not hold (named in a box); writes and removals
// go through the same table, which stores no value it would refuse.
class TesModelerSettings {
 public:
  TesModelerSettings() = delete;

  static const QString RecentDbFilePath;
  static const QString RecentDbFileList;
  static const QString StartScreenSizeType;
  static const QString LastScreenSize;
  static const QString StartPageType;
  static const QString ApplicationTitleType;
  static const QString MoleculeTootipsType;
  static const QString IconSizeType;
  static const QString IconSize;
  static const QString LineSpace;
  // The plain keys, without the program path: the open model's path that
  // every page's default save writes, and an installation's switch that
  // hides the export (0) and that the program never writes.
  static const QString LastModel;
  static const QString ExportTessura;

  // Every setting Netwright reads or writes, declared once.
  static const tes::SettingsTable& table();
  // Reads every declared setting once, so that stored values the table does
  // not hold are named at start rather than when first used.
  static void nameRefusedSettings();
  // Whether the export is shown: not when the installation's switch, the
  // plain key `key`, holds 0.
  static bool exportShown(const QString& key);
  // Stores the open model's path under the plain key LastModel.
  static void setLastModel(const QString& path);

  // The stored key of a setting name: optionally the process id and "_",
  // optionally the program's file path and "_", then the name. An empty name
  // is a programming error and ends the process with code 1.
  static QString getKey(const QString& keySrc, bool withProcessId, bool withApplicationPath);
  // The key every accessor uses: program path, "_", name.
  static QString settingKey(const QString& name);

  static QString getRecentDbFilePath();  // empty when absent
  static void setRecentDbFilePath(const QString& path);
  static void removeRecentDbFilePath();
  static bool containsRecentDbFilePath();

  static QStringList getRecentDbFileList();  // empty when absent
  static void setRecentDbFileList(const QStringList& paths);
  static void removeRecentDbFileList();

  // 0 a fixed 1400 x 900, 1 the last size (default), 2 full screen.
  static int getStartScreenSizeType();
  static void setStartScreenSizeType(int type);
  static void removeStartScreenSizeType();

  static QSize getLastScreenSize();  // 1440 x 900 when absent
  static void setLastScreenSize(const QSize& size);
  static void removeLastScreenSize();

  // 0 the home page (default), 1 the last model's summary.
  static int getStartPageType();
  static void setStartPageType(int type);
  static void removeStartPageType();

  // Model file in the title: 0 none, 1 file name, 2 path and name (default).
  static int getApplicationTitleType();
  static void setApplicationTitleType(int type);
  static void removeApplicationTitleType();

  // Tooltips of molecule items: 0 none, 1 short name only, 2 names with
  // their parents (default).
  static int getMoleculeTootipsType();
  static void setMoleculeTootipsType(int type);
  static void removeMoleculeTootipsType();

  // Entity icons: 0 20 x 15 (default), 1 40 x 30, 2 80 x 60, 3 IconSize.
  static int getIconSizeType();
  static void setIconSizeType(int type);
  static void removeIconSizeType();

  static QSize getIconSize();  // 20 x 15 when absent
  static void setIconSize(const QSize& size);
  static void removeIconSize();

  static int getLineSpace();  // 10 when absent
  static void setLineSpace(int space);
  static void removeLineSpace();
};
