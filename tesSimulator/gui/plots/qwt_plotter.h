#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <qwt_plot.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_zoomer.h>
#include <qwt_series_data.h>

class QKeyEvent;
class QwtPlotCurve;
class QwtLegend;

// A rectangle zoomer whose tracker shows the cursor position in general
// number notation ("1.23457e+06, 0.5").
class SNZoomer : public QwtPlotZoomer {
 public:
  explicit SNZoomer(QWidget* canvas);
  ~SNZoomer() override;

  QwtText trackerTextF(const QPointF& pos) const override;
};

// The simulator's 2-D plot: named curves in a fixed cycle of five colours, a
// legend on the left, a rubber-band zoomer, arrow-key panning, a left axis
// that switches between linear and base-10 logarithmic scale, stored axis
// limits, and the export of every curve as a plot data file.
class QwtPlotter : public QwtPlot {
 public:
  // A panner that the plot drives from the keyboard only.
  class KeyPressPanner : public QwtPlotPanner {
   public:
    explicit KeyPressPanner(QWidget* canvas) : QwtPlotPanner(canvas) {}
    void panBy(int dx, int dy) { moveCanvas(dx, dy); }
  };

  explicit QwtPlotter(const QString& title);
  ~QwtPlotter() override;

  void setAxisTitles(const QString& x, const QString& y);
  void addCurve(const QVector<double>& x, const QVector<double>& y, const QString& name);
  // The curve takes the series, and reads it at every replot.
  void addCurve(QwtSeriesData<QPointF>* series, const QString& name);
  void setAxisLimits(double xMin, double xMax, double yMin, double yMax);
  void applyAxisLimits();
  void setLogScale(bool log);
  void setHeaderInfo(const QString& label, const QString& viewMode, const QString& simulationFile,
                     const QString& extra);
  void setSimulationTime(double t);
  void resetZoomer();
  // Asks for a file name and writes one plot data file per curve.
  void writePlotData();

  void makeSingleCurve();
  void removeSingleCurve();
  // The arrays stay the caller's and are read at every replot.
  void setSingleCurveRawData(const double* x, const double* y, int n);

  const QList<QwtPlotCurve*>& curves() const { return curves_; }
  QString curveName(QwtPlotCurve* curve) const { return curveNames_.value(curve); }
  QwtPlotCurve* singleCurve() const { return singleCurve_; }
  SNZoomer* zoomer() const { return zoomer_; }
  KeyPressPanner* panner() const { return panner_; }
  QwtLegend* legend() const { return legend_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double simulationTime_ = 0.0;
  bool hasSimulationTime_ = false;
  // Curves, legend, zoomer and panner are owned by the plot and its canvas
  // (the library deletes attached items and child objects with the plot).
  QwtPlotCurve* singleCurve_ = nullptr;
  QList<QwtPlotCurve*> curves_;
  // The engine this plot last installed on the left axis; the axis owns it,
  // so each switch installs a fresh engine and the axis deletes the old one.
  const QwtScaleEngine* installedLeftEngine_ = nullptr;
  int colourIndex_ = 0;
  QMap<int, QColor> colours_;
  QwtLegend* legend_ = nullptr;
  double xMin_ = 0.0;
  double xMax_ = 1.0;
  double yMin_ = 0.0;
  double yMax_ = 1.0;
  QMap<QwtPlotCurve*, QString> curveNames_;
  SNZoomer* zoomer_ = nullptr;
  QString simulationFile_;
  QString label_;
  QString viewMode_;
  KeyPressPanner* panner_ = nullptr;
};
