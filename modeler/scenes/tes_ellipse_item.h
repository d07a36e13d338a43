#pragma once

#include "modeler/scenes/tes_g_item.h"

#include <QGraphicsEllipseItem>
#include <QList>

class SdcMcp;

// The ellipse of a component or a binding site: highlight state, a position
// signal that moving code emits after a drag, and overlap tests between
// ellipses (by the ellipses inscribed in their scene rectangles).
class TesEllipseItem : public TesGItem, public QGraphicsEllipseItem {
  Q_OBJECT

 public:
  TesEllipseItem();
  ~TesEllipseItem() override;

  int type() const override;
  virtual void setHighlighted(bool on);
  virtual bool isHighlighted();
  virtual void notifyPosChanged();
  virtual bool intersectsAny(const QList<SdcMcp*>& components, bool withSites);
  virtual bool intersectsAnyOf(Sdc* entity);
  virtual bool containsAll(const QList<SdcMcp*>& components, bool withSites);
  virtual bool containsAllOf(Sdc* entity);
  // False for null and for ellipses outside a common scene.
  virtual bool intersectsEllipse(TesEllipseItem* other);
  virtual bool containsEllipse(TesEllipseItem* other);
  // The entity's ellipses that this one intersects without containing them.
  virtual QList<TesEllipseItem*> getListOverlappedTesEllipseItem(Sdc* entity);
  virtual void highlightOverlaps(Sdc* entity);

  TesEllipseItem* toTesEllipseItem() override;
  bool isTesEllipseItem() override;

 signals:
  void posChanged();
};
