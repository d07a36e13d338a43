#pragma once
// The steps of SimulationDriver::build one at a time, for the benches that
// time them apart (the driver lets this struct reach its steps).

#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include "geometry/compartment.h"

#include <optional>

namespace Tessura {

// The steps of SimulationDriver::build, one at a time.
struct SimulationDriverTestAccess {
  static std::optional<SimulationFailure> loadModel(SimulationDriver& d) {
    auto failure = d.loadModel();
    if (!failure) d.scaleRates();
    return failure;
  }
  // The geometry file read and the grid built; the network comes first.
  static std::optional<SimulationFailure> importGeometry(SimulationDriver& d, tes::Compartment& c) {
    if (auto failure = d.loadCompartment(c)) return failure;
    return d.buildGrid(c);
  }
  static std::optional<SimulationFailure> generateNetwork(SimulationDriver& d) { return d.generateNetwork(); }
  static std::optional<SimulationFailure> initialConditions(SimulationDriver& d, const tes::Compartment& c) {
    auto failure = d.applyInitialConditions(c);
    if (!failure) d.finishSetUp();
    return failure;
  }
  // The assembly, numbering and compiling of the first step; the system is
  // then as after that step, so the first pass does not do them again.
  static int assemble(SimulationDriver& d) {
    OdeSystem* ode = d.geometry->structure->odeSystem();
    const int numbered = ode->rebuildVariables(d.stepGroups.data(), static_cast<int>(d.stepGroups.size()));
    ode->dirty = false;
    d.gridChangedSinceStep = false;
    return numbered;
  }
  // Every step up to and with the first assembly; the first failure ends it.
  static std::optional<SimulationFailure> buildAndAssemble(SimulationDriver& d, tes::Compartment& c) {
    if (auto failure = loadModel(d)) return failure;
    if (auto failure = generateNetwork(d)) return failure;
    if (auto failure = importGeometry(d, c)) return failure;
    if (auto failure = initialConditions(d, c)) return failure;
    assemble(d);
    return std::nullopt;
  }
  // The first assembly in its two parts: the terms, then (the system marked
  // as changed, as assembling did) the numbering and compilation.
  static void assembleTermsOnly(SimulationDriver& d) {
    OdeSystem* ode = d.geometry->structure->odeSystem();
    ode->dirty = ode->assembleTerms(d.stepGroups.data(), static_cast<int>(d.stepGroups.size())) || ode->dirty;
  }
};

}  // namespace Tessura
