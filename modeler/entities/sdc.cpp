/*
 * Keeps a tree of model entities that are at once Qt objects and item rows, and passes changes up
 * that tree. setProperty stores a value, announces a new non-empty one and signals it on each
 * ancestor, so a listener at the root hears edits made below. Beside the current properties lie
 * the values as read, which decide what a save writes. childSdcs and parentSdc form the entity
 * tree; item rows follow it only for children added with a row.
 */
#include "modeler/entities/sdc.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/browser/long_text.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPen>

#include <algorithm>
#include <memory>
#include <utility>

Sdc::Sdc(QObject* parent) : QObject(parent), QStandardItem() {
  setItemTitle(QString());
  setProperty(SdcKey::shortName, QString());
}

// The QStandardItem part deletes the child rows after this body.
Sdc::~Sdc() = default;

// Answers -1 without a parent, and also for a child that removeChildSdc took out of the list,
// since its parent link remains.
int Sdc::getIndexInParent() {
  if (!parentSdc) return -1;
  return parentSdc->getListChildSdc().indexOf(this);
}

Sdc* Sdc::getParentSdc() { return parentSdc; }

Sdc* Sdc::getRootSdc() {
  Sdc* root = this;
  while (root->getParentSdc()) root = root->getParentSdc();
  return root;
}

QString Sdc::getProperty(int key) {
  if (key == SdcKey::annotation && !annotationTable.isEmpty()) {
    // Both fields are emptied before the read, so the text is fetched at most once. It goes
    // straight into the table without signals, because reading is no edit.
    const QString table = std::exchange(annotationTable, QString());
    const QString orvixId = std::exchange(annotationOrvixId, QString());
    if (Tes::dbModel) properties.insert(key, tes::entity_texts::annotationOf(*Tes::dbModel, table, orvixId));
  }
  return properties.value(key);
}

void Sdc::readAnnotationWhenAsked(const QString& table, const QString& orvixId) {
  annotationTable = table;
  annotationOrvixId = orvixId;
}

int Sdc::getSdcType() { return sdcType; }

bool Sdc::isHighlighted() { return highlighted; }

void Sdc::setProperty(int key, const QString& value) {
  // An empty value is never announced, so an annotation still to be read
  // is only read when a value is set that may differ from it.
  if (key == SdcKey::annotation && value.isEmpty()) readAnnotationWhenAsked(QString(), QString());
  // For an annotation left in the model this call fetches it first, which uses up the pending read
  // before it could overwrite the new value.
  const QString old = getProperty(key);
  // Stored before the signals go out, so listeners that read the entity
  // (the items' tooltips) see the new value.
  properties.insert(key, value);
  if (!value.isEmpty() && value != old) {
    emit propertyChanged(key, value);
    notifyChanged();
  }
  if (key == SdcKey::shortName) updateItemText();
}

void Sdc::setEditedProperty(int key, const QString& value) {
  // Must be taken before the value is stored. setProperty stays silent for an empty value, so the
  // signal sent below is the only one.
  const bool emptied = value.isEmpty() && !getProperty(key).isEmpty();
  setProperty(key, value);
  if (emptied) notifyChanged();
}

void Sdc::setReadProperty(int key, const QString& read, const QString& inPlace) {
  setProperty(key, inPlace);
  // Later setProperty calls leave this entry alone, so a default changed by the user and then
  // changed back is still stored as read.
  readValues.insert(key, tes::KeptValue(read, inPlace));
}

QString Sdc::valueToStore(int key) { return readValues.value(key).toStore(getProperty(key)); }

// A key never read has a default KeptValue, which is not known, so the answer is false;
// ruleNamesToStore then fills in empty names.
bool Sdc::isAsRead(int key) { return readValues.value(key).isHeldAsPut(getProperty(key)); }

// With "1.0" read and index 1 the form held is "1": positionToStore(1) gives "1.0" back, while
// positionToStore(2) gives "2".
void Sdc::setReadPosition(const QString& read, int index) { readPosition = tes::KeptValue(read, QString::number(index)); }

