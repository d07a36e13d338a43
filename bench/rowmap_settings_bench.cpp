// The integrator's coefficient sets on the simulator's own grid: the run of
// driver_bench (one cell filling an edge^3 box, five species, A + B <-> C,
// A + B2 <-> C2, B <-> B2, C <-> C2, diffusion) built through the simulation
// driver and integrated over 10 s in passes of 1 s, once per method (1 to 6)
// and rtol (atol 1e-14, the integrator's default Krylov factor, which a run
// cannot change). Printed per setting: the elapsed and processor time on one
// thread and the errors of the final state
// (largest difference over the largest value, rms difference over the rms
// value) against a run at rtol 1e-8 (method 1). Peak memory per run is not
// separated: all runs share one process.
//   rowmap_settings_bench [edge, default 20]

#include "common/c_numbers.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "bench/simulation_driver_steps.h"

#include "geometry/cell.h"
#include "geometry/compartment.h"
#include "bench/machine_readings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>


namespace {

using Tessura::SimulationDriver;
using Access = Tessura::SimulationDriverTestAccess;

void fail(const std::optional<Tessura::SimulationFailure>& failure) {
  if (!failure) return;
  std::fprintf(stderr, "rowmap_settings_bench: %s\n", failure->message.toLocal8Bit().constData());
  std::exit(failure->exitCode);
}

struct Outcome {
  std::vector<double> state;
  double seconds = 0.0;
  double cpuSeconds = 0.0;  // processor time: on a shared machine less noisy than the elapsed time
};

// A run built afresh from the description, integrated over 10 s with the
// given method and rtol; the time is that of the integration alone.
Outcome integrate(const QDir& folder, int method, double rtol) {
  Tessura::TesDescription description;
  description.load(folder.filePath("run.sdc").toLocal8Bit().constData());
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  tes::Compartment compartment(1, 1, 1);
  fail(Access::buildAndAssemble(driver, compartment));
  Tessura::OdeSystem& ode = *driver.getGeometry()->structure->odeSystem();
  ode.setMethod(method);
  const QString refused = ode.setRtol(rtol);
  if (!refused.isEmpty()) std::fprintf(stderr, "rowmap_settings_bench: %s\n", refused.toLocal8Bit().constData());
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = processorSeconds();
  for (int pass = 0; pass < 10; ++pass) driver.runUntilUiEvent();
  Outcome outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.cpuSeconds = processorSeconds() - cpuStart;
  outcome.state = ode.state;
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the database driver is a plugin
  tes::useCNumbers();
  const int edge = argc > 1 ? std::atoi(argv[1]) : 20;
  if (edge < 4) {
    std::fprintf(stderr, "usage: rowmap_settings_bench [edge of at least 4]\n");
    return 2;
  }
  openblas_set_num_threads(1);
  tes::rowmapkernels::setThreadLimit(1);

  QTemporaryDir dir;
  const QDir folder(dir.path());
  if (!Tessura::test::writeFiveSpeciesModel(folder.filePath("five.dbf")) ||
      !Tessura::test::wholeBoxCompartment(edge).save(folder.filePath("box.geo").toStdString())) {
    std::fprintf(stderr, "rowmap_settings_bench: cannot write the input files\n");
    return 1;
  }
  {
    tes::Compartment written(1, 1, 1);
    written.load(folder.filePath("box.geo").toStdString());
    const tes::Cell& cell = *written.getCell(0);
    Tessura::TesDescription description;
    description.ModelName = "five.dbf";
    description.GeometryName = "box.geo";
    description.ThePottsParameters.doPottsUpdate = false;
    for (const tes::LabeledSourceTerm* region : cell.getRegions()) {
      Tessura::InitialBiochemistry entry;
      entry.Complex = region->getLabel() == "left" ? "A" : "B";
      entry.CellId = cell.getId();
      entry.RegionId = region->getId();
      entry.Concentration = 1e-6;
      description.InitialConditions.push_back(entry);
    }
    description.save(folder.filePath("run.sdc").toLocal8Bit().constData());
  }

  std::printf("rowmap_settings_bench: %d^3 grid, t = 0..10 s in passes of 1 s, atol 1e-14, one thread (load %s)\n",
              edge, loadAverage().c_str());
  const Outcome reference = integrate(folder, 1, 1e-8);
  std::printf("  reference: method 1, rtol 1e-8, %zu variables, %.1f s\n", reference.state.size(), reference.seconds);
  double largest = 0.0, squares = 0.0;
  for (double value : reference.state) {
    largest = std::max(largest, std::fabs(value));
    squares += value * value;
  }
  for (double rtol : {1e-4, 3e-4, 1e-3}) {
    for (int method = 1; method <= 6; ++method) {
      const Outcome run = integrate(folder, method, rtol);
      double largestDifference = 0.0, squaredDifferences = 0.0;
      for (std::size_t i = 0; i < run.state.size(); ++i) {
        const double d = run.state[i] - reference.state[i];
        largestDifference = std::max(largestDifference, std::fabs(d));
        squaredDifferences += d * d;
      }
      std::printf("  method %d rtol %.0e: %7.3f s (cpu %7.3f s)  errors max %.1e rms %.1e (load %s)\n", method, rtol,
                  run.seconds, run.cpuSeconds, largestDifference / largest, std::sqrt(squaredDifferences / squares), loadAverage().c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}
