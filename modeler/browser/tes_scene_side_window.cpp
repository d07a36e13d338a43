#include "modeler/browser/tes_scene_side_window.h"

#include "modeler/entities/tes_share_xml.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QDomElement>
#include <QGraphicsRectItem>
#include <QPen>
#include <QRectF>

TesSceneSideWindow::TesSceneSideWindow() : QGraphicsScene(nullptr) { setSceneRect(-100, -100, 200, 200); }

TesSceneSideWindow::~TesSceneSideWindow() = default;

void TesSceneSideWindow::loadMol(const QString& molOrvixId, TesDbSqliteModel* db) {
  clear();
  if (!db) return;
  drawBoundingBox(db->getGraphicsInfo(QStringLiteral("mol"), molOrvixId), QStringLiteral("mol"));
}

void TesSceneSideWindow::loadCpx(const QString& cpxOrvixId, TesDbSqliteModel* db) {
  clear();
  loadCpxOf(cpxOrvixId, db);
}

void TesSceneSideWindow::loadCpa(const QString& cpaOrvixId, TesDbSqliteModel* db) {
  clear();
  if (!db) return;
  const QString cpxOrvixId = db->cpaHashInfo(cpaOrvixId).value(TesDbField::cpxOrvixId);
  if (cpxOrvixId.isEmpty()) return;
  loadCpxOf(cpxOrvixId, db);
}

void TesSceneSideWindow::loadCpxOf(const QString& cpxOrvixId, TesDbSqliteModel* db) {
  if (!db) return;
  drawBoundingBox(db->cpxHashInfo(cpxOrvixId).value(TesDbField::graphicsInfo), QStringLiteral("cpx"));
}

void TesSceneSideWindow::drawBoundingBox(const QString& graphicsInfo, const QString& entityTag) {
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(graphicsInfo);
  const QDomElement box =
      doc.documentElement().firstChildElement(entityTag).firstChildElement(QStringLiteral("boundingRect"));
  if (box.isNull()) return;
  const double w = TesShareXml::readCoordinate(box, QStringLiteral("w"));
  const double h = TesShareXml::readCoordinate(box, QStringLiteral("h"));
  if (w <= 0 || h <= 0) return;
  addRect(QRectF(-w / 2, -h / 2, w, h), QPen(Qt::black));
}
