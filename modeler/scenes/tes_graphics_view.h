#pragma once

#include <QGraphicsView>

// The view of every drawing in the editor: it paints no background of its
// own, so items show on the viewport's plain fill.
class TesGraphicsView : public QGraphicsView {
 public:
  explicit TesGraphicsView(QWidget* parent = nullptr);
  ~TesGraphicsView() override;

 protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
};
