#include "modeler/entities/sdc_mol.h"

#include "modeldb/db/stored_position.h"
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
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Rows of position pairs compared as links: each pair and the rows in any order.
QStringList asLinks(const QList<QStringList>& rows) {
  QStringList links;
  for (QStringList pair : rows) {
    pair.sort();
    links << pair.join(QLatin1Char('\n'));
  }
  links.sort();
  links.removeDuplicates();
  return links;
}

// A component as stored: its id, its row and its element in the drawing.
struct StoredComponent {
  QString id;
  QHash<int, QString> row;
  QDomElement element;
};

// The site ids of each component (by component id). A site names its
// component by position: of components that share one, it goes to the one
// whose drawing holds it, else to the first.
QHash<QString, QStringList> sitesOfComponents(TesDbSqliteModel& db, const QString& molOrvixId,
                                              const QList<StoredComponent>& components) {
  QHash<QString, QStringList> sitesOf;
  QSet<int> positionsDone;  // as numbers: "4" and "4.0" are one position
  for (const StoredComponent& component : components) {
    const QString position = component.row.value(TesDbField::posIndex);
    // A position that cannot be read names no site's component.
    const std::optional<int> number = tes::db::storedPositionNumber(position);
    if (!number || positionsDone.contains(*number)) continue;
    positionsDone.insert(*number);
    for (const QString& bstId : db.bstGetOrvixIdsOfMcpIndex(molOrvixId, position)) {
      QString owner = component.id;
      for (const StoredComponent& other : components)
        if (tes::db::samePosition(other.row.value(TesDbField::posIndex), position) &&
            !TesShareXml::getEltChildSdcOfId(other.element, QStringLiteral("bst"), bstId).isNull()) {
          owner = other.id;
          break;
        }
      sitesOf[owner] << bstId;
    }
  }
  return sitesOf;
}

}  // namespace

SdcMol::SdcMol(QObject* parent) : Sdc(parent) {
  setSdcType(tesSdcType::mol);
  setItemTitle(QStringLiteral("Molecule"));
}

SdcMol::~SdcMol() = default;

void SdcMol::updateDisplay() {
  updateItemText();
  for (SdcBst* site : getListSdcBst()) site->updateDisplay();
}

void SdcMol::clear() {
  Sdc::clear();
  readNeighbourRows.clear();
  linksAsRead.clear();
  unshownSites.clear();
  keptAccession.clear();
}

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
  // An element without an id (a complex drawing of an earlier version)
  // stands for the molecule it is loaded as; no element stands for none.
  const QString storedId = domEltMol.attribute(QStringLiteral("orvixId"));
  if (!molOrvixId.isEmpty() && molOrvixId != storedId && (domEltMol.isNull() || !storedId.isEmpty())) {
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
  // A receptor is shown membrane associated, as Runwright reads it; one
  // stored with another status (or none) keeps it while it is shown so.
  const QString status = m.value(TesDbField::memAssocStatus);
  setReadProperty(SdcKey::memAssocStatus, status,
                  m.value(TesDbField::category) == QLatin1String("Receptor") ? QStringLiteral("Membrane Associated")
                                                                             : status);

  // A molecule of an earlier version has no colour: it is drawn in the
  // default one, and stored again without one unless the user picks one.
  QColor colour = molColor;
  if (!m.value(TesDbField::color).isEmpty()) colour = QColor(m.value(TesDbField::color));
  setReadProperty(SdcKey::molColor, m.value(TesDbField::color), colour.name());

  if (const QString accession = keptAccession.read(*db, QStringLiteral("mol"), molOrvixId); !accession.isEmpty())
    setProperty(SdcKey::reference, accession);

  const QRectF stored = tgs::getBoundingRectFromElt(domEltMol.firstChildElement(QStringLiteral("boundingRect")));
  const QPointF molTopLeft = atRefPos ? refPos : stored.topLeft() + refPos;

  // Every component row, also those that share a position or hold one that
  // is no whole number; each part's drawing is found by its id first.
  QList<StoredComponent> parts;
  for (const QString& mcpId : db->molGetMcpOrvixIdsByIndex(molOrvixId)) {
    const QHash<int, QString> row = tes::entity_texts::mcpRecord(*db, mcpId, texts);
    parts.append({mcpId, row,
                  TesShareXml::getEltChildSdc(domEltMol, QStringLiteral("mcp"), mcpId, row.value(TesDbField::posIndex),
                                              static_cast<int>(parts.size()))});
  }
  const QHash<QString, QStringList> sitesOf = sitesOfComponents(*db, molOrvixId, parts);

  for (int index = 0; index < parts.size(); ++index) {
    const StoredComponent& part = parts.at(index);
    const QString& mcpId = part.id;
    const QHash<int, QString>& row = part.row;
    const QDomElement& e = part.element;
    const QRectF r = tgs::getBoundingRectFromElt(e.firstChildElement(QStringLiteral("boundingRect")));

    TesEllipseItemMcp* ellipse = scene->addSdcMcpAtRect(r.translated(molTopLeft));
    ellipse->setBrush(QBrush(colour, Qt::SolidPattern));
    auto* mcp = new SdcMcp();
    mcp->setTesEllipseItemMcp(ellipse);
    addSdcMcp(mcp);
    mcp->setProperty(SdcKey::orvixId, mcpId);
    mcp->setReadPosition(row.value(TesDbField::posIndex), index);
    mcp->setReadProperty(SdcKey::shortName, row.value(TesDbField::shortName));
    mcp->setReadProperty(SdcKey::fullName, row.value(TesDbField::fullName));
    mcp->setReadProperty(SdcKey::location, row.value(TesDbField::location));
    mcp->setProperty(SdcKey::annotation, row.value(TesDbField::annotation));
    if (annotationsWhenAsked) mcp->readAnnotationWhenAsked(QStringLiteral("mcp"), mcpId);

    QStringList stateNames;
    for (const QStringList& state : db->mcpGetStateList(mcpId)) {
      mcp->setReadStatePosition(state.value(0), state.value(1), static_cast<int>(stateNames.size()));
      mcp->addStateTag(state.value(0), state.value(2));
      mcp->setReadStateColor(state.value(0), state.value(2));
      stateNames.append(state.value(0));
    }
    mcp->setProperty(SdcKey::states, stateNames.join(QLatin1Char(';')));

    const QStringList sites = sitesOf.value(mcpId);
    for (int rank = 0; rank < sites.size(); ++rank) {
      const QString& bstId = sites.at(rank);
      const QHash<int, QString> b = tes::entity_texts::bstRecord(*db, bstId, texts);
      const QDomElement s =
          TesShareXml::getEltChildSdc(e, QStringLiteral("bst"), bstId, b.value(TesDbField::posIndex), rank);
      if (s.isNull()) continue;  // no place to draw it: one of the unshown sites below
      const QRectF siteRect = tgs::getBoundingRectFromElt(s.firstChildElement(QStringLiteral("boundingRect")));
      TesEllipseItemBst* siteEllipse = scene->addSdcBstAtRect(siteRect, ellipse);
      siteEllipse->setBrush(QBrush(colour, Qt::SolidPattern));
      auto* bst = new SdcBst();
      bst->setTesEllipseItemBst(siteEllipse);
      const int siteIndex = static_cast<int>(mcp->getListSdcBst().size());
      mcp->addSdcBst(bst);
      bst->setProperty(SdcKey::orvixId, b.value(TesDbField::orvixId));
      bst->setReadPosition(b.value(TesDbField::posIndex), siteIndex);
      bst->setReadComponentPosition(b.value(TesDbField::mcpPosIndex), mcp->positionToStore(index));
      bst->setReadProperty(SdcKey::shortName, b.value(TesDbField::shortName));
      bst->setReadProperty(SdcKey::fullName, b.value(TesDbField::fullName));
      bst->setProperty(SdcKey::annotation, b.value(TesDbField::annotation));
      if (annotationsWhenAsked) bst->readAnnotationWhenAsked(QStringLiteral("bst"), bstId);
    }
  }

  // Sites without a component at their position, or without a place in
  // the drawing, cannot be shown: their rows stay as stored.
  if (!molOrvixId.isEmpty())
    for (const QString& bstId : db->molGetBstOrvixIds(molOrvixId))
      if (!getSdcBstByOrvixId(bstId)) unshownSites << bstId;

  // A pair names its components by position; one that names none is kept
  // for the save but drawn as no link.
  readNeighbourRows = db->molGetMcpMcpRows(molOrvixId);
  for (const QStringList& pair : readNeighbourRows) {
    SdcMcp* first = componentAtReadPosition(pair.value(0));
    SdcMcp* second = componentAtReadPosition(pair.value(1));
    if (first && second) scene->linkSdcMcpItems(first->getTesEllipseItemMcp(), second->getTesEllipseItemMcp());
  }
  linksAsRead = asLinks(linkRows());
}

