/*
 * Template bodies that turn the results of a run into one XML archive and back. Results writes its
 * description, then its event list, then the observed values, and loading walks the same elements
 * in the same order, so the two directions must change together. Classes are registered before the
 * first pointer, because pointers name their class by an id that follows from that order. While
 * loading, a construct hook records each value, description and event list made, ExpectPointer
 * states the kind the next pointer must have, and the container overloads at the end refuse empty
 * events and clashing priorities.
 */
#pragma once
// How results, the event list and values are laid out in results archives
// (Boost XML). Element names, their order, the class versions and the order
// in which classes are registered fix the bytes of the file. Containers are
// read one item at a time and every pointer read is checked, as in
// description_archive.h, whose layouts of the description, the events and the
// observables a results archive shares.
//
// Include this header only where an archive is instantiated.

#include "tesSimulator/simulation/description_archive.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/value.h"

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tessura::archiving {

// The count serves as a loop bound and nothing is reserved from it, so a count far above the real
// number of items ends at the first missing item instead of asking for memory up front. What the
// container held before is dropped.
template <class Archive, class Container>
void readValueItems(Archive& archive, Container& items) {
  boost::serialization::collection_size_type count;
  readCountAndItemVersion(archive, count);
  items.clear();
  for (std::size_t i = 0; i < count; ++i) {
    typename Container::value_type item{};
    archive >> make_nvp("item", item);
    items.push_back(std::move(item));
  }
}

// A map needs its own reader because its entries have a constant key and go in by insert. The map
// can end up smaller than the count when names repeat.
template <class Archive>
void readAbundanceMap(Archive& archive, std::map<std::string, double>& map) {
  boost::serialization::collection_size_type count;
  readCountAndItemVersion(archive, count);
  map.clear();
  for (std::size_t i = 0; i < count; ++i) {
    std::pair<const std::string, double> entry;
    archive >> make_nvp("item", entry);
    map.insert(entry);  // a repeated name keeps its first value
  }
}

// The classes of a results archive, in the order that gives them their
// class ids.
template <class Archive>
void registerResultsClasses(Archive& archive) {
  // The results object itself takes class id 0, so PointValue gets 1, ObservationEvent 4 and
  // SetConstantConcentrationEvent 10. The structure check in results_file_structure.cpp holds the
  // same numbers, and its id 11 for the description follows from them: a class inserted here
  // shifts everything after it there too.
  archive.template register_type<PointValue>();
  archive.template register_type<VectorValue>();
  archive.template register_type<MatrixValue>();
  archive.template register_type<ObservationEvent>();
  archive.template register_type<UiEvent>();
  archive.template register_type<PottsEvent>();
  archive.template register_type<InitEvent>();
  archive.template register_type<ObjExportEvent>();
  archive.template register_type<SetConcentrationEvent>();
  archive.template register_type<SetConstantConcentrationEvent>();
}

}  // namespace Tessura::archiving

namespace Tessura {

// Holds the part shared by the value classes; each of them writes it first, as a nested element
// "Value".
template <class Archive>
void Value::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "Value");
  archive& boost::serialization::make_nvp("time", time);
}

// The extent goes through the quantity overload below and so becomes a nested element with one
// number; Abundance goes through the map overload.
template <class Quantity>
template <class Archive>
void AbundanceData<Quantity>::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "AbundanceData");
  archive& boost::serialization::make_nvp("extent", extent);
  archive& boost::serialization::make_nvp("Abundance", Abundance);
}

// The four volume members are one abundance record each, the four surface members are lists of
// records. base_object also tells the library that PointValue derives from Value, which it needs
// to restore one through a Value pointer. ResultsStructure::readValueContent repeats this order
// name by name.
template <class Archive>
void PointValue::serialize(Archive& archive, unsigned int version) {
  using boost::serialization::make_nvp;
  archiving::requireVersionAtMost(version, 0, "PointValue");
  archive& make_nvp("Value", boost::serialization::base_object<Value>(*this));
  archive& make_nvp("VolumeMoleculeConcentrations", VolumeMoleculeConcentrations);
  archive& make_nvp("VolumeComplexConcentrations", VolumeComplexConcentrations);
  archive& make_nvp("VolumeComplexWithMoleculeConcentrations", VolumeComplexWithMoleculeConcentrations);
  archive& make_nvp("VolumePatternConcentrations", VolumePatternConcentrations);
  archive& make_nvp("SurfaceMoleculeConcentrations", SurfaceMoleculeConcentrations);
  archive& make_nvp("SurfaceComplexConcentrations", SurfaceComplexConcentrations);
  archive& make_nvp("SurfaceComplexWithMoleculeConcentrations", SurfaceComplexWithMoleculeConcentrations);
  archive& make_nvp("SurfacePatternConcentrations", SurfacePatternConcentrations);
}

template <class Archive>
void VectorValue::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "VectorValue");
  archive& boost::serialization::make_nvp("Value", boost::serialization::base_object<Value>(*this));
  archive& boost::serialization::make_nvp("data", data);
  archive& boost::serialization::make_nvp("annotation", annotation);
}

