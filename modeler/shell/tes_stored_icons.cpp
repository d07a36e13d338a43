#include "modeler/shell/tes_stored_icons.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_scene_side_window.h"

#include <QBrush>
#include <QPainter>
#include <QList>
#include <QStringList>

#include <array>

namespace {

constexpr int kMoleculeType = 2;
constexpr int kComplexType = 4;
constexpr int kComplexAliasType = 13;

const std::array<QSize, 3>& storedIconSizes() {
  static const std::array<QSize, 3> sizes = {QSize(20, 15), QSize(40, 30), QSize(80, 60)};
  return sizes;
}

void regenerateAll(const QList<QStringList>& rows, int type, TesDbSqliteModel* db) {
  for (const QStringList& row : rows)
    if (!row.isEmpty()) regenerateIconImages(row.first(), type, db);
}

}  // namespace

QString getIconTypeTag(int type) {
  switch (type) {
    case kMoleculeType: return QStringLiteral("mol");
    case kComplexType: return QStringLiteral("cpx");
    case kComplexAliasType: return QStringLiteral("cpa");
    default: return QString();
  }
}

QPixmap renderIconPixmap(const QString& orvixId, int type, const QSize& size, TesDbSqliteModel* db) {
  if (getIconTypeTag(type).isEmpty()) return QPixmap();
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);

  // A fresh scene for every picture: nothing of one entity shows in the next.
  TesSceneSideWindow scene;
  // The lists tell the user about drawings they cannot show.
  scene.setReportsUnusableDrawings(false);
  if (type == kComplexType)
    scene.loadCpx(orvixId, db);
  else if (type == kComplexAliasType)
    scene.loadCpa(orvixId, db);
  else
    scene.loadMol(orvixId, db);

  const QRectF items = scene.itemsBoundingRect();
  // An entity that cannot be drawn stays transparent (an empty source would
  // make the scene render its whole rectangle).
  if (items.width() <= 0 || items.height() <= 0 || size.isEmpty()) return pixmap;
  scene.setBackgroundBrush(QBrush(Qt::transparent));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double aspectRatio = double(size.width()) / size.height();
  scene.render(&painter, QRectF(pixmap.rect()), tes::detail::iconSourceRect(items, aspectRatio),
               Qt::KeepAspectRatio);
  return pixmap;
}

bool regenerateIconImages(const QString& orvixId, int type, TesDbSqliteModel* db) {
  const QString tag = getIconTypeTag(type);
  if (tag.isEmpty() || !db) return false;
  // Failures are reported by the database layer; the other sizes still go in.
  // An icon is derived from the entity's drawing: every row of a size drawn
  // here takes the picture drawn now, whatever its bytes were (another
  // program's, or none that are a picture); the rest of the row is kept. A
  // row of another size was not drawn here and stays as stored.
  QList<QPair<QSize, QPixmap>> icons;
  for (const QSize& size : storedIconSizes()) icons.append({size, renderIconPixmap(orvixId, type, size, db)});
  db->iciReplaceSizes(orvixId, tag, icons);
  return true;
}

void refreshAllIcons(TesDbSqliteModel* db) {
  if (!db) return;
  // One transaction: the many small writes go to the file once.
  const bool began = db->transaction();
  regenerateAll(db->molGetList(), kMoleculeType, db);
  regenerateAll(db->cpxGetList(), kComplexType, db);
  regenerateAll(db->cpaGetList(), kComplexAliasType, db);
  if (began) db->commit();
}
