/*
 * Builds the exceptions that stop a run, each with a message for the user and the facts behind it
 * as fields. amountNotFinite and integrationFailed take plain indexes into the ODE system and turn
 * them into names of species, cells and membranes through the helpers above them. Indexes out of
 * range yield a vaguer text instead of an access outside the arrays, since these functions run
 * when something has already gone wrong.
 */
#include "tesSimulator/simulation/run_stopped.h"

#include "common/c_numbers.h"
#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"
#include "tesSimulator/tesRowmap/rowmap.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Tessura {

namespace {

// The cell region an element lies in; a layer element lies in that of
// either element of its interface. None outside the cells.
const SpatialRegion* cellOf(const VolumeElement* element) {
  if (element == nullptr) return nullptr;
  // The element's own cell takes precedence; the interface is consulted only without one, and then
  // side 1 wins over side 2.
  if (element->ownerCell != nullptr) return element->ownerCell;
  if (const VolumeInterface* face = element->layerInterface) {
    for (const VolumeElement* side : {face->side1Element, face->side2Element})
      if (side != nullptr && side->ownerCell != nullptr) return side->ownerCell;
  }
  return nullptr;
}

// The cell region a variable lies in (on its membrane, for a membrane
// variable); none outside the cells.
const SpatialRegion* cellOf(const OdeVariable& variable) {
  // A membrane variable is placed by the element on the inner side of its membrane, which is how
  // it gets the name of the enclosed cell.
  return cellOf(variable.membraneElement != nullptr ? variable.membraneElement->innerElement
                                                    : variable.volumeElement);
}

std::string cellName(const SpatialRegion& cell) { return "\"" + cell.name.toStdString() + "\""; }

std::string placeOf(const OdeVariable& variable) {
  const SpatialRegion* cell = cellOf(variable);
  if (cell == nullptr) return "outside the cells";
  const std::string name = "the cell " + cellName(*cell);
  return variable.membraneElement != nullptr ? "on the membrane of " + name : "in " + name;
}

// "the cell "A"", "the cells "A" and "B"", "the cells "A", "B" and "C"";
// more are counted.
std::string cellList(const std::vector<const SpatialRegion*>& cells) {
  // The list must not be empty; placeOfPartition handles that case before calling. With three
  // cells, k = 1 adds a comma and k = 2, the last, adds "and"; four cells become "4 cells".
  constexpr std::size_t kNamedAtMost = 3;
  if (cells.size() == 1) return "the cell " + cellName(*cells.front());
  if (cells.size() > kNamedAtMost) return std::to_string(cells.size()) + " cells";
  std::string list = "the cells ";
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) list += k + 1 == cells.size() ? " and " : ", ";
    list += cellName(*cells[k]);
  }
  return list;
}

// Where the variables of a partition lie: its cells, in the order of its
// variables, and the space outside them.
std::string placeOfPartition(const OdeSystem& system, int partition) {
  std::vector<const SpatialRegion*> cells;
  bool outside = false;
  if (partition >= 0 && partition < system.partitionCount()) {
    for (int global : system.partitions[static_cast<std::size_t>(partition)]->globalOfLocal) {
      // A local variable without a valid global index has no place to report and is skipped.
      if (global < 0 || static_cast<std::size_t>(global) >= system.variables.size()) continue;
      const SpatialRegion* cell = cellOf(system.variables[static_cast<std::size_t>(global)]);
      // Each cell is listed once, where it is first met, however many variables lie in it.
      if (cell == nullptr)
        outside = true;
      else if (std::find(cells.begin(), cells.end(), cell) == cells.end())
        cells.push_back(cell);
    }
  }
  // With neither a cell nor an outside variable found, as for a partition index out of range, the
  // number of the partition is all that can be told.
  if (cells.empty()) return outside ? "outside the cells" : "in partition " + std::to_string(partition);
  return "in " + cellList(cells) + (outside ? " and outside the cells" : "");
}

// The alias name the time traces show; the species' notation when it has none.
std::string speciesName(const MoleculeComplex* complex) {
  if (complex == nullptr) return "a species";
  return complex->name != nullptr ? std::string(complex->name) : complex->toStdString(false);
}

// Six significant digits at most: 0.12345678 shows as 0.123457.
std::string timeText(double time) { return tes::cFormat("%g", time); }

// Two times appear: the one at which the amount failed, and the one of the last good state, at
// which the run remains.
std::string amountMessage(const std::string& species, const std::string& place, double time, double runTime) {
  return "The amount of " + species + " " + place + " went beyond what the program's numbers hold at t = " +
         timeText(time) + " s (it or its rate of change is no longer a finite number). The run stays at t = " +
         timeText(runTime) + " s, its last state with finite amounts.";
}

std::string integrationMessage(const std::string& reason, const std::string& place, double time, double runTime) {
  return "The integration " + place + " stopped at t = " + timeText(time) + " s: " + reason +
         ". The run stays at t = " + timeText(runTime) + " s, its last state before the failed step.";
}

}  // namespace

RunStopped::RunStopped(const std::string& message, double runTime_)
    : std::runtime_error(message), runTime(runTime_) {}

// The base class is initialised before the members, so the message is composed from the strings
// before they are moved into the fields. IntegrationFailed and RecordRefused rely on the same
// order.
AmountNotFinite::AmountNotFinite(std::string species_, std::string place_, double time_, double runTime_)
    : RunStopped(amountMessage(species_, place_, time_, runTime_), runTime_),
      species(std::move(species_)),
      place(std::move(place_)),
      time(time_) {}

IntegrationFailed::IntegrationFailed(std::string reason_, std::string place_, double time_, double runTime_)
    : RunStopped(integrationMessage(reason_, place_, time_, runTime_), runTime_),
      reason(std::move(reason_)),
      place(std::move(place_)),
      time(time_) {}

// The reason must be a full sentence with its own full stop, as the next sentence follows after a
// space; integrationMessage, in contrast, adds the stop itself.
RecordRefused::RecordRefused(std::string reason_, double runTime_)
    : RunStopped(reason_ + " The run stays at t = " + timeText(runTime_) + " s.", runTime_),
      reason(std::move(reason_)) {}

// An index outside the variables leaves the place as "in the grid", and a species that cannot be
// found becomes "a species".
AmountNotFinite amountNotFinite(const OdeSystem& system, int variable, double time, double runTime) {
  const bool known = variable >= 0 && static_cast<std::size_t>(variable) < system.variables.size();
  return AmountNotFinite(speciesName(system.complexOfVariable(variable)),
                         known ? placeOf(system.variables[static_cast<std::size_t>(variable)]) : "in the grid", time,
                         runTime);
}

// The status is the solver's return code, turned into words by rowmapFailureReason; the partition
// may hold several cells, so the place can name more than one.
IntegrationFailed integrationFailed(const OdeSystem& system, int partition, int status, double time, double runTime) {
  return IntegrationFailed(tes::rowmapFailureReason(status), placeOfPartition(system, partition), time, runTime);
}

}  // namespace Tessura
