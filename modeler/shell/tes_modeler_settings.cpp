/*
 * Keeps the modeler's preferences in QSettings, driven by one shared table that declares each
 * setting's kind, range, value when absent and wording. A getter or setter hands the setting's
 * name to small local helpers, which build the stored key, open a QSettings for that one call and
 * leave the reading, writing or removing to the table. Keys normally carry the program's path, so
 * copies of the program in different folders keep separate preferences; two plain keys are shared
 * between them. The application object must exist before a key with a path is built, since Qt
 * takes the path from it.
 */
#include "modeler/shell/tes_modeler_settings.h"

#include "common/fatal.h"
#include "common/settings_table.h"

#include <QCoreApplication>
#include <QSettings>
#include <QVariant>

#include <limits>

// These texts are both the lookup names in the table and the ends of the stored keys. Changing
// one, even its spelling or case, leaves values already stored under the old key unread.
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
const QString TesModelerSettings::LastModel = QStringLiteral("lastModel");
const QString TesModelerSettings::ExportTessura = QStringLiteral("exportTessura");

namespace {

using Declaration = tes::SettingDeclaration;
using Kind = tes::SettingDeclaration::Kind;

// Declares a setting whose values are numbered choices. The range comes from the words: QMap sorts
// its keys, so choices 0, 1, 2 and 3 give the range 0 to 3 in whatever order they are listed. The
// map must not be empty, as firstKey and lastKey need an entry, and the numbers should have no
// gaps, because a gap would still lie inside the range.
Declaration code(const QString& name, int whenAbsent, QMap<int, QString> words, const QString& meaning) {
  Declaration d{name, Kind::wholeNumber, words.firstKey(), words.lastKey(), words, whenAbsent, {}, meaning};
  return d;
}

// The plain keys carry no program path.
bool isPlain(const QString& name) {
  // A name listed here loses the path prefix in reads, writes, removals and the check for refused
  // values alike, since they share storedKey. Adding or dropping a name moves the setting to
  // another key and strands its stored value.
  return name == TesModelerSettings::LastModel || name == TesModelerSettings::ExportTessura;
}

// The stored key of a setting: the plain keys as they are, the others with
// the program's path.
QString storedKey(const QString& name) { return isPlain(name) ? name : TesModelerSettings::settingKey(name); }

// Takes name and key apart: the name selects the declaration, the key says where the value lies.
// This lets exportShown read under a key its caller chooses while the rules of ExportTessura still
// apply.
QVariant readAs(const QString& name, const QString& key) {
  QSettings settings;
  return TesModelerSettings::table().read(settings, key, name);
}

QVariant read(const QString& name) { return readAs(name, storedKey(name)); }

void write(const QString& name, const QVariant& value) {
  QSettings settings;
  TesModelerSettings::table().write(settings, storedKey(name), name, value);
}

void remove(const QString& name) {
  QSettings settings;
  TesModelerSettings::table().remove(settings, storedKey(name), name);
}

}  // namespace

// Puts the optional parts in a fixed order, process id, then program path, then name, each
// followed by an underscore. With both flags, process 42 at /opt/net/modeler and the name IconSize
// give "42_/opt/net/modeler_IconSize". A key with the process id differs from one run to the next,
// so it cannot find a value stored by an earlier run.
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

// Built on the first call and then shared, so the declarations stay the same for the whole run.
// Being local to the function also delays its use of the name constants above until someone asks
// for the table.
const tes::SettingsTable& TesModelerSettings::table() {
  // Sizes: the icon size of the preferences (1 to 200 a side); the window's
  // last size, anything a window holds.
  static const tes::SettingsTable settings(
      QStringLiteral("Netwright"),
      {
          Declaration{RecentDbFilePath, Kind::text, 0, 0, {}, QString(), QStringLiteral("no model file"),
                      QStringLiteral("a model file")},
          Declaration{RecentDbFileList, Kind::textList, 0, 0, {}, QStringList(), QStringLiteral("no recent model"),
                      QStringLiteral("the recent model files")},
          code(StartScreenSizeType, 1,
               {{0, QStringLiteral("a fixed 1400 x 900")}, {1, QStringLiteral("the last size")},
                {2, QStringLiteral("full screen")}},
               QStringLiteral("the window's size at start")),
          Declaration{LastScreenSize, Kind::size, 1, 16777215, {}, QSize(1440, 900), {},
                      QStringLiteral("the window's last size")},
          code(StartPageType, 0, {{0, QStringLiteral("the home page")}, {1, QStringLiteral("the last model")}},
               QStringLiteral("the page at start")),
          code(ApplicationTitleType, 2,
               {{0, QStringLiteral("no model file")}, {1, QStringLiteral("the file name")},
                {2, QStringLiteral("the path and name")}},
               QStringLiteral("the model file in the title")),
          code(MoleculeTootipsType, 2,
               {{0, QStringLiteral("no tooltips")}, {1, QStringLiteral("the name only")},
                {2, QStringLiteral("the names with their parents")}},
               QStringLiteral("the molecule tooltips")),
          code(IconSizeType, 0,
               {{0, QStringLiteral("20 x 15")}, {1, QStringLiteral("40 x 30")}, {2, QStringLiteral("80 x 60")},
                {3, QStringLiteral("the custom size")}},
               QStringLiteral("the icon size")),
          Declaration{IconSize, Kind::size, 1, 200, {}, QSize(20, 15), {}, QStringLiteral("the custom icon size")},
          Declaration{LineSpace, Kind::wholeNumber, 0, 99, {}, 10, {}, QStringLiteral("the line space of icons")},
          Declaration{LastModel, Kind::text, 0, 0, {}, QString(), QStringLiteral("no model file"),
                      QStringLiteral("the open model's path")},
          Declaration{ExportTessura, Kind::wholeNumber, std::numeric_limits<int>::min(),
                      std::numeric_limits<int>::max(), {}, 1, {}, QStringLiteral("0 hides the export")},
      });
  return settings;
}