QString Sdc::positionToStore(int index) const { return readPosition.toStore(QString::number(index)); }

void Sdc::removeProperty(int key) {
  // Without this the next getProperty would fetch the annotation and bring the removed value back.
  if (key == SdcKey::annotation) readAnnotationWhenAsked(QString(), QString());
  properties.remove(key);
}

QRectF Sdc::getRectAtPoint(const QPointF& p) { return QRectF(p, QSizeF(0, 0)); }

QList<Sdc*> Sdc::getListChildSdc() { return childSdcs; }

// The child must not be null. It is listed and linked before updateDisplay, because its number
// comes from its index in childSdcs.
void Sdc::addChildSdc(Sdc* child, bool addRow) {
  childSdcs.append(child);
  child->setParentSdc(this);
  if (addRow) {
    appendRow(child);
    child->setEditable(false);
  }
  notifyChildAdded(child);
  child->updateDisplay();
  notifyChanged();
}

bool Sdc::hasChildRow(Sdc* child) {
  // Sdc inherits parent() from both QObject and QStandardItem; the item pointer selects the one
  // for the rows.
  QStandardItem* childItem = child;
  return childItem->parent() == static_cast<QStandardItem*>(this);
}

void Sdc::removeChildSdc(Sdc* child) {
  childSdcs.removeAll(child);
  // takeRow lets go of the row without deleting the item. The remaining children are redrawn
  // afterwards because their numbers move up.
  if (child && hasChildRow(child)) takeRow(static_cast<QStandardItem*>(child)->row());
  for (Sdc* remaining : childSdcs) remaining->updateDisplay();
  notifyChanged();
}

void Sdc::setParentSdc(Sdc* parent) { parentSdc = parent; }

bool Sdc::hasChildSdc() { return !childSdcs.isEmpty(); }

void Sdc::detachFromParent() {
  Sdc* former = parentSdc;
  if (!former) return;
  parentSdc = nullptr;
  former->removeChildSdc(this);
}

QString Sdc::getOrvixId() { return getProperty(SdcKey::orvixId); }

void Sdc::updateDisplay() { updateItemText(); }

void Sdc::updateItemText() {
  QString name = getProperty(SdcKey::shortName);
  if (name.trimmed().isEmpty()) name = QStringLiteral("ShortName not defined");
  QString number;
  if (getParentSdc()) {
    // Sites are numbered through the whole molecule, other children by their place under the
    // parent, from 1: the third child shows "3". A root has no number.
    if (isSdcBst())
      number = QLatin1Char(' ') + QString::number(toSdcBst()->updatePosIndex());
    else
      number = QLatin1Char(' ') + QString::number(getIndexInParent() + 1);
  }
  // A tree row is measured in its whole length: a long name is shown shortened.
  const QString shown = tes::long_text::shortName(name);
  setText(getItemTitle() + number + QStringLiteral(": ") + shown);
  setToolTip(shown.size() == name.size() ? QString() : tes::long_text::shortenedNameFieldNote(name.size()));
}

Sdc* Sdc::getChildSdcAt(int index) {
  if (index < 0 || index >= childSdcs.size()) return nullptr;
  return childSdcs.at(index);
}

Sdc* Sdc::getChildSdcByOrvixId(const QString& orvixId, int occurrence) {
  if (orvixId.isEmpty()) return nullptr;
  int seen = 0;
  for (Sdc* child : childSdcs) {
    // seen rises only on a matching id, so for ids a, b, a the second occurrence of a is the third
    // child. An occurrence below 1 finds nothing.
    if (child->getProperty(SdcKey::orvixId) == orvixId && ++seen == occurrence) return child;
  }
  return nullptr;
}

// The entity itself when it is of the kind, else every entity of the kind
// below it, in tree order (a kind's entities hold no entities of that kind).
// Children answer through their own, possibly overridden, list operation.
template <typename Kind>
QList<Kind*> Sdc::collectOfKind(bool (Sdc::*isKind)(), Kind* (Sdc::*toKind)(),
                                QList<Kind*> (Sdc::*listOfKind)()) {
  // The member pointers dispatch virtually, so a subclass's override is what answers here, and a
  // match ends the descent.
  if ((this->*isKind)()) return {(this->*toKind)()};
  QList<Kind*> result;
  for (Sdc* child : childSdcs)
    if (child) result += (child->*listOfKind)();
  return result;
}

