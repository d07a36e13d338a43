/*
 * Checks that the elements of a geometry file come in the order and with the class and object
 * attributes the archive library expects. The walk descends from the compartment through its cells
 * to their sources, using one routine for objects embedded in place and another for those written
 * through pointers. Both draw on the same tables of class ids and object ids, which grow as the
 * walk proceeds, so the order of the calls is itself part of the check. The first mismatch ends
 * the walk through the walker's failure routine, and the problem comes back as text.
 */
#include "geometry/geo_file_structure.h"

#include "common/xml_archive_text.h"
#include "geometry/geo_declarations.h"

#include <QString>
#include <QStringRef>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace tes {

namespace {

// The types of the file as the archive library numbers them.
enum class GeoClass { Compartment, CellVector, Cell, Vector3D, SourceList, RegionList, SourceTerm, LabeledSourceTerm };

const char* className(GeoClass type) {
  switch (type) {
    case GeoClass::Compartment: return "Compartment";
    case GeoClass::CellVector: return "list of cells";
    case GeoClass::Cell: return "Cell";
    case GeoClass::Vector3D: return "Vector3D";
    case GeoClass::SourceList: return "list of sources";
    case GeoClass::RegionList: return "list of regions";
    case GeoClass::SourceTerm: return "SourceTerm";
    case GeoClass::LabeledSourceTerm: return "LabeledSourceTerm";
  }
  return "?";
}

// The classes written through pointers carry object ids.
bool isTracked(GeoClass type) {
  return type == GeoClass::Compartment || type == GeoClass::Cell || type == GeoClass::SourceTerm ||
         type == GeoClass::LabeledSourceTerm;
}

std::string shortened(const QString& text) { return XmlArchiveWalker::shortened(text); }

std::optional<int> parseSmallInteger(const QString& text, bool allowNegative) {
  return XmlArchiveWalker::parseSmallInteger(text, allowNegative);
}

// Walks the file in the order in which the archive library reads it and keeps
// the library's tables alongside: the class ids in the order the reader
// registers the types, which classes have had their attributes read, and the
// class of every object id handed out so far.
class GeoFileStructure {
 public:
  explicit GeoFileStructure(XmlArchiveWalker& walker) : walker_(walker) {}

  // The compartment is the first object met, so it takes class id 0 and object id _0; the check of
  // a cell's back reference relies on that. The declarations are handed over once the root's start
  // tag is accepted and before its first value is read.
  void check() {
    readObject("Compartment", GeoClass::Compartment, [this] {
      walker_.declare(geoDeclarations());
      readCompartment();
      expectEnd("Compartment");
    });
  }

 private:
  using Content = std::function<void()>;

  // Never returns, which is why callers go on to dereference an optional right after testing it.
  [[noreturn]] void fail(const std::string& what) const { walker_.fail(what); }
  QXmlStreamReader::TokenType nextTag() { return walker_.nextTag(); }
  void expectStart(const char* name) { walker_.expectStart(name); }
  void expectEnd(const char* name) { walker_.expectEnd(name); }
  QString readValue(const char* name) { return walker_.readValue(name); }
  QXmlStreamAttributes checkedAttributes(std::initializer_list<const char*> required) const {
    return walker_.checkedAttributes(required);
  }
  QStringRef elementName() const { return walker_.elementName(); }

  // The reader gives a type the next class id when it first meets it.
  int registerClass(GeoClass type) {
    const auto found = std::find(classIds_.begin(), classIds_.end(), type);
    if (found != classIds_.end()) return static_cast<int>(found - classIds_.begin());
    classIds_.push_back(type);
    // Grows in step with the class ids, so one index serves both tables.
    classRead_.push_back(false);
    return static_cast<int>(classIds_.size()) - 1;
  }

  // The tracking level and version that the library reads with the first
  // element of each class.
  void checkClassInformation(const QXmlStreamAttributes& attributes, int classId) {
    const GeoClass type = classIds_[static_cast<std::size_t>(classId)];
    const auto tracking = parseSmallInteger(attributes.value(QLatin1String("tracking_level")).toString(), false);
    // Tracked classes must say 1 and the others 0; a missing or unreadable number fails as well.
    if (!tracking || *tracking != (isTracked(type) ? 1 : 0)) {
      fail(std::string("the tracking level of ") + className(type) + " is not the one of a geometry file");
    }
    const auto version = parseSmallInteger(attributes.value(QLatin1String("version")).toString(), false);
    if (!version) fail(std::string("the version of ") + className(type) + " is not a number");
    // Version 0 is the one accepted.
    if (*version > 0) {
      fail("the file holds version " + std::to_string(*version) + " of " + className(type) +
           ", which is newer than this program reads");
    }
    // From here on, elements of this class must come without the class information, so the flag is
    // set after both checks have passed.
    classRead_[static_cast<std::size_t>(classId)] = true;
  }

