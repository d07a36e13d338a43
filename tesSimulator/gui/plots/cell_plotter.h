#pragma once

#include "tesSimulator/gui/plots/polarisation_profile.h"

#include <QMainWindow>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QwtPlotter;

// A small window with the polarisation profile of one cell: the projection of
// each grid point onto the cell's polarisation direction against the point's
// value, drawn through the plot's single curve from two arrays it owns.
class CellPlotter : public QMainWindow {
  Q_OBJECT

 public:
  // The value of a grid point that the profile reads.
  static constexpr int kValueIndex = 2;

  CellPlotter();
  ~CellPlotter() override;

  // Any grid-point type with getX(), getY(), getZ() and getValue(int); the
  // points stay the caller's and are read at every recompute(). n is the
  // number of points; the sample arrays grow to 1.3 n and never shrink.
  template <class Point>
  void setPoints(const QVector<Point*>& points, int n) {
    readPoints_ = [points] {
      std::vector<ProfilePoint> read;
      read.reserve(static_cast<size_t>(points.size()));
      for (const Point* p : points) read.push_back({p->getX(), p->getY(), p->getZ(), p->getValue(kValueIndex)});
      return read;
    };
    growSamples(n);
  }
  void setThreshold(double value) { threshold = value; }
  void recompute();
  void replot();

  QwtPlotter* plotWidget() const { return plot; }
  int sampleCapacity() const { return capacity; }

 public slots:
  void showSlot();

 private:
  void growSamples(int n);
  void clearSamples();
  void fillSamples();

  QwtPlotter* plot = nullptr;
  std::function<std::vector<ProfilePoint>()> readPoints_;
  int capacity = 0;
  double threshold = 10.0;
  std::unique_ptr<double[]> xSamples;
  std::unique_ptr<double[]> ySamples;
};
