#pragma once
// The two evaluators of one partition, driven by the integrator callbacks:
// the right-hand side dy/dt and its exact Jacobian-vector product. Both read
// the partition's compiled code tables and its fixed values; their output
// vectors and the partition belong to the OdeSystem.

namespace Tessura {

class SpatialStructure;
struct OdePartition;

class RightHandModule {
 public:
  RightHandModule(SpatialStructure* structure, int firstChemistry, int chemistryCount, int variableCount);
  virtual ~RightHandModule() = default;
  RightHandModule(const RightHandModule&) = delete;
  RightHandModule& operator=(const RightHandModule&) = delete;

  // output = dy/dt at y (variableCount entries).
  virtual void compute();

  const double* y = nullptr;  // not owned
  OdePartition* partition = nullptr;
  int variableCount;
  int firstChemistry;
  int chemistryCount;
  SpatialStructure* structure;
  double* output = nullptr;  // not owned
};

class JacVModule {
 public:
  JacVModule(SpatialStructure* structure, int firstChemistry, int chemistryCount, int variableCount);
  virtual ~JacVModule() = default;
  JacVModule(const JacVModule&) = delete;
  JacVModule& operator=(const JacVModule&) = delete;

  // output = J·v, J the Jacobian of dy/dt taken at y.
  virtual void compute();

  const double* y = nullptr;  // not owned
  const double* v = nullptr;  // not owned
  OdePartition* partition = nullptr;
  int variableCount;
  int firstChemistry;
  int chemistryCount;
  SpatialStructure* structure;
  double* output = nullptr;  // not owned
};

}  // namespace Tessura
