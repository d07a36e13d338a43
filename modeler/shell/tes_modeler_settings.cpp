#include "modeler/shell/tes_modeler_settings.h"

#include <QCoreApplication>
#include <QSettings>

QString TesModelerSettings::settingKey(const QString& name) {
  return QCoreApplication::applicationFilePath() + QLatin1Char('_') + name;
}

int TesModelerSettings::getIconSizeType() {
  return QSettings().value(settingKey(QStringLiteral("IconSizeType")), 0).toInt();
}

QSize TesModelerSettings::getIconSize() {
  return QSettings().value(settingKey(QStringLiteral("IconSize")), QSize(20, 15)).toSize();
}

int TesModelerSettings::getLineSpace() {
  return QSettings().value(settingKey(QStringLiteral("LineSpace")), 10).toInt();
}

int TesModelerSettings::getMoleculeTootipsType() {
  return QSettings().value(settingKey(QStringLiteral("MoleculeTootipsType")), 2).toInt();
}