QList<SdcMcp*> Sdc::getListSdcMcp() {
  return collectOfKind<SdcMcp>(&Sdc::isSdcMcp, &Sdc::toSdcMcp, &Sdc::getListSdcMcp);
}

QList<SdcBst*> Sdc::getListSdcBst() {
  return collectOfKind<SdcBst>(&Sdc::isSdcBst, &Sdc::toSdcBst, &Sdc::getListSdcBst);
}

QList<SdcMol*> Sdc::getListSdcMol() {
  return collectOfKind<SdcMol>(&Sdc::isSdcMol, &Sdc::toSdcMol, &Sdc::getListSdcMol);
}

QList<SdcCpx*> Sdc::getListSdcCpx() {
  return collectOfKind<SdcCpx>(&Sdc::isSdcCpx, &Sdc::toSdcCpx, &Sdc::getListSdcCpx);
}

SdcCpx* Sdc::getParentSdcCpx() {
  for (Sdc* ancestor = getParentSdc(); ancestor; ancestor = ancestor->getParentSdc()) {
    if (SdcCpx* complex = ancestor->toSdcCpx()) return complex;
  }
  return nullptr;
}

SdcMol* Sdc::getSdcMol() { return nullptr; }

QString Sdc::getItemTitle() { return itemTitle; }

QPointF Sdc::getSceneTopLeft() { return getSceneBoundingRect().topLeft(); }

QRectF Sdc::getSceneBoundingRect() {
  // By edges rather than QRectF::united, which would drop empty rectangles.
  bool first = true;
  qreal left = 0, top = 0, right = 0, bottom = 0;
  for (Sdc* child : childSdcs) {
    const QRectF r = child->getSceneBoundingRect();
    // The first child sets all four edges, as starting from zeros would stretch the result to the
    // scene origin. Edges 10 to 30 and 50 to 60 give a left of 10 and a width of 50.
    if (first) {
      left = r.left();
      top = r.top();
      right = r.right();
      bottom = r.bottom();
      first = false;
      continue;
    }
    left = std::min(left, r.left());
    top = std::min(top, r.top());
    right = std::max(right, r.right());
    bottom = std::max(bottom, r.bottom());
  }
  return QRectF(left, top, right - left, bottom - top);
}

void Sdc::highlightSdc(Sdc* target) {
  // Each entity clears only its own flag as the walk passes it. At the target the walk goes no
  // deeper, and the highlight spreads to the children unless the target is a component.
  setHighlight(false, false);
  if (this == target) {
    setHighlight(true, !target->isSdcMcp());
    return;
  }
  for (Sdc* child : childSdcs)
    if (child) child->highlightSdc(target);
}

void Sdc::clear() {
  while (!childSdcs.isEmpty()) {
    // Taken off the list before its row is deleted, so no pointer to a destroyed child stays. A
    // child without a row is only emptied.
    Sdc* child = childSdcs.takeFirst();
    if (!child) continue;
    child->clear();
    if (hasChildRow(child)) removeRow(static_cast<QStandardItem*>(child)->row());
  }
  properties.clear();
  readValues.clear();
  readPosition = tes::KeptValue();
  // Puts the empty entry back and, through updateItemText, renews the row's text, which clearing
  // the table alone would leave showing the old name.
  setProperty(SdcKey::shortName, QString());
  parentSdc = nullptr;
  highlighted = false;
}

bool Sdc::isEmpty() {
  if (!childSdcs.isEmpty()) return false;
  return std::all_of(properties.cbegin(), properties.cend(), [](const QString& v) { return v.isEmpty(); });
}

bool Sdc::isSpare() { return false; }

