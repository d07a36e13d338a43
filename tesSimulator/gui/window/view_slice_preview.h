#pragma once
// The slice selection window's preview drawn in a 3-D view of its own: the
// cell, the cut beside it and the cutting plane, each a named object that a
// new drawing replaces.

#include "tesSimulator/gui/slice/slice_preview.h"

#include <QList>
#include <QPointer>

namespace Tessura {

class DisplayWidget;
struct SurfacePoint;

class ViewSlicePreview final : public SlicePreviewSink {
 public:
  ViewSlicePreview();
  ~ViewSlicePreview() override;
  ViewSlicePreview(const ViewSlicePreview&) = delete;
  ViewSlicePreview& operator=(const ViewSlicePreview&) = delete;

  // The view; the slice window takes it as its central widget and owns it from then on.
  QWidget* widget() override;
  DisplayWidget* view() const { return view_; }
  double showCell(const std::vector<Point*>& points, bool faceColors) override;
  void showSlice(const std::vector<Point*>& points, double scale) override;
  void showPlane(double a, double b, double c, double d, double scale, double extent) override;

  // The slice viewer's points as the view's display points (the caller deletes them).
  static QList<SurfacePoint*> toSurfacePoints(const std::vector<Point*>& points);

 private:
  void replace(const QString& name, class DrawObject& object);

  // The slice window that shows the view deletes it with itself.
  QPointer<DisplayWidget> view_;
};

}  // namespace Tessura
