#include "modeler/browser/tes_scene_side_window.h"

#include "modeler/app/tes_drawing_problems.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRectF>

TesSceneSideWindow::TesSceneSideWindow() : TesScene(nullptr) { setSceneRect(-100, -100, 200, 200); }

TesSceneSideWindow::~TesSceneSideWindow() {
  // The items point to the entity: they go first.
  clear();
}

QDomElement TesSceneSideWindow::usableElement(int sdcType, const QString& orvixId, const QString& text,
                                              TesDbSqliteModel* db) {
  const QString tag = sdcType == tesSdcType::cpx ? QStringLiteral("cpx") : QStringLiteral("mol");
  const TesShareXml::EntityDrawing drawing = TesShareXml::readEntityDrawing(text, tag, orvixId);
  if (drawing.stored && !drawing.problem.isEmpty() && reportsUnusable)
    TesDrawingProblems::noteUndrawn(sdcType, orvixId, drawing.problem, db);
  return drawing.element;
}

void TesSceneSideWindow::loadMol(const QString& molOrvixId, TesDbSqliteModel* db) {
  clearDrawing();
  if (!db || molOrvixId.isEmpty()) return;
  // An unknown or unusable molecule draws nothing.
  const QDomElement molElt =
      usableElement(tesSdcType::mol, molOrvixId, db->getGraphicsInfo(QStringLiteral("mol"), molOrvixId), db);
  if (molElt.isNull()) return;
  auto mol = std::make_unique<SdcMol>();
  mol->loadDom(molOrvixId, molElt, this, centringPos(molElt), true, db, EntityTexts::NameExcerpts);
  drawn = std::move(mol);
}

void TesSceneSideWindow::loadCpx(const QString& cpxOrvixId, TesDbSqliteModel* db) {
  clearDrawing();
  drawCpx(cpxOrvixId, db);
}

void TesSceneSideWindow::loadCpa(const QString& cpaOrvixId, TesDbSqliteModel* db) {
  clearDrawing();
  if (!db) return;
  const QHash<int, QString> alias = tes::entity_texts::cpaRecord(*db, cpaOrvixId, EntityTexts::NameExcerpts);
  // An alias whose state code cannot be read stands for no known state:
  // drawn, it would show another alias of its complex.
  const QString problem = TesModelXml::stateCodeProblem(alias.value(TesDbField::mcpStateCode));
  if (!problem.isEmpty()) {
    if (reportsUnusable) TesDrawingProblems::noteUnusableAlias(cpaOrvixId, problem, db);
    return;
  }
  if (!drawCpx(alias.value(TesDbField::cpxOrvixId), db)) return;
  // A code that does not fit the complex leaves the complex's own states.
  static_cast<SdcCpx*>(drawn.get())->loadAliasMcpStateCode(alias.value(TesDbField::mcpStateCode));
}

bool TesSceneSideWindow::drawCpx(const QString& cpxOrvixId, TesDbSqliteModel* db) {
  if (!db || cpxOrvixId.isEmpty()) return false;
  const QHash<int, QString> record = tes::entity_texts::cpxRecord(*db, cpxOrvixId, EntityTexts::NameExcerpts);
  if (record.value(TesDbField::orvixId).isEmpty()) return false;  // no such row
  auto complex = std::make_unique<SdcCpx>(nullptr);
  const QDomElement cpxElt = usableElement(tesSdcType::cpx, cpxOrvixId, record.value(TesDbField::graphicsInfo), db);
  complex->loadFromDb(cpxOrvixId, cpxElt, this, centringPos(cpxElt), true, db, EntityTexts::NameExcerpts);
  // Without drawn molecules there are no sites for the bonds to join.
  const bool hasMolecules = !complex->getListSdcMol().isEmpty();
  if (hasMolecules) complex->updateBstBstCpx(this, db);
  drawn = std::move(complex);
  return hasMolecules;
}

QPointF TesSceneSideWindow::centringPos(const QDomElement& entityElt) {
  if (entityElt.isNull()) return QPointF(0, 0);
  const QRectF box = tgs::getBoundingRectFromElt(entityElt.firstChildElement(QStringLiteral("boundingRect")));
  return QPointF(-box.width() / 2, -box.height() / 2);
}

void TesSceneSideWindow::clearDrawing() {
  clear();
  // The bonds of the last complex belong to this scene, not to its items.
  qDeleteAll(findChildren<SdcBstBstCpx*>(QString(), Qt::FindDirectChildrenOnly));
  drawn.reset();
}

void TesSceneSideWindow::mousePressEvent(QGraphicsSceneMouseEvent*) {}
void TesSceneSideWindow::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}
void TesSceneSideWindow::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {}
void TesSceneSideWindow::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) {}
