// The results archive: what a run observed, written with its description and
// event list and read back; every event once in full; damaged archives
// refused without harm.

#include "tesSimulator/simulation/description_declarations.h"
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/observables.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/value.h"
#include "tesSimulator/tests/simulation/observation_run.h"

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/membrane_element.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/xml_archive_mutator.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Tessura {
namespace {

std::string readFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error, so callers first assert that
  // the save succeeded.
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The temporary stream is flushed and closed at the end of the statement, so a load on the next
// line sees the whole text. An existing file is replaced.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

int occurrences(const std::string& text, const std::string& pattern) {
  int count = 0;
  // The search resumes one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) ++count;
  return count;
}

// Describes an event by its content, because a loaded event is another object at another address.
// For the fixture's point event the class name is followed by "3 1 1" (priority, periodic,
// period), then the observable and its location.
std::string eventText(const Event* event) {
  std::ostringstream out;
  out << event->className() << " " << event->getPriority() << " " << event->isPeriodic() << " "
      << event->getPeriod();
  if (event->isObservation()) {
    // The static_cast relies on the isObservation() check just above. An observation without an
    // observable is written as "none", and the dynamic_cast below then gives null and adds no
    // location.
    const Observable* observable = static_cast<const ObservationEvent*>(event)->getObservable();
    out << " " << (observable ? observable->className() : "none");
    if (const auto* grid = dynamic_cast<const PointInCubicGridObservable*>(observable)) {
      out << " at " << grid->getLocation().x() << "," << grid->getLocation().y() << "," << grid->getLocation().z();
    }
  }
  return out.str();
}

template <class Data>
void abundanceText(std::ostream& out, const Data& data) {
  // Writes to the caller's stream, so the precision set in valueText applies here too. An extent
  // of 2 holding L at 3 comes out as " [2 L=3]".
  out << " [" << data.extent.value();
  for (const auto& [name, value] : data.Abundance) out << " " << name << "=" << value;
  out << "]";
}

std::string valueText(const Value* value) {
  std::ostringstream out;
  // Seventeen significant digits tell any two different doubles apart, so equal texts mean that
  // the numbers survived the archive exactly and not just to the default six digits.
  out.precision(17);
  out << value->getTime();
  if (const auto* point = dynamic_cast<const PointValue*>(value)) {
    // The four volume members are single records, while the four surface members below are lists
    // of such records. Braces mark where each list ends, so an empty list still shows as " {}" and
    // entries cannot slip from one list into the next unnoticed.
    for (const auto* data : {&point->VolumeMoleculeConcentrations, &point->VolumeComplexConcentrations,
                             &point->VolumeComplexWithMoleculeConcentrations, &point->VolumePatternConcentrations}) {
      abundanceText(out, *data);
    }
    for (const auto* list : {&point->SurfaceMoleculeConcentrations, &point->SurfaceComplexConcentrations,
                             &point->SurfaceComplexWithMoleculeConcentrations, &point->SurfacePatternConcentrations}) {
      out << " {";
      for (const auto& data : *list) abundanceText(out, data);
      out << "}";
    }
  } else if (const auto* vector = dynamic_cast<const VectorValue*>(value)) {
    // Names are looked up by the index of the data, so `annotation` must be at least as long as
    // `data`. A vector at time 1 with A at 2 gives "1 A=2".
    for (std::size_t i = 0; i < vector->data.size(); ++i) out << " " << vector->annotation[i] << "=" << vector->data[i];
  } else if (const auto* matrix = dynamic_cast<const MatrixValue*>(value)) {
    // Each item of `data` is one annotated column, which holds (row, number) entries instead of a
    // plain list of numbers.
    for (std::size_t i = 0; i < matrix->data.size(); ++i) {
      out << " " << matrix->annotation[i] << ":";
      for (const auto& [row, entry] : matrix->data[i]) out << " " << row << "=" << entry;
    }
  }
  return out.str();
}

// Everything the archive keeps, in an order that does not depend on
// addresses or hashing.
std::string contentText(const Results& results) {
  std::ostringstream out;
  const TesDescription* description = results.getDescription();
  // A missing description is written as "none", so results with and without one give different
  // texts.
  out << "description " << (description ? description->ModelName + " " + std::to_string(description->Protocol.size()) : "none")
      << "\n";
  if (description != nullptr) {
    for (const auto& [when, event] : description->Protocol) {
      out << "protocol " << when.getTime() << " " << eventText(event) << "\n";
    }
  }
  if (const EventList* list = results.getEventList()) {
    for (const Event* event : list->getRegistredEvents()) out << "registered " << eventText(event) << "\n";
    for (const auto* schedule : {&list->getScheduledEvents(), &list->getOccuredEvents()}) {
      for (const auto& [when, event] : *schedule) out << "at " << when.getTime() << " " << eventText(event) << "\n";
    }
  }
  // Observations are keyed by event address, so their order differs between a run and its loaded
  // copy. Sorting the finished texts removes that difference, and a multiset, unlike a set, keeps
  // equal observations apart so that a lost duplicate still shows.
  std::multiset<std::string> values;
  for (const auto& [event, value] : results.getObservedResults()) {
    values.insert(eventText(event) + " -> " + valueText(value));
  }
  for (const std::string& value : values) out << value << "\n";
  return out.str();
}

// A run on a grid with one cell: a protocol observation of a grid point with
// membrane elements every second, a state observation at 1.5 that also got
// a Jacobian, and the initial event.
class ResultsArchive : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    Cube* cube = run.grid().getInnerCube(1, 2, 2);
    // The ligand in the cube and the receptor on one of its membrane elements give the point
    // observation both volume and surface amounts to record.
    cube->setMoleculeComplexConc(run.net.ligand, 3e-6);
    cube->membraneElementAt(2)->setMoleculeComplexConc(run.net.receptor, 2e-9);
    run.description.ModelName = "receptor.dbf";

    auto grid = std::make_unique<PointInCubicGridObservable>();
    grid->setLocation(tes::Vector3D<int>(1, 2, 2));
    pointEvent = new ObservationEvent(std::move(grid));
    pointEvent->setPeriodic(true);
    pointEvent->setPeriod(1.0);
    pointEvent->setPriority(3.0);
    // The key repeats the event's own first time and priority, 1.0 and 3.0; the loop below
    // registers the event at the time taken from this key.
    run.description.Protocol[EventTime(1.0, 3.0)] = pointEvent;
    // The state event stays out of the protocol and is registered with the list alone, so the
    // archive holds an event that the description does not mention.
    stateEvent = new ObservationEvent(std::make_unique<StateObservable>());
    stateEvent->setPriority(4.0);

    EventList& list = *run.driver->getEventList();
    list.initialize(run.driver.get());
    // Each event is given its driver before it is registered and fired, since it observes that
    // driver's state.
    for (const auto& [when, event] : run.description.Protocol) {
      event->setSimulation(run.driver.get());
      list.registerEvent(event, when.getTime());
    }
    stateEvent->setSimulation(run.driver.get());
    list.registerEvent(stateEvent, 1.5);
    // Fires the point at 1, the state at 1.5, the point at 2 and 3.
    for (double time : {1.0, 1.5, 2.0, 3.0}) {
      // The clock is set by hand before each firing, so the observations get known times without
      // simulating the seconds between them.
      SimulationDriverTestAccess::setSimulatedTime(*run.driver, time);
      list.fireNextEvent();
    }
    // Adds a second value under the state event. It is the fixture's matrix value, and it is why
    // the state event counts two results after firing once.
    run.driver->getResults()->add(stateEvent, JacobianObservable(run.driver.get()).evaluate());
  }

  std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
  const Results& results() const { return *run.driver->getResults(); }

  QTemporaryDir folder;
  test::ObservationRun run{test::boxCompartment(5, 5, 5, 2)};
  // Both events are created in SetUp. The tests use these pointers as keys into the observed
  // results, which are looked up by address.
  ObservationEvent* pointEvent = nullptr;
  ObservationEvent* stateEvent = nullptr;
};

