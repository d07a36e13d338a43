// The whole road of one run on an edge^3 grid (default 40): the model
// database, geometry and description are written to a temporary folder, then
// the run is built from the description step by step, as the driver builds
// it, and integrated over 10 s in passes of one screen update. Printed: the
// time of each step and the peak memory. Then, in the same process and load,
// the integrator alone on the hand-written stencil system of the integrator
// benchmark on the same grid, and the ratio of the two integration times.
// The integrator's vector passes run on up to the default number of threads
// in both (threads=N sets the limit), and so do the run's own right-hand
// side and J·v.
//
// The run's system: one cell filling the box, A (left half) and B (right
// half) at 1e-6 mol/l, A + B <-> C and A + B2 <-> C2 (1e6, 0.1), B <-> B2 and
// C <-> C2 (1e3 each); A, B, B2 diffuse at 1e-11 m^2/s and the complexes at
// the coefficient the network gives a complex of two such molecules.
// With "load": one thread against the default threads, each with the machine
// as it is and with one busy process per core, the integration alone timed;
// then the integrator alone on one and on the default threads, against the
// driver's integration.
// With "cells": a box of edge^3 (default 100) with five cells of the same
// system, built and integrated over `passes=P` passes of 1 s (default 1);
// printed: each step's time, the memory, the build (grid, chemistry, first
// assembly) in all, and the driver's estimates against the peak.
// With "species=N" (1 to 20): the run's memory against the estimate the
// driver checks before building. The system is grown to N species
// (writeSpeciesChainModel), seeded as above (E with A): the first assembly
// spreads every species into every cube, as the estimate assumes. The run is built
// as the program builds it and integrated over `passes=P` passes (default
// 10); printed: the peak after the build and after each pass, and the
// estimates against the final peak.
// With "lattice E K": many small cells, the receptor-ligand example's run
// (examples/receptor_ligand.dbf, R u on every membrane, L held outside the
// cells from 1 s) over K^3 round cells on a lattice in an E^3 box
// (writeLatticeRunFiles), cell-shape updates on unless "shapes=off". The
// steps Runwright takes, each in processor time: reading the geometry file
// (with its check that every cell owns voxels), the memory check made before
// the first dialog, the build, and `passes=P` passes of 1 s (default 3: the
// ligand reaches the membranes in the second); printed: the processor time
// of check, build and first pass together, and the estimate against the
// peak. "model=abc" runs the abc example instead (A and B in the cells, R on
// every membrane: membranes that release nothing), "model=chain" the
// membrane chain (A in the cells, 12 membrane species of B and A:B).
// "model=pair" the same chain with two membrane species (B and A:B, A
// released inward), "model=states" a membrane molecule of 12 states alone;
// "radius=R" sets the cells' owned radius in grid units, "outside=NAME"
// holds a volume complex outside the cells from 1 s, "pore=NAME" puts a
// pore of it into every cell's membrane.
// "lattice" alone runs the membrane-heavy rows of docs/limits.md, each in a
// process of its own, then the abc examples in one cell ("example").
// "shapes [E]" runs the rows of other shapes (one big cell, the membrane
// pair, abc with A held outside or a pore, abc filling the box, 12 states)
// the same way, in E^3 (default 60).
// With "example NAME": the example description examples/NAME taken through
// the same steps.
// "data" runs the rows whose data segment outgrows their resident peak (one
// receptor cell over most of 40^3, 60^3 and 100^3, the 512-cell lattice in 60^3,
// the examples). Every row run in a process of its own also prints the
// child's peak VmData and VmRSS, read from outside every 2 ms.
//   driver_bench [edge] [threads=N] [load | cells [passes=P] | species=N [passes=P]]
//   driver_bench lattice [E K [shapes=off] [model=receptor|abc|chain|pair|states] [radius=R]
//                         [outside=NAME] [pore=NAME]] [passes=P] [threads=N]
//   driver_bench shapes [E] [passes=P]
//   driver_bench data [passes=P]
//   driver_bench example NAME [passes=P]

#include "common/c_numbers.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/rowmap_work_layout.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"
#include "tesSimulator/tesRowmap/worker_team.h"
#include "tesSimulator/tests/simulation/driver_examples.h"

#include "bench/busy_load.h"
#include "bench/simulation_driver_steps.h"
#include "common/usable_cores.h"

#include "geometry/cell.h"
#include "geometry/compartment.h"
#include "geometry/grid_memory.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/complex_pool.h"
#include "modeldb/network/reaction_network.h"
#include "bench/machine_readings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Tessura::SimulationDriver;
using Access = Tessura::SimulationDriverTestAccess;
using tes::test::CubeGridReaction;

long readKb(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(name);
  while (std::getline(in, line))
    if (line.compare(0, length, name) == 0) return std::stol(line.substr(length + 1));
  return -1;
}

double timed(const char* phase, const std::function<void()>& work) {
  const long residentBefore = readKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  work();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  %-34s %9.3f s   (peak %ld MB, resident %+ld MB; load %s)\n", phase, seconds,
              readKb("VmHWM:") / 1024, (readKb("VmRSS:") - residentBefore) / 1024, loadAverage().c_str());
  std::fflush(stdout);
  return seconds;
}

