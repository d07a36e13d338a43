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

bool TesDbSqliteModel::iciInsert(const QString& orvixId, const QString& tesType, const QSize& size,
                                 const QPixmap& pixmap) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  pixmap.save(&buffer, "PNG");

  tes::db::Statement insert =
      statement(QStringLiteral("INSERT INTO iconImage (orvixId, tesType, size, imageData) VALUES (?, ?, ?, ?)"));
  insert.bind(orvixId).bind(tesType).bind(iciSizeText(size)).bind(png);
  if (!insert.runQuietly()) {
    tes::diag::line(insert.query().lastQuery());
    tes::diag::queryError(insert.sql(), insert.errorText());
    return false;
  }
  return true;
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

bool TesDbSqliteModel::iciDeleteSizes(const QString& orvixId, const QString& tesType, const QList<QSize>& sizes) {
  bool deleted = true;
  for (const QSize& size : sizes)
    deleted = statement(QStringLiteral("delete from iconImage where orvixId = ? and tesType = ? and size = ?"))
                  .bind(orvixId)
                  .bind(tesType)
                  .bind(iciSizeText(size))
                  .run() &&
              deleted;
  return deleted;
}
