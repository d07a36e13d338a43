/*
 * Shows a cell, a slice through it and the cutting plane as three named objects in one 3D view.
 * Point lists are copied into temporary surface points, wrapped in a draw object and swapped in
 * under a fixed name, so each call replaces its own object and leaves the other two. showCell
 * works out the scale and returns it, for the caller to hand to showSlice and showPlane.
 */
#include "tesSimulator/gui/window/view_slice_preview.h"

#include "tesSimulator/gui/slice/point.h"
#include "tesSimulator/gui/view3d/cell_draw_object.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/view3d/plane_draw_object.h"
#include "tesSimulator/gui/view3d/surface_point.h"

namespace Tessura {

namespace {

// Frees the copied points on every way out of the function, exceptions included.
struct OwnedPoints {
  QList<SurfacePoint*> points;
  ~OwnedPoints() { qDeleteAll(points); }
};

}  // namespace

ViewSlicePreview::ViewSlicePreview() : view_(new DisplayWidget) {}

ViewSlicePreview::~ViewSlicePreview() {
  // Until the slice window takes it, the view is ours.
  if (view_ && view_->parent() == nullptr) delete view_.data();
}

QWidget* ViewSlicePreview::widget() { return view_; }

// The caller owns the new points; the source points are only read.
QList<SurfacePoint*> ViewSlicePreview::toSurfacePoints(const std::vector<Point*>& points) {
  QList<SurfacePoint*> list;
  list.reserve(static_cast<int>(points.size()));
  for (const Point* p : points) {
    auto* s = new SurfacePoint;
    s->i = p->gridX;
    s->j = p->gridY;
    s->k = p->gridZ;
    s->x = p->posX;
    s->y = p->posY;
    s->z = p->posZ;
    s->extentX = p->sizeX;
    s->extentY = p->sizeY;
    s->extentZ = p->sizeZ;
    s->element = p->element;
    s->colourFromValue = p->valueSet;
    s->displayValue = p->value;
    s->value = p->rawValue;
    for (std::size_t f = 0; f < s->faceValues.size(); ++f) s->faceValues[f] = p->faceValue[f];
    list.append(s);
  }
  return list;
}

void ViewSlicePreview::replace(const QString& name, DrawObject& object) {
  // Removing the old object first keeps a single object under each name, however often the preview
  // is refreshed.
  view_->removeObject(name);
  view_->addObject(&object, name);
  view_->showObject(name);
}

double ViewSlicePreview::showCell(const std::vector<Point*>& points, bool faceColors) {
  // Declared before the draw object, so it is destroyed after it and the points outlive the object
  // built on them.
  OwnedPoints owned{toSurfacePoints(points)};
  CellDrawObject object(owned.points);
  object.faceColors = faceColors;
  object.updateScale();
  replace(QStringLiteral("cell"), object);
  return object.scale;
}

void ViewSlicePreview::showSlice(const std::vector<Point*>& points, double scale) {
  OwnedPoints owned{toSurfacePoints(points)};
  CellDrawObject object(owned.points);
  // Takes the given scale instead of computing one, since a slice fitted by itself would not line
  // up with the cell.
  object.scale = scale;
  replace(QStringLiteral("slice"), object);
}

void ViewSlicePreview::showPlane(double a, double b, double c, double d, double scale, double extent) {
  PlaneDrawObject object(a, b, c, d, scale, extent);
  replace(QStringLiteral("plane"), object);
}

}  // namespace Tessura
