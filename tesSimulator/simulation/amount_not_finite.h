#pragma once
// A run whose amounts stop being finite numbers (a concentration or a rate
// beyond what a double holds) cannot go on: the step that finds it throws
// AmountNotFinite, naming the species, where it lies and when, and the run
// stays at its last state of finite amounts.

#include <stdexcept>
#include <string>

namespace Tessura {

class OdeSystem;

class AmountNotFinite : public std::runtime_error {
 public:
  // The message for the user is made of the parts.
  AmountNotFinite(std::string species, std::string place, double time, double runTime);

  // The species as the time traces name it.
  const std::string species;
  // Where the amount lies, as the user knows the cells: "in the cell
  // "Cell 1"", "on the membrane of the cell "Cell 1"", "outside the cells".
  const std::string place;
  // When the amount was found not finite, and the time the run stays at.
  const double time;
  const double runTime;
};

// The failure of a variable (global index) of the run's ODE system.
AmountNotFinite amountNotFinite(const OdeSystem& system, int variable, double time, double runTime);

}  // namespace Tessura