// Pairs each declaration's stored key with its name and lets the table go through them in one
// pass. The pairs come from the table itself, so a newly declared setting is included without a
// change here.
void TesModelerSettings::nameRefusedSettings() {
  QList<QPair<QString, QString>> keysAndNames;
  for (const tes::SettingDeclaration& declaration : table().declarations())
    keysAndNames.append({storedKey(declaration.name), declaration.name});
  QSettings settings;
  table().nameRefused(settings, keysAndNames);
}

// An empty key means there is nothing to look up, and the export is shown. Otherwise the key is
// used exactly as given, without the program's path. Only 0 hides the export: 1, 7 and -1 all show
// it, which is why the declaration accepts the full int range.
bool TesModelerSettings::exportShown(const QString& key) {
  if (key.isEmpty()) return true;
  return readAs(ExportTessura, key).toInt() != 0;
}

// Stored under a plain key, so copies of the program that share a settings store overwrite each
// other's value here.
void TesModelerSettings::setLastModel(const QString& path) { write(LastModel, path); }

QString TesModelerSettings::getRecentDbFilePath() { return read(RecentDbFilePath).toString(); }
void TesModelerSettings::setRecentDbFilePath(const QString& path) { write(RecentDbFilePath, path); }
void TesModelerSettings::removeRecentDbFilePath() { remove(RecentDbFilePath); }
// Asks QSettings directly instead of the table, so it tells whether an entry exists, not whether
// its value is acceptable. settingKey matches the key used by the setter because this name is not
// a plain one.
bool TesModelerSettings::containsRecentDbFilePath() { return QSettings().contains(settingKey(RecentDbFilePath)); }

QStringList TesModelerSettings::getRecentDbFileList() { return read(RecentDbFileList).toStringList(); }
// Passes the list on as it stands; order, duplicates and length are up to the caller.
void TesModelerSettings::setRecentDbFileList(const QStringList& paths) { write(RecentDbFileList, paths); }
void TesModelerSettings::removeRecentDbFileList() { remove(RecentDbFileList); }

int TesModelerSettings::getStartScreenSizeType() { return read(StartScreenSizeType).toInt(); }
void TesModelerSettings::setStartScreenSizeType(int type) { write(StartScreenSizeType, type); }
void TesModelerSettings::removeStartScreenSizeType() { remove(StartScreenSizeType); }

// Matters when the start size type is 1, the last size. With nothing stored, the declarations give
// type 1 and 1440 x 900.
QSize TesModelerSettings::getLastScreenSize() { return read(LastScreenSize).toSize(); }
void TesModelerSettings::setLastScreenSize(const QSize& size) { write(LastScreenSize, size); }
void TesModelerSettings::removeLastScreenSize() { remove(LastScreenSize); }

int TesModelerSettings::getStartPageType() { return read(StartPageType).toInt(); }
void TesModelerSettings::setStartPageType(int type) { write(StartPageType, type); }
void TesModelerSettings::removeStartPageType() { remove(StartPageType); }

int TesModelerSettings::getApplicationTitleType() { return read(ApplicationTitleType).toInt(); }
void TesModelerSettings::setApplicationTitleType(int type) { write(ApplicationTitleType, type); }
void TesModelerSettings::removeApplicationTitleType() { remove(ApplicationTitleType); }

int TesModelerSettings::getMoleculeTootipsType() { return read(MoleculeTootipsType).toInt(); }
void TesModelerSettings::setMoleculeTootipsType(int type) { write(MoleculeTootipsType, type); }
void TesModelerSettings::removeMoleculeTootipsType() { remove(MoleculeTootipsType); }

// Returns the choice, not a size: 0 to 2 stand for fixed sizes and 3 for the custom one, which the
// caller fetches with getIconSize.
int TesModelerSettings::getIconSizeType() { return read(IconSizeType).toInt(); }
void TesModelerSettings::setIconSizeType(int type) { write(IconSizeType, type); }
void TesModelerSettings::removeIconSizeType() { remove(IconSizeType); }

// Gives the custom size whatever the icon size type is, so check for type 3 before using it.
QSize TesModelerSettings::getIconSize() { return read(IconSize).toSize(); }
void TesModelerSettings::setIconSize(const QSize& size) { write(IconSize, size); }
void TesModelerSettings::removeIconSize() { remove(IconSize); }

int TesModelerSettings::getLineSpace() { return read(LineSpace).toInt(); }
void TesModelerSettings::setLineSpace(int space) { write(LineSpace, space); }
void TesModelerSettings::removeLineSpace() { remove(LineSpace); }
