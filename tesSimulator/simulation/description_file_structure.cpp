/*
 * Checks that an XML archive holds the elements of a simulation description in the expected order,
 * nesting and number, and gives the first problem as a message, or an empty string. One pass over
 * the whole text checks the object ids and numbers the objects; a second walks the structure and
 * uses those numbers to match references to objects. The walker is a cursor shared by all the
 * reading methods, so each must be called at its element's place and leaves the cursor behind what
 * it read. Code after a call to the walker's fail relies on that call not returning.
 */
#include "tesSimulator/simulation/description_file_structure.h"

#include "tesSimulator/simulation/archive_structure.h"
#include "tesSimulator/simulation/description_declarations.h"

#include <QXmlStreamReader>

#include <utility>

namespace Tessura {

using tes::XmlArchiveWalker;

// The flag for shared events chooses which record of objects the events are entered in, see
// readEventPointer. The pointer to the observable forms may be null when the caller does not want
// them. The ordinals come from findObjectIdProblem and must be filled before the walk starts.
ArchiveStructure::ArchiveStructure(XmlArchiveWalker& walker, std::map<int, EventKind> eventClasses, bool eventsShared,
                                   std::deque<bool>* observableForms, const std::map<int, int>& ordinals)
    : walker_(walker),
      eventClasses_(std::move(eventClasses)),
      eventsShared_(eventsShared),
      observableForms_(observableForms),
      ordinals_(ordinals) {}

// The order of the calls is the order of the elements in the file. Later versions only add
// elements at the end: version 0 stops after the largest complex size, version 1 adds the rate
// factors, and version 2 adds the protocol and run id.
void ArchiveStructure::readDescriptionContent(int version) {
  readValues({"ModelName", "GeometryName"});
  readSequence("InitialConditions", [this] {
    readObjectItem([this] {
      readValues({"Complex", "CellId", "RegionId", "Organelle", "Concentration", "pore", "import"});
    });
  });
  readPottsParameters();
  readValues({"maxComplexSize"});
  if (version >= 1) {
    readHashSequence("ParameterMap", [this] { readObjectItem([this] { readValues({"first", "second"}); }); });
  }
  if (version >= 2) {
    readSequence("Protocol", [this] { readObjectItem([this] { readEventTimeAndEvent(); }); });
    readValues({"simulationRunId"});
  }
}

// Reads the attributes of the tag the walker stands on, so it must be called right after the
// class's start tag and before any element inside it is read. Versions from older programs are
// returned for the caller to branch on; one above the newest is refused, since its elements are
// unknown here.
int ArchiveStructure::classVersion(const char* className, int newest) {
  const auto version =
      XmlArchiveWalker::parseSmallInteger(walker_.attributes().value(QLatin1String("version")).toString(), false);
  if (!version) walker_.fail(std::string("the version of ") + className + " is missing");
  if (*version > newest) {
    walker_.fail("the file holds version " + std::to_string(*version) + " of " + className +
                 ", which is newer than this program reads");
  }
  return *version;
}

void ArchiveStructure::readValues(std::initializer_list<const char*> names) {
  for (const char* name : names) walker_.readValue(name);
}

// Looks at the next tag and puts a start tag back, so that the item's own reader can expect it.
// The loop ends by consuming the list's end tag, which is why the callers that read lists have no
// expectEnd of their own.
int ArchiveStructure::readItems(const Content& item) {
  int entries = 0;
  while (walker_.nextTag() == QXmlStreamReader::StartElement) {
    walker_.keepTag();
    item();
    ++entries;
  }
  return entries;
}

void ArchiveStructure::readObjectItem(const Content& content) {
  walker_.expectStart("item");
  content();
  walker_.expectEnd("item");
}

// Compares text, not numbers: for three entries " 3 " passes, but "03" does not. An empty or
// unreadable count fails in the same way, with no separate parse.
void ArchiveStructure::requireCount(const char* name, const QString& count, int entries) {
  if (count.trimmed() != QString::number(entries)) {
    walker_.fail(std::string("the count of \"") + name + "\" is \"" + XmlArchiveWalker::shortened(count.trimmed()) +
                 "\", but the list has " + std::to_string(entries));
  }
}

void ArchiveStructure::readSequence(const char* name, const Content& item) {
  walker_.expectStart(name);
  const QString count = walker_.readValue("count");
  // Archives up to version 3 have no item version, so asking for it there would fail on the first
  // entry.
  if (walker_.archiveVersion() > 3) walker_.readValue("item_version");
  requireCount(name, count, readItems(item));
}

// Differs from readSequence only in the bucket count, which stands between the count and the item
// version.
void ArchiveStructure::readHashSequence(const char* name, const Content& item) {
  walker_.expectStart(name);
  const QString count = walker_.readValue("count");
  walker_.readValue("bucket_count");
  if (walker_.archiveVersion() > 3) walker_.readValue("item_version");
  requireCount(name, count, readItems(item));
}

// Plain arrays hold values without an item version, whatever the archive's version.
void ArchiveStructure::readArray(const char* name) {
  walker_.expectStart(name);
  const QString count = walker_.readValue("count");
  requireCount(name, count, readItems([this] { walker_.readValue("item"); }));
}

void ArchiveStructure::readPottsParameters() {
  walker_.expectStart("ThePottsParameters");
  // The parameters carry a version separate from the description's. It must be read before the
  // first value, while the walker still stands on the start tag.
  const int version = classVersion("PottsParameters", 2);
  readValues({"areaConservation", "volumeConservation", "coherence"});
  if (version >= 1) readValues({"direction", "polarizationComplex"});
  readValues({"morphologyStepSize", "surfaceFraction", "theRedistributionType"});
  readSequence("BindingTerms", [this] {
    readObjectItem([this] {
      for (const char* array : {"molecules", "components", "componentName", "sites", "siteName"}) readArray(array);
      readValues({"strength"});
    });
  });
  readValues({"doPottsUpdate"});
  if (version >= 2) {
    // The classes registered before any Potts term is read take the ids up
    // to the last event class.
    const int lastRegistered = eventClasses_.empty() ? 0 : eventClasses_.rbegin()->first;
    readSequence("pottsterms", [this, lastRegistered] {
      readPointer("item", "a Potts term", pottsTerms_, [this, lastRegistered](int classId) {
        if (classId <= lastRegistered) walker_.fail("a Potts term is of another class");
        readValues({"potts_scale"});
      });
    });
  }
  walker_.expectEnd("ThePottsParameters");
}

// Handles the three ways a pointer is written. A reference returns its class id and false, an
// empty pointer returns -1 and false, and a new object has its content read and returns its class
// id and true. The end tag is consumed in each case. The map passed in records the objects read so
// far, by ordinal, with their class ids.
ArchiveStructure::PointerElement ArchiveStructure::readPointer(const char* name, const std::string& what,
                                                               std::map<int, int>& listed,
                                                               const std::function<void(int)>& content) {
  walker_.expectStart(name);
  const QXmlStreamAttributes attributes = walker_.attributes();
  const QString classText = attributes.value(QLatin1String(
      attributes.hasAttribute(QLatin1String("class_id")) ? "class_id" : "class_id_reference")).toString();
  const auto classId = XmlArchiveWalker::parseSmallInteger(classText, true);
  if (!classId) walker_.fail(what + " has no class id");
  const bool isReference = attributes.hasAttribute(QLatin1String("object_id_reference"));
  const auto objectId = parseObjectId(
      attributes.value(QLatin1String(isReference ? "object_id_reference" : "object_id")).toString());
  // The number in a reference is looked up as it stands, because it already counts objects in
  // reading order. The id of a new object is translated to that count first, further down.
  if (isReference) {
    const auto found = objectId ? listed.find(*objectId) : listed.end();
    if (found == listed.end()) walker_.fail(what + " refers to no object read before in its list");
    if (found->second != *classId) walker_.fail(what + " refers to an object of another class");
    walker_.expectEnd(name);
    return {*classId, false};
  }
  const bool isEmptyPointer = *classId == -1;
  // An empty element with an object id is taken by the library as a
  // reference, whatever the attribute's name.
  if (!isEmptyPointer && !objectId) walker_.fail(what + " has no object id");
  if (!isEmptyPointer) {
    const auto ordinal = ordinals_.find(*objectId);
    // Entering the object fails if its ordinal is already there, so one test catches both an
    // unknown id and a repeated one. The entry is made before the content is read.
    if (ordinal == ordinals_.end() || !listed.emplace(ordinal->second, *classId).second) {
      walker_.fail(what + " takes an object id read before in its list");
    }
  }
  // An empty pointer ends here, with its end tag consumed. A new object must have at least one
  // element.
  if (walker_.nextTag() == QXmlStreamReader::EndElement) {
    if (!isEmptyPointer) walker_.fail(what + " is new but has no content");
    return {-1, false};
  }
  if (isEmptyPointer) walker_.fail(what + " is empty but has content");
  walker_.keepTag();
  content(*classId);
  walker_.expectEnd(name);
  return {*classId, true};
}

// Object ids are written with a leading underscore, so "_12" gives 12, while "12" and an empty
// text give nothing.
std::optional<int> ArchiveStructure::parseObjectId(const QString& text) {
  if (!text.startsWith(QLatin1Char('_'))) return std::nullopt;
  return XmlArchiveWalker::parseSmallInteger(text.mid(1), false);
}

void ArchiveStructure::readEventBase() {
  walker_.expectStart("Event");
  readValues({"periodic", "period", "priority"});
  walker_.expectEnd("Event");
}

void ArchiveStructure::readEventTimeAndEvent() {
  walker_.expectStart("first");
  readValues({"time", "priority"});
  walker_.expectEnd("first");
  readEventPointer("second");
}

void ArchiveStructure::readEventPointer(const char* name) {
  // With shared events, a reference may name an event read in another list that uses the same
  // record. Otherwise only events entered in the protocol's record can be named.
  readPointer(name, "an event", eventsShared_ ? sharedEvents_ : protocolEvents_,
              [this](int classId) { readEventContent(classId); });
}

void ArchiveStructure::readEventContent(int classId) {
  // The class id alone decides which elements follow, and an id outside the map is refused before
  // any of them is read.
  const auto kind = eventClasses_.find(classId);
  if (kind == eventClasses_.end()) walker_.fail("an event is of a class this file cannot hold");
  switch (kind->second) {
    case EventKind::Ui:
    case EventKind::Potts:
    case EventKind::Init:
      readEventBase();
      break;
    case EventKind::Observation:
      readEventBase();
      readObservablePointer();
      break;
    case EventKind::ObjExport:
      readEventBase();
      readValues({"baseFileName"});
      break;
    case EventKind::SetConcentration:
      readEventBase();
      readValues({"ComplexName"});
      break;
    case EventKind::SetConstantConcentration:
      // This class nests its base class in an element of its own, which in turn holds the event
      // base. Its own values come after that element is closed.
      walker_.expectStart("SetConcentrationEvent");
      readEventBase();
      readValues({"ComplexName"});
      walker_.expectEnd("SetConcentrationEvent");
      readValues({"concentration", "frozen", "regionName"});
      break;
  }
}

// The classes of the two forms are told apart by the library through their
// ids, which the reading holds to the form seen here (observableForms).
void ArchiveStructure::readObservablePointer() {
  const PointerElement pointer = readPointer("observable", "an observable", observables_, [this](int) {
    // The form cannot be told from the pointer's attributes, so the first element's name decides.
    // The tag is then put back for the expectStart calls.
    if (walker_.nextTag() != QXmlStreamReader::StartElement) walker_.fail("an observable has no content");
    const bool isGrid = walker_.elementName() == QLatin1String("PointObservable");
    walker_.keepTag();
    if (isGrid) {
      walker_.expectStart("PointObservable");
      walker_.expectStart("Observable");
      walker_.expectEnd("Observable");
      walker_.expectEnd("PointObservable");
      walker_.expectStart("location");
      readValues({"x", "y", "z"});
      walker_.expectEnd("location");
    } else {
      walker_.expectStart("Observable");
      walker_.expectEnd("Observable");
    }
    // One entry is added for each new observable, in reading order. Empty pointers and references
    // add none, as their content is never read.
    if (observableForms_ != nullptr) observableForms_->push_back(isGrid);
  });
  // Each observation event owns its observable.
  if (!pointer.isNew && pointer.classId != -1) walker_.fail("one observable belongs to two events");
}

// Fills the map from each object id to its position among the objects. Ids must rise but may leave
// gaps: "_0", "_2" and "_5" get the positions 0, 1 and 2. A reference counts positions, so "_2"
// there means the object written as "_5", and must be below the number of objects met so far.
// Broken XML ends the loop without a message; finding it is left to the structure check.
std::string findObjectIdProblem(const std::string& text, std::map<int, int>& ordinals) {
  ordinals.clear();
  // Read as the text check reads it: every byte one character, control
  // characters harmless.
  std::string bytes = text;
  for (char& c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
  }
  QXmlStreamReader xml(QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size())));
  int count = 0;
  int lastId = -1;
  const auto number = [](const QString& id) {
    return id.startsWith(QLatin1Char('_')) ? XmlArchiveWalker::parseSmallInteger(id.mid(1), false) : std::nullopt;
  };
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    const auto line = [&xml] { return "line " + std::to_string(xml.lineNumber()) + ": "; };
    if (attributes.hasAttribute(QLatin1String("object_id"))) {
      const auto id = number(attributes.value(QLatin1String("object_id")).toString());
      if (!id || *id < count || *id <= lastId) return line() + "an object id is out of order";
      lastId = *id;
      ordinals[*id] = count++;
    }
    if (attributes.hasAttribute(QLatin1String("object_id_reference"))) {
      const auto reference = number(attributes.value(QLatin1String("object_id_reference")).toString());
      if (!reference || *reference >= count) return line() + "a reference names no object read before";
    }
  }
  return std::string();
}

