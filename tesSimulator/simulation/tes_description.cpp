// The simulation description and its ".sdc" file.
#include "tesSimulator/simulation/tes_description.h"

#include "tesSimulator/simulation/description_archive.h"
#include "tesSimulator/simulation/description_declarations.h"
#include "tesSimulator/simulation/description_file_structure.h"

#include "common/c_numbers.h"
#include "common/checked_xml_archive.h"
#include "common/diagnostics.h"
#include "common/number_range.h"

#include <boost/archive/archive_exception.hpp>

#include <QString>

#include <cmath>
#include <set>

namespace Tessura {

bool InitialBiochemistry::operator==(const InitialBiochemistry& other) const {
  return Complex == other.Complex && CellId == other.CellId && RegionId == other.RegionId &&
         Organelle == other.Organelle && pore == other.pore && import == other.import;
}

TesDescription::TesDescription() : ParameterMap(11) {}

TesDescription::~TesDescription() = default;

void TesDescription::deleteUntakenProtocol() {
  std::set<Event*> events;
  for (const auto& entry : Protocol) events.insert(entry.second);
  Protocol.clear();
  for (Event* event : events) delete event;
}

bool TesDescription::addInitialCondition(const InitialBiochemistry& entry) {
  for (InitialBiochemistry& existing : InitialConditions) {
    if (existing == entry) {
      existing = entry;
      return false;
    }
  }
  InitialConditions.push_back(entry);
  return true;
}

namespace {

// A number of a file as a message shows it: "1e-300", "0.0001", "2147483647".
std::string numberText(double value) { return tes::cFormat("%.10g", value); }

// A value of a description made in memory, held to its file's declaration
// and named in the words the file's loader uses: "the largest complex size
// (maxComplexSize) is 0, which is below 1: the largest complex size is 1 or
// more"; `entry` names the list entry it belongs to ("initial condition 0
// (A)"). Empty when the declaration takes the value.
std::string outsideDeclaration(const std::string& path, double value, const std::string& entry = std::string()) {
  const tes::DeclaredValue& declared = declaredDescriptionValue(path);
  const QString refusal = declared.kind == tes::DeclaredValue::Kind::Code
                              ? declared.refusal(QString::number(static_cast<long long>(value)))
                              : declared.range.refusal(value);
  if (refusal.isEmpty()) return std::string();
  const std::string element = path.substr(path.rfind('/') + 1);
  return declared.meaning.toStdString() + " (" + element + ")" + (entry.empty() ? std::string() : " of " + entry) +
         " is " + numberText(value) + ", which " + refusal.toStdString();
}

// "initial condition 2 (L)", as the loader names an entry of the list.
std::string conditionEntry(std::size_t index, const InitialBiochemistry& entry) {
  const std::string place = "initial condition " + std::to_string(index);
  return entry.Complex.empty() ? place : place + " (" + entry.Complex + ")";
}

// The first refusal of a list; empty when there is none.
std::string firstRefusal(std::initializer_list<std::string> refusals) {
  for (const std::string& refusal : refusals) {
    if (!refusal.empty()) return refusal;
  }
  return std::string();
}

}  // namespace

std::string TesDescription::findUnrunnableContent() const {
  const std::string size = outsideDeclaration("maxComplexSize", maxComplexSize);
  if (!size.empty()) return size;
  // The bounds are written so that a number that is not finite breaks them too.
  for (std::size_t n = 0; n < InitialConditions.size(); ++n) {
    const InitialBiochemistry& entry = InitialConditions[n];
    const std::string refused =
        firstRefusal({outsideDeclaration("InitialConditions/item/Concentration", entry.Concentration,
                                         conditionEntry(n, entry)),
                      outsideDeclaration("InitialConditions/item/Organelle", entry.Organelle, conditionEntry(n, entry))});
    if (!refused.empty()) return refused;
    if (entry.pore && !(std::fabs(entry.Concentration) <= kLargestPoreAmount)) {
      return "initial condition " + std::to_string(n) + " (a pore of " + entry.Complex + ") has " +
             numberText(entry.Concentration) + " molecules, more than the " + numberText(kLargestPoreAmount) +
             " a pore count holds";
    }
  }
  const std::string smallestPeriod = " s, below the smallest period of " + numberText(kSmallestPeriod) +
                                     " s (no event may fire more than " + std::to_string(kMostEventsPerPass) +
                                     " times in a pass of " + numberText(kPassSeconds) + " s)";
  std::size_t factorIndex = 0;
  for (const auto& [name, factor] : ParameterMap) {
    const std::string refused = outsideDeclaration("ParameterMap/item/second", factor,
                                                   "rate factor entry " + std::to_string(factorIndex++) + " (" + name + ")");
    if (!refused.empty()) return refused;
  }
  const PottsParameters& potts = ThePottsParameters;
  const std::string pottsRefused =
      firstRefusal({outsideDeclaration("ThePottsParameters/areaConservation", potts.areaConservation),
                    outsideDeclaration("ThePottsParameters/volumeConservation", potts.volumeConservation),
                    outsideDeclaration("ThePottsParameters/coherence", potts.coherence),
                    outsideDeclaration("ThePottsParameters/surfaceFraction", potts.surfaceFraction),
                    outsideDeclaration("ThePottsParameters/theRedistributionType", potts.theRedistributionType),
                    outsideDeclaration("ThePottsParameters/morphologyStepSize", potts.morphologyStepSize)});
  if (!pottsRefused.empty()) return pottsRefused;
  if (potts.doPottsUpdate && !(potts.morphologyStepSize >= kSmallestPeriod)) {
    return "the Potts event's period (morphologyStepSize) is " + numberText(potts.morphologyStepSize) + smallestPeriod;
  }
  std::size_t eventIndex = 0;
  for (const auto& [when, event] : Protocol) {
    const std::string place = "protocol event " + std::to_string(eventIndex++);
    const std::string early = outsideDeclaration("Protocol/item/first/time", when.getTime(), place);
    if (!early.empty()) return early;
    if (const auto* setter = dynamic_cast<const SetConstantConcentrationEvent*>(event)) {
      const std::string below = outsideDeclaration("Protocol/item/second/concentration", setter->getConcentration(), place);
      if (!below.empty()) return below;
    }
    if (event != nullptr && event->isPeriodic() && !(event->getPeriod() >= kSmallestPeriod)) {
      return "the protocol's " + event->className() + " at " + numberText(when.getTime()) + " s repeats every " +
             numberText(event->getPeriod()) + smallestPeriod;
    }
  }
  return std::string();
}

std::string TesDescription::findInvalidContent() const {
  const auto finite = [](double value) { return std::isfinite(value); };
  for (std::size_t n = 0; n < InitialConditions.size(); ++n) {
    if (!finite(InitialConditions[n].Concentration)) {
      return "initial condition " + std::to_string(n) + " has a concentration that is not a finite number";
    }
  }
  for (const auto& entry : ParameterMap) {
    if (!finite(entry.second)) return "the rate factor of \"" + entry.first + "\" is not a finite number";
  }
  const PottsParameters& potts = ThePottsParameters;
  if (!finite(potts.areaConservation) || !finite(potts.volumeConservation) || !finite(potts.coherence) ||
      !finite(potts.direction) || !finite(potts.morphologyStepSize) || !finite(potts.surfaceFraction)) {
    return "a Potts parameter is not a finite number";
  }
  for (const BindingTerm& term : potts.BindingTerms) {
    if (!finite(term.strength)) return "a binding strength is not a finite number";
  }
  for (const PottsTerm* term : potts.pottsterms) {
    if (term == nullptr) return "the Potts terms hold an empty entry";
    if (!finite(term->potts_scale)) return "a Potts term's scale is not a finite number";
  }
  for (const auto& [when, event] : Protocol) {
    if (event == nullptr) return "the protocol holds an empty event";
    // Times and priorities order the schedule; a number without order breaks it.
    if (!finite(when.getTime()) || !finite(when.getPriority()) || !finite(event->getPeriod()) ||
        !finite(event->getPriority())) {
      return "a protocol event has a time, period or priority that is not a finite number";
    }
    if (event->isObservation() && static_cast<const ObservationEvent*>(event)->getObservable() == nullptr) {
      return "a protocol observation has no observable";
    }
    if (!archiving::isProtocolEventClass(*event)) {
      return "the protocol holds an event of a kind the file cannot hold (" + event->className() + ")";
    }
    if (const auto* setter = dynamic_cast<const SetConstantConcentrationEvent*>(event)) {
      if (!finite(setter->getConcentration())) return "a protocol event has a concentration that is not a finite number";
    }
  }
  return findUnrunnableContent();
}

namespace {

// The archived fields, copied so that a file of an older version, which
// lacks some of them, leaves those as they were.
void copyArchivedFields(const TesDescription& from, TesDescription& to) {
  to.ModelName = from.ModelName;
  to.GeometryName = from.GeometryName;
  to.InitialConditions = from.InitialConditions;
  to.ThePottsParameters = from.ThePottsParameters;
  to.maxComplexSize = from.maxComplexSize;
  to.ParameterMap = from.ParameterMap;
  // A copy may pick fewer buckets; the bucket count is written to the file.
  to.ParameterMap.rehash(from.ParameterMap.bucket_count());
  to.Protocol = from.Protocol;
  to.simulationRunId = from.simulationRunId;
}

}  // namespace

bool TesDescription::save(const char* fileName, std::string* failure) const {
  const std::string path = fileName ? fileName : "";
  // A protocol event of a kind the file cannot hold fails half-way through
  // the text; the file is written only once the text is complete.
  const std::string problem =
      tes::saveXmlArchiveFile(path, "TesDescription", *this, findInvalidContent(),
                              tes::ArchiveFileEnd::AsTheLibraryWrites);
  if (failure != nullptr) *failure = problem;
  if (!problem.empty()) {
    TES_ERROR_AT(QString::fromStdString(problem));
    return false;
  }
  return true;
}

bool TesDescription::load(const char* fileName) {
  const std::string path = fileName ? fileName : "";
  filePath = path;
  std::string content;
  const std::string unreadable = tes::readWholeFile(path, content);
  if (!unreadable.empty()) {
    TES_ERROR_AT(QString::fromStdString(unreadable));
    loadRefusal = unreadable;
    return false;
  }
  // Read into a scratch description and take it over only when the whole
  // file was read and checked: a damaged file never leaves half a description.
  TesDescription loaded;
  copyArchivedFields(*this, loaded);
  archiving::LoadContext context;
  context.observableFormsKnown = true;
  // The library reads malformed text outside its buffers, so it only ever
  // sees text that has passed this check.
  std::string problem =
      findDescriptionFileStructureProblem(content, tes::newestXmlArchiveVersion(), &context.observableIsGridForm);
  if (problem.empty()) {
    try {
      tes::readCheckedXmlArchive(content, "TesDescription", loaded, [&context](tes::CheckedXmlIArchive& archive) {
        archive.get_helper<archiving::LoadContextLink>(&archiving::loadContextKey).context = &context;
      });
      problem = loaded.findInvalidContent();
    } catch (const boost::archive::archive_exception& error) {
      // The library's own words say little about where the file went wrong.
      problem = std::string("the file is damaged or is not a simulation description (") + error.what() + ")";
    } catch (const std::exception& error) {
      problem = error.what();
    }
  }
  if (!problem.empty()) {
    context.freeMade(false);
    TES_ERROR_AT(QString::fromStdString("cannot load \"" + path + "\": " + problem));
    loadRefusal = problem;
    return false;
  }
  loadRefusal.clear();
  for (PottsTerm* term : context.madeTerms) loadedPottsTerms.emplace_back(term);
  context.madeTerms.clear();
  context.freeMade(true);
  copyArchivedFields(loaded, *this);
  return true;
}

}  // namespace Tessura
