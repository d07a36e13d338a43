#pragma once

#include <QFont>
#include <QGraphicsTextItem>

class TesTextItemLabelCpx;

// A text label of the editor's scenes (item type that of QGraphicsTextItem).
class TesTextItemLabel : public QGraphicsTextItem {
 public:
  TesTextItemLabel();
  ~TesTextItemLabel() override;

  virtual TesTextItemLabel* toTesTextItemLabel();
  virtual TesTextItemLabelCpx* toTesTextItemLabelCpx();
  virtual QFont getDefaultFont();
};
