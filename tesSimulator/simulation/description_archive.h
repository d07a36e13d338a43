#pragma once
// How descriptions, Potts settings and events are laid out in Boost XML
// archives. Element names, their order, the class versions and the order in
// which event classes are registered fix the bytes of ".sdc" files (and of
// results archives, which hold a description and the events); changing any
// of them makes existing files unreadable.
//
// Containers are written exactly as the library writes them, but read here
// one item at a time: a huge count in a damaged file allocates nothing, and
// every pointer read is checked (no empty entry, no object in two places; a
// list may name one of its own items again, as the library writes an object
// reached a second time).
// Objects the library makes while reading are recorded in the archive's
// LoadContext, so that a load that fails can free them.
//
// Include this header only where an archive is instantiated.

#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/observables.h"
#include "tesSimulator/simulation/potts_parameters.h"
#include "tesSimulator/simulation/tes_description.h"

#include "geometry/geometry_id_archive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Tessura {
class EventList;
class Value;
}  // namespace Tessura

namespace Tessura::archiving {

using boost::serialization::make_nvp;

// A place in the cubic grid as the archive holds it: "x", "y", "z".
struct GridLocation {
  int x = 0, y = 0, z = 0;
  template <class Archive>
  void serialize(Archive& archive, unsigned int /*version*/) {
    archive& make_nvp("x", x);
    archive& make_nvp("y", y);
    archive& make_nvp("z", z);
  }
};

// Content the archive library reads without complaint but no run may hold.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the pointer being read must point to. The library makes the object of
// whatever class the file names; the class is checked before any of its
// content is read, so that no content is read as that of another class.
enum class PointerKind { Any, Event, ObservationEvent, Observable, Value, PottsTerm, Description, EventList };

template <class T>
bool isOfPointerKind(PointerKind kind) {
  switch (kind) {
    case PointerKind::Any: return true;
    case PointerKind::Event: return std::is_base_of_v<Tessura::Event, T>;
    case PointerKind::ObservationEvent: return std::is_base_of_v<Tessura::ObservationEvent, T>;
    case PointerKind::Observable: return std::is_base_of_v<Tessura::Observable, T>;
    case PointerKind::Value: return std::is_base_of_v<Tessura::Value, T>;
    case PointerKind::PottsTerm: return std::is_base_of_v<Tessura::PottsTerm, T>;
    case PointerKind::Description: return std::is_same_v<Tessura::TesDescription, T>;
    case PointerKind::EventList: return std::is_same_v<Tessura::EventList, T>;
  }
  return false;
}

// What one load has made and where it was placed.
struct LoadContext {
  PointerKind expected = PointerKind::Any;
  // When set (a checked text), the form of each new observable in reading
  // order as the text check saw it: true for a place in the grid.
  bool observableFormsKnown = false;
  std::deque<bool> observableIsGridForm;
  // In a results archive one event sits in several containers.
  bool eventsMayRepeat = false;
  // Run before a failed load frees what it made: objects that own others
  // the load made let go of them, so that each is freed once.
  std::vector<std::function<void()>> disownOnFailure;

  struct Made {
    const void* identity;
    std::function<void()> free;
    bool freedWithItsOwner;  // an observable placed in an event goes with the event
  };
  std::vector<Made> made;
  std::set<const void*> placed;
  std::vector<PottsTerm*> madeTerms;

  // Frees what the load made and no description took: everything after a
  // failure (a description owns neither its protocol's events nor its Potts
  // terms), only what was never placed after a success.
  void freeMade(bool loadSucceeded) {
    if (!loadSucceeded) {
      for (auto& disown : disownOnFailure) disown();
    }
    disownOnFailure.clear();
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      const bool isPlaced = placed.count(it->identity) != 0;
      if (loadSucceeded ? !isPlaced : !(isPlaced && it->freedWithItsOwner)) it->free();
    }
    made.clear();
    madeTerms.clear();
  }
};

// The archive keeps its helpers by value; this one leads to the context of
// the load in progress. Archives read without a context (none set) record nothing.
struct LoadContextLink {
  LoadContext* context = nullptr;
};

inline char loadContextKey;

template <class Archive>
LoadContext* loadContext(Archive& archive) {
  return archive.template get_helper<LoadContextLink>(&loadContextKey).context;
}

