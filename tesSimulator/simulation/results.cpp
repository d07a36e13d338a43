#include "tesSimulator/simulation/results.h"

#include "tesSimulator/simulation/results_archive.h"
#include "tesSimulator/simulation/results_file_structure.h"
#include "tesSimulator/simulation/results_xml_archive.h"

#include "common/checked_xml_archive.h"

#include <boost/archive/archive_exception.hpp>

#include <cmath>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Tessura {

Results::~Results() { release(); }

void Results::release() {
  for (auto& entry : observedResults) delete entry.second;
  observedResults.clear();
  for (auto it = loadedObjects.rbegin(); it != loadedObjects.rend(); ++it) (*it)();
  loadedObjects.clear();
}

void Results::add(ObservationEvent* event, Value* value) { observedResults.emplace(event, value); }

bool Results::save(const char* fileName) const {
  const std::string path = fileName ? fileName : "";
  std::string text;
  try {
    std::ostringstream stream;
    {
      ResultsXmlOArchive archive(stream);
      archive << boost::serialization::make_nvp("SimulationResults", *this);
    }
    text = stream.str();
  } catch (const std::exception& error) {
    std::cout << error.what() << std::flush;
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
    if (!finite(event->getPeriod()) || !finite(event->getPriority())) {
      return "an event has a period or priority that is not a finite number";
    }
  }
  for (const auto* schedule : {&list->getScheduledEvents(), &list->getOccuredEvents()}) {
    for (const auto& [when, event] : *schedule) {
      if (!finite(when.getTime()) || !finite(when.getPriority()) || !finite(event->getPeriod()) ||
          !finite(event->getPriority())) {
        return "the event list has a time, period or priority that is not a finite number";
      }
    }
  }
  return std::string();
}

}  // namespace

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
      archive.get_helper<archiving::LoadContextLink>(&archiving::loadContextKey).context = &context;
      archive >> boost::serialization::make_nvp("SimulationResults", loaded);
      archive.readTrailer();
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
    if (made.freedWithItsOwner || ownedElsewhere.count(made.identity) != 0) continue;
    frees.push_back(made.free);
  }
  context.made.clear();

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
