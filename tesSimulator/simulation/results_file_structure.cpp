/*
 * Walks the text of a results archive in the order in which the library will read it and answers
 * with the first problem of that walk. A separate pass over the object ids runs first and supplies
 * the ordinals the walk works with. ResultsStructure::check then goes through the description, the
 * event list and the observations; readPointer calls back into a content reader for the object at
 * hand. The element names and class ids repeat those of results_archive.h, so both must change
 * together.
 */
#include "tesSimulator/simulation/results_file_structure.h"

#include "tesSimulator/simulation/archive_structure.h"
#include "tesSimulator/simulation/description_declarations.h"

#include <QXmlStreamReader>

namespace Tessura {

namespace {

using tes::XmlArchiveWalker;
using Kind = ArchiveStructure::EventKind;

// Class ids: the results (0), then the registered value and event classes
// in their order; the description's class is the next one, registered when
// its pointer is read.
enum ValueClassId { kPointValue = 1, kVectorValue, kMatrixValue };
// Ids 0 to 10 are taken: the results, three value classes and seven event classes.
constexpr int kDescriptionClassId = 11;

// The ids continue after the three value classes, in the order of registerResultsClasses.
std::map<int, Kind> resultsEventClasses() {
  return {{4, Kind::Observation},      {5, Kind::Ui},
          {6, Kind::Potts},            {7, Kind::Init},
          {8, Kind::ObjExport},        {9, Kind::SetConcentration},
          {10, Kind::SetConstantConcentration}};
}

class ResultsStructure : public ArchiveStructure {
 public:
  ResultsStructure(XmlArchiveWalker& walker, std::deque<bool>* observableForms, const std::map<int, int>& ordinals)
      : ArchiveStructure(walker, resultsEventClasses(), true, observableForms, ordinals) {}

  void check() {
    walker_.expectStart("SimulationResults");
    walker_.declare(resultsDeclarations());
    classVersion("Results", 0);
    readDescriptionPointer();
    readPointer("eventList", "the event list", eventLists_, [this](int) { readEventList(); });
    readHashSequence("observedResults", [this] {
      readObjectItem([this] {
        readEventPointer("first");
        const PointerElement value =
            readPointer("second", "a value", values_, [this](int classId) { readValueContent(classId); });
        // A value that is not new refers back to one already read, and storing it again would give
        // it two owners. Class id -1 marks an empty pointer, which this test lets pass.
        if (!value.isNew && value.classId != -1) walker_.fail("one value is stored twice");
      });
    });
    walker_.expectEnd("SimulationResults");
  }

 private:
  // A pointer of a class the library has not registered makes it index its
  // class table with the id read: the description's must be the id it gets.
  void readDescriptionPointer() {
    walker_.expectStart("tesDescription");
    const QXmlStreamAttributes attributes = walker_.attributes();
    if (attributes.value(QLatin1String("class_id")) == QLatin1String("-1")) {
      walker_.expectEnd("tesDescription");
      return;
    }
    // Nothing before this element can hold a description, so it must be a new object with an id of
    // its own, not a reference. The class id is compared as text: "11" passes, "011" does not.
    if (attributes.value(QLatin1String("class_id")) != QString::number(kDescriptionClassId) ||
        !attributes.hasAttribute(QLatin1String("object_id"))) {
      walker_.fail("the description is not written as the first object of its class");
    }
    readDescriptionContent(classVersion("TesDescription", 2));
    walker_.expectEnd("tesDescription");
  }

  // Registered events are bare pointers, while the entries of the other two lists pair a time with
  // an event.
  void readEventList() {
    readSequence("registredEvents", [this] { readEventPointer("item"); });
    for (const char* name : {"scheduledEvents", "occuredEvents"}) {
      readSequence(name, [this] { readObjectItem([this] { readEventTimeAndEvent(); }); });
    }
  }

  void readValueBase() {
    walker_.expectStart("Value");
    readValues({"time"});
    walker_.expectEnd("Value");
  }

  // Serves both forms: directly inside a volume element, and inside each item of a surface list.
  void readAbundanceContent() {
    walker_.expectStart("extent");
    readValues({"value"});
    walker_.expectEnd("extent");
    readSequence("Abundance", [this] { readObjectItem([this] { readValues({"first", "second"}); }); });
  }

  void readValueContent(int classId) {
    switch (classId) {
      case kPointValue:
        readValueBase();
        for (const char* name : {"VolumeMoleculeConcentrations", "VolumeComplexConcentrations",
                                 "VolumeComplexWithMoleculeConcentrations", "VolumePatternConcentrations"}) {
          walker_.expectStart(name);
          readAbundanceContent();
          walker_.expectEnd(name);
        }
        for (const char* name : {"SurfaceMoleculeConcentrations", "SurfaceComplexConcentrations",
                                 "SurfaceComplexWithMoleculeConcentrations", "SurfacePatternConcentrations"}) {
          readSequence(name, [this] { readObjectItem([this] { readAbundanceContent(); }); });
        }
        break;
      case kVectorValue:
        readValueBase();
        readSequence("data", [this] { walker_.readValue("item"); });
        readSequence("annotation", [this] { walker_.readValue("item"); });
        break;
      case kMatrixValue:
        readValueBase();
        readSequence("data", [this] {
          readSequence("item", [this] { readObjectItem([this] { readValues({"first", "second"}); }); });
        });
        readSequence("annotation", [this] { walker_.readValue("item"); });
        break;
      // Catches ids that are registered but are no values, such as 5, a user interface event.
      default:
        walker_.fail("a value is of a class a results archive cannot hold");
    }
  }

  std::map<int, int> eventLists_;
  std::map<int, int> values_;
};

}  // namespace

// The walk's problem is reported ahead of one with the object ids, although the ids are examined
// first. The observable forms are collected locally and handed over only on success, so the
// caller's list is untouched when a problem is answered; a null pointer means the caller does not
// want them.
std::string findResultsFileStructureProblem(const std::string& text, int newestArchiveVersion,
                                            std::deque<bool>* observableForms) {
  std::deque<bool> forms;
  std::map<int, int> ordinals;
  const std::string objects = findObjectIdProblem(text, ordinals);
  const std::string problem = tes::findXmlArchiveProblem(
      text, "a results archive", newestArchiveVersion,
      [&forms, &ordinals](XmlArchiveWalker& walker) { ResultsStructure(walker, &forms, ordinals).check(); });
  if (!problem.empty()) return problem;
  if (!objects.empty()) return objects;
  if (observableForms != nullptr) *observableForms = std::move(forms);
  return std::string();
}

}  // namespace Tessura