template <class Archive, class Object>
void recordMade(Archive& archive, Object* object, const void* identity, bool freedWithItsOwner = false) {
  if (LoadContext* context = loadContext(archive)) {
    context->made.push_back({identity, [object] { delete object; }, freedWithItsOwner});
  }
}

// Sets what the next pointer read must point to, for the time of one read.
template <class Archive>
class ExpectPointer {
 public:
  ExpectPointer(Archive& archive, PointerKind kind) : context_(loadContext(archive)) {
    if (context_ != nullptr) {
      previous_ = context_->expected;
      context_->expected = kind;
    }
  }
  ~ExpectPointer() {
    if (context_ != nullptr) context_->expected = previous_;
  }
  ExpectPointer(const ExpectPointer&) = delete;
  ExpectPointer& operator=(const ExpectPointer&) = delete;

 private:
  LoadContext* context_;
  PointerKind previous_ = PointerKind::Any;
};

// Called when the library has made an object of class T for a pointer (and
// it is recorded): refuses a class the pointer cannot hold.
template <class T, class Archive>
void checkMadeKind(Archive& archive) {
  LoadContext* context = loadContext(archive);
  if (context != nullptr && !isOfPointerKind<T>(context->expected)) {
    throw FileError("the file puts an object of another class where it refers to a " +
                    std::string(context->expected == PointerKind::Observable ? "observable" : "record of its own kind"));
  }
}

template <class Archive>
void placeOnce(Archive& archive, const void* object, const char* what) {
  if (object == nullptr) throw FileError(std::string("the file holds an empty ") + what);
  LoadContext* context = loadContext(archive);
  if (context != nullptr && !context->placed.insert(object).second) {
    throw FileError(std::string("the file puts one ") + what + " in two places");
  }
}

inline void requireVersionAtMost(unsigned int version, unsigned int newest, const char* className) {
  if (version > newest) {
    throw FileError("the file holds version " + std::to_string(version) + " of " + className +
                    ", which is newer than this program reads");
  }
}

template <class Archive>
void readCountAndItemVersion(Archive& archive, boost::serialization::collection_size_type& count) {
  archive >> make_nvp("count", count);
  if (archive.get_library_version() > boost::serialization::library_version_type(3)) {
    boost::serialization::item_version_type itemVersion(0);
    archive >> make_nvp("item_version", itemVersion);
  }
}

template <class Archive, class Container>
void writeSequence(Archive& archive, const Container& items) {
  const boost::serialization::collection_size_type count(items.size());
  const boost::serialization::item_version_type itemVersion(0);
  archive << make_nvp("count", count);
  archive << make_nvp("item_version", itemVersion);
  for (const auto& item : items) archive << make_nvp("item", item);
}

template <class Archive, class Item>
void readValueSequence(Archive& archive, std::vector<Item>& items) {
  boost::serialization::collection_size_type count;
  readCountAndItemVersion(archive, count);
  items.clear();
  for (std::size_t i = 0; i < count; ++i) {
    Item item;
    archive >> make_nvp("item", item);
    items.push_back(item);
  }
}

// "count", "bucket_count", "item_version", then one item per entry.
template <class Archive>
void writeParameterMap(Archive& archive, const TesDescription::ParameterMapType& map) {
  const boost::serialization::collection_size_type count(map.size());
  const boost::serialization::collection_size_type bucketCount(map.bucket_count());
  const boost::serialization::item_version_type itemVersion(0);
  archive << make_nvp("count", count);
  archive << make_nvp("bucket_count", bucketCount);
  archive << make_nvp("item_version", itemVersion);
  for (const auto& entry : map) archive << make_nvp("item", entry);
}

template <class Archive>
void readParameterMap(Archive& archive, TesDescription::ParameterMapType& map) {
  boost::serialization::collection_size_type count;
  boost::serialization::collection_size_type bucketCount;
  archive >> make_nvp("count", count);
  archive >> make_nvp("bucket_count", bucketCount);
  if (archive.get_library_version() > boost::serialization::library_version_type(3)) {
    boost::serialization::item_version_type itemVersion(0);
    archive >> make_nvp("item_version", itemVersion);
  }
  map.clear();
  for (std::size_t i = 0; i < count; ++i) {
    std::pair<const std::string, double> entry;
    archive >> make_nvp("item", entry);
    map.insert(entry);  // a repeated key keeps its first factor, as the library does
  }
  // The bucket count only shapes the written order; a damaged one is not followed.
  if (static_cast<std::size_t>(bucketCount) <= 4 * map.size() + 64) map.rehash(bucketCount);
}

