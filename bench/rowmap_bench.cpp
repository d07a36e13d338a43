// The integrator against CVODE (BDF, Newton, SPGMR without preconditioner,
// analytic J·v) on one stiff reaction-diffusion system: an n³ grid of cubes
// with five species each, from 0 to 10 s at atol 1e-14; CVODE at rtol 1e-4.
//
// Like is compared with like: both solvers integrate one system through the
// same right-hand side and J·v functions (counted and timed where they are
// called, so each run prints its calls, their cost per call and their share
// of the run), both are scored by the same errors against one reference (a
// CVODE run at rtol 1e-8, atol 1e-18), each allocates its own memory inside
// its timed run, a ROWMAP setting counts as equally accurate only when all
// three of its errors (total C2, max norm, rms) are at most those of the CVODE
// run it is timed against, and the times come from paired rounds (the
// solvers one after the other, the order alternating) whose median ratios
// are printed with their range, of the elapsed and of the processor time (on
// a machine shared with other work the elapsed time mostly measures waiting).
// Every ratio is against the CVODE this bench runs: Debian's build, compiled
// without optimisation. Nothing is printed for an optimised build: this bench
// does not run one, and a factor carried over from elsewhere did not hold.
#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/rowmap_work_array.h"
#include "tesSimulator/tesRowmap/tests/support/cvode_reference.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"
#include "tesSimulator/tesRowmap/worker_team.h"

#include "bench/busy_load.h"
#include "common/usable_cores.h"
#include "bench/machine_readings.h"

#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using tes::test::CubeGridReaction;

// The one system both solvers integrate. The callbacks carry no user pointer,
// so the counts are kept here; the grid is the one made current.
struct FunctionCalls {
  long rhs = 0, jacv = 0;
  double rhsSeconds = 0.0, jacvSeconds = 0.0;
  double seconds() const { return rhsSeconds + jacvSeconds; }
};
FunctionCalls sharedCalls;

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void sharedRhs(const int* n, const double* t, const double* y, double* f, const double* realParam,
               const int* intParam) {
  const auto start = std::chrono::steady_clock::now();
  CubeGridReaction::rowmapRhs(n, t, y, f, realParam, intParam);
  sharedCalls.rhsSeconds += since(start);
  ++sharedCalls.rhs;
}

void sharedJacv(const int* n, const double* t, const double* y, const double* v, double* z, const double* realParam,
                const int* intParam) {
  const auto start = std::chrono::steady_clock::now();
  CubeGridReaction::rowmapJacv(n, t, y, v, z, realParam, intParam);
  sharedCalls.jacvSeconds += since(start);
  ++sharedCalls.jacv;
}

// The integrator's own parameters: coefficient set (iwork entry 2) and Krylov
// tolerance factor (work entry 5). The simulator's defaults are method 1 and
// the routine's factor 0.1, at rtol 1e-4.
struct Settings {
  int method = 1;
  double kappa = 0.1;
  double rtol = 1e-4;
};

struct Run {
  std::vector<double> y;
  double seconds = 0.0;
  double cpuSeconds = 0.0;  // processor time: on a shared machine less noisy than the elapsed time
  long steps = 0, rejected = 0, rhsCalls = 0, jacvCalls = 0;  // calls counted by the bench, the same way for both
  int status = 0;
  double peakMegabytes = 0.0;  // growth of the peak resident memory during the run
  FunctionCalls calls;         // of the shared functions, counted by the bench for both solvers
};

// The peak resident memory of the process, reset before each run so every
// run reports its own.
class PeakMemory {
 public:
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak becomes the current size
    start_ = kilobytes("VmHWM:");
  }
  double grownMegabytes() const { return (kilobytes("VmHWM:") - start_) / 1024.0; }

 private:
  static double kilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
      if (word == key) {
        double value = 0.0;
        status >> value;
        return value;
      }
    }
    return 0.0;
  }
  double start_ = 0.0;
};

void noDfdt(const int*, const double*, const double*, double*, const double*, const int*) {}
void noSolout(const int*, const double*, const double*, const double*, const double*, const double*, const double*,
              double*, int*, const double*, const int*) {}

