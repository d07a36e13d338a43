#pragma once
// The values of one time trace as the records of a run are read, and a plot
// curve's view of them. Records only grow at their end, so the values are
// only ever appended: a curve that shows them takes the new points as they
// come, and its bounding rectangle grows with them, instead of every point
// being copied and scanned again at each step of a long run.

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <qwt_series_data.h>

#include <limits>
#include <memory>

// The smallest and largest of the values appended so far.
struct ValueExtent {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void add(double value);
};

// One name's times, amounts and concentrations in one cell, in record order.
class TraceValues {
 public:
  void append(double time, double amount, double concentration);
  int size() const { return times_.size(); }
  const QVector<double>& times() const { return times_; }
  const QVector<double>& amounts() const { return amounts_; }
  const QVector<double>& concentrations() const { return concentrations_; }
  const ValueExtent& timeExtent() const { return timeExtent_; }
  const ValueExtent& amountExtent() const { return amountExtent_; }
  const ValueExtent& concentrationExtent() const { return concentrationExtent_; }

 private:
  QVector<double> times_, amounts_, concentrations_;
  ValueExtent timeExtent_, amountExtent_, concentrationExtent_;
};

// A curve's points over time, amounts or concentrations, read from the
// values where they are kept: the curve sees every value appended after it
// was made, and nothing is copied.
class TraceSeries : public QwtSeriesData<QPointF> {
 public:
  enum class Quantity { amount, concentration };
  TraceSeries(std::shared_ptr<const TraceValues> values, Quantity quantity);

  size_t size() const override;
  QPointF sample(size_t i) const override;
  // As Qwt's own scan of the points would give it: the rectangle from the
  // smallest to the largest x and y, of width -2 for no points.
  QRectF boundingRect() const override;

  const TraceValues& values() const { return *values_; }

 private:
  const QVector<double>& ys() const;
  std::shared_ptr<const TraceValues> values_;
  Quantity quantity_;
};