// --- description files

namespace {

using Kind = ArchiveStructure::EventKind;

// The description registers the event classes of a protocol right after its
// own class (0), in this order.
std::map<int, Kind> descriptionEventClasses() {
  // The keys must follow the order of registration, since the file stores only these numbers. The
  // highest one also marks where the ids of Potts terms may begin.
  return {{1, Kind::Observation}, {2, Kind::Ui}, {3, Kind::Potts}, {4, Kind::Init}, {5, Kind::SetConcentration},
          {6, Kind::SetConstantConcentration}};
}

}  // namespace

std::string findDescriptionFileStructureProblem(const std::string& text, int newestArchiveVersion,
                                                std::deque<bool>* observableForms) {
  // The structure's message comes first: it says more about a damaged text.
  std::map<int, int> ordinals;
  // This pass has to run first although its message is used last, because it fills the ordinals
  // that the structure check looks up.
  const std::string objects = findObjectIdProblem(text, ordinals);
  const std::string structure = tes::findXmlArchiveProblem(text, "a simulation description", newestArchiveVersion,
                                    [observableForms, &ordinals](XmlArchiveWalker& walker) {
                                      walker.expectStart("TesDescription");
                                      walker.declare(descriptionDeclarations());
                                      ArchiveStructure structure(walker, descriptionEventClasses(), false,
                                                                 observableForms, ordinals);
                                      // The version is read from the root's start tag before the
                                      // content, as the argument is evaluated before the call.
                                      structure.readDescriptionContent(structure.classVersion("TesDescription", 2));
                                      walker.expectEnd("TesDescription");
                                    });
  return structure.empty() ? objects : structure;
}

}  // namespace Tessura