Run runRowmap(const CubeGridReaction& grid, const Settings& settings) {
  int n = grid.size();
  const tes::RowmapWorkLayout layout(n, 70);
  int lwork = static_cast<int>(layout.minimumLwork), liwork = static_cast<int>(layout.minimumLiwork);
  Run run;
  run.y = grid.initialState();
  const PeakMemory peak;
  sharedCalls = {};
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = processorSeconds();
  // The integrator's own work array: fresh pages (huge pages for vectors of
  // 2 MiB or more), only the parameter entries set; the integrator writes its
  // workspace before reading it.
  tes::RowmapWorkArray work(static_cast<std::size_t>(lwork), static_cast<std::size_t>(n));
  work.data()[4] = settings.kappa;
  std::vector<int> iwork(liwork, 0);
  iwork[1] = settings.method;
  double t = 0.0, tEnd = 10.0, h = 0.0, realParam = 0.0, rtol = settings.rtol, atol = 1e-14;
  int timeDependent = 0, vectorTolerances = 0, useJacv = 1, useDfdt = 0, callSolout = 0, intParam = 0;
  tes::Rowmap rowmap;
  rowmap.ROWMAP(&n, sharedRhs, &timeDependent, &t, run.y.data(), &tEnd, &h, &rtol, &atol, &vectorTolerances,
                sharedJacv, &useJacv, noDfdt, &useDfdt, noSolout, &callSolout,
                work.data(), &lwork, iwork.data(), &liwork, &realParam, &intParam, &run.status);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = processorSeconds() - cpuStart;
  run.peakMegabytes = peak.grownMegabytes();
  run.calls = sharedCalls;
  run.steps = iwork[4];
  run.rejected = iwork[5];
  run.rhsCalls = run.calls.rhs;
  run.jacvCalls = run.calls.jacv;
  return run;
}

Run runCvode(const CubeGridReaction& grid, double rtol, double atol) {
  const std::vector<double> y0 = grid.initialState();
  const PeakMemory peak;
  sharedCalls = {};
  const tes::test::CvodeResult r = tes::test::runCvode(grid.size(), sharedRhs, sharedJacv, y0, 0.0, 10.0, rtol, atol);
  Run run;
  run.peakMegabytes = peak.grownMegabytes();
  run.calls = sharedCalls;
  run.y = r.y;
  run.seconds = r.seconds;
  run.cpuSeconds = r.cpuSeconds;
  run.steps = r.steps;
  run.rejected = r.errorTestFailures;
  run.rhsCalls = run.calls.rhs;
  run.jacvCalls = run.calls.jacv;
  run.status = r.flag;
  return run;
}

// Relative errors against the reference: the total of C2, the largest
// difference over the largest entry, and the rms difference over the rms entry.
struct Errors {
  double c2 = 0.0;
  double max = 0.0;
  double rms = 0.0;
  bool atMost(const Errors& other) const { return c2 <= other.c2 && max <= other.max && rms <= other.rms; }
};

Errors errorsOf(const Run& run, const CubeGridReaction& grid, const std::vector<double>& reference) {
  Errors errors;
  const double c2 = grid.total(run.y, CubeGridReaction::C2), c2Reference = grid.total(reference, CubeGridReaction::C2);
  errors.c2 = std::fabs(c2 - c2Reference) / c2Reference;
  double largestDifference = 0.0, largest = 0.0, squaredDifferences = 0.0, squares = 0.0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const double d = run.y[i] - reference[i];
    largestDifference = std::max(largestDifference, std::fabs(d));
    largest = std::max(largest, std::fabs(reference[i]));
    squaredDifferences += d * d;
    squares += reference[i] * reference[i];
  }
  errors.max = largestDifference / largest;
  errors.rms = std::sqrt(squaredDifferences / squares);
  return errors;
}

// Microseconds per call of the shared functions.
double microsecondsPerCall(double seconds, long calls) { return calls > 0 ? 1e6 * seconds / calls : 0.0; }

