/*
 * Gives line items the hairline pen, the type number castToTesLineItem looks for, and a highlight
 * flag set together with the outline.
 */
#include "modeler/scenes/tes_line_item.h"

#include "modeler/scenes/tes_hairline_pen.h"

TesLineItem::TesLineItem() { setPen(tes::hairlinePen()); }

TesLineItem::~TesLineItem() = default;

int TesLineItem::type() const { return TesItemType::line; }

void TesLineItem::setHighlighted(bool on) {
  showHighlightItem(on);
  highlighted = on;
}

TesLineItem* TesLineItem::toTesLineItem() { return this; }
bool TesLineItem::isTesLineItem() { return true; }
