#pragma once
// The graph windows of the slice viewer, drawn with the simulator's plot: a
// line profile in a screen-grab window (screenshots and "Write Plot To File"),
// a line or region series as a plot window of its own. A new graph replaces
// the window before it; the profile window's screenshot numbering goes on.

#include "tesSimulator/gui/slice/slice_graph.h"

#include <memory>

class QwtPlotter;
class ScreenGrabWindow;

namespace Tessura {

class SliceGraphWindows : public SliceGraphPresenter {
 public:
  SliceGraphWindows();
  ~SliceGraphWindows() override;

  void showProfileGraph(const SliceGraph& graph) override;
  void showSeriesGraph(const SliceGraph& graph) override;

  // Null until the first profile is shown.
  ScreenGrabWindow* profileWindow() const { return profileWindow_.get(); }
  QwtPlotter* profilePlot() const { return profilePlot_; }
  // Null until the first series is shown.
  QwtPlotter* seriesPlot() const { return seriesPlot_.get(); }

 private:
  std::unique_ptr<ScreenGrabWindow> profileWindow_;
  QwtPlotter* profilePlot_ = nullptr;  // the central widget of profileWindow_
  std::unique_ptr<QwtPlotter> seriesPlot_;
};

}  // namespace Tessura