void print(const char* solver, const Run& run, const Errors& errors, const Settings* settings, double rtol) {
  std::printf("  %-6s ", solver);
  if (settings) std::printf("method %d kappa %-4g ", settings->method, settings->kappa);
  std::printf("rtol %.1e status %2d %8.3f s (cpu %7.3f s) %4.0f MB  steps %5ld rej %3ld rhs %6ld J*v %6ld "
              "(functions %.3f s, %.0f/%.0f us a call)  errors C2 %.1e max %.1e rms %.1e\n",
              rtol, run.status, run.seconds, run.cpuSeconds, run.peakMegabytes, run.steps, run.rejected, run.rhsCalls,
              run.jacvCalls, run.calls.seconds(), microsecondsPerCall(run.calls.rhsSeconds, run.calls.rhs),
              microsecondsPerCall(run.calls.jacvSeconds, run.calls.jacv), errors.c2, errors.max, errors.rms);
  std::fflush(stdout);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t m = values.size() / 2;
  return values.size() % 2 == 1 ? values[m] : 0.5 * (values[m - 1] + values[m]);
}

// Settings looked at first for the fastest run at CVODE's accuracy: the
// survey (below) put sets 2 and 4 ahead on this system.
const Settings kCandidates[] = {{2, 0.05}, {2, 0.1}, {4, 0.05}, {4, 0.1}};
constexpr double kLooserRtols[] = {1.5e-4, 2e-4, 3e-4, 5e-4, 7e-4, 1e-3};

// Times of one solver over the rounds, elapsed and processor time, and what
// its calls of the shared functions cost.
struct Times {
  std::vector<double> wall, cpu;
  std::vector<double> rhsMicroseconds, jacvMicroseconds, functionShare;
  void add(const Run& run) {
    wall.push_back(run.seconds);
    cpu.push_back(run.cpuSeconds);
    rhsMicroseconds.push_back(microsecondsPerCall(run.calls.rhsSeconds, run.calls.rhs));
    jacvMicroseconds.push_back(microsecondsPerCall(run.calls.jacvSeconds, run.calls.jacv));
    functionShare.push_back(run.calls.seconds() / run.seconds);
  }
};

// Per round, the time of a over that of b.
Times ratios(const Times& a, const Times& b) {
  Times r;
  for (std::size_t i = 0; i < a.wall.size(); ++i) {
    r.wall.push_back(a.wall[i] / b.wall[i]);
    r.cpu.push_back(a.cpu[i] / b.cpu[i]);
  }
  return r;
}

std::string medianAndRange(const std::vector<double>& v) {
  char text[80];
  std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  return text;
}

// What one grid edge measured, for the growth from one edge to the next:
// median times on one thread.
struct EdgeResult {
  int edge = 0;
  Times cvode, defaults, best;
  // Work of one run of each (the same in every round): where growth comes
  // from, more steps, more rejections or more products per step.
  struct Work {
    long steps = 0, rejected = 0, jacvCalls = 0;
  } cvodeWork, defaultsWork, bestWork;
  Settings bestSettings;
  static Work workOf(const Run& run) { return {run.steps, run.rejected, run.jacvCalls}; }
};

struct Options {
  std::vector<int> edges;
  int rounds = 5;
  bool survey = false;
  bool underLoad = false;
  bool stream = false;
};

// Every coefficient set and Krylov factor at three tolerances, each run once:
// which setting reaches which accuracy in what time.
void survey(const CubeGridReaction& grid, const std::vector<double>& reference, const Errors& cvodeErrors) {
  std::printf("  survey: every method, kappa 0.03 to 0.4, rtol 1e-4 3e-4 1e-3, one thread; '*' = all three errors "
              "at most CVODE's\n");
  for (int method = 1; method <= 6; ++method) {
    for (double kappa : {0.03, 0.05, 0.1, 0.2, 0.4}) {
      for (double rtol : {1e-4, 3e-4, 1e-3}) {
        const Settings settings{method, kappa, rtol};
        const Run run = runRowmap(grid, settings);
        const Errors errors = errorsOf(run, grid, reference);
        std::printf("%c", errors.atMost(cvodeErrors) && run.status == 1 ? '*' : ' ');
        print("ROWMAP", run, errors, &settings, rtol);
      }
    }
  }
}

