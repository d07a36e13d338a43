/*
 * Assembles a small simulation in memory for tests. A box compartment becomes a cubic grid, which
 * is tied to the reaction network and then handed with it to a links-only driver. The accessors
 * reach the grid and its equations through that driver, so they work only while it holds the
 * geometry.
 */
#include "tesSimulator/tests/simulation/observation_run.h"

#include "tesSimulator/simulation/results.h"

#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/simulation_geometry.h"

#include "geometry/cell.h"

namespace Tessura {

void SimulationDriverTestAccess::createResults(SimulationDriver& driver) {
  driver.results = std::make_unique<Results>(driver.description, driver.eventList.get());
}

namespace test {

tes::Compartment boxCompartment(int width, int length, int height, float cellRadius) {
  tes::Compartment compartment(width, length, height);
  if (cellRadius > 0) {
    // Integer division picks the centre voxel: a width of 5 gives 2, and so does 4.
    tes::Cell* cell = compartment.addCell(tes::Vector3D<float>(width / 2, length / 2, height / 2));
    cell->setName("CellA");
    while (!cell->getProtrusions().empty()) cell->removeProtrusion(cell->getProtrusions().front());
    cell->addProtrusion(tes::Vector3D<float>(0, 0, 0))->setRadius(cellRadius);
  }
  return compartment;
}

ObservationRun::ObservationRun(const tes::Compartment& compartment, bool withResults)
    : driver(std::make_unique<SimulationDriver>(&description, SimulationDriver::LinksOnly{})) {
  auto geometry = std::make_unique<CubicFileBasedGeometry>();
  geometry->initFromCompartment(compartment);
  // Must precede the move of net.network below, which leaves that pointer null; the structure
  // keeps using the network the driver then owns.
  geometry->structure->setReactionNetwork(net.network.get());
  SimulationDriverTestAccess::setGeometry(*driver, std::move(geometry));
  SimulationDriverTestAccess::setNetwork(*driver, std::move(net.network));
  if (withResults) SimulationDriverTestAccess::createResults(*driver);
}

// The driver was given the address of description, so it goes first.
ObservationRun::~ObservationRun() { driver.reset(); }

CubicGrid& ObservationRun::grid() const { return *driver->getGeometry()->getCubicGrid(); }

OdeSystem& ObservationRun::ode() const { return *grid().odeSystem(); }

void ObservationRun::setRates(double on, double off) const {
  for (int s = 0; s < ode().speciesTableSize(); ++s) {
    // Table slots without a node are skipped.
    if (SpeciesNode* node = ode().speciesNodeAt(s)) {
      for (SpeciesTerm& term : node->decayTerms) term.rate = off;
      for (SpeciesTerm& term : node->bindingTerms) term.rate = on;
    }
  }
}

}  // namespace test
}  // namespace Tessura
