#pragma once
// The kinds of snapshot an observation event can take: the species at one
// volume element and its membrane elements (given directly or by its place in
// the cubic grid), and the state, right-hand side and Jacobian of the run's
// ODE system. The archive forms are in observation_archive.h.

#include "tesSimulator/simulation/observable.h"

#include "geometry/vector3d.h"

#include <boost/serialization/split_member.hpp>

#include <string>
#include <vector>

namespace Tessura {

class MembraneElement;
class OdeSystem;
class PointValue;
class VolumeElement;

class PointObservable : public Observable {
 public:
  PointObservable() = default;
  explicit PointObservable(SimulationDriver* simulation) : Observable(simulation) {}

  // A PointValue of the element and, in their stored order, its membrane
  // elements. Without an element (or a driver) the value holds only the time.
  Value* evaluate() override;
  std::string className() const override { return "PointObservable"; }

  VolumeElement* getPoint() const { return point; }
  void setPoint(VolumeElement* element) { point = element; }

  template <class Archive>
  void serialize(Archive& archive, unsigned int version);

 protected:
  // The membrane elements whose concentrations the value lists.
  virtual std::vector<MembraneElement*> surfaceElements() const;

  VolumeElement* point = nullptr;  // not archived
};

class PointInCubicGridObservable : public PointObservable {
 public:
  PointInCubicGridObservable() = default;
  explicit PointInCubicGridObservable(SimulationDriver* simulation) : PointObservable(simulation) {}

  std::string className() const override { return "PointInCubicGridObservable"; }
  // Also finds the cube at the location again in the new run's grid.
  void setSimulation(SimulationDriver* driver) override;

  // Stores the location and takes the cube there as the point; none when the
  // run's grid has no cube at that index.
  void setLocation(const tes::Vector3D<int>& where);
  const tes::Vector3D<int>& getLocation() const { return location; }

  template <class Archive>
  void save(Archive& archive, unsigned int version) const;
  template <class Archive>
  void load(Archive& archive, unsigned int version);
  BOOST_SERIALIZATION_SPLIT_MEMBER()

 protected:
  // The six side slots of the cube in side order, skipping empty sides.
  std::vector<MembraneElement*> surfaceElements() const override;

 private:
  tes::Vector3D<int> location{0, 0, 0};
};

// The global state vector of the ODE system, one entry per variable.
class StateObservable : public Observable {
 public:
  StateObservable() = default;
  explicit StateObservable(SimulationDriver* simulation) : Observable(simulation) {}
  Value* evaluate() override;
  std::string className() const override { return "StateObservable"; }
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);
};

// The right-hand side of the ODE system at the current state.
class RhsObservable : public Observable {
 public:
  RhsObservable() = default;
  explicit RhsObservable(SimulationDriver* simulation) : Observable(simulation) {}
  Value* evaluate() override;
  std::string className() const override { return "RhsObservable"; }
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);
};

// The Jacobian of the right-hand side at the current state, by columns.
class JacobianObservable : public Observable {
 public:
  JacobianObservable() = default;
  explicit JacobianObservable(SimulationDriver* simulation) : Observable(simulation) {}
  Value* evaluate() override;
  std::string className() const override { return "JacobianObservable"; }
  template <class Archive>
  void serialize(Archive& archive, unsigned int version);
};

// The species of ODE variable `index` as text: the complex's name and its
// molecules with their component states, without bonds.
std::string odeVariableAnnotation(const OdeSystem& system, int index);

}  // namespace Tessura
