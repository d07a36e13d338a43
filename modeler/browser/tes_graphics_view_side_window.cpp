#include "modeler/browser/tes_graphics_view_side_window.h"

TesGraphicsViewSideWindow::TesGraphicsViewSideWindow(QWidget* parent) : TesGraphicsViewZoom(parent) {
  // The zoom view starts at its default scale; previews show scale 1.
  scaleView(1.0 / getDefaultScale());
}