// Where the first assembly's memory went, counted by hand (heap headers
// left out): the term lists of the volume chemistries, their instance
// tables and the species nodes' slot tables, per cube.
void printTermBudget(SimulationDriver& driver, long cubes) {
  const Tessura::SpatialStructure& structure = *driver.getGeometry()->structure;
  double terms = 0.0, instances = 0.0, slotTables = 0.0;
  long made = 0, withTerms = 0, termCount = 0, linked = 0;
  auto count = [&](const Tessura::VolumeElement* element) {
    // Counting makes no chemistry: elements get theirs on first use.
    const Tessura::VolumeChemistry* chemistry = element->existingChemistry();
    if (chemistry == nullptr) return;
    ++made;
    terms += static_cast<double>(chemistry->termStorageBytes());
    instances += static_cast<double>(chemistry->instances.capacity() * sizeof(Tessura::VolumeInstance) +
                                     chemistry->concentrations.capacity() * sizeof(double) +
                                     chemistry->variableIndex.capacity() * sizeof(int));
    if (chemistry->hasTermLists()) ++withTerms;
    if (chemistry->hasTermLists() && chemistry->terms(Tessura::VolumeList::Diffusion).isLinked()) ++linked;
    termCount += chemistry->termCount;
  };
  for (const auto& element : structure.volumeElements()) count(element.get());
  for (const Tessura::VolumeElement* layer : structure.layerElements()) count(layer);
  const Tessura::OdeSystem& ode = *structure.odeSystem();
  for (int s = 0; s < ode.speciesTableSize(); ++s)
    if (const Tessura::SpeciesNode* node = ode.speciesNodeAt(s))
      slotTables += static_cast<double>(node->localIndex.storageBytes());
  const double perCube = 1.0 / static_cast<double>(cubes);
  std::printf("  budget: %ld chemistries with terms, %ld terms; per cube: term lists %.0f B, instance tables %.0f B, "
              "species slot tables %.0f B, chemistries %.0f B (%.3f made); diffusion kept as links in %ld\n",
              withTerms, termCount, terms * perCube, instances * perCube, slotTables * perCube,
              static_cast<double>(made * sizeof(Tessura::VolumeChemistry)) * perCube, static_cast<double>(made) * perCube,
              linked);
  std::fflush(stdout);
}

// What the first numbering and compiling keep, counted by hand: the
// compiled tables of every partition and the numbering (the state, the
// variable records and the partitions' maps and vectors), per cube.
void printCompiledBudget(SimulationDriver& driver, long cubes) {
  const Tessura::OdeSystem& ode = *driver.getGeometry()->structure->odeSystem();
  double tables = 0.0, numbering = 0.0;
  long compiled = 0;
  auto bytes = [](const auto& v) { return static_cast<double>(v.capacity() * sizeof(v[0])); };
  numbering += bytes(ode.state) + bytes(ode.variables);
  for (const auto& partition : ode.partitions) {
    tables += static_cast<double>(partition->codeTables.storageBytes());
    compiled += partition->codeTables.compiledTermCount();
    numbering += bytes(partition->y) + bytes(partition->globalOfLocal) + bytes(partition->fixedValues) +
                 bytes(partition->fixedGlobal) + bytes(partition->fixedOfGlobal) + bytes(partition->localOfGlobal) +
                 bytes(partition->volumeChemistries) + bytes(partition->membraneChemistries);
  }
  const double perCube = 1.0 / static_cast<double>(cubes);
  std::printf("  compiled: %ld terms; per cube: code tables %.0f B, numbering %.0f B\n", compiled, tables * perCube,
              numbering * perCube);
  std::fflush(stdout);
}

void fail(const std::optional<Tessura::SimulationFailure>& failure) {
  if (!failure) return;
  std::fprintf(stderr, "driver_bench: %s\n", failure->message.toLocal8Bit().constData());
  std::exit(failure->exitCode);
}

void noDfdt(const int*, const double*, const double*, double*, const double*, const int*) {}
void noSolout(const int*, const double*, const double*, const double*, const double*, const double*, const double*,
              double*, int*, const double*, const int*) {}

// The integrator benchmark's ROWMAP run: 0..10 s at rtol 1e-4, atol 1e-14,
// in one call or, as the driver integrates, in `passes` calls that each
// start again at 0 with the step size the last one reached.
double rowmapAlone(int edge, int passes) {
  const CubeGridReaction grid(edge);
  grid.makeCurrent();
  const auto start = std::chrono::steady_clock::now();
  int n = grid.size();
  const tes::RowmapWorkLayout layout(n, 70);
  int lwork = static_cast<int>(layout.minimumLwork), liwork = static_cast<int>(layout.minimumLiwork);
  std::unique_ptr<double[]> work(new double[static_cast<std::size_t>(lwork)]);
  std::fill(work.get(), work.get() + 9, 0.0);
  std::vector<int> iwork(static_cast<std::size_t>(liwork), 0);
  std::vector<double> y = grid.initialState();
  double h = 0.0, rtol = 1e-4, atol = 1e-14, realParam = 0.0;
  int timeDependent = 0, vectorTolerances = 0, useJacv = 1, useDfdt = 0, callSolout = 0, intParam = 0, status = 0;
  int steps = 0;
  tes::Rowmap rowmap;
  for (int pass = 0; pass < passes; ++pass) {
    double t = 0.0, tEnd = 10.0 / passes;
    std::fill(work.get(), work.get() + 9, 0.0);
    std::fill(iwork.begin(), iwork.end(), 0);
    rowmap.ROWMAP(&n, CubeGridReaction::rowmapRhs, &timeDependent, &t, y.data(), &tEnd, &h, &rtol, &atol,
                  &vectorTolerances, CubeGridReaction::rowmapJacv, &useJacv, noDfdt, &useDfdt, noSolout, &callSolout,
                  work.get(), &lwork, iwork.data(), &liwork, &realParam, &intParam, &status);
    steps += iwork[4];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  ROWMAP alone, %d equations, %2d pass(es): status %d, %.3f s, %d steps (load %s)\n", n, passes, status,
              seconds, steps, loadAverage().c_str());
  return seconds;
}


