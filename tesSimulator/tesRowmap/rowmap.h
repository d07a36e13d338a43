#pragma once
// ROWMAP: a four-stage linearly implicit one-step method of Rosenbrock type for
// stiff systems y' = f(t, y), order 4 with an embedded order-3 solution for the
// step-size control. The stage equations are solved in a Krylov subspace built
// from Jacobian-vector products, so J is never formed.
//
// The routine keeps the calling conventions of a numerical library routine:
// every argument by address, work arrays described 1-based, messages with fixed
// formats. Its parameters and counters live in a Rowmap object (one per owner),
// so two integrations never share them.
#include "tesSimulator/tesRowmap/krylov_stage_solver.h"
#include "tesSimulator/tesRowmap/rowmap_callbacks.h"
#include "tesSimulator/tesRowmap/rowmap_coefficients.h"
#include "tesSimulator/tesRowmap/rowmap_work_layout.h"

#include <atomic>
#include <string>

namespace tes {

// Result codes left in status.
enum RowmapStatus : int {
  kRowmapReachedEnd = 1,
  kRowmapStoppedBySolout = 2,
  // The caller's stop request was seen between two steps: y and t are those
  // of the last accepted step.
  kRowmapStopRequested = 3,
  kRowmapStepTooSmall = -1,
  kRowmapTooManySteps = -2,
  kRowmapWorkTooSmall = -3,
  kRowmapRepeatedlySingular = -5,
};

// Why a call with this status did not reach its end, for the user: "the
// integrator's step size became too small", ...; every status but
// kRowmapReachedEnd is one that did not.
std::string rowmapFailureReason(int status);

class Rowmap {
 public:
  static constexpr int kStepLimit = 50000;

  // Integrates from *t to *tEnd; see the header comment for the conventions.
  // work entries 1-5: step factor bounds, safety factor, machine precision,
  // Krylov tolerance factor (0 selects the default); iwork entries 2-4: method,
  // Krylov dimension, message unit; on return iwork 5-10 hold the statistics
  // and the minimum array sizes.
  void ROWMAP(const int* n, RowmapRhs rhs, const int* timeDependent, double* t, double* y, const double* tEnd,
              double* h, const double* rtol, const double* atol, const int* vectorTolerances, RowmapJacv jacv,
              const int* useJacv, RowmapDfdt dfdt, const int* useDfdt, RowmapSolout solout, const int* callSolout,
              double* work, const int* lwork, int* iwork, const int* liwork, const double* realParam,
              const int* intParam, int* status);

  // After a call: whether a step tried since the last accepted one (or since
  // the call began) had a solution or an error that is not a finite number.
  // A call that failed so failed because its numbers went beyond what a
  // double holds. An error norm that is not finite over finite errors (a
  // weight of 1/0, at an absolute tolerance of 0) is the integrator's own
  // failure and does not count.
  bool triedBeyondNumbers() const { return triedBeyondNumbers_; }

  // A flag another thread may set while a call runs: the call then ends
  // before its next step attempt (kRowmapStopRequested), so that a long
  // integration can be stopped within one step. Null: never stopped. The
  // flag must outlive every call.
  void setStopRequest(const std::atomic<bool>* request) { stopRequest_ = request; }

 private:
  struct Call;
  void rowmapStep(Call& call);
  void evaluate(const Call& call, double time, const double* y, double* f);
  void message(const std::string& line, int unit) const;

  // Parameters of the current call.
  double facMin_ = 0.25;
  double facMax_ = 2.0;
  double safety_ = 0.8;
  double u_ = 1e-16;
  double kappa_ = 0.1;
  int method_ = 5;
  int l_ = 70;
  int unit_ = 6;
  bool triedBeyondNumbers_ = false;
  const std::atomic<bool>* stopRequest_ = nullptr;
  RowmapCounters counters_;
  KrylovStageSolver solver_;
};

// Cubic Hermite interpolant between (tOld, yOld, fOld) and (tNew, yNew, fNew),
// evaluated at *thetaT into out.
void rowmapDenseOutput(const int* n, const double* thetaT, const double* tOld, const double* tNew,
                       const double* yOld, const double* yNew, const double* fOld, const double* fNew, double* out);

}  // namespace tes