SdcMcp* SdcMol::componentAtReadPosition(const QString& position) {
  const QList<SdcMcp*> components = getListSdcMcp();
  for (int i = 0; i < components.size(); ++i)
    if (components.at(i)->positionToStore(i) == position) return components.at(i);
  // Written otherwise ("1" for "1.0"): the same number.
  for (int i = 0; i < components.size(); ++i)
    if (tes::db::samePosition(components.at(i)->positionToStore(i), position)) return components.at(i);
  return nullptr;
}

QList<QPair<SdcMcp*, SdcMcp*>> SdcMol::componentLinks() {
  QList<QPair<SdcMcp*, SdcMcp*>> links;
  for (SdcMcp* mcp : getListSdcMcp())
    for (SdcMcp* neighbour : mcp->getListAdjacentSdcMcp()) {
      // A removed neighbour may still be listed by the link it had.
      if (!neighbour || neighbour->getSdcMol() != this) continue;
      if (!links.contains(qMakePair(mcp, neighbour)) && !links.contains(qMakePair(neighbour, mcp)))
        links.append(qMakePair(mcp, neighbour));
    }
  return links;
}

QList<QStringList> SdcMol::linkRows() {
  const QList<SdcMcp*> components = getListSdcMcp();
  QList<QStringList> rows;
  for (const auto& [first, second] : componentLinks())
    rows << QStringList{first->positionToStore(static_cast<int>(components.indexOf(first))),
                        second->positionToStore(static_cast<int>(components.indexOf(second)))};
  return rows;
}

QList<QStringList> SdcMol::neighbourRowsToStore() {
  const QList<QStringList> rows = linkRows();
  return asLinks(rows) == linksAsRead ? readNeighbourRows : rows;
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

  // A mapping names molecules by position; one that cannot be read is shown
  // as such. A stored position may lie far past the molecules: its hue goes
  // round the wheel, in whole numbers wide enough for any position.
  const std::optional<int> n = tes::db::storedPositionNumber(index);
  const qint64 position = n.value_or(0);
  const int hue = static_cast<int>((360 / std::max(count, 1)) * position % 360);
  indexLabel->setBrush(QBrush(QColor::fromHsl(hue, 100, 60, 255), Qt::SolidPattern));
  indexLabel->setOpacity(0.5);
  indexLabel->setText(n ? QString::number(position + 1) : QStringLiteral("?"));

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
