/*
 * Draws named curves with Qwt and exports them as data files. addCurve gives a series to a new
 * curve, records the curve and its name for the export and renews the zoomer. setAxisLimits only
 * stores its numbers; applyAxisLimits, which setLogScale also calls, puts them on the axes. The
 * single curve is kept apart from the list, so the export leaves it out. Header values and
 * simulation time have to be set before writePlotData to appear in the files.
 */
#include "tesSimulator/gui/plots/qwt_plotter.h"

#include "common/complete_file_writer.h"
#include "common/diagnostics.h"
#include "common/prompter.h"
#include "tesSimulator/gui/plots/plot_data_file.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QPen>

#include <qwt_legend.h>
#include <qwt_picker.h>
#include <qwt_plot_curve.h>
#include <qwt_point_data.h>
#include <qwt_scale_engine.h>
#include <qwt_text.h>

SNZoomer::SNZoomer(QWidget* canvas) : QwtPlotZoomer(canvas, true) {}

SNZoomer::~SNZoomer() = default;

QwtText SNZoomer::trackerTextF(const QPointF& pos) const {
  const auto general = [](double value) { return QString::number(value, 'g', 6); };
  // A horizontal line marks just a y value and a vertical line just an x value; other bands show
  // both.
  switch (rubberBand()) {
    case QwtPicker::HLineRubberBand: return QwtText(general(pos.y()));
    case QwtPicker::VLineRubberBand: return QwtText(general(pos.x()));
    default: return QwtText(QStringLiteral("%1, %2").arg(general(pos.x()), general(pos.y())));
  }
}

QwtPlotter::QwtPlotter(const QString& title) : QwtPlot(nullptr) {
  // The keys 0 to 4 match the modulo in addCurve, which looks the pen colour up here.
  colours_.insert(0, Qt::black);
  colours_.insert(1, Qt::red);
  colours_.insert(2, Qt::yellow);
  colours_.insert(3, Qt::green);
  colours_.insert(4, Qt::blue);

  setTitle(QString());
  setAxisTitle(QwtPlot::xBottom, QStringLiteral("the x axis"));
  setAxisTitle(QwtPlot::yLeft, QStringLiteral("the y axis"));
  replot();

  legend_ = new QwtLegend;
  // A ratio that is not above 0 leaves the legend's share of the plot to Qwt's default.
  insertLegend(legend_, QwtPlot::LeftLegend, -1.0);

  panner_ = new KeyPressPanner(canvas());
  // Disabled, the panner ignores the mouse; panBy still works because it moves the canvas
  // directly.
  panner_->setEnabled(false);

  setWindowTitle(title);
}

QwtPlotter::~QwtPlotter() {
  removeSingleCurve();
  // The curves are detached while the plot still exists, so the base class, which deletes the
  // items still attached to it, does not meet them again.
  for (QwtPlotCurve* curve : curves_) {
    curve->detach();
    delete curve;
  }
}

void QwtPlotter::setAxisTitles(const QString& x, const QString& y) {
  setAxisTitle(QwtPlot::xBottom, x);
  setAxisTitle(QwtPlot::yLeft, y);
}

void QwtPlotter::addCurve(const QVector<double>& x, const QVector<double>& y, const QString& name) {
  addCurve(new QwtPointArrayData(x, y), name);
}

void QwtPlotter::addCurve(QwtSeriesData<QPointF>* series, const QString& name) {
  // The curve's title is its legend entry; the legend shows its pen as a line.
  auto* curve = new QwtPlotCurve(name);
  // Width 0 gives a cosmetic pen, one pixel wide at any scale.
  curve->setPen(QPen(QBrush(colours_.value(colourIndex_)), 0.0, Qt::SolidLine));
  curve->setStyle(QwtPlotCurve::Lines);
  curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
  curve->attach(this);
  // The index wraps after 4, so a sixth curve is black like the first.
  colourIndex_ = (colourIndex_ + 1) % 5;
  curve->setData(series);
  curves_.append(curve);
  curveNames_.insert(curve, name);
  resetZoomer();
}

void QwtPlotter::setAxisLimits(double xMin, double xMax, double yMin, double yMax) {
  xMin_ = xMin;
  xMax_ = xMax;
  yMin_ = yMin;
  yMax_ = yMax;
}

void QwtPlotter::applyAxisLimits() {
  // A step of 0 lets Qwt choose the tick spacing.
  setAxisScale(QwtPlot::xBottom, xMin_, xMax_, 0.0);
  setAxisScale(QwtPlot::yLeft, yMin_, yMax_, 0.0);
}

void QwtPlotter::setLogScale(bool log) {
  const QwtScaleEngine* current = axisScaleEngine(QwtPlot::yLeft);
  const bool currentIsLog = dynamic_cast<const QwtLogScaleEngine*>(current) != nullptr;
  // The remembered engine is compared by address and not read, as the axis may have deleted it. On
  // the first call it is null, so the plot's default engine is replaced even for a linear scale.
  if (current != installedLeftEngine_ || currentIsLog != log) {
    QwtScaleEngine* wanted = log ? static_cast<QwtScaleEngine*>(new QwtLogScaleEngine)
                                 : static_cast<QwtScaleEngine*>(new QwtLinearScaleEngine);
    setAxisScaleEngine(QwtPlot::yLeft, wanted);  // the axis deletes the engine it replaces
    installedLeftEngine_ = wanted;
  }
  // The stored limits come back on each call, so a zoomed or panned view is not carried over.
  applyAxisLimits();
  replot();
}

