/*
 * Stores the values observed during a run within a memory budget and moves them to and from an XML
 * archive. Each added value is either dropped at once or stored; when the estimate exceeds the
 * budget, every second stored value of the events goes and their sampling interval doubles. Saving
 * builds the whole text before the file is touched. Loading fills a separate object and replaces
 * the present contents after all checks have passed, so a failed load leaves them as they were.
 */
#include "tesSimulator/simulation/results.h"

#include "common/c_numbers.h"
#include "common/environment_table.h"
#include "common/diagnostics.h"

#include "tesSimulator/simulation/results_archive.h"
#include "tesSimulator/simulation/results_file_structure.h"
#include "tesSimulator/simulation/results_xml_archive.h"

#include "tesSimulator/simulation/value.h"

#include "common/checked_xml_archive.h"
#include "geometry/grid_memory.h"

#include <boost/archive/archive_exception.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Tessura {

Results::~Results() { release(); }

void Results::release() {
  for (auto& entry : observedResults) delete entry.second;
  observedResults.clear();
  storedBytes = 0;
  thinning.clear();
  // Loaded objects are freed in reverse of the order in which they were recorded. Observed values
  // are not among them; load leaves those out because the loop above deletes them.
  for (auto it = loadedObjects.rbegin(); it != loadedObjects.rend(); ++it) (*it)();
  loadedObjects.clear();
}

double Results::defaultMemoryBudget() {
  // Runwright refuses to start while the setting holds anything but a
  // positive number (common/environment_table.h).
  if (const std::optional<double> megabytes = tes::environmentNumber("TES_RESULTS_LIMIT_MB")) return *megabytes * 1e6;
  return tes::memoryBoundBytes() / 4.0;
}

// An estimate, not a measurement. It is added when a value is stored and subtracted when it is
// thinned out, so a stored value must not change in between or the sum drifts. A vector of 10
// numbers with 10 names of 5 characters adds 80 + 530 bytes to the fixed part.
double Results::approximateBytes(const Value& value) {
  // Per number, per name (text and its string) and per container node.
  constexpr double kNumber = 8, kName = 48, kNode = 48;
  double bytes = sizeof(Value) + kNode;
  if (const auto* point = dynamic_cast<const PointValue*>(&value)) {
    const auto data = [&](const auto& abundance) {
      double total = kNode;
      for (const auto& entry : abundance.Abundance) total += kNumber + kName + kNode + static_cast<double>(entry.first.size());
      return total;
    };
    for (const auto* volume : {&point->VolumeMoleculeConcentrations, &point->VolumeComplexConcentrations,
                               &point->VolumeComplexWithMoleculeConcentrations, &point->VolumePatternConcentrations})
      bytes += data(*volume);
    for (const auto* surface : {&point->SurfaceMoleculeConcentrations, &point->SurfaceComplexConcentrations,
                                &point->SurfaceComplexWithMoleculeConcentrations, &point->SurfacePatternConcentrations})
      for (const AreaAbundanceData& element : *surface) bytes += kNode + data(element);
  } else if (const auto* vector = dynamic_cast<const VectorValue*>(&value)) {
    bytes += kNumber * static_cast<double>(vector->data.size());
    for (const std::string& name : vector->annotation) bytes += kName + static_cast<double>(name.size());
  } else if (const auto* matrix = dynamic_cast<const MatrixValue*>(&value)) {
    for (const MatrixValue::Column& column : matrix->data)
      bytes += sizeof(MatrixValue::Column) + 2 * kNumber * static_cast<double>(column.size());
    for (const std::string& name : matrix->annotation) bytes += kName + static_cast<double>(name.size());
  }
  return bytes;
}

long long Results::getKeptEvery(const ObservationEvent* event) const {
  // Uses find so that asking about an event that has no entry does not create one.
  const auto found = thinning.find(event);
  return found == thinning.end() ? 1 : found->second.keptEvery;
}

// Takes ownership of the value, which may be deleted before this returns, either by the interval
// test or by thinning; the caller must not use it afterwards.
void Results::add(ObservationEvent* event, Value* value) {
  Thinning& kept = thinning[event];
  // Dropped occurrences count too. With an interval of 4, occurrences 0, 4 and 8 are stored.
  const long long occurrence = kept.seen++;
  if (occurrence % kept.keptEvery != 0) {
    delete value;
    return;
  }
  storedBytes += approximateBytes(*value);
  observedResults.emplace(event, value);
  // One round may not free enough, so it repeats. It ends when no event has two values left, even
  // if the budget is still exceeded.
  while (storedBytes > memoryBudget && thinOnce()) {
  }
}

bool Results::thinOnce() {
  bool thinned = false;
  for (auto& [event, kept] : thinning) {
    // The stored values of the event are its occurrences 0, k, 2k, ... in
    // time order; those at odd positions go.
    auto range = observedResults.equal_range(const_cast<ObservationEvent*>(event));
    std::vector<Value*> values;
    for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
    // An event with a single value keeps both it and its interval, so at least its first
    // observation survives.
    if (values.size() < 2) continue;
    std::sort(values.begin(), values.end(), [](const Value* a, const Value* b) { return a->getTime() < b->getTime(); });
    std::set<const Value*> dropped;
    // Occurrences 0 to 4 at interval 1 lose 1 and 3. The interval becomes 2, so 5 is dropped on
    // arrival and 6 is stored, which continues the even spacing.
    for (std::size_t n = 1; n < values.size(); n += 2) dropped.insert(values[n]);
    for (auto it = range.first; it != range.second;) {
      if (dropped.count(it->second) == 0) {
        ++it;
        continue;
      }
      // The size must be taken before the value is deleted. erase returns the next entry, which
      // keeps the loop valid.
      storedBytes -= approximateBytes(*it->second);
      delete it->second;
      it = observedResults.erase(it);
    }
    kept.keptEvery *= 2;
    thinned = true;
  }
  return thinned;
}