EdgeResult compare(int edge, const Options& options) {
  const CubeGridReaction grid(edge);
  grid.makeCurrent();
  const int threads = tes::rowmapkernels::threadLimit();
  std::printf("rowmap_bench: %d^3 cubes, %d equations, t = 0..10 s, atol 1e-14 (load %s)\n", edge, grid.size(),
              loadAverage().c_str());
  const Run reference = runCvode(grid, 1e-8, 1e-18);
  std::printf("  reference: CVODE rtol 1e-8 atol 1e-18, %.1f s, %ld steps, total C2 %.6e mol\n", reference.seconds,
              reference.steps, grid.total(reference.y, CubeGridReaction::C2));
  tes::rowmapkernels::setThreadLimit(1);
  const Run cvode = runCvode(grid, 1e-4, 1e-14);
  const Errors cvodeErrors = errorsOf(cvode, grid, reference.y);
  print("CVODE", cvode, cvodeErrors, nullptr, 1e-4);
  const Settings defaults;
  const Run defaultRun = runRowmap(grid, defaults);
  const Errors defaultErrors = errorsOf(defaultRun, grid, reference.y);
  print("ROWMAP", defaultRun, defaultErrors, &defaults, defaults.rtol);
  if (options.survey) survey(grid, reference.y, cvodeErrors);

  // The fastest candidate at CVODE's accuracy: each candidate's rtol grows
  // while all three errors stay at most CVODE's.
  Settings best;
  Errors bestErrors;
  double bestSeconds = 0.0;
  std::printf("  search: the fastest setting (processor time) whose errors are all at most CVODE's, one thread\n");
  for (Settings candidate : kCandidates) {
    for (double rtol : kLooserRtols) {
      candidate.rtol = rtol;
      const Run run = runRowmap(grid, candidate);
      const Errors errors = errorsOf(run, grid, reference.y);
      print("ROWMAP", run, errors, &candidate, rtol);
      if (!errors.atMost(cvodeErrors) || run.status != 1) break;
      if (bestSeconds == 0.0 || run.cpuSeconds < bestSeconds) {
        best = candidate;
        bestErrors = errors;
        bestSeconds = run.cpuSeconds;
      }
    }
  }

  // The fastest of many runs is also the luckiest: the chosen setting and the
  // defaults are timed again in rounds, each beside a CVODE run, the order
  // alternating, and the ratios of each round taken.
  EdgeResult result;
  result.edge = edge;
  Times several;
  if (bestSeconds > 0.0) {
    std::printf("  paired rounds: CVODE, the defaults and the fastest setting (method %d kappa %g rtol %.1e) on one "
                "thread%s\n",
                best.method, best.kappa, best.rtol, threads > 1 ? ", the fastest also on the default threads" : "");
  } else {
    std::printf("  paired rounds: CVODE and the defaults on one thread\n");
  }
  for (int round = 0; round < options.rounds; ++round) {
    Run c, d, b;
    auto runRowmaps = [&]() {
      d = runRowmap(grid, defaults);
      if (bestSeconds > 0.0) b = runRowmap(grid, best);
    };
    if (round % 2 == 0) {
      c = runCvode(grid, 1e-4, 1e-14);
      runRowmaps();
    } else {
      runRowmaps();
      c = runCvode(grid, 1e-4, 1e-14);
    }
    result.cvode.add(c);
    result.defaults.add(d);
    result.cvodeWork = EdgeResult::workOf(c);
    result.defaultsWork = EdgeResult::workOf(d);
    std::printf("  round %d: CVODE %.3f s (cpu %.3f), defaults %.3f s (cpu %.3f)", round + 1, c.seconds,
                c.cpuSeconds, d.seconds, d.cpuSeconds);
    if (bestSeconds > 0.0) {
      result.best.add(b);
      result.bestWork = EdgeResult::workOf(b);
      result.bestSettings = best;
      std::printf(", fastest %.3f s (cpu %.3f)", b.seconds, b.cpuSeconds);
      if (threads > 1) {
        tes::rowmapkernels::setThreadLimit(threads);
        const Run many = runRowmap(grid, best);
        tes::rowmapkernels::setThreadLimit(1);
        several.add(many);
        std::printf(", on %d threads %.3f s%s", threads, many.seconds, many.y == b.y ? "" : " RESULT DIFFERS");
      }
    }
    std::printf(" (load %s)\n", loadAverage().c_str());
    std::fflush(stdout);
  }
  // Both solvers call the same functions: their cost per call must agree,
  // and what differs between the solvers is the number of calls and their own work.
  std::printf("  one system for both: the same rhs and J*v functions, medians per call (us) and share of the elapsed "
              "time in them: CVODE rhs %.0f, J*v %.0f, %.0f%%; ROWMAP defaults rhs %.0f, J*v %.0f, %.0f%%",
              median(result.cvode.rhsMicroseconds), median(result.cvode.jacvMicroseconds),
              100.0 * median(result.cvode.functionShare), median(result.defaults.rhsMicroseconds),
              median(result.defaults.jacvMicroseconds), 100.0 * median(result.defaults.functionShare));
  if (bestSeconds > 0.0) {
    std::printf("; fastest setting rhs %.0f, J*v %.0f, %.0f%%", median(result.best.rhsMicroseconds),
                median(result.best.jacvMicroseconds), 100.0 * median(result.best.functionShare));
  }
  std::printf("\n");
  std::printf("  one reference for both (CVODE rtol 1e-8): CVODE rtol 1e-4 errors C2 %.1e max %.1e rms %.1e; ROWMAP "
              "defaults C2 %.1e max %.1e rms %.1e",
              cvodeErrors.c2, cvodeErrors.max, cvodeErrors.rms, defaultErrors.c2, defaultErrors.max, defaultErrors.rms);
  if (bestSeconds > 0.0) {
    std::printf("; fastest setting C2 %.1e max %.1e rms %.1e", bestErrors.c2, bestErrors.max, bestErrors.rms);
  }
  std::printf("\n");
  std::printf("  ratios ROWMAP / CVODE as run here (Debian's build, compiled without optimisation), median (range) "
              "over %d rounds, elapsed and processor time:\n",
              options.rounds);
  const Times defaultRatios = ratios(result.defaults, result.cvode);
  std::printf("  defaults (method 1, kappa 0.1, rtol 1e-4): %s, cpu %s\n", medianAndRange(defaultRatios.wall).c_str(),
              medianAndRange(defaultRatios.cpu).c_str());
  if (bestSeconds > 0.0) {
    const Times bestRatios = ratios(result.best, result.cvode);
    std::printf("  at equal or better accuracy (method %d, kappa %g, rtol %.1e), one thread: %s, cpu %s\n", best.method,
                best.kappa, best.rtol, medianAndRange(bestRatios.wall).c_str(), medianAndRange(bestRatios.cpu).c_str());
    if (!several.wall.empty()) {
      std::printf("  the same on up to %d threads, elapsed: %s\n", threads,
                  medianAndRange(ratios(several, result.cvode).wall).c_str());
    }
  } else {
    std::printf("  no searched setting is as accurate as CVODE in all three errors\n");
  }
  std::printf("  (load %s)\n", loadAverage().c_str());
  std::fflush(stdout);
  tes::rowmapkernels::setThreadLimit(threads);
  return result;
}