TEST_F(ResultsArchive, AnEventFiredThreeTimesHoldsThreeValues) {
  EXPECT_EQ(results().getObservedResults().count(pointEvent), 3u);
  EXPECT_EQ(results().getObservedResults().count(stateEvent), 2u);
  // Walks the range of values stored under this one key; `it` advances while `end` stays fixed.
  // Each of the three firings must have recorded the surface data, not just the first.
  for (auto [it, end] = results().getObservedResults().equal_range(pointEvent); it != end; ++it) {
    EXPECT_EQ(dynamic_cast<PointValue*>(it->second)->SurfaceComplexConcentrations.size(), 5u);
  }
}

TEST_F(ResultsArchive, SavedThenLoadedHoldsTheSameContentWithSharedEvents) {
  ASSERT_TRUE(results().save(path("results.xml").c_str()));
  const std::string text = readFile(path("results.xml"));
  // With a start position of 0, rfind can match only at the beginning, so the result 0 means that
  // the text starts with this prefix.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ", 0), 0u);
  // Class ids, tracking levels and versions are part of the file format, so a change in the order
  // or version of the serialized classes shows up here even if a round trip still works.
  EXPECT_NE(text.find("<SimulationResults class_id=\"0\" tracking_level=\"0\" version=\"0\">"), std::string::npos);
  EXPECT_NE(text.find("<tesDescription class_id=\"11\" tracking_level=\"1\" version=\"2\" object_id=\"_0\">"),
            std::string::npos);

  Results loaded;
  ASSERT_TRUE(loaded.load(path("results.xml").c_str()));
  EXPECT_EQ(contentText(loaded), contentText(results()));
  // Equal texts alone would also pass if both sides lacked the location, so its presence is
  // checked separately.
  EXPECT_NE(contentText(loaded).find("PointInCubicGridObservable at 1,2,2"), std::string::npos);

  // One object per event: the protocol's, the list's and the observations'.
  const EventList& list = *loaded.getEventList();
  // A set of addresses counts distinct objects. Three are expected: the point event, the state
  // event and the initial event. Had loading created a separate copy for the protocol, a schedule
  // or an observation, its address would be absent from this set and the counts below would be 0.
  std::set<const Event*> registered(list.getRegistredEvents().begin(), list.getRegistredEvents().end());
  EXPECT_EQ(registered.size(), 3u);
  EXPECT_EQ(registered.count(loaded.getDescription()->Protocol.begin()->second), 1u);
  for (const auto* schedule : {&list.getScheduledEvents(), &list.getOccuredEvents()}) {
    for (const auto& entry : *schedule) EXPECT_EQ(registered.count(entry.second), 1u);
  }
  for (const auto& entry : loaded.getObservedResults()) EXPECT_EQ(registered.count(entry.first), 1u);
  EXPECT_EQ(list.getCurrent(), list.getScheduledEvents().end());
}

