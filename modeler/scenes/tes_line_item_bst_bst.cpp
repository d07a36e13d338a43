/*
 * Draws the line between the two sites of a pair and refits it on updateBstPos, which runs rim to
 * rim unless a subclass chooses centre to centre. The pair is the only store of the sites:
 * ellipses given to the line are passed on to it as sites and read back from it. A line therefore
 * needs its pair first, either created in the constructor or bound with setSdcBstBst.
 */
#include "modeler/scenes/tes_line_item_bst_bst.h"

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_highlight_item.h"

#include "common/diagnostics.h"

#include <QLineF>
#include <QPainterPath>
#include <QPen>

namespace {

QPainterPath ellipsePath(const QRectF& r) {
  QPainterPath path;
  path.addEllipse(r);
  return path;
}

QPainterPath segmentPath(const QPointF& a, const QPointF& b) {
  QPainterPath path(a);
  path.lineTo(b);
  return path;
}

// The point at distance len from `from` on the ray through `towards`.
QPointF along(const QPointF& from, const QPointF& towards, qreal len) {
  // The two points must differ, as a ray without length has no direction.
  QLineF ray(from, towards);
  ray.setLength(len);
  return ray.p2();
}

}  // namespace

TesLineItemBstBst::TesLineItemBstBst() = default;
TesLineItemBstBst::~TesLineItemBstBst() = default;

TesLineItemBstBst* TesLineItemBstBst::toTesLineItemBstBst() { return this; }
bool TesLineItemBstBst::isTesLineItemBstBst() { return true; }

QList<TesEllipseItemBst*> TesLineItemBstBst::getListTesEllipseItemBst() {
  QList<TesEllipseItemBst*> result;
  SdcBstBst* pair = getSdcBstBst();
  if (!pair) return result;
  // A null entry stands for a site that is missing or not drawn, so positions match the pair's
  // site list.
  for (SdcBst* site : pair->getListSdcBst()) result.append(site ? site->getTesEllipseItemBst() : nullptr);
  return result;
}

void TesLineItemBstBst::fitToSites(bool centreToCentre) {
  SdcBstBst* pair = getSdcBstBst();
  if (!pair) return;
  const QList<SdcBst*> sites = pair->getListSdcBst();
  if (sites.size() != 2 || !sites.at(0) || !sites.at(1)) return;
  TesEllipseItemBst* e0 = sites.at(0)->getTesEllipseItemBst();
  TesEllipseItemBst* e1 = sites.at(1)->getTesEllipseItemBst();
  if (!e0 || !e1 || e0->scene() != scene() || e1->scene() != scene()) return;

  // Ends are worked out in scene coordinates and later used as the line's own, which agrees only
  // while the line has no parent and stands unmoved at the scene origin.
  const QRectF r0 = e0->sceneBoundingRect();
  const QRectF r1 = e1->sceneBoundingRect();
  QPointF c0 = r0.center();
  QPointF c1 = r1.center();
  if (!centreToCentre) {
    const QPainterPath ellipse0 = ellipsePath(r0);
    const QPainterPath ellipse1 = ellipsePath(r1);
    qreal len = QLineF(c0, c1).length();
    // Each round takes one unit off every end that still touches an ellipse. For circles of radius
    // 10 centred at x = 0 and 100 the ends go to 1 and 99, then 2 and 98, and stop at about 10 and
    // 90. When the ellipses overlap, len runs down to zero and ends the loop, leaving a line at
    // most one unit long.
    while (len > 0) {
      const QPainterPath segment = segmentPath(c0, c1);
      const bool touches0 = segment.intersects(ellipse0);
      const bool touches1 = segment.intersects(ellipse1);
      if (!touches0 && !touches1) break;
      if (touches1 && len > 0) {
        len -= 1;
        // At zero the end stays put, so the two points never coincide and along() keeps a
        // direction.
        if (len > 0) c1 = along(c0, c1, len);
      }
      if (touches0 && len > 0) {
        len -= 1;
        // Measured from the other end as just moved, so len stays the true distance between the
        // ends.
        if (len > 0) c0 = along(c1, c0, len);
      }
    }
  }
  setLine(QLineF(c0, c1));
  setZValue(4);
  // The outline is created hidden if need be and refitted after setLine, since it copies the line
  // as it is at that moment.
  if (!getTesHighlightItem()) showHighlightItem(false);
  if (TesHighlightItem* h = getTesHighlightItem()) h->updateGeometry();
}

