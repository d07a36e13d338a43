#include "tesSimulator/ode/evaluation_modules.h"

#include <algorithm>

#include "tesSimulator/ode/ode_records.h"

namespace Tessura {

RightHandModule::RightHandModule(SpatialStructure* structure, int firstChemistry, int chemistryCount, int variableCount)
    : variableCount(variableCount),
      firstChemistry(firstChemistry),
      chemistryCount(chemistryCount),
      structure(structure) {}

void RightHandModule::compute() {
  std::fill(output, output + variableCount, 0.0);
  partition->codeTables.addRightHandSide(y, partition->fixedValues.data(), output);
}

JacVModule::JacVModule(SpatialStructure* structure, int firstChemistry, int chemistryCount, int variableCount)
    : variableCount(variableCount),
      firstChemistry(firstChemistry),
      chemistryCount(chemistryCount),
      structure(structure) {}

void JacVModule::compute() {
  std::fill(output, output + variableCount, 0.0);
  partition->codeTables.addJacobianTimes(y, v, partition->fixedValues.data(), output);
}

}  // namespace Tessura