// An item read earlier from the same list may come again (a periodic event
// scheduled at several times, a term added twice): it stays one object,
// placed and freed once. Anything else already placed is refused.
template <class Archive>
void placeInList(Archive& archive, std::set<const void*>& listed, const void* object, const char* what) {
  if (object != nullptr && listed.count(object) != 0) return;
  placeOnce(archive, object, what);
  listed.insert(object);
}

template <class Archive>
void readProtocol(Archive& archive, TesDescription::ProtocolType& protocol) {
  boost::serialization::collection_size_type count;
  readCountAndItemVersion(archive, count);
  protocol.clear();
  std::set<const void*> listed;
  for (std::size_t i = 0; i < count; ++i) {
    std::pair<const EventTime, Event*> entry(EventTime(), nullptr);
    {
      ExpectPointer<Archive> expect(archive, PointerKind::Event);
      archive >> make_nvp("item", entry);
    }
    const LoadContext* context = loadContext(archive);
    if (context != nullptr && context->eventsMayRepeat) {
      if (entry.second == nullptr) throw FileError("the file holds an empty event");
    } else {
      placeInList(archive, listed, entry.second, "event");
    }
    if (!protocol.insert(entry).second) throw FileError("the protocol holds two events with one time and priority");
  }
}

template <class Archive>
void readPottsTerms(Archive& archive, std::vector<PottsTerm*>& terms) {
  boost::serialization::collection_size_type count;
  readCountAndItemVersion(archive, count);
  terms.clear();
  std::set<const void*> listed;
  for (std::size_t i = 0; i < count; ++i) {
    PottsTerm* term = nullptr;
    {
      ExpectPointer<Archive> expect(archive, PointerKind::PottsTerm);
      archive >> make_nvp("item", term);
    }
    placeInList(archive, listed, term, "Potts term");
    terms.push_back(term);
  }
}

// The event classes a description's protocol may hold, in the order that
// gives them their class ids.
template <class Archive>
void registerProtocolEventClasses(Archive& archive) {
  archive.template register_type<ObservationEvent>();
  archive.template register_type<UiEvent>();
  archive.template register_type<PottsEvent>();
  archive.template register_type<InitEvent>();
  archive.template register_type<SetConcentrationEvent>();
  archive.template register_type<SetConstantConcentrationEvent>();
}

// The observable classes an observation event may hold, registered by the
// event before its content in this order.
template <class Archive>
void registerObservableClasses(Archive& archive) {
  archive.template register_type<PointObservable>();
  archive.template register_type<PointInCubicGridObservable>();
  archive.template register_type<RhsObservable>();
  archive.template register_type<StateObservable>();
  archive.template register_type<JacobianObservable>();
}

// Whether the event is of a class registered above: the library cannot write
// any other through an Event pointer (and a debug build of it stops the
// program instead of reporting it).
inline bool isProtocolEventClass(const Event& event) {
  const std::type_info& type = typeid(event);
  if (type == typeid(ObservationEvent)) {
    const Observable* observable = static_cast<const ObservationEvent&>(event).getObservable();
    if (observable == nullptr) return false;
    const std::type_info& kind = typeid(*observable);
    return kind == typeid(PointObservable) || kind == typeid(PointInCubicGridObservable) ||
           kind == typeid(RhsObservable) || kind == typeid(StateObservable) || kind == typeid(JacobianObservable);
  }
  return type == typeid(UiEvent) || type == typeid(PottsEvent) || type == typeid(InitEvent) ||
         type == typeid(SetConcentrationEvent) || type == typeid(SetConstantConcentrationEvent);
}

}  // namespace Tessura::archiving

namespace Tessura {

template <class Archive>
void EventTime::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "EventTime");
  archive& boost::serialization::make_nvp("time", time);
  archive& boost::serialization::make_nvp("priority", priority);
}

