// The integrator against CVODE (BDF, Newton, SPGMR without preconditioner,
// analytic J·v) on one stiff reaction-diffusion system: an n³ grid of cubes
// with five species each, from 0 to 10 s at atol 1e-14; CVODE at rtol 1e-4.
// ROWMAP runs with its default settings at the same rtol and at looser ones,
// then over a small grid of its own parameters (coefficient set, Krylov
// tolerance factor, rtol); the fastest run whose errors are both at most
// CVODE's is timed again beside CVODE, with ROWMAP's vector passes on several
// threads (as the simulator runs them) and on one. CVODE's own vectors are
// serial. Errors are measured against a CVODE run at rtol 1e-8, atol 1e-18.
#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/tests/support/cvode_reference.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"

#include "bench/busy_load.h"
#include "common/usable_cores.h"

#include <cblas.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

using tes::test::CubeGridReaction;

// The integrator's own parameters: coefficient set (iwork entry 2) and Krylov
// tolerance factor (work entry 5); 5 and 0.1 are its defaults.
struct Settings {
  int method = 5;
  double kappa = 0.1;
};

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
    // The simulator keeps one work array for all its calls, so its pages are
    // present; the first touch is made here, before any run is timed.
    std::memset(data_, 0, bytes);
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

Run runRowmap(const CubeGridReaction& grid, double rtol, double atol, const Settings& settings,
               const WorkArray& work) {
  int n = grid.size();
  const tes::RowmapWorkLayout layout(n, 70);
  int lwork = static_cast<int>(layout.minimumLwork), liwork = static_cast<int>(layout.minimumLiwork);
  std::vector<double> y = grid.initialState();
  const auto start = std::chrono::steady_clock::now();
  // Only the parameter entries must be set; the workspace is written before it is read.
  std::fill(work.get(), work.get() + 9, 0.0);
  work.get()[4] = settings.kappa;
  std::vector<int> iwork(liwork, 0);
  iwork[1] = settings.method;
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

void print(const Run& run, double rtol, const Errors& errors, const Settings* settings = nullptr) {
  std::printf("  %-6s ", run.solver);
  if (settings) {
    std::printf("method %d kappa %-4g ", settings->method, settings->kappa);
  }
  std::printf("rtol %.1e status %2d  %8.3f s  steps %5ld  rejected %3ld  rhs %6ld  J*v %6ld  "
              "C2 error %.2e  state error %.2e\n",
              rtol, run.status, run.seconds, run.steps, run.rejected, run.rhsCalls, run.jacvCalls, errors.c2,
              errors.state);
  std::fflush(stdout);
}

// The grid searched over the integrator's parameters. A coarse scan of all six
// coefficient sets at factors 0.03 to 0.4 and rtol 1e-4 to 1e-3 put sets 2 and
// 4 well ahead on this system (the fewest steps and products at a given
// accuracy); looser than 5e-4 their errors pass CVODE's.
constexpr int kSearchMethods[] = {2, 4};
constexpr double kSearchKappas[] = {0.05, 0.1, 0.2};
constexpr double kSearchRtols[] = {1.5e-4, 2e-4, 3e-4, 5e-4};

// One fixed setting on one thread and on the default threads, with the
// machine as it is and with one busy process per core that the bench starts
// itself: threads must never make a run on a busy machine slower.
void compareThreadsUnderLoad(int edge) {
  const CubeGridReaction grid(edge);
  grid.makeCurrent();
  const WorkArray work(static_cast<std::size_t>(tes::RowmapWorkLayout(grid.size(), 70).minimumLwork));
  const Settings settings{2, 0.05};
  constexpr double kRtol = 3e-4;
  const int busy = tes::usableCoreCount();
  std::printf("rowmap_bench load: %d^3 cubes, %d equations, method %d, kappa %g, rtol %.0e; default %d threads, "
              "%d busy processes (load %s)\n",
              edge, grid.size(), settings.method, settings.kappa, kRtol, tes::rowmapkernels::threadLimit(), busy,
              loadAverage().c_str());
  std::vector<double> firstY;
  const LoadComparison times = compareUnderLoad(busy, [&](int threads) {
    tes::rowmapkernels::setThreadLimit(threads);
    const Run run = runRowmap(grid, kRtol, 1e-14, settings, work);
    tes::rowmapkernels::setThreadLimit(0);
    if (firstY.empty()) firstY = run.y;
    std::printf("  %s: %.3f s, %ld steps, %ld J*v%s (load %s)\n", threads == 1 ? "one thread" : "default threads",
                run.seconds, run.steps, run.jacvCalls, run.y == firstY ? "" : ", RESULT DIFFERS", loadAverage().c_str());
    std::fflush(stdout);
    return run.seconds;
  });
  std::printf("  idle: one thread %.3f s, default %.3f s, default / one %.3f (goal <= 0.5 on 4 idle cores)\n",
              times.oneIdle, times.defaultIdle, times.defaultIdle / times.oneIdle);
  std::printf("  busy: one thread %.3f s, default %.3f s, default / one %.3f (goal <= 1.1)\n", times.oneBusy,
              times.defaultBusy, times.defaultBusy / times.oneBusy);
}

}  // namespace