// A run built afresh from the description, then integrated over 10 s with at
// most `threads` threads (0: the default); answers the integration's time.
double integrationOnThreads(const QDir& folder, int threads) {
  Tessura::TesDescription description;
  description.load(folder.filePath("run.sdc").toLocal8Bit().constData());
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  tes::Compartment compartment(1, 1, 1);
  fail(Access::buildAndAssemble(driver, compartment));
  tes::rowmapkernels::setThreadLimit(threads);
  const tes::rowmapkernels::TeamPassCounts before = tes::rowmapkernels::teamPassCounts();
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 10; ++pass) driver.runUntilUiEvent();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const tes::rowmapkernels::TeamPassCounts after = tes::rowmapkernels::teamPassCounts();
  tes::rowmapkernels::setThreadLimit(0);
  std::printf("  %s: integration over 10 s %.3f s (load %s)", threads == 1 ? "one thread" : "default threads",
              seconds, loadAverage().c_str());
  if (threads != 1)
    std::printf("; the team took %ld of %ld passes", after.byTeam - before.byTeam, after.judged - before.judged);
  std::printf("\n");
  std::fflush(stdout);
  return seconds;
}

// The memory estimates the driver checks, of the run in `folder` with the
// network the driver made: the grid alone (the box with its cells counted)
// and with the species each kind of element can hold.
struct RunEstimates {
  double grid = 0;
  double run = 0;
  double species = 0;
  double data = 0;  // what the run takes of the data segment
};

RunEstimates estimatesOf(const QDir& folder, const SimulationDriver& driver, const QString& runName = "run.sdc",
                         const QString& geometryName = "box.geo") {
  Tessura::TesDescription description;
  description.load(folder.filePath(runName).toLocal8Bit().constData());
  tes::Compartment compartment(1, 1, 1);
  compartment.load(folder.filePath(geometryName).toStdString());
  const tes::GridElementCounts counts = tes::countGridElements(
      compartment, !compartment.hasNucleus() && description.ThePottsParameters.doPottsUpdate);
  const tes::ElementSpecies species = Tessura::speciesByElementKind(*driver.getNetwork(), description);
  std::printf("  counted: %.0f cubes, %.0f outside the cells, %.0f cytosol, %.0f nucleus, %.0f membrane elements; "
              "species outside %.0f, cytosol %.0f, membrane %.0f of %.0f\n",
              counts.cubes, counts.extracellular, counts.cytosol, counts.nucleus, counts.membrane,
              species.extracellular, species.cytosol, species.membrane, species.total);
  const tes::GridMemoryEstimate run = tes::estimateRunMemory(counts, species);
  std::printf("  estimates: resident %.0f MiB, data segment %.0f MiB (membrane elements on the box's edge %.0f)\n",
              run.bytes / 1048576.0, run.data / 1048576.0, counts.membraneAtBoxEdge);
  return {tes::estimateRunMemory(counts, {}).bytes, run.bytes, species.total, run.data};
}

void printEstimateRow(int edge, const RunEstimates& estimates, double peakBytes) {
  std::printf("  row: edge %d, species %.0f, grid estimate %.0f MiB (%.2f of the peak), estimate %.0f MiB, peak %.0f "
              "MiB, estimate / peak %.2f (load %s)\n",
              edge, estimates.species, estimates.grid / 1048576.0, estimates.grid / peakBytes,
              estimates.run / 1048576.0, peakBytes / 1048576.0, estimates.run / peakBytes, loadAverage().c_str());
  std::fflush(stdout);
}

// The five-cell box: built step by step and integrated over `passes` passes
// of 1 s (default one).
void fiveCells(const QDir& folder, int edge, int passes) {
  const long cubes = static_cast<long>(edge) * edge * edge;
  std::printf("driver_bench cells: %d^3 grid (%ld cubes), five cells, t = 0..1 s, rtol 1e-4, atol 1e-14, up to %d "
              "threads (load %s)\n",
              edge, cubes, tes::rowmapkernels::threadLimit(), loadAverage().c_str());
  Tessura::TesDescription description;
  description.load(folder.filePath("run.sdc").toLocal8Bit().constData());
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  tes::Compartment compartment(1, 1, 1);
  timed("model load and rate scaling", [&] { fail(Access::loadModel(driver)); });
  timed("network", [&] { fail(Access::generateNetwork(driver)); });
  double build = timed("grid", [&] { fail(Access::importGeometry(driver, compartment)); });
  build += timed("chemistry (initial conditions)", [&] { fail(Access::initialConditions(driver, compartment)); });
  int variables = 0;
  build += timed("first assembly: terms", [&] { Access::assembleTermsOnly(driver); });
  printTermBudget(driver, cubes);
  build += timed("first assembly: numbering, compiling", [&] { variables = Access::assemble(driver); });
  printCompiledBudget(driver, cubes);
  const double integration = timed(passes == 1 ? "integration over 1 s" : "integration, passes of 1 s", [&] {
    for (int pass = 0; pass < passes; ++pass) driver.runUntilUiEvent();
  });
  const long peak = readKb("VmHWM:");
  std::printf("  %d variables, simulated time %.1f s\n", variables, driver.getSimulatedTime());
  std::printf("  build (grid, chemistry, first assembly) %.3f s (goal < 10 s), integration %.3f s\n", build,
              integration);
  std::printf("  peak memory %ld MB, %.0f bytes per cube (goal < 2.5 GB at 100^3)\n", peak / 1024,
              1024.0 * static_cast<double>(peak) / static_cast<double>(cubes));
  printEstimateRow(edge, estimatesOf(folder, driver), 1024.0 * static_cast<double>(peak));
}