template <class Archive>
void Event::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "Event");
  archive& boost::serialization::make_nvp("periodic", periodic);
  archive& boost::serialization::make_nvp("period", period);
  archive& boost::serialization::make_nvp("priority", priority);
}

template <class Archive>
void InitEvent::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "InitEvent");
  archive& boost::serialization::make_nvp("Event", boost::serialization::base_object<Event>(*this));
}

template <class Archive>
void UiEvent::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "UiEvent");
  archive& boost::serialization::make_nvp("Event", boost::serialization::base_object<Event>(*this));
}

template <class Archive>
void PottsEvent::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "PottsEvent");
  archive& boost::serialization::make_nvp("Event", boost::serialization::base_object<Event>(*this));
}

template <class Archive>
void ObservationEvent::save(Archive& archive, unsigned int /*version*/) const {
  archiving::registerObservableClasses(archive);
  archive << boost::serialization::make_nvp("Event", boost::serialization::base_object<Event>(*this));
  Observable* const held = observable.get();
  archive << boost::serialization::make_nvp("observable", held);
}

template <class Archive>
void ObservationEvent::load(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "ObservationEvent");
  archiving::registerObservableClasses(archive);
  archive >> boost::serialization::make_nvp("Event", boost::serialization::base_object<Event>(*this));
  Observable* read = nullptr;
  {
    archiving::ExpectPointer<Archive> expect(archive, archiving::PointerKind::Observable);
    archive >> boost::serialization::make_nvp("observable", read);
  }
  archiving::placeOnce(archive, read, "observable");
  observable.reset(read);
}

template <class Archive>
void PointObservable::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "PointObservable");
  archive& boost::serialization::make_nvp("Observable", boost::serialization::base_object<Observable>(*this));
}

template <class Archive>
void PointInCubicGridObservable::save(Archive& archive, unsigned int /*version*/) const {
  archive << boost::serialization::make_nvp("PointObservable",
                                            boost::serialization::base_object<PointObservable>(*this));
  const archiving::GridLocation where{location.x(), location.y(), location.z()};
  archive << boost::serialization::make_nvp("location", where);
}

// The cube is found again when the observable is bound to a run.
template <class Archive>
void PointInCubicGridObservable::load(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "PointInCubicGridObservable");
  archive >> boost::serialization::make_nvp("PointObservable",
                                            boost::serialization::base_object<PointObservable>(*this));
  archiving::GridLocation where;
  archive >> boost::serialization::make_nvp("location", where);
  location = tes::Vector3D<int>(where.x, where.y, where.z);
}

template <class Archive>
void StateObservable::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "StateObservable");
  archive& boost::serialization::make_nvp("Observable", boost::serialization::base_object<Observable>(*this));
}

template <class Archive>
void RhsObservable::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "RhsObservable");
  archive& boost::serialization::make_nvp("Observable", boost::serialization::base_object<Observable>(*this));
}

template <class Archive>
void JacobianObservable::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "JacobianObservable");
  archive& boost::serialization::make_nvp("Observable", boost::serialization::base_object<Observable>(*this));
}

template <class Archive>
void SetConcentrationEvent::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "SetConcentrationEvent");
  archive& boost::serialization::make_nvp("Event", boost::serialization::base_object<Event>(*this));
  archive& boost::serialization::make_nvp("ComplexName", ComplexName);
}

template <class Archive>
void SetConstantConcentrationEvent::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "SetConstantConcentrationEvent");
  archive& boost::serialization::make_nvp("SetConcentrationEvent",
                                          boost::serialization::base_object<SetConcentrationEvent>(*this));
  archive& boost::serialization::make_nvp("concentration", concentration);
  archive& boost::serialization::make_nvp("frozen", frozen);
  archive& boost::serialization::make_nvp("regionName", regionName);
}

template <class Archive>
void ObjExportEvent::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "ObjExportEvent");
  archive& boost::serialization::make_nvp("Event", boost::serialization::base_object<Event>(*this));
  archive& boost::serialization::make_nvp("baseFileName", baseFileName);
}

template <class Archive>
void PottsTerm::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "PottsTerm");
  archive& boost::serialization::make_nvp("potts_scale", potts_scale);
}

