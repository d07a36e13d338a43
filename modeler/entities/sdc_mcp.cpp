/*
 * Connects a component with the ellipse that draws it and carries its states between the ellipse's
 * tags, the states property and the model database. The tags belong to the ellipse, so it has to
 * be set before states are added or loaded; until then those calls do nothing and the tag list is
 * empty. Beside the tags, the position and colour texts read for each state are kept by state
 * name, so that a save can write unchanged values back as they were.
 */
#include "modeler/entities/sdc_mcp.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_highlight_item.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"

#include <QColor>
#include <QStringList>

SdcMcp::SdcMcp(QObject* parent) : Sdc(parent) {
  setSdcType(tesSdcType::mcp);
  setItemTitle(QStringLiteral("Molecule component"));
}

SdcMcp::~SdcMcp() = default;

SdcMol* SdcMcp::getSdcMol() { return getParentSdc() ? getParentSdc()->toSdcMol() : nullptr; }

QRectF SdcMcp::getSceneBoundingRect() { return ellipseItem ? ellipseItem->sceneBoundingRect() : QRectF(); }

bool SdcMcp::isEmpty() { return false; }

void SdcMcp::updateHighlightItem() {
  if (ellipseItem && ellipseItem->getTesHighlightItem()) ellipseItem->getTesHighlightItem()->updateGeometry();
}

SdcMcp* SdcMcp::toSdcMcp() { return this; }
bool SdcMcp::isSdcMcp() { return true; }

// An item that already names a component keeps it, and then only this side of the link changes.
// Null drops the pointer here and leaves the former ellipse untouched.
void SdcMcp::setTesEllipseItemMcp(TesEllipseItemMcp* item) {
  ellipseItem = item;
  if (item && !item->getSdcMcp()) item->setSdcMcp(this);
}

TesEllipseItemMcp* SdcMcp::getTesEllipseItemMcp() { return ellipseItem; }

void SdcMcp::addSdcBst(SdcBst* bst) { addChildSdc(bst, true); }

// A linked ellipse without a component gives a null entry, so callers must test each one, as
// SdcMol::componentLinks does.
QList<SdcMcp*> SdcMcp::getListAdjacentSdcMcp() {
  QList<SdcMcp*> result;
  if (!ellipseItem) return result;
  for (TesEllipseItemMcp* linked : ellipseItem->getListLinkedTesEllipseItemMcp())
    result.append(linked ? linked->getSdcMcp() : nullptr);
  return result;
}

void SdcMcp::addStateTag(const QString& stateName, const QString& colorName) {
  if (!ellipseItem) return;
  auto* tag = new TesRectItemMcpSticky();
  tag->setColor(QColor(colorName), true);
  tag->setStateName(stateName);
  ellipseItem->addTesRectItemMcpSticky(tag, true);
}

QList<TesRectItemMcpSticky*> SdcMcp::getListTesRectItemMcpSticky() {
  return ellipseItem ? ellipseItem->getListTesRectItemMcpSticky() : QList<TesRectItemMcpSticky*>();
}

void SdcMcp::setAllStateMode(int mode) {
  for (TesRectItemMcpSticky* tag : getListTesRectItemMcpSticky()) tag->setStateMode(mode);
}

// Tags "P" in mode 1, "U" in mode 2 and "A" in mode 0 give "P(-);U(0);A".
QString SdcMcp::getStatesText() {
  QStringList names;
  for (TesRectItemMcpSticky* tag : getListTesRectItemMcpSticky()) {
    QString name = tag->getStateName();
    if (tag->getStateMode() == 1)
      name += QStringLiteral("(-)");
    else if (tag->getStateMode() == 2)
      name += QStringLiteral("(0)");
    names.append(name);
  }
  return names.join(QLatin1Char(';'));
}

void SdcMcp::updateStatesProperty() {
  // The list is also empty without an ellipse, so a component that is not drawn keeps the states
  // it has.
  if (getListTesRectItemMcpSticky().isEmpty()) return;
  setProperty(SdcKey::states, getStatesText());
}

// Existing tags are reused by index and keep their colour; only name and mode are set. With three
// rows and two tags, two are renamed and one is added. The states property is not touched here.
void SdcMcp::loadStatesFromDb() {
  const QString id = getProperty(SdcKey::orvixId);
  if (id.isEmpty() || !ellipseItem || !Tes::dbModel) return;
  const QList<QStringList> rows = Tes::dbModel->mcpGetStateList(id);
  const QList<TesRectItemMcpSticky*> tags = ellipseItem->getListTesRectItemMcpSticky();
  for (int i = 0; i < rows.size(); ++i) {
    TesRectItemMcpSticky* tag = i < tags.size() ? tags.at(i) : nullptr;
    if (!tag) {
      tag = new TesRectItemMcpSticky();
      ellipseItem->addTesRectItemMcpSticky(tag, true);
    }
    tag->setStateName(rows.at(i).value(0));
    tag->setStateMode(0);
  }
  // The list was copied before tags were added or removed, so its indexes hold while the ellipse's
  // own list shrinks. With one row and three tags, tags 2 and 1 go.
  for (int i = tags.size() - 1; i >= rows.size(); --i) ellipseItem->removeTesRectItemMcpSticky(tags.at(i));
}

void SdcMcp::setReadStatePosition(const QString& stateName, const QString& read, int index) {
  // Keyed by name, so reading the same name again replaces the earlier entry. "2.0" read for index
  // 2 is kept beside "2", and is what a save writes while the index is still 2.
  readStatePositions.insert(stateName, tes::KeptValue(read, QString::number(index)));
}

QString SdcMcp::statePositionToStore(const QString& stateName, int index) const {
  return readStatePositions.value(stateName).toStore(QString::number(index));
}

void SdcMcp::setReadStateColor(const QString& stateName, const QString& read) {
  // The tag draws a colour it cannot read as black.
  readStateColors.insert(stateName, tes::KeptValue(read, QColor(read).name()));
}

QString SdcMcp::stateColorToStore(const QString& stateName, const QString& current) const {
  return readStateColors.value(stateName).toStore(current);
}

void SdcMcp::setHighlight(bool status, bool extendedToBst) {
  if (ellipseItem) ellipseItem->setHighlighted(status);
  if (!extendedToBst) return;
  for (SdcBst* site : getListSdcBst()) site->setHighlight(status, false);
}
