#pragma once
// A set of boxes, one per display point, with grey outlines: the cells of
// the main window and the cell and slice of the slice viewer's preview.
// Faces shared by two boxes of the same size on one grid are left out (they
// are never seen). The edges are the faces' grey outlines, drawn by the view.

#include "tesSimulator/gui/view3d/draw_object.h"
#include "tesSimulator/gui/view3d/surface_point.h"

#include <QList>

namespace Tessura {

class CellDrawObject : public DrawObject {
 public:
  // Copies the list; the points stay the caller's.
  explicit CellDrawObject(const QList<SurfacePoint*>& points);

  void setPoints(const QList<SurfacePoint*>& points);
  // scale = 1 / (10 x the smallest extent of any point along any axis): one
  // element is drawn 0.1 scene units wide. An empty list keeps the scale.
  void updateScale();
  // Updates the colours stored in the points from their display values.
  vtkSmartPointer<vtkPolyData> draw() override;
  // Grey (0.7, 0.7, 0.7).
  std::optional<RgbColor> outlineColor() const override;
  // Every box is closed but for the faces a neighbouring box of the object
  // covers, and each face is wound about its outward normal.
  bool facesOutward() const override { return true; }

  double scale = 1.0;
  // Each face in its own colour from the point's face colours.
  bool faceColors = false;

 private:
  RgbColor color{0.5, 0.5, 0.5};
  QList<SurfacePoint*> points;
};

}  // namespace Tessura