template <class Archive>
void BindingTerm::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "BindingTerm");
  archive& boost::serialization::make_nvp("molecules", molecules);
  archive& boost::serialization::make_nvp("components", components);
  archive& boost::serialization::make_nvp("componentName", componentName);
  archive& boost::serialization::make_nvp("sites", sites);
  archive& boost::serialization::make_nvp("siteName", siteName);
  archive& boost::serialization::make_nvp("strength", strength);
}

template <class Archive>
void InitialBiochemistry::serialize(Archive& archive, unsigned int version) {
  archiving::requireVersionAtMost(version, 0, "InitialBiochemistry");
  archive& boost::serialization::make_nvp("Complex", Complex);
  tes::serializeGeometryId(archive, "CellId", CellId);
  tes::serializeGeometryId(archive, "RegionId", RegionId);
  archive& boost::serialization::make_nvp("Organelle", Organelle);
  archive& boost::serialization::make_nvp("Concentration", Concentration);
  archive& boost::serialization::make_nvp("pore", pore);
  archive& boost::serialization::make_nvp("import", import);
}

template <class Archive>
void PottsParameters::save(Archive& archive, unsigned int /*version*/) const {
  using boost::serialization::make_nvp;
  archive << make_nvp("areaConservation", areaConservation);
  archive << make_nvp("volumeConservation", volumeConservation);
  archive << make_nvp("coherence", coherence);
  archive << make_nvp("direction", direction);
  archive << make_nvp("polarizationComplex", polarizationComplex);
  archive << make_nvp("morphologyStepSize", morphologyStepSize);
  archive << make_nvp("surfaceFraction", surfaceFraction);
  archive << make_nvp("theRedistributionType", theRedistributionType);
  archive << make_nvp("BindingTerms", BindingTerms);
  archive << make_nvp("doPottsUpdate", doPottsUpdate);
  archive << make_nvp("pottsterms", pottsterms);
}

// Elements that an older version lacks leave their fields as they were.
template <class Archive>
void PottsParameters::load(Archive& archive, unsigned int version) {
  using boost::serialization::make_nvp;
  archiving::requireVersionAtMost(version, 2, "PottsParameters");
  archive >> make_nvp("areaConservation", areaConservation);
  archive >> make_nvp("volumeConservation", volumeConservation);
  archive >> make_nvp("coherence", coherence);
  if (version >= 1) {
    archive >> make_nvp("direction", direction);
    archive >> make_nvp("polarizationComplex", polarizationComplex);
  }
  archive >> make_nvp("morphologyStepSize", morphologyStepSize);
  archive >> make_nvp("surfaceFraction", surfaceFraction);
  archive >> make_nvp("theRedistributionType", theRedistributionType);
  archive >> make_nvp("BindingTerms", BindingTerms);
  archive >> make_nvp("doPottsUpdate", doPottsUpdate);
  if (version >= 2) archive >> make_nvp("pottsterms", pottsterms);
}

template <class Archive>
void TesDescription::save(Archive& archive, unsigned int /*version*/) const {
  using boost::serialization::make_nvp;
  archiving::registerProtocolEventClasses(archive);
  archive << make_nvp("ModelName", ModelName);
  archive << make_nvp("GeometryName", GeometryName);
  archive << make_nvp("InitialConditions", InitialConditions);
  archive << make_nvp("ThePottsParameters", ThePottsParameters);
  archive << make_nvp("maxComplexSize", maxComplexSize);
  archive << make_nvp("ParameterMap", ParameterMap);
  archive << make_nvp("Protocol", Protocol);
  archive << make_nvp("simulationRunId", simulationRunId);
}

template <class Archive>
void TesDescription::load(Archive& archive, unsigned int version) {
  using boost::serialization::make_nvp;
  archiving::requireVersionAtMost(version, 2, "TesDescription");
  archiving::registerProtocolEventClasses(archive);
  archive >> make_nvp("ModelName", ModelName);
  archive >> make_nvp("GeometryName", GeometryName);
  archive >> make_nvp("InitialConditions", InitialConditions);
  archive >> make_nvp("ThePottsParameters", ThePottsParameters);
  archive >> make_nvp("maxComplexSize", maxComplexSize);
  if (version >= 1) archive >> make_nvp("ParameterMap", ParameterMap);
  if (version >= 2) {
    archive >> make_nvp("Protocol", Protocol);
    archive >> make_nvp("simulationRunId", simulationRunId);
  }
}