// Arguments: the grid edges to run (default 20 and 40), threads=N for the
// most threads ROWMAP's vector passes may use (default: the simulator's),
// and "load" to compare one thread with the default threads on an idle and
// on a busy machine (default edge 40) instead of comparing with CVODE.
int main(int argc, char** argv) {
  std::vector<int> edges;
  bool underLoad = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "threads=", 8) == 0) {
      tes::rowmapkernels::setThreadLimit(std::atoi(argv[i] + 8));
    } else if (std::strcmp(argv[i], "load") == 0) {
      underLoad = true;
    } else {
      edges.push_back(std::atoi(argv[i]));
    }
  }
  // BLAS on one thread: neither solver calls a routine BLAS would split, and
  // idle BLAS threads would only compete for the cores.
  openblas_set_num_threads(1);
  if (underLoad) {
    for (int edge : edges.empty() ? std::vector<int>{40} : edges) compareThreadsUnderLoad(edge);
    return 0;
  }
  if (edges.empty()) edges = {20, 40};
  const int threads = tes::rowmapkernels::threadLimit();
  for (int edge : edges) {
    const CubeGridReaction grid(edge);
    grid.makeCurrent();
    const WorkArray work(static_cast<std::size_t>(tes::RowmapWorkLayout(grid.size(), 70).minimumLwork));
    std::printf("rowmap_bench: %d^3 cubes, %d equations, t = 0..10 s, atol 1e-14, ROWMAP's vector passes on up to "
                "%d threads (load %s)\n",
                edge, grid.size(), threads, loadAverage().c_str());
    const Run reference = runCvode(grid, 1e-8, 1e-18);
    std::printf("  reference: CVODE rtol 1e-8 atol 1e-18, %.1f s, %ld steps, total C2 %.6e mol\n", reference.seconds,
                reference.steps, grid.total(reference.y, CubeGridReaction::C2));
    const Run cvode = runCvode(grid, 1e-4, 1e-14);
    const Errors cvodeErrors = errorsOf(cvode, grid, reference.y);
    print(cvode, 1e-4, cvodeErrors);

    // Default settings at CVODE's tolerance, then looser, as long as both
    // errors stay at most CVODE's.
    const Settings defaults;
    double sameTolerance = 0.0, equalAccuracy = 0.0, equalAccuracyRtol = 0.0;
    for (double rtol : {1e-4, 2e-4, 3e-4, 5e-4}) {
      const Run rowmap = runRowmap(grid, rtol, 1e-14, defaults, work);
      const Errors errors = errorsOf(rowmap, grid, reference.y);
      print(rowmap, rtol, errors, &defaults);
      if (rtol == 1e-4) sameTolerance = rowmap.seconds;
      if (!errors.atMost(cvodeErrors)) break;
      if (equalAccuracy == 0.0 || rowmap.seconds < equalAccuracy) {
        equalAccuracy = rowmap.seconds;
        equalAccuracyRtol = rtol;
      }
    }

    // The search over the integrator's own parameters; rtol grows per setting
    // while both errors stay at most CVODE's.
    std::printf("  search: methods 2 and 4, kappa 0.05 0.1 0.2, rtol 1.5e-4 to 5e-4\n");
    Settings best;
    double bestSeconds = 0.0, bestRtol = 0.0;
    for (int method : kSearchMethods) {
      for (double kappa : kSearchKappas) {
        const Settings settings{method, kappa};
        for (double rtol : kSearchRtols) {
          const Run rowmap = runRowmap(grid, rtol, 1e-14, settings, work);
          const Errors errors = errorsOf(rowmap, grid, reference.y);
          print(rowmap, rtol, errors, &settings);
          if (!errors.atMost(cvodeErrors) || rowmap.status != 1) break;
          if (bestSeconds == 0.0 || rowmap.seconds < bestSeconds) {
            best = settings;
            bestSeconds = rowmap.seconds;
            bestRtol = rtol;
          }
        }
      }
    }
    // The fastest of many runs is also the luckiest: that setting is timed
    // again, each run right after one of CVODE, so both see the same load;
    // the ratio is that of the summed times of these rounds. Each round also
    // times the setting on one thread.
    constexpr int kRounds = 3;
    double pairedCvode = 0.0, pairedRowmap = 0.0, pairedOneThread = 0.0;
    if (bestSeconds > 0.0) {
      std::printf("  timed again: CVODE, the fastest setting on up to %d threads and on one, %d rounds\n", threads,
                  kRounds);
      for (int round = 0; round < kRounds; ++round) {
        const Run again = runCvode(grid, 1e-4, 1e-14);
        print(again, 1e-4, errorsOf(again, grid, reference.y));
        const Run rowmap = runRowmap(grid, bestRtol, 1e-14, best, work);
        print(rowmap, bestRtol, errorsOf(rowmap, grid, reference.y), &best);
        tes::rowmapkernels::setThreadLimit(1);
        Run oneThread = runRowmap(grid, bestRtol, 1e-14, best, work);
        oneThread.solver = "ROWMAP on one thread,";
        tes::rowmapkernels::setThreadLimit(threads);
        print(oneThread, bestRtol, errorsOf(oneThread, grid, reference.y), &best);
        pairedCvode += again.seconds;
        pairedRowmap += rowmap.seconds;
        pairedOneThread += oneThread.seconds;
      }
    }

    std::printf("  default settings: time ROWMAP / CVODE at the same rtol %.3f", sameTolerance / cvode.seconds);
    if (equalAccuracy > 0.0) {
      std::printf(", at equal or better accuracy %.3f (rtol %.0e)\n", equalAccuracy / cvode.seconds,
                  equalAccuracyRtol);
    } else {
      std::printf("; less accurate than CVODE at the same rtol\n");
    }
    if (pairedRowmap > 0.0) {
      std::printf("  best settings (method %d, kappa %g, rtol %.1e): time ROWMAP / CVODE at equal or better "
                  "accuracy %.3f on up to %d threads, %.3f on one (%.3f s, %.3f s / %.3f s over the rounds; "
                  "goal <= 0.25)\n",
                  best.method, best.kappa, bestRtol, pairedRowmap / pairedCvode, threads,
                  pairedOneThread / pairedCvode, pairedRowmap, pairedOneThread, pairedCvode);
    } else {
      std::printf("  best settings: no searched setting is as accurate as CVODE\n");
    }
    std::printf("  (load %s)\n", loadAverage().c_str());
    std::fflush(stdout);
  }
  return 0;
}
