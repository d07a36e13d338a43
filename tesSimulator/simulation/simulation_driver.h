#pragma once
// One running simulation. Built here so far: the links the events use (the
// description, the model and the event list) and, in one place
// (simulation_driver_event_work.cpp), the work that events hand to the run.
// Loading the model and the geometry, the network, the initial conditions,
// the run loop and the results come with the rest of the driver.

#include <memory>
#include <string>

class ReactionNetwork;
class TesModel;

namespace Tessura {

class CubicFileBasedGeometry;
class EventList;
class Results;
class ObservationEvent;
class SpatialRegion;
class TesDescription;
class UiEvent;

class SimulationDriver {
 public:
  // The first step of building a run and all of it that exists so far:
  // simulated time 0, the description (not owned), an empty model and an
  // empty event list.
  struct LinksOnly {};
  SimulationDriver(TesDescription* description, LinksOnly);
  ~SimulationDriver();
  SimulationDriver(const SimulationDriver&) = delete;
  SimulationDriver& operator=(const SimulationDriver&) = delete;

  double getSimulatedTime() const { return simulatedTime; }
  ReactionNetwork* getNetwork() const { return network.get(); }
  TesModel* getModel() const { return model.get(); }
  CubicFileBasedGeometry* getGeometry() const { return geometry.get(); }
  EventList* getEventList() const { return eventList.get(); }
  TesDescription* getDescription() const { return description; }
  // The observation results of the run; none in the links-only form.
  Results* getResults() const { return results.get(); }

  // --- work the events hand to the run (simulation_driver_event_work.cpp)
  // One cell-shape step of every cell region, in cell order.
  void stepCellShapes();
  // Evaluates the event's observable and stores the value under the event.
  void observe(ObservationEvent& event);
  // Sets the complex to the concentration in every volume element of the
  // region, keeping it fixed from then on when `frozen`.
  void setRegionConcentration(SpatialRegion* region, const std::string& complexName, double concentration,
                              bool frozen);
  // The region of the grid registered under `name` ("ExtraCellular" is the
  // space outside all cells); none when there is no such region.
  SpatialRegion* findRegion(const std::string& name) const;
  static std::string regionName(const SpatialRegion& region);
  // Writes the cell membranes to `objPath` with the material file beside it.
  void exportObj(const std::string& objPath);

 private:
  // Tests put a run together from parts without the files behind it.
  friend struct SimulationDriverTestAccess;

  double simulatedTime = 0.0;
  std::unique_ptr<ReactionNetwork> network;
  std::unique_ptr<TesModel> model;
  UiEvent* uiEvent = nullptr;  // owned by the event list
  std::unique_ptr<CubicFileBasedGeometry> geometry;
  std::unique_ptr<EventList> eventList;
  TesDescription* description = nullptr;
  std::unique_ptr<Results> results;
};

}  // namespace Tessura
