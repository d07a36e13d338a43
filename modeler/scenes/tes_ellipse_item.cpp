/*
 * Tests component and site ellipses for overlap and containment, and highlights those that cross.
 * The tests over a list or an entity gather the ellipses with the ellipsesOf helpers and then ask
 * intersectsEllipse or containsEllipse for each pair. Those two compare paths in scene
 * coordinates, so items with different parents can be compared.
 */
#include "modeler/scenes/tes_ellipse_item.h"

#include "modeler/entities/sdc.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_hairline_pen.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QPainterPath>

namespace {

QPainterPath inscribedEllipse(const QGraphicsItem* item) {
  QPainterPath path;
  // The ellipse fills the upright scene rectangle, so for a rotated item it differs from the drawn
  // outline.
  path.addEllipse(item->sceneBoundingRect());
  return path;
}

// The component ellipses of the list, each followed (on request) by its sites'.
QList<TesEllipseItem*> ellipsesOf(const QList<SdcMcp*>& components, bool withSites) {
  QList<TesEllipseItem*> result;
  // The components must not be null, but their ellipses may be: the pair tests answer false for
  // null.
  for (SdcMcp* component : components) {
    result.append(component->getTesEllipseItemMcp());
    if (!withSites) continue;
    for (SdcBst* site : component->getListSdcBst()) result.append(site->getTesEllipseItemBst());
  }
  return result;
}

// Every component ellipse of the entity first, then every site ellipse.
QList<TesEllipseItem*> ellipsesOf(Sdc* entity) {
  QList<TesEllipseItem*> result;
  // A null entity counts as one without ellipses: intersectsAnyOf is then false and containsAllOf
  // true.
  if (!entity) return result;
  for (SdcMcp* component : entity->getListSdcMcp()) result.append(component->getTesEllipseItemMcp());
  for (SdcBst* site : entity->getListSdcBst()) result.append(site->getTesEllipseItemBst());
  return result;
}

}  // namespace

TesEllipseItem::TesEllipseItem() : TesGItem(), QGraphicsEllipseItem() {
  setPen(tes::hairlinePen());
  setBrush(QBrush(Qt::white));
}

TesEllipseItem::~TesEllipseItem() = default;

int TesEllipseItem::type() const { return TesItemType::ellipse; }

void TesEllipseItem::setHighlighted(bool on) {
  showHighlightItem(on);
  highlighted = on;
}

bool TesEllipseItem::isHighlighted() { return highlighted; }

void TesEllipseItem::notifyPosChanged() { emit posChanged(); }

bool TesEllipseItem::intersectsAny(const QList<SdcMcp*>& components, bool withSites) {
  for (TesEllipseItem* ellipse : ellipsesOf(components, withSites))
    if (intersectsEllipse(ellipse)) return true;
  return false;
}

bool TesEllipseItem::intersectsAnyOf(Sdc* entity) {
  for (TesEllipseItem* ellipse : ellipsesOf(entity))
    if (intersectsEllipse(ellipse)) return true;
  return false;
}

bool TesEllipseItem::containsAll(const QList<SdcMcp*>& components, bool withSites) {
  for (TesEllipseItem* ellipse : ellipsesOf(components, withSites))
    if (!containsEllipse(ellipse)) return false;
  // An empty list also ends here with true, whereas a null ellipse or one in another scene has
  // already made the result false.
  return true;
}

bool TesEllipseItem::containsAllOf(Sdc* entity) {
  for (TesEllipseItem* ellipse : ellipsesOf(entity))
    if (!containsEllipse(ellipse)) return false;
  return true;
}

bool TesEllipseItem::intersectsEllipse(TesEllipseItem* other) {
  // Two items without a scene would compare as equal, so this item's own scene is tested first.
  if (!other || !scene() || other->scene() != scene()) return false;
  return inscribedEllipse(this).intersects(inscribedEllipse(other));
}

bool TesEllipseItem::containsEllipse(TesEllipseItem* other) {
  if (!other || !scene() || other->scene() != scene()) return false;
  return inscribedEllipse(this).contains(inscribedEllipse(other));
}

QList<TesEllipseItem*> TesEllipseItem::getListOverlappedTesEllipseItem(Sdc* entity) {
  QList<TesEllipseItem*> result;
  for (TesEllipseItem* ellipse : ellipsesOf(entity))
    if (ellipse && intersectsEllipse(ellipse) && !containsEllipse(ellipse)) result.append(ellipse);
  return result;
}

void TesEllipseItem::highlightOverlaps(Sdc* entity) {
  const QList<TesEllipseItem*> overlapped = getListOverlappedTesEllipseItem(entity);
  // Without an overlap nothing changes: highlights set earlier are not cleared here.
  if (overlapped.isEmpty()) return;
  setHighlighted(true);
  for (TesEllipseItem* ellipse : overlapped) ellipse->setHighlighted(true);
}

TesEllipseItem* TesEllipseItem::toTesEllipseItem() { return this; }
bool TesEllipseItem::isTesEllipseItem() { return true; }
