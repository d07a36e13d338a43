// The iconImage table: rendered entity icons stored as PNG bytes, one row
// per entity, kind ("mol", "cpx", "cpa") and size. Built with the editor
// only, since it needs Qt Gui for the pixmaps.
#include "modeldb/db/tes_db_sqlite_model.h"

#include "common/diagnostics.h"
#include "modeldb/db/stored_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace {

QByteArray pngBytes(const QPixmap& pixmap) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  pixmap.save(&buffer, "PNG");
  return png;
}

bool insertIcon(const TesDbSqliteModel& db, const QString& orvixId, const QString& tesType, const QString& size,
                const QByteArray& png) {
  tes::db::Statement insert =
      db.statement(QStringLiteral("INSERT INTO iconImage (orvixId, tesType, size, imageData) VALUES (?, ?, ?, ?)"));
  insert.bind(orvixId).bind(tesType).bind(size).bind(png);
  if (!insert.runQuietly()) {
    tes::diag::line(insert.query().lastQuery());
    tes::diag::queryError(insert.sql(), insert.errorText());
    return false;
  }
  return true;
}

}  // namespace

bool TesDbSqliteModel::iciInsert(const QString& orvixId, const QString& tesType, const QSize& size,
                                 const QPixmap& pixmap) {
  return insertIcon(*this, orvixId, tesType, iciSizeText(size), pngBytes(pixmap));
}

QPixmap TesDbSqliteModel::iciGetPixmap(const QString& orvixId, const QString& tesType, const QSize& size) {
  tes::db::Statement select = statement(
      QStringLiteral("select imageData from iconImage where  orvixId = ? and tesType = ? and size = ?"));
  select.bind(orvixId).bind(tesType).bind(iciSizeText(size));
  if (!select.runQuietly()) {
    tes::diag::queryError(select.sql(), select.errorText());
    return QPixmap();
  }
  if (!select.next()) {
    tes::diag::line(QStringLiteral("Error found in QPixmap TesDbSqliteModel::iciGetPixmap: 2"));
    tes::diag::line(select.sql());
    tes::diag::line(select.query().lastQuery());
    return QPixmap();
  }
  const QPixmap pixmap = QPixmap::fromImage(tes::db::storedPicture(select.query().value(0).toByteArray()));
  if (select.next()) tes::diag::line(QStringLiteral("Error found in QPixmap TesDbSqliteModel::iciGetPixmap: 1"));
  return pixmap;
}

bool TesDbSqliteModel::iciDelete(const QString& orvixId, const QString& tesType) {
  return statement(QStringLiteral("Delete from iconImage where \torvixId = ? \tand tesType = ? "))
      .bind(orvixId)
      .bind(tesType)
      .run();
}

QString TesDbSqliteModel::iciSizeText(const QSize& size) {
  return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

bool TesDbSqliteModel::iciReplaceSizes(const QString& orvixId, const QString& tesType,
                                       const QList<QPair<QSize, QPixmap>>& icons) {
  struct Drawn {
    QString size;
    QByteArray png;
    bool stored = false;
    QList<qint64> stale;  // rows of the size whose bytes differ
  };
  std::vector<Drawn> drawn;
  QStringList sizes, placeholders;
  for (const auto& [size, pixmap] : icons) {
    drawn.push_back({iciSizeText(size), pngBytes(pixmap), false, {}});
    sizes << drawn.back().size;
    placeholders << QStringLiteral("?");
  }
  tes::db::Statement select =
      statement(QStringLiteral("select rowid, size, typeof(imageData) = 'blob', imageData from iconImage "
                               "where orvixId = ? and tesType = ? and size in (%1)")
                    .arg(placeholders.join(QStringLiteral(", "))));
  if (!select.bind(orvixId).bind(tesType).bindAll(sizes).run()) return false;
  while (select.next()) {
    const qsizetype at = sizes.indexOf(select.text(1));
    if (at < 0) continue;
    Drawn& icon = drawn[static_cast<size_t>(at)];
    icon.stored = true;
    const QSqlQuery& row = select.query();
    if (row.value(2).toInt() == 0 || row.value(3).toByteArray() != icon.png) icon.stale << row.value(0).toLongLong();
  }
  bool replaced = true;
  for (const Drawn& icon : drawn) {
    if (!icon.stored) replaced = insertIcon(*this, orvixId, tesType, icon.size, icon.png) && replaced;
    for (const qint64 rowId : icon.stale)
      replaced = statement(QStringLiteral("update iconImage set imageData = ? where rowid = cast(? as integer)"))
                     .bind(icon.png)
                     .bind(QString::number(rowId))
                     .run() &&
                 replaced;
  }
  return replaced;
}
