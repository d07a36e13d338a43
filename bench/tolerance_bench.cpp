// The tolerances the integrator's arithmetic holds: the first passes of each
// example run (cell shapes off, so that the passes hold the integration
// alone) at candidate absolute and relative tolerances, the other tolerance
// at its default, against the same passes at the defaults with the same
// method. A run whose passes take longer than the cap is paused through the
// run's own pause request and counted as over the cap. Printed per run: the
// processor time of the passes, its ratio to the defaults', the largest
// difference of the state reached from that of a run at rtol 1e-10 over the
// largest value there, and how the passes ended. "other=VALUE" sets the
// other tolerance (the one not swept) to VALUE instead of its default;
// "method=M" integrates with method M (1 to 6), "method=all" with each in
// turn. Values written RTOL:ATOL are pairs, run as given instead of a sweep.
// A tolerance outside what the integrator takes (integrator_tolerances.h)
// is not run: the line gives the integrator's refusal.
//   tolerance_bench [cap=SECONDS, default 10] [passes=P, default 3] [other=VALUE] [method=M|all]
//                   [atol|rtol] [VALUE ... | RTOL:ATOL ...]

#include "common/c_numbers.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "bench/machine_readings.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Tessura::SimulationDriver;

enum class Which { atol, rtol };

struct Outcome {
  double seconds = 0.0;  // processor time of the passes
  int passes = 0;        // passes that reached their end
  std::string ending;    // "ok", "over the cap" or the run's own reason
  std::vector<double> state;
};

// The largest difference over the largest value of the reference; -1 where
// the states cannot be compared.
double relativeError(const std::vector<double>& state, const std::vector<double>& reference) {
  if (state.size() != reference.size() || reference.empty()) return -1.0;
  double largest = 0.0, difference = 0.0;
  for (std::size_t i = 0; i < state.size(); ++i) {
    largest = std::max(largest, std::fabs(reference[i]));
    difference = std::max(difference, std::fabs(state[i] - reference[i]));
  }
  return largest > 0.0 ? difference / largest : -1.0;
}

// Pauses the driver's pass once `cap` has passed, unless stopped first.
class CapWatch {
 public:
  CapWatch(SimulationDriver& driver, double cap) {
    try {
      thread_ = std::thread([this, &driver, cap] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!done_.wait_for(lock, std::chrono::duration<double>(cap), [this] { return finished_; }))
          driver.requestPause();
      });
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "tolerance_bench: no thread for the cap (%s): passes run uncapped\n", e.what());
    }
  }
  ~CapWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

struct Tolerances {
  double rtol = 1e-4;
  double atol = 1e-14;
};

Outcome runExample(const std::string& path, Tolerances tolerances, int method, int passes, double cap) {
  Tessura::TesDescription description;
  Outcome outcome;
  if (!description.load(path.c_str())) {
    outcome.ending = "the description could not be read";
    return outcome;
  }
  description.ThePottsParameters.doPottsUpdate = false;
  Tessura::SimulationBuild build = SimulationDriver::build(&description);
  if (build.failure) {
    outcome.ending = build.failure->message.toStdString();
    return outcome;
  }
  SimulationDriver& driver = *build.driver;
  Tessura::OdeSystem& ode = *driver.getGeometry()->structure->odeSystem();
  // A pair outside what the integrator takes is not run: its refusal is the ending.
  for (const QString& refused : {ode.setAtol(tolerances.atol), ode.setRtol(tolerances.rtol)}) {
    if (refused.isEmpty()) continue;
    outcome.ending = "refused: " + refused.toStdString();
    return outcome;
  }
  ode.setMethod(method);
  outcome.ending = "ok";
  const double start = processorSeconds();
  {
    CapWatch watch(driver, cap);
    try {
      for (; outcome.passes < passes; ++outcome.passes) {
        if (!driver.runUntilUiEvent()) {
          outcome.ending = "over the cap";
          break;
        }
      }
    } catch (const Tessura::RunStopped& stopped) {
      outcome.ending = stopped.what();
    }
  }
  outcome.seconds = processorSeconds() - start;
  outcome.state = ode.state;
  return outcome;
}