// Works in two passes: the first hangs components on a pivot and sites on their components, so one
// rotation carries them all; the second reads where each landed and sets it upright there.
void Sdc::rotate(qreal angle) {
  if (isSdcBst()) return;
  const QList<SdcMcp*> components = getListSdcMcp();
  if (components.isEmpty()) return;
  TesEllipseItemMcp* firstEllipse = components.first()->getTesEllipseItemMcp();
  QGraphicsScene* scene = firstEllipse ? firstEllipse->scene() : nullptr;
  if (!scene) return;

  const QRectF r = getSceneBoundingRect();
  // A temporary pivot item at the drawing's top-left corner carries every
  // component while it turns.
  auto pivot = std::make_unique<QGraphicsRectItem>(0, 0, r.width(), r.height());
  QPen pen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  pivot->setPen(pen);
  scene->addItem(pivot.get());
  pivot->setPos(r.topLeft());

  auto resetToOrigin = [](QGraphicsEllipseItem* e, const QRectF& sceneRect) {
    e->setRect(0, 0, sceneRect.width(), sceneRect.height());
  };
  for (SdcMcp* component : components) {
    TesEllipseItemMcp* ellipse = component->getTesEllipseItemMcp();
    if (!ellipse) continue;
    const QRectF mcpRect = ellipse->sceneBoundingRect();
    // Taken before the component's ellipse moves, which would carry along sites that are its
    // children. A site without an ellipse gets an empty entry so that i stays in step.
    QList<QRectF> siteRects;
    for (SdcBst* site : component->getListSdcBst())
      siteRects.append(site->getTesEllipseItemBst() ? site->getTesEllipseItemBst()->sceneBoundingRect() : QRectF());
    resetToOrigin(ellipse, mcpRect);
    ellipse->setParentItem(pivot.get());
    ellipse->setPos(pivot->mapFromScene(mcpRect.topLeft()));
    int i = 0;
    for (SdcBst* site : component->getListSdcBst()) {
      const QRectF siteRect = siteRects.at(i++);
      TesEllipseItemBst* siteEllipse = site->getTesEllipseItemBst();
      if (!siteEllipse) continue;
      resetToOrigin(siteEllipse, siteRect);
      siteEllipse->setParentItem(ellipse);
      siteEllipse->setPos(ellipse->mapFromScene(siteRect.topLeft()));
    }
  }

  // Turns about the pivot's own origin, which setPos placed at the drawing's top-left corner.
  pivot->setRotation(angle);

  for (SdcMcp* component : components) {
    TesEllipseItemMcp* ellipse = component->getTesEllipseItemMcp();
    if (!ellipse) continue;
    const QRectF mcpRect = ellipse->sceneBoundingRect();
    QList<QRectF> siteRects;
    for (SdcBst* site : component->getListSdcBst())
      siteRects.append(site->getTesEllipseItemBst() ? site->getTesEllipseItemBst()->sceneBoundingRect() : QRectF());
    resetToOrigin(ellipse, mcpRect);
    // The ellipse has to leave the pivot before that is destroyed, because a graphics item deletes
    // its child items. Without a parent its position is in scene coordinates.
    ellipse->setParentItem(nullptr);
    ellipse->setPos(mcpRect.topLeft());
    int i = 0;
    for (SdcBst* site : component->getListSdcBst()) {
      const QRectF siteRect = siteRects.at(i++);
      TesEllipseItemBst* siteEllipse = site->getTesEllipseItemBst();
      if (!siteEllipse) continue;
      resetToOrigin(siteEllipse, siteRect);
      siteEllipse->setPos(ellipse->mapFromScene(siteRect.topLeft()));
      site->updateLabel();
    }
  }

  // removeItem hands back the ownership that addItem gave the scene, so the unique_ptr alone
  // deletes the pivot.
  scene->removeItem(pivot.get());
  notifyChanged();
}

void Sdc::updateHighlightItem() {}

bool Sdc::isSameAsDb() { return false; }

