#pragma once
// The kinds of event a run knows. Their own work that needs the grid, the
// model or the results goes through the driver (simulation_driver.h), so
// that the events stay plain records of what to do and when.

#include "tesSimulator/simulation/event.h"

#include <boost/serialization/split_member.hpp>

#include <limits>
#include <memory>
#include <string>

class TesModel;

namespace Tessura {

class Observable;
class SpatialRegion;

// Marks the start of a run at time 0; never fires itself.
class InitEvent : public Event {
 public:
  // The smallest positive normal double: above 0, so that an event of
  // priority 0 at time 0 sorts before the start and never fires.
  static constexpr double kPriority = std::numeric_limits<double>::min();

  InitEvent() = default;
  explicit InitEvent(SimulationDriver* simulation);
  std::string className() const override { return "InitEvent"; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);
};

// The screen update: the driver's run loop returns once it has fired.
class UiEvent : public Event {
 public:
  static constexpr double kPriority = 1000.0;

  UiEvent() = default;
  explicit UiEvent(SimulationDriver* simulation);
  void fire(EventTime when) override;
  std::string className() const override { return "UiEvent"; }

  bool hasFired() const { return fired; }
  void setFired(bool value) { fired = value; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 private:
  bool fired = false;  // not archived
};

// One cell-shape step of every cell.
class PottsEvent : public Event {
 public:
  PottsEvent() = default;
  explicit PottsEvent(SimulationDriver* simulation);
  void fire(EventTime when) override;
  std::string className() const override { return "PottsEvent"; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);
};

// Takes a snapshot with its observable and hands it to the run's results.
class ObservationEvent : public Event {
 public:
  ObservationEvent();
  // Owns the observable.
  explicit ObservationEvent(std::unique_ptr<Observable> observable);
  ~ObservationEvent() override;
  void fire(EventTime when) override;
  std::string className() const override { return "ObservationEvent"; }
  bool isObservation() const override { return true; }
  // The observable is bound to the same run: one read from a file knows no
  // run, and a place in the grid is looked up again in the run's grid.
  void setSimulation(SimulationDriver* driver) override;
  virtual Observable* getObservable() const { return observable.get(); }

  template <class Archive>
  void save(Archive& archive, unsigned int version) const;
  template <class Archive>
  void load(Archive& archive, unsigned int version);
  BOOST_SERIALIZATION_SPLIT_MEMBER()

 private:
  std::unique_ptr<Observable> observable;
};

class SetConcentrationEvent : public Event {
 public:
  SetConcentrationEvent() = default;
  SetConcentrationEvent(SimulationDriver* simulation, const std::string& complexName);
  std::string className() const override { return "SetConcentrationEvent"; }

  std::string getComplexName() const { return ComplexName; }
  void setComplexName(const std::string& name) { ComplexName = name; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 private:
  std::string ComplexName;
};

// Sets a complex to a concentration in every volume element of a region,
// optionally keeping it there from then on.
class SetConstantConcentrationEvent : public SetConcentrationEvent {
 public:
  SetConstantConcentrationEvent() = default;
  // With no region the event works in the space outside all cells.
  SetConstantConcentrationEvent(SimulationDriver* simulation, const std::string& complexName, double concentration,
                                SpatialRegion* region, bool frozen);
  void fire(EventTime when) override;
  std::string className() const override { return "SetConstantConcentrationEvent"; }
  // Binds the region by its name (the space outside all cells when the name
  // is empty) and turns a complex alias's orvix id into the alias's name.
  void setSimulation(SimulationDriver* driver) override;

  double getConcentration() const { return concentration; }
  SpatialRegion* getRegion() const { return region; }
  const std::string& getRegionName() const { return regionName; }
  bool isFrozen() const { return frozen; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 private:
  double concentration = 0.0;
  SpatialRegion* region = nullptr;  // not archived; found again by its name
  std::string regionName;
  bool frozen = false;
};

// Writes the cell membranes as a Wavefront OBJ file (and its material file).
class ObjExportEvent : public Event {
 public:
  ObjExportEvent() = default;
  void fire(EventTime when) override;
  std::string className() const override { return "ObjExportEvent"; }

  const std::string& getBaseFileName() const { return baseFileName; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 private:
  std::string baseFileName;
};

// The name of the model's fully specified complex alias, used by no trans
// rule, whose orvix id is `complexName`; `complexName` itself when there is
// none (or when that alias has no name). The first match wins.
std::string aliasNameOfOrvixId(const TesModel& model, const std::string& complexName);

// Where a file that a protocol event writes may go: `relativeName` inside the
// folder of the description file `descriptionPath` (its folder when it names
// one; the current folder when it is empty). Empty when `relativeName` is
// absolute or steps up with "..": a protocol never writes outside its folder.
std::string protocolOutputPath(const std::string& descriptionPath, const std::string& relativeName);

}  // namespace Tessura
