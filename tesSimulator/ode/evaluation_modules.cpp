#include "tesSimulator/ode/evaluation_modules.h"

#include <algorithm>

#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"

namespace Tessura {

RightHandModule::RightHandModule(SpatialStructure* structure, int firstChemistry, int chemistryCount, int variableCount)
    : variableCount(variableCount),
      firstChemistry(firstChemistry),
      chemistryCount(chemistryCount),
      structure(structure) {}

namespace {

// The evaluations run on the integrator's threads, as many as its vector
// passes may use; the tables' pieces give every row to one thread.
int evaluationThreads() { return tes::rowmapkernels::threadLimit(); }

}  // namespace

void RightHandModule::compute() {
  const CodeTables& tables = partition->codeTables;
  if (tables.pieceCount() == 0) std::fill(output, output + variableCount, 0.0);  // never compiled
  tables.rightHandSide(y, partition->fixedValues.data(), output, evaluationThreads());
}

JacVModule::JacVModule(SpatialStructure* structure, int firstChemistry, int chemistryCount, int variableCount)
    : variableCount(variableCount),
      firstChemistry(firstChemistry),
      chemistryCount(chemistryCount),
      structure(structure) {}

void JacVModule::compute() {
  const CodeTables& tables = partition->codeTables;
  if (tables.pieceCount() == 0) std::fill(output, output + variableCount, 0.0);  // never compiled
  tables.jacobianTimes(y, v, partition->fixedValues.data(), output, evaluationThreads());
}

}  // namespace Tessura
