/*
 * Gives a binding site its ellipse and text label, ties the ellipse to the site and keeps the
 * highlight of a pinned site on.
 */
#include "modeler/scenes/tes_ellipse_item_bst.h"

#include "modeler/browser/long_text.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/entities/sdc_bst.h"

#include <QFont>
#include <QGraphicsTextItem>

// The label is a child item, so it moves with the ellipse and is deleted with it.
TesEllipseItemBst::TesEllipseItemBst() : label(new QGraphicsTextItem(this)) {
  QFont font;
  font.setPointSize(6);
  font.setStyleHint(QFont::TypeWriter);
  label->setFont(font);
}

TesEllipseItemBst::~TesEllipseItemBst() = default;

void TesEllipseItemBst::setHighlighted(bool on) {
  SdcBst* site = getSdcBst();
  // For a pinned site a request to switch off reaches the base class as true; an ellipse without a
  // site follows the request.
  TesEllipseItem::setHighlighted(on || (site && site->isPinnedHighlight()));
}

TesEllipseItemBst* TesEllipseItemBst::toTesEllipseItemBst() { return this; }
bool TesEllipseItemBst::isTesEllipseItemBst() { return true; }

void TesEllipseItemBst::setSdcBst(SdcBst* site) {
  setSdc(site);
  // An ellipse the site already has is not replaced.
  if (site && !site->getTesEllipseItemBst()) site->setTesEllipseItemBst(this);
}

SdcBst* TesEllipseItemBst::getSdcBst() { return sdc ? sdc->toSdcBst() : nullptr; }

void TesEllipseItemBst::setLabelText(const QString& name) {
  // Fitting measures the text at every size: a long name is fitted shortened.
  const QString text = tes::long_text::shortName(name);
  QFont font = label->font();
  const int pointSize = tes::getFitFontPointSize(text, rect().width(), rect().height(), font);
  // Qt refuses a size of 0 (nothing fits): the label keeps its size then.
  if (pointSize > 0) font.setPointSize(pointSize);
  label->setFont(font);
  label->setPlainText(text);
  const QRectF labelRect = label->sceneBoundingRect();
  // Font and text are set before this, as both change the measured size. With a centre of (50, 40)
  // and a label of 20 by 10 the corner is (40, 35), which is then mapped because a child's
  // position is in its parent's coordinates.
  const QPointF topLeft = sceneBoundingRect().center() - QPointF(labelRect.width() / 2, labelRect.height() / 2);
  label->setPos(mapFromScene(topLeft));
}