TEST_F(ResultsArchive, EveryEventIsWrittenInFullOnceAndReferredToElsewhere) {
  ASSERT_TRUE(results().save(path("results.xml").c_str()));
  const std::string text = readFile(path("results.xml"));
  const EventList& list = *run.driver->getEventList();
  // Adds up every place that holds an event pointer. The point event alone counts once in the
  // protocol, once among the registered events and once for each of its three values, besides its
  // schedule entries.
  const int appearances = static_cast<int>(run.description.Protocol.size() + list.getRegistredEvents().size() +
                                           list.getScheduledEvents().size() + list.getOccuredEvents().size() +
                                           results().getObservedResults().size());
  // Each event has one "periodic" element, in its one full copy.
  EXPECT_EQ(occurrences(text, "<periodic>"), 3);
  // Three of the appearances are the full copies, and the rest must be references. The sum works
  // only while events are the only objects written by reference.
  EXPECT_EQ(occurrences(text, "object_id_reference="), appearances - 3);
}

// The reader refuses a number that is not finite, so the writer never
// writes one: the save fails with why, and the file saved before stays.
TEST_F(ResultsArchive, AValueThatIsNotFiniteIsNeverWritten) {
  ASSERT_TRUE(results().save(path("results.xml").c_str()));
  const std::string saved = readFile(path("results.xml"));
  auto* vector = new VectorValue(2.5);
  // The finite 1.0 comes first, so the writer has to look beyond the first entry to find the
  // infinity and the NaN.
  vector->data = {1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  vector->annotation = {"A", "B", "C"};
  run.driver->getResults()->add(stateEvent, vector);
  // Has to exist before the failing save, since it collects the message that the save reports.
  tes::test::DiagnosticCapture diagnostics;
  EXPECT_FALSE(results().save(path("results.xml").c_str()));
  EXPECT_TRUE(diagnostics.contains(QStringLiteral(
      "the results cannot be written: a value is not a finite number, which the results archive cannot hold")))
      << diagnostics.text().toStdString();
  // The earlier file must be unchanged byte for byte, so a failing save may not truncate it first.
  // The save to a fresh path below must likewise leave no partial file behind.
  EXPECT_EQ(readFile(path("results.xml")), saved);
  EXPECT_FALSE(results().save(path("other.xml").c_str()));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("other.xml"))));
}

