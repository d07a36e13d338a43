/*
 * Numbers a binding site through its whole molecule and keeps its ellipse in step with it. The
 * number is worked out anew from the component order at each call, so it holds no state, and both
 * the tree row and the ellipse's label take it from updatePosIndex.
 */
#include "modeler/entities/sdc_bst.h"

#include "common/diagnostics.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"

#include <QLineF>

SdcBst::SdcBst(QObject* parent) : Sdc(parent) {
  setSdcType(tesSdcType::bst);
  setItemTitle(QStringLiteral("Binding site"));
}

SdcBst::~SdcBst() = default;

void SdcBst::updateDisplay() {
  // Without a parent there is no molecule to count in, so the display waits until the site is
  // added.
  if (!getParentSdc()) return;
  updateItemText();
  updateLabel();
}

SdcMol* SdcBst::getSdcMol() { return getParentSdc() ? getParentSdc()->getSdcMol() : nullptr; }

QRectF SdcBst::getSceneBoundingRect() { return ellipseItem ? ellipseItem->sceneBoundingRect() : QRectF(); }

bool SdcBst::isEmpty() { return false; }

SdcBst* SdcBst::toSdcBst() { return this; }
bool SdcBst::isSdcBst() { return true; }

void SdcBst::setTesEllipseItemBst(TesEllipseItemBst* item) {
  ellipseItem = item;
  if (item && !item->getSdcBst()) item->setSdcBst(this);
}

TesEllipseItemBst* SdcBst::getTesEllipseItemBst() { return ellipseItem; }

SdcMcp* SdcBst::getSdcMcp() { return getParentSdc() ? getParentSdc()->toSdcMcp() : nullptr; }

int SdcBst::updatePosIndex() {
  SdcMol* mol = getSdcMol();
  SdcMcp* mcp = getSdcMcp();
  if (!mol || !mcp) {
    tes::diag::line(QStringLiteral("Error found at void SdcBst::updatePosIndex()"));
    return 0;
  }
  // Counts the sites of the earlier components: the second site of a component that follows one
  // with three sites gets 1 + 3 + 1 = 5.
  int sum = 0;
  const int componentIndex = mcp->getIndexInParent();
  for (int i = 0; i < componentIndex; ++i) {
    if (Sdc* earlier = mol->getChildSdcAt(i)) sum += earlier->getListChildSdc().size();
  }
  return getIndexInParent() + sum + 1;
}

void SdcBst::updateLabel() {
  if (ellipseItem) ellipseItem->setLabelText(QString::number(updatePosIndex()));
}

void SdcBst::setPinnedHighlight(bool value) {
  pinned = value;
  setHighlight(true, false);
}

bool SdcBst::isPinnedHighlight() { return pinned; }

bool SdcBst::isCloseTo(SdcBst* other) {
  if (!ellipseItem || !other || !other->getTesEllipseItemBst()) return false;
  const QRectF a = ellipseItem->sceneBoundingRect();
  const QRectF b = other->getTesEllipseItemBst()->sceneBoundingRect();
  // Two circles 10 across give 40 / 4 + 2 = 12, so centres 11 apart count as close and centres 12
  // apart do not.
  const qreal reach = (a.width() + a.height() + b.width() + b.height()) / 4 + 2;
  return reach > QLineF(a.center(), b.center()).length();
}

void SdcBst::setReadComponentPosition(const QString& read, const QString& componentPosition) {
  readComponentPosition = tes::KeptValue(read, componentPosition);
}

QString SdcBst::componentPositionToStore(const QString& componentPosition) const {
  return readComponentPosition.toStore(componentPosition);
}

void SdcBst::setHighlight(bool status, bool) {
  // A pinned site stays highlighted when a walk such as highlightSdc clears the others.
  if (ellipseItem) ellipseItem->setHighlighted(status || pinned);
}
