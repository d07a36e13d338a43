#pragma once
// The text check shared by description files and results archives: the
// elements of a description, its events and their observables in the order
// in which the library reads them (see description_archive.h for the layout
// and common/xml_archive_text.h for the rules every element follows).

#include "common/xml_archive_text.h"

#include <QString>

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace Tessura {

class ArchiveStructure {
 public:
  enum class EventKind { Observation, Ui, Potts, Init, ObjExport, SetConcentration, SetConstantConcentration };

  // `eventClasses` maps the class ids that the archive's registrations give
  // the event classes to their kinds. With `eventsShared` one event may be
  // referred to anywhere after it was read (a results archive), else only
  // within its own list. `observableForms`, when given, receives the form of
  // every new observable in reading order (true: a place in the grid).
  // `ordinals` (see findObjectIdProblem) gives the library's number of each
  // new object: references name objects by that number.
  ArchiveStructure(tes::XmlArchiveWalker& walker, std::map<int, EventKind> eventClasses, bool eventsShared,
                   std::deque<bool>* observableForms, const std::map<int, int>& ordinals);

  // The children of a "TesDescription" element (or of a pointer to one) of
  // class version `version`; the start tag has been read, the end tag is not.
  void readDescriptionContent(int version);
  // The version of the current start tag's class, which the library reads
  // with the first element of each class.
  int classVersion(const char* className, int newest);

 protected:
  using Content = std::function<void()>;

  void readValues(std::initializer_list<const char*> names);
  // Entries up to the end tag of the enclosing element, each read by `item`
  // from its start tag on; answers how many there were.
  int readItems(const Content& item);
  void readObjectItem(const Content& content);
  void requireCount(const char* name, const QString& count, int entries);
  // A container as the library lays it out: "count", "item_version" in
  // archives after version 3, one "item" per entry.
  void readSequence(const char* name, const Content& item);
  // A hash container: "count", "bucket_count", "item_version", the items.
  void readHashSequence(const char* name, const Content& item);
  void readArray(const char* name);

  struct PointerElement {
    int classId = -1;
    bool isNew = false;  // else the empty pointer or a reference
  };
  // An element holding a pointer: the empty pointer, a new object (whose
  // content `content` reads for its class id), or a reference to an object
  // read before, which must be of the class the reference names (the
  // library would take any object as that class). `listed` maps the object
  // ids of new objects that may be referred to, to their classes.
  PointerElement readPointer(const char* name, const std::string& what, std::map<int, int>& listed,
                             const std::function<void(int)>& content);
  void readEventPointer(const char* name);
  void readEventTimeAndEvent();

  tes::XmlArchiveWalker& walker_;

 private:
  void readPottsParameters();
  void readEventBase();
  void readEventContent(int classId);
  void readObservablePointer();
  static std::optional<int> parseObjectId(const QString& text);

  std::map<int, EventKind> eventClasses_;
  bool eventsShared_;
  std::deque<bool>* observableForms_;
  const std::map<int, int>& ordinals_;
  std::map<int, int> sharedEvents_;
  std::map<int, int> pottsTerms_;
  std::map<int, int> protocolEvents_;
  std::map<int, int> observables_;
};

// The library numbers the tracked objects it reads in the order of the text
// and takes an object id below that count as a reference to that object;
// the file's own ids matter only in that. The ids of new objects must
// therefore grow at least as fast as the count, references must name an
// object read before; `ordinals` receives the library's number of each new
// object by its id in the file. Answers what is wrong, or an empty text.
std::string findObjectIdProblem(const std::string& text, std::map<int, int>& ordinals);

}  // namespace Tessura
