#pragma once

#include "modeler/scenes/tes_graphics_view.h"

// A view that zooms with the mouse wheel between 0.5 and 20, starting at 2.
// The wheel never scrolls it.
class TesGraphicsViewZoom : public TesGraphicsView {
 public:
  explicit TesGraphicsViewZoom(QWidget* parent = nullptr);
  ~TesGraphicsViewZoom() override;

  // Refused when the resulting scale would leave the limits.
  virtual void scaleView(qreal factor);
  virtual void resetScale();
  virtual qreal getDefaultScale();
  virtual qreal getMinScale();
  virtual qreal getMaxScale();

 protected:
  void wheelEvent(QWheelEvent* event) override;
};