// The data nests two sequences: two columns of three entries give a count of 2, then two items
// that each hold a count of 3 and three entries.
template <class Archive>
void MatrixValue::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "MatrixValue");
  archive& boost::serialization::make_nvp("Value", boost::serialization::base_object<Value>(*this));
  archive& boost::serialization::make_nvp("data", data);
  archive& boost::serialization::make_nvp("annotation", annotation);
}

// The registered events come first, so an event that is in the set is written in full there, and
// the scheduled and occurred lists then just refer to it by its object id.
template <class Archive>
void EventList::save(Archive& archive, unsigned int /*version*/) const {
  archiving::registerProtocolEventClasses(archive);
  archive << boost::serialization::make_nvp("registredEvents", registredEvents);
  archive << boost::serialization::make_nvp("scheduledEvents", scheduledEvents);
  archive << boost::serialization::make_nvp("occuredEvents", occuredEvents);
}

template <class Archive>
void EventList::load(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "EventList");
  // The events were made by the load, which frees them itself when it fails.
  if (archiving::LoadContext* context = archiving::loadContext(archive)) {
    // Clearing the set does not compare its elements, so it touches none of the events. The hook
    // captures this list's address, so the list must stay where it is until the load has ended.
    context->disownOnFailure.push_back([this] { registredEvents.clear(); });
  }
  archiving::registerProtocolEventClasses(archive);
  archive >> boost::serialization::make_nvp("registredEvents", registredEvents);
  archive >> boost::serialization::make_nvp("scheduledEvents", scheduledEvents);
  archive >> boost::serialization::make_nvp("occuredEvents", occuredEvents);
  // The position is not in the archive. It is set once the schedule is filled and starts at the
  // end, with no event selected.
  current = scheduledEvents.end();
}

// Events are written with the list before the observations name them, so an observation of a
// registered event holds a reference instead of a second copy. The memory budget, the stored bytes
// and the thinning state do not go into the file.
template <class Archive>
void Results::save(Archive& archive, unsigned int /*version*/) const {
  using boost::serialization::make_nvp;
  archiving::registerResultsClasses(archive);
  archive << make_nvp("tesDescription", tesDescription);
  archive << make_nvp("eventList", eventList);
  archive << make_nvp("observedResults", observedResults);
}

// Reads into empty results; the caller takes over what was made.
template <class Archive>
void Results::load(Archive& archive, unsigned int version) {
  using boost::serialization::make_nvp;
  archiving::requireVersionAtMost(version, 0, "Results");
  archiving::registerResultsClasses(archive);
  {
    // Each expectation sits in a block of its own so that it has ended before the next pointer, of
    // another kind, is read.
    archiving::ExpectPointer<Archive> expect(archive, archiving::PointerKind::Description);
    archive >> make_nvp("tesDescription", tesDescription);
  }
  {
    archiving::ExpectPointer<Archive> expect(archive, archiving::PointerKind::EventList);
    archive >> make_nvp("eventList", eventList);
  }
  archive >> make_nvp("observedResults", observedResults);
}

// The library hands over raw memory for an object it meets through a pointer, calls this to
// construct it, and reads the content afterwards. The object is recorded before any content is
// read, so a failure halfway through finds it on record. Its kind is checked against what the
// place in the file expects.
#define TES_RECORDED_RESULTS_CONSTRUCT(Class, Base)                                                 \
  template <class Archive>                                                                          \
  void load_construct_data(Archive& archive, Class* object, const unsigned int) {                 \
    ::new (object) Class();                                                                         \
    archiving::recordMade(archive, static_cast<Base*>(object), static_cast<const Base*>(object)); \
    archiving::checkMadeKind<Class>(archive);                                                       \
  }
// The values are recorded as Value, the type the results hold them by; the description and the
// event list are recorded as themselves.
TES_RECORDED_RESULTS_CONSTRUCT(PointValue, Value)
TES_RECORDED_RESULTS_CONSTRUCT(VectorValue, Value)
TES_RECORDED_RESULTS_CONSTRUCT(MatrixValue, Value)
TES_RECORDED_RESULTS_CONSTRUCT(TesDescription, TesDescription)
TES_RECORDED_RESULTS_CONSTRUCT(EventList, EventList)
#undef TES_RECORDED_RESULTS_CONSTRUCT

}  // namespace Tessura

namespace boost::serialization {

// An SI quantity as one element "value" with the bare number.
template <class Archive, class Unit>
void serialize(Archive& archive, boost::units::quantity<Unit, double>& quantity, unsigned int) {
  // The number is read into a local and the quantity rebuilt from it, since a quantity gives no
  // writable access to its number. The unit is not written: a volume of 2.5e-12 cubic metres is
  // stored as 2.5e-12, so another Unit would change the meaning of existing files.
  double value = quantity.value();
  archive& make_nvp("value", value);
  if constexpr (!Archive::is_saving::value) quantity = boost::units::quantity<Unit, double>::from_value(value);
}

template <class Archive>
void serialize(Archive& archive, std::map<std::string, double>& map, unsigned int) {
  // The branch for the other direction has to be discarded at compile time, because an archive
  // type offers either writing or reading, not both. The overloads below are built the same way.
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, map);
  } else {
    Tessura::archiving::readAbundanceMap(archive, map);
  }
}