// One fixed setting on one thread and on the default threads, with the
// machine as it is and with one busy process per core that the bench starts
// itself: threads must never make a run on a busy machine slower.
void compareThreadsUnderLoad(int edge) {
  const CubeGridReaction grid(edge);
  grid.makeCurrent();
  const Settings settings{2, 0.05, 3e-4};
  const int busy = tes::usableCoreCount();
  std::printf("rowmap_bench load: %d^3 cubes, %d equations, method %d, kappa %g, rtol %.0e; default %d threads, "
              "%d busy processes (load %s)\n",
              edge, grid.size(), settings.method, settings.kappa, settings.rtol, tes::rowmapkernels::threadLimit(),
              busy, loadAverage().c_str());
  std::vector<double> firstY;
  const LoadComparison times = compareUnderLoad(busy, [&](int threads) {
    tes::rowmapkernels::setThreadLimit(threads);
    const tes::rowmapkernels::TeamPassCounts before = tes::rowmapkernels::teamPassCounts();
    const Run run = runRowmap(grid, settings);
    const tes::rowmapkernels::TeamPassCounts after = tes::rowmapkernels::teamPassCounts();
    tes::rowmapkernels::setThreadLimit(0);
    if (firstY.empty()) firstY = run.y;
    std::printf("  %s: %.3f s, %ld steps, %ld J*v%s (load %s)", threads == 1 ? "one thread" : "default threads",
                run.seconds, run.steps, run.jacvCalls, run.y == firstY ? "" : ", RESULT DIFFERS", loadAverage().c_str());
    if (threads != 1)
      std::printf("; the team took %ld of %ld passes", after.byTeam - before.byTeam, after.judged - before.judged);
    std::printf("\n");
    std::fflush(stdout);
    return run.seconds;
  });
  // The first pair runs with the machine as it is: idle only when nothing else runs (see the load above).
  std::printf("  without added load: one thread %.3f s, default %.3f s, default / one %.3f (goal <= 0.5 on 4 idle "
              "cores)\n",
              times.oneIdle, times.defaultIdle, times.defaultIdle / times.oneIdle);
  std::printf("  with %d busy processes: one thread %.3f s, default %.3f s, default / one %.3f (goal <= 1.1)\n", busy,
              times.oneBusy, times.defaultBusy, times.defaultBusy / times.oneBusy);
  std::printf("  (load %s)\n", loadAverage().c_str());
}

