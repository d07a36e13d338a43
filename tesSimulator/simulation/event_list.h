#pragma once
// The event list of one run: the registered events (owned), the schedule of
// every occurrence ever scheduled, the record of the occurrences that fired,
// and the current position in the schedule.

#include "tesSimulator/simulation/event.h"

#include <boost/serialization/split_member.hpp>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Tessura {

class EventList {
 public:
  using Schedule = std::map<EventTime, Event*>;

  EventList();
  virtual ~EventList();
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  // Takes ownership of the event and schedules it at `time`. An event whose
  // priority is taken moves halfway to the next higher registered priority;
  // when even that is taken, a line says so and the event is kept (and
  // scheduled) outside the priority order.
  void registerEvent(Event* event, double time);
  // Gives the event a priority just above the reference's, then registers it.
  void registerEventAfter(Event* event, Event* reference, double time);
  // Adds an occurrence without registering; an occupied key keeps its entry.
  std::pair<Schedule::iterator, bool> scheduleEvent(Event* event, double time);
  void recordOccurrence(Event* event, EventTime when);
  // Removes the event's first pending occurrence (after the current position).
  void unscheduleEvent(Event* event);
  // Removes the pending occurrence keyed by `time` and the event's priority.
  void unscheduleEventAt(Event* event, double time);

  // Registers the run's initial event at time 0 and makes it the current position.
  void initialize(SimulationDriver* driver);
  // +infinity when nothing is scheduled after the current position.
  double timeToNextEvent() const;
  // Moves to the next entry and fires its event; nothing when there is none.
  void fireNextEvent();

  const Schedule& getScheduledEvents() const { return scheduledEvents; }
  const Schedule& getOccuredEvents() const { return occuredEvents; }
  const std::set<Event*, priorityCompare>& getRegistredEvents() const { return registredEvents; }
  // The entry fired last (the initial event's right after initialize);
  // the schedule's end before initialize.
  Schedule::const_iterator getCurrent() const { return current; }

  // The archive form (results archives): the three containers; the current
  // position is not kept, so a list read back stands before its first entry
  // as a list that was never initialized. See results_archive.h.
  template <class Archive>
  void save(Archive& archive, unsigned int version) const;
  template <class Archive>
  void load(Archive& archive, unsigned int version);
  BOOST_SERIALIZATION_SPLIT_MEMBER()

 private:
  bool isRegistered(const Event* event) const;

  Schedule scheduledEvents;
  Schedule occuredEvents;
  std::set<Event*, priorityCompare> registredEvents;
  Schedule::iterator current;
  // Events whose priority could not be made unique: not in the priority
  // order, but still the list's to delete.
  std::vector<std::unique_ptr<Event>> unorderedEvents;
};

}  // namespace Tessura
