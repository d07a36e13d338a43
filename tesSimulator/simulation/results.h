#pragma once
// What a run observes: each value an observation event produced, stored
// under that event. Owns the values, not the events, the description or the
// event list of the run; a results archive read back owns everything it made.

#include <boost/serialization/split_member.hpp>
#include <boost/unordered_map.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tessura {

class EventList;
class ObservationEvent;
class TesDescription;
class Value;

class Results {
 public:
  using ObservedResults = boost::unordered_multimap<ObservationEvent*, Value*>;

  Results() = default;
  Results(TesDescription* description, EventList* list) : tesDescription(description), eventList(list) {}
  virtual ~Results();
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  // The results own `value` from now on. Stored values stay within the
  // memory budget by thinning: when a value would pass it, every second
  // stored value of each event is dropped (the latest kept first) and each
  // event from then on keeps only every second of its observations, as
  // often as needed. So a long run keeps its whole time span at a coarser
  // spacing.
  void add(ObservationEvent* event, Value* value);
  // The bytes stored values may take: the setting TES_RESULTS_LIMIT_MB when
  // it is set, otherwise a quarter of the run's memory bound.
  static double defaultMemoryBudget();
  void setMemoryBudget(double bytes) { memoryBudget = bytes; }
  double getMemoryBudget() const { return memoryBudget; }
  // What the stored values take, by the approximate size of each.
  double getStoredBytes() const { return storedBytes; }
  // Every how many observations of the event one is kept (1 until thinned).
  long long getKeptEvery(const ObservationEvent* event) const;
  // The approximate memory of a value: its numbers, names and containers.
  static double approximateBytes(const Value& value);

  // Writes the description, the event list and the values as one archive;
  // false when the file cannot be written (a failure while writing also
  // goes to the diagnostics with its message). The file is written only once
  // the whole text is made.
  bool save(const char* fileName) const;
  // False when the file cannot be read. A damaged archive, or one of another
  // kind, throws std::runtime_error (what is wrong and where) and leaves the
  // results as they were. Otherwise the results hold what the file holds,
  // the description and the event list it made included.
  bool load(const char* fileName);

  TesDescription* getDescription() const { return tesDescription; }
  EventList* getEventList() const { return eventList; }
  const ObservedResults& getObservedResults() const { return observedResults; }

  template <class Archive>
  void save(Archive& archive, unsigned int version) const;
  template <class Archive>
  void load(Archive& archive, unsigned int version);
  BOOST_SERIALIZATION_SPLIT_MEMBER()

 private:
  void release();
  // Halves the stored values of every event that holds more than one;
  // false when none does.
  bool thinOnce();

  struct Thinning {
    long long seen = 0;
    long long keptEvery = 1;
  };
  double memoryBudget = defaultMemoryBudget();
  double storedBytes = 0;
  std::map<const ObservationEvent*, Thinning> thinning;

  TesDescription* tesDescription = nullptr;
  EventList* eventList = nullptr;
  ObservedResults observedResults{11};
  // Frees what a load made and nothing else owns (the description, the
  // event list, events outside the list's registered set, Potts terms).
  std::vector<std::function<void()>> loadedObjects;
};

}  // namespace Tessura
