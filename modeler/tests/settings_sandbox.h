#pragma once

#include "common/settings_table.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace tes::test {

// Points the Qt settings store of this process at a fresh temporary folder
// for as long as it lives, so tests neither read the user's settings nor
// race with test programs running beside them. A fresh store starts a fresh
// run: refused settings are named again.
class SettingsSandbox {
 public:
  SettingsSandbox() {
    tes::forgetNamedSettingRefusals();
    QCoreApplication::setOrganizationName(QStringLiteral("tessura-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("netwright"));
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, dir_.path() + QStringLiteral("/user"));
      QSettings::setPath(format, QSettings::SystemScope, dir_.path() + QStringLiteral("/system"));
    }
  }

  // Writes a setting of the editor's settings class: the key is the
  // program file's path, "_" and the name.
  static void setModelerSetting(const QString& name, const QVariant& value) {
    QSettings().setValue(QCoreApplication::applicationFilePath() + QLatin1Char('_') + name, value);
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace tes::test
