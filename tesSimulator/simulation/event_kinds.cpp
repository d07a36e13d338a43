/*
 * Carries out the work of each kind of event and of the schedule behind it. A derived fire does
 * its own work through the driver first and then calls Event::fire, which records the occurrence
 * and queues the next one if the event is periodic. All of this goes through the driver pointer,
 * so an event read from an archive needs setSimulation before it can fire. Two helpers at the end
 * resolve alias names and keep exported files inside the description's folder.
 */
#include "tesSimulator/simulation/event_kinds.h"

#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/observable.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/simulation/tes_description.h"

#include "common/diagnostics.h"
#include "modeldb/model/tes_model.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstring>

namespace Tessura {

void Event::fire(EventTime when) {
  EventList* list = simulation->getEventList();
  list->recordOccurrence(this, when);
  // The next time counts from this occurrence, not from a clock: with a period of 0.5, firing at
  // 2.0 schedules 2.5.
  if (periodic) list->scheduleEvent(this, when.getTime() + period);
}

InitEvent::InitEvent(SimulationDriver* simulation) : Event(simulation) { setPriority(kPriority); }

UiEvent::UiEvent(SimulationDriver* simulation) : Event(simulation) { setPriority(kPriority); }

void UiEvent::fire(EventTime when) {
  // Stays set until someone calls setFired(false); firing again does not clear it.
  fired = true;
  Event::fire(when);
}

PottsEvent::PottsEvent(SimulationDriver* simulation) : Event(simulation) {}

void PottsEvent::fire(EventTime when) {
  getSimulation()->stepCellShapes();
  Event::fire(when);
}

// The constructors and the destructor are defined here because the header only declares
// Observable, and the unique_ptr needs the full type to delete it.
ObservationEvent::ObservationEvent() = default;
ObservationEvent::ObservationEvent(std::unique_ptr<Observable> observable) : observable(std::move(observable)) {}
ObservationEvent::~ObservationEvent() = default;

void ObservationEvent::setSimulation(SimulationDriver* driver) {
  Event::setSimulation(driver);
  // An event built by the default constructor has no observable yet, hence the test.
  if (observable) observable->setSimulation(driver);
}

void ObservationEvent::fire(EventTime when) {
  getSimulation()->observe(*this);
  Event::fire(when);
}

SetConcentrationEvent::SetConcentrationEvent(SimulationDriver* simulation, const std::string& complexName)
    : Event(simulation), ComplexName(complexName) {}

// The name is stored beside the pointer because only the name can find the region again after
// reading. A null region leaves the name empty, which setSimulation binds to the space outside all
// cells, so it must run before such an event fires.
SetConstantConcentrationEvent::SetConstantConcentrationEvent(SimulationDriver* simulation,
                                                             const std::string& complexName, double concentration,
                                                             SpatialRegion* region, bool frozen)
    : SetConcentrationEvent(simulation, complexName),
      concentration(concentration),
      region(region),
      regionName(region ? SimulationDriver::regionName(*region) : std::string()),
      frozen(frozen) {}

void SetConstantConcentrationEvent::fire(EventTime when) {
  getSimulation()->setRegionConcentration(region, getComplexName(), concentration, frozen);
  Event::fire(when);
}

void SetConstantConcentrationEvent::setSimulation(SimulationDriver* driver) {
  Event::setSimulation(driver);
  // Without a region name the event works outside all cells; an event read
  // from a file knows its region only by name.
  if (regionName.empty()) {
    region = driver->findRegion("ExtraCellular");
  } else if (region == nullptr) {
    region = driver->findRegion(regionName);
  }
  // The model is dereferenced here, so the driver must already have one when events are bound to
  // it.
  setComplexName(aliasNameOfOrvixId(*driver->getModel(), getComplexName()));
}

void ObjExportEvent::fire(EventTime when) {
  const TesDescription* description = getSimulation()->getDescription();
  // The extension is added before the check, so the path is judged as it will be written. Without
  // a description the file goes to the current folder.
  const std::string path = protocolOutputPath(description ? description->filePath : std::string(), baseFileName + ".obj");
  if (path.empty()) {
    TES_ERROR_AT(QString::fromStdString("\"" + baseFileName +
                                        ".obj\" lies outside the folder of the simulation description; nothing is "
                                        "exported"));
  } else {
    getSimulation()->exportObj(path);
  }
  // Reached after a refused path too, so a periodic export stays scheduled and reports the problem
  // at each occurrence.
  Event::fire(when);
}

std::string aliasNameOfOrvixId(const TesModel& model, const std::string& complexName) {
  std::string result = complexName;
  ModelCpa** aliases = model.getCpaList_except(0, 3);
  for (ModelCpa** alias = aliases; *alias != nullptr; ++alias) {
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    if ((*alias)->orvixId != nullptr && complexName == (*alias)->orvixId) {
      if ((*alias)->name != nullptr) result = (*alias)->name;
      // Leaves the loop instead of returning, so that the array is still freed below. Only the
      // array is deleted, not the aliases it points to.
      break;
    }
  }
  delete[] aliases;
  return result;
}

std::string protocolOutputPath(const std::string& descriptionPath, const std::string& relativeName) {
  const QString name = QString::fromStdString(relativeName);
  // A leading backslash is tested separately because Qt does not take it for an absolute path on
  // every platform.
  if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\'))) return std::string();
  // A backslash separates folders in files written on other systems.
  for (const QString& part : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
    // Only a whole part counts: "..\a.obj" is refused, while "a..b.obj" passes.
    if (part == QLatin1String("..")) return std::string();
  }
  if (descriptionPath.empty()) return relativeName;
  const QFileInfo description(QString::fromStdString(descriptionPath));
  const QDir folder(description.isDir() ? description.absoluteFilePath() : description.absolutePath());
  // For the description "/data/run/a.sdc" and the name "out/cells.obj" this gives
  // "/data/run/out/cells.obj".
  return QDir::cleanPath(folder.filePath(name)).toStdString();
}

}  // namespace Tessura
