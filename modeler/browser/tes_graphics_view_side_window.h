#pragma once

#include "modeler/scenes/tes_graphics_view_zoom.h"

// The view of a preview scene: it starts at scale 1, zooms with the wheel
// within the zoom view's limits, and a reset keeps the scale the user chose.
class TesGraphicsViewSideWindow : public TesGraphicsViewZoom {
 public:
  explicit TesGraphicsViewSideWindow(QWidget* parent = nullptr);
  void resetScale() override {}
};
