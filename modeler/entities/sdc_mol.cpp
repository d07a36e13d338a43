#include "modeler/entities/sdc_mol.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_with_text.h"
#include "modeler/scenes/tes_scene.h"

#include "common/diagnostics.h"

#include <QBrush>
#include <QDomElement>
#include <QGraphicsScene>
#include <QStringList>

#include <algorithm>

SdcMol::SdcMol(QObject* parent) : Sdc(parent) {
  setSdcType(tesSdcType::mol);
  setItemTitle(QStringLiteral("Molecule"));
}

SdcMol::~SdcMol() = default;

void SdcMol::updateDisplay() {
  updateItemText();
  for (SdcBst* site : getListSdcBst()) site->updateDisplay();
}

void SdcMol::clear() { Sdc::clear(); }

SdcMol* SdcMol::toSdcMol() { return this; }
bool SdcMol::isSdcMol() { return true; }

void SdcMol::addSdcMcp(SdcMcp* mcp) { addChildSdc(mcp, true); }

SdcMcp* SdcMol::getSdcMcpAt(int index) {
  Sdc* child = getChildSdcAt(index);
  return child ? child->toSdcMcp() : nullptr;
}

SdcBst* SdcMol::getSdcBstByOrvixId(const QString& orvixId) {
  if (orvixId.isEmpty()) return nullptr;
  for (SdcBst* site : getListSdcBst())
    if (site->getProperty(SdcKey::orvixId) == orvixId) return site;
  return nullptr;
}

void SdcMol::loadDom(const QString& molOrvixId, const QDomElement& domEltMol, TesScene* scene,
                     const QPointF& refPos, bool atRefPos, TesDbSqliteModel* db, EntityTexts texts) {
  const QString storedId = domEltMol.attribute(QStringLiteral("orvixId"));
  if (!molOrvixId.isEmpty() && molOrvixId != storedId) {
    tes::diag::line(QStringLiteral("Error found at void SdcMol::loadDom(const QDomElement & domEltMol, TesScene * "
                                   "scene, const QPointF & refPos) ") +
                    molOrvixId + QLatin1Char(' ') + storedId);
    return;
  }

  const QHash<int, QString> m = tes::entity_texts::molRecord(*db, molOrvixId, texts);
  setProperty(SdcKey::orvixId, m.value(TesDbField::orvixId));
  setReadProperty(SdcKey::shortName, m.value(TesDbField::shortName));
  setReadProperty(SdcKey::fullName, m.value(TesDbField::fullName));
  setReadProperty(SdcKey::molType, m.value(TesDbField::type));
  setReadProperty(SdcKey::category, m.value(TesDbField::category));
  setReadProperty(SdcKey::diffCoeff, m.value(TesDbField::diffCoeff));
  setProperty(SdcKey::annotation, m.value(TesDbField::annotation));
  const bool annotationsWhenAsked = texts == EntityTexts::AnnotationWhenAsked;
  if (annotationsWhenAsked) readAnnotationWhenAsked(QStringLiteral("mol"), molOrvixId);
  setReadProperty(SdcKey::memAssocStatus, m.value(TesDbField::memAssocStatus));

  // A molecule of an earlier version has no colour: it is drawn in the
  // default one, and stored again without one unless the user picks one.
  QColor colour = molColor;
  if (!m.value(TesDbField::color).isEmpty()) colour = QColor(m.value(TesDbField::color));
  setReadProperty(SdcKey::molColor, m.value(TesDbField::color), colour.name());

  const QHash<int, QString> reference = db->dbrHashInfo(QStringLiteral("mol"), molOrvixId);
  if (reference.value(TesDbField::referenceType) == QLatin1String("Accession"))
    setProperty(SdcKey::reference, reference.value(TesDbField::referenceText));

  const QRectF stored = tgs::getBoundingRectFromElt(domEltMol.firstChildElement(QStringLiteral("boundingRect")));
  const QPointF molTopLeft = atRefPos ? refPos : stored.topLeft() + refPos;

  for (const QString& mcpId : db->molGetMcpOrvixIdsByIndex(molOrvixId)) {
    const QHash<int, QString> row = tes::entity_texts::mcpRecord(*db, mcpId, texts);
    const QString p = row.value(TesDbField::posIndex);
    const QDomElement e = TesShareXml::getEltChildSdcAtPosIndex(domEltMol, QStringLiteral("mcp"), p);
    const QRectF r = tgs::getBoundingRectFromElt(e.firstChildElement(QStringLiteral("boundingRect")));

    TesEllipseItemMcp* ellipse = scene->addSdcMcpAtRect(r.translated(molTopLeft));
    ellipse->setBrush(QBrush(colour, Qt::SolidPattern));
    auto* mcp = new SdcMcp();
    mcp->setTesEllipseItemMcp(ellipse);
    addSdcMcp(mcp);
    mcp->setProperty(SdcKey::orvixId, mcpId);
    mcp->setReadProperty(SdcKey::shortName, row.value(TesDbField::shortName));
    mcp->setReadProperty(SdcKey::fullName, row.value(TesDbField::fullName));
    mcp->setReadProperty(SdcKey::location, row.value(TesDbField::location));
    mcp->setProperty(SdcKey::annotation, row.value(TesDbField::annotation));
    if (annotationsWhenAsked) mcp->readAnnotationWhenAsked(QStringLiteral("mcp"), mcpId);

    QStringList stateNames;
    for (const QStringList& state : db->mcpGetStateList(mcpId)) {
      mcp->addStateTag(state.value(0), state.value(2));
      stateNames.append(state.value(0));
    }
    mcp->setProperty(SdcKey::states, stateNames.join(QLatin1Char(';')));

    for (const QString& bstId : db->bstGetOrvixIdsOfMcpIndex(molOrvixId, p)) {
      const QHash<int, QString> b = tes::entity_texts::bstRecord(*db, bstId, texts);
      const QDomElement s =
          TesShareXml::getEltChildSdcAtPosIndex(e, QStringLiteral("bst"), b.value(TesDbField::posIndex));
      if (s.isNull()) continue;
      const QRectF siteRect = tgs::getBoundingRectFromElt(s.firstChildElement(QStringLiteral("boundingRect")));
      TesEllipseItemBst* siteEllipse = scene->addSdcBstAtRect(siteRect, ellipse);
      siteEllipse->setBrush(QBrush(colour, Qt::SolidPattern));
      auto* bst = new SdcBst();
      bst->setTesEllipseItemBst(siteEllipse);
      mcp->addSdcBst(bst);
      bst->setProperty(SdcKey::orvixId, b.value(TesDbField::orvixId));
      bst->setReadProperty(SdcKey::shortName, b.value(TesDbField::shortName));
      bst->setReadProperty(SdcKey::fullName, b.value(TesDbField::fullName));
      bst->setProperty(SdcKey::annotation, b.value(TesDbField::annotation));
      if (annotationsWhenAsked) bst->readAnnotationWhenAsked(QStringLiteral("bst"), bstId);
    }
  }

  const QMultiHash<int, int> links = db->molGetMcpMcpPairs(molOrvixId);
  for (auto it = links.cbegin(); it != links.cend(); ++it) {
    SdcMcp* first = getSdcMcpAt(it.key());
    SdcMcp* second = getSdcMcpAt(it.value());
    if (first && second) scene->linkSdcMcpItems(first->getTesEllipseItemMcp(), second->getTesEllipseItemMcp());
  }
}

