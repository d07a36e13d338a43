// The work that events hand to the run. A driver without a grid (the
// links-only form) has no cell, region or geometry: the operations that need
// them then do nothing.
#include "tesSimulator/simulation/simulation_driver.h"

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/observable.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include "common/random_source.h"

#include <QFileInfo>

namespace Tessura {

void SimulationDriver::stepCellShapes() {
  if (!geometry) return;
  gridChanged();
  for (int i = 0; i < geometry->getNumberOfCells(); ++i)
    if (CubicGridCell* cell = geometry->cellRegion(i)) cell->pottsStep(tes::RandomSource::global());
}

void SimulationDriver::observe(ObservationEvent& event) {
  // A run without results (the links-only form) keeps nothing.
  Observable* observable = event.getObservable();
  if (results == nullptr || observable == nullptr) return;
  results->add(&event, observable->evaluate());
}

void SimulationDriver::setRegionConcentration(SpatialRegion* region, const std::string& complexName,
                                              double concentration, bool frozen) {
  // A region outside a grid has no chemistry to set.
  if (!geometry || region == nullptr || region->structure != geometry->structure.get()) return;
  // A species new to an element gets terms; a rule holds or frees one.
  gridChanged();
  region->setConcentration(complexName.c_str(), concentration, frozen);
}

SpatialRegion* SimulationDriver::findRegion(const std::string& name) const {
  if (!geometry || !geometry->structure) return nullptr;
  return geometry->structure->firstRegionNamed(QString::fromStdString(name));
}

std::string SimulationDriver::regionName(const SpatialRegion& region) {
  return region.name.toStdString();
}

void SimulationDriver::exportObj(const std::string& objPath) {
  if (!geometry) return;
  // An empty material name also writes the material file. A file that
  // cannot be written is named with the reason by the export itself.
  const QFileInfo file(QString::fromStdString(objPath));
  geometry->exportObj(file.path(), file.fileName(), QString());
}

}  // namespace Tessura
