#include "tesSimulator/simulation/description_file_structure.h"

#include "common/xml_archive_text.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>

namespace Tessura {

namespace {

using tes::XmlArchiveWalker;

// The class ids of the protocol's event classes: the description registers
// them, in this order, right after its own class (0). The layout is the one
// in description_archive.h.
enum EventClassId { kObservationEvent = 1, kUiEvent, kPottsEvent, kInitEvent, kSetConcentrationEvent, kSetConstantEvent };

class DescriptionFileStructure {
 public:
  explicit DescriptionFileStructure(XmlArchiveWalker& walker) : walker_(walker) {}

  void check() {
    walker_.expectStart("TesDescription");
    const int version = classVersion("TesDescription", 2);
    readValues({"ModelName", "GeometryName"});
    readSequence("InitialConditions", [this] {
      readObjectItem([this] {
        readValues({"Complex", "CellId", "RegionId", "Organelle", "Concentration", "pore", "import"});
      });
    });
    readPottsParameters();
    readValues({"maxComplexSize"});
    if (version >= 1) readParameterMap();
    if (version >= 2) {
      readSequence("Protocol", [this] {
        readObjectItem([this] {
          walker_.expectStart("first");
          readValues({"time", "priority"});
          walker_.expectEnd("first");
          readEventPointer();
        });
      });
      readValues({"simulationRunId"});
    }
    walker_.expectEnd("TesDescription");
  }

 private:
  using Content = std::function<void()>;

  // The version of the current start tag's class, which the library reads
  // with the first element of each class.
  int classVersion(const char* className, int newest) {
    const auto version =
        XmlArchiveWalker::parseSmallInteger(walker_.attributes().value(QLatin1String("version")).toString(), false);
    if (!version) walker_.fail(std::string("the version of ") + className + " is missing");
    if (*version > newest) {
      walker_.fail("the file holds version " + std::to_string(*version) + " of " + className +
                   ", which is newer than this program reads");
    }
    return *version;
  }

  void readValues(std::initializer_list<const char*> names) {
    for (const char* name : names) walker_.readValue(name);
  }

  // Entries named "item" up to the end tag of the enclosing element, each read
  // by `item` from its start tag on; answers how many there were.
  int readItems(const Content& item) {
    int entries = 0;
    while (walker_.nextTag() == QXmlStreamReader::StartElement) {
      walker_.keepTag();
      item();
      ++entries;
    }
    return entries;
  }

  void readObjectItem(const Content& content) {
    walker_.expectStart("item");
    content();
    walker_.expectEnd("item");
  }

  void requireCount(const char* name, const QString& count, int entries) {
    if (count.trimmed() != QString::number(entries)) {
      walker_.fail(std::string("the count of \"") + name + "\" is \"" + XmlArchiveWalker::shortened(count.trimmed()) +
                   "\", but the list has " + std::to_string(entries));
    }
  }

  // A container as the library lays it out: "count", "item_version" in
  // archives after version 3, one "item" per entry.
  void readSequence(const char* name, const Content& item) {
    walker_.expectStart(name);
    const QString count = walker_.readValue("count");
    if (walker_.archiveVersion() > 3) walker_.readValue("item_version");
    requireCount(name, count, readItems(item));
  }

  // A fixed array of values: "count" and one "item" each.
  void readArray(const char* name) {
    walker_.expectStart(name);
    const QString count = walker_.readValue("count");
    requireCount(name, count, readItems([this] { walker_.readValue("item"); }));
  }

  void readParameterMap() {
    walker_.expectStart("ParameterMap");
    const QString count = walker_.readValue("count");
    walker_.readValue("bucket_count");
    if (walker_.archiveVersion() > 3) walker_.readValue("item_version");
    requireCount("ParameterMap", count, readItems([this] {
                   readObjectItem([this] { readValues({"first", "second"}); });
                 }));
  }

  void readPottsParameters() {
    walker_.expectStart("ThePottsParameters");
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
      readSequence("pottsterms", [this] {
        readPointer("item", "a Potts term", pottsTerms_, [this](int classId) {
          if (classId <= kSetConstantEvent) walker_.fail("a Potts term is of another class");
          readValues({"potts_scale"});
        });
      });
    }
    walker_.expectEnd("ThePottsParameters");
  }

  // An element holding a pointer: empty for the empty pointer, else a new
  // object, whose content `content` reads for the class id, or a reference
  // to an object read before in the same list, which must be of the class the
  // reference names (the library would take any object as that class).
  // `listed` maps the object ids of the list's new objects to their classes.
  void readPointer(const char* name, const std::string& what, std::map<int, int>& listed,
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
    if (isReference) {
      const auto found = objectId ? listed.find(*objectId) : listed.end();
      if (found == listed.end()) walker_.fail(what + " refers to no object read before in its list");
      if (found->second != *classId) walker_.fail(what + " refers to an object of another class");
      walker_.expectEnd(name);
      return;
    }
    const bool isEmptyPointer = *classId == -1;
    // An empty element with an object id is taken by the library as a
    // reference, whatever the attribute's name.
    if (!isEmptyPointer && !objectId) walker_.fail(what + " has no object id");
    if (!isEmptyPointer && !listed.emplace(*objectId, *classId).second) {
      walker_.fail(what + " takes an object id read before in its list");
    }
    if (walker_.nextTag() == QXmlStreamReader::EndElement) {
      if (!isEmptyPointer) walker_.fail(what + " is new but has no content");
      return;
    }
    walker_.keepTag();
    content(*classId);
    walker_.expectEnd(name);
  }

  // "_" and a number, as the library writes object ids.
  static std::optional<int> parseObjectId(const QString& text) {
    if (!text.startsWith(QLatin1Char('_'))) return std::nullopt;
    return XmlArchiveWalker::parseSmallInteger(text.mid(1), false);
  }

  void readEventBase() {
    walker_.expectStart("Event");
    readValues({"periodic", "period", "priority"});
    walker_.expectEnd("Event");
  }

  void readEventPointer() {
    readPointer("second", "a protocol event", protocolEvents_, [this](int classId) {
      switch (classId) {
        case kUiEvent:
        case kPottsEvent:
        case kInitEvent:
          readEventBase();
          break;
        case kSetConcentrationEvent:
          readEventBase();
          readValues({"ComplexName"});
          break;
        case kSetConstantEvent:
          walker_.expectStart("SetConcentrationEvent");
          readEventBase();
          readValues({"ComplexName"});
          walker_.expectEnd("SetConcentrationEvent");
          readValues({"concentration", "frozen", "regionName"});
          break;
        default:
          walker_.fail("the protocol holds an event of a kind a description cannot hold");
      }
    });
  }

  XmlArchiveWalker& walker_;
  std::map<int, int> pottsTerms_;
  std::map<int, int> protocolEvents_;
};

}  // namespace

std::string findDescriptionFileStructureProblem(const std::string& text, int newestArchiveVersion) {
  return tes::findXmlArchiveProblem(text, "a simulation description", newestArchiveVersion,
                                    [](XmlArchiveWalker& walker) { DescriptionFileStructure(walker).check(); });
}

}  // namespace Tessura