// Every element of an archive the program writes, of every kind of event,
// observable and value, has a declaration of what it may hold, read where
// results are read back: an element the writer would add without one fails
// the check, and a value outside its declaration is refused naming it.
TEST_F(ResultsArchive, EveryElementTheWriterEmitsIsDeclaredAndReadThroughIt) {
  EventList& list = *run.driver->getEventList();
  // These two events are registered but not fired. They are here to bring their own elements into
  // the archive, which the fixture's observations alone would not cover.
  auto* setting = new SetConstantConcentrationEvent(run.driver.get(), "L", 1e-7, nullptr, true);
  setting->setPriority(5.0);
  list.registerEvent(setting, 4.0);
  auto* exporting = new ObjExportEvent();
  exporting->setPriority(6.0);
  list.registerEvent(exporting, 5.0);
  ASSERT_TRUE(results().save(path("results.xml").c_str()));
  const std::string text = readFile(path("results.xml"));
  // Makes sure that the rarer elements are really in the text; otherwise the check for undeclared
  // elements could pass without having met them.
  for (const char* element : {"<location", "<regionName>", "<baseFileName>", "<SurfaceComplexConcentrations",
                              "<VolumePatternConcentrations", "<annotation", "<scheduledEvents", "<occuredEvents",
                              "<bucket_count>"}) {
    ASSERT_NE(text.find(element), std::string::npos) << element;
  }
  // The matrix's columns: a list of (row, number) entries in each item.
  ASSERT_TRUE(std::regex_search(text, std::regex("<data[^>]*>\\s*<count>\\d+</count>\\s*<item_version>0</item_version>"
                                                 "\\s*<item[^>]*>\\s*<count>")));
  EXPECT_EQ(resultsDeclarations().undeclaredElements(text), std::vector<std::string>());
  Results loaded;
  EXPECT_TRUE(loaded.load(path("results.xml").c_str()));

  std::string grown = text;
  const auto at = grown.find("</frozen>");
  ASSERT_NE(at, std::string::npos);
  // "</frozen>" is nine characters long, so the new element lands directly behind the closing tag
  // as its sibling. The first match lies in an item of the registered events, which gives the path
  // expected below.
  grown.insert(at + 9, "<colour>1</colour>");
  EXPECT_EQ(resultsDeclarations().undeclaredElements(grown),
            std::vector<std::string>{"eventList/registredEvents/item/colour"});

  std::smatch time;
  ASSERT_TRUE(std::regex_search(text, time, std::regex("<Value [^>]*>\\s*<time>([^<]*)</time>")));
  std::string early = text;
  // Group 1 covers just the number between the time tags. Its offsets were found in `text` and fit
  // `early` because that is still an identical copy when they are used.
  early.replace(static_cast<std::size_t>(time.position(1)), static_cast<std::size_t>(time.length(1)), "-1");
  writeFile(path("early.xml"), early);
  Results refused;
  // Written as try and catch because the message matters as well as the exception: it has to name
  // the line, the element and the rule, and the final `$` allows nothing after them.
  try {
    refused.load(path("early.xml").c_str());
    ADD_FAILURE() << "a value's negative time was read";
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(std::regex_search(error.what(), std::regex("line \\d+: the value's time \\(time\\) of observed value "
                                                           "\\d+ is -1, which is negative: a time is zero or more$")))
        << error.what();
  }
}

TEST(ResultsArchiveFile, NothingObservedIsWrittenWithCountZeroAndReadBack) {
  QTemporaryDir folder;
  const std::string path = folder.filePath("empty.xml").toStdString();
  // The description and the list are declared before the results that point to them, so they are
  // destroyed after them.
  TesDescription description;
  EventList list;
  Results results(&description, &list);
  ASSERT_TRUE(results.save(path.c_str()));
  const std::string text = readFile(path);
  // An empty container still writes its count and its bucket count, so the reader finds the same
  // elements as in a filled one.
  EXPECT_TRUE(std::regex_search(text, std::regex("<observedResults [^>]*>\\s*<count>0</count>\\s*<bucket_count>")));
  Results loaded;
  ASSERT_TRUE(loaded.load(path.c_str()));
  EXPECT_TRUE(loaded.getObservedResults().empty());
  ASSERT_NE(loaded.getDescription(), nullptr);
  // 6 is what an untouched description holds, so the defaults come back along with the empty
  // results.
  EXPECT_EQ(loaded.getDescription()->maxComplexSize, 6);
  ASSERT_NE(loaded.getEventList(), nullptr);
  EXPECT_TRUE(loaded.getEventList()->getScheduledEvents().empty());
}

