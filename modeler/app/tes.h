#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class TesDbSqliteModel;
class TesMainWindow;
class TesModel;

// The model editor's application object: created once at start by init(),
// it creates the global model-database object every editor works through
// and the main window. It also carries the program-wide state the editors
// share and a few static services (model loading, item-model copy, the
// autosave interval, settings, entity icons). GUI thread only.
class Tes : public QObject {
  Q_OBJECT

 public:
  explicit Tes(QObject* parent = nullptr);
  // Only the QObject part goes: the database object and the window stay.
  ~Tes() override;

  // Creates the one object; a second call only prints a warning.
  static void init();

  static Tes* instance;
  // Never deleted: the editors use it until the process ends.
  static TesDbSqliteModel* dbModel;
  // The window deletes itself when closed; the guard then reads null.
  static QPointer<TesMainWindow> mainWindow;
  // Entity icons of the default size, by orvixId.
  static QHash<QString, QPixmap> iconCache;
  // Captions of the membrane-status choices (0 freely diffusing, 1 membrane
  // associated), filled by the molecule property panel.
  static QHash<int, QString> membraneStatusCaptions;

  // A model loaded from dbModel; the caller owns it (dbModel stays ours).
  static TesModel* loadModel();
  // Replaces the target's headers and rows by the source's texts (display
  // role only). False, the target untouched, when either is null.
  static bool copyToStandardItemModel(QAbstractItemModel* source, QStandardItemModel* target);
  // The property "autosave_timer_interval" ("<n>, second|minute") in
  // milliseconds; -1 when it is missing or malformed.
  static int getAutosaveInterval();

  // Settings store of the organisation and application, keys unchanged,
  // read and written through Netwright's settings table: a key is the name
  // of a declared setting, and a key no declaration names holds nothing
  // (it reads as absent, and is not stored). Neutral results (false, -1,
  // empty) when the store is unusable or the key absent.
  static bool hasSetting(const QString& key);
  static int getSettingInt(const QString& key);  // -1 also for a value that is no integer
  static QString getSettingString(const QString& key);
  static bool setSetting(const QString& key, int value);
  static bool setSetting(const QString& key, const QString& value);

  static bool isUniqueShortName(int tesSdcType, const QString& shortName, const QString& orvixId);

  // --- entity icons (tes_icons.cpp)
  // The icon of a molecule (any type code but 4 and 13), complex (4) or
  // complex alias (13). A width or height of 0 (or less) asks for the default size.
  // Icons of the default size come from and go to the cache; refresh
  // renders anew and replaces the cached one.
  static QPixmap getIconPixmap(const QString& orvixId, int tesSdcType, bool refresh, const QSize& size);
  // Sets the default-size icon on the item and lets the view's row grow to
  // the icon's height. A negative type code does nothing.
  static void setItemIcon(QStandardItem* item, const QString& orvixId, int tesSdcType, QTableView* view, int row);
  static void insertIconCache(const QString& orvixId, const QPixmap& pixmap);
  static void removeIconCache(const QString& orvixId);
  static void clearIconCache();
  // The default icon size, from the icon-size setting.
  static QSize getIconSize();
  // Extra row height below the icon in the editor's views.
  static int getLineSpace();
};

namespace tes::detail {
// The interval of an autosave list (value, unit) in milliseconds; -1 for
// another number of items, an unknown unit or a result beyond int.
int autosaveIntervalOf(const QStringList& items);
// The part of a scene an entity icon shows: the items' extent with a margin
// of a tenth, widened or heightened about its centre to the aspect ratio
// (width / height) so that the drawing is not stretched.
QRectF iconSourceRect(const QRectF& items, double aspectRatio);
}  // namespace tes::detail
