#pragma once
// One running simulation: the model loaded from the description's model
// database (rates scaled by its parameter map), the grid built from its
// geometry file, the reaction network, the initial concentrations, the
// events that drive the run and the results. The run advances from event to
// event until the next screen update (simulation_driver_run.cpp); the work
// that events hand to the run is in simulation_driver_event_work.cpp.

#include "geometry/grid_memory.h"
#include "tesSimulator/simulation/run_stopped.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReactionNetwork;
class TesModel;

namespace tes {
class Compartment;
}

namespace Tessura {

class CubicFileBasedGeometry;
class EventList;
class Results;
class ObservationEvent;
class SpatialRegion;
class TesDescription;
class UiEvent;
class SimulationDriver;

// Why a run could not be built: the message for the user (shown by the
// caller; nothing is printed) and the code with which the program ends. The library never ends the
// process; the program's start-up hands this to tes::fatalExit.
struct SimulationFailure {
  QString message;
  int exitCode = 1;
};

// Running out of memory while a run is built or while it runs: the failure
// that names the memory bound (exit code 1). Made before the memory runs out,
// since making a message may fail then too.
SimulationFailure outOfMemoryWhileBuilding();
SimulationFailure outOfMemoryWhileRunning();

// A built run, or why there is none.
struct SimulationBuild {
  std::unique_ptr<SimulationDriver> driver;
  std::optional<SimulationFailure> failure;
  // Whether the run took the description's protocol events: its event list
  // deletes those it registered. A build refused before that leaves them to
  // whoever loaded the description.
  bool protocolTaken = false;
};

// The species each kind of element of the run can hold: volume species in
// the cytosol and nuclei, membrane species on the membranes, and volume
// species outside the cells only where something can bring them there.
tes::ElementSpecies speciesByElementKind(const ReactionNetwork& network, const TesDescription& description);

class SimulationDriver {
 public:
  // Builds the whole run from the description, which must outlive it: the
  // model (exit code 1 when the model file cannot be loaded), the geometry
  // file (255 when it cannot be imported), the network, the grid, the
  // initial conditions, the events and the results. Simulated time is then 0.
  // A description whose file was refused, one no run can do within bounds,
  // a grid whose estimate with the network's species is above the memory
  // bound (tes::memoryBoundBytes; checked before the grid is built) and
  // running out of memory while building are failures with exit code 1.
  static SimulationBuild build(TesDescription* description);
  // `name` as the description names its model and geometry files: relative
  // to the folder of the description file (filePath, or filePath itself when
  // it is a folder); unchanged when filePath is empty or name is absolute.
  static std::string resolvePath(const TesDescription& description, const std::string& name);

  // The memory check of a run before anything of it is built, as the
  // program's start-up makes it before its set-up dialogs: the box alone,
  // then the box with the species of the network its initial conditions and
  // protocol seed (the model is loaded and the network generated for the
  // check, and released). A failure (exit code 1) when the run's estimate is
  // above tes::memoryBoundBytes(); nothing is printed. Files that cannot be
  // read and descriptions no run can do are left to build(), which names them.
  // The first initial condition that names a complex the model does not
  // hold: "initial condition 1 (Z) names the complex "Z", which the model
  // does not hold"; none when the model holds every one. Start-up names it in
  // the description's box before any dialog, the run's build refuses it.
  static std::optional<QString> findComplexTheModelLacks(const TesDescription& description, const TesModel& model);
  // The first initial condition placed in the nucleus (Organelle 1) of a
  // cell of the geometry that has none; start-up names it in the
  // description's box before any dialog, the run's build refuses it.
  static std::optional<QString> findNucleusTheCellLacks(const TesDescription& description,
                                                        const tes::Compartment& compartment);
  // The first protocol event that sets a concentration in a region the run
  // of `compartment` does not have (an empty name stands for the space
  // outside the cells); start-up names it in the description's box before
  // any dialog, the run's build refuses it. Such an event would set nothing.
  static std::optional<QString> findRegionTheGeometryLacks(const TesDescription& description,
                                                           const tes::Compartment& compartment);
  static std::optional<SimulationFailure> checkRunMemory(const TesDescription& description,
                                                         const tes::Compartment& compartment);

  // The first step of building a run, without files behind it (events and
  // tests use it): simulated time 0, the description (not owned), an empty
  // model and an empty event list; no grid, network or results.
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

