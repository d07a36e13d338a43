#include "modeler/shell/tes_modeler_settings.h"

#include "common/fatal.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>

const QString TesModelerSettings::RecentDbFilePath = QStringLiteral("RecentDbFilePath");
const QString TesModelerSettings::RecentDbFileList = QStringLiteral("RecentDbFileList");
const QString TesModelerSettings::StartScreenSizeType = QStringLiteral("StartScreenSizeType");
const QString TesModelerSettings::LastScreenSize = QStringLiteral("LastScreenSize");
const QString TesModelerSettings::StartPageType = QStringLiteral("StartPageType");
const QString TesModelerSettings::ApplicationTitleType = QStringLiteral("ApplicationTitleType");
const QString TesModelerSettings::MoleculeTootipsType = QStringLiteral("MoleculeTootipsType");
const QString TesModelerSettings::IconSizeType = QStringLiteral("IconSizeType");
const QString TesModelerSettings::IconSize = QStringLiteral("IconSize");
const QString TesModelerSettings::LineSpace = QStringLiteral("LineSpace");

namespace {

QVariant read(const QString& name, const QVariant& absent) {
  const QString key = TesModelerSettings::settingKey(name);
  QSettings settings;
  return settings.contains(key) ? settings.value(key) : absent;
}

void write(const QString& name, const QVariant& value) { QSettings().setValue(TesModelerSettings::settingKey(name), value); }

void remove(const QString& name) { QSettings().remove(TesModelerSettings::settingKey(name)); }

}  // namespace

QString TesModelerSettings::getKey(const QString& keySrc, bool withProcessId, bool withApplicationPath) {
  if (keySrc.isEmpty())
    tes::fatalExit(QStringLiteral("Error found at QString TesModelerSettings::getKey(const QString & keySrc, bool "
                                  "withProcessId, bool withApplicationPath)"),
                   1);
  QString key;
  if (withProcessId) key += QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_');
  if (withApplicationPath) key += QCoreApplication::applicationFilePath() + QLatin1Char('_');
  return key + keySrc;
}

QString TesModelerSettings::settingKey(const QString& name) { return getKey(name, false, true); }

QString TesModelerSettings::getRecentDbFilePath() { return read(RecentDbFilePath, QString()).toString(); }
void TesModelerSettings::setRecentDbFilePath(const QString& path) { write(RecentDbFilePath, path); }
void TesModelerSettings::removeRecentDbFilePath() { remove(RecentDbFilePath); }
bool TesModelerSettings::containsRecentDbFilePath() { return QSettings().contains(settingKey(RecentDbFilePath)); }

QStringList TesModelerSettings::getRecentDbFileList() { return read(RecentDbFileList, QStringList()).toStringList(); }
void TesModelerSettings::setRecentDbFileList(const QStringList& paths) { write(RecentDbFileList, paths); }
void TesModelerSettings::removeRecentDbFileList() { remove(RecentDbFileList); }

int TesModelerSettings::getStartScreenSizeType() { return read(StartScreenSizeType, 1).toInt(); }
void TesModelerSettings::setStartScreenSizeType(int type) { write(StartScreenSizeType, type); }
void TesModelerSettings::removeStartScreenSizeType() { remove(StartScreenSizeType); }

QSize TesModelerSettings::getLastScreenSize() { return read(LastScreenSize, QSize(1440, 900)).toSize(); }
void TesModelerSettings::setLastScreenSize(const QSize& size) { write(LastScreenSize, size); }
void TesModelerSettings::removeLastScreenSize() { remove(LastScreenSize); }

int TesModelerSettings::getStartPageType() { return read(StartPageType, 0).toInt(); }
void TesModelerSettings::setStartPageType(int type) { write(StartPageType, type); }
void TesModelerSettings::removeStartPageType() { remove(StartPageType); }

int TesModelerSettings::getApplicationTitleType() { return read(ApplicationTitleType, 2).toInt(); }
void TesModelerSettings::setApplicationTitleType(int type) { write(ApplicationTitleType, type); }
void TesModelerSettings::removeApplicationTitleType() { remove(ApplicationTitleType); }

int TesModelerSettings::getMoleculeTootipsType() { return read(MoleculeTootipsType, 2).toInt(); }
void TesModelerSettings::setMoleculeTootipsType(int type) { write(MoleculeTootipsType, type); }
void TesModelerSettings::removeMoleculeTootipsType() { remove(MoleculeTootipsType); }

int TesModelerSettings::getIconSizeType() { return read(IconSizeType, 0).toInt(); }
void TesModelerSettings::setIconSizeType(int type) { write(IconSizeType, type); }
void TesModelerSettings::removeIconSizeType() { remove(IconSizeType); }

QSize TesModelerSettings::getIconSize() { return read(IconSize, QSize(20, 15)).toSize(); }
void TesModelerSettings::setIconSize(const QSize& size) { write(IconSize, size); }
void TesModelerSettings::removeIconSize() { remove(IconSize); }

int TesModelerSettings::getLineSpace() { return read(LineSpace, 10).toInt(); }
void TesModelerSettings::setLineSpace(int space) { write(LineSpace, space); }
void TesModelerSettings::removeLineSpace() { remove(LineSpace); }