// The run as the program builds it, with every cube holding every species:
// the peak memory against the estimate checked before building.
int peakAgainstEstimate(const QDir& folder, int edge, int species, int passes) {
  std::printf("driver_bench species: %d^3 grid, %d species in every cube, %d pass(es) of 1 s, up to %d threads "
              "(load %s)\n",
              edge, species, passes, tes::rowmapkernels::threadLimit(), loadAverage().c_str());
  Tessura::TesDescription description;
  description.load(folder.filePath("run.sdc").toLocal8Bit().constData());
  const auto start = std::chrono::steady_clock::now();
  Tessura::SimulationBuild build = SimulationDriver::build(&description);
  if (build.failure) fail(build.failure);
  SimulationDriver& driver = *build.driver;
  const int networkSpecies = driver.getNetwork()->pool->allSpecies.top();
  std::printf("  built in %.3f s: %d network species, peak %ld MB\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), networkSpecies,
              readKb("VmHWM:") / 1024);
  for (int pass = 1; pass <= passes; ++pass) {
    driver.runUntilUiEvent();
    std::printf("  pass %2d: t = %.1f s after %.3f s, peak %ld MB\n", pass, driver.getSimulatedTime(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                readKb("VmHWM:") / 1024);
    std::fflush(stdout);
  }
  const double peak = 1024.0 * static_cast<double>(readKb("VmHWM:"));
  const auto variables = static_cast<long>(driver.getGeometry()->structure->odeSystem()->variables.size());
  std::printf("  %ld variables\n", variables);
  printEstimateRow(edge, estimatesOf(folder, driver), peak);
  return networkSpecies == species ? 0 : 1;
}

// The processor time of one step, printed with the peak so far.
double onProcessor(const char* phase, const std::function<void()>& work) {
  const double start = processorSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  work();
  const double seconds = processorSeconds() - start;
  std::printf("  %-44s cpu %8.3f s, elapsed %8.3f s (peak %ld MB; load %s)\n", phase, seconds,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
              readKb("VmHWM:") / 1024, loadAverage().c_str());
  std::fflush(stdout);
  return seconds;
}

// The run's variables and terms by kind of element: cubes, the layers beside
// the membranes, membrane elements; what the estimate's constants per kind
// stand for. A membrane chemistry's term count also counts lateral terms
// its diffusion builds made and took back, so its lists' entries are shown
// beside it.
void printElementKinds(const Tessura::OdeSystem& ode) {
  struct Kind {
    const char* name;
    long elements = 0, variables = 0, terms = 0, entries = 0;
  } kinds[3] = {{"cubes"}, {"layers"}, {"membrane elements"}};
  std::set<const void*> seen;
  for (const Tessura::OdeVariable& variable : ode.variables) {
    if (variable.membraneElement != nullptr) {
      const Tessura::MembraneChemistry* c = variable.membraneElement->existingChemistry();
      if (c == nullptr || !seen.insert(c).second) continue;
      kinds[2].elements += 1;
      kinds[2].variables += c->concentrationCount();
      kinds[2].terms += c->termCount;
      for (int k = Tessura::kFirstMembraneKind; k < Tessura::kTermKindCount; ++k)
        kinds[2].entries += c->terms(static_cast<Tessura::TermKindId>(k)).count();
    } else if (variable.volumeElement != nullptr) {
      const Tessura::VolumeChemistry* c = variable.volumeElement->existingChemistry();
      if (c == nullptr || !seen.insert(c).second) continue;
      Kind& kind = kinds[variable.volumeElement->isLayerElement ? 1 : 0];
      kind.elements += 1;
      kind.variables += static_cast<long>(c->instances.size());
      kind.terms += c->termCount;
      kind.entries += c->termCount;
    }
  }
  for (const Kind& kind : kinds)
    std::printf("  %s: %ld with chemistry, %ld variables, %ld terms counted, %ld in term lists (%.1f per element)\n",
                kind.name, kind.elements, kind.variables, kind.terms, kind.entries,
                kind.elements > 0 ? static_cast<double>(kind.entries) / static_cast<double>(kind.elements) : 0.0);
}

// A run taken through Runwright's steps from its description in the
// folder: the geometry file read and checked, the memory check made before
// the first dialog, the build and `passes` passes of 1 s; the processor time
// of each, and the estimate against the peak.
struct MeasuredRun {
  double estimate = 0, grid = 0, peak = 0;
};

MeasuredRun runAsTheProgramDoes(const QDir& folder, const QString& runName, int passes) {
  Tessura::TesDescription description;
  description.load(folder.filePath(runName).toLocal8Bit().constData());
  const QString geometryName = QString::fromStdString(description.GeometryName);
  tes::Compartment compartment(1, 1, 1);
  double cpu = onProcessor("geometry file read and checked",
                           [&] { compartment.load(folder.filePath(geometryName).toStdString()); });
  cpu += onProcessor("memory check before the dialogs",
                     [&] { fail(SimulationDriver::checkRunMemory(description, compartment)); });
  Tessura::SimulationBuild build;
  cpu += onProcessor("build", [&] { build = SimulationDriver::build(&description); });
  fail(build.failure);
  SimulationDriver& driver = *build.driver;
  for (int pass = 1; pass <= passes; ++pass) {
    const std::string phase = "pass " + std::to_string(pass);
    const double seconds = onProcessor(phase.c_str(), [&] { driver.runUntilUiEvent(); });
    if (pass == 1) {
      cpu += seconds;
      std::printf("  read, checked, built and one pass: cpu %.3f s (goal < 60 s for 3375 cells in 60^3)\n", cpu);
    }
  }
  const auto variables = static_cast<long>(driver.getGeometry()->structure->odeSystem()->variables.size());
  const Tessura::OdeSystem& ode = *driver.getGeometry()->structure->odeSystem();
  std::printf("  %ld variables, %d terms, work %zu doubles, simulated time %.1f s (resident %ld MB)\n", variables,
              ode.getTermCount(), ode.work.size(), driver.getSimulatedTime(), readKb("VmRSS:") / 1024);
  printElementKinds(ode);
  MeasuredRun measured;
  measured.peak = 1024.0 * static_cast<double>(readKb("VmHWM:"));
  const RunEstimates estimates = estimatesOf(folder, driver, runName, geometryName);
  measured.estimate = estimates.run;
  measured.grid = estimates.grid;
  return measured;
}

const char* latticeModelName(Tessura::test::LatticeModel model) {
  switch (model) {
    case Tessura::test::LatticeModel::abc: return "abc";
    case Tessura::test::LatticeModel::membraneChain: return "chain";
    case Tessura::test::LatticeModel::membranePair: return "pair";
    case Tessura::test::LatticeModel::membraneStates: return "states";
    case Tessura::test::LatticeModel::receptorLigand: break;
  }
  return "receptor";
}

// One membrane-heavy row: the lattice run taken through Runwright's steps.
int latticeRow(int edge, int perSide, bool cellShapes, int passes, Tessura::test::LatticeModel model,
               const Tessura::test::LatticeRunExtras& extras) {
  const int cells = perSide * perSide * perSide;
  const float radius =
      extras.voxelRadius > 0.0f ? extras.voxelRadius : Tessura::test::latticeVoxelRadius(edge, perSide);
  std::string beside;
  if (!extras.heldOutside.empty()) beside += ", " + extras.heldOutside + " held outside";
  if (!extras.pore.empty()) beside += ", a pore of " + extras.pore;
  std::printf("driver_bench lattice: %s model%s, %d^3 box, %d cells (%d per side, owned radius %.2f), cell shapes "
              "%s, %d pass(es) of 1 s, up to %d threads (load %s)\n",
              latticeModelName(model), beside.c_str(), edge, cells, perSide, static_cast<double>(radius),
              cellShapes ? "on" : "off", passes, tes::rowmapkernels::threadLimit(), loadAverage().c_str());
  QTemporaryDir dir;
  const QDir folder(dir.path());
  QString error;
  if (!Tessura::test::writeLatticeModel(folder.path(), model) ||
      !Tessura::test::writeLatticeRunFiles(folder.path(), edge, perSide, cellShapes, &error, model, extras)) {
    std::fprintf(stderr, "driver_bench: cannot write the input files %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  const MeasuredRun run = runAsTheProgramDoes(folder, QStringLiteral("lattice.sdc"), passes);
  const char* name = latticeModelName(model);
  std::printf("  lattice row: %s%s%d^3, %d cells%s, shapes %s: estimate %.0f MiB, peak %.0f MiB, estimate / peak "
              "%.2f (grid alone %.2f; load %s)\n",
              model == Tessura::test::LatticeModel::receptorLigand ? "" : name,
              model == Tessura::test::LatticeModel::receptorLigand ? "" : ", ", edge, cells, beside.c_str(),
              cellShapes ? "on" : "off", run.estimate / 1048576.0, run.peak / 1048576.0, run.estimate / run.peak,
              run.grid / run.peak, loadAverage().c_str());
  std::fflush(stdout);
  return 0;
}

// An example run (a description in examples/) taken through Runwright's steps.
int exampleRow(const QString& runName, int passes) {
  std::printf("driver_bench example: %s, %d pass(es) of 1 s, up to %d threads (load %s)\n",
              runName.toLocal8Bit().constData(), passes, tes::rowmapkernels::threadLimit(), loadAverage().c_str());
  const MeasuredRun run = runAsTheProgramDoes(QDir(QStringLiteral(TES_EXAMPLES_DIR)), runName, passes);
  std::printf("  example row: %s: estimate %.1f MiB, peak %.1f MiB, estimate / peak %.2f (grid alone %.2f; load %s)\n",
              runName.toLocal8Bit().constData(), run.estimate / 1048576.0, run.peak / 1048576.0,
              run.estimate / run.peak, run.grid / run.peak, loadAverage().c_str());
  std::fflush(stdout);
  return 0;
}

// The highest VmData and VmRSS (kB) read from another process's status.
struct ChildPeaks {
  long data = 0, resident = 0, samples = 0;
  void sample(const std::string& statusPath) {
    std::ifstream in(statusPath);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("VmData:", 0) == 0) data = std::max(data, std::stol(line.substr(7)));
      else if (line.rfind("VmRSS:", 0) == 0) resident = std::max(resident, std::stol(line.substr(6)));
    }
    ++samples;
  }
};

// One row in a process of its own, so that one row's freed memory does not
// hide the next one's peak.
void runRowInChild(const char* program, QStringList arguments, int passes, const QString& name) {
  if (passes >= 0) arguments << QStringLiteral("passes=%1").arg(passes);
  arguments << QStringLiteral("threads=%1").arg(tes::rowmapkernels::threadLimit());
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QString::fromLocal8Bit(program), arguments);
  // The kernel keeps the resident peak (VmHWM) but not the data peak, which
  // a data limit (ulimit -d) meets: the child's VmData is read from outside
  // every 2 ms, so that the sampling takes nothing of the child's own.
  ChildPeaks peaks;
  const std::string status = "/proc/" + std::to_string(child.processId()) + "/status";
  while (!child.waitForFinished(2)) peaks.sample(status);
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    std::printf("  %s: the row failed (exit %d)\n", name.toLocal8Bit().constData(), child.exitCode());
  std::printf("  peaks read from outside: VmData %.0f MiB, VmRSS %.0f MiB (%ld samples)\n", peaks.data / 1024.0,
              peaks.resident / 1024.0, peaks.samples);
  std::fflush(stdout);
}