  // A new object takes the next object id.
  void takeNewObjectId(const QXmlStreamAttributes& attributes, GeoClass type) {
    const QString text = attributes.value(QLatin1String("object_id")).toString();
    // The id is an underscore and a number. With three objects read so far, "_3" is accepted,
    // while "_2", "_4" and "3" fail.
    const auto id = text.startsWith(QLatin1Char('_')) ? parseSmallInteger(text.mid(1), false) : std::nullopt;
    if (!id || static_cast<std::size_t>(*id) != objects_.size()) {
      fail("the object id \"" + shortened(text) + "\" is not the next one, _" + std::to_string(objects_.size()));
    }
    objects_.push_back(type);
  }

  // An element holding an object of the given class; the content reads
  // everything up to and including the end tag.
  void readObject(const char* name, GeoClass type, const Content& content) {
    expectStart(name);
    const int classId = registerClass(type);
    // Taken before the class information is checked, because that check sets the flag.
    const bool first = !classRead_[static_cast<std::size_t>(classId)];
    QXmlStreamAttributes attributes;
    // The expected attributes depend on two questions: whether the class is met for the first time
    // and whether it is tracked. The first vector needs its class id, tracking level and version;
    // a later vector needs no attributes at all.
    if (first && isTracked(type)) {
      attributes = checkedAttributes({"class_id", "tracking_level", "version", "object_id"});
    } else if (first) {
      attributes = checkedAttributes({"class_id", "tracking_level", "version"});
    } else if (isTracked(type)) {
      attributes = checkedAttributes({"object_id"});
    } else {
      attributes = checkedAttributes({});
    }
    if (first) {
      // An optional without a value differs from any number, so an unreadable class id is refused
      // here too.
      if (parseSmallInteger(attributes.value(QLatin1String("class_id")).toString(), false) != classId) {
        fail(std::string("the class id of ") + className(type) + " is not " + std::to_string(classId));
      }
      checkClassInformation(attributes, classId);
    }
    // The id is taken before the content is read, so an outer object is numbered ahead of those
    // nested in it.
    if (isTracked(type)) takeNewObjectId(attributes, type);
    content();
  }

  // The current element holds a pointer: a new object of one of the allowed
  // classes, or a reference to one read before. The compartment is only ever
  // referred to, by a cell, and never taken for anything else.
  void readPointer(const char* name, const std::string& what, GeoClass declared,
                   std::initializer_list<GeoClass> allowed) {
    // The declared class gets its id before the file's class id is looked up; otherwise the first
    // cell would name a class that the table does not yet hold.
    registerClass(declared);
    const bool toCompartment = declared == GeoClass::Compartment;
    // The start tag must already have been consumed by the caller, as the attributes are those of
    // the current element.
    const QXmlStreamAttributes attributes = walker_.attributes();
    const bool firstOfClass = attributes.hasAttribute(QLatin1String("class_id"));
    const QString classText =
        attributes.value(QLatin1String(firstOfClass ? "class_id" : "class_id_reference")).toString();
    // Negative numbers are let through so that -1, the class id of a null pointer, gets a message
    // of its own; other negative ones fail in the next test.
    const auto classId = parseSmallInteger(classText, true);
    if (classId == -1) fail(what + " is empty");
    if (!classId || *classId < 0 || static_cast<std::size_t>(*classId) >= classIds_.size()) {
      fail(what + " has an unknown class id \"" + shortened(classText) + "\"");
    }
    const GeoClass type = classIds_[static_cast<std::size_t>(*classId)];
    const auto isAllowed = [&](GeoClass candidate) {
      return std::find(allowed.begin(), allowed.end(), candidate) != allowed.end();
    };
    if (!isAllowed(type)) {
      fail(what + " is a " + className(type) + " where a " + className(declared) + " belongs");
    }
    const bool classRead = classRead_[static_cast<std::size_t>(*classId)];
    const bool isNew = attributes.hasAttribute(QLatin1String("object_id"));
    // A class whose information was read earlier is named by reference, and a first meeting brings
    // the full information. Whether the object is new or referred to is a separate choice, giving
    // four combinations of attribute names.
    const char* classAttribute = classRead ? "class_id_reference" : "class_id";
    const char* objectAttribute = isNew ? "object_id" : "object_id_reference";
    if (classRead) {
      checkedAttributes({classAttribute, objectAttribute});
    } else {
      checkClassInformation(checkedAttributes({classAttribute, "tracking_level", "version", objectAttribute}),
                            *classId);
    }
    if (isNew) {
      if (toCompartment) fail("a compartment is nested in a cell");
      takeNewObjectId(attributes, type);
      readContent(type);
    } else {
      const QString text = attributes.value(QLatin1String("object_id_reference")).toString();
      const auto id = text.startsWith(QLatin1Char('_')) ? parseSmallInteger(text.mid(1), false) : std::nullopt;
      if (!id || static_cast<std::size_t>(*id) >= objects_.size()) {
        fail(what + " refers to \"" + shortened(text) + "\", which is no object read before");
      }
      // Object 0 is the compartment, so the two sides must agree: a cell's back reference has to
      // be _0, and no other pointer may be.
      if (toCompartment != (*id == 0)) {
        fail(toCompartment ? "a cell does not refer to the compartment that holds it"
                           : what + " refers to the compartment");
      }
      // The class named in the attributes passed above, but the object behind the id may be of
      // another class, so its recorded class is tested as well.
      const GeoClass referred = objects_[static_cast<std::size_t>(*id)];
      if (!isAllowed(referred)) {
        fail(what + " refers to a " + className(referred) + " where a " + className(declared) +
             " belongs");
      }
    }
    // Content readers for pointers stop before the end tag, and a reference has no content, so
    // both cases close here. Content given to readObject consumes its own end tag instead.
    expectEnd(name);
  }

