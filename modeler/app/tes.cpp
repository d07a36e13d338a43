#include "modeler/app/tes.h"

#include "modeler/browser/long_text.h"
#include "common/c_numbers.h"
#include "common/diagnostics.h"
#include "common/settings_table.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_share.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_modeler_settings.h"

#include <QAbstractItemModel>
#include <QList>
#include <QSettings>
#include <QStandardItem>
#include <QStandardItemModel>

#include <limits>
#include <optional>

Tes* Tes::instance = nullptr;
TesDbSqliteModel* Tes::dbModel = nullptr;
QPointer<TesMainWindow> Tes::mainWindow;
QHash<QString, QPixmap> Tes::iconCache;
QHash<int, QString> Tes::membraneStatusCaptions;

Tes::Tes(QObject* parent) : QObject(parent) {
  // The database object comes first: the window may open the last model
  // file through it while it is being built.
  dbModel = new TesDbSqliteModel();
  TesShare::setModelDb(dbModel);
  mainWindow = new TesMainWindow(nullptr);
  mainWindow->show();
}

Tes::~Tes() = default;

void Tes::init() {
  if (instance) {
    tes::diag::warningLine(QStringLiteral("Warning: Tes has been initialized"));
    return;
  }
  instance = new Tes(nullptr);
}

TesModel* Tes::loadModel() {
  auto* model = new TesModel();
  model->loadFromDb(dbModel);
  return model;
}

bool Tes::copyToStandardItemModel(QAbstractItemModel* source, QStandardItemModel* target) {
  if (!source || !target) return false;
  target->clear();
  const int columns = source->columnCount(QModelIndex());
  for (int c = 0; c < columns; ++c)
    target->setHorizontalHeaderItem(
        c, new QStandardItem(source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  const int rows = source->rowCount(QModelIndex());
  for (int r = 0; r < rows; ++r) {
    QList<QStandardItem*> items;
    items.reserve(columns);
    for (int c = 0; c < columns; ++c)
      items.append(tes::long_text::shortenedRow(source->data(source->index(r, c), Qt::DisplayRole).toString()));
    target->appendRow(items);
  }
  return true;
}

int tes::detail::autosaveIntervalOf(const QStringList& items) {
  if (items.size() != 2) return -1;
  const qint64 n = items.at(0).toInt();  // 0 when it is no number
  qint64 factor = 0;
  if (items.at(1) == QLatin1String("second"))
    factor = 1000;
  else if (items.at(1) == QLatin1String("minute"))
    factor = 60000;
  else
    return -1;
  const qint64 ms = n * factor;
  // A value whose milliseconds do not fit would wrap into a wrong interval.
  if (ms > std::numeric_limits<int>::max() || ms < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(ms);
}

int Tes::getAutosaveInterval() {
  return tes::detail::autosaveIntervalOf(tes::getPropertyList(QStringLiteral("autosave_timer_interval")));
}

bool Tes::hasSetting(const QString& key) {
  QSettings settings;
  return settings.status() == QSettings::NoError && settings.contains(key);
}

namespace {

// The value a usable store holds under the declared setting `key`, read
// through the settings table; none where the store is unusable, the key
// absent or no declaration's name.
std::optional<QVariant> declaredSetting(const QString& key) {
  QSettings settings;
  if (settings.status() != QSettings::NoError || !settings.contains(key)) return std::nullopt;
  if (!TesModelerSettings::table().declaration(key)) return std::nullopt;
  return TesModelerSettings::table().read(settings, key, key);
}

bool storeDeclaredSetting(const QString& key, const QVariant& value) {
  QSettings settings;
  if (settings.status() != QSettings::NoError) return false;
  if (!TesModelerSettings::table().declaration(key)) {
    tes::diag::warningLine(QStringLiteral("Warning at Tes::setSetting: no setting is declared under %1; "
                                          "nothing is stored")
                               .arg(key));
    return false;
  }
  TesModelerSettings::table().write(settings, key, key, value);
  return true;
}

}  // namespace

int Tes::getSettingInt(const QString& key) {
  const std::optional<QVariant> value = declaredSetting(key);
  if (!value) return -1;
  bool ok = false;
  const int number = tes::typedNumberLocale().toInt(value->toString().trimmed(), &ok);
  return ok ? number : -1;
}

QString Tes::getSettingString(const QString& key) { return declaredSetting(key).value_or(QVariant()).toString(); }

bool Tes::setSetting(const QString& key, int value) { return storeDeclaredSetting(key, value); }

bool Tes::setSetting(const QString& key, const QString& value) { return storeDeclaredSetting(key, value); }

bool Tes::isUniqueShortName(int tesSdcType, const QString& shortName, const QString& orvixId) {
  return TesShare::isUniqueShortName(tesSdcType, shortName, orvixId);
}
