#include "modeler/scenes/tes_rect_item_with_text.h"

#include "modeler/browser/long_text.h"
#include "modeldb/share/tes_widget_helpers.h"

#include <QFont>
#include <QGraphicsSimpleTextItem>

TesRectItemWithText::TesRectItemWithText() : textItem(new QGraphicsSimpleTextItem(this)) {
  QFont font;
  font.setPointSize(20);
  textItem->setFont(font);
}

TesRectItemWithText::~TesRectItemWithText() = default;

void TesRectItemWithText::setSdc(Sdc* entity) { labelledSdc = entity; }

void TesRectItemWithText::setRectFromScene(const QRectF& sceneRect) {
  if (!scene()) return;
  setRect(0, 0, sceneRect.width(), sceneRect.height());
  setPos(mapFromScene(sceneRect.topLeft()));
  fitText();
}

void TesRectItemWithText::setText(const QString& text) {
  // Fitting measures the text at every size: a long name is drawn shortened.
  textItem->setText(tes::long_text::shortName(text));
  fitText();
}

void TesRectItemWithText::fitText() {
  const QRectF bounds = boundingRect();
  QFont font = textItem->font();
  const int pointSize = tes::getFitFontPointSize(textItem->text(), bounds.width(), bounds.height(), font);
  // Qt refuses a size of 0 (nothing fits): the text keeps its size then.
  if (pointSize > 0) font.setPointSize(pointSize);
  textItem->setFont(font);
  const QRectF textRect = textItem->boundingRect();
  textItem->setPos(bounds.width() / 2 - textRect.width() / 2, bounds.height() / 2 - textRect.height() / 2);
}