// The membrane-heavy rows: the receptor-ligand lattices, then runs whose
// membranes release nothing to the outside (the abc model on a lattice and
// in one cell) and many membrane species (the membrane chain on a lattice).
int latticeRows(const char* program, int passes) {
  using Tessura::test::LatticeModel;
  struct Row {
    int edge, perSide;
    bool cellShapes;
    LatticeModel model;
  };
  const Row rows[] = {{40, 5, true, LatticeModel::receptorLigand},  {60, 8, true, LatticeModel::receptorLigand},
                      {60, 8, false, LatticeModel::receptorLigand}, {80, 10, true, LatticeModel::receptorLigand},
                      {60, 15, true, LatticeModel::receptorLigand}, {100, 14, true, LatticeModel::receptorLigand},
                      {60, 8, true, LatticeModel::abc},             {60, 8, false, LatticeModel::abc},
                      {60, 8, true, LatticeModel::membraneChain},   {60, 8, false, LatticeModel::membraneChain}};
  for (const Row& row : rows) {
    QStringList arguments{"lattice", QString::number(row.edge), QString::number(row.perSide),
                          QStringLiteral("model=") + latticeModelName(row.model)};
    if (!row.cellShapes) arguments << "shapes=off";
    runRowInChild(program, arguments, passes,
                  QStringLiteral("%1^3, %2 cells").arg(row.edge).arg(row.perSide * row.perSide * row.perSide));
  }
  for (const char* example : {"abc_nucleus_cell.sdc", "abc_round_cell.sdc"})
    runRowInChild(program, {"example", QString::fromLatin1(example)}, passes, QString::fromLatin1(example));
  return 0;
}

