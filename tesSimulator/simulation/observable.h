#pragma once
// What an observation event owns: something that takes a snapshot of the
// running simulation and returns it as a new value. The kinds of snapshot
// derive from this base.

#include <boost/serialization/assume_abstract.hpp>

#include <string>

namespace Tessura {

class SimulationDriver;
class Value;

class Observable {
 public:
  Observable() = default;
  explicit Observable(SimulationDriver* simulation) : simulation(simulation) {}
  virtual ~Observable() = default;
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  // A new value; the caller owns it.
  virtual Value* evaluate() = 0;
  virtual std::string className() const { return "Observable"; }

  SimulationDriver* getSimulation() const { return simulation; }
  // Binds the observable to a run; an observable read from a file has none.
  virtual void setSimulation(SimulationDriver* driver) { simulation = driver; }

  // The base has no archived elements.
  template <class Archive>
  void serialize(Archive&, unsigned int) {}

 protected:
  SimulationDriver* simulation = nullptr;  // not archived
};

}  // namespace Tessura

BOOST_SERIALIZATION_ASSUME_ABSTRACT(Tessura::Observable)
