#pragma once

#include <QSize>
#include <QString>

// The editor's user settings in the Qt settings store (scoped by the
// organisation and application names set at start). Every key is the
// program file's path, "_" and the setting's name, so that two installed
// copies of the editor keep apart. For now only the icon settings; the
// other settings come with the preferences dialog.
class TesModelerSettings {
 public:
  TesModelerSettings() = delete;

  // The full key of a setting name.
  static QString settingKey(const QString& name);

  static int getIconSizeType();  // 0 when absent
  static QSize getIconSize();    // 20 x 15 when absent
  static int getLineSpace();     // 10 when absent
  // Tooltips of molecule items: 0 none, 1 short name only, 2 names with
  // their parents (also when absent).
  static int getMoleculeTootipsType();
};
