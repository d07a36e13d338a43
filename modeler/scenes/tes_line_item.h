#pragma once

#include "modeler/scenes/tes_g_item.h"

#include <QGraphicsLineItem>

// The common line item of bonds and component links.
class TesLineItem : public TesGItem, public QGraphicsLineItem {
  Q_OBJECT

 public:
  TesLineItem();
  ~TesLineItem() override;

  int type() const override;
  virtual void setHighlighted(bool on);

  TesLineItem* toTesLineItem() override;
  bool isTesLineItem() override;
};
