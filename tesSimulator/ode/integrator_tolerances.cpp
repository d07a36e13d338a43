#include "tesSimulator/ode/integrator_tolerances.h"

namespace Tessura {

tes::NumberRange relativeToleranceRange() {
  return tes::NumberRange::between(QStringLiteral("a relative tolerance"), 1e-14, 0.1);
}

tes::NumberRange absoluteToleranceRange() {
  return tes::NumberRange::between(QStringLiteral("an absolute tolerance"), 1e-30, 10.0);
}

}  // namespace Tessura