// What the Krylov passes cost per entry where the basis fits in the cache and
// where it does not: one thread, the integrator's own kernels. A basis of
// basisVectors vectors of n entries is swept as one Arnoldi step's modified
// Gram-Schmidt sweeps it (every pass subtracts one basis vector and takes the
// next product), and the machine's read bandwidth from main memory is taken
// with a product of two vectors far larger than any cache. The per-entry cost
// of a pass, over the bytes of basis vector it brings in, says whether the
// passes run at the memory's speed.
struct PassCost {
  double nanosecondsPerEntry = 0.0;
  double basisGigabytesPerSecond = 0.0;
};

double elapsedSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// clock: processorSeconds for one thread; elapsedSeconds where several
// threads share the passes (their processor times would add up).
PassCost gramSchmidtPassCost(int n, int basisVectors, double (*clock)() = processorSeconds) {
  const std::size_t length = static_cast<std::size_t>(n);
  tes::RowmapWorkArray basis((basisVectors + 1) * length, length);
  double* v = basis.data();
  for (std::size_t i = 0; i < (basisVectors + 1) * length; ++i) v[i] = 1.0 / static_cast<double>(1 + i % 977);
  double* w = v + basisVectors * length;
  std::vector<double> perEntry;
  for (int round = 0; round < 7; ++round) {
    const double start = clock();
    constexpr int kSweeps = 4;
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
      // Tiny coefficients keep w from growing over the sweeps.
      double x = tes::rowmapkernels::dot(n, v, w);
      for (int i = 1; i < basisVectors; ++i) {
        x = tes::rowmapkernels::subtractAndDot(n, 1e-9 * x, v + (i - 1) * length, v + i * length, w);
      }
    }
    perEntry.push_back((clock() - start) / (kSweeps * basisVectors * static_cast<double>(n)));
  }
  const double nanoseconds = 1e9 * median(perEntry);
  return {nanoseconds, sizeof(double) / nanoseconds};
}

