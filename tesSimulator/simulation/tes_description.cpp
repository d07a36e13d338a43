// The simulation description and its ".sdc" file.
#include "tesSimulator/simulation/tes_description.h"

#include "tesSimulator/simulation/description_archive.h"

#include "common/diagnostics.h"

#include <boost/archive/archive_exception.hpp>

#include <QString>

#include <cmath>
#include <fstream>
#include <sstream>

namespace Tessura {

bool InitialBiochemistry::operator==(const InitialBiochemistry& other) const {
  return Complex == other.Complex && CellId == other.CellId && RegionId == other.RegionId &&
         Organelle == other.Organelle && pore == other.pore && import == other.import;
}

TesDescription::TesDescription() : ParameterMap(11) {}

TesDescription::~TesDescription() = default;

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

std::string TesDescription::findInvalidContent() const {
  const auto finite = [](double value) { return std::isfinite(value); };
  // The network generator keeps one class per complex size.
  if (maxComplexSize < 1) return "the largest complex size is below 1";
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
  return std::string();
}

namespace {

using archiving::FileError;

// The library indexes its class table with the class id of every pointer it
// reads; an id below -1 (the empty pointer) would read outside the table.
class CheckedXmlIArchive : public boost::archive::xml_iarchive {
 public:
  explicit CheckedXmlIArchive(std::istream& in) : boost::archive::xml_iarchive(in) {}

 private:
  void vload(boost::archive::class_id_type& id) override {
    static_cast<boost::archive::xml_iarchive&>(*this) >> id;
    if (static_cast<int>(id) < -1) throw FileError("a class id is out of range");
  }
};

// The library checks neither the name of the outermost element nor its end
// tag, so some other archive would be read as a description.
std::string findWrongRoot(const std::string& text) {
  const std::string whitespace = " \t\r\n";
  const auto archiveStart = text.find("<boost_serialization");
  const auto archiveEnd = text.rfind("</boost_serialization>");
  if (archiveStart == std::string::npos || archiveEnd == std::string::npos) return std::string();  // left to the library
  const auto rootStart = text.find_first_not_of(whitespace, text.find('>', archiveStart) + 1);
  const std::string startTag = "<TesDescription";
  const bool startOk = rootStart != std::string::npos && text.compare(rootStart, startTag.size(), startTag) == 0 &&
                       rootStart + startTag.size() < text.size() &&
                       std::string(" \t\r\n>").find(text[rootStart + startTag.size()]) != std::string::npos;
  const std::string endTag = "</TesDescription>";
  const auto rootEnd = text.find_last_not_of(whitespace, archiveEnd - 1);
  const bool endOk = rootEnd != std::string::npos && rootEnd + 1 >= endTag.size() &&
                     text.compare(rootEnd + 1 - endTag.size(), endTag.size(), endTag) == 0;
  return startOk && endOk ? std::string() : "the file does not hold a simulation description";
}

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

bool TesDescription::save(const char* fileName) const {
  const std::string path = fileName ? fileName : "";
  const std::string problem = findInvalidContent();
  if (!problem.empty()) {
    TES_ERROR_AT(QString::fromStdString("cannot save \"" + path + "\": " + problem));
    return false;
  }
  // Written in memory first: a failure half-way (a protocol event of a kind
  // the file cannot hold) leaves an existing file as it was.
  std::ostringstream stream;
  try {
    boost::archive::xml_oarchive archive(stream);
    archive << boost::serialization::make_nvp("TesDescription", *this);
  } catch (const std::exception& error) {
    TES_ERROR_AT(QString::fromStdString("cannot save \"" + path + "\": " + error.what()));
    return false;
  }
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (!file.is_open()) {
    TES_ERROR_AT(QString::fromStdString("cannot open \"" + path + "\" for writing"));
    return false;
  }
  file << stream.str();
  file.close();
  if (file.fail()) {
    TES_ERROR_AT(QString::fromStdString("cannot write \"" + path + "\""));
    return false;
  }
  return true;
}

bool TesDescription::load(const char* fileName) {
  const std::string path = fileName ? fileName : "";
  filePath = path;
  std::ifstream file(path);
  if (!file.is_open()) {
    TES_ERROR_AT(QString::fromStdString("cannot open \"" + path + "\""));
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    TES_ERROR_AT(QString::fromStdString("cannot read \"" + path + "\""));
    return false;
  }
  // Read into a scratch description and take it over only when the whole
  // file was read and checked: a damaged file never leaves half a description.
  TesDescription loaded;
  copyArchivedFields(*this, loaded);
  archiving::LoadContext context;
  std::string problem = findWrongRoot(content.str());
  if (problem.empty()) {
    try {
      std::istringstream text(content.str());
      CheckedXmlIArchive archive(text);
      // The reader takes any archive version; a newer one may lay the file
      // out in ways this program cannot know.
      if (archive.get_library_version() > boost::archive::BOOST_ARCHIVE_VERSION()) {
        throw FileError("the archive version " + std::to_string(archive.get_library_version()) +
                        " is newer than this program reads");
      }
      archive.get_helper<archiving::LoadContextLink>(&archiving::loadContextKey).context = &context;
      archive >> boost::serialization::make_nvp("TesDescription", loaded);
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
    return false;
  }
  for (PottsTerm* term : context.madeTerms) loadedPottsTerms.emplace_back(term);
  context.madeTerms.clear();
  context.freeMade(true);
  copyArchivedFields(loaded, *this);
  return true;
}

}  // namespace Tessura
