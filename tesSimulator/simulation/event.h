#pragma once
// Events drive a run: each happens at a time, with a priority that orders
// events of equal time (lower first). Firing does the event's own work and,
// for a periodic event, schedules its next occurrence.

#include <string>

namespace Tessura {

class SimulationDriver;

// Key of every schedule entry: by time, then by priority. Equal time and
// equal priority make the same key, so a second such occurrence is dropped.
class EventTime {
 public:
  EventTime() = default;
  EventTime(double time, double priority) : time(time), priority(priority) {}

  double getTime() const { return time; }
  double getPriority() const { return priority; }

  bool operator<(const EventTime& other) const {
    return time < other.time || (time == other.time && priority < other.priority);
  }
  bool operator==(const EventTime& other) const { return time == other.time && priority == other.priority; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 private:
  double time = 0.0;
  double priority = 0.0;
};

class Event {
 public:
  explicit Event(SimulationDriver* simulation) : simulation(simulation) {}
  // For reading from an archive, which fills the archived fields.
  Event() = default;
  virtual ~Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // The event's own work (none here), then the common part: the occurrence
  // is recorded on the driver's event list and a periodic event schedules
  // its next occurrence one period later.
  virtual void fire(EventTime when);
  virtual std::string className() const { return "Event"; }
  virtual bool isObservation() const { return false; }
  virtual void setSimulation(SimulationDriver* driver) { simulation = driver; }

  bool isPeriodic() const { return periodic; }
  void setPeriodic(bool value) { periodic = value; }
  double getPeriod() const { return period; }
  void setPeriod(double value) { period = value; }
  double getPriority() const { return priority; }
  void setPriority(double value) { priority = value; }
  SimulationDriver* getSimulation() const { return simulation; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 private:
  bool periodic = false;
  double period = 0.0;
  double priority = 0.0;
  SimulationDriver* simulation = nullptr;  // not archived; the driver gives it back
};

// Orders events by priority alone: a set under it holds one event per priority.
struct priorityCompare {
  bool operator()(const Event* a, const Event* b) const { return a->getPriority() < b->getPriority(); }
};

}  // namespace Tessura
