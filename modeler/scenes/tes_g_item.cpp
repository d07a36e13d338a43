/*
 * Holds what the scene items share: the bound entity, a highlight outline made on demand, the kind
 * tests and the tooltip text. Code that holds a plain QGraphicsItem enters through a cast
 * function, which checks the type number and then, for a narrower kind, asks the virtual to...
 * function. A change of the entity travels the other way, from its signal to slot_updateToolTips,
 * which rebuilds the text from the current names and the tooltip setting.
 */
#include "modeler/scenes/tes_g_item.h"

#include "modeler/browser/long_text.h"
#include "modeler/entities/sdc.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item.h"
#include "modeler/scenes/tes_highlight_item.h"
#include "modeler/scenes/tes_line_item.h"
#include "modeler/scenes/tes_rect_item.h"
#include "modeler/shell/tes_modeler_settings.h"

TesGItem::TesGItem() : QObject(nullptr) {}

// In a concrete item the Qt shape base is destroyed before this part and takes the outline shape
// with it. The highlight object freed here must therefore not touch that shape in its destructor.
TesGItem::~TesGItem() = default;

// Binding does not build the tooltip; that waits for the next signal_changed or a direct call of
// the slot. Null clears the link.
void TesGItem::setSdc(Sdc* entity) {
  sdc = entity;
  if (entity) connect(entity, &Sdc::signal_changed, this, &TesGItem::slot_updateToolTips);
}

Sdc* TesGItem::getSdc() { return sdc; }

void TesGItem::showHighlightItem(bool visible) {
  // Made here and not in the constructor, because TesHighlightItem finds the item's kind through
  // virtual functions whose overrides are not in force until the concrete class is constructed.
  if (!highlight) highlight = std::make_unique<TesHighlightItem>(this);
  highlight->setVisible(visible);
}

TesHighlightItem* TesGItem::getTesHighlightItem() { return highlight.get(); }

TesGItem* TesGItem::toTesGItem() { return this; }
bool TesGItem::isTesGItem() { return true; }
// The defaults say "not this kind". A concrete class overrides its own pair and inherits those of
// its bases, so a TesLineItemBstBstCpx answers as itself, as TesLineItemBstBst and as TesLineItem.
// A new kind needs a default pair here and an override in its class.
TesEllipseItem* TesGItem::toTesEllipseItem() { return nullptr; }
bool TesGItem::isTesEllipseItem() { return false; }
TesEllipseItemMcp* TesGItem::toTesEllipseItemMcp() { return nullptr; }
bool TesGItem::isTesEllipseItemMcp() { return false; }
TesEllipseItemBst* TesGItem::toTesEllipseItemBst() { return nullptr; }
bool TesGItem::isTesEllipseItemBst() { return false; }
TesLineItem* TesGItem::toTesLineItem() { return nullptr; }
bool TesGItem::isTesLineItem() { return false; }
TesLineItemBstBst* TesGItem::toTesLineItemBstBst() { return nullptr; }
bool TesGItem::isTesLineItemBstBst() { return false; }
TesLineItemBstBstMli* TesGItem::toTesLineItemBstBstMli() { return nullptr; }
bool TesGItem::isTesLineItemBstBstMli() { return false; }
TesLineItemMcpMcp* TesGItem::toTesLineItemMcpMcp() { return nullptr; }
bool TesGItem::isTesLineItemMcpMcp() { return false; }
TesLineItemBstBstCpx* TesGItem::toTesLineItemBstBstCpx() { return nullptr; }
bool TesGItem::isTesLineItemBstBstCpx() { return false; }
TesLineItemBstBstCxi* TesGItem::toTesLineItemBstBstCxi() { return nullptr; }
bool TesGItem::isTesLineItemBstBstCxi() { return false; }
TesRectItem* TesGItem::toTesRectItem() { return nullptr; }
bool TesGItem::isTesRectItem() { return false; }
TesRectItemBounding* TesGItem::toTesRectItemBounding() { return nullptr; }
bool TesGItem::isTesRectItemBounding() { return false; }
TesRectItemMcpSticky* TesGItem::toTesRectItemMcpSticky() { return nullptr; }
bool TesGItem::isTesRectItemMcpSticky() { return false; }
TesRectItemBoundingMarker* TesGItem::toTesRectItemBoundingMarker() { return nullptr; }
bool TesGItem::isTesRectItemBoundingMarker() { return false; }

