/*
 * Each append extends three parallel vectors and their running extents together, so a curve
 * sharing the values can give Qwt its size, points and bounds without a scan.
 */
#include "tesSimulator/gui/plots/trace_series.h"

#include <algorithm>
#include <utility>

// The infinite starting bounds make the first finite value both low and high; 3 then 1 gives 1 and
// 3, and a NaN changes neither.
void ValueExtent::add(double value) {
  low = std::min(low, value);
  high = std::max(high, value);
}

void TraceValues::append(double time, double amount, double concentration) {
  times_.append(time);
  amounts_.append(amount);
  concentrations_.append(concentration);
  timeExtent_.add(time);
  amountExtent_.add(amount);
  concentrationExtent_.add(concentration);
}

TraceSeries::TraceSeries(std::shared_ptr<const TraceValues> values, Quantity quantity)
    : values_(std::move(values)), quantity_(quantity) {}

const QVector<double>& TraceSeries::ys() const {
  return quantity_ == Quantity::amount ? values_->amounts() : values_->concentrations();
}

size_t TraceSeries::size() const { return static_cast<size_t>(values_->size()); }

QPointF TraceSeries::sample(size_t i) const {
  const int index = static_cast<int>(i);
  return {values_->times().at(index), ys().at(index)};
}

QRectF TraceSeries::boundingRect() const {
  // Without points the extents are still infinite, and high minus low would give a width of minus
  // infinity.
  if (values_->size() == 0) return {1.0, 1.0, -2.0, -2.0};
  const ValueExtent& x = values_->timeExtent();
  const ValueExtent& y = quantity_ == Quantity::amount ? values_->amountExtent() : values_->concentrationExtent();
  return {x.low, y.low, x.high - x.low, y.high - y.low};
}