// The hand-written J·v of the bench's system, in pieces of rows on the
// threads the current limit and team setting give: elapsed milliseconds per
// call, median of 7 rounds of 10 calls.
double jacvMilliseconds(int edge) {
  const CubeGridReaction grid(edge);
  const std::vector<double> y = grid.initialState();
  std::vector<double> v(y.size(), 1e-3), out(y.size());
  std::vector<double> perCall;
  for (int round = 0; round < 7; ++round) {
    const double start = elapsedSeconds();
    for (int call = 0; call < 10; ++call) grid.jacv(y.data(), v.data(), out.data());
    perCall.push_back((elapsedSeconds() - start) / 10.0);
  }
  return 1e3 * median(perCall);
}

double readGigabytesPerSecond() {
  constexpr std::size_t kLength = std::size_t{1} << 23;  // two vectors of 64 MiB
  tes::RowmapWorkArray memory(2 * kLength, kLength);
  double* a = memory.data();
  for (std::size_t i = 0; i < 2 * kLength; ++i) a[i] = 1e-3 * static_cast<double>(i % 1000);
  std::vector<double> rates;
  double sink = 0.0;
  for (int round = 0; round < 7; ++round) {
    const double start = processorSeconds();
    sink += tes::rowmapkernels::dot(static_cast<int>(kLength), a, a + kLength);
    rates.push_back(2.0 * kLength * sizeof(double) / (processorSeconds() - start) / 1e9);
  }
  if (sink == 42.0) std::printf(" ");  // keeps the products from being left out
  return median(rates);
}

void measurePassCosts(const std::vector<int>& edges) {
  const int defaultThreads = tes::rowmapkernels::threadLimit();
  tes::rowmapkernels::setThreadLimit(1);
  std::printf("rowmap_bench stream: one thread, medians of 7 rounds (load %s)\n", loadAverage().c_str());
  std::printf("  read bandwidth from main memory (product of two 64 MiB vectors): %.1f GB/s\n",
              readGigabytesPerSecond());
  for (int edge : edges) {
    const int n = CubeGridReaction::kSpeciesCount * edge * edge * edge;
    for (int basisVectors : {4, 16, 32}) {
      const PassCost cost = gramSchmidtPassCost(n, basisVectors);
      std::printf("  %d^3 (n %d), Gram-Schmidt over %2d basis vectors (%6.1f MB): %.3f ns per entry and pass, "
                  "%.1f GB/s of basis vector\n",
                  edge, n, basisVectors, basisVectors * 8.0 * n / 1e6, cost.nanosecondsPerEntry,
                  cost.basisGigabytesPerSecond);
    }
  }
  // What the default threads gain on the same passes, elapsed time on both
  // sides, the team taking every pass: where the basis streams from memory,
  // the gain is bounded by the bandwidth that several cores draw together.
  std::printf("  elapsed time, one thread against the team of %d threads taking every pass:\n", defaultThreads);
  for (int edge : edges) {
    const int n = CubeGridReaction::kSpeciesCount * edge * edge * edge;
    for (int basisVectors : {4, 32}) {
      tes::rowmapkernels::setThreadLimit(1);
      const double one = gramSchmidtPassCost(n, basisVectors, elapsedSeconds).nanosecondsPerEntry;
      tes::rowmapkernels::setThreadLimit(0);
      tes::rowmapkernels::setTeamAlways(true);
      const double team = gramSchmidtPassCost(n, basisVectors, elapsedSeconds).nanosecondsPerEntry;
      tes::rowmapkernels::setTeamAlways(false);
      std::printf("  %d^3, %2d basis vectors: one thread %.3f ns, team %.3f ns per entry and pass, gain %.2fx\n", edge,
                  basisVectors, one, team, one / team);
    }
    tes::rowmapkernels::setThreadLimit(1);
    const double jacvOne = jacvMilliseconds(edge);
    tes::rowmapkernels::setThreadLimit(0);
    tes::rowmapkernels::setTeamAlways(true);
    const double jacvTeam = jacvMilliseconds(edge);
    tes::rowmapkernels::setTeamAlways(false);
    std::printf("  %d^3, the bench system's J*v: one thread %.3f ms, team %.3f ms per call, gain %.2fx\n", edge,
                jacvOne, jacvTeam, jacvOne / jacvTeam);
  }
  std::printf("  (load %s)\n", loadAverage().c_str());
  tes::rowmapkernels::setThreadLimit(0);
}

}  // namespace