TesEllipseItem* TesGItem::castToTesEllipseItem(QGraphicsItem* item) {
  // The static_cast is valid only while no class outside TesEllipseItem returns this number. A
  // plain Qt ellipse, such as a highlight outline, has Qt's own type number and gives null.
  if (!item || item->type() != TesItemType::ellipse) return nullptr;
  return static_cast<TesEllipseItem*>(item);
}

TesEllipseItemBst* TesGItem::castToTesEllipseItemBst(QGraphicsItem* item) {
  // The number tells only the family, so the virtual function decides between site and component;
  // an ellipse of another kind gives null.
  TesEllipseItem* ellipse = castToTesEllipseItem(item);
  return ellipse ? ellipse->toTesEllipseItemBst() : nullptr;
}

TesEllipseItemMcp* TesGItem::castToTesEllipseItemMcp(QGraphicsItem* item) {
  TesEllipseItem* ellipse = castToTesEllipseItem(item);
  return ellipse ? ellipse->toTesEllipseItemMcp() : nullptr;
}

TesLineItem* TesGItem::castToTesLineItem(QGraphicsItem* item) {
  if (!item || item->type() != TesItemType::line) return nullptr;
  return static_cast<TesLineItem*>(item);
}

TesLineItemBstBstMli* TesGItem::castToTesLineItemBstBstMli(QGraphicsItem* item) {
  TesLineItem* line = castToTesLineItem(item);
  return line ? line->toTesLineItemBstBstMli() : nullptr;
}

TesRectItem* TesGItem::castToTesRectItem(QGraphicsItem* item) {
  if (!item || item->type() != TesItemType::rect) return nullptr;
  return static_cast<TesRectItem*>(item);
}

void TesGItem::slot_updateToolTips() {
  if (!sdc) return;
  const int kind = TesModelerSettings::getMoleculeTootipsType();
  // Only binding sites and components get a tooltip; for other entities the item's tooltip stays
  // as it is.
  if (!sdc->isSdcBst() && !sdc->isSdcMcp()) return;

  // A tool tip is laid out whole when shown: long names go in shortened.
  const auto nameOf = [](Sdc* entity) { return tes::long_text::shortName(entity->getProperty(SdcKey::shortName)); };
  QString text;
  // Kind 1 shows the bare name, kind 2 the path down from the molecule. With any other value the
  // text stays empty, which removes an earlier tooltip.
  if (kind == 1) {
    text = nameOf(sdc);
  } else if (kind == 2) {
    if (SdcBst* site = sdc->toSdcBst()) {
      // A site without a component still gets the component label, with no name after it.
      const QString componentName = site->getSdcMcp() ? nameOf(site->getSdcMcp()) : QString();
      text = QStringLiteral("[MolComponent]") + componentName + QStringLiteral("::[BindingSite]") + nameOf(site);
    } else {
      text = QStringLiteral("[MolComponent]") + nameOf(sdc);
    }
    SdcMol* molecule = sdc->getSdcMol();
    // An unnamed molecule is left out. With names M, C and S a site reads
    // [Mol]M::[MolComponent]C::[BindingSite]S.
    if (molecule && !molecule->getProperty(SdcKey::shortName).isEmpty())
      text = QStringLiteral("[Mol]") + nameOf(molecule) + QStringLiteral("::") + text;
  }
  if (TesEllipseItem* ellipse = toTesEllipseItem()) ellipse->setToolTip(text);
}
