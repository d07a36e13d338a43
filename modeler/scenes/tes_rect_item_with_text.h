#pragma once

#include "modeler/scenes/tes_rect_item.h"

#include <QString>

class QGraphicsSimpleTextItem;

// A rectangle with a centred text fitted to it: the index label that marks
// which molecule of one complex maps to which of another.
class TesRectItemWithText : public TesRectItem {
 public:
  TesRectItemWithText();
  ~TesRectItemWithText() override;

  // Keeps the entity to itself: getSdc() stays null and no tooltip follows it.
  void setSdc(Sdc* entity) override;
  Sdc* getLabelledSdc() const { return labelledSdc; }

  // Covers a scene rectangle; nothing when the label is in no scene.
  void setRectFromScene(const QRectF& sceneRect);
  void setText(const QString& text);
  void fitText();
  QGraphicsSimpleTextItem* getTextItem() const { return textItem; }

 private:
  Sdc* labelledSdc = nullptr;
  // Child item.
  QGraphicsSimpleTextItem* textItem = nullptr;
};