void SdcMol::setMolColor(const QString& colorName) {
  setProperty(SdcKey::molColor, colorName);
  auto recolour = [&](QAbstractGraphicsShapeItem* item) {
    if (!item) return;
    QBrush brush = item->brush();
    brush.setColor(QColor(colorName));
    item->setBrush(brush);
  };
  for (SdcMcp* component : getListSdcMcp()) {
    recolour(component->getTesEllipseItemMcp());
    for (SdcBst* site : component->getListSdcBst()) recolour(site->getTesEllipseItemBst());
  }
}

QColor SdcMol::getMolColor() {
  SdcMcp* first = getSdcMcpAt(0);
  if (!QStandardItem::hasChildren() || !first || !first->getTesEllipseItemMcp()) return QColor();
  return first->getTesEllipseItemMcp()->brush().color();
}

QColor SdcMol::getMcpColor() { return molColor; }

void SdcMol::showMappingLabel(bool show, const QString& index, int count) {
  QGraphicsScene* scene = getScene();
  if (!scene) return;
  removeMappingLabel();
  if (!show) return;

  indexLabel = new TesRectItemWithText();
  indexLabel->setSdc(this);
  scene->addItem(indexLabel);
  indexLabel->setRectFromScene(getSceneBoundingRect());

  const int n = index.toInt();
  const int hue = (360 / std::max(count, 1)) * n;
  indexLabel->setBrush(QBrush(QColor::fromHsl(hue, 100, 60, 255), Qt::SolidPattern));
  indexLabel->setOpacity(0.5);
  indexLabel->setText(QString::number(n + 1));

  qreal top = indexLabel->zValue();
  for (QGraphicsItem* item : indexLabel->collidingItems()) top = std::max(top, item->zValue());
  indexLabel->setZValue(top + 0.5);
}

void SdcMol::removeMappingLabel() {
  QGraphicsScene* scene = getScene();
  if (!scene || !indexLabel) return;
  indexLabel->hide();
  scene->removeItem(indexLabel);
  delete indexLabel;
  indexLabel = nullptr;
}
