#pragma once
// Where the slice selection window draws its 3-D preview: the cell, the cut
// beside it and the cutting plane, each a named object of the preview that a
// new drawing replaces. Runwright's 3-D view implements it; tests record.

#include <QString>

#include <vector>

class QWidget;

namespace Tessura {

class Point;

class SlicePreviewSink {
 public:
  virtual ~SlicePreviewSink() = default;
  // The view shown as the window's centre; null for none.
  virtual QWidget* widget() = 0;
  // Replaces the object "cell"; faceColors paints each face by its own value.
  // Returns the scale the cell's draw object chose.
  virtual double showCell(const std::vector<Point*>& points, bool faceColors) = 0;
  // Replaces the object "slice", drawn at the cell's scale.
  virtual void showSlice(const std::vector<Point*>& points, double scale) = 0;
  // Replaces the object "plane" a x + b y + c z = d, drawn extent elements wide.
  virtual void showPlane(double a, double b, double c, double d, double scale, double extent) = 0;
};

// A preview that draws nothing, until the 3-D view is given.
class NoPreview final : public SlicePreviewSink {
 public:
  QWidget* widget() override { return nullptr; }
  double showCell(const std::vector<Point*>&, bool) override { return 1.0; }
  void showSlice(const std::vector<Point*>&, double) override {}
  void showPlane(double, double, double, double, double, double) override {}
};

}  // namespace Tessura
