// The run: passes from one screen update to the next, the screen-update
// interval, and the name and writing of the results archive.
#include "tesSimulator/simulation/simulation_driver.h"

#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/event_kinds.h"
#include "tesSimulator/simulation/event_list.h"
#include "tesSimulator/simulation/results.h"
#include "tesSimulator/simulation/run_stopped.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include "common/diagnostics.h"

#include <QDir>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <cmath>

namespace Tessura {

bool SimulationDriver::advance(double dt) {
  SpatialStructure& structure = *geometry->structure;
  // Assembling the terms of an unchanged grid walks every element and
  // finds nothing to do; the run knows when nothing changed.
  OdeSystem* ode = structure.odeSystem();
  const bool checked = ode != nullptr && recordCheck;
  // A state an event or the user set since the last check may be one the
  // records cannot take: no step goes on from it.
  if (checked && (gridChangedSinceStep || checkedChangeCount != ode->changeCount())) checkRecords(simulatedTime, false);
  if (ode != nullptr && !gridChangedSinceStep) ode->keepTermsOnce();
  if (ode != nullptr) ode->setStopRequest(&pauseRequest);
  if (!structure.step(dt, stepGroups.data(), static_cast<int>(stepGroups.size())) && ode != nullptr) {
    if (ode->stoppedOnRequest()) return false;
    // The run stays where it was: the step's time is not added. A value of
    // time skipped at rest before the step counts as found at its start.
    const auto foundAt = [&](double timeBeforeEnd) {
      return std::max(simulatedTime, simulatedTime + dt - timeBeforeEnd);
    };
    if (const auto& found = ode->valueNotFinite()) {
      const AmountNotFinite failure =
          amountNotFinite(*ode, found->variable, foundAt(found->timeBeforeEnd), simulatedTime);
      stopRun(failure);
      throw failure;
    }
    if (const auto& failed = ode->integrationFailure()) {
      const IntegrationFailed failure =
          integrationFailed(*ode, failed->partition, failed->status, foundAt(failed->timeBeforeEnd), simulatedTime);
      stopRun(failure);
      throw failure;
    }
  }
  if (checked) checkRecords(simulatedTime + dt, true);
  gridChangedSinceStep = false;
  simulatedTime += dt;
  return true;
}

void SimulationDriver::checkRecords(double time, bool stepped) {
  OdeSystem& ode = *geometry->structure->odeSystem();
  if (const std::optional<std::string> why = recordCheck(time)) {
    // The step counts nowhere: the run stays at its state and time before it.
    if (stepped) ode.takeBackLastStep();
    const RecordRefused failure(*why, simulatedTime);
    stopRun(failure);
    throw failure;
  }
  checkedChangeCount = ode.changeCount();
}

void SimulationDriver::stopRun(const RunStopped& reason) {
  const OdeSystem* ode = geometry ? geometry->structure->odeSystem() : nullptr;
  stop.emplace(Stop{reason, ode != nullptr ? ode->changeCount() : 0});
}

bool SimulationDriver::isStopped() const {
  if (!stop) return false;
  const OdeSystem* ode = geometry ? geometry->structure->odeSystem() : nullptr;
  return ode == nullptr || ode->changeCount() == stop->changeCount;
}

bool SimulationDriver::runUntilUiEvent() {
  if (!geometry) return true;  // nothing to run without a grid
  if (isStopped()) throw stop->reason;
  stop.reset();
  if (uiEvent != nullptr) {
    while (!uiEvent->hasFired()) {
      const double dt = eventList->timeToNextEvent();
      // Only a screen update that lost its pending occurrence gets here;
      // waiting for it would never end.
      if (!std::isfinite(dt)) break;
      if (!advance(dt)) return false;
      eventList->fireNextEvent();
    }
    uiEvent->setFired(false);
    return true;
  }

  // The protocol replaced the screen update: a pass is one interval, and
  // every event due within it fires at its own time. The schedule counts from
  // the event fired last, which may lie before the current time.
  const double end = pausedPassEnd.value_or(simulatedTime + passInterval);
  pausedPassEnd.reset();
  const auto pausedBefore = [&] {
    pausedPassEnd = end;
    return false;
  };
  for (;;) {
    const auto current = eventList->getCurrent();
    if (current == eventList->getScheduledEvents().end()) break;
    const double next = current->first.getTime() + eventList->timeToNextEvent();
    if (!(next <= end)) break;
    if (!advance(std::max(0.0, next - simulatedTime))) return pausedBefore();
    eventList->fireNextEvent();
  }
  if (end > simulatedTime && !advance(end - simulatedTime)) return pausedBefore();
  simulatedTime = end;
  return true;
}

void SimulationDriver::setTimeStep(double timeStep) {
  if (!(timeStep > 0.0) || !std::isfinite(timeStep)) {
    TES_WARNING_AT(QStringLiteral("the screen-update interval must be above 0; it stays %1").arg(getTimeStep()));
    return;
  }
  if (uiEvent == nullptr) {
    passInterval = timeStep;
    pausedPassEnd.reset();
    return;
  }
  eventList->unscheduleEvent(uiEvent);
  uiEvent->setPeriod(timeStep);
  eventList->scheduleEvent(uiEvent, simulatedTime + timeStep);
}

double SimulationDriver::getTimeStep() const { return uiEvent != nullptr ? uiEvent->getPeriod() : passInterval; }

std::string SimulationDriver::resultsFileName(bool useRunId) const {
  if (useRunId) return "results_" + std::to_string(description ? description->simulationRunId : -1) + ".xml";
  return boost::uuids::to_string(boost::uuids::random_generator()());
}

bool SimulationDriver::saveResults(bool useRunId) {
  const std::string name = resultsFileName(useRunId);
  if (results && results->save(name.c_str())) return true;
  TES_ERROR_AT(QStringLiteral("the results could not be written to %1")
                   .arg(QDir::current().absoluteFilePath(QString::fromLocal8Bit(name.c_str()))));
  return false;
}

}  // namespace Tessura