void TesLineItemBstBst::setSdcBstBst(SdcBstBst* pair) {
  if (!pair) return;
  // Set directly and not through setSdc, so no tooltip refresh is connected; the slot gives
  // tooltips only to ellipses. A null pair is ignored and the present one stays.
  sdc = pair;
  if (!pair->getTesLineItemBstBst()) pair->setTesLineItemBstBst(this);
}

SdcBstBst* TesLineItemBstBst::getSdcBstBst() { return sdc ? sdc->toSdcBstBst() : nullptr; }

void TesLineItemBstBst::addTesEllipseItemBst(TesEllipseItemBst* s) {
  SdcBst* site = s ? s->getSdcBst() : nullptr;
  SdcBstBst* pair = getSdcBstBst();
  // Without a bound pair, or for an ellipse without a site, the call is logged and changes
  // nothing.
  if (!site || !pair) {
    tes::diag::line(
        QStringLiteral("Error found at void TesLineItemBstBst::addTesEllipseItemBst(TesEllipseItemBst * s)"));
    return;
  }
  pair->addSdcBst(site);
}

void TesLineItemBstBst::updateBstPos() { fitToSites(false); }

namespace {

template <typename Pair>
void createPair(TesLineItemBstBst* line, bool createSdc) {
  // Without createSdc the line has no entity, and fitToSites does nothing until the caller binds a
  // pair.
  if (!createSdc) return;
  auto* pair = new Pair();
  line->setSdcBstBst(pair);
}

}  // namespace

TesLineItemBstBstCpx::TesLineItemBstBstCpx(bool createSdc) {
  QPen pen(Qt::blue);
  // Width 0 makes the pen cosmetic, one device pixel at every zoom.
  pen.setWidth(0);
  setPen(pen);
  setZValue(3);
  createPair<SdcBstBstCpx>(this, createSdc);
}
TesLineItemBstBstCpx::~TesLineItemBstBstCpx() = default;
TesLineItemBstBstCpx* TesLineItemBstBstCpx::toTesLineItemBstBstCpx() { return this; }
bool TesLineItemBstBstCpx::isTesLineItemBstBstCpx() { return true; }
void TesLineItemBstBstCpx::updateBstPos() { fitToSites(true); }

TesLineItemBstBstCxi::TesLineItemBstBstCxi(bool createSdc) {
  QPen pen(Qt::green);
  pen.setWidth(0);
  pen.setStyle(Qt::DashLine);
  setPen(pen);
  createPair<SdcBstBstCxi>(this, createSdc);
}
TesLineItemBstBstCxi::~TesLineItemBstBstCxi() = default;
TesLineItemBstBstCxi* TesLineItemBstBstCxi::toTesLineItemBstBstCxi() { return this; }
bool TesLineItemBstBstCxi::isTesLineItemBstBstCxi() { return true; }

// Keeps the hairline pen every scene item starts with.
TesLineItemBstBstMli::TesLineItemBstBstMli(bool createSdc) {
  createPair<SdcBstBstMli>(this, createSdc);
}
TesLineItemBstBstMli::~TesLineItemBstBstMli() = default;
TesLineItemBstBstMli* TesLineItemBstBstMli::toTesLineItemBstBstMli() { return this; }
bool TesLineItemBstBstMli::isTesLineItemBstBstMli() { return true; }
