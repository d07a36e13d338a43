#pragma once

#include "modeler/scenes/tes_g_item.h"

#include <QGraphicsRectItem>

// The common rectangle item: state tags, index labels, the bounding frame
// and its corner markers.
class TesRectItem : public TesGItem, public QGraphicsRectItem {
 public:
  TesRectItem();
  ~TesRectItem() override;

  int type() const override;

  TesRectItem* toTesRectItem() override;
  bool isTesRectItem() override;
};
