#include "tesSimulator/gui/slice/slice_graph_windows.h"

#include "common/widgets/screen_fit.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/screen_grab_window.h"

namespace Tessura {

namespace {

// Left to their own size hints the windows come up too small to read the axes.
constexpr int kGraphWidth = 600;
constexpr int kGraphHeight = 400;

// The graph's ranges become the axes' scales and the plot's stored limits, so
// its own rescaling (log scale switch) keeps them.
void applyRanges(QwtPlotter& plot, const SliceGraph& graph) {
  plot.setAxisScale(QwtPlot::xBottom, graph.xMin, graph.xMax);
  plot.setAxisScale(QwtPlot::yLeft, graph.yMin, graph.yMax);
  plot.setAxisLimits(graph.xMin, graph.xMax, graph.yMin, graph.yMax);
}

}  // namespace

SliceGraphWindows::SliceGraphWindows() = default;

SliceGraphWindows::~SliceGraphWindows() = default;

void SliceGraphWindows::showProfileGraph(const SliceGraph& graph) {
  const int counter = profileWindow_ ? profileWindow_->screenShotCounter : 0;
  profilePlot_ = nullptr;
  profileWindow_.reset();  // takes its plot along

  profileWindow_ = std::make_unique<ScreenGrabWindow>(0, 0);
  profileWindow_->setWindowTitle(graph.windowTitle);
  profileWindow_->screenShotCounter = counter;
  profileWindow_->setScreenShotName(graph.screenShotName);
  profileWindow_->addWritePlotAction();

  profilePlot_ = new QwtPlotter(graph.plotTitle);
  profileWindow_->setCentralWidget(profilePlot_);
  profilePlot_->addCurve(graph.x, graph.y, graph.curveTitle);
  applyRanges(*profilePlot_, graph);
  profilePlot_->setAxisTitles(graph.xTitle, graph.yTitle);
  profilePlot_->setLogScale(graph.logScale);
  profilePlot_->setSimulationTime(graph.simulationTime);
  profilePlot_->setHeaderInfo(QString(), graph.viewMode, graph.simulationFile, QString());
  tes::resizeInsideScreen(profileWindow_.get(), QSize(kGraphWidth, kGraphHeight));
  profileWindow_->show();
}

void SliceGraphWindows::showSeriesGraph(const SliceGraph& graph) {
  seriesPlot_.reset();
  seriesPlot_ = std::make_unique<QwtPlotter>(graph.plotTitle);
  seriesPlot_->addCurve(graph.x, graph.y, graph.curveTitle);
  applyRanges(*seriesPlot_, graph);
  seriesPlot_->setAxisTitles(graph.xTitle, graph.yTitle);
  seriesPlot_->setLogScale(graph.logScale);
  seriesPlot_->setWindowTitle(graph.windowTitle);
  tes::resizeInsideScreen(seriesPlot_.get(), QSize(kGraphWidth, kGraphHeight));
  seriesPlot_->show();
}

}  // namespace Tessura