  // --- the run (simulation_driver_run.cpp)
  // Advances from event to event until the screen-update event has fired,
  // stepping the chemistry up to each event's time before it fires. A run
  // whose protocol replaced the screen update advances one interval
  // (getTimeStep) instead, firing every event due within it. Running out of
  // memory throws std::bad_alloc (from this thread, whatever threads share
  // the work); the run cannot go on after it (outOfMemoryWhileRunning).
  // A step whose amounts stop being finite numbers, or whose integration
  // does not reach its end, throws a RunStopped (run_stopped.h): the run
  // stays at its state before that step, at its time, the events due at
  // that step have not fired, and the run is stopped (stopRun).
  // A step whose state the run's records cannot take (the record check)
  // is taken back and throws a RecordRefused: the run stays where it was
  // before that step, as after a failed one; a step from a state they
  // cannot take (one an event or the user set) throws the same without a
  // step.
  // False when a pause asked for (requestPause) ended the pass early: the
  // run stays at its last finished step, the events due at the step in
  // progress have not fired, and the next pass goes on from there to the
  // end this one had.
  bool runUntilUiEvent();
  // Why the run's records cannot take the state the run holds, as at
  // `time`; none when they can. Made by whoever keeps the records (the
  // window's time traces) and asked, in the thread that runs the passes,
  // after every step and before a step from a state no check has seen
  // (the first, and after a change from outside: an event, the user).
  using RecordCheck = std::function<std::optional<std::string>(double time)>;
  // Only while no pass runs; none (the default) refuses nothing.
  void setRecordCheck(RecordCheck check) {
    recordCheck = std::move(check);
    checkedChangeCount.reset();
  }
  // Asks the pass in progress to end within one of the integrator's own
  // steps; from any thread. Holds until clearPauseRequest: every pass ends
  // at its first integration meanwhile.
  void requestPause() { pauseRequest.store(true); }
  void clearPauseRequest() { pauseRequest.store(false); }
  // Stops the run for this reason (the run's own failed steps, or what the
  // window could not take of its state): while stopped, every pass throws
  // the same RunStopped without a step, until the user changed what the run
  // runs with (OdeSystem::changeCount: a concentration set, another
  // integrator setting).
  void stopRun(const RunStopped& reason);
  bool isStopped() const;
  // The screen update recurs every timeStep seconds from the current time
  // on; its pending occurrence is replaced. Values that are not above 0 are
  // refused (nothing changes).
  void setTimeStep(double timeStep);
  double getTimeStep() const;
  // The grid or its chemistries were changed from outside the run's own
  // events (elements, links, species, rules): the next step assembles the
  // terms again. Without such a change a step takes the terms of the last
  // one, as an assembly would find them unchanged.
  void gridChanged() { gridChangedSinceStep = true; }
  // The periodic screen-update event; none when the protocol replaced it.
  UiEvent* getUiEvent() const { return uiEvent; }
  // Writes the results archive into the current folder, named by the run id
  // or by a new random UUID; false, with a diagnostic line, when it could not
  // be written.
  bool saveResults(bool useRunId);
  // "results_<run id>.xml", or the text of a new random version-4 UUID.
  std::string resultsFileName(bool useRunId) const;

 private:
  // Tests put a run together from parts without the files behind it.
  friend struct SimulationDriverTestAccess;

  // --- building the run (simulation_driver_setup.cpp), in this order
  std::optional<SimulationFailure> loadModel();
  // Multiplies each rule's rate by its factor in the parameter map.
  void scaleRates();
  // The steps below, in order.
  std::optional<SimulationFailure> setUp();
  // Reads the geometry file and checks the box alone; builds nothing.
  std::optional<SimulationFailure> loadCompartment(tes::Compartment& compartment);
  std::optional<SimulationFailure> generateNetwork();
  // Checks the memory of the box with the network's species, then builds
  // the grid and gives it the network.
  std::optional<SimulationFailure> buildGrid(const tes::Compartment& compartment);
  std::optional<SimulationFailure> applyInitialConditions(const tes::Compartment& compartment);
  // An entry the model or the geometry cannot hold: a complex the model
  // lacks, a nucleus its cell lacks. Refused before any entry is applied.
  std::optional<SimulationFailure> refuseUnplaceableInitialConditions(const tes::Compartment& compartment) const;
  // Refuses a run whose grid (with the species each kind of element can
  // hold; none for the grid alone) the memory bound cannot hold, before it
  // is built.
  std::optional<SimulationFailure> checkMemory(const tes::Compartment& compartment,
                                               const tes::ElementSpecies& species);
  // Refuses a protocol whose observations in one pass would take more than
  // the results' memory budget.
  std::optional<SimulationFailure> checkObservations() const;
  // Refuses cells whose relative relaxed sizes make counts no int holds.
  std::optional<SimulationFailure> checkCellTargets(const tes::Compartment& compartment) const;
  // Marks the cells' chemistries changed, registers the events and makes the results.
  void finishSetUp();
  void registerEvents();
  // Steps the chemistry by dt and adds dt to the simulated time; false,
  // with nothing changed, when a pause request stopped the step.
  bool advance(double dt);
  // Throws a RecordRefused when the records cannot take the state as at
  // `time`, after taking the step back when `stepped`.
  void checkRecords(double time, bool stepped);

  double simulatedTime = 0.0;
  std::unique_ptr<ReactionNetwork> network;
  // The elements of the grid by kind, counted from the compartment before it is built.
  tes::GridElementCounts gridElements;
  std::unique_ptr<TesModel> model;
  UiEvent* uiEvent = nullptr;  // owned by the event list
  bool protocolRegistered = false;  // the event list owns the protocol's events
  std::unique_ptr<CubicFileBasedGeometry> geometry;
  std::unique_ptr<EventList> eventList;
  TesDescription* description = nullptr;
  std::unique_ptr<Results> results;
  // The geometry's region groups as the structure's step takes them.
  std::vector<std::vector<SpatialRegion*>> stepGroups;
  // Length of a pass when the protocol replaced the screen-update event.
  double passInterval = 1.0;
  // The end of a pass of that kind that a pause ended early.
  std::optional<double> pausedPassEnd;
  std::atomic<bool> pauseRequest{false};
  // False only while the grid is as the last step left it; the event work
  // that changes it (cell shapes, region concentrations) and gridChanged()
  // set it.
  bool gridChangedSinceStep = true;
  RecordCheck recordCheck;
  // The ODE system's change count when the record check last took the
  // state; none before its first check.
  std::optional<long> checkedChangeCount;
  // Why the run stopped, and the ODE system's change count then.
  struct Stop {
    RunStopped reason;
    long changeCount;
  };
  std::optional<Stop> stop;
};

}  // namespace Tessura
