#pragma once
// A run that cannot go on stops at its last good state: the step that finds
// why throws a RunStopped whose text says what failed, where and when, and
// the time the run stays at. Two kinds come from the run's own steps:
// amounts that stop being finite numbers (a concentration or a rate beyond
// what a double holds) and an integration that does not reach the end of
// its step with every number finite (the integrator's own reason); a third
// from the run's records, which cannot take the state a step reached.

#include <stdexcept>
#include <string>

namespace Tessura {

class OdeSystem;

class RunStopped : public std::runtime_error {
 public:
  RunStopped(const std::string& message, double runTime);

  // The time the run stays at.
  const double runTime;
};

class AmountNotFinite : public RunStopped {
 public:
  // The message for the user is made of the parts.
  AmountNotFinite(std::string species, std::string place, double time, double runTime);

  // The species as the time traces name it.
  const std::string species;
  // Where the amount lies, as the user knows the cells: "in the cell
  // "Cell 1"", "on the membrane of the cell "Cell 1"", "outside the cells".
  const std::string place;
  // When the amount was found not finite.
  const double time;
};

class IntegrationFailed : public RunStopped {
 public:
  // The message for the user is made of the parts.
  IntegrationFailed(std::string reason, std::string place, double time, double runTime);

  // The integrator's reason (tes::rowmapFailureReason).
  const std::string reason;
  // The cells (and the space outside them) whose values were integrated
  // together: "in the cell "Cell 1" and outside the cells"; the partition's
  // number where none is known.
  const std::string place;
  // The last time the integration reached.
  const double time;
};

class RecordRefused : public RunStopped {
 public:
  // The message for the user is the reason and the time the run stays at.
  RecordRefused(std::string reason, double runTime);

  // Why the run's records cannot take the state (the records' own words).
  const std::string reason;
};

// The failure of a variable (global index) of the run's ODE system.
AmountNotFinite amountNotFinite(const OdeSystem& system, int variable, double time, double runTime);
// The failure of the integration of a partition with the integrator's status.
IntegrationFailed integrationFailed(const OdeSystem& system, int partition, int status, double time, double runTime);

}  // namespace Tessura
