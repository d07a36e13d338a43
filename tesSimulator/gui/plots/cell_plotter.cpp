#include "tesSimulator/gui/plots/cell_plotter.h"

#include "tesSimulator/gui/plots/qwt_plotter.h"

#include <algorithm>

CellPlotter::CellPlotter()
    : QMainWindow(nullptr), xSamples(std::make_unique<double[]>(1)), ySamples(std::make_unique<double[]>(1)) {
  plot = new QwtPlotter(QString());
  setCentralWidget(plot);
  plot->setAutoReplot(true);
  // The curve exists from the start, so the arrays can be handed to it at once.
  plot->makeSingleCurve();
}

CellPlotter::~CellPlotter() {
  // The curve reads our arrays: it goes before them.
  plot->removeSingleCurve();
}

void CellPlotter::growSamples(int n) {
  const int needed = static_cast<int>(1.3 * n);
  if (capacity < needed) {
    capacity = needed;
    // Zeroed, so a replot before the first recompute draws no stray values.
    xSamples = std::make_unique<double[]>(static_cast<size_t>(capacity));
    ySamples = std::make_unique<double[]>(static_cast<size_t>(capacity));
  }
  plot->setSingleCurveRawData(xSamples.get(), ySamples.get(), capacity);
}

void CellPlotter::recompute() {
  clearSamples();
  fillSamples();
}

void CellPlotter::replot() { plot->replot(); }

void CellPlotter::showSlot() {
  show();
  plot->show();
}

void CellPlotter::clearSamples() {
  std::fill_n(xSamples.get(), capacity, 0.0);
  std::fill_n(ySamples.get(), capacity, 0.0);
}

void CellPlotter::fillSamples() {
  if (!readPoints_) return;
  int i = 0;
  for (const auto& [projection, value] : polarisationProfile(readPoints_(), threshold)) {
    if (i >= capacity) break;  // n smaller than the number of points: keep what fits
    xSamples[i] = projection;
    ySamples[i] = value;
    ++i;
  }
}
