/*
 * Builds the exception for a run whose ODE state stopped being finite, starting from the global
 * index of the variable concerned. amountNotFinite looks up the variable's species and element,
 * placeOf and cellOf lead from the element to a named cell, and the constructor joins these texts
 * and both times into the message. The exception is returned, so throwing it is left to the
 * caller.
 */
#include "tesSimulator/simulation/amount_not_finite.h"

#include "common/c_numbers.h"
#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <utility>

namespace Tessura {

namespace {

// The cell region an element lies in; a layer element lies in that of
// either element of its interface. None outside the cells.
const SpatialRegion* cellOf(const VolumeElement* element) {
  if (element == nullptr) return nullptr;
  if (element->ownerCell != nullptr) return element->ownerCell;
  // Side 1 is asked first, so a layer between two cells is reported under the cell of side 1.
  if (const VolumeInterface* face = element->layerInterface) {
    for (const VolumeElement* side : {face->side1Element, face->side2Element})
      if (side != nullptr && side->ownerCell != nullptr) return side->ownerCell;
  }
  return nullptr;
}

std::string placeOf(const OdeVariable& variable) {
  const bool onMembrane = variable.membraneElement != nullptr;
  const SpatialRegion* cell = cellOf(onMembrane ? variable.membraneElement->innerElement : variable.volumeElement);
  if (cell == nullptr) return "outside the cells";
  const std::string name = "the cell \"" + cell->name.toStdString() + "\"";
  return onMembrane ? "on the membrane of " + name : "in " + name;
}

// The alias name the time traces show; the species' notation when it has none.
std::string speciesName(const MoleculeComplex* complex) {
  if (complex == nullptr) return "a species";
  return complex->name != nullptr ? std::string(complex->name) : complex->toStdString(false);
}

// %g keeps six significant digits, so a time of 1234.5678 reads 1234.57 here, while the
// exception's fields keep the full value.
std::string messageOf(const std::string& species, const std::string& place, double time, double runTime) {
  return "The amount of " + species + " " + place + " went beyond what the program's numbers hold at t = " +
         tes::cFormat("%g", time) +
         " s (it or its rate of change is no longer a finite number). The run stays at t = " +
         tes::cFormat("%g", runTime) + " s, its last state with finite amounts.";
}

}  // namespace

// The base class is initialised before the members, so messageOf reads species_ and place_ while
// they still hold their texts; only then are they moved into the fields.
AmountNotFinite::AmountNotFinite(std::string species_, std::string place_, double time_, double runTime_)
    : std::runtime_error(messageOf(species_, place_, time_, runTime_)),
      species(std::move(species_)),
      place(std::move(place_)),
      time(time_),
      runTime(runTime_) {}

AmountNotFinite amountNotFinite(const OdeSystem& system, int variable, double time, double runTime) {
  // An index outside the table, such as -1, has no element to look at and gives the place "in the
  // grid".
  const bool known = variable >= 0 && static_cast<std::size_t>(variable) < system.variables.size();
  return AmountNotFinite(speciesName(system.complexOfVariable(variable)),
                         known ? placeOf(system.variables[static_cast<std::size_t>(variable)]) : "in the grid", time,
                         runTime);
}

}  // namespace Tessura