// Runs of other shapes, each made to try one part of the estimate: one
// receptor-ligand cell filling most of the box (its corners outside), the
// membrane pair (two membrane species releasing A inward), the abc lattice
// with A held outside or with a pore of A, one abc cell filling the box, and
// a membrane molecule of 12 states. In 60^3 unless `edge` is given.
int shapeRows(const char* program, int edge, int passes) {
  if (edge == 0) edge = 60;
  const QString side = QString::number(edge);
  // Owned radii as shares of the edge: corners outside, or the whole box.
  const QString mostOfTheBox = QStringLiteral("radius=%1").arg(0.6 * edge);
  const QString wholeBox = QStringLiteral("radius=%1").arg(1.0 * edge);
  const QList<QStringList> rows = {
      {"lattice", side, "1", "model=receptor", mostOfTheBox, "shapes=off"},
      {"lattice", side, "1", "model=receptor", mostOfTheBox},
      {"lattice", side, "8", "model=pair", "shapes=off"},
      {"lattice", side, "8", "model=pair"},
      {"lattice", side, "8", "model=abc", "outside=A"},
      {"lattice", side, "8", "model=abc", "pore=A"},
      {"lattice", side, "1", "model=abc", wholeBox},
      {"lattice", side, "1", "model=abc", wholeBox, "shapes=off"},
      {"lattice", side, "8", "model=states"},
  };
  for (const QStringList& row : rows) runRowInChild(program, row, passes, row.join(QLatin1Char(' ')));
  return 0;
}

