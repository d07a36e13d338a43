// The integrator against CVODE (BDF, Newton, SPGMR without preconditioner,
// analytic J·v) on one stiff reaction-diffusion system: an n³ grid of cubes
// with five species each, from 0 to 10 s at atol 1e-14; CVODE at rtol 1e-4,
// ROWMAP at the same rtol and at looser ones while its errors stay at most
// CVODE's. Errors are measured against a CVODE run at rtol 1e-8, atol 1e-18.
#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/tests/support/cvode_reference.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"

#include <cblas.h>
#include <sys/mman.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

using tes::test::CubeGridReaction;

struct Run {
  const char* solver;
  std::vector<double> y;
  double seconds;
  long steps, rejected, rhsCalls, jacvCalls;
  int status;
};

// The integrator's work array, in transparent huge pages where the system
// offers them: the Krylov passes stream through tens of vectors of n doubles,
// and with 4 KiB pages every 512 entries cost a TLB miss and, the first time,
// a page fault.
class WorkArray {
 public:
  explicit WorkArray(std::size_t count) {
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    const std::size_t bytes = (count * sizeof(double) + kHugePage - 1) / kHugePage * kHugePage;
    data_ = static_cast<double*>(std::aligned_alloc(kHugePage, bytes));
    if (!data_) throw std::bad_alloc();
    madvise(data_, bytes, MADV_HUGEPAGE);  // only advice: without it the pages are small
  }
  ~WorkArray() { std::free(data_); }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;
  double* get() const { return data_; }

 private:
  double* data_;
};

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return file ? one + " " + five + " " + fifteen : "unknown";
}

void noDfdt(const int*, const double*, const double*, double*, const double*, const int*) {}
void noSolout(const int*, const double*, const double*, const double*, const double*, const double*, const double*,
              double*, int*, const double*, const int*) {}

Run runRowmap(const CubeGridReaction& grid, double rtol, double atol) {
  const auto start = std::chrono::steady_clock::now();
  int n = grid.size();
  const tes::RowmapWorkLayout layout(n, 70);
  int lwork = static_cast<int>(layout.minimumLwork), liwork = static_cast<int>(layout.minimumLiwork);
  // Only the parameter entries must be zero; the workspace is written before it is read.
  const WorkArray work(static_cast<std::size_t>(lwork));
  std::fill(work.get(), work.get() + 9, 0.0);
  std::vector<int> iwork(liwork, 0);
  std::vector<double> y = grid.initialState();
  double t = 0.0, tEnd = 10.0, h = 0.0, realParam = 0.0;
  int timeDependent = 0, vectorTolerances = 0, useJacv = 1, useDfdt = 0, callSolout = 0, intParam = 0, status = 0;
  tes::Rowmap rowmap;
  rowmap.ROWMAP(&n, CubeGridReaction::rowmapRhs, &timeDependent, &t, y.data(), &tEnd, &h, &rtol, &atol,
                &vectorTolerances, CubeGridReaction::rowmapJacv, &useJacv, noDfdt, &useDfdt, noSolout, &callSolout,
                work.get(), &lwork, iwork.data(), &liwork, &realParam, &intParam, &status);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {"ROWMAP", y, seconds, iwork[4], iwork[5], iwork[6], iwork[7], status};
}

Run runCvode(const CubeGridReaction& grid, double rtol, double atol) {
  const tes::test::CvodeResult r = tes::test::runCvode(grid.size(), CubeGridReaction::rowmapRhs,
                                                       CubeGridReaction::rowmapJacv, grid.initialState(), 0.0, 10.0,
                                                       rtol, atol);
  return {"CVODE", r.y, r.seconds, r.steps, r.errorTestFailures, r.rhsCalls, r.jacvCalls, r.flag};
}

double relativeStateError(const std::vector<double>& y, const std::vector<double>& reference) {
  double difference = 0.0, size = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    difference += (y[i] - reference[i]) * (y[i] - reference[i]);
    size += reference[i] * reference[i];
  }
  return std::sqrt(difference / size);
}

struct Errors {
  double c2;
  double state;
  bool atMost(const Errors& other) const { return c2 <= other.c2 && state <= other.state; }
};

Errors errorsOf(const Run& run, const CubeGridReaction& grid, const std::vector<double>& reference) {
  const double c2 = grid.total(run.y, CubeGridReaction::C2), c2Reference = grid.total(reference, CubeGridReaction::C2);
  return {std::fabs(c2 - c2Reference) / c2Reference, relativeStateError(run.y, reference)};
}

void print(const Run& run, double rtol, const Errors& errors) {
  std::printf("  %-6s rtol %.0e status %2d  %8.3f s  steps %5ld  rejected %3ld  rhs %6ld  J*v %6ld  "
              "C2 error %.2e  state error %.2e\n",
              run.solver, rtol, run.status, run.seconds, run.steps, run.rejected, run.rhsCalls, run.jacvCalls,
              errors.c2, errors.state);
}

}  // namespace

// Arguments: the grid edges to run (default 20 and 40).
int main(int argc, char** argv) {
  std::vector<int> edges;
  for (int i = 1; i < argc; ++i) edges.push_back(std::atoi(argv[i]));
  if (edges.empty()) edges = {20, 40};
  // One thread, as CVODE's serial vectors: the comparison is of methods, not of cores.
  openblas_set_num_threads(1);
  for (int edge : edges) {
    const CubeGridReaction grid(edge);
    grid.makeCurrent();
    std::printf("rowmap_bench: %d^3 cubes, %d equations, t = 0..10 s, atol 1e-14 (load %s)\n", edge,
                grid.size(), loadAverage().c_str());
    const Run reference = runCvode(grid, 1e-8, 1e-18);
    std::printf("  reference: CVODE rtol 1e-8 atol 1e-18, %.1f s, %ld steps, total C2 %.6e mol\n", reference.seconds,
                reference.steps, grid.total(reference.y, CubeGridReaction::C2));
    const Run cvode = runCvode(grid, 1e-4, 1e-14);
    const Errors cvodeErrors = errorsOf(cvode, grid, reference.y);
    print(cvode, 1e-4, cvodeErrors);
    // ROWMAP at CVODE's tolerance, then looser, as long as both its errors stay
    // at most CVODE's: the comparison at equal or better accuracy.
    double sameTolerance = 0.0, equalAccuracy = 0.0, equalAccuracyRtol = 0.0;
    for (double rtol : {1e-4, 2e-4, 3e-4, 5e-4}) {
      const Run rowmap = runRowmap(grid, rtol, 1e-14);
      const Errors errors = errorsOf(rowmap, grid, reference.y);
      print(rowmap, rtol, errors);
      if (rtol == 1e-4) sameTolerance = rowmap.seconds;
      if (!errors.atMost(cvodeErrors)) break;
      if (equalAccuracy == 0.0 || rowmap.seconds < equalAccuracy) {
        equalAccuracy = rowmap.seconds;
        equalAccuracyRtol = rtol;
      }
    }
    std::printf("  time ROWMAP / CVODE at the same rtol: %.3f  (load %s)\n", sameTolerance / cvode.seconds,
                loadAverage().c_str());
    if (equalAccuracy > 0.0) {
      std::printf("  time ROWMAP / CVODE at equal or better accuracy (ROWMAP rtol %.0e): %.3f (goal <= 0.25)\n",
                  equalAccuracyRtol, equalAccuracy / cvode.seconds);
    } else {
      std::printf("  ROWMAP is less accurate than CVODE at the same rtol\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