// Arguments: the grid edges to run (default 20 and 40); threads=N for the most
// threads ROWMAP's vector passes may use in the runs on several threads
// (default: the simulator's); rounds=N paired rounds (default 5); "survey" to
// run every coefficient set and Krylov factor at three tolerances; "load" to
// compare one thread with the default threads on an idle and on a busy
// machine (default edge 40) instead of comparing with CVODE; "stream" to
// measure the cost of a Gram-Schmidt pass per entry at each edge beside the
// machine's read bandwidth instead.
int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "threads=", 8) == 0) {
      tes::rowmapkernels::setThreadLimit(std::atoi(argv[i] + 8));
    } else if (std::strncmp(argv[i], "rounds=", 7) == 0) {
      options.rounds = std::max(1, std::atoi(argv[i] + 7));
    } else if (std::strcmp(argv[i], "load") == 0) {
      options.underLoad = true;
    } else if (std::strcmp(argv[i], "stream") == 0) {
      options.stream = true;
    } else if (std::strcmp(argv[i], "survey") == 0) {
      options.survey = true;
    } else {
      options.edges.push_back(std::atoi(argv[i]));
    }
  }
  // BLAS on one thread: neither solver calls a routine BLAS would split, and
  // idle BLAS threads would only compete for the cores.
  openblas_set_num_threads(1);
  if (options.underLoad) {
    for (int edge : options.edges.empty() ? std::vector<int>{40} : options.edges) compareThreadsUnderLoad(edge);
    return 0;
  }
  if (options.edges.empty()) options.edges = {20, 40};
  if (options.stream) {
    measurePassCosts(options.edges);
    return 0;
  }
  std::vector<EdgeResult> results;
  for (int edge : options.edges) results.push_back(compare(edge, options));
  for (std::size_t i = 1; i < results.size(); ++i) {
    const EdgeResult& a = results[i - 1];
    const EdgeResult& b = results[i];
    const double unknowns = std::pow(static_cast<double>(b.edge) / a.edge, 3.0);
    auto growth = [](const Times& from, const Times& to) {
      char text[64];
      std::snprintf(text, sizeof text, "%.1fx (cpu %.1fx)", median(to.wall) / median(from.wall),
                    median(to.cpu) / median(from.cpu));
      return std::string(text);
    };
    std::printf("growth %d^3 -> %d^3 (%.0fx the unknowns), medians on one thread: CVODE %s, ROWMAP defaults %s",
                a.edge, b.edge, unknowns, growth(a.cvode, b.cvode).c_str(), growth(a.defaults, b.defaults).c_str());
    if (!a.best.wall.empty() && !b.best.wall.empty()) {
      std::printf(", ROWMAP fastest setting %s", growth(a.best, b.best).c_str());
    }
    std::printf(" (goal <= %.1fx; load %s)\n", 8.5 * unknowns / 8.0, loadAverage().c_str());
    auto work = [](const char* solver, const EdgeResult::Work& from, const EdgeResult::Work& to) {
      std::printf("  %-24s steps %ld -> %ld, rejected %ld -> %ld, J*v %ld -> %ld\n", solver, from.steps, to.steps,
                  from.rejected, to.rejected, from.jacvCalls, to.jacvCalls);
    };
    work("CVODE", a.cvodeWork, b.cvodeWork);
    work("ROWMAP defaults", a.defaultsWork, b.defaultsWork);
    if (!a.best.wall.empty() && !b.best.wall.empty()) {
      work("ROWMAP fastest setting", a.bestWork, b.bestWork);
      std::printf("  (fastest setting: method %d kappa %g rtol %.1e at %d^3, method %d kappa %g rtol %.1e at %d^3)\n",
                  a.bestSettings.method, a.bestSettings.kappa, a.bestSettings.rtol, a.edge, b.bestSettings.method,
                  b.bestSettings.kappa, b.bestSettings.rtol, b.edge);
    }
  }
  return 0;
}