Sdc* Sdc::toSdc() { return this; }
SdcBst* Sdc::toSdcBst() { return nullptr; }
bool Sdc::isSdcBst() { return false; }
SdcMcp* Sdc::toSdcMcp() { return nullptr; }
bool Sdc::isSdcMcp() { return false; }
SdcMol* Sdc::toSdcMol() { return nullptr; }
bool Sdc::isSdcMol() { return false; }
SdcMli* Sdc::toSdcMli() { return nullptr; }
bool Sdc::isSdcMli() { return false; }
SdcCpx* Sdc::toSdcCpx() { return nullptr; }
bool Sdc::isSdcCpx() { return false; }
SdcCxi* Sdc::toSdcCxi() { return nullptr; }
bool Sdc::isSdcCxi() { return false; }
SdcTrn* Sdc::toSdcTrn() { return nullptr; }
bool Sdc::isSdcTrn() { return false; }
SdcBstBst* Sdc::toSdcBstBst() { return nullptr; }
bool Sdc::isSdcBstBst() { return false; }
SdcBstBstMli* Sdc::toSdcBstBstMli() { return nullptr; }
bool Sdc::isSdcBstBstMli() { return false; }
SdcBstBstCpx* Sdc::toSdcBstBstCpx() { return nullptr; }
bool Sdc::isSdcBstBstCpx() { return false; }
SdcBstBstCxi* Sdc::toSdcBstBstCxi() { return nullptr; }
bool Sdc::isSdcBstBstCxi() { return false; }
Sdc* Sdc::toSdcSpare() { return nullptr; }
bool Sdc::isSdcSpare() { return false; }

QGraphicsScene* Sdc::getScene() {
  const QList<SdcMcp*> components = getListSdcMcp();
  if (components.isEmpty() || !components.first()->getTesEllipseItemMcp()) return nullptr;
  return components.first()->getTesEllipseItemMcp()->scene();
}

void Sdc::setSdcType(int type) { sdcType = type; }

void Sdc::setItemTitle(const QString& title) {
  itemTitle = title;
  setProperty(SdcKey::shortName, QString());
}

void Sdc::setHighlight(bool status, bool extendable) {
  highlighted = status;
  if (!extendable) return;
  // A transformation keeps empty entries for a complex not chosen yet.
  for (Sdc* child : childSdcs)
    if (child) child->setHighlight(status, true);
}

QHash<int, QString> Sdc::getHashProperty() const { return properties; }

void Sdc::copyPropertiesTo(Sdc* other) {
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) other->setProperty(it.key(), it.value());
  for (auto it = readValues.cbegin(); it != readValues.cend(); ++it) other->readValues.insert(it.key(), it.value());
  // An annotation still to be read goes over as such: read when asked, the same text.
  if (!annotationTable.isEmpty()) other->readAnnotationWhenAsked(annotationTable, annotationOrvixId);
  // Only an entity with item rows passes the copy on; its children are then matched by index,
  // whatever their ids.
  if (!QStandardItem::hasChildren()) return;
  const QList<Sdc*> partners = other->getListChildSdc();
  for (int i = 0; i < childSdcs.size() && i < partners.size(); ++i) childSdcs.at(i)->copyPropertiesTo(partners.at(i));
}

void Sdc::clearProperties() {
  // Unlike clear, this keeps the children and the parent link, and it leaves the row's text as it
  // is.
  properties.clear();
  readValues.clear();
  readPosition = tes::KeptValue();
  readAnnotationWhenAsked(QString(), QString());
}

int Sdc::getMapIndex() const { return mapIndex; }

void Sdc::setMapIndex(int index) { mapIndex = index; }

void Sdc::resetMapIndex() { mapIndex = parentSdc ? getIndexInParent() : -1; }

void Sdc::notifyChanged() {
  for (Sdc* entity = this; entity; entity = entity->getParentSdc()) emit entity->signal_changed();
}

void Sdc::notifyChildAdded(Sdc* child) { emit getRootSdc()->childSdcAdded(child); }

QList<SdcBst*> sortListSdcBstByOrvixId(const QList<SdcBst*>& sites) {
  QList<SdcBst*> sorted = sites;
  // Stable, so sites with equal ids keep their given order. Compared as text, "10" comes before
  // "2".
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](SdcBst* a, SdcBst* b) { return a->getOrvixId() < b->getOrvixId(); });
  return sorted;
}
