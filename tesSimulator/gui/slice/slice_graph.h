#pragma once
// The content of a graph of the slice viewer (a line profile or a series
// against time), worked out completely by the pixel widget and handed to a
// presenter that draws it in a plot window.

#include <QString>
#include <QVector>

namespace Tessura {

struct SliceGraph {
  QString windowTitle;
  QString plotTitle;
  QString screenShotName;  // empty for series graphs
  QString curveTitle;
  QVector<double> x, y;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  QString xTitle, yTitle;
  bool logScale = false;
  double simulationTime = 0;
  QString viewMode, simulationFile;  // the plot's data-file header (profiles)
};

class SliceGraphPresenter {
 public:
  virtual ~SliceGraphPresenter() = default;
  // Replaces the previous profile window (keeping its screenshot counter).
  virtual void showProfileGraph(const SliceGraph& graph) = 0;
  // Replaces the previous series window.
  virtual void showSeriesGraph(const SliceGraph& graph) = 0;
};

}  // namespace Tessura
