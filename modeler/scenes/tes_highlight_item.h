#pragma once

#include <QObject>
#include <QPen>

class QGraphicsItem;
class TesGItem;

// The green outline drawn over a highlighted scene item: a Qt ellipse, line
// or rectangle item made a child of the outlined item, so it moves and dies
// with it. Starts hidden.
class TesHighlightItem : public QObject {
  Q_OBJECT

 public:
  explicit TesHighlightItem(TesGItem* item);
  ~TesHighlightItem() override;

  void setVisible(bool visible);
  // Copies the outlined item's current rectangle or line into the outline.
  void updateGeometry();
  // The outline already made keeps the pen it was given.
  void setPen(const QPen& pen);
  // The outline item (owned by the outlined Qt item).
  QGraphicsItem* getShape() const { return shape; }

 private:
  TesGItem* item = nullptr;
  QPen pen;
  QGraphicsItem* shape = nullptr;
};
