#pragma once
// The six coefficient sets of the four-stage method.

namespace tes {

struct RowmapCoefficients {
  double gamma;
  double a21, a31, a32;
  // Coupling coefficients divided by gamma (the table stores them times gamma).
  double c21, c31, c32, c41, c42, c43;
  double b[4];       // solution of order 4
  double e[4];       // embedded minus main weights: the error estimate
  double alpha2, alpha3;
  // Stage time-derivative factors gamma_i for time-dependent systems.
  double gammaStage[4];
};

// method must lie in 1..6 (the driver maps anything else to 5).
RowmapCoefficients rowmapCoefficients(int method);

}  // namespace tes