// The library makes the objects it reads through pointers with these; each
// one is recorded so that a failed load can free it.
#define TES_RECORDED_LOAD_CONSTRUCT(Class, Base)                                                     \
  template <class Archive>                                                                          \
  void load_construct_data(Archive& archive, Class* object, const unsigned int) {                 \
    ::new (object) Class();                                                                         \
    archiving::recordMade(archive, static_cast<Base*>(object), static_cast<const Base*>(object)); \
    archiving::checkMadeKind<Class>(archive);                                                       \
  }
TES_RECORDED_LOAD_CONSTRUCT(InitEvent, Event)
TES_RECORDED_LOAD_CONSTRUCT(UiEvent, Event)
TES_RECORDED_LOAD_CONSTRUCT(PottsEvent, Event)
TES_RECORDED_LOAD_CONSTRUCT(ObservationEvent, Event)
TES_RECORDED_LOAD_CONSTRUCT(SetConcentrationEvent, Event)
TES_RECORDED_LOAD_CONSTRUCT(SetConstantConcentrationEvent, Event)
TES_RECORDED_LOAD_CONSTRUCT(ObjExportEvent, Event)
#undef TES_RECORDED_LOAD_CONSTRUCT

// An observable goes with the event it is placed in. The text check has seen
// the form of each one; the class the library makes must have that form.
template <class Class, class Archive>
void constructObservable(Archive& archive, Class* object) {
  ::new (object) Class();
  archiving::recordMade(archive, static_cast<Observable*>(object), static_cast<const Observable*>(object), true);
  archiving::checkMadeKind<Class>(archive);
  archiving::LoadContext* context = archiving::loadContext(archive);
  if (context != nullptr && context->observableFormsKnown) {
    const bool isGrid = std::is_same_v<Class, PointInCubicGridObservable>;
    if (context->observableIsGridForm.empty() || context->observableIsGridForm.front() != isGrid) {
      throw archiving::FileError("an observable's class does not fit its content");
    }
    context->observableIsGridForm.pop_front();
  }
}

template <class Archive>
void load_construct_data(Archive& archive, PointObservable* object, const unsigned int) {
  constructObservable(archive, object);
}
template <class Archive>
void load_construct_data(Archive& archive, PointInCubicGridObservable* object, const unsigned int) {
  constructObservable(archive, object);
}
template <class Archive>
void load_construct_data(Archive& archive, StateObservable* object, const unsigned int) {
  constructObservable(archive, object);
}
template <class Archive>
void load_construct_data(Archive& archive, RhsObservable* object, const unsigned int) {
  constructObservable(archive, object);
}
template <class Archive>
void load_construct_data(Archive& archive, JacobianObservable* object, const unsigned int) {
  constructObservable(archive, object);
}

template <class Archive>
void load_construct_data(Archive& archive, PottsTerm* term, const unsigned int) {
  ::new (term) PottsTerm();
  archiving::recordMade(archive, term, term);
  if (archiving::LoadContext* context = archiving::loadContext(archive)) context->madeTerms.push_back(term);
  archiving::checkMadeKind<PottsTerm>(archive);
}

}  // namespace Tessura

// The containers of a description, in the library's layout (see above).
namespace boost::serialization {

template <class Archive>
void serialize(Archive& archive, std::vector<Tessura::InitialBiochemistry>& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readValueSequence(archive, items);
  }
}

template <class Archive>
void serialize(Archive& archive, std::vector<Tessura::BindingTerm>& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readValueSequence(archive, items);
  }
}

template <class Archive>
void serialize(Archive& archive, std::vector<Tessura::PottsTerm*>& items, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, items);
  } else {
    Tessura::archiving::readPottsTerms(archive, items);
  }
}

template <class Archive>
void serialize(Archive& archive, Tessura::TesDescription::ParameterMapType& map, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeParameterMap(archive, map);
  } else {
    Tessura::archiving::readParameterMap(archive, map);
  }
}

template <class Archive>
void serialize(Archive& archive, Tessura::TesDescription::ProtocolType& protocol, unsigned int) {
  if constexpr (Archive::is_saving::value) {
    Tessura::archiving::writeSequence(archive, protocol);
  } else {
    Tessura::archiving::readProtocol(archive, protocol);
  }
}

}  // namespace boost::serialization
