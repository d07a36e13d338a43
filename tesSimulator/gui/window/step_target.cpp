#include "tesSimulator/gui/window/step_target.h"

#include <cmath>
#include <limits>

namespace Tessura {

int convertStepTarget(double oldStep, double newStep, int stepTarget, int stepCount) {
  if (stepTarget - stepCount <= 0) return stepTarget;
  const double stepsLeft = (oldStep * stepTarget - oldStep * stepCount) / newStep;
  // A tiny new step could ask for more steps than an int counts: the target is capped.
  const double cap = static_cast<double>(std::numeric_limits<int>::max() - stepCount);
  int steps = stepsLeft >= cap ? static_cast<int>(cap) : static_cast<int>(std::trunc(stepsLeft));
  if (steps <= 0) steps = 1;
  const int target = stepCount + steps;
  return target <= 0 ? 1 : target;
}

}  // namespace Tessura
