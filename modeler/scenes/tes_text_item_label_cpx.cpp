/*
 * Keeps a complex's label in step with its name and its ellipses. setSdc refreshes both text and
 * place; updatePosition reads the ellipses' scene rectangles at the time of the call, so it must
 * be called again after they move.
 */
#include "modeler/scenes/tes_text_item_label_cpx.h"

#include "modeler/browser/long_text.h"
#include "modeler/entities/sdc.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"

// The label is in no scene yet, so the position step inside setSdc returns early; call
// updatePosition once the scene holds it.
TesTextItemLabelCpx::TesTextItemLabelCpx(Sdc* complex) {
  setFont(getDefaultFont());
  setSdc(complex);
}

TesTextItemLabelCpx::~TesTextItemLabelCpx() = default;

TesTextItemLabelCpx* TesTextItemLabelCpx::toTesTextItemLabelCpx() { return this; }

QFont TesTextItemLabelCpx::getDefaultFont() {
  QFont font;
  font.setPointSize(16);
  font.setWeight(75);
  return font;
}

void TesTextItemLabelCpx::setSdc(Sdc* entity) {
  sdc = entity;
  updateText();
  updatePosition();
}

SdcCpx* TesTextItemLabelCpx::getSdcCpx() { return sdc->toSdcCpx(); }

void TesTextItemLabelCpx::updateText() {
  if (!sdc) return;
  const QString name = sdc->getProperty(SdcKey::shortName);
  setPlainText(tes::long_text::shortName(name));
  if (name.isEmpty()) hide();
}

void TesTextItemLabelCpx::updatePosition() {
  if (!scene() || !sdc || !sdc->isSdcCpx()) return;
  // The rectangle of the component ellipses alone, sites left out.
  QRectF components;
  for (SdcMcp* component : sdc->getListSdcMcp()) {
    if (TesEllipseItemMcp* ellipse = component->getTesEllipseItemMcp())
      components = components.isNull() ? ellipse->sceneBoundingRect() : components.united(ellipse->sceneBoundingRect());
  }
  const QRectF label = boundingRect();
  // setPos places the top left corner: a label of 80 by 20 over the centre (100, 50) goes to (60,
  // 40).
  setPos(components.center() - QPointF(label.width() / 2, label.height() / 2));
}