void QwtPlotter::setHeaderInfo(const QString& label, const QString& viewMode, const QString& simulationFile,
                               const QString& /*extra*/) {
  label_ = label;
  viewMode_ = viewMode;
  simulationFile_ = simulationFile;
}

void QwtPlotter::setSimulationTime(double t) {
  simulationTime_ = t;
  // The flag decides whether the export has a time line, so a time of 0 is written too.
  hasSimulationTime_ = true;
}

void QwtPlotter::resetZoomer() {
  // The old zoomer takes its stack of zoom steps with it; on the first call the pointer is null
  // and the delete does nothing.
  delete zoomer_;
  // Made with replot requested, so the zoom base is the axes' current scales.
  zoomer_ = new SNZoomer(canvas());
  zoomer_->setTrackerMode(QwtPicker::AlwaysOn);
  zoomer_->setEnabled(true);
  zoomer_->zoom(0);
}

void QwtPlotter::writePlotData() {
  if (curves_.isEmpty()) return;
  tes::Prompter::FileRequest request;
  request.parent = this;
  const QString chosen = tes::Prompter::current().saveFileName(request);
  if (chosen.isEmpty()) return;

  // The header is filled once for all files; the loop exchanges just the samples.
  PlotDataFile file;
  file.simulationFile = simulationFile_;
  file.viewMode = viewMode_;
  file.hasSimulationTime = hasSimulationTime_;
  file.simulationTime = simulationTime_;
  file.xTitle = axisTitle(QwtPlot::xBottom).text();
  file.yTitle = axisTitle(QwtPlot::yLeft).text();
  // A file that cannot be written is named with the reason; one cut off
  // (a full disk) is not left behind, and an older file of that name stays.
  QStringList failures;
  for (QwtPlotCurve* curve : curves_) {
    file.samples.clear();
    for (size_t i = 0; i < curve->dataSize(); ++i) file.samples.append(curve->sample(static_cast<int>(i)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    file.write(buffer);
    // With "run_" chosen, the curve "A" goes to "run_A".
    const QString path = plotDataFilePath(chosen, curveNames_.value(curve));
    tes::CompleteFileWriter out(path);
    // The chain stops at the first step that fails, and the loop then goes on, so one failure does
    // not cost the other curves their files.
    if (out.open() && out.write(bytes) && out.commit()) continue;
    TES_WARNING_AT(QStringLiteral("cannot write the plot data file %1: %2").arg(path, out.errorString()));
    failures << path + QStringLiteral(": ") + out.errorString();
  }
  if (failures.isEmpty()) return;
  tes::Prompter::Message box;
  box.icon = tes::Prompter::Icon::Warning;
  box.title = QStringLiteral("Warning");
  box.text = QStringLiteral("The plot data could not be written:\n") + failures.join(QLatin1Char('\n'));
  // The paths hold curve names, whose characters could otherwise be taken for markup.
  box.plainText = true;
  box.parent = this;
  tes::Prompter::current().ask(box);
}

void QwtPlotter::makeSingleCurve() {
  // Calling this again replaces the curve, which stays empty until setSingleCurveRawData is
  // called.
  removeSingleCurve();
  singleCurve_ = new QwtPlotCurve;
  singleCurve_->setPen(QPen(QBrush(Qt::darkGreen), 0.0, Qt::SolidLine));
  singleCurve_->setStyle(QwtPlotCurve::Lines);
  singleCurve_->attach(this);
}

void QwtPlotter::removeSingleCurve() {
  if (!singleCurve_) return;
  singleCurve_->detach();
  delete singleCurve_;
  singleCurve_ = nullptr;
}

void QwtPlotter::setSingleCurveRawData(const double* x, const double* y, int n) {
  // Without a preceding makeSingleCurve the arrays are ignored.
  if (singleCurve_) singleCurve_->setRawSamples(x, y, n);
}

void QwtPlotter::keyPressEvent(QKeyEvent* event) {
  // A key press shifts the canvas by a fifteenth of its extent, cut to whole pixels: a plot 600
  // pixels wide moves by 40 for Left and by -40 for Right.
  const double w = width();
  const double h = height();
  switch (event->key()) {
    case Qt::Key_Left: panner_->panBy(static_cast<int>(w / 15.0), 0); break;
    case Qt::Key_Right: panner_->panBy(static_cast<int>(w / -15.0), 0); break;
    case Qt::Key_Up: panner_->panBy(0, static_cast<int>(h / -15.0)); break;
    case Qt::Key_Down: panner_->panBy(0, static_cast<int>(h / 15.0)); break;
    default: break;
  }
}
