/*
 * Keeps a run's events in order and steps through them one at a time. Registration settles an
 * event's priority first, because the schedule uses that priority as part of its key. After
 * initialize has set the position to the first entry, fireNextEvent moves it one entry on and
 * fires. Fired entries stay in the schedule, so the unschedule calls must look past the position.
 */
#include "tesSimulator/simulation/event_list.h"

#include "common/diagnostics.h"

#include "tesSimulator/simulation/event_kinds.h"

#include <iterator>
#include <limits>

namespace Tessura {

EventList::EventList() : current(scheduledEvents.end()) {}

EventList::~EventList() {
  for (Event* event : registredEvents) delete event;
}

bool EventList::isRegistered(const Event* event) const {
  // find matches by priority, so the hit may be a different event; the pointer comparison settles
  // it.
  const auto found = registredEvents.find(const_cast<Event*>(event));
  if (found != registredEvents.end() && *found == event) return true;
  for (const auto& kept : unorderedEvents) {
    if (kept.get() == event) return true;
  }
  return false;
}

void EventList::registerEvent(Event* event, double time) {
  // Registering an event twice would change the priority of an event that
  // the ordered set already holds and break its order: it is only scheduled.
  if (!isRegistered(event) && !registredEvents.insert(event).second) {
    // With 10 taken and 20 next above, the event gets 15; with nothing above, 10.1 stands in and
    // it gets 10.05. The priority may change here because the failed insert left the event out of
    // the set.
    const auto above = registredEvents.upper_bound(event);
    const double next = above != registredEvents.end() ? (*above)->getPriority() : 1.01 * event->getPriority();
    event->setPriority((event->getPriority() + next) * 0.5);
    if (!registredEvents.insert(event).second) {
      tes::diag::warningLine(
          QStringLiteral("too many events registered in priority interval. Event order will be undefined."));
      unorderedEvents.emplace_back(event);
    }
  }
  scheduleEvent(event, time);
}

void EventList::registerEventAfter(Event* event, Event* reference, double time) {
  const auto above = registredEvents.upper_bound(reference);
  const double next = above != registredEvents.end() ? (*above)->getPriority() : 1.01 * reference->getPriority();
  // A second event placed after the same reference lands below the first: with the reference at 10
  // and 20 above, they get 15, then 12.5.
  event->setPriority((reference->getPriority() + next) * 0.5);
  registerEvent(event, time);
}

std::pair<EventList::Schedule::iterator, bool> EventList::scheduleEvent(Event* event, double time) {
  return scheduledEvents.insert({EventTime(time, event->getPriority()), event});
}

void EventList::recordOccurrence(Event* event, EventTime when) { occuredEvents.insert({when, event}); }

void EventList::unscheduleEvent(Event* event) {
  // Before initialize there is no position, so the search starts at the first entry.
  auto it = current == scheduledEvents.end() ? scheduledEvents.begin() : std::next(current);
  for (; it != scheduledEvents.end(); ++it) {
    if (it->second == event) {
      scheduledEvents.erase(it);
      return;
    }
  }
}

void EventList::unscheduleEventAt(Event* event, double time) {
  const auto found = scheduledEvents.find(EventTime(time, event->getPriority()));
  // Another event can hold this key, so the pointer must match too.
  if (found == scheduledEvents.end() || found->second != event) return;
  if (current != scheduledEvents.end() && !(current->first < found->first)) return;  // already fired
  scheduledEvents.erase(found);
}

void EventList::initialize(SimulationDriver* driver) {
  registerEvent(new InitEvent(driver), 0.0);
  current = scheduledEvents.begin();
}

double EventList::timeToNextEvent() const {
  if (current == scheduledEvents.end()) return std::numeric_limits<double>::infinity();
  const auto next = std::next(current);
  if (next == scheduledEvents.end()) return std::numeric_limits<double>::infinity();
  return next->first.getTime() - current->first.getTime();
}

void EventList::fireNextEvent() {
  if (current == scheduledEvents.end() || std::next(current) == scheduledEvents.end()) return;
  // The position moves before fire, so whatever the event does to the schedule is measured from
  // its own entry.
  ++current;
  current->second->fire(current->first);
}

}  // namespace Tessura
