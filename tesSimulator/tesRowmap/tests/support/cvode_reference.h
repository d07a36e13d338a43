#pragma once
// A reference integration with CVODE (BDF, Newton, SPGMR without
// preconditioner, analytic J·v) on the same right-hand-side and J·v callbacks
// the integrator under test receives. For tests and benchmarks only.
#include "tesSimulator/tesRowmap/rowmap_callbacks.h"

#include <vector>

namespace tes::test {

struct CvodeResult {
  std::vector<double> y;
  int flag = 0;  // CVode's return value; negative on failure
  long steps = 0;
  long errorTestFailures = 0;
  long rhsCalls = 0;   // including those of the linear solver
  long jacvCalls = 0;
  double seconds = 0.0;
  double cpuSeconds = 0.0;  // processor time of the process over the same span
};

CvodeResult runCvode(int n, tes::RowmapRhs rhs, tes::RowmapJacv jacv, const std::vector<double>& y0, double t0,
                     double tEnd, double rtol, double atol);

}  // namespace tes::test
