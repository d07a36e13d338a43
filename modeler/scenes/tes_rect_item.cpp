/*
 * Gives rectangle items the hairline pen and the type number by which castToTesRectItem knows
 * them.
 */
#include "modeler/scenes/tes_rect_item.h"

#include "modeler/scenes/tes_hairline_pen.h"

TesRectItem::TesRectItem() { setPen(tes::hairlinePen()); }

TesRectItem::~TesRectItem() = default;

int TesRectItem::type() const { return TesItemType::rect; }

TesRectItem* TesRectItem::toTesRectItem() { return this; }
bool TesRectItem::isTesRectItem() { return true; }