// "RTOL:ATOL": a pair of tolerances.
std::optional<Tolerances> pairOf(const char* text) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return std::nullopt;
  const std::optional<double> rtol = tes::wholeCNumber(std::string(text, colon).c_str());
  const std::optional<double> atol = tes::wholeCNumber(colon + 1);
  if (!rtol || !atol) return std::nullopt;
  return Tolerances{*rtol, *atol};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the database driver is a plugin
  tes::useCNumbers();
  tes::rowmapkernels::setThreadLimit(1);
  double cap = 10.0;
  int passes = 3;
  std::vector<int> methods{1};
  std::optional<Which> only;
  std::optional<double> other;
  std::vector<double> values;
  std::vector<Tolerances> pairs;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "cap=", 4) == 0) {
      cap = tes::wholeCNumber(argv[i] + 4).value_or(cap);
    } else if (std::strncmp(argv[i], "passes=", 7) == 0) {
      passes = static_cast<int>(tes::wholeCNumber(argv[i] + 7).value_or(passes));
    } else if (std::strncmp(argv[i], "other=", 6) == 0) {
      other = tes::wholeCNumber(argv[i] + 6);
    } else if (std::strcmp(argv[i], "method=all") == 0) {
      methods = {1, 2, 3, 4, 5, 6};
    } else if (std::strncmp(argv[i], "method=", 7) == 0) {
      methods = {static_cast<int>(tes::wholeCNumber(argv[i] + 7).value_or(1))};
    } else if (std::strcmp(argv[i], "atol") == 0) {
      only = Which::atol;
    } else if (std::strcmp(argv[i], "rtol") == 0) {
      only = Which::rtol;
    } else if (const std::optional<Tolerances> pair = pairOf(argv[i])) {
      pairs.push_back(*pair);
    } else if (const std::optional<double> value = tes::wholeCNumber(argv[i])) {
      values.push_back(*value);
    } else {
      std::fprintf(stderr,
                   "usage: tolerance_bench [cap=SECONDS] [passes=P] [other=VALUE] [method=M|all] [atol|rtol] "
                   "[VALUE ... | RTOL:ATOL ...]\n");
      return 2;
    }
  }
  const std::vector<double> atols =
      values.empty() ? std::vector<double>{10, 1e-3, 1e-6, 1e-10, 1e-16, 1e-18, 1e-20, 1e-22, 1e-25, 1e-30, 1e-40,
                                           1e-60, 1e-100, 1e-300, 0}
                     : values;
  const std::vector<double> rtols =
      values.empty() ? std::vector<double>{10, 1, 0.1, 1e-2, 1e-6, 1e-8, 1e-10, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 0}
                     : values;
  // The runs of one example with one method: the pairs given, or the sweeps.
  std::vector<Tolerances> runs = pairs;
  if (runs.empty()) {
    for (const Which which : {Which::atol, Which::rtol}) {
      if (only && *only != which) continue;
      for (const double value : which == Which::atol ? atols : rtols) {
        Tolerances tolerances;
        if (which == Which::atol) {
          tolerances.atol = value;
          tolerances.rtol = other.value_or(tolerances.rtol);
        } else {
          tolerances.rtol = value;
          tolerances.atol = other.value_or(tolerances.atol);
        }
        runs.push_back(tolerances);
      }
    }
  }
  const char* const examples[] = {"abc_round_cell.sdc", "abc_nucleus_cell.sdc", "abc_protocol.sdc",
                                  "receptor_ligand.sdc"};
  std::printf("tolerance_bench: %d passes per run, cap %g s, cell shapes off, one thread (load %s)\n", passes, cap,
              loadAverage().c_str());
  for (const char* example : examples) {
    const std::string path = std::string(TES_EXAMPLES_DIR "/") + example;
    // The first run of an example pays for what any run does once (pages,
    // the network): it is not measured.
    runExample(path, Tolerances{}, methods.front(), passes, cap);
    for (const int method : methods) {
      const Outcome reference = runExample(path, Tolerances{}, method, passes, cap);
      const Outcome tight = runExample(path, Tolerances{1e-10, 1e-14}, method, passes, cap);
      std::printf("%s, method %d: defaults (rtol 1e-4, atol 1e-14) %.3f s, error %.1e, %s\n", example, method,
                  reference.seconds, relativeError(reference.state, tight.state), reference.ending.c_str());
      for (const Tolerances& tolerances : runs) {
        const Outcome run = runExample(path, tolerances, method, passes, cap);
        std::printf("  rtol %-7g atol %-7g %8.3f s  x%-7.1f error %-8.1e %d passes, %s\n", tolerances.rtol,
                    tolerances.atol, run.seconds, reference.seconds > 0 ? run.seconds / reference.seconds : 0.0,
                    relativeError(run.state, tight.state), run.passes, run.ending.c_str());
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
