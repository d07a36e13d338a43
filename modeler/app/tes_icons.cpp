// Entity icons: rendered off-screen from the entity's side-window scene,
// cached at the default size.
#include "modeler/app/tes.h"

#include "common/diagnostics.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/shell/tes_modeler_settings.h"

#include <QIcon>
#include <QPainter>
#include <QRectF>
#include <QStandardItem>
#include <QTableView>

namespace {

constexpr int kComplexType = 4;
constexpr int kComplexAliasType = 13;

}  // namespace

// The items' extent with a margin of a tenth, widened or heightened about
// its centre to the icon's aspect ratio so that the drawing is not stretched.
QRectF tes::detail::iconSourceRect(const QRectF& items, double aspectRatio) {
  QRectF source(items.x() - 0.05 * items.width(), items.y() - 0.05 * items.height(), 1.1 * items.width(),
                1.1 * items.height());
  const double ratio = source.width() / source.height();
  if (ratio > aspectRatio) {
    const double height = source.width() / aspectRatio;
    source.setTop(source.top() - (height - source.height()) / 2);
    source.setHeight(height);
  } else if (ratio < aspectRatio) {
    const double width = aspectRatio * source.height();
    source.setLeft(source.left() - (width - source.width()) / 2);
    source.setWidth(width);
  }
  return source;
}

QPixmap Tes::getIconPixmap(const QString& orvixId, int tesSdcType, bool refresh, const QSize& size) {
  const QSize defaultSize = getIconSize();
  // A negative size (QSize() among them) could only give a null pixmap that
  // no painter accepts, so it counts as "the default" like a zero one.
  const QSize wanted = (size.width() <= 0 || size.height() <= 0) ? defaultSize : size;

  if (!refresh) {
    const auto cached = iconCache.constFind(orvixId);
    if (cached != iconCache.constEnd() && cached->size() == wanted) return *cached;
  }

  QPixmap pixmap(wanted);
  {
    TesSceneSideWindow scene;
    if (tesSdcType == kComplexType)
      scene.loadCpx(orvixId, dbModel);
    else if (tesSdcType == kComplexAliasType)
      scene.loadCpa(orvixId, dbModel);
    else
      scene.loadMol(orvixId, dbModel);

    const QRectF items = scene.itemsBoundingRect();
    // An entity that cannot be drawn (no row, graphics information that
    // does not parse) shows no picture at all rather than a white box (and
    // a null source would make the scene render its whole rectangle).
    if (items.width() > 0 && items.height() > 0) {
      pixmap.fill(Qt::white);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing, true);
      const double aspectRatio = double(defaultSize.width()) / defaultSize.height();
      scene.render(&painter, QRectF(pixmap.rect()), tes::detail::iconSourceRect(items, aspectRatio), Qt::KeepAspectRatio);
    } else {
      pixmap.fill(Qt::transparent);
    }
  }

  if (pixmap.size() == defaultSize) iconCache.insert(orvixId, pixmap);
  return pixmap;
}

void Tes::setItemIcon(QStandardItem* item, const QString& orvixId, int tesSdcType, QTableView* view, int row) {
  if (tesSdcType < 0 || !item) return;
  const QPixmap pixmap = getIconPixmap(orvixId, tesSdcType, false, QSize(0, 0));
  QIcon icon;
  icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
  item->setIcon(icon);
  if (view && view->rowHeight(row) < pixmap.height()) view->setRowHeight(row, pixmap.height());
}

void Tes::insertIconCache(const QString& orvixId, const QPixmap& pixmap) { iconCache.insert(orvixId, pixmap); }

void Tes::removeIconCache(const QString& orvixId) { iconCache.remove(orvixId); }

void Tes::clearIconCache() { iconCache.clear(); }

QSize Tes::getIconSize() {
  switch (TesModelerSettings::getIconSizeType()) {
    case 0: return QSize(20, 15);
    case 1: return QSize(40, 30);
    case 2: return QSize(80, 60);
    case 3: return TesModelerSettings::getIconSize();
    default:
      tes::diag::line(QStringLiteral("Error found at ") + QString::fromUtf8(Q_FUNC_INFO));
      return QSize(20, 15);
  }
}

int Tes::getLineSpace() { return TesModelerSettings::getLineSpace(); }
