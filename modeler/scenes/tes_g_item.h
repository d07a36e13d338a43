#pragma once

#include <QObject>

#include <memory>

class QGraphicsItem;
class Sdc;
class TesEllipseItem;
class TesEllipseItemBst;
class TesEllipseItemMcp;
class TesHighlightItem;
class TesLineItem;
class TesLineItemBstBst;
class TesLineItemBstBstCpx;
class TesLineItemBstBstCxi;
class TesLineItemBstBstMli;
class TesLineItemMcpMcp;
class TesRectItem;
class TesRectItemBounding;
class TesRectItemBoundingMarker;
class TesRectItemMcpSticky;

// Item type numbers of the scene items (QGraphicsItem::type()), on which the
// cast functions rely.
namespace TesItemType {
enum : int {
  ellipse = 65537,  // QGraphicsItem::UserType + 1
  line = 65540,     // UserType + 4
  rect = 65546,     // UserType + 10
};
}  // namespace TesItemType

// The object half of every scene item that draws a model entity: the link
// to the entity, the highlight outline, kind tests without run-time type
// information and the tooltip that follows the entity's names. The concrete
// items join it with a Qt shape item (TesGItem first), so a pointer to an
// item as QGraphicsItem and as TesGItem differ: hand-overs go through the
// cast functions and kind tests.
class TesGItem : public QObject {
  Q_OBJECT

 public:
  TesGItem();
  ~TesGItem() override;

  // Also connects the entity's signal_changed to the tooltip refresh.
  virtual void setSdc(Sdc* entity);
  virtual Sdc* getSdc();
  // Creates the outline on first use (also when asked to hide).
  virtual void showHighlightItem(bool visible);
  virtual TesHighlightItem* getTesHighlightItem();

  virtual TesGItem* toTesGItem();
  virtual bool isTesGItem();
  virtual TesEllipseItem* toTesEllipseItem();
  virtual bool isTesEllipseItem();
  virtual TesEllipseItemMcp* toTesEllipseItemMcp();
  virtual bool isTesEllipseItemMcp();
  virtual TesEllipseItemBst* toTesEllipseItemBst();
  virtual bool isTesEllipseItemBst();
  virtual TesLineItem* toTesLineItem();
  virtual bool isTesLineItem();
  virtual TesLineItemBstBst* toTesLineItemBstBst();
  virtual bool isTesLineItemBstBst();
  virtual TesLineItemBstBstMli* toTesLineItemBstBstMli();
  virtual bool isTesLineItemBstBstMli();
  virtual TesLineItemMcpMcp* toTesLineItemMcpMcp();
  virtual bool isTesLineItemMcpMcp();
  virtual TesLineItemBstBstCpx* toTesLineItemBstBstCpx();
  virtual bool isTesLineItemBstBstCpx();
  virtual TesLineItemBstBstCxi* toTesLineItemBstBstCxi();
  virtual bool isTesLineItemBstBstCxi();
  virtual TesRectItem* toTesRectItem();
  virtual bool isTesRectItem();
  virtual TesRectItemBounding* toTesRectItemBounding();
  virtual bool isTesRectItemBounding();
  virtual TesRectItemMcpSticky* toTesRectItemMcpSticky();
  virtual bool isTesRectItemMcpSticky();
  virtual TesRectItemBoundingMarker* toTesRectItemBoundingMarker();
  virtual bool isTesRectItemBoundingMarker();

  // Casts of a Qt item by its type number; null for null or another type.
  static TesEllipseItem* castToTesEllipseItem(QGraphicsItem* item);
  static TesEllipseItemBst* castToTesEllipseItemBst(QGraphicsItem* item);
  static TesEllipseItemMcp* castToTesEllipseItemMcp(QGraphicsItem* item);
  static TesLineItem* castToTesLineItem(QGraphicsItem* item);
  static TesLineItemBstBstMli* castToTesLineItemBstBstMli(QGraphicsItem* item);
  static TesRectItem* castToTesRectItem(QGraphicsItem* item);

 public slots:
  void slot_updateToolTips();

 protected:
  Sdc* sdc = nullptr;
  // The outline object; its shape is a child of the Qt item.
  std::unique_ptr<TesHighlightItem> highlight;
  bool highlighted = false;
};