bool Results::save(const char* fileName) const {
  const std::string path = fileName ? fileName : "";
  std::string text;
  try {
    std::ostringstream stream;
    {
      // The inner block ends the archive's life before the text is taken, because an XML archive
      // writes its closing tag when it is destroyed.
      ResultsXmlOArchive archive(stream);
      archive << boost::serialization::make_nvp("SimulationResults", *this);
    }
    text = stream.str();
  } catch (const std::exception& error) {
    tes::diag::warningLine(QStringLiteral("the results cannot be written: %1").arg(QString::fromLocal8Bit(error.what())));
    return false;
  }
  // A folder that does not exist, or a file that cannot be written, only
  // gives false.
  return tes::writeWholeFile(path, text).empty();
}

namespace {

bool finite(double value) { return std::isfinite(value); }

// What a results archive read completely may still hold that no run can use.
std::string findInvalidContent(const TesDescription* description, const EventList* list) {
  if (description != nullptr) {
    const std::string problem = description->findInvalidContent();
    if (!problem.empty()) return "the description: " + problem;
  }
  if (list == nullptr) return std::string();
  for (const Event* event : list->getRegistredEvents()) {
    // NaN and infinity both fail this test. A NaN compares false with everything, so it would
    // break the ordering of the set and the schedule.
    if (!finite(event->getPeriod()) || !finite(event->getPriority())) {
      return "an event has a period or priority that is not a finite number";
    }
  }
  for (const auto* schedule : {&list->getScheduledEvents(), &list->getOccuredEvents()}) {
    for (const auto& [when, event] : *schedule) {
      // Scheduled events need not be registered, so their own period and priority are tested here
      // again.
      if (!finite(when.getTime()) || !finite(when.getPriority()) || !finite(event->getPeriod()) ||
          !finite(event->getPriority())) {
        return "the event list has a time, period or priority that is not a finite number";
      }
    }
  }
  return std::string();
}

}  // namespace

// Returns false when the file cannot be read, but throws when it was read and its content is
// unusable.
bool Results::load(const char* fileName) {
  const std::string path = fileName ? fileName : "";
  std::string content;
  if (!tes::readWholeFile(path, content).empty()) return false;

  archiving::LoadContext context;
  context.eventsMayRepeat = true;
  context.observableFormsKnown = true;
  // The library reads malformed text outside its buffers: it only ever sees
  // text that has passed this check.
  std::string problem = findResultsFileStructureProblem(content, tes::newestXmlArchiveVersion(),
                                                        &context.observableIsGridForm);
  Results loaded;
  if (problem.empty()) {
    try {
      std::istringstream stream(content);
      ResultsXmlIArchive archive(stream);
      // Must come before the read below: the loading code finds the context through this helper,
      // including the observable forms that the structure check recorded.
      archive.get_helper<archiving::LoadContextLink>(&archiving::loadContextKey).context = &context;
      archive >> boost::serialization::make_nvp("SimulationResults", loaded);
      archive.readTrailer();
      // Runs inside the try block, so an exception from the check is reported like any other load
      // problem.
      problem = findInvalidContent(loaded.tesDescription, loaded.eventList);
    } catch (const boost::archive::archive_exception& error) {
      problem = std::string("the file is damaged or is not a results archive (") + error.what() + ")";
    } catch (const std::exception& error) {
      problem = error.what();
    }
  }
  if (!problem.empty()) {
    // Everything the load made is freed through the context, once.
    loaded.observedResults.clear();
    loaded.tesDescription = nullptr;
    loaded.eventList = nullptr;
    context.freeMade(false);
    throw std::runtime_error("cannot load \"" + path + "\": " + problem);
  }

  // Who owns what was made: the event list its registered events, each event
  // its observable, the results the values; the results free the rest.
  std::set<const void*> ownedElsewhere;
  if (loaded.eventList != nullptr) {
    for (const Event* event : loaded.eventList->getRegistredEvents()) ownedElsewhere.insert(event);
  }
  for (const auto& entry : loaded.observedResults) ownedElsewhere.insert(entry.second);
  std::vector<std::function<void()>> frees;
  for (const auto& made : context.made) {
    // An object is left out when its owner frees it or when the event list or the results already
    // hold it; freeing it here too would delete it twice.
    if (made.freedWithItsOwner || ownedElsewhere.count(made.identity) != 0) continue;
    frees.push_back(made.free);
  }
  context.made.clear();

  // The old contents go after the new ones are complete. The swap then leaves loaded with an empty
  // list, so its destructor deletes no value that now belongs here.
  release();
  tesDescription = loaded.tesDescription;
  eventList = loaded.eventList;
  observedResults.swap(loaded.observedResults);
  loadedObjects = std::move(frees);
  loaded.tesDescription = nullptr;
  loaded.eventList = nullptr;
  return true;
}

}  // namespace Tessura
