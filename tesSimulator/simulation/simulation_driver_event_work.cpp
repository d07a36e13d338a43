// The work that events hand to the run. Each operation needs the grid or the
// results, which the driver does not build yet: until it does, a run has no
// cell, no region and no results, and these have nothing to act on.
#include "tesSimulator/simulation/simulation_driver.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/observable.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/spatial/spatial_region.h"

namespace Tessura {

void SimulationDriver::stepCellShapes() {
  // Each cell region of the geometry, index 0 up to the number of cells:
  // CubicGridCell::pottsStep. No geometry yet.
}

void SimulationDriver::observe(ObservationEvent& event) {
  // A run without results (the links-only form) keeps nothing.
  Observable* observable = event.getObservable();
  if (results == nullptr || observable == nullptr) return;
  results->add(&event, observable->evaluate());
}

void SimulationDriver::setRegionConcentration(SpatialRegion* /*region*/, const std::string& /*complexName*/,
                                              double /*concentration*/, bool /*frozen*/) {
  // region->setConcentration(complexName, concentration, frozen) when there
  // is a region. No region exists yet.
}

SpatialRegion* SimulationDriver::findRegion(const std::string& /*name*/) const {
  // The geometry's region of that name. No geometry yet.
  return nullptr;
}

std::string SimulationDriver::regionName(const SpatialRegion& region) {
  return region.name.toStdString();
}

void SimulationDriver::exportObj(const std::string& /*objPath*/) {
  // geometry->exportObj(objPath, "") (an empty material name also writes the
  // material file). No geometry yet.
}

}  // namespace Tessura