TEST(ResultsArchiveFile, AFileThatCannotBeOpenedGivesFalseQuietly) {
  QTemporaryDir folder;
  Results results;
  // The value is stored under a null event. It serves as a marker that the failed load must leave
  // in place.
  results.add(nullptr, new VectorValue(1.0));
  testing::internal::CaptureStdout();
  // The folder "missing" is not created, so the file cannot be opened for writing. Standard output
  // is captured around this save alone, and the load below is judged by its return value.
  EXPECT_FALSE(results.save(folder.filePath("missing/results.xml").toStdString().c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(results.load(folder.filePath("missing.xml").toStdString().c_str()));
  EXPECT_EQ(results.getObservedResults().size(), 1u);
}

// Damage that the text check catches and damage that only the reading can
// see: each is refused with an exception, and the results stay as they were.
TEST_F(ResultsArchive, DamagedArchivesAreRefusedAndChangeNothing) {
  ASSERT_TRUE(results().save(path("results.xml").c_str()));
  const std::string text = readFile(path("results.xml"));
  std::smatch grid;
  ASSERT_TRUE(std::regex_search(text, grid, std::regex("<observable class_id=\"(\\d+)\"")));
  // Taken from the saved text because class ids depend on the order in which classes are first
  // written. The case for the plain class uses the id just before this one.
  const std::string gridId = grid[1];
  // Replaces the first occurrence only. A pattern that is not found fails the test here, since the
  // undamaged text would say nothing about refusal.
  const auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string damaged = text;
    const auto at = damaged.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) damaged.replace(at, from.size(), to);
    return damaged;
  };
  // The cases go from broken structure, such as a renamed root or a text cut in half, to
  // well-formed archives whose class ids or numbers contradict each other. The case of equal
  // priorities changes every 4 written in full to a 3, which gives the state event the priority of
  // the point event.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"another root", replaced("SimulationResults", "SimulationResultz")},
      {"a value of an event class", replaced("<second class_id=\"1\"", "<second class_id=\"5\"")},
      {"a grid observable of the plain class",
       replaced("<observable class_id=\"" + gridId + "\"",
                "<observable class_id=\"" + std::to_string(std::stoi(gridId) - 1) + "\"")},
      {"an observation of a value", replaced("<first class_id_reference=\"4\"", "<first class_id_reference=\"1\"")},
      {"two events of one priority", std::regex_replace(text, std::regex("4\\.00000000000000000e\\+00"),
                                                        "3.00000000000000000e+00")},
      {"a time that is no number", replaced("<time>1.50000000000000000e+00</time>", "<time>nan</time>")},
      {"the description of another class",
       replaced("<tesDescription class_id=\"11\"", "<tesDescription class_id=\"40\"")},
      {"a cut text", text.substr(0, text.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("damaged.xml"), c.text);
    // A fresh object for each case, holding one value at time 9, shows whether a refused load has
    // touched anything. Afterwards the value must still be alone and the description still null,
    // so nothing read before the damage was found may be adopted.
    Results kept;
    kept.add(nullptr, new VectorValue(9.0));
    EXPECT_THROW(kept.load(path("damaged.xml").c_str()), std::runtime_error);
    // Asserted, not just expected, because the next line dereferences begin().
    ASSERT_EQ(kept.getObservedResults().size(), 1u);
    EXPECT_EQ(kept.getObservedResults().begin()->second->getTime(), 9.0);
    EXPECT_EQ(kept.getDescription(), nullptr);
  }
}

TEST_F(ResultsArchive, RandomlyDamagedArchivesAreRefusedOrReadWhole) {
  ASSERT_TRUE(results().save(path("results.xml").c_str()));
  const std::string text = readFile(path("results.xml"));
  // Both numbers can be set through the environment for longer or different runs. With the same
  // seed and the same text, a failing sequence can be repeated.
  const int rounds = tes::test::environmentNumber("TES_RESULTS_FUZZ_ITERATIONS", 200);
  const int seed = tes::test::environmentNumber("TES_RESULTS_FUZZ_SEED", 27);
  tes::test::XmlArchiveMutator mutator(static_cast<unsigned>(seed));
  int read = 0;
  for (int round = 0; round < rounds; ++round) {
    // Each round damages the intact text afresh, so damage does not pile up from round to round.
    writeFile(path("damaged.xml"), mutator.mutate(text));
    Results results;
    try {
      // Reading successfully is allowed, since a mutation may leave a valid archive. A
      // std::runtime_error is the accepted form of refusal; an exception of another type escapes
      // the handler and fails the test.
      if (results.load(path("damaged.xml").c_str())) ++read;
    } catch (const std::runtime_error&) {
    }
  }
  // At least one round must be refused, which shows that the mutations do reach the checks: of 200
  // rounds, up to 199 may be read. The number of rounds must therefore be at least 1, as 0 is not
  // less than 0.
  EXPECT_LT(read, rounds);
}

}  // namespace
}  // namespace Tessura
