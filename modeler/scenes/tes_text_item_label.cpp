/*
 * Gives a label's default answers: itself as a label, null as a complex label, and the
 * application's default font.
 */
#include "modeler/scenes/tes_text_item_label.h"

TesTextItemLabel::TesTextItemLabel() = default;

TesTextItemLabel::~TesTextItemLabel() = default;

TesTextItemLabel* TesTextItemLabel::toTesTextItemLabel() { return this; }

TesTextItemLabelCpx* TesTextItemLabel::toTesTextItemLabelCpx() { return nullptr; }

QFont TesTextItemLabel::getDefaultFont() { return QFont(); }
