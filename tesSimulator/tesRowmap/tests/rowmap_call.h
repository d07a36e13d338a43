/*
 * Holds an argument list for ROWMAP that a test adjusts field by field before calling run(). The
 * routine gets pointers to these fields and writes its results into them, so a further run()
 * continues from the t and y the last one reached. The work counters are read back from iwork
 * afterwards.
 */
#pragma once
// One call of the integrator with its arguments held by value, minimum work
// arrays and the defaults a caller starts from (everything zeroed).
#include "tesSimulator/tesRowmap/rowmap.h"

#include <vector>

namespace tes::test {

inline void noDfdt(const int*, const double*, const double*, double*, const double*, const int*) {}
inline void noSolout(const int*, const double*, const double*, const double*, const double*, const double*,
                     const double*, double*, int*, const double*, const int*) {}

struct RowmapCall {
  RowmapCall(RowmapRhs rhs_, RowmapJacv jacv_, std::vector<double> y0, int l = 70)
      : rhs(rhs_), jacv(jacv_), y(std::move(y0)) {
    // Taken from the member y, because y0 has already been moved from.
    n = static_cast<int>(y.size());
    const RowmapWorkLayout layout(n, l);
    lwork = static_cast<int>(layout.minimumLwork);
    liwork = static_cast<int>(layout.minimumLiwork);
    work.assign(lwork, 0.0);
    iwork.assign(liwork, 0);
    // The default factor 70 is passed as 0, any other as itself (20 stays 20); the arrays above
    // are sized for l either way.
    iwork[2] = l == 70 ? 0 : l;
  }

  int run(Rowmap& rowmap) {
    // Addresses are taken afresh here, so a RowmapCall can be copied between runs.
    rowmap.ROWMAP(&n, rhs, &timeDependent, &t, y.data(), &tEnd, &h, &rtol, &atol, &vectorTolerances, jacv,
                  &useJacv, dfdt, &useDfdt, solout, &callSolout, work.data(), &lwork, iwork.data(), &liwork,
                  &realParam, &intParam, &status);
    return status;
  }
  int run() {
    Rowmap rowmap;
    return run(rowmap);
  }

  int steps() const { return iwork[4]; }
  int rejected() const { return iwork[5]; }
  int rhsCalls() const { return iwork[6]; }
  int jacvCalls() const { return iwork[7]; }

  int n = 0;
  RowmapRhs rhs;
  RowmapJacv jacv;
  std::vector<double> y;
  int timeDependent = 0;
  double t = 0.0;
  double tEnd = 1.0;
  double h = 0.0;
  double rtol = 1e-6;
  double atol = 1e-6;
  // With 1, tolerances are read per equation, so run(), which passes single scalars, doesn't fit;
  // call ROWMAP with arrays of n entries.
  int vectorTolerances = 0;
  int useJacv = 1;
  RowmapDfdt dfdt = noDfdt;
  int useDfdt = 0;
  RowmapSolout solout = noSolout;
  int callSolout = 0;
  std::vector<double> work;
  int lwork = 0;
  std::vector<int> iwork;
  int liwork = 0;
  double realParam = 0.0;
  int intParam = 0;
  int status = 0;
};

}  // namespace tes::test