template <class Archive>
void serialize(Archive& archive, std::list<Tessura::AreaAbundanceData>& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readValueItems(archive, items);
  }
}

template <class Archive>
void serialize(Archive& archive, std::vector<double>& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readValueItems(archive, items);
  }
}

template <class Archive>
void serialize(Archive& archive, std::vector<std::string>& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readValueItems(archive, items);
  }
}

// One column of a matrix. The overload for the vector of columns reaches this one for each of its
// items.
template <class Archive>
void serialize(Archive& archive, Tessura::MatrixValue::Column& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readValueItems(archive, items);
  }
}

template <class Archive>
void serialize(Archive& archive, std::vector<Tessura::MatrixValue::Column>& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readValueItems(archive, items);
  }
}

// The registered events: one per priority. An event listed again (as the
// library writes an object reached a second time) stays one entry.
template <class Archive>
void serialize(Archive& archive, std::set<Tessura::Event*, Tessura::priorityCompare>& events, unsigned int) {
  using namespace Tessura::archiving;
  if constexpr (Archive::is_saving::value) {
    writeSequence(archive, events);
  } else {
    collection_size_type count;
    readCountAndItemVersion(archive, count);
    events.clear();
    for (std::size_t i = 0; i < count; ++i) {
      Tessura::Event* event = nullptr;
      {
        ExpectPointer<Archive> expect(archive, PointerKind::Event);
        archive >> make_nvp("item", event);
      }
      // Checked before the insert, since the set orders events by their priority and needs a real
      // event for that. For the same reason the event is read completely before it goes in.
      if (event == nullptr) throw FileError("the event list holds an empty event");
      const auto inserted = events.insert(event);
      // Three cases: a new priority is inserted; the same event met again finds itself and passes;
      // a different event of a priority already present, say a second one of priority 5, is an
      // error, as the set would otherwise drop it silently.
      if (!inserted.second && *inserted.first != event) {
        throw FileError("the event list registers two events of one priority");
      }
    }
  }
}

// "count", "bucket_count", "item_version", then one item per observation
// with "first" (the event) and "second" (its value).
template <class Archive>
void serialize(Archive& archive, Tessura::Results::ObservedResults& map, unsigned int) {
  using namespace Tessura::archiving;
  if constexpr (Archive::is_saving::value) {
    const collection_size_type count(map.size());
    const collection_size_type bucketCount(map.bucket_count());
    const item_version_type itemVersion(0);
    archive << make_nvp("count", count);
    archive << make_nvp("bucket_count", bucketCount);
    archive << make_nvp("item_version", itemVersion);
    for (const auto& entry : map) archive << make_nvp("item", entry);
  } else {
    collection_size_type count;
    collection_size_type bucketCount;
    archive >> make_nvp("count", count);
    archive >> make_nvp("bucket_count", bucketCount);
    // Archives of library version 3 or older have no such element, so asking for it would fail
    // there. The number read is not used.
    if (archive.get_library_version() > library_version_type(3)) {
      item_version_type itemVersion(0);
      archive >> make_nvp("item_version", itemVersion);
    }
    map.clear();
    for (std::size_t i = 0; i < count; ++i) {
      std::pair<Tessura::ObservationEvent* const, Tessura::Value*> entry(nullptr, nullptr);
      archive >> make_nvp("item", entry);
      if (entry.first == nullptr) throw FileError("an observation has no event");
      // Each value is owned by the results once.
      placeOnce(archive, entry.second, "value");
      map.insert(entry);
    }
    // The stored bucket count is honoured only when it is in proportion to the items really read.
    // With 10 observations up to 104 buckets are accepted; a count of 1000000 is ignored and the
    // map keeps its own size. So a number in the file cannot by itself claim much memory.
    if (static_cast<std::size_t>(bucketCount) <= 4 * map.size() + 64) map.rehash(bucketCount);
  }
}

// The two pointers of an observation, each checked for its kind.
template <class Archive>
void serialize(Archive& archive, std::pair<Tessura::ObservationEvent* const, Tessura::Value*>& entry, unsigned int) {
  using namespace Tessura::archiving;
  {
    // The block ends the expectation of an event before the value's pointer is reached. An empty
    // event passes here and is refused by the map's reader.
    ExpectPointer<Archive> expect(archive, PointerKind::ObservationEvent);
    archive& make_nvp("first", const_cast<Tessura::ObservationEvent*&>(entry.first));
  }
  ExpectPointer<Archive> expect(archive, PointerKind::Value);
  archive& make_nvp("second", entry.second);
}

}  // namespace boost::serialization
