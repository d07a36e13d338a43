#include "tesSimulator/simulation/simulation_driver.h"

#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/spatial/simulation_geometry.h"

#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"

namespace Tessura {

SimulationDriver::SimulationDriver(TesDescription* description, LinksOnly)
    : model(std::make_unique<TesModel>()), eventList(std::make_unique<EventList>()), description(description) {}

// The event list goes last: it deletes the events, which may still refer to
// what the run owns.
SimulationDriver::~SimulationDriver() {
  geometry.reset();
  network.reset();
  model.reset();
  results.reset();
  eventList.reset();
}

}  // namespace Tessura
