#pragma once
// What a run observes: each value an observation event produced, stored
// under that event. Owns the values, not the events.

#include <boost/unordered_map.hpp>

namespace Tessura {

class EventList;
class ObservationEvent;
class TesDescription;
class Value;

class Results {
 public:
  Results() = default;
  Results(TesDescription* description, EventList* list) : tesDescription(description), eventList(list) {}
  virtual ~Results();
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  // The results own `value` from now on.
  void add(ObservationEvent* event, Value* value);

  bool save(const char* fileName);
  bool load(const char* fileName);

  const boost::unordered_multimap<ObservationEvent*, Value*>& getObservedResults() const { return observedResults; }

 private:
  TesDescription* tesDescription = nullptr;
  EventList* eventList = nullptr;
  boost::unordered_multimap<ObservationEvent*, Value*> observedResults{11};
};

}  // namespace Tessura
