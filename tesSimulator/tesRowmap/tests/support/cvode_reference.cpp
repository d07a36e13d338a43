/*
 * Integrates a system once with CVODE's BDF method and returns the final state, work counters and
 * elapsed times. The adapters unwrap CVODE's vectors and forward to the caller's callbacks, which
 * they reach through the user-data pointer. Setup follows the order CVODE needs: initialise, set
 * tolerances, attach the linear solver, then its J·v routine. Counters and state are copied out
 * before anything is freed.
 */
#include "tesSimulator/tesRowmap/tests/support/cvode_reference.h"

#include <cvode/cvode.h>
#include <cvode/cvode_ls.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_spgmr.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace tes::test {

namespace {

// Sums the time of all threads in the process, so four threads busy for one second add about four
// seconds.
double processorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Callbacks {
  int n;
  tes::RowmapRhs rhs;
  tes::RowmapJacv jacv;
};

int cvodeRhs(realtype t, N_Vector y, N_Vector f, void* data) {
  const auto* c = static_cast<const Callbacks*>(data);
  const double time = t;
  // The arrays are passed without copying, so realtype must be double; the callback gets null
  // parameter arrays and must not read them.
  c->rhs(&c->n, &time, N_VGetArrayPointer(y), N_VGetArrayPointer(f), nullptr, nullptr);
  return 0;
}

int cvodeJacv(N_Vector v, N_Vector jv, realtype t, N_Vector y, N_Vector /*fy*/, void* data, N_Vector /*tmp*/) {
  const auto* c = static_cast<const Callbacks*>(data);
  const double time = t;
  c->jacv(&c->n, &time, N_VGetArrayPointer(y), N_VGetArrayPointer(v), N_VGetArrayPointer(jv), nullptr, nullptr);
  return 0;
}

}  // namespace

CvodeResult runCvode(int n, tes::RowmapRhs rhs, tes::RowmapJacv jacv, const std::vector<double>& y0, double t0,
                     double tEnd, double rtol, double atol) {
  Callbacks callbacks{n, rhs, jacv};
  SUNContext context = nullptr;
  if (SUNContext_Create(nullptr, &context) != 0) throw std::runtime_error("SUNContext_Create failed");
  N_Vector y = N_VNew_Serial(n, context);
  double* data = N_VGetArrayPointer(y);
  for (int i = 0; i < n; ++i) data[i] = y0[i];
  // The solver's own memory is allocated inside the timed run, as the
  // integrator it is compared with allocates its work array.
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = processorSeconds();
  void* memory = CVodeCreate(CV_BDF, context);
  SUNLinearSolver solver = SUNLinSol_SPGMR(y, SUN_PREC_NONE, 0, context);

  CvodeResult result;
  CVodeInit(memory, cvodeRhs, t0, y);
  CVodeSStolerances(memory, rtol, atol);
  CVodeSetUserData(memory, &callbacks);
  CVodeSetMaxNumSteps(memory, 1000000);
  // The null matrix makes the solver matrix-free: SPGMR needs only products J·v.
  CVodeSetLinearSolver(memory, solver, nullptr);
  CVodeSetJacTimes(memory, nullptr, cvodeJacv);
  double t = t0;
  // CV_NORMAL steps past tEnd and interpolates back, so y holds the state at tEnd on success.
  result.flag = CVode(memory, tEnd, y, &t, CV_NORMAL);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = processorSeconds() - cpuStart;

  long rhsCalls = 0, linearRhsCalls = 0;
  CVodeGetNumSteps(memory, &result.steps);
  CVodeGetNumErrTestFails(memory, &result.errorTestFailures);
  CVodeGetNumRhsEvals(memory, &rhsCalls);
  CVodeGetNumLinRhsEvals(memory, &linearRhsCalls);
  CVodeGetNumJtimesEvals(memory, &result.jacvCalls);
  result.rhsCalls = rhsCalls + linearRhsCalls;
  // data still points into y, which CVode has overwritten with the solution, so copy before
  // N_VDestroy.
  result.y.assign(data, data + n);

  CVodeFree(&memory);
  SUNLinSolFree(solver);
  N_VDestroy(y);
  SUNContext_Free(&context);
  return result;
}

}  // namespace tes::test