  void readContent(GeoClass type) {
    switch (type) {
      case GeoClass::Cell: readCell(); break;
      case GeoClass::SourceTerm: readSource(); break;
      case GeoClass::LabeledSourceTerm: readRegion(); break;
      default: fail(std::string("a ") + className(type) + " cannot be read through a pointer");
    }
  }

  // "count", "item_version" and one "item" per entry.
  void readList(const char* name, GeoClass listClass, GeoClass itemClass, std::initializer_list<GeoClass> allowed) {
    // Copying an initializer list does not copy its elements. That is fine here because readObject
    // runs the content before the caller's list goes away; the content must not be kept for later.
    readObject(name, listClass, [this, name, itemClass, allowed] {
      const QString countText = readValue("count");
      readValue("item_version");
      std::size_t entries = 0;
      // The loop stops at a tag that is not a start, which consumes the list's end tag, so no
      // further expectEnd follows.
      while (nextTag() == QXmlStreamReader::StartElement) {
        if (elementName() != QLatin1String("item")) {
          fail("found the element \"" + shortened(elementName().toString()) + "\" in \"" + name + "\"");
        }
        readPointer("item", std::string("an entry of \"") + name + "\"", itemClass, allowed);
        ++entries;
      }
      const QString count = countText.trimmed();
      // The comparison is between texts, so for three entries " 3 " passes after trimming, but
      // "03" does not. An empty list needs "0".
      if (count != QString::number(entries)) {
        fail(std::string("the count of \"") + name + "\" is \"" + shortened(count) + "\", but the list has " +
             std::to_string(entries));
      }
    });
  }

  void readVector(const char* name) {
    readObject(name, GeoClass::Vector3D, [this, name] {
      readValue("x");
      readValue("y");
      readValue("z");
      expectEnd(name);
    });
  }

  void readCompartment() {
    readValue("width");
    readValue("length");
    readValue("height");
    readValue("threshold");
    readValue("gridConstant");
    readList("Cells", GeoClass::CellVector, GeoClass::Cell, {GeoClass::Cell});
  }

  void readCell() {
    readValue("colorIndex");
    readVector("position");
    readValue("name");
    readList("Protrusions", GeoClass::SourceList, GeoClass::SourceTerm,
             {GeoClass::SourceTerm, GeoClass::LabeledSourceTerm});
    // Registered even when no region follows, because the id of the list of regions depends on it.
    // If the first cell has no protrusions, the labelled source takes 5 and the list of regions 6;
    // with one plain protrusion they take 6 and 7.
    registerClass(GeoClass::LabeledSourceTerm);
    readList("Regions", GeoClass::RegionList, GeoClass::LabeledSourceTerm, {GeoClass::LabeledSourceTerm});
    readValue("regionThreshold");
    readValue("relativeRelaxedSurface");
    readValue("relativeRelaxedVolume");
    readValue("nuclearThreshold");
    readList("NucleusSource", GeoClass::SourceList, GeoClass::SourceTerm,
             {GeoClass::SourceTerm, GeoClass::LabeledSourceTerm});
    // readPointer works on the current element, so the start tag is consumed first; in a list, the
    // loop has already done that.
    expectStart("theCompartment");
    readPointer("theCompartment", "\"theCompartment\"", GeoClass::Compartment, {GeoClass::Compartment});
    readValue("cellId");
  }

  void readSource() {
    readVector("position");
    readValue("radius");
    readValue("sourceId");
  }

  void readRegion() {
    // The source part of a region is a tracked object embedded in it and takes an id of its own. A
    // region numbered _4 is thus followed by its source part as _5, and the next object is _6.
    readObject("SourceTerm", GeoClass::SourceTerm, [this] {
      readSource();
      expectEnd("SourceTerm");
    });
    readValue("label");
  }

  XmlArchiveWalker& walker_;
  // Indexed by class id, in order of registration.
  std::vector<GeoClass> classIds_;
  std::vector<bool> classRead_;
  // Indexed by object id; the size is the next id to be handed out.
  std::vector<GeoClass> objects_;
};

}  // namespace

// A new checker is made for the walk, so its tables start empty for each file.
std::string findGeoFileStructureProblem(const std::string& text, int newestArchiveVersion) {
  return findXmlArchiveProblem(text, "a geometry file", newestArchiveVersion,
                               [](XmlArchiveWalker& walker) { GeoFileStructure(walker).check(); });
}

}  // namespace tes
