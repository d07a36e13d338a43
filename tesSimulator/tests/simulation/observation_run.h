#pragma once
// A run put together from parts for the observation tests: the receptor
// network of the test kit, a cubic grid built from a compartment in memory,
// the results container and the event list, without the files a real run
// loads.

#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"

#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/tests/support/membrane_network.h"

#include "modeldb/network/reaction_network.h"

#include "geometry/compartment.h"

#include <memory>

namespace Tessura {

class CubicGrid;
class OdeSystem;

struct SimulationDriverTestAccess {
  static void setSimulatedTime(SimulationDriver& driver, double time) { driver.simulatedTime = time; }
  static void setNetwork(SimulationDriver& driver, std::unique_ptr<ReactionNetwork> network) {
    driver.network = std::move(network);
  }
  static void setGeometry(SimulationDriver& driver, std::unique_ptr<CubicFileBasedGeometry> geometry) {
    driver.geometry = std::move(geometry);
  }
  static void createResults(SimulationDriver& driver);
};

namespace test {

// A compartment of width x length x height voxels; with `cellRadius` above 0
// one cell at the centre whose single protrusion has that radius (1.5 owns
// the centre voxel, 2 also its six face neighbours).
tes::Compartment boxCompartment(int width, int length, int height, float cellRadius);

class ObservationRun {
 public:
  explicit ObservationRun(const tes::Compartment& compartment, bool withResults = true);
  ~ObservationRun();

  CubicGrid& grid() const;
  OdeSystem& ode() const;
  // Every decay gets rate `off`, every binding `on` (before the first
  // assembly, so that the terms are built with them).
  void setRates(double on, double off) const;

  MembraneNetwork net;  // outlives the driver: the network refers to its model
  TesDescription description;
  std::unique_ptr<SimulationDriver> driver;
};

}  // namespace test
}  // namespace Tessura