// The runs whose data segment grows beyond their resident peak, for the
// estimate a data limit (ulimit -d) is checked against: one receptor-ligand
// cell over most of a box of 40^3, 60^3 and 100^3 (owned radius 0.6 of the
// edge: its membrane on every face of the box, its corners outside), the receptor-ligand lattice of 512 cells in 60^3 and the
// examples; each row prints the peaks read from outside.
int dataRows(const char* program, int passes) {
  QList<QStringList> rows;
  for (int edge : {40, 60, 100})
    rows.append({"lattice", QString::number(edge), "1", "model=receptor",
                 QStringLiteral("radius=%1").arg(0.6 * edge), "shapes=off"});
  rows.append({"lattice", "60", "8", "model=receptor", "shapes=off"});
  rows.append({"lattice", "60", "8", "model=receptor"});
  for (const char* example : {"abc_nucleus_cell.sdc", "abc_round_cell.sdc", "receptor_ligand.sdc"})
    rows.append({"example", QString::fromLatin1(example)});
  for (const QStringList& row : rows) runRowInChild(program, row, passes, row.join(QLatin1Char(' ')));
  return 0;
}

void compareThreadsUnderLoad(const QDir& folder, int edge) {
  const int busy = tes::usableCoreCount();
  std::printf("driver_bench load: %d^3 grid, default %d threads, %d busy processes\n", edge,
              tes::rowmapkernels::threadLimit(), busy);
  const LoadComparison times =
      compareUnderLoad(busy, [&](int threads) { return integrationOnThreads(folder, threads); });
  std::printf("  idle: one thread %.3f s, default %.3f s, default / one %.3f (goal <= 0.5 on 4 idle cores)\n",
              times.oneIdle, times.defaultIdle, times.defaultIdle / times.oneIdle);
  std::printf("  busy: one thread %.3f s, default %.3f s, default / one %.3f (goal <= 1.1)\n", times.oneBusy,
              times.defaultBusy, times.defaultBusy / times.oneBusy);
  // The integrator alone on the same grid, as it is now (the busy processes
  // are gone): what the driver's integration adds to it on the threads.
  std::printf("  the integrator alone on the hand-written system (load %s):\n", loadAverage().c_str());
  tes::rowmapkernels::setThreadLimit(1);
  const double aloneOne = rowmapAlone(edge, 1);
  tes::rowmapkernels::setThreadLimit(0);
  const double aloneDefault = rowmapAlone(edge, 1);
  std::printf("  idle, default threads: driver / integrator alone %.2f (goal <= 1.5); one thread: %.2f\n",
              times.defaultIdle / aloneDefault, times.oneIdle / aloneOne);
  std::printf("  idle, one thread / default threads: driver %.2f (goal >= 2.5 on 4 idle cores), integrator alone "
              "%.2f\n",
              times.oneIdle / times.defaultIdle, aloneOne / aloneDefault);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the database driver is a plugin
  tes::useCNumbers();
  int edge = 0, species = 0, passes = -1;
  bool underLoad = false, cells = false, lattice = false, cellShapes = true, shapes = false, dataSegment = false;
  Tessura::test::LatticeModel model = Tessura::test::LatticeModel::receptorLigand;
  Tessura::test::LatticeRunExtras extras;
  QString example;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "threads=", 8) == 0) {
      tes::rowmapkernels::setThreadLimit(std::atoi(argv[i] + 8));
    } else if (std::strcmp(argv[i], "load") == 0) {
      underLoad = true;
    } else if (std::strcmp(argv[i], "cells") == 0) {
      cells = true;
    } else if (std::strcmp(argv[i], "lattice") == 0) {
      lattice = true;
    } else if (std::strcmp(argv[i], "model=abc") == 0) {
      model = Tessura::test::LatticeModel::abc;
    } else if (std::strcmp(argv[i], "model=chain") == 0) {
      model = Tessura::test::LatticeModel::membraneChain;
    } else if (std::strcmp(argv[i], "model=receptor") == 0) {
      model = Tessura::test::LatticeModel::receptorLigand;
    } else if (std::strcmp(argv[i], "model=pair") == 0) {
      model = Tessura::test::LatticeModel::membranePair;
    } else if (std::strcmp(argv[i], "model=states") == 0) {
      model = Tessura::test::LatticeModel::membraneStates;
    } else if (std::strncmp(argv[i], "radius=", 7) == 0) {
      extras.voxelRadius = static_cast<float>(tes::cStrtod(argv[i] + 7, nullptr));
    } else if (std::strncmp(argv[i], "outside=", 8) == 0) {
      extras.heldOutside = argv[i] + 8;
    } else if (std::strncmp(argv[i], "pore=", 5) == 0) {
      extras.pore = argv[i] + 5;
    } else if (std::strcmp(argv[i], "shapes") == 0) {
      shapes = true;
    } else if (std::strcmp(argv[i], "data") == 0) {
      dataSegment = true;
    } else if (std::strcmp(argv[i], "example") == 0 && i + 1 < argc) {
      example = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "shapes=off") == 0) {
      cellShapes = false;
    } else if (std::strncmp(argv[i], "species=", 8) == 0) {
      species = std::atoi(argv[i] + 8);
    } else if (std::strncmp(argv[i], "passes=", 7) == 0) {
      passes = std::atoi(argv[i] + 7);
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  openblas_set_num_threads(1);
  if (!example.isEmpty()) return exampleRow(example, passes < 0 ? 3 : passes);
  if (shapes) return shapeRows(argv[0], sizes.empty() ? 0 : sizes[0], passes);
  if (dataSegment) return dataRows(argv[0], passes);
  if (lattice) {
    if (sizes.empty()) return latticeRows(argv[0], passes);
    if (sizes.size() != 2 || sizes[0] < 4 || sizes[1] < 1 || sizes[1] > sizes[0] / 2 || passes == 0 ||
        extras.voxelRadius < 0.0f) {
      std::fprintf(stderr, "usage: driver_bench lattice [edge cells-per-side (at most edge/2) [shapes=off] "
                           "[model=receptor|abc|chain|pair|states] [radius=R] [outside=NAME] [pore=NAME]] "
                           "[passes=P, at least 1] [threads=N]\n");
      return 2;
    }
    return latticeRow(sizes[0], sizes[1], cellShapes, passes < 0 ? 3 : passes, model, extras);
  }
  if (sizes.size() > 1) {
    std::fprintf(stderr, "driver_bench: one edge only\n");
    return 2;
  }
  if (!sizes.empty()) edge = sizes[0];
  if (edge == 0) edge = cells ? 100 : 40;
  if (edge < 4 || (cells && edge < 20) || species < 0 || species > 20 || passes < -1) {
    std::fprintf(stderr, "usage: driver_bench [edge of at least 4, with cells 20] [threads=N] "
                         "[load | cells [passes=P] | species=1..20 [passes=P]]\n");
    return 2;
  }

  QTemporaryDir dir;
  const QDir folder(dir.path());
  const tes::Compartment box =
      cells ? Tessura::test::fiveCellCompartment(edge) : Tessura::test::wholeBoxCompartment(edge);
  const bool modelWritten = species > 0 ? Tessura::test::writeSpeciesChainModel(folder.filePath("five.dbf"), species)
                                        : Tessura::test::writeFiveSpeciesModel(folder.filePath("five.dbf"));
  if (!modelWritten ||
      !box.save(folder.filePath("box.geo").toStdString())) {
    std::fprintf(stderr, "driver_bench: cannot write the input files\n");
    return 1;
  }
  {
    tes::Compartment written(1, 1, 1);
    written.load(folder.filePath("box.geo").toStdString());
    Tessura::TesDescription description;
    description.ModelName = "five.dbf";
    description.GeometryName = "box.geo";
    description.ThePottsParameters.doPottsUpdate = false;
    for (const tes::Cell* each : written.getCells()) {
      const tes::Cell& cell = *each;
      for (const tes::LabeledSourceTerm* region : cell.getRegions()) {
        // A on the left and B on the right, which meet in a front; E, when
        // the chain model has it, with A.
        const bool left = region->getLabel() == "left";
        QStringList seeds{left ? "A" : "B"};
        if (left && species > 0 && Tessura::test::speciesChainSeeds(species).contains("E")) seeds << "E";
        if (species == 1) seeds = QStringList{"A"};
        for (const QString& seed : seeds) {
          Tessura::InitialBiochemistry entry;
          entry.Complex = seed.toStdString();
          entry.CellId = cell.getId();
          entry.RegionId = region->getId();
          entry.Concentration = 1e-6;
          description.InitialConditions.push_back(entry);
        }
      }
    }
    description.save(folder.filePath("run.sdc").toLocal8Bit().constData());
  }
  if (passes < 0) passes = cells ? 1 : 10;
  if (species > 0) return peakAgainstEstimate(folder, edge, species, passes);
  if (underLoad) {
    compareThreadsUnderLoad(folder, edge);
    return 0;
  }
  if (cells) {
    fiveCells(folder, edge, passes);
    return 0;
  }

  std::printf("driver_bench: %d^3 grid, t = 0..10 s in passes of 1 s, rtol 1e-4, atol 1e-14, integrator passes on "
              "up to %d threads (load %s)\n",
              edge, tes::rowmapkernels::threadLimit(), loadAverage().c_str());
  const long before = readKb("VmHWM:");
  Tessura::TesDescription description;
  description.load(folder.filePath("run.sdc").toLocal8Bit().constData());
  SimulationDriver driver(&description, SimulationDriver::LinksOnly{});
  tes::Compartment compartment(1, 1, 1);
  double setUp = 0.0;
  setUp += timed("model load and rate scaling", [&] { fail(Access::loadModel(driver)); });
  setUp += timed("network", [&] { fail(Access::generateNetwork(driver)); });
  setUp += timed("grid", [&] { fail(Access::importGeometry(driver, compartment)); });
  setUp += timed("chemistry (initial conditions)",
                 [&] { fail(Access::initialConditions(driver, compartment)); });
  int variables = 0;
  setUp += timed("first assembly: terms", [&] { Access::assembleTermsOnly(driver); });
  printTermBudget(driver, static_cast<long>(edge) * edge * edge);
  setUp += timed("first assembly: numbering, compiling", [&] { variables = Access::assemble(driver); });
  printCompiledBudget(driver, static_cast<long>(edge) * edge * edge);
  const double integration = timed("integration over 10 s", [&] {
    for (int pass = 0; pass < 10; ++pass) driver.runUntilUiEvent();
  });
  std::printf("  %d species, %d variables, simulated time %.1f s, set-up %.3f s\n",
              driver.getGeometry()->structure->odeSystem()->speciesTableSize(), variables, driver.getSimulatedTime(),
              setUp);
  std::printf("  peak memory %ld MB (%ld MB before the run)\n", readKb("VmHWM:") / 1024, before / 1024);
  const double alone = rowmapAlone(edge, 1);
  const double inPasses = rowmapAlone(edge, 10);
  std::printf("  integration: driver / ROWMAP alone = %.2f (goal <= 2); driver / ROWMAP in 10 passes = %.2f\n",
              integration / alone, integration / inPasses);
  return 0;
}
