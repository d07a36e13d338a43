#pragma once
// A new GUI time step while a timed run is paused keeps the simulated time
// still to go: the steps left are counted again in the new step length.

namespace Tessura {

// The step target after the step changes from oldStep to newStep, with
// stepCount steps done of stepTarget. Unchanged when no steps are left.
int convertStepTarget(double oldStep, double newStep, int stepTarget, int stepCount);

}  // namespace Tessura
